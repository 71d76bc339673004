#pragma once

// Rounding to decimal places and small functions on character ranges.

#include <Platform/Core/Geometry.h>

#include <cstdint>

namespace ZVFoundation {

// value rounded to `places` decimal places (negative places: to tens, hundreds...),
// halves away from zero, in single precision.
float roundValue(std::int32_t places, float value);

}  // namespace ZVFoundation

// What is left of `a` when `b` is taken away; (NotFound, 0) when b covers a.
platform::Range ZVSubtractRange(platform::Range a, platform::Range b);

// The range from start to end; (NotFound, 0) when end is before start.
platform::Range ZVMakeRangeBetween(std::uint64_t start, std::uint64_t end);

bool ZVRangeIsEqualToRange(platform::Range a, platform::Range b);
