#pragma once

// The keyboard-focus ring of controls, drawn only as a ring (nothing inside it) along
// the inside of a rectangle of the current context.

#include <Platform/Core/Geometry.h>

namespace platform {

void drawFocusRingAroundRect(const Rect& rect);

}  // namespace platform
