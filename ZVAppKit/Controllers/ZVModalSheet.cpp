/*
 * Runs a sheet from an interface file and answers the tag of the button pressed, either by waiting
 * in a modal loop or through a handler. Both ways end in done, which uses m_runningModal to tell
 * them apart.
 */
#include <ZVAppKit/Controllers/ZVModalSheet.h>

#include <Platform/UI/Windows/Application.h>

ZVModalSheet::ZVModalSheet(const QString& nibName) : ZVModalSheet(nibName, DeferLoading{})
{
    loadNib();
}

ZVModalSheet::ZVModalSheet(const QString& nibName, DeferLoading) : _nibName(nibName)
{
    registerAction(ZVModalSheetDoneAction, [this](QObject* sender) { done(sender); });
}

std::int64_t ZVModalSheet::runWithMainWindow(platform::Window* window)
{
    // Without a window from the interface file there is nothing to wait for, and the answer is 0.
    if (!_window)
        return 0;
    platform::Application& app = platform::Application::sharedApplication();
    app.beginSheet(_window, window);
    m_runningModal = true;
    const int code = app.runModalForWindow(_window);
    m_runningModal = false;
    app.endSheet(_window, code);
    _window->orderOut();
    return code;
}

void ZVModalSheet::beginWithMainWindow(platform::Window* window, std::function<void(std::int64_t)> handler)
{
    if (!_window) {
        if (handler)
            handler(0);
        return;
    }
    platform::Application::sharedApplication().beginSheet(_window, window, [handler](int code) {
        if (handler)
            handler(code);
    });
}

void ZVModalSheet::done(QObject* sender)
{
    const int tag = platform::tagOf(sender);
    platform::Application& app = platform::Application::sharedApplication();
    // A waiting run only needs its loop stopped, since runWithMainWindow then ends the sheet
    // itself. Otherwise endSheet passes the tag to the handler.
    if (m_runningModal)
        app.stopModalWithCode(tag);
    else
        app.endSheet(_window, tag);
}
