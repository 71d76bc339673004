#pragma once

// Additions to affine transforms: scaling and turning about a point, mapping one
// rectangle onto another, the bounds of a transformed rectangle and a debug dump.
// "Then" means the first step is applied to a point first.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/AffineTransform.h>

namespace ZVAppKit {

// Translate by −p, then scale, then translate by p.
platform::AffineTransform transformToScaleXBy(float sx, float sy, platform::Point aroundPoint);
// Translate by −p, then turn counter-clockwise (y up) by the angle, then translate by p.
platform::AffineTransform transformToRotateByDegrees(float degrees, platform::Point aroundPoint);
// Translate by −a.origin, then scale by b's size over a's, then translate by b.origin.
platform::AffineTransform transformFromRect(const platform::Rect& a, const platform::Rect& b);

// The box of the four transformed edge midpoints, in single precision: the exact
// bounds for quarter turns, scalings and translations, smaller for other angles.
platform::Rect transformRect(const platform::AffineTransform& transform, const platform::Rect& rect);

// The six coefficients at DEBUG.
void dump(const platform::AffineTransform& transform);

}  // namespace ZVAppKit
