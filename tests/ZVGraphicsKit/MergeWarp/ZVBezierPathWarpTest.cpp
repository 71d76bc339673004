/*
 * Checks how a shape path is bent along a guide path and how sampled points are fitted with cubic
 * curves. In the warp tests the shape's x becomes a distance along the guide and its y a distance
 * to the guide's left. Guides are straight lines, arcs, ovals and right-angle bends, so the
 * expected positions can be worked out by hand. Results are read back either as element end points
 * or as points along the outline. Fold and random cases run under a time limit, and the last two
 * tests call the curve fitter directly.
 */
#include "MergeTestSupport.h"

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathWarp.h>
#include <ZVGraphicsKit/MergeWarp/detail/ZVBezierPathWarpSteps.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;
using namespace mergetest;

namespace {

// The first point becomes the move and each later one a line, so the path has a single subpath; an
// empty list adds no points.
std::shared_ptr<ZVBezierPath> polyline(std::initializer_list<Point> points, bool close = false)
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
    if (close)
        path->closePath();
    return path;
}

// A quarter circle round the origin from (r, 0) to (0, r), counter-clockwise: the
// guide's left side (positive y) faces the centre.
std::shared_ptr<ZVBezierPath> quarterArc(float radius)
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(radius, 0));
    // The angles are degrees. The arc starts where the move already stands, and its length is
    // radius * pi / 2, about 157 for a radius of 100.
    path->appendBezierPathWithArcWithCenter(Point(0, 0), radius, 0, 90);
    return path;
}

// Distance from p to the open chain through the corners. Writing the bound as i + 1 < size() keeps
// an empty list from wrapping the unsigned subtraction, and fewer than two corners give no
// segments.
double distanceToPolyline(Point p, const std::vector<Point>& corners)
{
    ZVBezierArray segments;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        segments.push_back(ZVBezier::bezierWithStraightLineFrom(corners[i], corners[i + 1]));
    return distanceToBeziers(p, segments);
}

// An element reduced to its type and end point; a curve's control points are dropped, so tests
// that care about them must read the path itself.
struct Element {
    ZVBezierPathElement type;
    Point point;
};

std::vector<Element> elementsOf(const ZVBezierPath& path)
{
    std::vector<Element> elements;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        const ZVBezierPathElement type = path.elementAtIndex(i, p);
        // A curve fills all three slots with its end point last, while a move or line has its
        // point in the first.
        elements.push_back({type, type == ZVCurveToBezierPathElement ? p[2] : p[0]});
    }
    return elements;
}

}  // namespace

