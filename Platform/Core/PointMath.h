#pragma once

// Vector arithmetic on points for the geometry code of every kit: sums, differences,
// scaling, dot and cross products, lengths, interpolation and the nearest point of a
// segment. The operators live in their own namespace, so only the files that ask for
// them (`using namespace platform::pointmath;`) see them.
//
// Lengths are plain square roots: hypot's care for overflow costs several times as
// much, and geometry here runs on coordinates far from the limits of a double.

#include <Platform/Core/Geometry.h>

#include <cmath>

namespace platform::pointmath {

constexpr Point operator+(Point a, Point b) { return Point(a.x + b.x, a.y + b.y); }
constexpr Point operator-(Point a, Point b) { return Point(a.x - b.x, a.y - b.y); }
constexpr Point operator-(Point a) { return Point(-a.x, -a.y); }
constexpr Point operator*(Point a, double f) { return Point(a.x * f, a.y * f); }
constexpr Point operator*(double f, Point a) { return Point(a.x * f, a.y * f); }

constexpr double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
// Positive when b turns counter-clockwise from a (y up).
constexpr double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
constexpr double lengthSquared(Point a) { return dot(a, a); }
inline double length(Point a) { return std::sqrt(a.x * a.x + a.y * a.y); }
constexpr double distanceSquared(Point a, Point b) { return lengthSquared(a - b); }
inline double distance(Point a, Point b) { return length(a - b); }

// The vector of length 1 in the direction of a; `whenZero` for the zero vector.
inline Point unit(Point a, Point whenZero = Point())
{
    const double l = length(a);
    return l > 0 ? a * (1 / l) : whenZero;
}
// a turned a quarter counter-clockwise (y up): the left normal of a direction.
constexpr Point perpendicular(Point a) { return Point(-a.y, a.x); }

// a at t = 0, b at t = 1.
constexpr Point lerp(Point a, Point b, double t) { return Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }
// Halfway, as (a + b) / 2: rounds differently from lerp(a, b, 0.5).
constexpr Point midpoint(Point a, Point b) { return Point((a.x + b.x) / 2, (a.y + b.y) / 2); }

constexpr bool isZero(Point a) { return a.x == 0 && a.y == 0; }
inline bool isFinite(Point a) { return std::isfinite(a.x) && std::isfinite(a.y); }
// -1, 0 or +1.
constexpr int sign(double v) { return (v > 0) - (v < 0); }

// The point of the closed segment ab nearest to p: exactly a or b beyond the ends, a
// when the two coincide.
constexpr Point closestPointOnSegment(Point p, Point a, Point b)
{
    const Point ab = b - a;
    const double lengthSquared = dot(ab, ab);
    if (lengthSquared == 0)
        return a;
    const double t = dot(p - a, ab) / lengthSquared;
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    return lerp(a, b, t);
}
inline double distanceToSegment(Point p, Point a, Point b) { return distance(p, closestPointOnSegment(p, a, b)); }

}  // namespace platform::pointmath
