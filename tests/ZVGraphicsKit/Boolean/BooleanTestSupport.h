#pragma once

// Outlines and independent measures for the hit-testing, intersection and boolean
// tests: builders of clockwise polygons and curved shapes, and point-in-outline,
// distance and area computed on a finely flattened copy of a path (so that they do not
// share code with what they check).

#include <tests/support/Printers.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace booleantest {

using platform::Point;
using Polyline = std::vector<Point>;

// A closed polygon through the points in order.
inline std::shared_ptr<ZVBezierPath> polygon(std::initializer_list<Point> points)
{
    auto path = ZVBezierPath::bezierPath();
    bool first = true;
    for (const Point& p : points) {
        if (first)
            path->moveToPoint(p);
        else
            path->lineToPoint(p);
        first = false;
    }
    path->closePath();
    return path;
}

// An axis-aligned rectangle running clockwise (y up).
inline std::shared_ptr<ZVBezierPath> square(double x0, double y0, double x1, double y1)
{
    return polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

// A clockwise ellipse of four cubics.
inline void appendEllipse(ZVBezierPath& path, Point c, double rx, double ry)
{
    const double k = 0.5522847498307936;
    path.moveToPoint(Point(c.x - rx, c.y));
    path.curveToPoint(Point(c.x, c.y + ry), Point(c.x - rx, c.y + k * ry), Point(c.x - k * rx, c.y + ry));
    path.curveToPoint(Point(c.x + rx, c.y), Point(c.x + k * rx, c.y + ry), Point(c.x + rx, c.y + k * ry));
    path.curveToPoint(Point(c.x, c.y - ry), Point(c.x + rx, c.y - k * ry), Point(c.x + k * rx, c.y - ry));
    path.curveToPoint(Point(c.x - rx, c.y), Point(c.x - k * rx, c.y - ry), Point(c.x - rx, c.y - k * ry));
    path.closePath();
}

inline std::shared_ptr<ZVBezierPath> ellipse(Point c, double rx, double ry)
{
    auto path = ZVBezierPath::bezierPath();
    appendEllipse(*path, c, rx, ry);
    return path;
}

// Every subpath flattened into a closed polyline (curves in `steps` pieces).
inline std::vector<Polyline> flatten(const ZVBezierPath& path, int steps = 64)
{
    std::vector<Polyline> rings;
    Point start, current;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
            rings.push_back({p[0]});
            start = current = p[0];
            break;
        case ZVLineToBezierPathElement:
            if (rings.empty())
                rings.push_back({current});
            rings.back().push_back(p[0]);
            current = p[0];
            break;
        case ZVCurveToBezierPathElement:
            if (rings.empty())
                rings.push_back({current});
            for (int k = 1; k <= steps; ++k) {
                const double t = double(k) / steps, u = 1 - t;
                rings.back().push_back(Point(u * u * u * current.x + 3 * u * u * t * p[0].x + 3 * u * t * t * p[1].x + t * t * t * p[2].x,
                                             u * u * u * current.y + 3 * u * u * t * p[0].y + 3 * u * t * t * p[1].y + t * t * t * p[2].y));
            }
            current = p[2];
            break;
        case ZVClosePathBezierPathElement:
            current = start;
            break;
        }
    }
    return rings;
}

// Standard shoelace (counter-clockwise positive), closing the ring.
inline double signedArea(const Polyline& ring)
{
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point a = ring[i], b = ring[(i + 1) % ring.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// Crossings of the ray towards +x, signed (+1 upward).
inline int winding(const Polyline& ring, Point p)
{
    int w = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point a = ring[i], b = ring[(i + 1) % ring.size()];
        if ((a.y <= p.y) != (b.y <= p.y)) {
            const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (x > p.x)
                w += b.y > a.y ? 1 : -1;
        }
    }
    return w;
}

// Inside by the path's own winding rule.
inline bool inside(const std::vector<Polyline>& rings, Point p, bool evenOdd)
{
    int w = 0;
    for (const Polyline& ring : rings)
        w += evenOdd ? std::abs(winding(ring, p)) : winding(ring, p);
    return evenOdd ? (w % 2) != 0 : w != 0;
}

inline bool inside(const ZVBezierPath& path, Point p) { return inside(flatten(path), p, path.windingRule() == 1); }

inline double distanceToRings(const std::vector<Polyline>& rings, Point p)
{
    double best = INFINITY;
    for (const Polyline& ring : rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point a = ring[i], b = ring[(i + 1) % ring.size()];
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            const double u = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy));
        }
    }
    return best;
}

