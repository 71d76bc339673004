/*
 * Finds the responder for a command at the moment it is needed and lets that responder decide how
 * the items sending it look. Sending and validating share one lookup, targetForAction, over a
 * chain built afresh for each search, so no responder pointer is kept between calls. Menu and
 * toolbar actions carry their command as a dynamic property; validating one copies it into a
 * UserInterfaceItem and writes the answer back.
 */
#include <Platform/UI/Actions/ActionRouter.h>

#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>

#include <algorithm>

namespace platform {

namespace {

constexpr const char* kCommandProperty = "platformCommand";

// Skips null, and keeps a repeated responder at its first, higher-priority place: a delegate that
// is also a window's controller is asked once, as the controller.
void appendOnce(std::vector<Responder*>& chain, Responder* responder)
{
    if (responder && std::find(chain.begin(), chain.end(), responder) == chain.end())
        chain.push_back(responder);
}

}  // namespace

ActionRouter& ActionRouter::shared()
{
    static ActionRouter* router = new ActionRouter();   // kept for the process
    return *router;
}

ActionRouter::ActionRouter()
{
    // The focus hook is made only here, so the QApplication must exist before the first call of
    // shared().
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QApplication::focusChanged, app, [this] { validateWatchedItems(); });
}

void ActionRouter::appendWindowChain(QWidget* window, std::vector<Responder*>& chain)
{
    if (!window)
        return;
    // The cast yields null for plain widgets, which appendOnce drops. The walk stops below the
    // window, which is added after it even when nothing has the focus.
    for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget())
        appendOnce(chain, dynamic_cast<Responder*>(w));
    appendOnce(chain, dynamic_cast<Responder*>(window));
    if (auto* platformWindow = dynamic_cast<Window*>(window)) {
        if (WindowController* controller = platformWindow->windowController()) {
            appendOnce(chain, controller);
            appendOnce(chain, controller->document());
        }
    }
}

std::vector<Responder*> ActionRouter::responderChain() const
{
    Application& app = Application::sharedApplication();
    std::vector<Responder*> chain;
    QWidget* key = app.keyWindow();
    // Falls back to Qt's active window when the application reports no key window.
    if (!key)
        key = QApplication::activeWindow();
    appendWindowChain(key, chain);
    if (Window* main = app.mainWindow(); main && main != key)
        appendWindowChain(main, chain);
    appendOnce(chain, &app);
    appendOnce(chain, app.delegate());
    appendOnce(chain, app.documentControllerResponder());
    return chain;
}

Responder* ActionRouter::targetForAction(const QString& action, Responder* target) const
{
    // An explicit target that does not answer ends the search; the chain is not tried in its
    // place.
    if (target)
        return target->respondsToAction(action) ? target : nullptr;
    for (Responder* r : responderChain())
        if (r->respondsToAction(action))
            return r;
    return nullptr;
}

bool ActionRouter::sendAction(const QString& action, Responder* target, QObject* sender)
{
    Responder* r = targetForAction(action, target);
    return r && r->tryToPerform(action, sender);
}

bool ActionRouter::validateItem(UserInterfaceItem& item, Responder* target) const
{
    Responder* r = targetForAction(item.action(), target);
    return r && r->validateUserInterfaceItem(item);
}

// ---- Menu and toolbar items

void ActionRouter::setCommand(QAction* action, const QString& command)
{
    if (!action)
        return;
    // The property doubles as the mark of an action already connected, so it must be read before
    // it is written. A second setCommand only replaces the command; connecting again would send it
    // twice per trigger.
    const bool connected = action->property(kCommandProperty).isValid();
    action->setProperty(kCommandProperty, command);
    if (connected)
        return;
    // The command is read when the action triggers, so a later setCommand takes effect through
    // this same connection.
    QObject::connect(action, &QAction::triggered, action, [action] {
        ActionRouter& router = shared();
        if (router.validateAction(action))
            router.sendAction(commandOf(action), nullptr, action);
    });
}

QString ActionRouter::commandOf(const QAction* action)
{
    return action ? action->property(kCommandProperty).toString() : QString();
}

bool ActionRouter::validateAction(QAction* action) const
{
    // An action without a command keeps its look and answers its own enabled state; a null action
    // answers false.
    const QString command = commandOf(action);
    if (command.isEmpty())
        return action && action->isEnabled();
    UserInterfaceItem item(command, tagOf(action), action->text(),
                           action->isChecked() ? ControlState::On : ControlState::Off);
    const bool enabled = validateItem(item);
    if (item.title() != action->text())
        action->setText(item.title());
    // Only an item whose responder called setState becomes checkable, and that comes before the
    // check mark, which needs it. Mixed shows as unchecked, since only On checks the action.
    if (item.showsState()) {
        action->setCheckable(true);
        action->setChecked(item.state() == ControlState::On);
    }
    action->setEnabled(enabled);
    return enabled;
}

void ActionRouter::validateMenu(QMenu* menu) const
{
    if (!menu)
        return;
    // An action with a submenu is not validated itself; only the leaves below it are.
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu())
            validateMenu(submenu);
        else
            validateAction(action);
    }
}

void ActionRouter::watchMenu(QMenu* menu)
{
    // A second watch would connect aboutToShow again and validate twice per showing.
    if (!menu || m_menus.contains(menu))
        return;
    m_menus.append(menu);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { validateMenu(menu); });
}

void ActionRouter::watchToolbar(QToolBar* toolbar)
{
    if (toolbar && !m_toolbars.contains(toolbar))
        m_toolbars.append(toolbar);
}

void ActionRouter::validateWatchedItems() const
{
    // A deleted menu leaves a null QPointer in the list, which validateMenu ignores; toolbars need
    // their own test below.
    for (const QPointer<QMenu>& menu : m_menus)
        validateMenu(menu);
    for (const QPointer<QToolBar>& toolbar : m_toolbars)
        if (toolbar)
            for (QAction* action : toolbar->actions())
                validateAction(action);
}

}  // namespace platform
