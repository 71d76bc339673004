#pragma once

// The stock shapes as the tests see them: how to build each in a frame, which way it
// runs, how far it may reach beyond its frame, and measurements taken independently of
// the code under test (flattened outlines).

#include <tests/support/PathTestSupport.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shapetest {

using platform::Point;
using platform::Rect;
using platform::Size;

enum class Turn { Clockwise = 1, CounterClockwise = -1 };

struct StockShape {
    std::string name;
    std::function<std::shared_ptr<ZVBezierPath>(const Rect&)> make;
    Turn turn = Turn::CounterClockwise;
    // How far the outline may reach beyond the frame, as a fraction of the half size.
    double reach = 0;
    // The enclosed area in the frame (10, 20, 100, 60), when a formula gives it.
    std::optional<double> expectedArea;
    // False for the one outline whose last curve returns to its start without a close.
    bool endsWithClose = true;
};

// The parameters every table uses: frame (10, 20, 100, 60), radius 10, insets (20, 15),
// offset 40 percent, count 5.
inline const Rect kFrame(10, 20, 100, 60);

inline const std::vector<StockShape>& stockShapes()
{
    constexpr double w = 100, h = 60, r = 10, pi = M_PI;
    // An affine image of a regular figure on the unit circle scales its area by (w/2)(h/2).
    constexpr double ellipse = w / 2 * h / 2;
    static const std::vector<StockShape> shapes = {
        {"inset rounded rect", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithInsetRoundedRect(f, 10); }, Turn::Clockwise, 0,
         w * h - pi * r * r},
        {"bevelled rect", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithBeveledRect(f, 10); }, Turn::CounterClockwise, 0,
         w * h - 2 * r * r},
        {"skewed rect", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithSkewedRect(f, 10); }, Turn::CounterClockwise, 0,
         (w - r) * h},
        {"twisted rect", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithTwistedRect(f, 10); }, Turn::CounterClockwise, 0,
         w * h - r * (w - r) - r * (h - r)},
        {"inset square rect", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithInsetSquareRect(f, 10); },
         Turn::CounterClockwise, 0, w * h - 4 * r * r},
        {"rounded rect", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithRoundedRect(f, 10); }, Turn::CounterClockwise, 0,
         w * h - (4 - pi) * r * r},
        // Corners (90, 10) … (10, 50) of the frame moved to the origin, controls on the
        // frame a quarter in: Green's theorem on the four cubics gives 4520.
        {"bulging rect", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithBulgingRect(f, 10); }, Turn::CounterClockwise, 0,
         4520},
        {"scroll", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithScrollRect(f, 20); }, Turn::Clockwise, 0, {}},
        {"scroll for clipping", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithScrollRect(f, 20, true); }, Turn::Clockwise, 0,
         {}},
        {"diamond", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithDiamondInRect(f); }, Turn::CounterClockwise, 0, w * h / 2},
        {"triangle", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithTriangleInRect(f); }, Turn::CounterClockwise, 0, w * h / 2},
        {"right triangle", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithRightTriangleInRect(f); }, Turn::CounterClockwise, 0,
         w * h / 2},
        // Shaft (w − 20) × (h − 30) and a head of length 20.
        {"arrow", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithArrowInRect(f, Size(20, 15)); }, Turn::CounterClockwise, 0,
         (w - 20) * (h - 30) + 20 * h / 2},
        {"double arrow", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithDoubleArrowInRect(f, Size(20, 15)); },
         Turn::CounterClockwise, 0, (w - 40) * (h - 30) + 20 * h},
        {"arrowhead", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithArrowheadInRect(f, 20); }, Turn::CounterClockwise, 0,
         w * h / 2 - 20 * h / 2},
        {"trapezoid", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithTrapezoidInRect(f, 20); }, Turn::CounterClockwise, 0,
         (w - 20) * h},
        // Left of the cubic x(t) = w·(1.5t(1 − t)² + 3t²(1 − t) + t³),
        // y(t) = h·(1.5t²(1 − t) + t³): ∫ x dy = 61/80 · w·h.
        {"arc", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithArcInRect(f); }, Turn::CounterClockwise, 0, 61.0 / 80 * w * h},
        // The arch y(t) = h·(1 − 4t(1 − t)) over x(t) = w·(3t² − 2t³): ∫ (h − y) dx = 0.8·w·h.
        {"semi-oval", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithSemiOvalInRect(f); }, Turn::CounterClockwise, 0,
         0.8 * w * h},
        {"polygon", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithPolygonInRect(f, 5); }, Turn::CounterClockwise, 0,
         5.0 / 2 * std::sin(2 * pi / 5) * ellipse},
        // Outer radius 1, inner 0.6: n·R·r·sin(π/n).
        {"star", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithStarInRect(f, 40, 5); }, Turn::CounterClockwise, 0,
         5 * 0.6 * std::sin(pi / 5) * ellipse},
        // On the unit circle, teeth s·Rθ(∓m, −1) with m = 1/n, s = 1 and 0.6 by turns, Δ = 36°:
        // twice the area is Σ 2m·s² + Σ s·s'·((1 − m²)·sin Δ − 2m·cos Δ).
        {"cog", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithCogInRect(f, 40, 5); }, Turn::CounterClockwise,
         std::sqrt(1 + 1.0 / 25) - 1,
         ellipse / 2 *
             (0.4 * (5 + 5 * 0.36) + 10 * 0.6 * ((1 - 0.04) * std::sin(pi / 5) - 0.4 * std::cos(pi / 5)))},
        {"cloud", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithCloudInRect(f, 5); }, Turn::CounterClockwise, 0, {}},
        {"exclaim", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithExclaimInRect(f, 40, 5); }, Turn::CounterClockwise, 0.1,
         {}},
        {"exclaim 2", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithExclaim2InRect(f, 40, 5); }, Turn::CounterClockwise, 0.1,
         {}},
        {"rough oval", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithRoughOvalInRect(f, 5); }, Turn::CounterClockwise, 0.1,
         {}, false},
        {"space oval", [](const Rect& f) { return ZVGraphicsKit::bezierPathWithSpaceOvalInRect(f); }, Turn::CounterClockwise, 0, {}},
    };
    return shapes;
}

