#include "BooleanTestSupport.h"

#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <gtest/gtest.h>

using namespace ZVGraphicsKit;

using namespace booleantest;

namespace {

Point cubicAt(const Point* p, double t)
{
    const double u = 1 - t;
    return Point(u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x,
                 u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y);
}

double sampledDistance(const Point* p, Point q)
{
    double best = INFINITY;
    for (int i = 0; i <= 4000; ++i) {
        const Point c = cubicAt(p, i / 4000.0);
        best = std::min(best, std::hypot(c.x - q.x, c.y - q.y));
    }
    return best;
}

}  // namespace

TEST(ZVBezierPathHitTesting, CurveHitsAgreeWithSampling)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-50, 50), unit(0, 1);
    int near = 0, nearMissed = 0, far = 0, farHit = 0;
    for (int n = 0; n < 400; ++n) {
        Point p[4];
        for (Point& q : p)
            q = Point(coordinate(random), coordinate(random));
        auto path = ZVBezierPath::bezierPath();
        path->moveToPoint(p[0]);
        path->curveToPoint(p[3], p[1], p[2]);
        for (int k = 0; k < 10; ++k) {
            const Point c = cubicAt(p, unit(random));
            const Point q(c.x + (unit(random) - 0.5) * 16, c.y + (unit(random) - 0.5) * 16);
            const double d = sampledDistance(p, q);
            const bool hit = isStrokeHitByPoint(*path, q);
            if (d < 4.5) {
                ++near;
                nearMissed += !hit;
            } else if (d > 5.5) {
                ++far;
                farHit += hit;
            }
        }
    }
    EXPECT_GT(near, 1000);
    EXPECT_EQ(nearMissed, 0) << "of " << near << " points within 4.5 of the curve";
    EXPECT_EQ(farHit, 0) << "of " << far << " points beyond 5.5";
}

TEST(ZVBezierPathHitTesting, StraightHitsAndTheirTolerance)
{
    // A square from the origin to (10, 10) drawn with a close, and a later subpath.
    auto path = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    path->moveToPoint(Point(30, 30));
    path->lineToPoint(Point(40, 30));
    path->lineToPoint(Point(40, 30));   // zero length
    path->setLineWidth(0);
    struct Case {
        Point point;
        float padding;
        std::int32_t segment;
        float parameter;   // NaN: not checked
    };
    const float unchecked = std::nanf("");
    const Case cases[] = {
        {{5, 4.9}, 5, 1, 0.5f},            // 4.9 from the bottom side
        {{5, -4.9}, 5, 1, 0.5f},
        {{5, 5}, 5, 0, unchecked},          // 5 from every side: strict
        {{5, 5}, 5.01f, 1, 0.5f},
        {{10, 0}, 0, 1, unchecked},         // a line's own end point, without a distance test
        {{-2, 5}, 5, 4, 0.5f},              // the closing segment
        {{30, 30}, 0, 5, unchecked},        // the move of a later subpath
        {{35, 31}, 5, 6, 0.5f},
        {{45, 31}, 2, 0, unchecked},        // past the end of the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.point) + " padding " + std::to_string(c.padding));
        float parameter = -1;
        EXPECT_EQ(segmentHitByPoint(*path, c.point, &parameter, c.padding), c.segment);
        if (!std::isnan(c.parameter)) {
            EXPECT_NEAR(parameter, c.parameter, 1e-6);
        }
        EXPECT_EQ(isStrokeHitByPoint(*path, c.point, c.padding), c.segment != 0);
    }
    // Past a segment's end, within the padding of its line: no hit, but its parameter is written.
    auto open = ZVBezierPath::bezierPath();
    open->moveToPoint(Point(0, 0));
    open->lineToPoint(Point(10, 0));
    float parameter = 0;
    EXPECT_EQ(segmentHitByPoint(*open, Point(12, 1), &parameter, 5), 0);
    EXPECT_NEAR(parameter, 1.2f, 1e-6);
    // Half the line width joins the padding.
    path->setLineWidth(4);
    EXPECT_EQ(segmentHitByPoint(*path, Point(5, 6.9), 5), 1);
    // A zero-length line is never hit by distance; a path without a leading move not at all.
    EXPECT_EQ(segmentHitByPoint(*polygon({{0, 0}, {0, 0}}), Point(0.5, 0), 5), 0);
    auto noMove = ZVBezierPath::bezierPath();
    noMove->lineToPoint(Point(10, 0));
    noMove->lineToPoint(Point(10, 10));
    EXPECT_EQ(segmentHitByPoint(*noMove, Point(10, 5)), 0);
}

