/*
 * Answers modifier-key questions by testing mask bits of an event, and converts an event's
 * location between windows and views. The forms without an argument apply the same tests to the
 * current event.
 */
#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>

#include <Platform/UI/Events/CurrentEvent.h>
#include <Platform/UI/Views/View.h>

#include <QWidget>

namespace ZVAppKit {

bool commandKeyIsDown(const platform::Event& event)
{
    return (event.modifierFlags() & platform::CommandKeyMask) != 0;
}

bool optionKeyIsDown(const platform::Event& event)
{
    return (event.modifierFlags() & platform::AlternateKeyMask) != 0;
}

bool controlKeyIsDown(const platform::Event& event)
{
    return (event.modifierFlags() & platform::ControlKeyMask) != 0;
}

bool shiftKeyIsDown(const platform::Event& event)
{
    return (event.modifierFlags() & platform::ShiftKeyMask) != 0;
}

bool commandKeyIsDown()
{
    return commandKeyIsDown(platform::currentEvent());
}

bool optionKeyIsDown()
{
    return optionKeyIsDown(platform::currentEvent());
}

bool controlKeyIsDown()
{
    return controlKeyIsDown(platform::currentEvent());
}

bool shiftKeyIsDown()
{
    return shiftKeyIsDown(platform::currentEvent());
}

// Goes through screen coordinates when the event belongs to another window. If either window is
// null, the point is returned unconverted.
platform::Point locationInWindow(const platform::Event& event, const QWidget* window)
{
    const platform::Point p = event.locationInWindow();
    const QWidget* own = event.window();
    if (!own || !window || own == window)
        return p;
    const QPointF there = window->mapFromGlobal(own->mapToGlobal(QPointF(p.x, p.y)));
    return platform::Point(there.x(), there.y());
}

// The point is first brought into the view's own window, because the null source view stands for
// window coordinates.
platform::Point locationInView(const platform::Event& event, const platform::View& view)
{
    return view.convertPointFromView(locationInWindow(event, view.window()), nullptr);
}

}  // namespace ZVAppKit
