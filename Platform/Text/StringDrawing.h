#pragma once

// The size an attributed string takes when drawn without a width limit: each paragraph
// on its own lines (broken only at line separators), lines as high as their fonts
// (ascent, descent and leading), as wide as the widest line. Characters without a
// font use the user font of 12 points; kerning attributes widen the characters.
// Needs a QGuiApplication.

#include <Platform/Core/Geometry.h>
#include <Platform/Text/AttributedString.h>

namespace platform {

Size drawingSize(const AttributedString& string);

}  // namespace platform
