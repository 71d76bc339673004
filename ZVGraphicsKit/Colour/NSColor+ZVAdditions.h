#pragma once

// Colour conversions the rest of the system relies on: the colour text form that user
// defaults, documents and gradient presets store, colours from hexadecimal RGB values,
// the web text, a black-or-white contrast colour and the drawing context's colour.
// Value equality of colours is the colour value's own equality (platform::Color), which
// ZVAdditions::isEqualToValueOfObject reaches through platform::Value.

#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/RGBAColor.h>

#include <QString>

#include <cstdint>

// "%f %f %f %f": red, green, blue and alpha in calibrated RGB, six decimals each,
// whatever the process locale.
QString NSStringFromColor(const platform::Color& color);
// A calibrated RGB colour from the four numbers of the text form, each read in single
// precision. A text with fewer numbers keeps what it has: a missing red, green or blue
// is 0 and a missing alpha 1 (so "1 0 0" is opaque red); the shortfall is logged.
platform::Color NSColorFromString(const QString& text);

// The colour's device RGB components for the drawing context; a colour that cannot be
// converted gives black with the colour's alpha.
platform::RGBAColor ZVColorToCGColor(const platform::Color& color);

namespace ZVAdditions {

// Red = bits 16 to 23, green = bits 8 to 15, blue = bits 0 to 7, each / 255 in single
// precision; higher bits are ignored.
platform::Color colorWithCalibratedHexRGB(std::uint32_t value, float alpha);
// "rrggbb" in lower case: each calibrated component times 255, truncated, limited to
// 00..ff. A colour that cannot be converted is taken as opaque white (with a warning).
QString webString(const platform::Color& color);
// Opaque black when the colour's brightness is above 0.5, else opaque white (also when
// the colour cannot be converted).
platform::Color monoContrastColor(const platform::Color& color);

}  // namespace ZVAdditions
