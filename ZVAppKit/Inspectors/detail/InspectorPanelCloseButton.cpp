#include <ZVAppKit/Inspectors/detail/InspectorPanelCloseButton.h>

#include <QEvent>

namespace ZVAppKit {

InspectorPanelCloseButton::InspectorPanelCloseButton(QWidget* window, std::function<void()> action)
    : m_window(window), m_action(std::move(action))
{
    if (window)
        window->installEventFilter(this);
}

InspectorPanelCloseButton::~InspectorPanelCloseButton()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void InspectorPanelCloseButton::closeWindow()
{
    if (!m_window)
        return;
    m_closingFromCode = true;
    m_window->close();
    m_closingFromCode = false;
}

bool InspectorPanelCloseButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && !m_closingFromCode && m_action) {
        event->ignore();
        m_action();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ZVAppKit
