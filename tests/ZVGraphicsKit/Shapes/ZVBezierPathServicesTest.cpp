/*
 * Checks path operations against values worked out by hand: signed area, fitting and flipping,
 * equality within a tolerance, and the outline and bounds of a stroke. Fitting and flipping change
 * the path they are given, so those tests build a fresh path and read it back afterwards. Stroking
 * uses the width, cap, join and dash set on the path beforehand and returns a new outline or a
 * rectangle. The last test repeats the stroking on two threads at once.
 */
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace ZVGraphicsKit;

namespace {

using namespace shapetest;
using namespace pathtest;

// ---------------------------------------------------------------------------------
// Area

TEST(Area, SignFollowsTheTurnAndCurvesCountByTheirControlPolygon)
{
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> path;
        float expected;
    };
    // The values are half the sum of the edge cross products with the sign turned, so the
    // counter-clockwise 10 by 10 square gives −100. The curve counts as its control square, 100,
    // although the curve itself encloses 60. With two subpaths, a counter-clockwise triangle of 8
    // and a clockwise one of 2 give −6.
    const Case cases[] = {
        {"rect, counter-clockwise", ZVBezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)), -100},
        {"the rect reversed", ZVBezierPath::bezierPathWithRect(Rect(0, 0, 10, 10))->bezierPathByReversingPath(), 100},
        {"empty", ZVBezierPath::bezierPath(), 0},
        {"an open subpath adds no closing edge", build({M(0, 0), L(10, 0), L(10, 10)}), -50},
        // The polygon (0, 0), (0, 10), (10, 10), (10, 0) runs clockwise.
        {"a curve by its control polygon", build({M(0, 0), C({0, 10}, {10, 10}, {10, 0}), Z(0, 0)}), 100},
        {"two subpaths add up", build({M(0, 0), L(4, 0), L(4, 4), Z(0, 0), M(10, 10), L(10, 12), L(12, 12), Z(10, 10)}),
         -8 + 2},
        {"a move without segments adds nothing", build({M(5, 5), M(0, 0), L(2, 0), L(0, 2), Z(0, 0)}), -2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(area(*c.path), c.expected) << c.name;
}

// ---------------------------------------------------------------------------------
// Fitting and flipping

TEST(FitPathToRect, BoundsFillTheRect)
{
    // The controls reach y = 1 but the curve itself peaks at 0.75, so the tight box is 1.75 high.
    // Scaling by the box of the control points, 2 high, would leave the bounds 17.5 high instead
    // of 20.
    auto path = build({M(0, 0), C({0, 1}, {1, 1}, {1, 0}), L(0.5, -1), Z(0, 0)});
    const Rect target(100, 200, 10, 20);
    fitPathToRect(*path, target);
    EXPECT_TRUE(ZVEqualRects(1e-9, path->bounds(), target)) << ::testing::PrintToString(path->bounds());
}

TEST(FitPathToRect, AnAxisWithoutExtentIsOnlyMoved)
{
    // A height of 0 cannot be scaled to 40, as the factor would divide by zero, so y just moves
    // from 5 to 30. x scales by 40 / 10 = 4, which takes 0 and 10 to 20 and 60.
    auto line = build({M(0, 5), L(10, 5)});
    fitPathToRect(*line, Rect(20, 30, 40, 40));
    expectElements(*line, {M(20, 30), L(60, 30)});

    // Here neither axis has extent, so both points land on the rect's origin. The finite check
    // would catch a division of zero by zero.
    auto point = build({M(3, 4), L(3, 4)});
    fitPathToRect(*point, Rect(0, 0, 10, 10));
    EXPECT_TRUE(allPointsFinite(*point));
    expectElements(*point, {M(0, 0), L(0, 0)});
}

TEST(FitPathToRect, SizeOfZeroCollapsesThePath)
{
    // The reverse case: the path has extent and the target has none, so all points fall onto (5,
    // 6).
    auto path = ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 30, 20));
    fitPathToRect(*path, Rect(5, 6, 0, 0));
    EXPECT_TRUE(allPointsFinite(*path));
    EXPECT_EQ(path->bounds(), Rect(5, 6, 0, 0));
}

TEST(Flip, MirrorsInsideTheRect)
{
    auto path = build({M(1, 2), L(4, 2), C({4, 5}, {2, 6}, {1, 8}), Z(1, 2)});
    flipWithinRect(*path, Rect(0, 2, 10, 8));   // minY 2, maxY 10: y becomes 12 − y
    expectElements(*path, {M(1, 10), L(4, 10), C({4, 7}, {2, 6}, {1, 4}), Z(1, 10)});
    // The current point has to follow the flip, or a segment appended later would start from the
    // old place.
    EXPECT_EQ(path->currentPoint(), Point(1, 10));
}