TEST(ZVBezierPathHitTesting, RectangleTest)
{
    auto curve = ZVBezierPath::bezierPath();
    curve->moveToPoint(Point(0, 0));
    curve->curveToPoint(Point(100, 0), Point(0, 100), Point(100, 100));   // peaks at y = 75
    struct Case {
        platform::Rect rect;
        bool line, curved;
    };
    const auto line = polygon({{0, 0}, {100, 100}});
    const Case cases[] = {
        {{40, 40, 20, 20}, true, false},     // across the diagonal, below the curve's arch
        {{45, 70, 10, 10}, false, true},     // around the arch's top
        {{45, 80, 10, 10}, false, false},    // above the arch
        {{-5, -5, 10, 10}, true, true},      // holds the shared start
        {{200, 200, 5, 5}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rect.origin));
        EXPECT_EQ(intersectsRect(*line, c.rect), c.line);
        EXPECT_EQ(intersectsRect(*curve, c.rect), c.curved);
    }
    // A negative line width leaves the curve test a tolerance it can never reach; the
    // halving stops all the same.
    curve->setLineWidth(-10);
    EXPECT_TRUE(intersectsRect(*curve, platform::Rect(45, 70, 10, 10)));
}

TEST(ZVBezierPathHitTesting, FloatPositions)
{
    // Three segments of a square's outline; positions run by segment count.
    const auto path = polygon({{0, 0}, {10, 0}, {10, 10}});
    path->setLineWidth(0);
    const struct {
        float position;
        Point point;
        float normal;
    } cases[] = {
        {0.0f, {0, 0}, 0},             // start of segment 1, heading +x
        {1.0f / 6, {5, 0}, 0},
        {0.5f, {10, 5}, 90},           // segment 2 heads +y
        {5.0f / 6, {5, 5}, -135},      // the close heads back to the start
        {1.0f, {0, 0}, -135},
        {-3.0f, {0, 0}, 0},            // clamped
        {std::nanf(""), {0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const Point p = getPointForPosition(*path, c.position, 0);
        EXPECT_NEAR(p.x, c.point.x, 1e-5);
        EXPECT_NEAR(p.y, c.point.y, 1e-5);
        EXPECT_NEAR(getNormalForPosition(*path, c.position), c.normal + 90, 1e-3);
    }
    // The offset runs along the normal, to the left of +x travel.
    const Point shifted = getPointForPosition(*path, 1.0f / 6, 2);
    EXPECT_NEAR(shifted.x, 5, 1e-6);
    EXPECT_NEAR(shifted.y, -2, 1e-6);
    // A point on the stroke gives its position back; one far away gives 0.5.
    EXPECT_NEAR(getPositionForPoint(*path, Point(10, 6)), 0.5f + 1.0f / 30, 1e-6);
    EXPECT_NEAR(getPositionForPoint(*path, Point(4, 1)), 4.0f / 30, 1e-6);
    EXPECT_EQ(getPositionForPoint(*path, Point(100, 100)), 0.5f);
    // A tangent of zero length leaves the point where it is.
    const auto dot = polygon({{3, 3}, {3, 3}});
    EXPECT_EQ(getPointForPosition(*dot, 0.25f, 7), Point(3, 3));
    // Fewer than two elements: no point at all (the lookup used to read past the end).
    auto single = ZVBezierPath::bezierPath();
    single->moveToPoint(Point(1, 1));
    EXPECT_FALSE(getPointInfoForPosition(*single, 0.5f).has_value());
    EXPECT_EQ(getPointForPosition(*single, 0.5f, 1), ZVPointInvalid);
    EXPECT_FALSE(getPointInfoForPosition(*ZVBezierPath::bezierPath(), 1).has_value());
    // Just below 1 on a long path: rounding must not step past the last element.
    auto longPath = ZVBezierPath::bezierPath();
    longPath->moveToPoint(Point(0, 0));
    for (int i = 1; i < 30000; ++i)
        longPath->lineToPoint(Point(i, 0));
    EXPECT_TRUE(getPointInfoForPosition(*longPath, std::nextafter(1.0f, 0.0f)).has_value());
}

TEST(ZVBezierPathHitTesting, SegmentPositions)
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(0, 0));
    path->curveToPoint(Point(30, 0), Point(10, 20), Point(20, 20));
    path->lineToPoint(Point(30, 10));
    path->closePath();
    const Point curve[4] = {{0, 0}, {10, 20}, {20, 20}, {30, 0}};
    EXPECT_EQ(getPointForPosition(*path, ZVBezierPathPosition{1, 0}), Point(0, 0));
    EXPECT_EQ(getPointForPosition(*path, ZVBezierPathPosition{1, 1}), Point(30, 0));   // the stored end, exactly
    const Point mid = getPointForPosition(*path, ZVBezierPathPosition{1, 0.5});
    EXPECT_NEAR(mid.x, cubicAt(curve, 0.5).x, 1e-9);
    EXPECT_NEAR(mid.y, cubicAt(curve, 0.5).y, 1e-9);
    EXPECT_EQ(getPointForPosition(*path, ZVBezierPathPosition{2, 0.5}), Point(30, 5));
    EXPECT_EQ(getPointForPosition(*path, ZVBezierPathPosition{3, 0.5}), Point(15, 5));   // the close
    EXPECT_EQ(currentpointForSegment(*path, 3), Point(30, 10));
    EXPECT_EQ(endPointForSegment(*path, 1), Point(30, 0));
    // A close without a move before it has no start to run to.
    auto noMove = ZVBezierPath::bezierPath();
    noMove->lineToPoint(Point(1, 0));
    noMove->closePath();
    EXPECT_THROW(getPointForPosition(*noMove, ZVBezierPathPosition{1, 0.5}), std::logic_error);
    EXPECT_THROW(currentpointForSegment(*noMove, 0), std::logic_error);
    EXPECT_THROW(currentpointForSegment(*path, 9), std::out_of_range);
}

