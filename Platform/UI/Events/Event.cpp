/*
 * Builds events in two ways: factories that take the values directly, and converters that read a
 * Qt event and call those factories. mouseEvent fills the fields all kinds share, and the other
 * factories add their own to its result, so an unset field keeps its default. The converters
 * express locations in the top-level widget's coordinates and stamp the time of conversion rather
 * than Qt's own timestamp. The with methods return altered copies and leave the original as it
 * was, which drag sessions and the click counter rely on.
 */
#include <Platform/UI/Events/Event.h>

#include <Platform/Core/Timers/Clock.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace platform {

namespace {

// The platform's flag of a modifier key; 0 for any other key. Super is Meta on X11.
std::uint64_t modifierFlagOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return ShiftKeyMask;
    case Qt::Key_Control: return CommandKeyMask;
    case Qt::Key_Alt: return AlternateKeyMask;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return ControlKeyMask;
    default: return 0;
    }
}

// Maps a position in the receiver to its top-level widget, so a child at (10, 20) in the window
// turns (5, 5) into (15, 25). The receiver must not be null.
Point windowLocation(QWidget* receiver, QPointF position)
{
    QWidget* window = receiver->window();
    const QPointF p = receiver->mapTo(window, position);
    return Point(p.x(), p.y());
}

}  // namespace

double Event::currentTimestamp()
{
    return Clock::now();
}

std::uint64_t Event::modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    // Bits are gathered independently: Shift with Ctrl sets bits 17 and 20, which is 0x120000.
    // Caps Lock is not among Qt's modifiers, so AlphaShiftKeyMask stays clear.
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ShiftKeyMask;
    if (modifiers & Qt::ControlModifier)
        flags |= CommandKeyMask;
    if (modifiers & Qt::AltModifier)
        flags |= AlternateKeyMask;
    if (modifiers & Qt::MetaModifier)
        flags |= ControlKeyMask;
    return flags;
}

Event Event::mouseEvent(EventType type, Point locationInWindow, std::uint64_t modifierFlags, double timestamp,
                        QWidget* window, int clickCount)
{
    Event e;
    e.m_type = type;
    e.m_location = locationInWindow;
    e.m_modifierFlags = modifierFlags;
    e.m_timestamp = timestamp;
    e.m_window = window;
    e.m_clickCount = clickCount;
    return e;
}

Event Event::scrollWheelEvent(Point locationInWindow, std::uint64_t modifierFlags, double deltaX, double deltaY,
                              double timestamp, QWidget* window)
{
    Event e = mouseEvent(EventType::ScrollWheel, locationInWindow, modifierFlags, timestamp, window, 0);
    e.m_deltaX = deltaX;
    e.m_deltaY = deltaY;
    return e;
}

Event Event::keyEvent(EventType type, const QString& characters, int keyCode, std::uint64_t modifierFlags,
                      double timestamp, QWidget* window, bool isARepeat)
{
    // A key press has no place of its own, so the location stays a default Point and the click
    // count is 0.
    Event e = mouseEvent(type, Point(), modifierFlags, timestamp, window, 0);
    e.m_characters = characters;
    e.m_keyCode = keyCode;
    e.m_repeat = isARepeat;
    return e;
}

Event Event::periodicEvent(Point locationInWindow, std::uint64_t modifierFlags, double timestamp, QWidget* window)
{
    return mouseEvent(EventType::Periodic, locationInWindow, modifierFlags, timestamp, window, 0);
}

Event Event::magnifyEvent(Point locationInWindow, double magnification, EventPhase phase, double timestamp,
                          QWidget* window)
{
    // Gesture factories take no modifiers, so the flags are 0 even while a key is held.
    Event e = mouseEvent(EventType::Magnify, locationInWindow, 0, timestamp, window, 0);
    e.m_magnification = magnification;
    e.m_phase = phase;
    return e;
}

Event Event::rotateEvent(Point locationInWindow, double rotationDegrees, EventPhase phase, double timestamp,
                         QWidget* window)
{
    Event e = mouseEvent(EventType::Rotate, locationInWindow, 0, timestamp, window, 0);
    e.m_rotation = rotationDegrees;
    e.m_phase = phase;
    return e;
}

