/*
 * Runs one shared pop-up grid for the image well that was pressed last. A press makes the well the
 * grid's data source and shows the window; the well then forwards its drag and release, which are
 * sent on to the grid as mouse events of its own. The grid's action writes the selected item to
 * the well, and the end of its selection closes the window. The well has to be set before the
 * palette is shown, and forwarded events count only while _showing is true.
 */
#include <ZVAppKit/Wells/ZVImagePalette.h>

#include <ZVAppKit/Browser/ZVImageSelector.h>
#include <ZVAppKit/Colors/detail/WindowHideWatcher.h>
#include <ZVAppKit/Wells/ZVImageWell.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

namespace {

// Set only by sharedImagePaletteForImageWell; a palette constructed directly is not entered here.
ZVImagePalette* g_palette = nullptr;

// A release later than this after the press closes the palette at once.
constexpr double QuickClickSeconds = 1.0;

}  // namespace

ZVImagePalette& ZVImagePalette::sharedImagePaletteForImageWell(ZVImageWell* well)
{
    if (!g_palette)
        g_palette = new ZVImagePalette();   // kept for the life of the process
    g_palette->_setSelectedWell(well);
    return *g_palette;
}

ZVImagePalette* ZVImagePalette::existingSharedImagePalette()
{
    return g_palette;
}

ZVImagePalette::ZVImagePalette()
{
    registerAction(ZVImagePaletteSelectionChangedAction, [this](QObject*) { imageSelectionChanged(); });
    loadNib();
    awakeFromNib();
}

ZVImagePalette::~ZVImagePalette()
{
    // The grid has this object as target and delegate, so those references go before the window is
    // deleted.
    if (_imagesView)
        _imagesView->clearControllerReferences();
    delete _window.data();
    if (g_palette == this)
        g_palette = nullptr;
}

void ZVImagePalette::awakeFromNib()
{
    if (ZVImageSelector* grid = _imagesView) {
        grid->setNumberOfColumns(3);
        grid->setShouldDrawShadow(false);
        grid->setCellAspectRatio(1.0f);
        grid->setImagePosition(ZVAppKit::ImageBrowserImageAbove);
        grid->setShouldFlipImages(true);
        grid->setTarget(this);
        grid->setAction(ZVImagePaletteSelectionChangedAction);
        grid->setDelegate(this);
    }
    // Catches the window being hidden by something other than closeImagePalette, so that the flags
    // and the well's highlight are reset then too.
    if (_window)
        new ZVAppKit::detail::WindowHideWatcher(_window, [this] {
            if (_showing)
                closeImagePalette();
        });
}

void ZVImagePalette::_setSelectedWell(ZVImageWell* well)
{
    // Close while _selectedWell still names the old well, because closing removes the highlight
    // from that well.
    if (_showing && _selectedWell != well)
        closeImagePalette();
    _selectedWell = well;
    ZVImageSelector* grid = _imagesView;
    if (!grid || !_window)
        return;
    grid->setDataSource(well);
    grid->reloadData();
    // The size is read after the reload, so the window fits the new well's items.
    _window->resize(grid->size());
}

void ZVImagePalette::showImagePaletteWithEvent(const platform::Event& press)
{
    if (!_window || !_imagesView || !_selectedWell)
        return;
    _showing = false;   // placing it may hide and show it
    _imagesView->setMouseTracking(true);
    _imagesView->deselectAll();
    _window->displayNextToView(_selectedWell);
    _window->makeKeyAndOrderFront();
    _imagesView->setFocus(Qt::PopupFocusReason);
    _showing = true;
    _tracking = true;
    _pressTime = press.timestamp();
}

// Goes from the well's window through global coordinates to the grid's window. With the windows'
// corners at (100, 200) and (150, 260), the point (60, 80) becomes (160, 280) globally and (10,
// 20) for the grid. If either window is absent the point stays as it was.
platform::Event ZVImagePalette::gridEvent(const platform::Event& event, platform::EventType type) const
{
    QWidget* from = _selectedWell ? _selectedWell->window() : nullptr;
    QWidget* to = _imagesView ? _imagesView->window() : nullptr;
    QPointF inWindow(event.locationInWindow().x, event.locationInWindow().y);
    if (from && to)
        inWindow = to->mapFromGlobal(from->mapToGlobal(inWindow));
    return platform::Event::mouseEvent(type, platform::Point(inWindow.x(), inWindow.y()), event.modifierFlags(),
                                       event.timestamp(), to, event.clickCount());
}

void ZVImagePalette::wellDragged(const platform::Event& event)
{
    if (!_showing || !_imagesView)
        return;
    // The first drag is sent as a mouse down, since the grid never saw the real press; later ones
    // go as drags while the grid has a session.
    if (_tracking) {
        // The press goes on in the grid, which tracks it from here.
        _tracking = false;
        _imagesView->eventRouter().dispatch(gridEvent(event, platform::EventType::LeftMouseDown));
        return;
    }
    if (_imagesView->dragSession())
        _imagesView->eventRouter().dispatch(gridEvent(event, platform::EventType::LeftMouseDragged));
}

void ZVImagePalette::wellReleased(const platform::Event& event)
{
    if (!_showing || !_imagesView)
        return;
    // The grid's own session takes the release, so the time limit below applies only to a press
    // that never became a grid drag.
    if (_imagesView->dragSession()) {
        _imagesView->eventRouter().dispatch(gridEvent(event, platform::EventType::LeftMouseUp));
        return;
    }
    // Pressed at 10.0 and released at 10.4, the palette stays open; released at 11.5, it closes.
    // Exactly one second still leaves it open.
    _tracking = false;
    // A quick click leaves the palette open until the next click; a long press closes it.
    if (event.timestamp() - _pressTime > QuickClickSeconds)
        closeImagePalette();
}

void ZVImagePalette::imageSelectionChanged()
{
    // With nothing selected the index can be NotFound, which makes the well go back to its saved
    // value.
    if (_selectedWell && _imagesView)
        _selectedWell->setSelection(_imagesView->selectedItem());
}

void ZVImagePalette::closeImagePalette()
{
    // Cleared before the window is ordered out, so the hide watcher finds _showing false and does
    // not call this method again.
    _showing = false;
    _tracking = false;
    if (_window) {
        if (platform::Window* parent = _window->parentWindow())
            parent->removeChildWindow(_window);
        _window->orderOut();
    }
    if (ZVImageWell* well = _selectedWell) {
        well->cell()->setHighlighted(false);
        well->setNeedsDisplay();
    }
}

std::optional<bool> ZVImagePalette::imageBrowserItemAtIndexIsDraggable(ZVImageBrowser& browser, std::size_t index)
{
    return _selectedWell ? _selectedWell->imageBrowserItemAtIndexIsDraggable(browser, index) : std::optional<bool>(false);
}

void ZVImagePalette::didEndSelectionForImageBrowser(ZVImageBrowser&)
{
    closeImagePalette();
}
