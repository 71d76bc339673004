#pragma once

// A shadow as the graphics state holds it. Offset and blur are in the base space of the
// context (device units, y up), never scaled, rotated or flipped by the current
// transformation.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/RGBAColor.h>

namespace platform {

struct Shadow {
    Size offset;
    double blur = 0;                              // blur radius; 0 gives a sharp shadow
    RGBAColor color{0, 0, 0, 1.0 / 3.0};          // the platform's default shadow colour

    constexpr Shadow() = default;
    constexpr Shadow(Size o, double b, RGBAColor c) : offset(o), blur(b), color(c) {}

    friend constexpr bool operator==(const Shadow&, const Shadow&) = default;
};

}  // namespace platform
