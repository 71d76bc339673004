#pragma once

// Additions to numbers.

#include <Platform/Core/Value.h>

#include <cstdint>

namespace ZVAdditions {

// The float written with `places` decimals (rounded as the C formatter rounds) and read
// back, as a float number. Places are taken between 0 and 40.
platform::Value numberWithFloatTruncatedToPlaces(float value, std::int32_t places);

}  // namespace ZVAdditions
