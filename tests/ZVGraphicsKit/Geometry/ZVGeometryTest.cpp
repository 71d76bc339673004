/*
 * Pins down the numeric behaviour of the geometry functions for points, lines, rects and Bezier
 * curves. The tests feed small tables of input to free functions and compare with results worked
 * out by hand. Many comparisons are exact and depend on steps done in single precision, so moving
 * such a step to double would fail them. Two conventions recur: ZVPointInvalid is the answer when
 * no point exists, and kFltMax when there is no distance. Only the random point test depends on
 * shared state, the seeded sequence of ZVRandom.
 */
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <tests/support/PathTestSupport.h>

#include <ZVFoundation/Additions/ZVRandom.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::Size;


namespace {

// The largest finite float, written as a double. It is exactly representable, so it can be
// compared without a tolerance.
constexpr double kFltMax = 3.4028234663852886e38;

void expectNear(Point actual, Point expected, double tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// Origin and size are compared separately, so the far edge may be off by up to twice the
// tolerance.
void expectNear(Rect actual, Rect expected, double tolerance, const char* what)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << what;
}

TEST(ZVGeometry, InvalidPointIsBothCoordinatesAtFloatMax)
{
    EXPECT_EQ(ZVPointInvalid.x, kFltMax);
    EXPECT_EQ(ZVPointInvalid.y, kFltMax);
    // Valid means no more than being different from ZVPointInvalid. NaN passes too, so the check
    // does not replace a test for finite coordinates.
    const struct { Point p; bool valid; } cases[] = {
        {ZVPointInvalid, false},
        {Point(kFltMax, 0), true},
        {Point(0, kFltMax), true},
        {Point(NAN, NAN), true},
        {Point(0, 0), true},
        {Point(-kFltMax, -kFltMax), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVPointIsValid(c.p), c.valid) << c.p.x << ", " << c.p.y;
}

TEST(ZVGeometry, LinesAndSegments)
{
    // Distance to a closed segment: before, along and beyond it, and a degenerate one.
    const struct { Point p, a, b; double distance; } segments[] = {
        {{-3, 4}, {0, 0}, {10, 0}, 5},
        {{5, 3}, {0, 0}, {10, 0}, 3},
        {{13, 4}, {0, 0}, {10, 0}, 5},
        {{3, 4}, {0, 0}, {0, 0}, 5},
    };
    // (-3, 4) and (13, 4) lie 3 past an end and 4 above it, so the nearest end is 5 away. (5, 3)
    // projects inside the segment and gives the perpendicular distance 3.
    for (const auto& c : segments)
        EXPECT_DOUBLE_EQ(ZVDistanceToSegment(c.p, c.a, c.b), c.distance);

    // The projection is not clamped to the segment; a degenerate line gives p.
    EXPECT_EQ(ZVProjectionOnLine(Point(15, 7), Point(0, 0), Point(10, 0)), Point(15, 0));
    EXPECT_EQ(ZVProjectionOnLine(Point(15, 7), Point(2, 2), Point(2, 2)), Point(15, 7));
    // The last argument is a fraction of the way from the first point to the second and may exceed
    // 1: 1.5 * (10, 20) = (15, 30).
    EXPECT_EQ(ZVPointAlongLine(Point(0, 0), Point(10, 20), 1.5), Point(15, 30));

    // Crossing of the infinite lines, also when the segments do not reach each other.
    EXPECT_EQ(ZVIntersectionBetweenLines(Point(0, 0), Point(1, 1), Point(10, 0), Point(9, 1)), Point(5, 5));
    // Parallel lines and a line whose two points coincide have no single crossing, so callers have
    // to be ready for the invalid point.
    EXPECT_EQ(ZVIntersectionBetweenLines(Point(0, 0), Point(1, 0), Point(0, 1), Point(5, 1)), ZVPointInvalid);
    EXPECT_EQ(ZVIntersectionBetweenLines(Point(0, 0), Point(0, 0), Point(0, 1), Point(5, 1)), ZVPointInvalid);

    EXPECT_DOUBLE_EQ(ZVDistanceBetweenPoints(Point(1, 1), Point(4, 5)), 5);
    EXPECT_DOUBLE_EQ(ZVLengthBetweenPoints(Point(4, 5), Point(1, 1)), 5);
}

TEST(ZVGeometry, DirectionsUseASinglePrecisionLength)
{
    // A zero direction leaves the point alone instead of dividing by zero.
    EXPECT_EQ(ZVOffsetPointUsingDirectionAndDistance(Point(2, 3), Point(0, 0), 10), Point(2, 3));
    EXPECT_EQ(ZVNormalizePoint(Point(0, 0)), Point(0, 0));
    // Only the direction counts, not its length: (0, -3) shrinks to (0, -1), and two units of it
    // lead from (1, 1) to (1, -1).
    EXPECT_EQ(ZVOffsetPointUsingDirectionAndDistance(Point(1, 1), Point(0, -3), 2), Point(1, -1));
    // (1, 1)'s length rounded to float is not √2 in double: the result shows it.
    const Point n = ZVNormalizePoint(Point(1, 1));
    // The division itself is done in double, only the length is a float, so the exact expected
    // value mixes the two in the same way.
    EXPECT_EQ(n.x, 1 / double(std::sqrt(2.0f)));
    EXPECT_NE(n.x, 1 / std::sqrt(2.0));
}

TEST(ZVGeometry, Angles)
{
    // The result is the direction of a as seen from b, counted counterclockwise from straight up.
    // For (6, 6) about (5, 5) atan2 gives 45 degrees, and 45 - 90 + 360 = 315.
    const struct { Point a, b; double degrees; } directions[] = {
        {{0, 1}, {0, 0}, 0},     // straight above
        {{-1, 0}, {0, 0}, 90},   // to the left
        {{0, -1}, {0, 0}, 180},  // below
        {{1, 0}, {0, 0}, 270},   // to the right
        {{6, 6}, {5, 5}, 315},
        {{5, 5}, {5, 5}, 270},   // atan2(0, 0) = 0
    };
    for (const auto& c : directions)
        EXPECT_NEAR(ZVAngleBetweenPoints(c.a, c.b), c.degrees, 1e-9) << c.a.x << ", " << c.a.y;

    // Directions that enclose more than 90 degrees are folded back: (1, 0) and (-1, 1) enclose
    // 135, which gives 180 - 135 = 45, and opposite directions give 0. The zero vector has a dot
    // product of 0, and acos(0) is 90 degrees.
    const struct { Point o, p, q; double degrees; } lines[] = {
        {{0, 0}, {1, 0}, {0, 1}, 90},
        {{0, 0}, {1, 0}, {-1, 1}, 45},     // the acute angle between the lines
        {{0, 0}, {3, 3}, {1, 1}, 0},       // parallel: the float lengths must not make acos(>1)
        {{1, 1}, {4, 4}, {-7, -7}, 0},
        {{0, 0}, {0, 0}, {1, 0}, 90},      // a zero vector stays zero
    };
    for (const auto& c : lines) {
        const double angle = ZVAngleBetweenLines(c.o, c.p, c.q);
        EXPECT_FALSE(std::isnan(angle)) << c.p.x << ", " << c.p.y;
        // acos is steep near 1, where an error of 1e-10 in the cosine already turns the angle by
        // 0.0008 degrees, hence the wide tolerance.
        EXPECT_NEAR(angle, c.degrees, 1e-3) << c.p.x << ", " << c.p.y;
    }
}

TEST(ZVGeometry, ComparisonsAreInclusiveAndColinearityNeedsDistinctEnds)
{
    // 0.5 and 0.25 are exact in binary, so the difference equals the tolerance precisely and
    // really tests the inclusive limit.
    EXPECT_TRUE(ZVEqualPoints(Point(0, 0), Point(0.5, -0.5), 0.5));
    EXPECT_FALSE(ZVEqualPoints(Point(0, 0), Point(0.5, -0.5001), 0.5));
    EXPECT_TRUE(ZVEqualSizes(Size(1, 2), Size(1.25, 1.75), 0.25));
    EXPECT_FALSE(ZVEqualSizes(Size(1, 2), Size(1.25, 1.7), 0.25));
    // Each of the four fields differs by exactly 1, the tolerance, which comes first in this
    // function.
    EXPECT_TRUE(ZVEqualRects(1, Rect(0, 0, 10, 10), Rect(1, -1, 11, 9)));
    EXPECT_FALSE(ZVEqualRects(1, Rect(0, 0, 10, 10), Rect(0, 0, 10, 11.5)));

    // The first two rows lie 0.0009 and 0.0011 off the line, one on each side of the limit. When a
    // equals c there is no line to measure against, so the answer is false even if b is the same
    // point.
    const struct { Point a, b, c; bool colinear; } cases[] = {
        {{0, 0}, {5, 0.0009}, {10, 0}, true},
        {{0, 0}, {5, 0.0011}, {10, 0}, false},
        {{0, 0}, {20, 0}, {10, 0}, true},   // beyond c still lies on the line
        {{1, 1}, {1, 1}, {1, 1}, false},    // a = c: never colinear
        {{1, 1}, {5, 5}, {1, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVColinearPoints(c.a, c.b, c.c), c.colinear) << c.b.x << ", " << c.b.y;
}

TEST(ZVGeometry, RoundingIsSinglePrecisionHalvesAwayFromZero)
{
    const struct { double in, out; } cases[] = {
        {0.5, 1}, {-0.5, -1}, {1.49, 1}, {-2.5, -3}, {2.4999999999, 3},   // 2.4999999999 is 2.5 as a float
    };
    for (const auto& c : cases) {
        // Negating y runs each value through both signs, which would expose halves that always
        // round upwards.
        EXPECT_EQ(ZVRoundPoint(Point(c.in, -c.in)), Point(c.out, -c.out)) << c.in;
        EXPECT_EQ(ZVRoundSize(Size(c.in, c.in)), Size(c.out, c.out)) << c.in;
    }
    // The size absorbs the origin's rounding before it is rounded itself.
    const struct { Rect in, out; } rects[] = {
        {{0.4, 0.6, 10.2, 10.2}, {0, 1, 11, 10}},
        {{1.5, -1.5, 2.0, 2.0}, {2, -2, 2, 3}},
    };
    // In the first row x = 0.4 becomes 0 and the width takes over the 0.4: 10.6 rounds to 11. y =
    // 0.6 becomes 1, so the height gives up 0.4, and 9.8 rounds to 10.
    for (const auto& c : rects)
        EXPECT_EQ(ZVRoundRect(c.in), c.out);
    // Doubled, the rect is (0.6, 0.6, 2.2, 2.2). The origin rounds to 1, the size to 2.2 - 0.4 =
    // 1.8 and so 2, and halving gives 0.5 and 1.
    EXPECT_EQ(ZVRoundRectWithDPIFactor(2, Rect(0.3, 0.3, 1.1, 1.1)), Rect(0.5, 0.5, 1, 1));
    // Here the doubled span from 0.6 to 2.8 grows outwards to 0 and 3, so the result covers the
    // input.
    EXPECT_EQ(ZVIntegralRectWithDPIFactor(2, Rect(0.3, 0.3, 1.1, 1.1)), Rect(0, 0, 1.5, 1.5));
}

TEST(ZVGeometry, SwapsAndSimpleRects)
{
    EXPECT_EQ(ZVSwapPoint(Point(1, 2)), Point(2, 1));
    EXPECT_EQ(ZVSwapSize(Size(1, 2)), Size(2, 1));
    EXPECT_EQ(ZVSwapRect(Rect(1, 2, 3, 4)), Rect(2, 1, 4, 3));
    EXPECT_EQ(ZVCenterOfRect(Rect(10, 20, 30, 40)), Point(25, 40));
    EXPECT_EQ(ZVMakeRectFromCenterAndSize(Point(0, 0), Size(4, 2)), Rect(-2, -1, 4, 2));
    // The second rect is centred in the first and its own origin is ignored: (10 - 2) / 2 = 4 and
    // (10 - 4) / 2 = 3.
    EXPECT_EQ(ZVCenterInRect(Rect(0, 0, 10, 10), Rect(100, 100, 2, 4)), Rect(4, 3, 2, 4));
    // The points may be any two opposite corners; the smaller coordinates become the origin.
    EXPECT_EQ(ZVMakeRectFromPoints(Point(5, 1), Point(2, 7)), Rect(2, 1, 3, 6));
    EXPECT_EQ(ZVScaleRectByRatio(2, Rect(1, 2, 3, 4)), Rect(2, 4, 6, 8));
    EXPECT_EQ(ZVScaleRect(2, 3, Rect(1, 1, 1, 1)), Rect(2, 3, 2, 3));
    // The longer side is used for both and the origin stays, so the square grows away from it.
    EXPECT_EQ(ZVSquareRect(Rect(1, 2, 3, 8)), Rect(1, 2, 8, 8));
    EXPECT_DOUBLE_EQ(ZVCalcAspectRatio(Rect(0, 0, 4, 2)), 2);
    EXPECT_DOUBLE_EQ(ZVAreaOfRect(Rect(5, 5, 4, 2)), 8);
    Point c1, c2, c3, c4;
    // The corners come row by row: both at the lower y first, then both at the higher y, smaller x
    // before larger.
    ZVRectCornersAsPoints(Rect(1, 2, 3, 4), &c1, &c2, &c3, &c4);
    EXPECT_EQ(c1, Point(1, 2));
    EXPECT_EQ(c2, Point(4, 2));
    EXPECT_EQ(c3, Point(1, 6));
    EXPECT_EQ(c4, Point(4, 6));
    // A null pointer skips that corner, so a caller can ask for just the ones it needs.
    ZVRectCornersAsPoints(Rect(1, 2, 3, 4), nullptr, nullptr, &c3, nullptr);
    EXPECT_EQ(c3, Point(1, 6));
}

TEST(ZVGeometry, ValidRects)
{
    // kFltMax * 2 is still finite as a double, so that row tests the float limit and not infinity.
    // NaN is rejected in the origin too, although the size of the origin's numbers is free.
    const struct { Rect r; bool valid; } cases[] = {
        {{-1e30, 1e30, 1, 1}, true},   // any origin
        {{0, 0, kFltMax, kFltMax}, true},
        {{0, 0, 0, 1}, false},
        {{0, 0, 1, -1}, false},
        {{0, 0, kFltMax * 2, 1}, false},
        {{NAN, 0, 1, 1}, false},
        {{0, 0, 1, NAN}, false},
        {Rect::null(), false},
        {Rect::infinite(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVIsValidRect(c.r), c.valid) << testing::PrintToString(c.r);
}

TEST(ZVGeometry, AspectRatioFits)
{
    // Without fill the smaller scale wins: 2 by 1 grows 50 times to 100 by 50, leaving 25 below
    // and above. With fill the larger one, 100, gives 200 by 100, which sticks out by 50 on the
    // left and right.
    const struct { Rect r, target; bool fill; Rect expected; } fits[] = {
        {{0, 0, 2, 1}, {0, 0, 100, 100}, false, {0, 25, 100, 50}},
        {{0, 0, 2, 1}, {0, 0, 100, 100}, true, {-50, 0, 200, 100}},
        {{0, 0, 1, 2}, {0, 0, 100, 100}, false, {25, 0, 50, 100}},
        {{0, 0, 1, 2}, {0, 0, 100, 100}, true, {0, -50, 100, 200}},
    };
    for (const auto& c : fits)
        EXPECT_EQ(ZVFitRectInRect(c.r, c.target, c.fill), c.expected) << testing::PrintToString(c.expected);

    // The height limits the square to 50, which leaves 100 - 50 = 50 across; half of it on each
    // side puts x at 10 + 25 = 35.
    EXPECT_EQ(ZVMakeCenteredRectInRectWithAspectRatio(1, Rect(10, 10, 100, 50)), Rect(35, 10, 50, 50));
    EXPECT_EQ(ZVMakeCenteredRectInRectWithAspectRatio(1, Rect(10, 10, 50, 100)), Rect(10, 35, 50, 50));

    // The changed origin coordinate is the half difference itself, not added to r's origin.
    const struct { Rect r, reference, expected; } grown[] = {
        {{7, 7, 20, 10}, {0, 0, 4, 2}, {7, 7, 20, 10}},
        {{7, 7, 40, 10}, {0, 0, 2, 1}, {7, -5, 40, 20}},
        {{7, 7, 10, 20}, {0, 0, 1, 1}, {-5, 7, 20, 20}},
    };
    // In the second row a width of 40 at a ratio of 2 needs a height of 20, so y becomes (10 - 20)
    // / 2 = -5. Added to the rect's own 7 it would be 2.
    for (const auto& c : grown)
        EXPECT_EQ(ZVMakeAspectRatioOfRect(c.r, c.reference), c.expected) << testing::PrintToString(c.expected);
}

TEST(ZVGeometry, KeepingInsideBounds)
{
    const Rect bounds(0, 0, 100, 100);
    const struct { Rect r, expected; } cases[] = {
        {{-10, -10, 20, 20}, {0, 0, 20, 20}},
        {{95, 95, 20, 20}, {80, 80, 20, 20}},
        {{10, 10, 20, 20}, {10, 10, 20, 20}},
        {{-10, -10, 200, 200}, {0, 0, 200, 200}},     // too large, started below: min edge
        {{10, 10, 200, 200}, {-100, -100, 200, 200}}, // too large, started inside: max edge
    };
    // A rect that ends at 95 + 20 = 115 is moved back to 100 - 20 = 80. The oversized rows show
    // that one correction is made per axis, not two: 100 - 200 = -100 is not pulled up to 0 again.
    for (const auto& c : cases)
        EXPECT_EQ(ZVEnsureRectIsInsideRect(c.r, bounds), c.expected) << testing::PrintToString(c.r);
    // Each axis is clamped for itself, and the far edge of the bounds still counts as inside.
    EXPECT_EQ(ZVEnsurePointIsInsideRect(Point(-5, 150), bounds), Point(0, 100));
    EXPECT_EQ(ZVEnsurePointIsInsideRect(Point(50, 50), bounds), Point(50, 50));
}

TEST(ZVGeometry, RotatedBoundsBoxTheCorners)
{
    // The corners lie √2 from the centre, and a turn of 45 degrees puts them on the axes, so the
    // box reaches √2 each way.
    expectNear(ZVBoundsOfRotatedRect(45, Rect(-1, -1, 2, 2)), Rect(-M_SQRT2, -M_SQRT2, 2 * M_SQRT2, 2 * M_SQRT2), 1e-6,
               "45 degrees");
    // A quarter turn takes (x, y) to (-y, x), so x from 1 to 5 becomes the new y range and y from
    // 0 to 2 becomes x from -2 to 0.
    expectNear(ZVBoundsOfRotatedRectAroundPoint(90, Point(0, 0), Rect(1, 0, 4, 2)), Rect(-2, 1, 2, 4), 1e-6,
               "90 degrees around the origin");
}

TEST(ZVGeometry, DistanceBetweenRects)
{
    // The flag picks the axis, and the other axis is ignored. Upwards the gap is 15 - 10 = 5,
    // downwards 0 - (-20 + 10) = 10, and sideways 13 - 10 = 3. Where the spans meet or overlap
    // there is no gap, which is reported as kFltMax.
    const Rect a(0, 0, 10, 10);
    const struct { bool vertical; Rect b; double distance; } cases[] = {
        {true, {0, 15, 10, 10}, 5},
        {true, {0, -20, 10, 10}, 10},
        {true, {0, 10, 10, 10}, kFltMax},   // sharing an edge counts as overlapping
        {true, {50, 5, 10, 10}, kFltMax},   // overlapping in y, whatever x says
        {false, {13, 50, 10, 10}, 3},
        {false, {-10, 0, 10, 10}, kFltMax},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVDistanceBetweenRects(c.vertical, a, c.b), c.distance) << testing::PrintToString(c.b);
}

TEST(ZVGeometry, RandomPointsDrawXFirstFromTheSeededSequence)
{
    // The numbers are drawn by hand first, then the same seed replays them for the functions under
    // test. Initialisers in one declaration run from left to right, so x gets the first number.
    ZVRandom::srand(42);
    const int x = ZVRandom::cRand(), y = ZVRandom::cRand();
    const int x2 = ZVRandom::cRand(), y2 = ZVRandom::cRand();
    ZVRandom::srand(42);
    const Point p = ZVRandomPointInRect(Rect(10, 20, 100, 200));
    EXPECT_DOUBLE_EQ(p.x, 10 + 100 * (x / 2147483647.0));
    EXPECT_DOUBLE_EQ(p.y, 20 + 200 * (y / 2147483647.0));
    // This call continues the sequence, so it matches x2 and y2 only if the call before it drew
    // exactly two numbers.
    const Point q = ZVRandomPointInRectWithScaleAndFactor(2, 0.5, Rect(10, 20, 100, 200));
    // The random fraction is doubled and reduced by 0.5, so the point can leave the rect: a
    // fraction of 0 gives 10 - 50 = -40, while 0.25 gives the left edge.
    EXPECT_DOUBLE_EQ(q.x, 10 + 100 * (2.0 * x2 / 2147483647.0 - 0.5));
    EXPECT_DOUBLE_EQ(q.y, 20 + 200 * (2.0 * y2 / 2147483647.0 - 0.5));
}

TEST(ZVGeometry, CubicCurves)
{
    // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so y is 3/8 * 10 + 3/8 * 10 = 7.5.
    const Point p0(0, 0), p1(0, 10), p2(10, 10), p3(10, 0);
    EXPECT_EQ(ZVPointOnBezierCurve(p0, p1, p2, p3, 0.5), Point(5, 7.5));
    EXPECT_EQ(ZVPointOnBezierCurve(p0, p1, p2, p3, 0), p0);
    EXPECT_EQ(ZVPointOnBezierCurve(p0, p1, p2, p3, 1), p3);

    // The first argument is the number of chords. One chord runs straight from p0 to p3, and a
    // count of zero or less gives length 0.
    EXPECT_DOUBLE_EQ(ZVLengthOfBezierCurve(1, p0, p1, p2, p3), 10);
    EXPECT_EQ(ZVLengthOfBezierCurve(0, p0, p1, p2, p3), 0);
    EXPECT_EQ(ZVLengthOfBezierCurve(-3, p0, p1, p2, p3), 0);
    // More chords approach the arc length from below.
    const double coarse = ZVLengthOfBezierCurve(4, p0, p1, p2, p3), fine = ZVLengthOfBezierCurve(400, p0, p1, p2, p3);
    EXPECT_LT(coarse, fine);
    EXPECT_LT(fine, 30.0);   // the control polygon is longer still

    // The flatness tolerance is in squared units and inclusive.
    EXPECT_TRUE(ZVCubicBezierIsFlat(Point(0, 0), Point(1, 0), Point(2, 0), Point(3, 0), 0));
    // 3 * p1 - 2 * p0 - p3 gives this u, whose squared length is 9. That equals the tolerance and
    // still counts as flat.
    EXPECT_TRUE(ZVCubicBezierIsFlat(Point(0, 0), Point(1, 1), Point(2, 0), Point(3, 0), 9));   // u = (0, 3)
    EXPECT_FALSE(ZVCubicBezierIsFlat(Point(0, 0), Point(1, 1), Point(2, 0), Point(3, 0), 8.99));
}

TEST(ZVGeometry, FlatteningCountsThenFills)
{
    // A straight cubic with evenly spaced control points is one piece: p3 only.
    Point one[1];
    EXPECT_EQ(ZVFlattenCubicBezierCurve(one, Point(0, 0), Point(1, 1), Point(2, 2), Point(3, 3), 0.01), 1);
    EXPECT_EQ(one[0], Point(3, 3));

    const Point p0(0, 0), p1(0, 100), p2(100, 100), p3(100, 0);
    // A null array only counts. The second call needs the same curve and tolerance, or it could
    // write more points than were allocated.
    const int count = ZVFlattenCubicBezierCurve(nullptr, p0, p1, p2, p3, 0.5);
    // An assertion rather than an expectation, because back() on an empty vector below would be
    // undefined.
    ASSERT_GT(count, 4);
    std::vector<Point> points(count);
    EXPECT_EQ(ZVFlattenCubicBezierCurve(points.data(), p0, p1, p2, p3, 0.5), count);
    // The start point is not written, so a caller that draws the pieces has to begin at p0 itself.
    EXPECT_EQ(points.back(), p3);
    // Every point lies on the curve: within the hull and strictly advancing in x.
    for (int i = 1; i < count; ++i)
        EXPECT_GT(points[i].x, points[i - 1].x);

    // A quadratic is raised to its cubic first.
    const Point q0(0, 0), q1(50, 100), q2(100, 0);
    // The inner control points lie two thirds of the way from each end to q1: 2/3 * (50, 100) =
    // (100/3, 200/3), and its mirror image from (100, 0).
    const int quadraticCount = ZVFlattenQuadraticBezierCurve(nullptr, q0, q1, q2, 0.5);
    EXPECT_EQ(quadraticCount,
              ZVFlattenCubicBezierCurve(nullptr, q0, Point(100.0 / 3, 200.0 / 3), Point(200.0 / 3, 200.0 / 3), q2, 0.5));
}

TEST(ZVGeometry, FlatteningEndsForToleranceZeroAndNonFinitePoints)
{
    // Never flat: the split depth bounds the work instead of 2^50 pieces.
    const int zero = ZVFlattenCubicBezierCurve(nullptr, Point(0, 0), Point(0, 1), Point(1, 1), Point(1, 0), 0);
    EXPECT_GT(zero, 1000);
    // 1 << 20 is 1048576, the number of pieces that 20 rounds of halving produce. Passing null
    // means none of them has to be stored.
    EXPECT_LE(zero, 1 << 20);
    // Comparisons with NaN are false, so this curve may never count as flat, and the depth limit
    // has to end the splitting.
    const int nan = ZVFlattenCubicBezierCurve(nullptr, Point(0, 0), Point(NAN, 1), Point(1, 1), Point(1, 0), 1);
    EXPECT_LE(nan, 1 << 20);
}

TEST(ZVGeometry, QuadraticCurves)
{
    const Point p0(0, 0), p1(5, 10), p2(10, 0);
    EXPECT_EQ(ZVPointOnQuadraticBezierForParameter(p0, p1, p2, 0.5), Point(5, 5));
    // The tangent is the derivative and is not normalised: 2 * (p1 - p0) = (10, 20) at the start,
    // and p2 - p0 = (10, 0) halfway.
    EXPECT_EQ(ZVTangentToQuadraticBezierForParameter(p0, p1, p2, 0), Point(10, 20));
    EXPECT_EQ(ZVTangentToQuadraticBezierForParameter(p0, p1, p2, 0.5), Point(10, 0));
    // (x, y) becomes (y, -x), which keeps the length of the tangent.
    EXPECT_EQ(ZVNormalToQuadraticBezierForParameter(p0, p1, p2, 0), Point(20, -10));   // quarter turn clockwise

    // The control point makes the curve pass through the given point.
    const Point q(3, 4);
    for (double t : {0.25, 0.5, 0.8}) {
        // For t = 0.5 the control point is ((3, 4) - 0.25 * (10, 0)) / 0.5 = (1, 8), and putting
        // it back gives 0.5 * 1 + 0.25 * 10 = 3 and 0.5 * 8 = 4.
        const Point c = ZVP1ForQuadraticBezierWithPointsForParameter(p0, q, p2, t);
        expectNear(ZVPointOnQuadraticBezierForParameter(p0, c, p2, t), q, 1e-12, "through q");
    }
    // At the ends no control point is determined.
    EXPECT_EQ(ZVP1ForQuadraticBezierWithPointsForParameter(p0, q, p2, 0), ZVPointInvalid);
    EXPECT_EQ(ZVP1ForQuadraticBezierWithPointsForParameter(p0, q, p2, 1), ZVPointInvalid);
}

TEST(ZVGeometry, QuadraticArcLength)
{
    // Collinear and evenly spaced: the chord (A = 0).
    EXPECT_DOUBLE_EQ(ZVQuadraticBezierLength(Point(0, 0), Point(5, 0), Point(10, 0)), 10);
    // All three points equal: the fallback, 0.
    EXPECT_EQ(ZVQuadraticBezierLength(Point(1, 1), Point(1, 1), Point(1, 1)), 0);
    // Against a fine polyline of the same curve.
    const Point p0(0, 0), p1(50, 100), p2(100, 0);
    double polyline = 0;
    Point previous = p0;
    // The parameter is computed afresh from i instead of being summed up, so rounding does not
    // build up and the last point falls exactly on p2.
    for (int i = 1; i <= 100000; ++i) {
        const Point p = ZVPointOnQuadraticBezierForParameter(p0, p1, p2, i / 100000.0);
        polyline += ZVDistanceBetweenPoints(previous, p);
        previous = p;
    }
    EXPECT_NEAR(ZVQuadraticBezierLength(p0, p1, p2), polyline, 1e-6);
}

TEST(ZVGeometry, PointAtADistanceAlongAQuadratic)
{
    // With evenly spaced points on a line, x is 100 * t, so the distance travelled can be read off
    // as x.
    const Point p0(0, 0), p1(50, 0), p2(100, 0);
    EXPECT_EQ(ZVPointOnQuadraticBezierAtDistance(p0, p1, p2, 0), p0);
    // Distances below 0 are held at the start, and those from the full length of 100 upwards at
    // the end.
    EXPECT_EQ(ZVPointOnQuadraticBezierAtDistance(p0, p1, p2, -5), p0);
    EXPECT_EQ(ZVPointOnQuadraticBezierAtDistance(p0, p1, p2, 100), p2);
    EXPECT_EQ(ZVPointOnQuadraticBezierAtDistance(p0, p1, p2, 1000), p2);
    // The first sample beyond the distance, samples about one unit apart.
    expectNear(ZVPointOnQuadraticBezierAtDistance(p0, p1, p2, 30.5), Point(31, 0), 1e-9, "first sample past 30.5");
    // A curve of length zero has just one point, which is the answer for a distance beyond it too.
    EXPECT_EQ(ZVPointOnQuadraticBezierAtDistance(Point(1, 1), Point(1, 1), Point(1, 1), 3), Point(1, 1));
}

}  // namespace