// On a straight guide x scales by guide length / R and y by w / W. With a guide of length 100 from
// (10, 20) and R = 200, x = 200 lands at 10 + 200 * 100 / 200 = 110; with W = 4 and w = 8, y = 4
// lands at 20 + 4 * 8 / 4 = 28.
TEST(ZVBezierPathWarp, StraightGuideCarriesLengthAndWidth)
{
    const auto guide = polyline({Point(10, 20), Point(110, 20)});
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> shape;
        float R, W, w;
        std::vector<Element> expected;
    };
    const Case cases[] = {
        {"line along the axis", polyline({Point(0, 0), Point(200, 0)}), 200, 1, 1,
         {{ZVMoveToBezierPathElement, Point(10, 20)}, {ZVLineToBezierPathElement, Point(110, 20)}}},
        {"offset line, width doubled", polyline({Point(0, 4), Point(200, 4)}), 200, 4, 8,
         {{ZVMoveToBezierPathElement, Point(10, 28)}, {ZVLineToBezierPathElement, Point(110, 28)}}},
        {"half the reference length", polyline({Point(0, -5), Point(50, -5)}), 100, 1, 1,
         {{ZVMoveToBezierPathElement, Point(10, 15)}, {ZVLineToBezierPathElement, Point(60, 15)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = bezierPathWarpedOnPath(*c.shape, *guide, c.R, c.W, c.w, 0);
        const auto elements = elementsOf(*result);
        // Stops here on a mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ(elements.size(), c.expected.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i].type, c.expected[i].type) << i;
            EXPECT_NEAR(elements[i].point.x, c.expected[i].point.x, 0.01) << i;
            EXPECT_NEAR(elements[i].point.y, c.expected[i].point.y, 0.01) << i;
        }
        EXPECT_EQ(result->lineCapStyle(), 0);
    }
    // The width form takes R and W from the shape's bounds and scales y to the width.
    const auto band = polyline({Point(0, 0), Point(200, 0), Point(200, 4)});
    // The band's bounds are 200 by 4, so x = 200 reaches the guide's end at 110 and y = 4 grows to
    // 8 for a width of 8, giving 20 + 8 = 28.
    const auto elements = elementsOf(*bezierPathWarpedOnPath(*band, *guide, 8.0f));
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_NEAR(elements[1].point.x, 110, 0.01);
    EXPECT_NEAR(elements[2].point.x, 110, 0.01);
    EXPECT_NEAR(elements[2].point.y, 28, 0.01);
}

TEST(ZVBezierPathWarp, LineFollowsCurvedGuideAtItsOffset)
{
    const float radius = 100;
    const auto guide = quarterArc(radius);
    // Positive offsets lie towards the centre, so the expected radii are 100, 90 and 115. R = 200
    // equals the line's length, which makes it cover the whole arc.
    for (const double d : {0.0, 10.0, -15.0}) {
        SCOPED_TRACE(d);
        const auto shape = polyline({Point(0, d), Point(200, d)});
        const auto result = bezierPathWarpedOnPath(*shape, *guide, 200, 1, 1, 0);
        const auto points = pointsAlong(*result);
        ASSERT_GE(points.size(), 2u);
        // Starts and ends across the guide's ends, and keeps the distance everywhere.
        EXPECT_NEAR(points.front().x, radius - d, 0.2);
        EXPECT_NEAR(points.front().y, 0, 0.2);
        EXPECT_NEAR(points.back().x, 0, 0.2);
        EXPECT_NEAR(points.back().y, radius - d, 0.2);
        for (const Point& p : points)
            EXPECT_NEAR(std::hypot(p.x, p.y), radius - d, 1.0) << p.x << ", " << p.y;
        // Fitted again as a few curves, not one line per sample.
        EXPECT_LT(result->elementCount(), 10u);
        // Element 0 is the move, so element 1 is the first drawn piece and must be a curve.
        EXPECT_EQ(result->elementAtIndex(1), ZVCurveToBezierPathElement);
    }
}

// On a closed guide the offset is a fraction of the guide's length. The shape begins at x = 0, so
// its first point shows the shift alone: 0.25 is a quarter turn from (100, 50), which is (50,
// 100).
TEST(ZVBezierPathWarp, OffsetShiftsAlongClosedGuide)
{
    // The oval starts at (maxX, midY) and runs counter-clockwise.
    const auto guide = ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 100, 100));
    const auto shape = polyline({Point(0, 0), Point(10, 0)});
    struct Case {
        float offset;
        Point start;
    };
    const Case cases[] = {
        {0.0f, Point(100, 50)},  // 0 wraps to the full length: the guide's start
        {0.25f, Point(50, 100)},
        {0.5f, Point(0, 50)},
        {0.75f, Point(50, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const auto result = bezierPathWarpedOnPath(*shape, *guide, 100, 1, 1, c.offset);
        Point p[3];
        ASSERT_GT(result->elementCount(), 0u);
        ASSERT_EQ(result->elementAtIndex(0, p), ZVMoveToBezierPathElement);
        EXPECT_NEAR(p[0].x, c.start.x, 0.2);
        EXPECT_NEAR(p[0].y, c.start.y, 0.2);
    }
    // The same offset on an open guide does nothing.
    const auto open = polyline({Point(0, 0), Point(100, 0)});
    // If the offset were applied here, the start would move to x = 50 instead of staying at 0.
    const auto result = bezierPathWarpedOnPath(*shape, *open, 100, 1, 1, 0.5f);
    Point p[3];
    result->elementAtIndex(0, p);
    EXPECT_NEAR(p[0].x, 0, 1e-3);
}

TEST(ZVBezierPathWarp, ClosedGuideSeamAndWindingRule)
{
    const auto guide = ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 100, 100));
    // The field closes is the number of close elements expected in the result. Winding rule 1 is
    // even-odd, and 0 is what the closed square keeps.
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> shape;
        std::size_t closes;
        std::int32_t windingRule;
    };
    const Case cases[] = {
        // Spans the whole reference length: closed at the seam, even-odd.
        {"spanning line", polyline({Point(0, 5), Point(100, 5)}), 1, 1},
        // Two spanning bands: the first is closed when the second begins.
        {"two spanning lines", [] {
             // Built in a lambda called on the spot, because polyline makes one subpath and this
             // case needs two.
             auto p = polyline({Point(0, 5), Point(100, 5)});
             p->moveToPoint(Point(0, -5));
             p->lineToPoint(Point(100, -5));
             return p;
         }(), 2, 1},
        // A closed shape ends where it began: its own close only, the rule stays.
        {"closed square", polyline({Point(10, 0), Point(20, 0), Point(20, 10), Point(10, 10)}, true), 1, 0},
        // Open and not spanning: no seam, but even-odd.
        {"short line", polyline({Point(10, 5), Point(40, 5)}), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = bezierPathWarpedOnPath(*c.shape, *guide, 100, 1, 1, 0);
        std::size_t closes = 0;
        // Each comparison adds 0 or 1, so the sum counts the close elements.
        for (std::uint64_t i = 0; i < result->elementCount(); ++i)
            closes += result->elementAtIndex(i) == ZVClosePathBezierPathElement;
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(result->windingRule(), c.windingRule);
    }
}