TEST(ZVBezierPathHitTesting, LengthsAgreeWithSampling)
{
    // A square: its close starts 30 along and the whole outline is 40.
    const auto square = booleantest::square(0, 0, 10, 10);
    double total = 0;
    EXPECT_DOUBLE_EQ(lengthToSegment(*square, 4, 0, &total), 30);
    EXPECT_DOUBLE_EQ(total, 40);
    EXPECT_DOUBLE_EQ(lengthToSegment(*square, 2, 0.25), 12.5);

    // A curve's lengths against a dense polyline, within the tolerance 0.5 / count.
    auto path = ZVBezierPath::bezierPath();
    const Point curve[4] = {{0, 0}, {0, 60}, {80, -20}, {90, 40}};
    path->moveToPoint(curve[0]);
    path->curveToPoint(curve[3], curve[1], curve[2]);
    path->lineToPoint(Point(90, 100));
    const auto sampled = [&](double upTo) {
        double length = 0;
        Point last = curve[0];
        for (int i = 1; i <= 100000; ++i) {
            const Point p = cubicAt(curve, upTo * i / 100000);
            length += std::hypot(p.x - last.x, p.y - last.y);
            last = p;
        }
        return length;
    };
    const double tolerance = 0.5 / 3;
    EXPECT_NEAR(lengthToSegment(*path, 2, 0, &total), sampled(1), tolerance);
    EXPECT_NEAR(total, sampled(1) + 60, tolerance);
    EXPECT_NEAR(lengthToSegment(*path, 1, 0.4), sampled(0.4), tolerance);

    // The segment and parameter after a length inverts the length, fractional or not.
    for (const double length : {10.0, 50.0, 100.0, sampled(1) + 30}) {
        SCOPED_TRACE(length);
        double parameter = -1;
        const std::int32_t segment = segmentAndParameter(*path, &parameter, length, false);
        EXPECT_NEAR(lengthToSegment(*path, segment, parameter), length, 2 * tolerance);
        const std::int32_t again = segmentAndParameter(*path, &parameter, length / total, true);
        EXPECT_EQ(again, segment);
        EXPECT_NEAR(lengthToSegment(*path, again, parameter), length, 2 * tolerance);
    }
    double parameter = -1;
    EXPECT_EQ(segmentAndParameter(*path, &parameter, 0, false), 0);
    EXPECT_EQ(parameter, 0);
    EXPECT_EQ(segmentAndParameter(*path, &parameter, 1, true), 2);
    EXPECT_EQ(parameter, 1);
    EXPECT_EQ(segmentAndParameter(*path, &parameter, 1e6, false), 2);   // past the end: the last segment
    EXPECT_EQ(parameter, 1);
}

