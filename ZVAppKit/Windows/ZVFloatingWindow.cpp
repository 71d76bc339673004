/*
 * A borderless floating window that can follow a document window. The second constructor attaches
 * it as a child and registers two observers, which show it when the parent becomes main and hide
 * it when the parent stops being main. The observers last until the window is closed or destroyed,
 * whichever comes first.
 */
#include <ZVAppKit/Windows/ZVFloatingWindow.h>

#include <ZVFoundation/Services/ZVNotificationCategory.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <QCloseEvent>

ZVFloatingWindow::ZVFloatingWindow(const platform::Rect& contentRect, unsigned)
    : platform::Window(contentRect, platform::BorderlessWindowMask, Qt::Tool)
{
    setOpaque(false);
    setHasShadow(true);
    setMovableByWindowBackground(true);
    setHidesOnDeactivate(true);
    setLevel(platform::FloatingWindowLevel);
    setBackgroundColor(platform::Color::clearColor());
}

// Delegates to the other constructor for the look; with a null window it stops there and observes
// nothing.
ZVFloatingWindow::ZVFloatingWindow(const platform::Rect& contentRect, platform::Window* aboveWindow)
    : ZVFloatingWindow(contentRect, platform::BorderlessWindowMask)
{
    if (!aboveWindow)
        return;
    // A child of the document window: the window manager keeps a tool window above its
    // transient parent (X11 has no window levels).
    aboveWindow->addChildWindow(this, platform::WindowOrderingMode::Above);
    m_category = ZVNotificationCategory(__PRETTY_FUNCTION__);   // the class's category
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    // Passed as the sender to observe, so that other windows' main changes do not move this one.
    const platform::Object* parent = aboveWindow->runtimeObject().get();
    // The handlers capture this, so they must be removed before the object goes away.
    m_observers.push_back(center.addObserverForName(platform::NSWindowDidResignMainNotification, parent, nullptr,
                                                    m_category,
                                                    [this](const platform::Notification& n) { windowDidResignMain(n); }));
    m_observers.push_back(center.addObserverForName(platform::NSWindowDidBecomeMainNotification, parent, nullptr,
                                                    m_category,
                                                    [this](const platform::Notification& n) { windowDidBecomeMain(n); }));
}

ZVFloatingWindow::~ZVFloatingWindow()
{
    stopObserving();
}

// May run twice, on closing and again on destruction; the list is emptied, so the second run
// removes nothing.
void ZVFloatingWindow::stopObserving()
{
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    for (const std::shared_ptr<platform::Object>& observer : m_observers)
        center.removeObserver(observer.get(), m_category);
    m_observers.clear();
}

void ZVFloatingWindow::windowDidBecomeMain(const platform::Notification&)
{
    orderFront();
}

void ZVFloatingWindow::windowDidResignMain(const platform::Notification&)
{
    orderOut();
}

void ZVFloatingWindow::closeEvent(QCloseEvent* event)
{
    // Without this a closed window would be ordered front again the next time its parent became
    // main.
    stopObserving();
    platform::Window::closeEvent(event);
}