TEST(ZVBezierPathWarp, EveryGuideSubpathGetsTheShape)
{
    // Both guide subpaths are 100 long, equal to R, so each receives a full unscaled copy:
    // elements 0 and 1 lie on y = 0, elements 2 and 3 on y = 50.
    auto guide = polyline({Point(0, 0), Point(100, 0)});
    guide->moveToPoint(Point(0, 50));
    guide->lineToPoint(Point(100, 50));
    const auto shape = polyline({Point(0, 0), Point(100, 0)});
    const auto result = bezierPathWarpedOnPath(*shape, *guide, 100, 1, 1, 0);
    const auto elements = elementsOf(*result);
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[2].type, ZVMoveToBezierPathElement);
    EXPECT_NEAR(elements[2].point.y, 50, 1e-3);
    EXPECT_NEAR(elements[3].point.x, 100, 1e-2);
}

TEST(ZVBezierPathWarp, FlatOrNarrowShapesStayFinite)
{
    const auto guide = quarterArc(100);
    // A horizontal line has no height (W = w = 0): y keeps its value.
    const auto flat = polyline({Point(0, 10), Point(100, 10)});
    // Scaling by w / W would be 0 / 0 here and spread NaN through the outline. With y left at 10
    // the points lie at radius 100 - 10 = 90.
    const auto warped = bezierPathWarpedOnPath(*flat, *guide);
    for (const Point& p : pointsAlong(*warped))
        EXPECT_NEAR(std::hypot(p.x, p.y), 90, 1.0);
    // A vertical line has no width (R = 0): nothing can be laid along the guide.
    const auto vertical = polyline({Point(10, 0), Point(10, 100)});
    // The result is still a path object, only without elements, so the call can be dereferenced.
    EXPECT_TRUE(bezierPathWarpedOnPath(*vertical, *guide)->isEmpty());
}

namespace {

// A band 20 above a guide that turns left by a right angle at (100, 0): beyond the
// bend's radius, so the samples near the corner fold back over the guide.
const std::vector<Point> kCorner = {Point(0, 0), Point(100, 0), Point(100, 100)};

// The start is a parameter because the callers begin at different places; both end at (80, 100),
// 20 to the left of the guide's end at (100, 100). The offset lines of the two legs, y = 20 and x
// = 80, cross at (80, 20), and that is where the cut outline should turn.
void expectFoldCut(const ZVBezierPath& result, Point start)
{
    const auto points = pointsAlong(result);
    ASSERT_GE(points.size(), 2u);
    EXPECT_NEAR(points.front().x, start.x, 0.2);
    EXPECT_NEAR(points.front().y, start.y, 0.2);
    EXPECT_NEAR(points.back().x, 80, 0.2);
    EXPECT_NEAR(points.back().y, 100, 0.2);
    // Along both legs the band keeps its distance from the guide.
    for (const Point& p : points) {
        // Points above 21 are past the crossing and belong to the second leg; points left of 79,
        // tested next, belong to the first. The gap round (80, 20) leaves the turn itself
        // unchecked.
        if (p.y > 21) {
            EXPECT_NEAR(p.x, 80, 1.5) << p.x << ", " << p.y;
        }
        if (p.x < 79) {
            EXPECT_NEAR(p.y, 20, 1.5) << p.x << ", " << p.y;
        }
    }
    // The loop past the inner corner is cut away: apart from the start no point of the
    // outline reaches over towards the guide's second leg.
    for (std::uint64_t i = 1; i < result.elementCount(); ++i) {
        Point p[3];
        const ZVBezierPathElement type = result.elementAtIndex(i, p);
        const Point end = type == ZVCurveToBezierPathElement ? p[2] : p[0];
        // The start may itself lie in the fold: (100, 20) sits on the second leg and would fail
        // both limits below.
        if (ZVEqualPoints(end, start, 0.01))
            continue;
        // The limits allow 3 units past x = 80 and 2.5 units less than the offset of 20. An uncut
        // first leg would run on to (100, 20), at distance 0 from the guide, and fail both.
        EXPECT_LT(end.x, 83) << i << ": " << end.x << ", " << end.y;
        EXPECT_GT(distanceToPolyline(end, kCorner), 17.5) << i << ": " << end.x << ", " << end.y;
    }
}

}  // namespace