TEST(Flip, OwnBoundsKeepTheBoundsAndReverseTheTurn)
{
    auto triangle = bezierPathWithTriangleInRect(Rect(10, 20, 30, 40));
    const float before = area(*triangle);
    flip(*triangle);
    EXPECT_EQ(triangle->bounds(), Rect(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(area(*triangle), -before);
    Point p[3];
    triangle->elementAtIndex(0, p);
    EXPECT_EQ(p[0], Point(25, 60));   // the apex moved from minY to maxY
}

// ---------------------------------------------------------------------------------
// Equality with a tolerance

class OtherPath : public ZVBezierPath {
};

TEST(IsEqual, ComparesClassElementsAndPointsWithinTheTolerance)
{
    auto base = build({M(0, 0), L(10, 0), C({10, 5}, {5, 10}, {0, 10}), Z(0, 0)});
    auto copy = platform::copyOf(*base);

    // Moves one point of a copy sideways by dx and leaves base as it was, so the cases stay
    // independent. The point index counts within the element: 0 and 1 are a curve's controls.
    auto shifted = [&](std::uint64_t index, int point, double dx) {
        auto p = platform::copyOf(*base);
        Point points[3];
        p->elementAtIndex(index, points);
        points[point].x += dx;
        p->setAssociatedPoints(points, index);
        return p;
    };
    // The same elements in another dynamic class, which alone has to make the paths unequal, even
    // at tolerance 1.
    auto other = std::make_shared<OtherPath>();
    other->appendBezierPath(*base);

    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> other;
        float tolerance;
        bool equal;
    };
    const Case cases[] = {
        {"a copy, tolerance 0", copy, 0, true},
        {"another class with the same elements", other, 1, false},
        {"a line point off by the tolerance (inclusive)", shifted(1, 0, 0.5), 0.5f, true},
        {"a line point off by more", shifted(1, 0, 0.5), 0.49f, false},
        {"a curve's first control point off", shifted(2, 0, 0.5), 0.25f, false},
        {"a curve's second control point off", shifted(2, 1, 0.5), 0.25f, false},
        {"a close's stored point is not compared", shifted(3, 0, 5), 0, true},
        {"fewer elements", build({M(0, 0), L(10, 0), C({10, 5}, {5, 10}, {0, 10})}), 1, false},
        {"another element type", build({M(0, 0), M(10, 0), C({10, 5}, {5, 10}, {0, 10}), Z(0, 0)}), 1, false},
        {"null", nullptr, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isEqual(*base, c.other.get(), c.tolerance), c.equal) << c.name;

    EXPECT_TRUE(isEqual(*base, base.get(), 0));
    EXPECT_TRUE(isEqual(*ZVBezierPath::bezierPath(), ZVBezierPath::bezierPath().get(), 0));
    EXPECT_FALSE(isEqual(*ZVBezierPath::bezierPath(), std::make_shared<OtherPath>().get(), 0));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Stroked outline

namespace stroke {

struct Style {
    // Not explicit, so that the case table can write {2, 1} for a style. As the cases show, caps
    // 0, 1 and 2 are butt, round and square, and joins 0, 1 and 2 are miter, round and bevel.
    Style(double w, std::int32_t c = 0, std::int32_t j = 0, std::vector<double> d = {}, double p = 0)
        : width(w), cap(c), join(j), dash(std::move(d)), phase(p)
    {
    }
    double width;
    std::int32_t cap, join;
    std::vector<double> dash;
    double phase;
};

// Sets the attributes on the path it is given and returns that same path, which is why the cases
// below build a new one per row.
std::shared_ptr<ZVBezierPath> styled(std::shared_ptr<ZVBezierPath> path, const Style& style)
{
    path->setLineWidth(style.width);
    path->setLineCapStyle(style.cap);
    path->setLineJoinStyle(style.join);
    path->setLineDash(style.dash.data(), style.dash.size(), style.phase);
    return path;
}

}  // namespace stroke

TEST(StrokedBounds, FollowWidthCapsJoinsAndDash)
{
    using stroke::Style;
    // The legs meet at 90°, so the miter reaches half the width times √2 beyond the apex at y =
    // 10.
    const double miterTip = 10 + std::sqrt(2.0);   // width 2 over a right angle
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> path;
        Style style;
        Rect expected;
        double tolerance;
    };
    auto line = [] { return build({M(0, 0), L(10, 0)}); };
    auto vee = [] { return build({M(0, 0), L(10, 10), L(20, 0)}); };
    // In the vee cases the butt ends stick out by 1 / √2 = 0.7071 at the left, right and bottom,
    // hence the width 20 + 2 · 0.7071 = 21.4142. The dashes {2, 3} cover 0 to 2 and 5 to 7 of the
    // line, so the bounds end at 7; with phase 3 they cover 2 to 4 and 7 to 9.
    const Case cases[] = {
        {"butt caps", line(), {2}, Rect(0, -1, 10, 2), 0},
        {"square caps", line(), {2, 2}, Rect(-1, -1, 12, 2), 0},
        {"round caps", line(), {2, 1}, Rect(-1, -1, 12, 2), 0.01},
        {"width 0 is a hairline", line(), {0}, Rect(0, -0.005, 10, 0.01), 1e-6},
        {"negative width is a hairline", line(), {-3}, Rect(0, -0.005, 10, 0.01), 1e-6},
        {"width without a number is a hairline", line(), {std::nan("")}, Rect(0, -0.005, 10, 0.01), 1e-6},
        {"miter join", vee(), {2, 0, 0}, Rect(-0.7071, -0.7071, 21.4142, miterTip + 0.7071), 1e-3},
        {"bevel join", vee(), {2, 0, 2}, Rect(-0.7071, -0.7071, 21.4142, 10.7071 + 0.7071), 1e-3},
        {"round join", vee(), {2, 0, 1}, Rect(-0.7071, -0.7071, 21.4142, 11 + 0.7071), 0.01},
        {"dashes", line(), {2, 0, 0, {2, 3}}, Rect(0, -1, 7, 2), 1e-9},
        {"dash phase", line(), {2, 0, 0, {2, 3}, 3}, Rect(2, -1, 7, 2), 1e-9},   // gap, 2 on, 3 off, 2 on
        {"unknown cap numbers are butt", line(), {2, 7}, Rect(0, -1, 10, 2), 0},
    };
    for (const Case& c : cases) {
        auto path = stroke::styled(c.path, c.style);
        const Rect bounds = strokedBounds(*path);
        EXPECT_TRUE(ZVEqualRects(c.tolerance, bounds, c.expected)) << c.name << ": " << ::testing::PrintToString(bounds);
    }
}

TEST(StrokedBounds, ZeroWhenTheStrokeCoversNothing)
{
    EXPECT_EQ(strokedBounds(*ZVBezierPath::bezierPath()), Rect(0, 0, 0, 0));
    EXPECT_EQ(strokedBounds(*build({M(4, 5)})), Rect(0, 0, 0, 0));
}

TEST(StrokedPath, IsTheFillableOutlineOfTheStroke)
{
    // A path without elements gives null, while a lone move gives a path that is empty, so callers
    // have to allow for both.
    EXPECT_EQ(strokedPath(*ZVBezierPath::bezierPath()), nullptr);
    auto lone = strokedPath(*build({M(4, 5)}));
    ASSERT_NE(lone, nullptr);
    EXPECT_TRUE(lone->isEmpty());

    auto square = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 40, 40));
    square->setLineWidth(4);
    square->setLineJoinStyle(1);
    square->setLineDash(std::vector<double>{5, 5}.data(), 2, 0);
    auto outline = strokedPath(*square);
    ASSERT_NE(outline, nullptr);
    // Default attributes, whatever the stroked path had.
    EXPECT_EQ(outline->lineWidth(), 1.0);
    EXPECT_EQ(outline->lineJoinStyle(), 0);
    EXPECT_EQ(outline->windingRule(), 0);
    // Starts at 9 so that the check fails if getLineDash leaves the count unwritten.
    std::uint64_t dashes = 9;
    outline->getLineDash(nullptr, &dashes, nullptr);
    EXPECT_EQ(dashes, 0u);
    EXPECT_TRUE(ZVEqualRects(1e-9, outline->bounds(), strokedBounds(*square)));

    struct Probe {
        Point p;
        bool covered;
    };
    // Along the bottom edge x is the distance into the dash pattern: on from 0 to 5, off to 10, on
    // again to 15. Width 4 covers y from −2 to 2 there.
    const Probe probes[] = {
        {{2.5, -1.9}, true},    // in the first dash, within half the width of the edge
        {{2.5, -2.1}, false},   // beyond it
        {{7.5, 0}, false},      // in the first gap
        {{12.5, 1.9}, true},    // the second dash, inside the edge
        {{20, 20}, false},      // the square's inside is not the stroke
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(outline->containsPoint(probe.p), probe.covered) << ::testing::PrintToString(probe.p);
}

TEST(StrokedPath, SameOutlineOnThreadsAtOnce)
{
    auto star = bezierPathWithStarInRect(Rect(0, 0, 200, 120), 40, 7);
    star->setLineWidth(6);
    star->setLineJoinStyle(1);
    const auto reference = strokedPath(*star);
    const Rect referenceBounds = strokedBounds(*star);
    std::atomic<int> mismatches{0};
    auto worker = [&] {
        // Each thread strokes its own copy: a path is for one thread at a time.
        auto mine = platform::copyOf(*star);
        for (int i = 0; i < 50; ++i) {
            // Tolerance 0 asks for identical points, so state leaking from one thread's stroking
            // into the other's would show as a mismatch.
            if (!isEqual(*reference, strokedPath(*mine).get(), 0) || strokedBounds(*mine) != referenceBounds)
                ++mismatches;
        }
    };
    std::thread a(worker), b(worker);
    // The worker refers to locals of this test, so both threads have to end before the count is
    // read and the test returns.
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}
