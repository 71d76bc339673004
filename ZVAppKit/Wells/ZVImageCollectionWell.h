#pragma once

// A droppable image view with a small pop-up triangle at its lower right: a press
// opens the collection palette below the well (a fresh palette each time), and every
// item picked there becomes the represented object, written to the bound model, with
// the delegate told after each change. The delegate answers the palette's collection
// requests unless a subclass answers them itself (the application's asset wells ask
// the asset catalogue). Disabled wells ignore presses and draw the triangle grey.

#include <ZVAppKit/Browser/ZVImageCollectionPalette.h>
#include <ZVAppKit/Browser/ZVImageCollectionPaletteDataSource.h>
#include <ZVAppKit/Browser/ZVImageCollectionPaletteDelegate.h>
#include <ZVAppKit/Wells/ZVDroppableImageView.h>

#include <memory>

class ZVImageCollectionWellDelegate;

class ZVImageCollectionWell : public ZVDroppableImageView,
                              public ZVImageCollectionPaletteDataSource,
                              public ZVImageCollectionPaletteDelegate {
public:
    explicit ZVImageCollectionWell(QWidget* parent = nullptr);
    ~ZVImageCollectionWell() override;

    bool showLabelsInPopUp() const { return _showLabelsInPopUp; }
    void setShowLabelsInPopUp(bool flag) { _showLabelsInPopUp = flag; }

    // The affordance square, in the well's (flipped) coordinates: 10 points square, 15
    // from the right and 5 above the bottom at the regular size; 6 square, 10 and 3 at
    // the small and mini sizes.
    platform::Rect rectForPopUp() const;
    void drawPopUpAffordance();
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event&) override {}
    void mouseUp(const platform::Event&) override {}

    // A new palette for one pop-up, with the well as its delegate and data source.
    virtual std::unique_ptr<ZVImageCollectionPalette> imageCollectionPalette();
    // The palette of the present (or last) pop-up; null before the first.
    ZVImageCollectionPalette* palette() const { return _palette.get(); }

    void selectionChangedForImageCollectionPalette(ZVImageCollectionPalette& palette) override;
    void customizeMenu(platform::PopUpButtonCell& menu, ZVImageCollectionPalette& palette) override;

    std::size_t countOfCollections() override;
    QString labelForCollectionAtIndex(long long collection) override;
    std::shared_ptr<platform::Image> imageForCollectionAtIndex(long long collection) override;
    long long countOfItemsForCollectionAtIndex(long long collection) override;
    QString labelForItemAtIndex(long long item, long long collection) override;
    std::shared_ptr<platform::Image> imageForItemAtIndex(long long item, long long collection) override;

protected:
    ZVImageCollectionWellDelegate* wellDelegate() const;

private:
    bool _showLabelsInPopUp = false;
    std::unique_ptr<ZVImageCollectionPalette> _palette;
};