TEST(ZVBezierPathWarp, FoldOnTheInsideOfABendIsCut)
{
    const auto guide = polyline({kCorner[0], kCorner[1], kCorner[2]});
    // The guide is 200 long and R is 200, so shape units equal guide units and the band covers
    // both legs.
    const auto shape = polyline({Point(0, 20), Point(200, 20)});
    finishesWithin(std::chrono::seconds(20), [&] {
        expectFoldCut(*bezierPathWarpedOnPath(*shape, *guide, 200, 1, 1, 0), Point(0, 20));
    });
}

TEST(ZVBezierPathWarp, FoldAtTheFirstSampleEnds)
{
    // The shape starts on the corner, inside the fold: the warp must go on after it.
    const auto guide = polyline({kCorner[0], kCorner[1], kCorner[2]});
    // With a scale of 1, x = 100 falls exactly on the corner. Measured off the first leg, y = 20
    // then puts the start at (100, 20).
    const auto shape = polyline({Point(100, 20), Point(200, 20)});
    finishesWithin(std::chrono::seconds(20), [&] {
        expectFoldCut(*bezierPathWarpedOnPath(*shape, *guide, 200, 1, 1, 0), Point(100, 20));
    });
}

TEST(ZVBezierPathWarp, SeededRandomShapesAndGuidesFinish)
{
    // The fixed seed repeats the same cases for a given build, and the traced n names the one that
    // fails. Adding, removing or reordering a draw changes all the draws after it.
    std::mt19937 random(1313);
    std::uniform_real_distribution<double> coordinate(0, 200), offset(-40, 40), unit(0, 1);
    // With bandY the y values stay within 40 of the axis, as suits a shape; without it they range
    // over 0 to 200, as for a guide.
    const auto randomCurve = [&](ZVBezierPath& path, int count, bool bandY) {
        for (int i = 0; i < count; ++i) {
            const Point end(coordinate(random), bandY ? offset(random) : coordinate(random));
            if (unit(random) < 0.4) {
                path.lineToPoint(end);
            } else {
                const Point c1(coordinate(random), bandY ? offset(random) : coordinate(random));
                const Point c2(coordinate(random), bandY ? offset(random) : coordinate(random));
                path.curveToPoint(end, c1, c2);
            }
        }
    };
    for (int n = 0; n < 150; ++n) {
        SCOPED_TRACE(n);
        auto guide = ZVBezierPath::bezierPath();
        guide->moveToPoint(Point(coordinate(random), coordinate(random)));
        // The cast truncates, so a draw of 0.99 gives 1 + 3 = 4: guides get one to four segments,
        // and shapes one to five by the same sum.
        randomCurve(*guide, 1 + int(unit(random) * 4), false);
        if (unit(random) < 0.5)
            guide->closePath();
        auto shape = ZVBezierPath::bezierPath();
        shape->moveToPoint(Point(coordinate(random), offset(random)));
        randomCurve(*shape, 1 + int(unit(random) * 5), true);
        if (unit(random) < 0.5)
            shape->closePath();
        const float R = float(50 + unit(random) * 250), phase = float(unit(random));
        finishesWithin(std::chrono::seconds(10), [&] {
            // W = 20 and w = 30 stretch y by 1.5, so an offset of 40 ends up 60 from the guide,
            // enough to fold on tight bends.
            const auto result = bezierPathWarpedOnPath(*shape, *guide, R, 20, 30, phase);
            for (std::uint64_t i = 0; i < result->elementCount(); ++i) {
                Point p[3];
                result->elementAtIndex(i, p);
                // Control points are checked as well as ends. A failed assertion leaves only this
                // lambda, so the later cases still run.
                for (const Point& q : p)
                    ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << i;
            }
        });
    }
}