std::optional<Event> Event::fromMouseEvent(const QMouseEvent& event, QWidget* receiver)
{
    // The button that changed; for a move Qt gives NoButton, which is why that case reads
    // buttons() instead.
    const Qt::MouseButton button = event.button();
    auto byButton = [&](EventType left, EventType right, EventType other) {
        return button == Qt::LeftButton ? left : button == Qt::RightButton ? right : other;
    };
    EventType type;
    int clicks = 1;
    switch (event.type()) {
    case QEvent::MouseButtonDblClick:
        // A double click is a press as well: without the fall-through the second press of a pair
        // would be lost.
        clicks = 2;
        [[fallthrough]];
    case QEvent::MouseButtonPress:
        type = byButton(EventType::LeftMouseDown, EventType::RightMouseDown, EventType::OtherMouseDown);
        break;
    case QEvent::MouseButtonRelease:
        type = byButton(EventType::LeftMouseUp, EventType::RightMouseUp, EventType::OtherMouseUp);
        break;
    case QEvent::MouseMove:
        clicks = 0;
        // With several buttons held the left one wins, then the right: left and right together
        // give LeftMouseDragged.
        if (event.buttons() & Qt::LeftButton)
            type = EventType::LeftMouseDragged;
        else if (event.buttons() & Qt::RightButton)
            type = EventType::RightMouseDragged;
        else if (event.buttons() != Qt::NoButton)
            type = EventType::OtherMouseDragged;
        else
            type = EventType::MouseMoved;
        break;
    default:
        return std::nullopt;
    }
    return mouseEvent(type, windowLocation(receiver, event.position()), modifierFlagsFromQt(event.modifiers()),
                      currentTimestamp(), receiver->window(), clicks);
}

std::optional<Event> Event::fromWheelEvent(const QWheelEvent& event, QWidget* receiver)
{
    const QPoint angle = event.angleDelta();
    // Dividing by 120.0 keeps the fractions of fine-grained wheels: 120 becomes 1.0, -240 becomes
    // -2.0 and 30 becomes 0.25.
    return scrollWheelEvent(windowLocation(receiver, event.position()), modifierFlagsFromQt(event.modifiers()),
                            angle.x() / 120.0, angle.y() / 120.0, currentTimestamp(), receiver->window());
}

std::optional<Event> Event::fromKeyEvent(const QKeyEvent& event, QWidget* receiver)
{
    EventType type;
    switch (event.type()) {
    case QEvent::KeyPress: type = EventType::KeyDown; break;
    case QEvent::KeyRelease: type = EventType::KeyUp; break;
    default: return std::nullopt;
    }
    // A modifier key is reported as FlagsChanged in both directions, so it does not reach keyDown
    // or keyUp handlers.
    if (const std::uint64_t own = modifierFlagOfKey(event.key())) {
        // Qt gives the key's own bit before the change on some systems and after it on
        // others; the flags after the change follow from the key itself.
        std::uint64_t flags = modifierFlagsFromQt(event.modifiers());
        // If Ctrl is held and Shift goes down while Qt reports only Ctrl, the result holds Command
        // and Shift; on Shift's release its bit is cleared even if Qt still reports it.
        flags = type == EventType::KeyDown ? flags | own : flags & ~own;
        return keyEvent(EventType::FlagsChanged, QString(), event.key(), flags, currentTimestamp(), receiver->window(),
                        event.isAutoRepeat());
    }
    // The key code is Qt's own, which the router relies on when it compares it with
    // Qt::Key_Escape.
    return keyEvent(type, event.text(), event.key(), modifierFlagsFromQt(event.modifiers()), currentTimestamp(),
                    receiver->window(), event.isAutoRepeat());
}

std::optional<Event> Event::fromNativeGestureEvent(const QNativeGestureEvent& event, QWidget* receiver)
{
    const Point location = windowLocation(receiver, event.position());
    // Qt marks the start and end of a native gesture with separate events, so zoom and rotation
    // amounts are sent as Changed.
    switch (event.gestureType()) {
    case Qt::ZoomNativeGesture:
        return magnifyEvent(location, event.value(), EventPhase::Changed, currentTimestamp(), receiver->window());
    case Qt::RotateNativeGesture:
        return rotateEvent(location, event.value(), EventPhase::Changed, currentTimestamp(), receiver->window());
    case Qt::BeginNativeGesture:
        return mouseEvent(EventType::BeginGesture, location, 0, currentTimestamp(), receiver->window(), 0);
    case Qt::EndNativeGesture:
        return mouseEvent(EventType::EndGesture, location, 0, currentTimestamp(), receiver->window(), 0);
    default:
        return std::nullopt;
    }
}

Event Event::withType(EventType type) const
{
    Event e = *this;
    e.m_type = type;
    return e;
}

Event Event::withTimestamp(double timestamp) const
{
    Event e = *this;
    e.m_timestamp = timestamp;
    return e;
}

Event Event::withModifierFlags(std::uint64_t modifierFlags) const
{
    Event e = *this;
    e.m_modifierFlags = modifierFlags;
    return e;
}

// Lets the router replace the provisional count that fromMouseEvent gives.
Event Event::withClickCount(int clickCount) const
{
    Event e = *this;
    e.m_clickCount = clickCount;
    return e;
}

Event Event::enterExitEvent(EventType type, Point locationInWindow, std::uint64_t modifierFlags, double timestamp,
                            QWidget* window, int trackingNumber, void* userData)
{
    Event e = mouseEvent(type, locationInWindow, modifierFlags, timestamp, window, 0);
    e.m_trackingNumber = trackingNumber;
    e.m_userData = userData;
    return e;
}

}  // namespace platform
