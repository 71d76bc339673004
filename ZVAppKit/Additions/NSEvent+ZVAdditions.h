#pragma once

// Additions to events: the modifier keys held, and the location in another window or
// in a view. The argument-less queries read the application's current event
// (platform::currentEvent): the event being handled, or the last one between events.

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Events/Event.h>

class QWidget;

namespace platform {
class View;
}

namespace ZVAppKit {

bool commandKeyIsDown(const platform::Event& event);   // bit 20 (Ctrl here)
bool optionKeyIsDown(const platform::Event& event);    // bit 19 (Alt here)
bool controlKeyIsDown(const platform::Event& event);   // bit 18 (Meta here)
bool shiftKeyIsDown(const platform::Event& event);     // bit 17

bool commandKeyIsDown();
bool optionKeyIsDown();
bool controlKeyIsDown();
bool shiftKeyIsDown();

// The event's location, through the screen, in the coordinates of `window` (a
// top-level widget's: y down). An event without a window is taken as given in
// `window`'s own coordinates.
platform::Point locationInWindow(const platform::Event& event, const QWidget* window);
// The location in the view's own coordinates (y up unless the view is flipped).
platform::Point locationInView(const platform::Event& event, const platform::View& view);

}  // namespace ZVAppKit