// Signed area (counter-clockwise positive) of each subpath, exact on curves: the
// integrand of ½∮(x dy − y dx) over a cubic is a polynomial of degree 5, which
// three-point Gauss-Legendre quadrature integrates exactly.
inline std::vector<double> subpathAreas(const ZVBezierPath& path)
{
    const double nodes[3] = {0.5 - 0.5 * std::sqrt(0.6), 0.5, 0.5 + 0.5 * std::sqrt(0.6)};
    const double weights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    std::vector<double> areas;
    Point start, current;
    const auto addCubic = [&](Point p0, Point p1, Point p2, Point p3) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            const double t = nodes[k], u = 1 - t;
            const double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
            const double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
            const double dx = 3 * (u * u * (p1.x - p0.x) + 2 * u * t * (p2.x - p1.x) + t * t * (p3.x - p2.x));
            const double dy = 3 * (u * u * (p1.y - p0.y) + 2 * u * t * (p2.y - p1.y) + t * t * (p3.y - p2.y));
            sum += weights[k] * (x * dy - y * dx);
        }
        areas.back() += sum / 2;
    };
    const auto addLine = [&](Point a, Point b) { areas.back() += (a.x * b.y - b.x * a.y) / 2; };
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
            if (!areas.empty())
                addLine(current, start);
            areas.push_back(0);
            start = current = p[0];
            break;
        case ZVLineToBezierPathElement:
            if (areas.empty())
                areas.push_back(0);
            addLine(current, p[0]);
            current = p[0];
            break;
        case ZVCurveToBezierPathElement:
            if (areas.empty())
                areas.push_back(0);
            addCubic(current, p[0], p[1], p[2]);
            current = p[2];
            break;
        case ZVClosePathBezierPathElement:
            if (!areas.empty())
                addLine(current, start);
            current = start;
            break;
        }
    }
    if (!areas.empty())
        addLine(current, start);
    return areas;
}

// The filled area under the even-odd rule: each subpath counts with the sign of its
// nesting depth, whatever its direction. Assumes outlines that do not cross.
inline double filledArea(const ZVBezierPath& path)
{
    const std::vector<Polyline> rings = flatten(path, 64);
    const std::vector<double> areas = subpathAreas(path);
    double total = 0;
    for (std::size_t i = 0; i < rings.size() && i < areas.size(); ++i) {
        if (rings[i].size() < 3)
            continue;
        // A point just inside ring i, beside its first edge.
        const Point a = rings[i][0], b = rings[i][1];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const double side = signedArea(rings[i]) > 0 ? 1 : -1;
        const Point probe((a.x + b.x) / 2 - side * (b.y - a.y) / len * 1e-7, (a.y + b.y) / 2 + side * (b.x - a.x) / len * 1e-7);
        int depth = 0;
        for (std::size_t j = 0; j < rings.size(); ++j)
            if (j != i && winding(rings[j], probe) != 0)
                ++depth;
        total += (depth % 2 ? -1 : 1) * std::fabs(areas[i]);
    }
    return total;
}

// The area of a result whose outlines are oriented (holes run against their
// outlines): the magnitude of the sum of its subpaths' signed areas. Holds also for
// outlines that touch themselves.
inline double orientedArea(const ZVBezierPath& path)
{
    double sum = 0;
    for (double area : subpathAreas(path))
        sum += area;
    return std::fabs(sum);
}

inline const char* operationName(int operation)
{
    static const char* const names[] = {"difference", "intersection", "union"};
    return operation >= 0 && operation < 3 ? names[operation] : "other";
}

inline bool expectedInside(int operation, bool inA, bool inB)
{
    switch (operation) {
    case 0: return inA && !inB;
    case 1: return inA && inB;
    default: return inA || inB;
    }
}

// Samples a grid over both operands and compares the result's inside (even-odd, and
// non-zero too: the result's outlines are oriented) with the operation applied to the
// operands' insides by their own winding rules. Points near either operand's outline
// are skipped.
inline void expectRegion(const ZVBezierPath& result, const ZVBezierPath& a, const ZVBezierPath& b, int operation,
                         int grid = 80)
{
    EXPECT_EQ(result.windingRule(), 1);
    const auto ra = flatten(a), rb = flatten(b), rr = flatten(result);
    platform::Rect box = a.isEmpty() ? b.bounds() : b.isEmpty() ? a.bounds() : a.bounds().unionWith(b.bounds());
    box = box.insetBy(-box.width() * 0.05 - 1, -box.height() * 0.05 - 1);
    const double margin = 1e-3 * std::max(box.width(), box.height());
    int wrong = 0, wrongNonZero = 0;
    std::string first;
    for (int i = 0; i < grid; ++i) {
        for (int j = 0; j < grid; ++j) {
            const Point p(box.minX() + (i + 0.5) * box.width() / grid, box.minY() + (j + 0.5) * box.height() / grid);
            if (distanceToRings(ra, p) < margin || distanceToRings(rb, p) < margin)
                continue;
            const bool want = expectedInside(operation, inside(ra, p, a.windingRule() == 1), inside(rb, p, b.windingRule() == 1));
            if (inside(rr, p, true) != want && wrong++ == 0)
                first = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
            wrongNonZero += inside(rr, p, false) != want;
        }
    }
    EXPECT_EQ(wrong, 0) << operationName(operation) << ": first wrong sample " << first << "\n"
                        << result.description().toStdString();
    EXPECT_EQ(wrongNonZero, 0) << operationName(operation) << " under the non-zero rule";
}

}  // namespace booleantest
