/*
 * Pins down the behaviour of the bezier path class: how elements are stored, where the current
 * point goes, when cached bounds are dropped, and the exact layout of generated shapes. Most tests
 * build a path from a short element list, act on it, and compare the stored elements with an
 * expected list. Arcs and ovals are also sampled along their curves to show that they stay on the
 * circle. The current point is state of its own, not read from the last element, so many tests
 * check it separately. The last tests convert to and from Qt paths and glyph outlines.
 */
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <tests/support/PathTestSupport.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <gtest/gtest.h>

#include <QFont>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <vector>

using platform::Point;
using platform::Rect;

namespace {

using namespace pathtest;

TEST(ZVBezierPath, NewPath)
{
    auto path = ZVBezierPath::bezierPath();
    EXPECT_TRUE(path->isEmpty());
    EXPECT_EQ(path->elementCount(), 0u);
    EXPECT_EQ(path->bounds(), Rect(0, 0, 0, 0));
    EXPECT_EQ(path->controlPointBounds(), Rect(0, 0, 0, 0));
    EXPECT_EQ(path->currentPoint(), Point(0, 0));
    // A path that has never held an element prints "()", without the line break that an emptied
    // path prints.
    EXPECT_EQ(path->description(), QStringLiteral("()"));
    EXPECT_EQ(path->lineWidth(), 1.0);
    EXPECT_EQ(path->miterLimit(), 10.0);
    EXPECT_EQ(path->lineCapStyle(), 0);
    EXPECT_EQ(path->lineJoinStyle(), 0);
    EXPECT_EQ(path->windingRule(), 0);
    EXPECT_EQ(path->flatness(), 0.0);
    // Starts at 99 so the check shows that getLineDash really writes 0. The null arguments show
    // that pattern and phase may be left out.
    std::uint64_t count = 99;
    path->getLineDash(nullptr, &count, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(ZVBezierPath, BuildingStoresElementsAndMovesTheCurrentPoint)
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(1, 2));
    path->relativeLineToPoint(Point(10, 0));                                    // (11, 2)
    path->relativeCurveToPoint(Point(4, 4), Point(1, 1), Point(2, 3));          // all from (11, 2)
    EXPECT_EQ(path->currentPoint(), Point(15, 6));
    path->closePath();
    EXPECT_EQ(path->currentPoint(), Point(1, 2));
    // Counts from (1, 2), where the close put the current point, and not from the curve's end (15,
    // 6); the result is (2, 3).
    path->relativeMoveToPoint(Point(1, 1));
    // A quadratic is stored as a cubic. From (2, 3) with control (5, 9) and end (8, 3), the
    // controls become (4, 7) and (6, 7). The thirds round, hence the small tolerance in the
    // comparison.
    path->quadraticCurveToPoint(Point(8, 3), Point(5, 9));
    expectElements(*path, {
        M(1, 2), L(11, 2), C({12, 3}, {13, 5}, {15, 6}), Z(1, 2), M(2, 3),
        // control 1 = current/3 + 2·control/3, control 2 = end/3 + 2·control/3
        C({2.0 / 3 + 10.0 / 3, 1 + 6}, {8.0 / 3 + 10.0 / 3, 1 + 6}, {8, 3}),
    }, 1e-12);
    EXPECT_EQ(path->currentPoint(), Point(8, 3));
    EXPECT_EQ(path->elementAtIndex(2), ZVCurveToBezierPathElement);
}

TEST(ZVBezierPath, CloseUsesTheNearestMove)
{
    // Without any move the close holds (0, 0) and the current point follows.
    auto lonely = build({L(5, 5)});
    lonely->closePath();
    expectElements(*lonely, {L(5, 5), Z(0, 0)});
    EXPECT_EQ(lonely->currentPoint(), Point(0, 0));

    // The Z given to build as (0, 0) is stored as (1, 1): a close takes its point from the nearest
    // move before it. The second close finds (7, 7), not the first move of the path.
    auto two = build({M(1, 1), L(2, 2), Z(0, 0), M(7, 7), L(8, 8)});
    two->closePath();
    expectElements(*two, {M(1, 1), L(2, 2), Z(1, 1), M(7, 7), L(8, 8), Z(7, 7)});
}

TEST(ZVBezierPath, EditingInPlace)
{
    auto path = build({M(0, 0), L(10, 0), L(10, 10)});
    // Reading the bounds here fills the cache; without it the later check could not notice a stale
    // value.
    EXPECT_EQ(path->bounds(), Rect(0, 0, 10, 10));
    // Three slots are passed, but a line uses the first one alone.
    const Point moved[3] = {Point(20, 30), Point(), Point()};
    path->setAssociatedPoints(moved, 2);
    EXPECT_EQ(path->bounds(), Rect(0, 0, 20, 30));           // the cached bounds were dropped
    EXPECT_EQ(path->currentPoint(), Point(10, 10));          // but the current point stays
    // With three elements, index 3 is one past the end, and both the setter and the getter must
    // throw.
    EXPECT_THROW(path->setAssociatedPoints(moved, 3), std::out_of_range);
    EXPECT_THROW(path->elementAtIndex(3), std::out_of_range);

    path->removeAllPoints();
    EXPECT_TRUE(path->isEmpty());
    EXPECT_EQ(path->bounds(), Rect(0, 0, 0, 0));
    // Removing the elements leaves the current point where it was, so it does not go back to (0,
    // 0).
    EXPECT_EQ(path->currentPoint(), Point(10, 10));
    EXPECT_EQ(path->description(), QStringLiteral("(\n)"));   // it has held elements
}

TEST(ZVBezierPath, AppendingTakesTheOtherCurrentPoint)
{
    auto path = build({M(0, 0), L(1, 0)});
    EXPECT_EQ(path->bounds(), Rect(0, 0, 1, 0));   // cache filled, then dropped by the append
    auto other = build({M(5, 5), L(6, 8)});
    // The other path now ends in a move to (7, 9). The receiver must take over that current point,
    // although the move adds nothing to the tight bounds checked below.
    other->relativeMoveToPoint(Point(1, 1));
    path->appendBezierPath(*other);
    expectElements(*path, {M(0, 0), L(1, 0), M(5, 5), L(6, 8), M(7, 9)});
    EXPECT_EQ(path->currentPoint(), Point(7, 9));
    EXPECT_EQ(path->bounds(), Rect(0, 0, 6, 8));

    path->appendBezierPath(*ZVBezierPath::bezierPath());   // empty: nothing changes
    EXPECT_EQ(path->currentPoint(), Point(7, 9));
    EXPECT_EQ(path->elementCount(), 5u);

    // Source and target are the same object here, so the append must stop at the original five
    // elements even while the path it reads from is growing.
    path->appendBezierPath(*path);   // with itself
    EXPECT_EQ(path->elementCount(), 10u);

    // Many elements, one at a time and appended: storage grows without losing any.
    auto big = ZVBezierPath::bezierPath();
    big->moveToPoint(Point(0, 0));
    for (int i = 1; i < 1000; ++i)
        big->lineToPoint(Point(i, i % 7));
    // Doubles 1000 elements to 2000. Index 1999 is then the copy of element 999, whose y is 999 %
    // 7 = 5.
    big->appendBezierPath(*big);
    ASSERT_EQ(big->elementCount(), 2000u);
    Point p[3];
    big->elementAtIndex(1999, p);
    EXPECT_EQ(p[0], Point(999, 999 % 7));
}

TEST(ZVBezierPath, DashPattern)
{
    auto path = ZVBezierPath::bezierPath();
    const double pattern[] = {4, 2, 1};
    path->setLineDash(pattern, 3, 1.5);
    double got[3] = {};
    std::uint64_t count = 0;
    double phase = 0;
    path->getLineDash(got, &count, &phase);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(phase, 1.5);
    EXPECT_EQ(got[0], 4);
    EXPECT_EQ(got[2], 1);

    // Count 0 removes the pattern (and keeps the phase); nothing is read from the array.
    path->setLineDash(nullptr, 0, 9);
    // The -1 must survive: with a count of 0 the getter may not write into the array. The phase
    // stays 1.5, so the 9 passed along with the empty pattern is ignored.
    double untouched[1] = {-1};
    path->getLineDash(untouched, &count, &phase);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(phase, 1.5);
    EXPECT_EQ(untouched[0], -1);
}

TEST(ZVBezierPath, CopyIsIndependentAndComplete)
{
    // Every setting gets a value other than its default, so a field forgotten by the copy shows up
    // as a difference.
    auto path = build({M(1, 1), L(5, 1), L(5, 5)});
    // Puts the current point at (7, 7), after the last drawn segment, so the copy has to carry it
    // over.
    path->relativeMoveToPoint(Point(2, 2));
    path->setLineWidth(3);
    path->setLineCapStyle(1);
    path->setLineJoinStyle(2);
    path->setWindingRule(1);
    path->setMiterLimit(4);
    path->setFlatness(0.5);
    const double pattern[] = {3, 1};
    path->setLineDash(pattern, 2, 0.5);

    auto copy = platform::copyOf(*path);
    expectElements(*copy, {M(1, 1), L(5, 1), L(5, 5), M(7, 7)});
    EXPECT_EQ(copy->lineWidth(), 3);
    EXPECT_EQ(copy->lineCapStyle(), 1);
    EXPECT_EQ(copy->lineJoinStyle(), 2);
    EXPECT_EQ(copy->windingRule(), 1);
    EXPECT_EQ(copy->miterLimit(), 4);
    EXPECT_EQ(copy->flatness(), 0.5);
    EXPECT_EQ(copy->currentPoint(), Point(7, 7));
    double dashes[2] = {};
    std::uint64_t count = 0;
    double phase = 0;
    copy->getLineDash(dashes, &count, &phase);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(dashes[0], 3);
    EXPECT_EQ(phase, 0.5);

    // Changes the copy only. The original must keep its four elements and its bounds from (1, 1)
    // to (5, 5), which also leave out the trailing move to (7, 7).
    copy->lineToPoint(Point(100, 100));
    EXPECT_EQ(path->elementCount(), 4u);
    EXPECT_EQ(path->bounds(), Rect(1, 1, 4, 4));
}

TEST(ZVBezierPath, TightBounds)
{
    struct Case {
        const char* name;
        std::initializer_list<E> elements;
        Rect bounds;
    };
    // For controls at height 10 and ends at 0 the curve peaks at (3·10 + 3·10) / 8 = 7.5. In the
    // case with extrema on both axes, x turns at t ≈ 0.146 and 0.854, reaching about -2.07 and
    // 12.07, a width of 14.14. In the last case the curve dips to -7.5 while the line reaches 10,
    // which makes the height 17.5.
    const Case cases[] = {
        {"a move adds nothing", {M(5, 5)}, {0, 0, 0, 0}},
        {"moves only", {M(5, 5), M(-3, 8)}, {0, 0, 0, 0}},
        {"a line adds its start", {M(5, 5), L(7, 9)}, {5, 5, 2, 4}},
        {"the extremum at t = 0.5", {M(0, 0), C({0, 10}, {10, 10}, {10, 0})}, {0, 0, 10, 7.5}},
        {"extrema on both axes", {M(0, 0), C({-10, 10}, {20, 10}, {10, 0})}, {-2.0710678, 0, 14.1421356, 7.5}},
        {"control points outside but no extremum", {M(0, 0), C({3, 30}, {6, 60}, {10, 100})}, {0, 0, 10, 100}},
        {"a trailing move adds nothing", {M(0, 0), L(1, 1), M(50, 50)}, {0, 0, 1, 1}},
        // After a close the next segment starts at the subpath's start, as drawn.
        {"a curve after a close", {M(0, 0), L(0, 10), Z(0, 0), C({0, -10}, {10, -10}, {10, 0})}, {0, -7.5, 10, 17.5}},
    };
    for (const Case& c : cases) {
        auto path = build(c.elements);
        const Rect b = path->bounds();
        // The expected extrema are written with seven decimals, so the tolerance allows for that
        // rounding.
        EXPECT_NEAR(b.origin.x, c.bounds.origin.x, 1e-6) << c.name;
        EXPECT_NEAR(b.origin.y, c.bounds.origin.y, 1e-6) << c.name;
        EXPECT_NEAR(b.size.width, c.bounds.size.width, 1e-6) << c.name;
        EXPECT_NEAR(b.size.height, c.bounds.size.height, 1e-6) << c.name;
    }
}

// A quadratic curve is stored as a cubic whose leading coefficient is zero but for
// rounding; its bulge must still count (the textbook quadratic formula lost it there).
TEST(ZVBezierPath, QuadraticCurvesKeepTheirBulge)
{
    struct Case {
        Point start, control, end;
    };
    // The coordinates are deliberately uneven, so that turning them into cubic controls leaves
    // rounding errors in the leading coefficient.
    for (const Case& c : {Case{{0.1, 0.3}, {10.3, 7.9}, {0.7, 0.2}}, Case{{-40.5, 3}, {12.25, 80.1}, {33.3, -7}},
                          Case{{1000.1, 2000.2}, {1010.3, 1990.4}, {1000.7, 2000.9}}}) {
        auto path = ZVBezierPath::bezierPath();
        path->moveToPoint(c.start);
        path->quadraticCurveToPoint(c.end, c.control);
        double low[2], high[2];
        // Works out the expected range from the original quadratic, one axis at a time,
        // independently of the stored cubic.
        for (int axis = 0; axis < 2; ++axis) {
            const double p0 = axis ? c.start.y : c.start.x, p1 = axis ? c.control.y : c.control.x,
                         p2 = axis ? c.end.y : c.end.x;
            low[axis] = std::min(p0, p2), high[axis] = std::max(p0, p2);
            // The derivative of the quadratic is zero at this t. For x in the first case, (0.1 -
            // 10.3) / (0.1 - 20.6 + 0.7) ≈ 0.515, where the curve reaches about 5.355, far beyond
            // both ends.
            const double t = (p0 - p1) / (p0 - 2 * p1 + p2);
            // A turning point outside the segment is not on the drawn curve; the end points alone
            // then set the range.
            if (t > 0 && t < 1) {
                const double v = (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * p1 + t * t * p2;
                low[axis] = std::min(low[axis], v), high[axis] = std::max(high[axis], v);
            }
        }
        const Rect b = path->bounds();
        EXPECT_NEAR(b.minX(), low[0], 1e-9);
        EXPECT_NEAR(b.maxX(), high[0], 1e-9);
        EXPECT_NEAR(b.minY(), low[1], 1e-9);
        EXPECT_NEAR(b.maxY(), high[1], 1e-9);
    }
}

TEST(ZVBezierPath, ControlPointBoundsHoldEveryFinitePoint)
{
    // A lone move counts here, while the tight bounds ignore it.
    EXPECT_EQ(build({M(5, 6)})->controlPointBounds(), Rect(5, 6, 0, 0));
    // Controls count at full height, so this box is 10 high where the tight bounds of the same
    // curve give 7.5. In the next check one infinite control drops the whole curve, its finite
    // points included.
    EXPECT_EQ(build({M(0, 0), C({0, 10}, {10, 10}, {10, 0})})->controlPointBounds(), Rect(0, 0, 10, 10));
    // Elements with a non-finite coordinate are not part of the drawn path.
    EXPECT_EQ(build({M(0, 0), L(NAN, 3), L(4, 2), C({INFINITY, 0}, {1, 1}, {9, 9})})->controlPointBounds(),
              Rect(0, 0, 4, 2));
}

TEST(ZVBezierPath, Reversal)
{
    const Point a(0, 0), b(10, 0), c(10, 10), d(0, 10), c1(3, -3), c2(7, -3);
    struct Case {
        const char* name;
        std::initializer_list<E> in;
        std::vector<E> out;
    };
    // Reversal starts at the last point and walks back. A curve ends at the point it used to start
    // from and its two controls swap places: C(c1, c2, d) coming from b turns into C(c2, c1, b).
    // The order of the subpaths is reversed as well.
    const Case cases[] = {
        {"closed polygon", {M(0, 0), L(10, 0), L(10, 10), Z(0, 0)}, {M(10, 10), L(10, 0), L(0, 0), Z(10, 10)}},
        {"open with a curve", {M(0, 0), L(10, 0), C(c1, c2, d)}, {M(0, 10), C(c2, c1, b), L(0, 0)}},
        {"two open subpaths", {M(0, 0), L(10, 0), M(10, 10), L(0, 10)},
         {M(0, 10), L(10, 10), M(10, 0), L(0, 0)}},
        // A closed subpath before an open one leaves an extra move.
        {"closed then open", {M(0, 0), L(10, 0), Z(0, 0), M(10, 10), L(0, 10)},
         {M(0, 10), L(10, 10), M(0, 0), M(10, 0), L(0, 0), Z(10, 0)}},
        {"a lone move", {M(4, 4)}, {M(4, 4)}},
    };
    (void)a, (void)c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto reversed = build(k.in)->bezierPathByReversingPath();
        expectElements(*reversed, k.out);
    }
    EXPECT_TRUE(ZVBezierPath::bezierPath()->bezierPathByReversingPath()->isEmpty());

    // Reversing twice gives the outline back.
    auto path = build({M(0, 0), L(10, 0), C(c1, c2, d), Z(0, 0)});
    // The first reversal starts at (0, 10) and the second at (0, 0) again, so even the starting
    // point matches the original.
    auto twice = path->bezierPathByReversingPath()->bezierPathByReversingPath();
    expectElements(*twice, {M(0, 0), L(10, 0), C(c1, c2, d), Z(0, 0)});
}

TEST(ZVBezierPath, RectAndRoundedRectLayout)
{
    expectElements(*ZVBezierPath::bezierPathWithRect(Rect(1, 2, 3, 4)), {M(1, 2), L(4, 2), L(4, 6), L(1, 6), Z(1, 2)});
    auto appended = build({M(50, 50)});
    // The rectangle begins with its own move, so the earlier move to (50, 50) stays as a separate
    // element.
    appended->appendBezierPathWithRect(Rect(0, 0, 1, 1));
    expectElements(*appended, {M(50, 50), M(0, 0), L(1, 0), L(1, 1), L(0, 1), Z(0, 0)});

    // Both control points on the corner; corners rounded to single precision first.
    const double x1 = float(10.1), y1 = float(20.3);
    const double x0 = 0, y0 = 0;
    // The radii differ: 2 along x and 3 along y. Each curve begins and ends that far from its
    // corner, and the layout starts on the bottom edge just past the first corner.
    expectElements(*ZVBezierPath::bezierPathWithRoundedRect(Rect(0, 0, 10.1, 20.3), 2, 3), {
        M(x0 + 2, y0), L(x1 - 2, y0), C({x1, y0}, {x1, y0}, {x1, y0 + 3}),
        L(x1, y1 - 3), C({x1, y1}, {x1, y1}, {x1 - 2, y1}),
        L(x0 + 2, y1), C({x0, y1}, {x0, y1}, {x0, y1 - 3}),
        L(x0, y0 + 3), C({x0, y0}, {x0, y0}, {x0 + 2, y0}), Z(x0 + 2, y0),
    });
}

// Every curve of a circular path stays on the circle: the quarter-circle cubic's
// radial error is below 0.03 %.
void expectOnCircle(const ZVBezierPath& path, Point center, double radius)
{
    // Holds the end of the previous element, because a stored curve has no start point of its own.
    Point start;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        const auto type = path.elementAtIndex(i, p);
        if (type == ZVCurveToBezierPathElement) {
            // 0.125 is exact in binary, so the loop lands on t = 1 without drift and checks both
            // ends as well as the points between.
            for (double t = 0; t <= 1; t += 0.125) {
                const Point q = ZVPointOnBezierCurve(start, p[0], p[1], p[2], t);
                EXPECT_NEAR(ZVDistanceBetweenPoints(q, center), radius, radius * 3e-4) << "element " << i << " t " << t;
            }
        }
        // A curve ends at its third point; the other elements carry their end point in the first.
        start = type == ZVCurveToBezierPathElement ? p[2] : p[0];
    }
}

