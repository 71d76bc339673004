#pragma once

// Turns a widget's Qt input events into the platform's and hands them on: to the drag
// session that is tracking a gesture (its moves and release; Escape cancels it), and
// otherwise to the responder's handlers. Modifier keys (FlagsChanged) reach the
// responder also while a session tracks, and the session keeps their flags.
//
// While an event is routed it is the current event (CurrentEvent.h); afterwards it stays
// the last one. Qt's mouse presses are counted here for every view: a press of the same
// button within the double-click interval and distance of the one before counts one
// more (1, 2, 3, ...), Qt's double click being the second press; the release carries
// its press's count. An event made by hand (dispatch) keeps the count it was made with.
//
// A tracking session whose release will not come ends as released at its last location
// (what it did is kept, one undo step): when the widget loses the mouse grab, its window
// is deactivated, it is hidden, or a new press comes.
//
// Pinch and rotate gestures are one undo group of the responder's undo manager from
// their beginning to their end (a cancelled one is undone, as a cancelled drag is); the
// responder's endGestureWithEvent comes once at the end, whether a phased pinch or
// rotation ends or is cancelled or an EndGesture event closes it. After every input
// event the open event groups of the thread's undo managers close, so each input event
// that is not part of a gesture is one undo step.

#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Events/Event.h>
#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Events/UndoGestureGroup.h>

#include <QPointer>

#include <memory>

class QEvent;
class QWidget;

namespace platform {

class EventRouter {
public:
    EventRouter(QWidget& widget, Responder& responder);
    // A drag still tracking is abandoned: the view that owns this router is being
    // destroyed, and with it, most often, the session's client.
    ~EventRouter();

    // True when the event is an input event the router dealt with (its accepted flag
    // then says whether the responder took it). Other events (losing the grab, hiding)
    // may end a session but answer false, for the widget to handle as usual.
    bool handle(QEvent* event);

    // Hands the gesture that `press` begins to the session: it gets the press now, and
    // the moves and the release instead of the responder. A session still tracking ends
    // as released first.
    void beginDragSession(std::shared_ptr<DragSession> session, const Event& press);
    DragSession* dragSession() const { return m_session.get(); }
    // Ends a tracking session as released at its last location (nothing without one).
    void endDragSessionAtLastLocation();

    // An event made by hand (tests, synthetic input, an event handed on from another
    // view) routed as a Qt event would be, with its own click count. Answers whether it
    // was taken.
    bool dispatch(const Event& event);

private:
    bool route(const Event& event);
    Event countClicks(const Event& event);

    QWidget& m_widget;
    Responder& m_responder;
    std::shared_ptr<DragSession> m_session;
    UndoGestureGroup m_gesture;
    bool m_gestureEndedByPhase = false;   // an EndGesture right after is the same end

    // The last press, for counting clicks.
    EventType m_pressType = EventType::MouseMoved;
    Point m_pressLocation;
    QPointer<QWidget> m_pressWindow;
    double m_pressTime = 0;
    int m_clickCount = 0;
};

}  // namespace platform
