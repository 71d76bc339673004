#pragma once

// The one shared pop-up picker of the image wells: a selector of three columns with
// labels under the pictures, in a pop-up window beside the well it serves. It serves
// one well at a time; the well is the grid's data source. The press on the well goes
// on in the grid: a drag into it picks as the grid's own press would, the release ends
// the pick. A release within a second of the press without a drag leaves the palette
// open until the next click (in it: a pick; outside: closed, the click eaten).
//
// The interface file "ImagePalette" holds the window and the grid.

#include <ZVAppKit/Browser/ZVImageBrowserDelegate.h>
#include <ZVAppKit/Browser/ZVImageSelector.h>
#include <ZVAppKit/Controllers/ZVNibController.h>
#include <ZVAppKit/Wells/ZVImageWell.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <Platform/UI/Events/Event.h>

#include <QPointer>

inline const QString ZVImagePaletteSelectionChangedAction = QStringLiteral("imageSelectionChanged:");

class ZVImagePalette : public ZVNibController, public ZVImageBrowserDelegate {
public:
    static ZVImagePalette& sharedImagePaletteForImageWell(ZVImageWell* well);
    static ZVImagePalette* existingSharedImagePalette();

    ZVImagePalette();
    ~ZVImagePalette() override;
    QString nibName() const override { return QStringLiteral("ImagePalette"); }
    void awakeFromNib();

    void _setSelectedWell(ZVImageWell* well);
    ZVImageWell* selectedWell() const { return _selectedWell; }
    // Shows the palette beside the well for the well's press.
    void showImagePaletteWithEvent(const platform::Event& press);
    // The well's drag and release during that press.
    void wellDragged(const platform::Event& event);
    void wellReleased(const platform::Event& event);
    void imageSelectionChanged();
    void closeImagePalette();
    void windowDidResignKey() { closeImagePalette(); }
    bool isShowing() const { return _showing; }

    std::optional<bool> imageBrowserItemAtIndexIsDraggable(ZVImageBrowser& browser, std::size_t index) override;
    void didEndSelectionForImageBrowser(ZVImageBrowser& browser) override;

    ZVTitlelessKeyWindow* window() const { return _window; }
    ZVImageSelector* imagesView() const { return _imagesView; }

    // Outlets.
    QPointer<ZVTitlelessKeyWindow> _window;
    QPointer<ZVImageSelector> _imagesView;

private:
    // A grid event at the well event's place on the screen.
    platform::Event gridEvent(const platform::Event& event, platform::EventType type) const;

    QPointer<ZVImageWell> _selectedWell;
    bool _showing = false;
    bool _tracking = false;   // the well's press goes on in the grid
    double _pressTime = 0;
};
