#pragma once

// Helpers shared by the path tests: printers for the geometry values and elements
// written as M/L/C/Z.

#include <tests/support/Printers.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace pathtest {

// An element as the tests write it: type and the points the type uses.
struct E {
    std::uint64_t type;
    std::vector<platform::Point> points;
};

inline E M(double x, double y) { return {ZVMoveToBezierPathElement, {{x, y}}}; }
inline E L(double x, double y) { return {ZVLineToBezierPathElement, {{x, y}}}; }
inline E C(platform::Point c1, platform::Point c2, platform::Point end) { return {ZVCurveToBezierPathElement, {c1, c2, end}}; }
inline E Z(double x, double y) { return {ZVClosePathBezierPathElement, {{x, y}}}; }

// A path made with the building operations (a Z closes, its point is not used).
inline std::shared_ptr<ZVBezierPath> build(std::initializer_list<E> elements)
{
    auto path = ZVBezierPath::bezierPath();
    for (const E& e : elements) {
        switch (e.type) {
        case ZVMoveToBezierPathElement: path->moveToPoint(e.points[0]); break;
        case ZVLineToBezierPathElement: path->lineToPoint(e.points[0]); break;
        case ZVCurveToBezierPathElement: path->curveToPoint(e.points[2], e.points[0], e.points[1]); break;
        default: path->closePath(); break;
        }
    }
    return path;
}

inline std::string describe(const ZVBezierPath& path)
{
    return path.description().toStdString();
}

// Compares every element, the unused points included (they must be zero).
inline void expectElements(const ZVBezierPath& path, const std::vector<E>& expected, double tolerance = 0)
{
    ASSERT_EQ(path.elementCount(), expected.size()) << describe(path);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        platform::Point p[3];
        EXPECT_EQ(path.elementAtIndex(i, p), expected[i].type) << "element " << i << "\n" << describe(path);
        for (std::size_t k = 0; k < 3; ++k) {
            const platform::Point want = k < expected[i].points.size() ? expected[i].points[k] : platform::Point();
            EXPECT_NEAR(p[k].x, want.x, tolerance) << "element " << i << " point " << k << "\n" << describe(path);
            EXPECT_NEAR(p[k].y, want.y, tolerance) << "element " << i << " point " << k << "\n" << describe(path);
        }
    }
}

// Points every half point or so along each subpath of the path, closed.
inline std::vector<std::vector<platform::Point>> pointsAlongLoops(const ZVBezierPath& path)
{
    std::vector<std::vector<platform::Point>> loops;
    platform::Point points[3], current, start;
    auto line = [&](platform::Point to) {
        const int n = std::max(1, int(std::hypot(to.x - current.x, to.y - current.y) * 2));
        for (int k = 0; k < n; ++k)
            loops.back().push_back(platform::Point(current.x + (to.x - current.x) * k / n, current.y + (to.y - current.y) * k / n));
        current = to;
    };
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        const auto kind = path.elementAtIndex(i, points);
        if (kind == ZVMoveToBezierPathElement || loops.empty()) {
            loops.emplace_back();
            current = start = points[0];
        }
        if (kind == ZVLineToBezierPathElement) {
            line(points[0]);
        } else if (kind == ZVCurveToBezierPathElement) {
            const platform::Point p0 = current;
            for (int k = 1; k <= 40; ++k) {
                const double t = k / 40.0, u = 1 - t;
                line(platform::Point(u * u * u * p0.x + 3 * u * u * t * points[0].x + 3 * u * t * t * points[1].x + t * t * t * points[2].x,
                           u * u * u * p0.y + 3 * u * u * t * points[0].y + 3 * u * t * t * points[1].y + t * t * t * points[2].y));
            }
        } else if (kind == ZVClosePathBezierPathElement) {
            line(start);
        }
    }
    return loops;
}

// Inside the filled area and more than a point from every point of its outline.
inline bool wellInside(const ZVBezierPath& area, const std::vector<std::vector<platform::Point>>& outline, platform::Point p)
{
    if (!area.containsPoint(p))
        return false;
    for (const auto& loop : outline)
        for (const platform::Point& q : loop)
            if (std::hypot(q.x - p.x, q.y - p.y) <= 1)
                return false;
    return true;
}

}  // namespace pathtest
