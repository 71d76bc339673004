/*
 * Runs one shared palette window for whichever colour well asked for it last. Colours picked in
 * the colour view go to that well, whose action is sent at each change or once at mouse up,
 * depending on whether it is continuous. The _open flag lets the hide watchers tell a window
 * closed from elsewhere from one this class hides or moves itself, so it is cleared before such
 * steps.
 */
#include <ZVAppKit/Colors/ZVColorPaletteController.h>

#include <ZVAppKit/Colors/ZVColorView.h>
#include <ZVAppKit/Colors/ZVColorWell.h>
#include <ZVAppKit/Colors/detail/WindowHideWatcher.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <Platform/UI/Windows/ColorPanel.h>

namespace {

// Made at the first request. The destructor clears it, so a later request makes a new controller.
ZVColorPaletteController* g_palette = nullptr;

}  // namespace

ZVColorPaletteController& ZVColorPaletteController::sharedColorPaletteForColorWell(ZVColorWell* well)
{
    if (!g_palette)
        g_palette = new ZVColorPaletteController();   // kept for the life of the process
    g_palette->setSelectedWell(well);
    return *g_palette;
}

ZVColorPaletteController* ZVColorPaletteController::existingSharedColorPalette()
{
    return g_palette;
}

ZVColorPaletteController::ZVColorPaletteController()
{
    registerAction(ZVShowColorPanelAction, [this](QObject*) { showColorPanel(); });
    makeWindow();
}

void ZVColorPaletteController::makeWindow()
{
    loadNib();
    _window = ZVTitlelessKeyWindow::windowTakingContentOf(_sourceWindow);
    // Hides made by this class happen with _open false and are ignored here; any other hide ends
    // the session and lets go of the well.
    new ZVAppKit::detail::WindowHideWatcher(_window, [this] {
        if (_open)
            windowDidResignKey();
    });
}

ZVColorPaletteController::~ZVColorPaletteController()
{
    // Cleared first, so that deleting the window does not run windowDidResignKey through the
    // watcher.
    _open = false;
    delete _window.data();
    if (g_palette == this)
        g_palette = nullptr;
}

void ZVColorPaletteController::setSelectedWell(ZVColorWell* well)
{
    _selectedWell = well;
    _open = false;   // placing it may hide and show the window
    // The window is a child of the well's window while it shows: it closes when that
    // window goes away, and is made again should it have gone with it.
    if (!_window)
        makeWindow();
    // This watcher is tied to the previous well's window; left in place, hiding that window would
    // close the palette for the new well.
    delete _parentWatcher.data();
    if (well && well->window())
        _parentWatcher = new ZVAppKit::detail::WindowHideWatcher(well->window(), [this] {
            if (_open)
                windowDidResignKey();
        });
    if (_window)
        _window->displayNextToView(well);
    // Read back from the window, since placing it may leave it hidden.
    _open = _window && _window->isVisible();
    if (_colorView)
        _colorView->setNeedsDisplay();
}

void ZVColorPaletteController::showColorPalette()
{
    if (!_window)
        return;
    _open = false;
    _window->makeKeyAndOrderFront();
    _open = true;
}

bool ZVColorPaletteController::isShowing() const
{
    return _open && _window && _window->isVisible();
}

void ZVColorPaletteController::colorView(ZVColorView&, const platform::Color& color)
{
    if (!_selectedWell)
        return;
    // The well takes the colour at once even when it is not continuous; only its action waits for
    // the mouse up.
    _selectedWell->setColor(color);
    if (_selectedWell->isContinuous())
        _selectedWell->sendAction();
}

void ZVColorPaletteController::colorViewDidMouseUp(ZVColorView&)
{
    // A continuous well has already sent its action with each change.
    if (_selectedWell && !_selectedWell->isContinuous())
        _selectedWell->sendAction();
    orderOutPalette();
}

std::optional<platform::Color> ZVColorPaletteController::selectedColorForColorView(ZVColorView&)
{
    if (!_selectedWell)
        return std::nullopt;
    return _selectedWell->color();
}

void ZVColorPaletteController::orderOutPalette()
{
    _open = false;
    if (!_window)
        return;
    // Undoing the link first keeps the hidden palette from being tied to the well's window.
    if (platform::Window* parent = _window->parentWindow())
        parent->removeChildWindow(_window);
    _window->orderOut();
}

void ZVColorPaletteController::windowDidResignKey()
{
    orderOutPalette();
    // orderOutPalette alone keeps the well; with it gone, colours from the view are ignored until
    // another well is set.
    _selectedWell = nullptr;
}

void ZVColorPaletteController::showColorPanel()
{
    platform::ColorPanel& panel = platform::ColorPanel::sharedColorPanel();
    panel.setShowsAlpha(true);
    // Without a well the panel still opens, keeping its current continuous setting.
    if (_selectedWell) {
        panel.setContinuous(_selectedWell->isContinuous());
        _selectedWell->activate(true);
    }
    panel.orderFront();
    orderOutPalette();
}
