#pragma once

// A pop-up picker of pictures from several collections: a pull-down of the collections
// over a selector of the shown collection's items, in a pop-up window below the
// control that opened it. Hovering highlights; a press, an optional drag and the
// release pick (the delegate hears of every change during the press) and the release
// closes the palette. A click outside closes it too, and that click goes no further
// (the window is a pop-up). With one collection the pull-down is hidden.
//
// The palette does not block its caller: it is open from popUpAtLocation until it
// closes (isShowing). Its owner makes one for each pop-up and keeps it while it shows.
//
// The interface file "ZVImageCollectionPalette" holds the window, the pull-down
// ("collectionChanged:") and the selector in its scroll view.

#include <ZVAppKit/Browser/ZVImageBrowserDataSource.h>
#include <ZVAppKit/Browser/ZVImageBrowserDelegate.h>
#include <ZVAppKit/Colors/detail/WindowHideWatcher.h>

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QPointer>

#include <cstddef>

class ZVImageCollectionPaletteDataSource;
class ZVImageCollectionPaletteDelegate;
class ZVImageSelector;

namespace platform {
class PopUpButton;
}

inline const QString ZVImageCollectionPaletteSelectionChangedAction = QStringLiteral("selectionChanged:");
inline const QString ZVImageCollectionPaletteCollectionChangedAction = QStringLiteral("collectionChanged:");

class ZVImageCollectionPalette : public platform::WindowController,
                                 public ZVImageBrowserDataSource,
                                 public ZVImageBrowserDelegate {
public:
    ZVImageCollectionPalette();
    ~ZVImageCollectionPalette() override;

    QString windowNibName() const override { return QStringLiteral("ZVImageCollectionPalette"); }

    // Shows the palette with its top-left corner at the point of the view (the view's
    // own coordinates), moved inside the screen's visible frame, as a child of the
    // view's window; true.
    bool popUpAtLocation(platform::Point point, QWidget* view);
    bool isShowing() const { return _keepRunningEventLoop; }

    void reload();
    void reloadCollection();
    void resizeToFit();
    void selectionChanged();
    void collectionChanged();
    // The check mark of the pull-down's item: on exactly for the shown collection.
    bool validateMenuItem(int itemIndex) const;
    void windowDidResignKey();
    void windowWillClose();

    ZVImageSelector* imagesSelector();
    platform::PopUpButton* collectionsPopUp();
    std::size_t selectedCollectionIndex() const { return _selectedCollectionIndex; }
    void setSelectedCollectionIndex(std::size_t index) { _selectedCollectionIndex = index; }
    std::size_t selectedItemIndex() const { return _selectedItemIndex; }
    void setSelectedItemIndex(std::size_t index) { _selectedItemIndex = index; }
    ZVImageCollectionPaletteDelegate* delegate() const { return _delegate; }
    void setDelegate(ZVImageCollectionPaletteDelegate* delegate) { _delegate = delegate; }
    ZVImageCollectionPaletteDataSource* dataSource() const { return _dataSource; }
    void setDataSource(ZVImageCollectionPaletteDataSource* dataSource) { _dataSource = dataSource; }

    // The selector's items: the shown collection's.
    std::size_t numberOfItemsInImageBrowser(ZVImageBrowser& browser) override;
    std::shared_ptr<platform::Image> imageBrowserImageForItemAtIndex(ZVImageBrowser& browser, std::size_t index) override;
    QString imageBrowserLabelForItemAtIndex(ZVImageBrowser& browser, std::size_t index) override;
    void didEndSelectionForImageBrowser(ZVImageBrowser& browser) override;

    // Outlets.
    QPointer<ZVImageSelector> _imagesSelector;
    QPointer<platform::PopUpButton> _collectionsPopUp;

protected:
    void windowDidLoad() override;

private:
    std::size_t _selectedCollectionIndex = 0;
    std::size_t _selectedItemIndex = 0;
    bool _keepRunningEventLoop = false;
    QPointer<ZVAppKit::detail::WindowHideWatcher> _hideWatcher;
    ZVImageCollectionPaletteDelegate* _delegate = nullptr;
    ZVImageCollectionPaletteDataSource* _dataSource = nullptr;
};
