/*
 * Builds the borderless windows of two image palettes and registers their builders by name. Both
 * windows centre on a ZVImageSelector: the collection palette puts it in a scroll view under a
 * pull-down of collections, while the image palette uses it as the whole content. The builders
 * leave the selectors without images and only connect them to the owner's outlets.
 */
#include <ZVAppKit/Interfaces/ImageBrowserInterfaces.h>

#include <ZVAppKit/Browser/ZVImageCollectionPalette.h>
#include <ZVAppKit/Browser/ZVImageSelector.h>
#include <ZVAppKit/Wells/ZVImagePalette.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Scrolling/ScrollView.h>

namespace ZVAppKit {

namespace {

// "ZVImageCollectionPalette": the collection pull-down along the top, the selector in
// a scroll view with a vertical scroller below it; three 64-point columns.
void buildImageCollectionPalette(platform::InterfaceLoader& load)
{
    // Three columns of 64 make 192, which leaves 20 points of the width for the vertical scroller.
    const QSize size(212, 260);
    auto* window = new ZVTitlelessKeyWindow(platform::Rect(0, 0, size.width(), size.height()),
                                            platform::BorderlessWindowMask);
    auto* content = new QWidget();
    content->resize(size);
    auto* popUp = new platform::PopUpButton(content, true);
    popUp->setGeometry(6, 6, size.width() - 12, 22);
    auto* scroll = new platform::ScrollView(content);
    scroll->setHasHorizontalScroller(false);
    scroll->setHasVerticalScroller(true);
    // The pull-down ends at y 28, so 33 leaves a gap of 5. The scroll view takes the remaining 227
    // points and reaches the window's edges.
    scroll->setGeometry(0, 33, size.width(), size.height() - 33);
    auto* selector = new ZVImageSelector();
    // Only the width matters here. A height of 1 has no room for a row, so the selector must be
    // given its real height once it has images.
    selector->resize(size.width(), 1);
    scroll->setDocumentView(selector);
    window->setContentView(content);
    window->resize(size);

    load.addTopLevelObject(window);
    // The window goes in through WindowController's setter, while the selector and the pull-down
    // go to the palette's own outlets.
    load.connectOutlet(&platform::WindowController::setWindow, window);
    load.connectOutlet(&ZVImageCollectionPalette::_imagesSelector, selector);
    load.connectOutlet(&ZVImageCollectionPalette::_collectionsPopUp, popUp);
    load.connectAction(popUp, ZVImageCollectionPaletteCollectionChangedAction);
}

// "ImagePalette": the grid alone, three 64-point columns.
void buildImagePalette(platform::InterfaceLoader& load)
{
    auto* window = new ZVTitlelessKeyWindow(platform::Rect(0, 0, 192, 192), platform::BorderlessWindowMask);
    auto* grid = new ZVImageSelector();
    // Without a scroll view there is no scroller to allow for, so 192 is exactly three columns,
    // and three rows of the same size fit the height.
    grid->resize(192, 192);
    window->setContentView(grid);
    window->resize(192, 192);
    load.addTopLevelObject(window);
    load.connectOutlet(&ZVImagePalette::_window, window);
    load.connectOutlet(&ZVImagePalette::_imagesView, grid);
}

}  // namespace

// Must run before either palette is loaded, since the loader's names are matched to the builders
// through this registry.
void registerImageBrowserInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(QStringLiteral("ZVImageCollectionPalette"), buildImageCollectionPalette);
    registry.registerInterface(QStringLiteral("ImagePalette"), buildImagePalette);
}

}  // namespace ZVAppKit
