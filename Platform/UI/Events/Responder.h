#pragma once

// What receives the platform's input events: custom-drawn views and the zoom view.
// Each handler's default passes the event on (Qt then offers it to the parent widget),
// as the platform's responders hand an event to the next responder.

#include <Platform/Core/Object.h>
#include <Platform/UI/Events/Event.h>

#include <memory>

namespace platform {

class UndoManager;

class Responder {
public:
    virtual ~Responder() = default;

    virtual void mouseDown(const Event&) { passOn(); }
    virtual void mouseDragged(const Event&) { passOn(); }
    virtual void mouseUp(const Event&) { passOn(); }
    virtual void mouseMoved(const Event&) { passOn(); }
    virtual void rightMouseDown(const Event&) { passOn(); }
    virtual void rightMouseUp(const Event&) { passOn(); }
    virtual void scrollWheel(const Event&) { passOn(); }
    virtual void keyDown(const Event&) { passOn(); }
    virtual void keyUp(const Event&) { passOn(); }
    virtual void magnifyWithEvent(const Event&) { passOn(); }
    virtual void rotateWithEvent(const Event&) { passOn(); }
    virtual void beginGestureWithEvent(const Event&) { passOn(); }
    virtual void endGestureWithEvent(const Event&) { passOn(); }

    // The undo manager the responder's edits register with (its document's); pinch and
    // rotate gestures are one undo group of it. None by default.
    virtual UndoManager* undoManager() const { return nullptr; }

    // The runtime object that stands for the responder where the runtime needs one
    // (the object of its notifications).
    const std::shared_ptr<Object>& runtimeObject() const { return m_runtimeObject; }

    // Set by the default handlers; the event router clears it before each event.
    bool eventWasPassedOn() const { return m_passedOn; }
    void clearPassedOn() { m_passedOn = false; }

protected:
    void passOn() { m_passedOn = true; }

private:
    bool m_passedOn = false;
    std::shared_ptr<Object> m_runtimeObject = std::make_shared<Object>();
};

}  // namespace platform
