/*
 * Turns a widget's Qt events into platform events and delivers them to a running drag session or
 * to the responder. handle converts, countClicks replaces the click count, and dispatch makes the
 * event current, routes it and then closes the undo manager's event groups. While a session
 * tracks, route offers it the event first; what the session does not consume goes on to the
 * responder. Pinches and rotations share one gesture group, opened and closed either by phases or
 * by separate begin and end events.
 */
#include <Platform/UI/Events/EventRouter.h>

#include <Platform/Core/UndoManager.h>
#include <Platform/UI/Events/CurrentEvent.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace platform {

namespace {

bool isMouseDown(EventType type)
{
    return type == EventType::LeftMouseDown || type == EventType::RightMouseDown || type == EventType::OtherMouseDown;
}

// The press a release belongs to.
EventType pressOfRelease(EventType type)
{
    // MouseMoved stands for "not a release", and countClicks tests for it.
    switch (type) {
    case EventType::LeftMouseUp: return EventType::LeftMouseDown;
    case EventType::RightMouseUp: return EventType::RightMouseDown;
    case EventType::OtherMouseUp: return EventType::OtherMouseDown;
    default: return EventType::MouseMoved;
    }
}

}  // namespace

EventRouter::EventRouter(QWidget& widget, Responder& responder) : m_widget(widget), m_responder(responder) {}

EventRouter::~EventRouter()
{
    // The session is shared and may outlive the router; abandoning it also keeps its destructor
    // from cancelling, which would undo the gesture and call the client.
    if (m_session)
        m_session->abandon();
}

bool EventRouter::handle(QEvent* event)
{
    std::optional<Event> e;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: e = Event::fromMouseEvent(*static_cast<QMouseEvent*>(event), &m_widget); break;
    case QEvent::Wheel: e = Event::fromWheelEvent(*static_cast<QWheelEvent*>(event), &m_widget); break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: e = Event::fromKeyEvent(*static_cast<QKeyEvent*>(event), &m_widget); break;
    case QEvent::NativeGesture:
        e = Event::fromNativeGestureEvent(*static_cast<QNativeGestureEvent*>(event), &m_widget);
        break;
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // The release will not come to this widget.
        endDragSessionAtLastLocation();
        return false;
    default: return false;
    }
    if (!e)
        return false;
    // The accepted flag tells whether a handler took the event; the return value only that it was
    // converted and routed, so it is true even when nothing took it.
    event->setAccepted(dispatch(countClicks(*e)));
    return true;
}

bool EventRouter::dispatch(const Event& event)
{
    bool taken;
    {
        const CurrentEventScope current(event);
        taken = route(event);
    }
    UndoManager::closeEventGroups();
    return taken;
}

Event EventRouter::countClicks(const Event& event)
{
    if (isMouseDown(event.type())) {
        const QStyleHints* hints = QGuiApplication::styleHints();
        const double interval = hints->mouseDoubleClickInterval() / 1000.0;
        const double distance = hints->mouseDoubleClickDistance();
        const Point p = event.locationInWindow();
        // Time and distance are measured from the previous press, not the first of the series.
        // With an interval of 0.4 s, left presses at 1.0, 1.3 and 1.6 on one spot count 1, 2 and
        // 3, and one at 2.1 counts 1 again.
        const bool again = m_clickCount > 0 && event.type() == m_pressType && event.window() == m_pressWindow
                           && event.timestamp() - m_pressTime <= interval && event.timestamp() >= m_pressTime
                           && std::hypot(p.x - m_pressLocation.x, p.y - m_pressLocation.y) <= distance;
        m_clickCount = again ? m_clickCount + 1 : 1;
        m_pressType = event.type();
        m_pressLocation = p;
        m_pressWindow = event.window();
        m_pressTime = event.timestamp();
        return event.withClickCount(m_clickCount);
    }
    // A release repeats the count of the latest press if the buttons match. After left down, right
    // down, left up, the left release gets 1.
    if (pressOfRelease(event.type()) != EventType::MouseMoved)
        return event.withClickCount(pressOfRelease(event.type()) == m_pressType ? m_clickCount : 1);
    return event;
}

void EventRouter::beginDragSession(std::shared_ptr<DragSession> session, const Event& press)
{
    // The old gesture is finished before the new one opens its undo group.
    endDragSessionAtLastLocation();
    m_session = std::move(session);
    if (m_session)
        m_session->mouseDown(press);
}

