/*
 * Rounds floats by scaling and does half-open range arithmetic on unsigned 64-bit positions, with
 * notFound() standing for no range.
 */
#include <ZVFoundation/Additions/ZVNumericHelpers.h>

#include <cmath>

using namespace ZVFoundation;

namespace ZVFoundation {

float roundValue(std::int32_t places, float value)
{
    const float scale = float(std::pow(10.0, double(float(places))));
    // Places 1 turns 1.25 into 12.5, then 13, then 1.3.
    return std::roundf(value * scale) / scale;
}

}  // namespace ZVFoundation

platform::Range ZVSubtractRange(platform::Range a, platform::Range b)
{
    const std::uint64_t A = a.location, B = a.length, C = b.location, E = b.location + b.length;
    const auto inside = [&](std::uint64_t x) { return A <= x && x < A + B; };
    if (inside(C))
        return inside(E) ? a : platform::Range(A, C - A);
    // Only the tail survives: (5, 10) minus (0, 8) leaves (8, 7).
    if (inside(E))
        return platform::Range(E, A + B - E);
    if (C <= A && E >= A + B)
        return platform::Range::notFound();
    return a;
}

platform::Range ZVMakeRangeBetween(std::uint64_t start, std::uint64_t end)
{
    // Checked first because the unsigned subtraction would wrap; equal ends give an empty range at
    // start.
    if (end < start)
        return platform::Range::notFound();
    return platform::Range(start, end - start);
}

bool ZVRangeIsEqualToRange(platform::Range a, platform::Range b)
{
    return a.location == b.location && a.length == b.length;
}