TEST(ZVCurveFitting, TwoPointsPutTheControlsAThirdAlongTheTangents)
{
    const Point d[] = {Point(0, 0), Point(30, 0)};
    // t1 points from the first point into the curve and t2 from the last point back into it; c1
    // and c2 are the controls expected from them.
    struct Case {
        Point t1, t2, c1, c2;
    };
    // The chord is 30, so each control sits 10 from its end. In the second case (0, 5) becomes (0,
    // 1) and gives (0, 10), while (-3, 0) becomes (-1, 0) and gives (30 - 10, 0) = (20, 0).
    const Case cases[] = {
        {Point(0, 1), Point(0, 1), Point(0, 10), Point(30, 10)},
        {Point(0, 5), Point(-3, 0), Point(0, 10), Point(20, 0)},  // tangents renormalised
        {Point(0, 0), Point(0, -1), Point(0, 0), Point(30, -10)}, // a zero tangent adds nothing
    };
    for (const Case& c : cases) {
        ZVBezierArray curves;
        FitCubic(d, 0, 1, c.t1, c.t2, 0.01, curves);
        ASSERT_EQ(curves.size(), 1u);
        // End points must be the input points exactly; the controls are computed, so they get a
        // small tolerance.
        EXPECT_EQ(curves[0]->from(), d[0]);
        EXPECT_NEAR(curves[0]->tanFrom().x, c.c1.x, 1e-9);
        EXPECT_NEAR(curves[0]->tanFrom().y, c.c1.y, 1e-9);
        EXPECT_NEAR(curves[0]->tanTo().x, c.c2.x, 1e-9);
        EXPECT_NEAR(curves[0]->tanTo().y, c.c2.y, 1e-9);
        EXPECT_EQ(curves[0]->to(), d[1]);
    }
}

TEST(ZVCurveFitting, EveryPointLiesWithinOneUnitOfTheChain)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<double> noise(-0.8, 0.8);
    struct Case {
        const char* name;
        std::vector<Point> points;
    };
    std::vector<Case> cases;
    {
        Case arc{"three quarters of a circle", {}};
        for (int i = 0; i <= 40; ++i) {
            const double a = 1.5 * M_PI * i / 40;
            arc.points.emplace_back(50 * std::cos(a), 50 * std::sin(a));
        }
        cases.push_back(arc);
        Case wave{"noisy wave", {}};
        for (int i = 0; i < 60; ++i)
            wave.points.emplace_back(i * 2.0 + noise(random), 20 * std::sin(i / 6.0) + noise(random));
        cases.push_back(wave);
        // The height jumps between 0 and 10 every 3 units, which no single cubic can follow within
        // one unit, so the fitter has to split.
        Case zigzag{"zigzag", {}};
        for (int i = 0; i < 25; ++i)
            zigzag.points.emplace_back(i * 3.0, (i % 2) * 10.0);
        cases.push_back(zigzag);
        // The first and last points coincide up to rounding, so the chord between the ends gives
        // almost no length or direction to work from.
        Case loop{"closed loop", {}};
        for (int i = 0; i <= 30; ++i) {
            const double a = 2 * M_PI * i / 30;
            loop.points.emplace_back(30 * std::cos(a), 30 * std::sin(a));
        }
        cases.push_back(loop);
        Case straight{"collinear", {}};
        for (int i = 0; i < 10; ++i)
            straight.points.emplace_back(i * 7.0, i * 3.0);
        cases.push_back(straight);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Point>& d = c.points;
        const std::size_t n = d.size();
        // A zero vector stays zero instead of being divided by its length.
        const auto unitOf = [](Point v) {
            const double l = std::hypot(v.x, v.y);
            return l > 0 ? Point(v.x / l, v.y / l) : Point();
        };
        ZVBezierArray curves;
        // The last index is inclusive. The end tangents come from the outermost pairs of points,
        // the second one pointing backwards from the last point, so a case needs at least two
        // points.
        FitCubic(d.data(), 0, int(n - 1), unitOf(Point(d[1].x - d[0].x, d[1].y - d[0].y)),
                 unitOf(Point(d[n - 2].x - d[n - 1].x, d[n - 2].y - d[n - 1].y)), 0.01, curves);
        ASSERT_FALSE(curves.empty());
        EXPECT_EQ(curves.front()->from(), d.front());
        EXPECT_EQ(curves.back()->to(), d.back());
        // Neighbouring curves must share their joint exactly, or the chain would have gaps.
        for (std::size_t k = 0; k + 1 < curves.size(); ++k)
            EXPECT_EQ(curves[k]->to(), curves[k + 1]->from()) << k;
        // Only the input points are measured, not the curve between them; the extra 1e-4 absorbs
        // rounding.
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_LE(distanceToBeziers(d[i], curves), 1.0 + 1e-4) << i;
    }
}
