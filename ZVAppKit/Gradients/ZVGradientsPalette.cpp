/*
 * Pops up a grid of presets beside the well that asked last and passes the chosen one on. The grid
 * reports a preset, the palette stores it and calls gradientChanged on the well, which can read it
 * back through gradient(). _keepRunningEventLoop stands for the palette being open; it is cleared
 * before the window is placed again or ordered out on purpose, so that the hide watchers do not
 * take that for a dismissal.
 */
#include <ZVAppKit/Gradients/ZVGradientsPalette.h>

#include <ZVAppKit/Colors/detail/WindowHideWatcher.h>
#include <ZVAppKit/Gradients/ZVGradientWell.h>
#include <ZVAppKit/Gradients/ZVGradientsView.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>

namespace {

ZVGradientsPalette* g_palette = nullptr;

}  // namespace

ZVGradientsPalette& ZVGradientsPalette::sharedGradientsPaletteForGradientWell(ZVGradientWell* well)
{
    if (!g_palette) {
        g_palette = new ZVGradientsPalette();   // kept for the life of the process
        g_palette->awake();
    }
    g_palette->setSelectedWell(well);
    return *g_palette;
}

ZVGradientsPalette* ZVGradientsPalette::existingSharedGradientsPalette()
{
    return g_palette;
}

ZVGradientsPalette::ZVGradientsPalette()
{
    registerAction(ZVShowGradientPanelAction, [this](QObject*) { showGradientPanel(); });
}

ZVGradientsPalette::~ZVGradientsPalette()
{
    _keepRunningEventLoop = false;
    delete _window.data();
    if (g_palette == this)
        g_palette = nullptr;
}

void ZVGradientsPalette::awake()
{
    loadNib();
    _window = ZVTitlelessKeyWindow::windowTakingContentOf(_sourceWindow);
    new ZVAppKit::detail::WindowHideWatcher(_window, [this] {
        if (_keepRunningEventLoop)
            windowDidResignKey();
    });
}

void ZVGradientsPalette::setSelectedWell(QWidget* well)
{
    _selectedWell = well;
    const bool wasOpen = _keepRunningEventLoop;
    _keepRunningEventLoop = false;   // placing it may hide and show the window
    // The window is a child of the well's window while it shows: it closes when that
    // window goes away, and is made again should it have gone with it.
    if (!_window)
        awake();
    // The watcher on the previous well's window goes first, so that hiding that window no longer
    // closes a palette that has moved on.
    delete _parentWatcher.data();
    if (well && well->window())
        _parentWatcher = new ZVAppKit::detail::WindowHideWatcher(well->window(), [this] {
            if (_keepRunningEventLoop)
                windowDidResignKey();
        });
    if (_window)
        _window->displayNextToView(well);
    // Open again just when it was open before and placing it left it visible; after a first click
    // it stays closed until showGradientsPalette.
    _keepRunningEventLoop = wasOpen && _window && _window->isVisible();
}

ZVGradientWellProtocol* ZVGradientsPalette::well() const
{
    return dynamic_cast<ZVGradientWellProtocol*>(_selectedWell.data());
}

void ZVGradientsPalette::showGradientsPalette()
{
    if (!_window)
        return;
    _keepRunningEventLoop = false;
    _window->makeKeyAndOrderFront();
    _keepRunningEventLoop = true;
    if (_gradientsView)
        _gradientsView->setNeedsDisplay();
}

void ZVGradientsPalette::applyToWell()
{
    if (ZVGradientWellProtocol* w = well())
        w->gradientChanged(*this);
}

void ZVGradientsPalette::gradientsView(ZVGradientsView&, const std::shared_ptr<ZVGradient>& gradient)
{
    // Drag steps inside one cell repeat the same preset, so the well is not written to again for
    // each of them. The test is on the pointer: two equal presets from different files both go
    // through.
    if (gradient == _selectedGradient)
        return;
    _selectedGradient = gradient;
    applyToWell();
}

void ZVGradientsPalette::orderOutPalette()
{
    _keepRunningEventLoop = false;
    if (!_window)
        return;
    if (platform::Window* parent = _window->parentWindow())
        parent->removeChildWindow(_window);
    _window->orderOut();
}

void ZVGradientsPalette::gradientsViewDidMouseUp(ZVGradientsView&)
{
    windowDidResignKey();
}

void ZVGradientsPalette::windowDidResignKey()
{
    orderOutPalette();
    // Forgotten so that choosing the same preset the next time passes the test in gradientsView.
    _selectedGradient = nullptr;
}

void ZVGradientsPalette::showGradientPanel()
{
    if (_window)
        if (platform::Window* parent = _window->parentWindow())
            parent->removeChildWindow(_window);
    _keepRunningEventLoop = false;
    // activate() is not part of the well protocol, so for another kind of well this just closes
    // the palette.
    if (auto* w = dynamic_cast<ZVGradientWell*>(_selectedWell.data()))
        w->activate(true);
    if (_window)
        _window->orderOut();
}
