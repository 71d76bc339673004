/*
 * Filters the window's close events and lets the handler refuse them, while closeWindow passes by
 * raising a flag.
 */
#include <ZVAppKit/Inspectors/detail/InspectorPanelCloseButton.h>

#include <QEvent>

namespace ZVAppKit {

InspectorPanelCloseButton::InspectorPanelCloseButton(QWidget* window, std::function<bool()> shouldClose)
    : m_window(window), m_shouldClose(std::move(shouldClose))
{
    if (window)
        window->installEventFilter(this);
}

InspectorPanelCloseButton::~InspectorPanelCloseButton()
{
    // The window may be destroyed first, which clears the QPointer.
    if (m_window)
        m_window->removeEventFilter(this);
}

void InspectorPanelCloseButton::closeWindow()
{
    if (!m_window)
        return;
    // close() delivers its event before returning, so the flag covers exactly this close.
    m_closingFromCode = true;
    m_window->close();
    m_closingFromCode = false;
}

bool InspectorPanelCloseButton::eventFilter(QObject* watched, QEvent* event)
{
    // A close cannot start another one of the same window: the handler answers instead.
    if (watched == m_window && event->type() == QEvent::Close && !m_closingFromCode && m_shouldClose &&
        !m_shouldClose()) {
        // Ignoring the event makes Qt keep the window open; returning true stops it from reaching
        // the window.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ZVAppKit