TEST(ZVBezierPath, OvalHasThePlatformLayout)
{
    // The centre is (30, 30) with half axes 20 and 10, from which the expected points below are
    // built.
    const Rect r(10, 20, 40, 20);
    auto oval = ZVBezierPath::bezierPathWithOvalInRect(r);
    // Counter-clockwise from the rightmost point, four quarter curves, closed.
    const double k = 0.5522847498307936;
    expectElements(*oval, {
        M(50, 30),
        C({50, 30 + 10 * k}, {30 + 20 * k, 40}, {30, 40}),
        C({30 - 20 * k, 40}, {10, 30 + 10 * k}, {10, 30}),
        C({10, 30 - 10 * k}, {30 - 20 * k, 20}, {30, 20}),
        C({30 + 20 * k, 20}, {50, 30 - 10 * k}, {50, 30}),
        Z(50, 30),
    }, 1e-9);
    const Rect b = oval->bounds();
    EXPECT_NEAR(b.origin.x, r.origin.x, 1e-9);
    EXPECT_NEAR(b.origin.y, r.origin.y, 1e-9);
    EXPECT_NEAR(b.size.width, r.size.width, 1e-9);
    EXPECT_NEAR(b.size.height, r.size.height, 1e-9);
    // A square rectangle gives a true circle, which allows the radial check that an ellipse would
    // fail.
    expectOnCircle(*ZVBezierPath::bezierPathWithOvalInRect(Rect(-5, -5, 10, 10)), Point(0, 0), 5);
}

