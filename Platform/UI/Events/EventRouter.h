#pragma once

// Turns a widget's Qt input events into the platform's and hands them on: to the drag
// session that is tracking a gesture (its moves and release; Escape cancels it), and
// otherwise to the responder's handlers. Pinch and rotate gestures are one undo group
// of the responder's undo manager from their beginning to their end (a cancelled one is
// undone, as a cancelled drag is). After every input
// event the open event groups of the thread's undo managers close, so each input event
// that is not part of a gesture is one undo step.

#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Events/Event.h>
#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Events/UndoGestureGroup.h>

#include <memory>

class QEvent;
class QWidget;

namespace platform {

class EventRouter {
public:
    EventRouter(QWidget& widget, Responder& responder);

    // True when the event is an input event the router dealt with (its accepted flag
    // then says whether the responder took it).
    bool handle(QEvent* event);

    // Hands the gesture that `press` begins to the session: it gets the press now, and
    // the moves and the release instead of the responder.
    void beginDragSession(std::shared_ptr<DragSession> session, const Event& press);
    DragSession* dragSession() const { return m_session.get(); }

    // An event made by hand (tests, synthetic input) routed as a Qt event would be.
    // Answers whether it was taken.
    bool dispatch(const Event& event);

private:
    bool route(const Event& event);

    QWidget& m_widget;
    Responder& m_responder;
    std::shared_ptr<DragSession> m_session;
    UndoGestureGroup m_gesture;
};

}  // namespace platform