// The outline as polygons, one per subpath, curves sampled finely.
inline std::vector<std::vector<Point>> flattened(const ZVBezierPath& path, int samplesPerCurve = 64)
{
    std::vector<std::vector<Point>> polygons;
    Point last;
    Point p[3];
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
            polygons.push_back({p[0]});
            last = p[0];
            break;
        case ZVLineToBezierPathElement:
            polygons.back().push_back(p[0]);
            last = p[0];
            break;
        case ZVCurveToBezierPathElement:
            for (int k = 1; k <= samplesPerCurve; ++k)
                polygons.back().push_back(ZVPointOnBezierCurve(last, p[0], p[1], p[2], double(k) / samplesPerCurve));
            last = p[2];
            break;
        default:
            break;
        }
    }
    return polygons;
}

// The ordinary signed area of the flattened outline (every subpath closed): positive
// for counter-clockwise outlines with y up.
inline double shoelaceArea(const ZVBezierPath& path)
{
    double sum = 0;
    for (const std::vector<Point>& polygon : flattened(path)) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            sum += a.x * b.y - b.x * a.y;
        }
    }
    return sum / 2;
}

// Every point of every element: all finite?
inline bool allPointsFinite(const ZVBezierPath& path)
{
    Point p[3];
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        path.elementAtIndex(i, p);
        for (const Point& q : p) {
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                return false;
        }
    }
    return true;
}

// The tight bounds; for a path without a single segment (a shape collapsed onto a
// point, whose bounds are zero by definition) the box of its moves.
inline Rect outlineBounds(const ZVBezierPath& path)
{
    Point p[3];
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        const ZVBezierPathElement type = path.elementAtIndex(i, p);
        if (type == ZVLineToBezierPathElement || type == ZVCurveToBezierPathElement)
            return path.bounds();
        if (type == ZVMoveToBezierPathElement) {
            minX = std::min(minX, p[0].x);
            minY = std::min(minY, p[0].y);
            maxX = std::max(maxX, p[0].x);
            maxY = std::max(maxY, p[0].y);
        }
    }
    return minX <= maxX ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
}

// The frame grown by `reach` of its half size on every side, and a hair for rounding.
inline Rect allowedBounds(const Rect& frame, double reach)
{
    const double dx = frame.width() / 2 * reach + 1e-9 * (1 + frame.width() + std::abs(frame.midX()));
    const double dy = frame.height() / 2 * reach + 1e-9 * (1 + frame.height() + std::abs(frame.midY()));
    return Rect(frame.minX() - dx, frame.minY() - dy, frame.width() + 2 * dx, frame.height() + 2 * dy);
}

inline bool inside(const Rect& bounds, const Rect& allowed)
{
    return bounds.minX() >= allowed.minX() && bounds.minY() >= allowed.minY() && bounds.maxX() <= allowed.maxX() &&
           bounds.maxY() <= allowed.maxY();
}

}  // namespace shapetest
