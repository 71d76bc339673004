/*
 * Filters the events of one window, which is also the watcher's parent and so frees it, and calls
 * the stored function at each hide until disarmed.
 */
#include <ZVAppKit/Colors/detail/WindowHideWatcher.h>

#include <QEvent>
#include <QWidget>

namespace ZVAppKit::detail {

WindowHideWatcher::WindowHideWatcher(QWidget* window, std::function<void()> hidden)
    : QObject(window), m_hidden(std::move(hidden))
{
    window->installEventFilter(this);
}

bool WindowHideWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched == parent() && m_hidden)
        m_hidden();
    return QObject::eventFilter(watched, event);
}

}  // namespace ZVAppKit::detail
