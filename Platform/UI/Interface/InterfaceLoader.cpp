/*
 * Ties the controls of a form to their commands while the form is being built. A command goes
 * either to the owner as a fixed target or out with a null target, which leaves the receiver to
 * the responder chain. Qt buttons and actions reach the router when they fire, while the
 * platform's own controls store the action and target themselves.
 */
#include <Platform/UI/Interface/InterfaceLoader.h>

#include <Platform/Core/Bundle.h>
#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Controls/Control.h>

#include <QAbstractButton>
#include <QAction>

namespace platform {

InterfaceLoader::InterfaceLoader(const QString& name, Responder* owner, std::vector<QPointer<QObject>>& topLevelObjects)
    : m_name(name), m_owner(owner), m_topLevelObjects(topLevelObjects)
{
}

void InterfaceLoader::connectAction(QAbstractButton* button, const QString& action)
{
    if (!button)
        return;
    // Copied to a local so that the lambda holds the owner and not the loader, which is gone once
    // the form is built.
    Responder* target = m_owner;
    // The button is also the connection's context, so the connection ends with it and the lambda
    // cannot run with a freed sender.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [target, action, button] { ActionRouter::shared().sendAction(action, target, button); });
}

void InterfaceLoader::connectAction(QAction* item, const QString& action)
{
    if (!item)
        return;
    Responder* target = m_owner;
    QObject::connect(item, &QAction::triggered, item,
                     [target, action, item] { ActionRouter::shared().sendAction(action, target, item); });
}

void InterfaceLoader::connectAction(Control* control, const QString& action)
{
    if (!control)
        return;
    control->setAction(action);
    control->setTarget(m_owner);
}

void InterfaceLoader::connectActionToFirstResponder(QAbstractButton* button, const QString& action)
{
    if (!button)
        return;
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [action, button] { ActionRouter::shared().sendAction(action, nullptr, button); });
}

void InterfaceLoader::connectActionToFirstResponder(QAction* item, const QString& action)
{
    ActionRouter::setCommand(item, action);
}

void InterfaceLoader::connectActionToFirstResponder(Control* control, const QString& action)
{
    if (!control)
        return;
    control->setAction(action);
    // Replaces a target set earlier, so a control first tied to the owner can be switched to the
    // responder chain.
    control->setTarget(nullptr);
}

void InterfaceLoader::addTopLevelObject(QObject* object)
{
    if (object)
        m_topLevelObjects.emplace_back(object);
}

QString InterfaceLoader::localized(const QString& text) const
{
    return Bundle::mainBundle().localizedString(text);
}

}  // namespace platform