TEST(ZVBezierPathHitTesting, CurveHelpers)
{
    const Point curve[4] = {{0, 0}, {10, 40}, {60, -30}, {50, 20}};
    Point first[4], second[4];
    splitBezierCurveTo(curve, 0.25f, first, second);
    for (const double t : {0.0, 0.3, 0.7, 1.0}) {
        const Point a = cubicAt(first, t), b = cubicAt(curve, 0.25 * t);
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
        const Point c = cubicAt(second, t), d = cubicAt(curve, 0.25 + 0.75 * t);
        EXPECT_NEAR(c.x, d.x, 1e-9);
        EXPECT_NEAR(c.y, d.y, 1e-9);
    }

    // Tight bounds reach the sampled extremes: the end points as they are, extremes
    // inside the curve widened by the margin.
    const Point arch[4] = {{0, 0}, {-30, 60}, {90, 60}, {60, 10}};
    platform::Rect bounds;
    EXPECT_TRUE(tightBoundsOfCurveTo(&bounds, arch, 1));
    double minX = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int i = 0; i <= 10000; ++i) {
        const Point p = cubicAt(arch, i / 10000.0);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(bounds.minX(), minX - 1, 1e-3);
    EXPECT_NEAR(bounds.maxX(), maxX + 1, 1e-3);
    EXPECT_NEAR(bounds.maxY(), maxY + 1, 1e-3);
    EXPECT_EQ(bounds.minY(), 0);
    EXPECT_FALSE(tightBoundsOfCurveTo(&bounds, arch, 1));   // holds it already

    // Arc length to a target, then the length of the piece up to the parameter found.
    double reached = 0, parameter = 0;
    arcLength_l(curve, 40, 1e-4, &reached, &parameter);
    Point piece[4], rest[4];
    splitBezierCurveTo(curve, float(parameter), piece, rest);
    EXPECT_NEAR(arclength(piece, 1e-4), 40, 0.01);
    arcLength_l(curve, 1e9, 1e-4, &reached, &parameter);
    EXPECT_EQ(parameter, 1);
    EXPECT_NEAR(reached, arclength(curve, 1e-4), 1e-9);
    // A non-finite point ends the halving at once: the chord.
    const Point broken[4] = {{0, 0}, {std::nan(""), 0}, {1, 1}, {2, 2}};
    EXPECT_DOUBLE_EQ(arclength(broken, 0), std::hypot(2.0, 2.0));
}
