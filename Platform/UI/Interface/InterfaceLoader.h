#pragma once

// What a form's builder works with while it builds: the owner, whose typed outlets it
// connects and to which its controls send their commands, the list that receives the
// top-level objects, and the localisation of its texts.
//
// An outlet is connected only when the owner is of the class that declares it, so a
// form loaded for an owner of another class leaves that owner's outlets alone, as an
// interface file does.

#include <Platform/UI/Events/Responder.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QAbstractButton;
class QAction;

namespace platform {

class Control;

class InterfaceLoader {
public:
    InterfaceLoader(const QString& name, Responder* owner, std::vector<QPointer<QObject>>& topLevelObjects);

    const QString& name() const { return m_name; }
    Responder* owner() const { return m_owner; }
    template <class Owner>
    Owner* ownerAs() const
    {
        return dynamic_cast<Owner*>(m_owner);
    }

    // ---- Outlets: a guarded pointer member or a setter of the owner's class.
    template <class Owner, class T, class U>
    void connectOutlet(QPointer<T> Owner::*outlet, U* object)
    {
        if (Owner* o = ownerAs<Owner>())
            o->*outlet = object;
    }
    template <class Owner, class T, class U>
    void connectOutlet(void (Owner::*setter)(T*), U* object)
    {
        if (Owner* o = ownerAs<Owner>())
            (o->*setter)(object);
    }

    // ---- Commands. To the owner: the owner performs it when it answers it. To the first
    // responder: along the responder chain (ActionRouter).
    void connectAction(QAbstractButton* button, const QString& action);
    void connectAction(QAction* item, const QString& action);
    void connectAction(Control* control, const QString& action);
    void connectActionToFirstResponder(QAbstractButton* button, const QString& action);
    void connectActionToFirstResponder(QAction* item, const QString& action);
    void connectActionToFirstResponder(Control* control, const QString& action);

    // A window, or a view outside any window, that the owner will own.
    void addTopLevelObject(QObject* object);

    // The text in the user's language (the main bundle's string table, English as the key).
    QString localized(const QString& text) const;

private:
    QString m_name;
    Responder* m_owner;
    std::vector<QPointer<QObject>>& m_topLevelObjects;
};

}  // namespace platform
