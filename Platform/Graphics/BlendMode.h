#pragma once

// Blend modes by the platform's numbers. The separable and non-separable PDF modes and
// the Porter-Duff modes map to cairo operators; plus darker has no cairo operator and
// is composed by the context itself.

#include <cairo.h>

#include <cstdint>
#include <optional>

namespace platform {

enum class BlendMode : int {
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Darken = 4,
    Lighten = 5,
    ColorDodge = 6,
    ColorBurn = 7,
    SoftLight = 8,
    HardLight = 9,
    Difference = 10,
    Exclusion = 11,
    Hue = 12,
    Saturation = 13,
    Color = 14,
    Luminosity = 15,
    Clear = 16,
    Copy = 17,
    SourceIn = 18,
    SourceOut = 19,
    SourceAtop = 20,
    DestinationOver = 21,
    DestinationIn = 22,
    DestinationOut = 23,
    DestinationAtop = 24,
    XOR = 25,
    PlusDarker = 26,
    PlusLighter = 27,
};

// The mode of a stored number; none for numbers outside 0 to 27.
std::optional<BlendMode> blendModeFromNumber(int number);

// The cairo operator of a mode; plus darker answers multiply, its nearest operator,
// for targets on which it cannot be composed exactly.
cairo_operator_t cairoOperatorForBlendMode(BlendMode mode);

// cairo lets these operators change the destination outside the drawn shape (inside
// the clip); the platform changes only what the shape covers.
bool isUnboundedOperator(cairo_operator_t op);

// Composes a premultiplied source over a premultiplied destination with plus darker,
// pixel by pixel, in place (32-bit ARGB words, rows of `width` pixels):
//   alpha = min(1, αs + αd),  colour = max(0, alpha − (αs − s) − (αd − d)).
void composePlusDarker(const std::uint8_t* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                       int width, int height);

}  // namespace platform
