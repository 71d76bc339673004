#pragma once

// The floating panel window of the editing handles' palettes: a frameless, transparent
// tool window with a shadow, at the floating level, that the user drags by its
// background and that hides while the application is inactive. Made above a document
// window, it is that window's child (so the window manager keeps it above) and shows
// and hides with the window's main status: it is ordered front whenever the window
// becomes main and out whenever the window stops being main, until it is closed.

#include <Platform/UI/Windows/Window.h>

#include <QPointer>

#include <memory>
#include <vector>

namespace platform {
class Notification;
class Object;
}

class ZVFloatingWindow : public platform::Window {
public:
    // Borderless whatever the mask; not opaque, clear background.
    ZVFloatingWindow(const platform::Rect& contentRect, unsigned styleMask);
    // Above the window: follows its main status (not ordered on screen yet).
    ZVFloatingWindow(const platform::Rect& contentRect, platform::Window* aboveWindow);
    ~ZVFloatingWindow() override;

    void windowDidBecomeMain(const platform::Notification& notification);
    void windowDidResignMain(const platform::Notification& notification);

protected:
    // Closing ends the following of the window.
    void closeEvent(QCloseEvent* event) override;

private:
    void stopObserving();

    QString m_category;
    std::vector<std::shared_ptr<platform::Object>> m_observers;
};
