#pragma once

// What receives the platform's input events and commands: custom-drawn views, the zoom
// view, windows, their controllers, documents and the application.
//
// Input events: each handler's default passes the event on (Qt then offers it to the
// parent widget), as the platform's responders hand an event to the next responder.
//
// Commands (the actions of menu items, toolbar items and controls) are named as the
// platform names its action messages ("copy:", "zoomIn:"). A responder answers the
// commands it registered; the action router (ActionRouter) looks for the first
// responder along the chain that answers one, and asks that responder to validate the
// items that send it, all in validateUserInterfaceItem.

#include <Platform/Core/Object.h>
#include <Platform/UI/Actions/UserInterfaceItem.h>
#include <Platform/UI/Events/Event.h>

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace platform {

class UndoManager;

class Responder {
public:
    virtual ~Responder() = default;

    virtual void mouseDown(const Event&) { passOn(); }
    virtual void mouseDragged(const Event&) { passOn(); }
    virtual void mouseUp(const Event&) { passOn(); }
    virtual void mouseMoved(const Event&) { passOn(); }
    // The pointer entering and leaving a tracking rectangle the responder owns.
    virtual void mouseEntered(const Event&) { passOn(); }
    virtual void mouseExited(const Event&) { passOn(); }
    virtual void rightMouseDown(const Event&) { passOn(); }
    virtual void rightMouseUp(const Event&) { passOn(); }
    virtual void scrollWheel(const Event&) { passOn(); }
    virtual void keyDown(const Event&) { passOn(); }
    virtual void keyUp(const Event&) { passOn(); }
    // A modifier key went down or up; the event's flags are those after the change.
    virtual void flagsChanged(const Event&) { passOn(); }
    virtual void magnifyWithEvent(const Event&) { passOn(); }
    virtual void rotateWithEvent(const Event&) { passOn(); }
    virtual void beginGestureWithEvent(const Event&) { passOn(); }
    virtual void endGestureWithEvent(const Event&) { passOn(); }

    // The undo manager the responder's edits register with (its document's); pinch and
    // rotate gestures are one undo group of it. None by default.
    virtual UndoManager* undoManager() const { return nullptr; }

    // ---- Commands. The sender is the menu item, toolbar item or control (may be null).
    using ActionHandler = std::function<void(QObject* sender)>;
    virtual bool respondsToAction(const QString& action) const { return m_actions.contains(action); }
    // Performs the command when the responder answers it; false when it does not.
    virtual bool tryToPerform(const QString& action, QObject* sender);
    // Called for an item whose command this responder answers, before a menu shows, when
    // the focus moves and before a command is sent: the responder may set the item's
    // title and state, and answers whether the item is enabled. Enabled by default.
    virtual bool validateUserInterfaceItem(UserInterfaceItem&) { return true; }

    // The runtime object that stands for the responder where the runtime needs one
    // (the object of its notifications).
    const std::shared_ptr<Object>& runtimeObject() const { return m_runtimeObject; }

    // Set by the default handlers; the event router clears it before each event.
    bool eventWasPassedOn() const { return m_passedOn; }
    void clearPassedOn() { m_passedOn = false; }

protected:
    void passOn() { m_passedOn = true; }
    // Registers (or replaces) the handler of a command.
    void registerAction(const QString& action, ActionHandler handler) { m_actions.insert(action, std::move(handler)); }
    // A responder that stands for a runtime object of its own (a document) answers with
    // that object; set it before anyone observes or posts with the runtime object.
    void setRuntimeObject(std::shared_ptr<Object> object)
    {
        if (object)
            m_runtimeObject = std::move(object);
    }

private:
    bool m_passedOn = false;
    QHash<QString, ActionHandler> m_actions;
    std::shared_ptr<Object> m_runtimeObject = std::make_shared<Object>();
};

}  // namespace platform
