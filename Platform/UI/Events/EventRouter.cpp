#include <Platform/UI/Events/EventRouter.h>

#include <Platform/Core/UndoManager.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>

namespace platform {

EventRouter::EventRouter(QWidget& widget, Responder& responder) : m_widget(widget), m_responder(responder) {}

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
    default: return false;
    }
    if (!e)
        return false;
    event->setAccepted(dispatch(*e));
    return true;
}

bool EventRouter::dispatch(const Event& event)
{
    const bool taken = route(event);
    UndoManager::closeEventGroups();
    return taken;
}

void EventRouter::beginDragSession(std::shared_ptr<DragSession> session, const Event& press)
{
    if (m_session && m_session->isTracking())
        m_session->cancel();
    m_session = std::move(session);
    if (m_session)
        m_session->mouseDown(press);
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
    case EventType::Magnify:
    case EventType::Rotate:
        // A pinch or rotation that carries its phases is its own gesture.
        if (event.phase() == EventPhase::Began)
            m_gesture.begin(m_responder.undoManager());
        if (event.type() == EventType::Magnify)
            m_responder.magnifyWithEvent(event);
        else
            m_responder.rotateWithEvent(event);
        if (event.phase() == EventPhase::Ended)
            m_gesture.end();
        else if (event.phase() == EventPhase::Cancelled)
            m_gesture.cancel();
        break;
    case EventType::BeginGesture:
        m_gesture.begin(m_responder.undoManager());
        m_responder.beginGestureWithEvent(event);
        break;
    case EventType::EndGesture:
        m_responder.endGestureWithEvent(event);
        m_gesture.end();
        break;
    default: return false;
    }
    return !m_responder.eventWasPassedOn();
}

}  // namespace platform
