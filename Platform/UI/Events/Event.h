#pragma once

// The platform's input event: a type and modifier flags by the platform's numbers, the
// location in its window, the time, and what the kind of event carries (clicks, wheel
// deltas, keys, gesture amounts and phases). Views turn Qt's events into these, and
// tests make them directly, so every gesture can be driven without a window system.
//
// Window coordinates are the top-level widget's own: points, origin at the top left,
// y down. A view converts them into its own coordinates (View::convertPointFromView).
//
// Linux keys for the platform's modifiers: Ctrl is Command, Alt is Option, the Meta
// (Super) key is Control, Shift is Shift.

#include <Platform/Core/Geometry.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;

namespace platform {

// The platform's event types, by their numbers.
enum class EventType : int {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    Periodic = 16,
    Rotate = 18,
    BeginGesture = 19,
    EndGesture = 20,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    Magnify = 30,
};

// The mask bit of an event type, as event masks name them (1 << type).
constexpr std::uint64_t eventMaskFromType(EventType type)
{
    return std::uint64_t(1) << int(type);
}

// The platform's modifier flag bits.
enum ModifierFlag : std::uint64_t {
    AlphaShiftKeyMask = 1u << 16,
    ShiftKeyMask = 1u << 17,
    ControlKeyMask = 1u << 18,
    AlternateKeyMask = 1u << 19,
    CommandKeyMask = 1u << 20,
};

// Phases of a gesture or a scroll.
enum class EventPhase : int { None = 0, Began = 1, Changed = 4, Ended = 8, Cancelled = 16 };

class Event {
public:
    Event() = default;

    // A mouse, key, wheel, periodic or gesture event. `window` is the top-level widget
    // whose coordinates `locationInWindow` is in (may be null for periodic events).
    static Event mouseEvent(EventType type, Point locationInWindow, std::uint64_t modifierFlags, double timestamp,
                            QWidget* window, int clickCount = 1);
    static Event scrollWheelEvent(Point locationInWindow, std::uint64_t modifierFlags, double deltaX, double deltaY,
                                  double timestamp, QWidget* window);
    static Event keyEvent(EventType type, const QString& characters, int keyCode, std::uint64_t modifierFlags,
                          double timestamp, QWidget* window, bool isARepeat = false);
    static Event periodicEvent(Point locationInWindow, std::uint64_t modifierFlags, double timestamp, QWidget* window);
    static Event magnifyEvent(Point locationInWindow, double magnification, EventPhase phase, double timestamp,
                              QWidget* window);
    static Event rotateEvent(Point locationInWindow, double rotationDegrees, EventPhase phase, double timestamp,
                             QWidget* window);
    // The pointer entering or leaving a tracking rectangle (MouseEntered, MouseExited):
    // the rectangle's tag and the owner's data it was added with.
    static Event enterExitEvent(EventType type, Point locationInWindow, std::uint64_t modifierFlags, double timestamp,
                                QWidget* window, int trackingNumber, void* userData);

    // Qt's events as the platform's, for the widget that received them; nothing for an
    // event that has no platform counterpart. Wheel deltas are in lines (Qt's eighths
    // of a degree / 120), y up positive as Qt gives them. A press or release of Shift,
    // Ctrl, Alt or Meta (Super) is FlagsChanged with the flags after the change. Mouse
    // presses count 1, or 2 for Qt's double click; the router counts them for real.
    static std::optional<Event> fromMouseEvent(const QMouseEvent& event, QWidget* receiver);
    static std::optional<Event> fromWheelEvent(const QWheelEvent& event, QWidget* receiver);
    static std::optional<Event> fromKeyEvent(const QKeyEvent& event, QWidget* receiver);
    static std::optional<Event> fromNativeGestureEvent(const QNativeGestureEvent& event, QWidget* receiver);
    // The platform's flags for Qt's modifiers.
    static std::uint64_t modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);
    // Seconds since the process started, the time base of every event (Clock::now).
    static double currentTimestamp();

    EventType type() const { return m_type; }
    std::uint64_t modifierFlags() const { return m_modifierFlags; }
    Point locationInWindow() const { return m_location; }
    QWidget* window() const { return m_window.data(); }
    double timestamp() const { return m_timestamp; }
    int clickCount() const { return m_clickCount; }
    double deltaX() const { return m_deltaX; }
    double deltaY() const { return m_deltaY; }
    const QString& characters() const { return m_characters; }
    int keyCode() const { return m_keyCode; }
    bool isARepeat() const { return m_repeat; }
    double magnification() const { return m_magnification; }
    double rotation() const { return m_rotation; }
    EventPhase phase() const { return m_phase; }
    int trackingNumber() const { return m_trackingNumber; }
    void* userData() const { return m_userData; }

    // The same event at another place or time (drag sessions replay the last location).
    Event withType(EventType type) const;
    Event withTimestamp(double timestamp) const;
    Event withModifierFlags(std::uint64_t modifierFlags) const;
    Event withClickCount(int clickCount) const;

private:
    EventType m_type = EventType::MouseMoved;
    std::uint64_t m_modifierFlags = 0;
    Point m_location;
    QPointer<QWidget> m_window;
    double m_timestamp = 0;
    int m_clickCount = 0;
    double m_deltaX = 0;
    double m_deltaY = 0;
    QString m_characters;
    int m_keyCode = 0;
    bool m_repeat = false;
    double m_magnification = 0;
    double m_rotation = 0;
    EventPhase m_phase = EventPhase::None;
    int m_trackingNumber = 0;
    void* m_userData = nullptr;
};

}  // namespace platform