void EventRouter::endDragSessionAtLastLocation()
{
    if (!m_session || !m_session->isTracking())
        return;
    // The member is emptied before the client runs, so a tracking session is not released twice,
    // and the local reference keeps this one alive until the call returns.
    const std::shared_ptr<DragSession> session = std::move(m_session);
    session->releaseAtLastLocation();
    // Qt's ungrab, deactivate and hide events do not pass through dispatch, so the groups are
    // closed here.
    UndoManager::closeEventGroups();
}

bool EventRouter::route(const Event& event)
{
    if (m_session && m_session->isTracking()) {
        switch (event.type()) {
        case EventType::LeftMouseDragged:
            m_session->mouseDragged(event);
            return true;
        case EventType::LeftMouseUp: {
            const std::shared_ptr<DragSession> session = std::move(m_session);
            session->mouseUp(event);
            return true;
        }
        case EventType::LeftMouseDown:
        case EventType::RightMouseDown:
        case EventType::OtherMouseDown: {
            // The release of the gesture was lost; this press is a gesture of its own.
            const std::shared_ptr<DragSession> session = std::move(m_session);
            session->releaseAtLastLocation();
            // Leaves only the switch: the press goes on to the responder below.
            break;
        }
        // The session only records the flags, so the responder is told as well.
        case EventType::FlagsChanged: m_session->flagsChanged(event); break;
        case EventType::KeyDown:
            if (event.keyCode() == Qt::Key_Escape) {
                const std::shared_ptr<DragSession> session = std::move(m_session);
                session->cancel();
                return true;
            }
            break;
        default: break;
        }
    }
    if (m_session && !m_session->isTracking())
        m_session.reset();

    // The mark is read after the handler returns; one left from an earlier event would make this
    // one look passed on.
    m_responder.clearPassedOn();
    switch (event.type()) {
    case EventType::LeftMouseDown: m_responder.mouseDown(event); break;
    case EventType::LeftMouseDragged: m_responder.mouseDragged(event); break;
    case EventType::LeftMouseUp: m_responder.mouseUp(event); break;
    case EventType::MouseMoved: m_responder.mouseMoved(event); break;
    case EventType::RightMouseDown: m_responder.rightMouseDown(event); break;
    case EventType::RightMouseUp: m_responder.rightMouseUp(event); break;
    case EventType::ScrollWheel: m_responder.scrollWheel(event); break;
    case EventType::KeyDown: m_responder.keyDown(event); break;
    case EventType::KeyUp: m_responder.keyUp(event); break;
    case EventType::FlagsChanged: m_responder.flagsChanged(event); break;
    case EventType::Magnify:
    case EventType::Rotate: {
        // A pinch or rotation that carries its phases is its own gesture.
        const EventPhase phase = event.phase();
        if (phase == EventPhase::Began) {
            m_gesture.begin(m_responder.undoManager());
            m_gestureEndedByPhase = false;
        }
        if (event.type() == EventType::Magnify)
            m_responder.magnifyWithEvent(event);
        else
            m_responder.rotateWithEvent(event);
        // Whether the pinch or rotation was taken, whatever the end of the gesture says.
        const bool taken = !m_responder.eventWasPassedOn();
        if (phase == EventPhase::Ended || phase == EventPhase::Cancelled) {
            m_responder.endGestureWithEvent(event);
            if (phase == EventPhase::Ended)
                m_gesture.end();
            else
                m_gesture.cancel();
            m_gestureEndedByPhase = true;
        }
        return taken;
    }
    case EventType::BeginGesture:
        m_gesture.begin(m_responder.undoManager());
        m_gestureEndedByPhase = false;
        m_responder.beginGestureWithEvent(event);
        break;
    case EventType::EndGesture:
        // Without this check a phased Ended followed by EndGesture would call endGestureWithEvent
        // twice for one gesture.
        if (m_gestureEndedByPhase) {
            // The phased event before it already ended this gesture.
            m_gestureEndedByPhase = false;
            return true;
        }
        m_responder.endGestureWithEvent(event);
        m_gesture.end();
        break;
    // Types without a handler above, such as OtherMouseDown or RightMouseDragged, count as not
    // taken.
    default: return false;
    }
    return !m_responder.eventWasPassedOn();
}

}  // namespace platform
