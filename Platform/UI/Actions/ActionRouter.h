#pragma once

// Carries named commands to the responder that answers them, and validates the menu
// items, toolbar items and controls that send them.
//
// The responder chain of a command without a target, in order:
//   the focus widget of the key window and each of its ancestors that is a responder,
//   the key window, its controller, the controller's document;
//   when the key window is not the main window (a palette or panel has the focus), the
//   same for the main window;
//   the application, its delegate and the document controller's responder.
// The first responder in that order that answers the command performs it, and is the
// one asked to validate the items that send it (Responder::validateUserInterfaceItem):
// titles, check marks and enabled state are decided in that one place per responder.
// An item whose command nobody answers is disabled.
//
// Items are validated before a watched menu shows (aboutToShow), whenever the focus
// moves (watched menus' and toolbars' items) and before a menu item's command is sent,
// so a shortcut of a disabled item sends nothing.
//
// Main thread only.

#include <Platform/UI/Actions/UserInterfaceItem.h>

#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace platform {

class Responder;

class ActionRouter {
public:
    static ActionRouter& shared();

    std::vector<Responder*> responderChain() const;
    // The target itself when it answers the command; without a target, the first
    // responder of the chain that answers it; null when none does.
    Responder* targetForAction(const QString& action, Responder* target = nullptr) const;
    // Performs the command on that responder; false when there is none.
    bool sendAction(const QString& action, Responder* target, QObject* sender);

    // The enabled state of the item, its title and state set by the responder that
    // answers its command; false when none answers.
    bool validateItem(UserInterfaceItem& item, Responder* target = nullptr) const;

    // ---- Menu and toolbar items (QAction) that send commands without a target.
    // Makes the action send the command when triggered (after validating it).
    static void setCommand(QAction* action, const QString& command);
    static QString commandOf(const QAction* action);
    // Validates one action made with setCommand (others are left alone); answers its
    // enabled state.
    bool validateAction(QAction* action) const;
    void validateMenu(QMenu* menu) const;
    // Validated before it shows and when the focus moves.
    void watchMenu(QMenu* menu);
    // Its items are validated when the focus moves.
    void watchToolbar(QToolBar* toolbar);
    void validateWatchedItems() const;

private:
    ActionRouter();
    static void appendWindowChain(QWidget* window, std::vector<Responder*>& chain);

    QList<QPointer<QMenu>> m_menus;
    QList<QPointer<QToolBar>> m_toolbars;
};

}  // namespace platform