TEST(ZVBezierPath, ArcsHaveThePlatformLayout)
{
    struct Case {
        const char* name;
        float start, end;
        bool clockwise;
        std::size_t curves;
        Point arcStart, arcEnd;
    };
    // Each curve covers at most 90°, so 100° takes two. Going counter-clockwise from 90 to 0 means
    // going on to 360, a sweep of 270° in three curves. For 5·360 + 90 the sweep shrinks to 450°,
    // which makes five curves.
    const Case cases[] = {
        {"quarter", 0, 90, false, 1, {10, 0}, {0, 10}},
        {"hundred degrees", 0, 100, false, 2, {10, 0}, {10 * std::cos(100 * M_PI / 180), 10 * std::sin(100 * M_PI / 180)}},
        {"half", 90, 270, false, 2, {0, 10}, {0, -10}},
        {"full turn", 0, 360, false, 4, {10, 0}, {10, 0}},
        {"counter-clockwise the long way", 90, 0, false, 3, {0, 10}, {10, 0}},
        {"clockwise the short way", 90, 0, true, 1, {0, 10}, {10, 0}},
        {"clockwise full turn", 360, 0, true, 4, {10, 0}, {10, 0}},
        // The end angle is reached first by going round zero times.
        {"clockwise onto the same angle", 0, 360, true, 0, {10, 0}, {10, 0}},
        {"more than two turns are reduced by whole turns", 0, 5 * 360 + 90, false, 5, {10, 0}, {0, 10}},
        {"no sweep", 45, 45, false, 0, {10 * M_SQRT1_2, 10 * M_SQRT1_2}, {10 * M_SQRT1_2, 10 * M_SQRT1_2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On a new path: a move to the current point (0, 0), a line to the arc's start.
        auto path = ZVBezierPath::bezierPath();
        path->appendBezierPathWithArcWithCenter(Point(0, 0), 10, c.start, c.end, c.clockwise);
        // Asserted before the elements are read, since the indexes below rely on at least the move
        // and the line being there.
        ASSERT_EQ(path->elementCount(), 2 + c.curves) << describe(*path);
        Point p[3];
        EXPECT_EQ(path->elementAtIndex(0, p), ZVMoveToBezierPathElement);
        EXPECT_EQ(p[0], Point(0, 0));
        EXPECT_EQ(path->elementAtIndex(1, p), ZVLineToBezierPathElement);
        // The tolerance is wider than elsewhere because the angles are passed as float.
        EXPECT_NEAR(p[0].x, c.arcStart.x, 1e-5);
        EXPECT_NEAR(p[0].y, c.arcStart.y, 1e-5);
        for (std::size_t i = 2; i < path->elementCount(); ++i)
            EXPECT_EQ(path->elementAtIndex(i), ZVCurveToBezierPathElement);
        EXPECT_NEAR(path->currentPoint().x, c.arcEnd.x, 1e-5);
        EXPECT_NEAR(path->currentPoint().y, c.arcEnd.y, 1e-5);
        // Only curves are sampled, so the opening line from the centre to the arc's start does not
        // disturb the check.
        expectOnCircle(*path, Point(0, 0), 10);
    }

    // Clockwise runs the other way round: the short clockwise arc passes through 45°.
    auto cw = ZVBezierPath::bezierPath();
    cw->moveToPoint(Point(0, 10));
    cw->appendBezierPathWithArcWithCenter(Point(0, 0), 10, 90, 0, true);
    ASSERT_EQ(cw->elementCount(), 3u);
    Point p[3];
    cw->elementAtIndex(2, p);
    // End points alone cannot show the direction. The middle of the short arc lies where x and y
    // are both positive; the long way round would leave that quadrant.
    const Point mid = ZVPointOnBezierCurve(Point(0, 10), p[0], p[1], p[2], 0.5);
    EXPECT_GT(mid.x, 0);
    EXPECT_GT(mid.y, 0);

    // On a path with a current point the move is skipped, the line is not.
    auto after = build({M(50, 50)});
    // Leaves out the direction argument; the single curve that results shows that the default is
    // counter-clockwise.
    after->appendBezierPathWithArcWithCenter(Point(0, 0), 10, 0, 90);
    ASSERT_EQ(after->elementCount(), 3u);
    after->elementAtIndex(1, p);
    EXPECT_EQ(after->elementAtIndex(1), ZVLineToBezierPathElement);
    EXPECT_NEAR(p[0].x, 10, 1e-12);

    // A huge sweep is bounded.
    auto spin = ZVBezierPath::bezierPath();
    // Taken literally, this sweep would need millions of quarter curves. At most eight, two full
    // turns, may be stored.
    spin->appendBezierPathWithArcWithCenter(Point(0, 0), 10, 0, 1e9);
    EXPECT_LE(spin->elementCount(), 2u + 8u);
}

TEST(ZVBezierPath, ArcFromPointIsTangentToBothLines)
{
    // From (0, 0) towards the corner (10, 0), then up to (10, 10): a left turn.
    auto path = build({M(0, 0)});
    // At a right angle the tangent points lie one radius from the corner, so radius 4 gives (6, 0)
    // and (10, 4) on a circle around (6, 4).
    path->appendBezierPathWithArcFromPoint(Point(10, 0), Point(10, 10), 4);
    ASSERT_EQ(path->elementCount(), 3u) << describe(*path);
    Point p[3];
    EXPECT_EQ(path->elementAtIndex(1, p), ZVLineToBezierPathElement);
    EXPECT_NEAR(p[0].x, 6, 1e-9);
    EXPECT_NEAR(p[0].y, 0, 1e-9);
    EXPECT_EQ(path->elementAtIndex(2, p), ZVCurveToBezierPathElement);
    EXPECT_NEAR(p[2].x, 10, 1e-9);
    EXPECT_NEAR(p[2].y, 4, 1e-9);
    EXPECT_NEAR(p[0].y, 0, 1e-9);    // leaves along the first line
    EXPECT_NEAR(p[1].x, 10, 1e-9);   // arrives along the second
    expectOnCircle(*path, Point(6, 4), 4);
    EXPECT_NEAR(path->currentPoint().y, 4, 1e-9);

    // A right turn bends the other way.
    auto right = build({M(0, 0)});
    // The mirrored target moves the centre to (6, -4), so the arc has to run clockwise.
    right->appendBezierPathWithArcFromPoint(Point(10, 0), Point(10, -10), 4);
    ASSERT_EQ(right->elementCount(), 3u);
    expectOnCircle(*right, Point(6, -4), 4);

    // Collinear points or radius 0: a line to the corner.
    for (auto [to, radius] : {std::pair{Point(20, 0), 4.0f}, std::pair{Point(10, 10), 0.0f}}) {
        // Points on one line have no circle touching both directions at the corner, and radius 0
        // leaves nothing to round. Both must end at the corner (10, 0), not at the second point.
        auto straight = build({M(0, 0)});
        straight->appendBezierPathWithArcFromPoint(Point(10, 0), to, radius);
        expectElements(*straight, {M(0, 0), L(10, 0)});
    }
}

TEST(ZVBezierPath, TransformMapsEveryPointAndTheCurrentPoint)
{
    auto path = build({M(1, 0), L(2, 0), C({3, 0}, {4, 0}, {5, 0}), Z(1, 0)});
    path->relativeMoveToPoint(Point(0, 1));
    // Fills the bounds cache so that the height check at the end proves the transform drops it.
    EXPECT_EQ(path->bounds(), Rect(1, 0, 4, 0));
    ZVAffineTransform t;
    // A quarter turn maps (x, y) to (-y, x), so the last move at (1, 1) lands on (-1, 1) and the
    // flat box 4 wide becomes 4 high.
    t.rotateByRadians(M_PI / 2);
    path->transformUsingAffineTransform(t);
    expectElements(*path, {M(0, 1), L(0, 2), C({0, 3}, {0, 4}, {0, 5}), Z(0, 1), M(-1, 1)}, 1e-12);
    EXPECT_NEAR(path->currentPoint().x, -1, 1e-12);
    EXPECT_NEAR(path->bounds().size.height, 4, 1e-12);
}

TEST(ZVBezierPath, Description)
{
    // The close holds a point, but its line in the description shows none.
    auto path = build({M(1, 2), L(3.5, -4), C({1, 1}, {2, 2}, {3, 3}), Z(1, 2)});
    EXPECT_EQ(path->description(), QStringLiteral("(\n"
                                                  "  MoveTo: (1.000000,2.000000)\n"
                                                  "  LineTo: (3.500000,-4.000000)\n"
                                                  "  CurveTo: (1.000000,1.000000) (2.000000,2.000000) (3.000000,3.000000)\n"
                                                  "  Close\n"
                                                  ")"));
}

TEST(ZVBezierPath, QtPathRoundTrip)
{
    auto path = build({M(0, 0), L(10, 0), C({12, 2}, {12, 8}, {10, 10}), Z(0, 0), M(20, 20), L(30, 20)});
    const QPainterPath native = path->nativeBezierPath();
    EXPECT_EQ(native.elementCount(), 8);   // move, line, three for the curve, the closing line, move, line
    EXPECT_EQ(native.boundingRect(), QRectF(0, 0, 30, 20));

    // Back again: the close comes back from the subpath that returns to its start
    // (a Qt path spells it as a line).
    auto back = ZVBezierPath::bezierPath();
    // The line that Qt adds for the close stays, and a close follows it. The path that comes back
    // therefore has one element more than the one sent out.
    back->appendNSBezierPath(native);
    expectElements(*back, {M(0, 0), L(10, 0), C({12, 2}, {12, 8}, {10, 10}), L(0, 0), Z(0, 0), M(20, 20), L(30, 20)});

    // A move or line onto the current point is skipped, but a path's opening move
    // onto (0, 0) is kept.
    QPainterPath onCurrent;
    // Both the opening move and the repeated line are aimed at a point that is already current. A
    // new path keeps the move, a path that already ends at (0, 0) drops it, and the repeated line
    // is dropped in both.
    onCurrent.moveTo(0, 0);
    onCurrent.lineTo(5, 0);
    onCurrent.lineTo(5, 0);
    auto skipped = ZVBezierPath::bezierPath();
    skipped->appendNSBezierPath(onCurrent);
    expectElements(*skipped, {M(0, 0), L(5, 0)});
    auto joined = build({M(9, 9), L(0, 0)});
    joined->appendNSBezierPath(onCurrent);
    expectElements(*joined, {M(9, 9), L(0, 0), L(5, 0)});

    // A Qt path that only moves onto the end of an open receiver closes nothing.
    auto open = build({M(0, 0), L(4, 4)});
    QPainterPath moveOnly;
    moveOnly.moveTo(4, 4);
    open->appendNSBezierPath(moveOnly);
    expectElements(*open, {M(0, 0), L(4, 4)});
}

TEST(ZVBezierPath, GlyphOutlineAtTheCurrentPoint)
{
    QFont qfont(QStringLiteral("DejaVu Sans"));
    qfont.setPixelSize(100);
    const QRawFont font = QRawFont::fromFont(qfont);
    ASSERT_TRUE(font.isValid());
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("O"));
    // The glyph is read by index below, so exactly one must have been found.
    ASSERT_EQ(glyphs.size(), 1);
    auto path = build({M(100, 200)});
    path->appendBezierPathWithGlyph(glyphs[0], font);
    ASSERT_GT(path->elementCount(), 4u);
    // The "O" stands on the baseline at the current point, y up, and its two
    // contours are closed.
    const Rect b = path->bounds();
    EXPECT_GT(b.origin.x, 100);
    EXPECT_LT(b.origin.x, 120);
    // Round letters usually dip slightly below the baseline, so the lower edge may miss 200 by a
    // few units at a size of 100.
    EXPECT_NEAR(b.minY(), 200, 3);
    EXPECT_GT(b.maxY(), 260);
    int closes = 0;
    for (std::uint64_t i = 0; i < path->elementCount(); ++i)
        closes += path->elementAtIndex(i) == ZVClosePathBezierPathElement;
    // One close for the outer contour and one for the hole; losing either would leave that contour
    // open.
    EXPECT_EQ(closes, 2);
}

}  // namespace
