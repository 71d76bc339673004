// The four tight-bounds computations of cubic curves (the platform path, the vector
// path, a single segment, the hit tester's growing rectangle) agree on every curve,
// and the box they give holds the curve and touches it on every side.

#include <ZVGraphicsKit/Bezier/ZVBezier.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/CubicExtrema.h>
#include <Platform/Graphics/Path.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::Point;
using platform::Rect;

struct Curve {
    const char* name;
    Point p[4];
};

const Curve kCurves[] = {
    {"arch", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
    {"s-curve", {{0, 0}, {30, 40}, {-30, 60}, {0, 100}}},
    {"loop", {{0, 0}, {100, 100}, {-100, 100}, {0, 0}}},
    {"cusp", {{0, 0}, {10, 10}, {0, 10}, {10, 0}}},
    {"straight, controls on the chord", {{1, 2}, {4, 5}, {7, 8}, {10, 11}}},
    {"controls beyond the ends", {{0, 0}, {-5, 3}, {15, 3}, {10, 0}}},
    {"flat at both ends", {{0, 0}, {0, 0}, {1, 1}, {1, 1}}},
    {"raised quadratic", {{0.1, 0.3}, {(0.1 + 2 * 10.3) / 3, (0.3 + 2 * 7.9) / 3},
                          {(2 * 10.3 + 0.7) / 3, (2 * 7.9 + 0.2) / 3}, {0.7, 0.2}}},
    {"far from the origin", {{1e6 + 0.25, -2e6}, {1e6 + 40, -2e6 + 75}, {1e6 - 20, -2e6 + 80}, {1e6 + 10, -2e6}}},
    {"tiny", {{0, 0}, {3e-7, 1e-6}, {-1e-6, 2e-7}, {4e-7, 5e-7}}},
    {"a point", {{3, 4}, {3, 4}, {3, 4}, {3, 4}}},
};

void expectSame(const Rect& actual, const Rect& expected, const char* which)
{
    SCOPED_TRACE(which);
    EXPECT_EQ(actual.origin.x, expected.origin.x);
    EXPECT_EQ(actual.origin.y, expected.origin.y);
    EXPECT_EQ(actual.size.width, expected.size.width);
    EXPECT_EQ(actual.size.height, expected.size.height);
}

Rect platformPathBounds(const Curve& c)
{
    platform::Path path;
    path.moveTo(c.p[0]);
    path.curveTo(c.p[1], c.p[2], c.p[3]);
    return path.boundingBox();
}

Rect vectorPathBounds(const Curve& c)
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(c.p[0]);
    path->curveToPoint(c.p[3], c.p[1], c.p[2]);
    return path->bounds();
}

// A segment whose controls lie within its straightness tolerance of the chord moves
// them to the thirds of the chord, so it is compared with the bounds of what it holds.
void expectSegmentAgrees(const Curve& c)
{
    ZVBezier segment(c.p);
    const Rect held = platform::pointmath::cubicBounds(segment.from(), segment.tanFrom(), segment.tanTo(), segment.to());
    expectSame(segment.bounds(), held, "segment");
}

Rect grownBounds(const Curve& c)
{
    Rect rect;
    ZVGraphicsKit::tightBoundsOfCurveTo(&rect, c.p, 0);
    return rect;
}

TEST(CubicBounds, EveryComputationAgrees)
{
    for (const Curve& c : kCurves) {
        SCOPED_TRACE(c.name);
        const Rect expected = platform::pointmath::cubicBounds(c.p[0], c.p[1], c.p[2], c.p[3]);
        expectSame(platformPathBounds(c), expected, "platform path");
        expectSame(vectorPathBounds(c), expected, "vector path");
        expectSegmentAgrees(c);
        // From an empty rectangle and without a margin, the hit tester's growing box.
        expectSame(grownBounds(c), expected, "hit tester");
    }
}

TEST(CubicBounds, HoldTheCurveAndTouchItOnEverySide)
{
    constexpr int kSamples = 20000;
    for (const Curve& c : kCurves) {
        SCOPED_TRACE(c.name);
        const Rect box = platform::pointmath::cubicBounds(c.p[0], c.p[1], c.p[2], c.p[3]);
        const double scale = std::max({std::abs(box.minX()), std::abs(box.maxX()), std::abs(box.minY()),
                                       std::abs(box.maxY()), box.size.width, box.size.height});
        const double slack = scale * 1e-14;
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (int i = 0; i <= kSamples; ++i) {
            const Point p = platform::pointmath::cubicPoint(c.p[0], c.p[1], c.p[2], c.p[3], double(i) / kSamples);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        EXPECT_LE(box.minX(), minX + slack);
        EXPECT_GE(box.maxX(), maxX - slack);
        EXPECT_LE(box.minY(), minY + slack);
        EXPECT_GE(box.maxY(), maxY - slack);
        // Samples 1/20000 apart come well within size · 1e-7 of a turning point's value.
        const double near = std::max(box.size.width, box.size.height) * 1e-7 + slack;
        EXPECT_NEAR(box.minX(), minX, near);
        EXPECT_NEAR(box.maxX(), maxX, near);
        EXPECT_NEAR(box.minY(), minY, near);
        EXPECT_NEAR(box.maxY(), maxY, near);
    }
}

}  // namespace
