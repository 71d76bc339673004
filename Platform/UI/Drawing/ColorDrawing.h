#pragma once

// A colour made the current fill or stroke colour of the current drawing context, as
// the platform's colours set themselves. Nothing without a context, or for a colour
// that cannot be converted to device RGB.

#include <Platform/Graphics/Color.h>
#include <Platform/Core/Value.h>

namespace platform {

void setFillColor(const Color& color);
void setStrokeColor(const Color& color);
// Both.
void setColor(const Color& color);
// A colour held by a value (the theme's); nothing when it holds none.
void setColor(const Value& color);

}  // namespace platform
