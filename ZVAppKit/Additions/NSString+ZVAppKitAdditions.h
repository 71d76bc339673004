#pragma once

// Additions to strings for drawing them in one font.

#include <Platform/Core/Geometry.h>
#include <Platform/Text/Font.h>

#include <QString>

namespace ZVAppKit {

// The size the string takes drawn with the font as its only attribute.
platform::Size sizeWithFont(const QString& string, const platform::Font& font);
// Draws the string in the rectangle of the current context with the font as its only
// attribute (black), lines broken at the rectangle's width, starting at its top; text
// below the rectangle is not drawn. Upright in flipped and unflipped contexts alike.
void drawInRect(const QString& string, const platform::Rect& rect, const platform::Font& font);

}  // namespace ZVAppKit
