#pragma once

// What a responder validates: one menu item, toolbar item or button that sends a
// command. The router fills it from the item (its command, tag, title and check state),
// the responder that answers the command may change the title and the state, and the
// router puts them back on the item together with the enabled state the responder
// answered.
//
// Tags: every object that sends commands can carry an integer tag (a dynamic property),
// as the platform's controls and menu items do; 0 when none was set.

#include <QString>

#include <utility>

class QObject;

namespace platform {

enum class ControlState : int { Mixed = -1, Off = 0, On = 1 };

class UserInterfaceItem {
public:
    UserInterfaceItem(QString action, int tag, QString title, ControlState state)
        : m_action(std::move(action)), m_tag(tag), m_title(std::move(title)), m_state(state)
    {
    }

    const QString& action() const { return m_action; }
    int tag() const { return m_tag; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    ControlState state() const { return m_state; }
    // Marks the item as one that shows a state (a check mark), from now on.
    void setState(ControlState state)
    {
        m_state = state;
        m_showsState = true;
    }
    bool showsState() const { return m_showsState; }

private:
    QString m_action;
    int m_tag = 0;
    QString m_title;
    ControlState m_state = ControlState::Off;
    bool m_showsState = false;
};

int tagOf(const QObject* object);
void setTag(QObject* object, int tag);

}  // namespace platform
