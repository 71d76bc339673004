#pragma once

// A rounded rectangle whose rounded corners are chosen by a mask (window chrome).

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Drawing/BezierPath.h>

namespace ZVAppKit {

// Corner bits of the mask (y up).
enum : int {
    ZVRoundedCornerMinXMaxY = 1,
    ZVRoundedCornerMinXMinY = 2,
    ZVRoundedCornerMaxXMaxY = 4,
    ZVRoundedCornerMaxXMinY = 8,
    ZVRoundedCornerAll = 15,
};

// A closed outline, counter-clockwise from (minX, minY): each corner whose bit is set
// is a circular arc of r = min(radius, half the smaller side); the others are square.
platform::BezierPath bezierPathWithRoundedRectCornerRadius(const platform::Rect& rect, float cornerRadius,
                                                           int corners);
// All four corners rounded.
platform::BezierPath bezierPathWithRoundedRectCornerRadius(const platform::Rect& rect, float cornerRadius);

}  // namespace ZVAppKit
