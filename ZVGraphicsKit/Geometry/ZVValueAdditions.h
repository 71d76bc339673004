#pragma once

// Points as object values: the platform value of a point and back.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>

namespace ZVGraphicsKit {

inline platform::Value valueWithCGPoint(platform::Point point)
{
    return platform::Value(point);
}

// (0, 0) for a value that holds no point.
inline platform::Point CGPointValue(const platform::Value& value)
{
    return value.toPoint();
}

}  // namespace ZVGraphicsKit
