#pragma once

// Vector arithmetic on points for the path algorithms: sums, differences, scaling, dot
// and cross products. Kept in their own namespace so that only the files that ask for
// them (with a using-directive) see the operators.

#include <Platform/Core/Geometry.h>

#include <cmath>

namespace ZVPointMath {

using platform::Point;

constexpr Point operator+(Point a, Point b) { return Point(a.x + b.x, a.y + b.y); }
constexpr Point operator-(Point a, Point b) { return Point(a.x - b.x, a.y - b.y); }
constexpr Point operator-(Point a) { return Point(-a.x, -a.y); }
constexpr Point operator*(Point a, double f) { return Point(a.x * f, a.y * f); }
constexpr Point operator*(double f, Point a) { return Point(a.x * f, a.y * f); }
constexpr double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
// Positive when b turns counter-clockwise from a (y up).
constexpr double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
constexpr double lengthSquared(Point a) { return dot(a, a); }
// Plain square roots: hypot's care for overflow costs several times as much, and the
// algorithms here run on coordinates far from the limits.
inline double length(Point a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double distance(Point a, Point b) { return length(a - b); }
inline bool isFinite(Point a) { return std::isfinite(a.x) && std::isfinite(a.y); }
constexpr Point lerp(Point a, Point b, double t) { return Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }
// -1, 0 or +1.
constexpr int sign(double v) { return (v > 0) - (v < 0); }

}  // namespace ZVPointMath
