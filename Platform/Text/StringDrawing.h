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

// Draws the string into the current drawing context, upright in flipped and unflipped
// contexts alike, as the platform's string drawing does: in the rectangle (lines broken
// at its width, from its top; nothing outside it), or from the point (the text's top
// left in a flipped context, its bottom left otherwise) without a width limit. Nothing
// without a current context.
void drawInRect(const AttributedString& string, const Rect& rect);
void drawAtPoint(const AttributedString& string, Point point);

}  // namespace platform
