#include "BooleanTestSupport.h"
#include "RandomOutlines.h"

#include <ZVGraphicsKit/Boolean/detail/SubpathWalkingState.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>
#include <ZVGraphicsKit/Boolean/detail/ZVSegmentIntersections.h>

#include <2geom/bezier-curve.h>
#include <2geom/curve.h>

#include <gtest/gtest.h>

using namespace ZVGraphicsKit;

using namespace booleantest;

namespace {

double evaluate(const double c[4], double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; }

// The coefficients of (t − r1)(t − r2)(t − r3) times a scale.
std::array<double, 4> fromRoots(double scale, double r1, double r2, double r3)
{
    return {-scale * r1 * r2 * r3, scale * (r1 * r2 + r1 * r3 + r2 * r3), -scale * (r1 + r2 + r3), scale};
}

ZVParameterizedCurve curve(Point p0, Point p1, Point p2, Point p3) { return parameterizeCurve(p0, p1, p2, p3); }

}  // namespace

TEST(ZVSegmentIntersections, CubicSolver)
{
    struct Case {
        const char* name;
        std::array<double, 4> c;
        std::vector<std::pair<double, int>> roots;   // value, multiplicity
        double tolerance;
    };
    const Case cases[] = {
        {"three simple", fromRoots(1, -1, 0.5, 2), {{-1, 1}, {0.5, 1}, {2, 1}}, 1e-12},
        {"simple and double", fromRoots(3, 0.25, 0.25, -2), {{-2, 1}, {0.25, 2}}, 1e-9},
        {"triple", fromRoots(1, 0.5, 0.5, 0.5), {{0.5, 3}}, 1e-9},
        {"one real", {1, 0, 0, 1}, {{-1, 1}}, 1e-12},                       // t³ + 1
        {"large coefficients", fromRoots(1e9, 0.1, 0.2, 0.9), {{0.1, 1}, {0.2, 1}, {0.9, 1}}, 1e-9},
        {"tiny coefficients", fromRoots(1e-9, 0.1, 0.2, 0.9), {{0.1, 1}, {0.2, 1}, {0.9, 1}}, 1e-9},
        {"close roots far from zero", fromRoots(1, 1000, 1000.001, 3), {{3, 1}, {1000, 1}, {1000.001, 1}}, 1e-6},
        {"negligible cubic term", {-0.5, 1, 0, 1e-20}, {{0.5, 1}}, 1e-12},
        {"quadratic", {-2, 0, 2, 0}, {{-1, 1}, {1, 1}}, 1e-12},
        {"quadratic double", {1, -2, 1, 0}, {{1, 2}}, 1e-12},
        {"quadratic none", {1, 0, 1, 0}, {}, 0},
        {"linear", {3, -6, 0, 0}, {{0.5, 1}}, 1e-15},
        {"constant", {3, 0, 0, 0}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double roots[3];
        int multiplicities[3];
        const int n = solveCubic(c.c[0], c.c[1], c.c[2], c.c[3], roots, multiplicities);
        std::vector<std::pair<double, int>> found;
        for (int i = 0; i < n; ++i)
            found.emplace_back(roots[i], multiplicities[i]);
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found.size(), c.roots.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].first, c.roots[i].first, c.tolerance);
            EXPECT_EQ(found[i].second, c.roots[i].second);
        }
    }
    // Random simple roots: each value found is a zero.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> root(-2, 2);
    for (int n = 0; n < 500; ++n) {
        const auto c = fromRoots(std::pow(10.0, root(random) * 3), root(random), root(random), root(random));
        double roots[3];
        int multiplicities[3];
        const int count = solveCubic(c[0], c[1], c[2], c[3], roots, multiplicities);
        ASSERT_GE(count, 1);
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(evaluate(c.data(), roots[i]) / c[3], 0, 1e-6) << n;
    }
}

TEST(ZVSegmentIntersections, LineWithLine)
{
    struct Case {
        const char* name;
        Point a0, a1, b0, b1;
        std::vector<IntersectionInfo> expected;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, {{0.5, 0.5, 0, 0, -1, -1}}},
        {"crossing the other way", {0, 0}, {10, 10}, {10, 0}, {0, 10}, {{0.5, 0.5, 0, 0, 1, 1}}},
        {"meeting at the ends", {0, 0}, {10, 0}, {10, 0}, {10, 10}, {{1, 0, 0, 0, 1, 1}}},
        {"apart", {0, 0}, {10, 0}, {0, 1}, {10, 3}, {}},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, {}},
        {"overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, {{0.5, 0, 0.5, 0.5, 0, 0}}},
        {"overlapping against", {0, 0}, {10, 0}, {15, 0}, {5, 0}, {{0.5, 1, 0.5, -0.5, 0, 0}}},
        {"one inside the other", {0, 0}, {10, 0}, {2, 0}, {4, 0}, {{0.2, 0, 0.2, 1, 0, 0}}},
        {"in line but apart", {0, 0}, {10, 0}, {12, 0}, {15, 0}, {}},
        {"a point on a line", {0, 0}, {10, 0}, {4, 0}, {4, 0}, {{0.4, 0, 0, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<IntersectionInfo> found;
        intersectionsBetweenLineAndLine(parameterizeLine(c.a0, c.a1), parameterizeLine(c.b0, c.b1), found);
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].leftParameter, c.expected[i].leftParameter, 1e-7);
            EXPECT_NEAR(found[i].rightParameter, c.expected[i].rightParameter, 1e-7);
            EXPECT_NEAR(found[i].leftParameterSpan, c.expected[i].leftParameterSpan, 1e-7);
            EXPECT_NEAR(found[i].rightParameterSpan, c.expected[i].rightParameterSpan, 1e-7);
            EXPECT_EQ(found[i].startAspect, c.expected[i].startAspect);
            EXPECT_EQ(found[i].endAspect, c.expected[i].endAspect);
        }
    }
}

TEST(ZVSegmentIntersections, CurveWithLineAndWithItself)
{
    // An arch from (0, 0) to (30, 0) peaking at y = 15.
    const auto arch = curve({0, 0}, {0, 20}, {30, 20}, {30, 0});
    std::vector<IntersectionInfo> found;
    EXPECT_EQ(intersectionsBetweenCurveAndLine(arch, parameterizeLine({-5, 10}, {35, 10}), found), 2);
    for (const IntersectionInfo& r : found) {
        EXPECT_NEAR(arch.pointAt(r.leftParameter).y, 10, 1e-5);
        EXPECT_NEAR(-5 + 40 * r.rightParameter, arch.pointAt(r.leftParameter).x, 1e-5);
    }
    // The arch rises through the line first, then falls: the line runs +x, so the aspects
    // are -1 (the line heads to the arch's right) then +1.
    EXPECT_LT(found[0].leftParameter, found[1].leftParameter);
    EXPECT_EQ(found[0].startAspect, -1);
    EXPECT_EQ(found[1].startAspect, 1);
    // Touching the top: one double root with entry and exit aspects of opposite sign.
    found.clear();
    EXPECT_EQ(intersectionsBetweenCurveAndLine(arch, parameterizeLine({-5, 15}, {35, 15}), found), 1);
    EXPECT_NEAR(found[0].leftParameter, 0.5, 1e-6);
    EXPECT_EQ(found[0].startAspect, -found[0].endAspect);
    found.clear();
    EXPECT_EQ(intersectionsBetweenCurveAndLine(arch, parameterizeLine({-5, 16}, {35, 16}), found), 0);

    // A curve with a loop reports it once, entry before exit; an arch has none.
    const auto loop = curve({0, 0}, {40, 30}, {-10, 30}, {30, 0});
    found.clear();
    ASSERT_EQ(intersectionsBetweenCurveAndSelf(loop, found), 1);
    EXPECT_LT(found[0].leftParameter, found[0].rightParameter);
    const Point in = loop.pointAt(found[0].leftParameter), out = loop.pointAt(found[0].rightParameter);
    EXPECT_NEAR(in.x, out.x, 1e-9);
    EXPECT_NEAR(in.y, out.y, 1e-9);
    found.clear();
    EXPECT_EQ(intersectionsBetweenCurveAndSelf(arch, found), 0);
}

TEST(ZVSegmentIntersections, CurveWithCurveAgreesWithLib2geom)
{
    std::mt19937 random(21);
    std::uniform_real_distribution<double> coordinate(-40, 40);
    int crossings = 0;
    for (int n = 0; n < 300; ++n) {
        Point p[8];
        for (Point& q : p)
            q = Point(coordinate(random), coordinate(random));
        std::vector<IntersectionInfo> found;
        intersectionsBetweenCurveAndCurve(curve(p[0], p[1], p[2], p[3]), curve(p[4], p[5], p[6], p[7]), found);
        const Geom::CubicBezier a(Geom::Point(p[0].x, p[0].y), Geom::Point(p[1].x, p[1].y), Geom::Point(p[2].x, p[2].y),
                                  Geom::Point(p[3].x, p[3].y));
        const Geom::CubicBezier b(Geom::Point(p[4].x, p[4].y), Geom::Point(p[5].x, p[5].y), Geom::Point(p[6].x, p[6].y),
                                  Geom::Point(p[7].x, p[7].y));
        const std::vector<Geom::CurveIntersection> theirs = a.intersect(b, 1e-9);
        std::size_t single = 0;
        for (const IntersectionInfo& r : found)
            single += r.leftParameterSpan == 0;
        // Shallow crossings may come back as short stretches; count both.
        EXPECT_EQ(found.size(), theirs.size()) << n;
        // Every crossing of theirs is one of ours, within 1e-5 in position.
        for (const Geom::CurveIntersection& x : theirs) {
            const Point q(x.point().x(), x.point().y());
            const auto mine = std::find_if(found.begin(), found.end(), [&](const IntersectionInfo& r) {
                const ZVParameterizedCurve c = curve(p[0], p[1], p[2], p[3]);
                for (const double f : {0.0, 0.5, 1.0}) {
                    const Point m = c.pointAt(r.leftParameter + f * r.leftParameterSpan);
                    if (std::hypot(m.x - q.x, m.y - q.y) < 1e-5)
                        return true;
                }
                return false;
            });
            EXPECT_NE(mine, found.end()) << n << " at " << q.x << ", " << q.y;
        }
        crossings += int(single);
    }
    EXPECT_GT(crossings, 100);
}

TEST(ZVSegmentIntersections, CurvesRunningTogether)
{
    // The same curve: one stretch over the whole of both, coalesced.
    const auto c = curve({0, 0}, {10, 30}, {40, 30}, {50, 0});
    std::vector<IntersectionInfo> found;
    intersectionsBetweenCurveAndCurve(c, c, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].leftParameter, 0, 1e-9);
    EXPECT_NEAR(found[0].leftParameterSpan, 1, 1e-9);
    EXPECT_NEAR(found[0].rightParameterSpan, 1, 1e-9);
    // Against its reverse the right side runs backwards.
    found.clear();
    intersectionsBetweenCurveAndCurve(c, curve({50, 0}, {40, 30}, {10, 30}, {0, 0}), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].leftParameterSpan, 1, 1e-9);
    EXPECT_NEAR(found[0].rightParameter, 1, 1e-9);
    EXPECT_NEAR(found[0].rightParameterSpan, -1, 1e-9);
    // Against its own first half: a stretch over half the left curve.
    found.clear();
    intersectionsBetweenCurveAndCurve(c, curve({0, 0}, {5, 15}, {15, 22.5}, {25, 22.5}), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].leftParameterSpan, 0.5, 1e-6);
    EXPECT_NEAR(found[0].rightParameterSpan, 1, 1e-6);
}

TEST(ZVBezierPathIntersections, PathWithPath)
{
    // Two squares overlapping at a corner: two crossings in the receiver's order, the
    // aspects of the two sides opposite.
    const auto a = square(0, 0, 10, 10), b = square(5, 5, 15, 15);
    const ZVBezierPathIntersectionList list = allIntersectionsWithPath(*a, *b);
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.intersections[0].location, Point(5, 10));
    EXPECT_EQ(list.intersections[1].location, Point(10, 5));
    EXPECT_LT(list.intersections[0].left.segment, list.intersections[1].left.segment);
    for (const ZVBezierPathIntersection& x : list.intersections) {
        EXPECT_NE(x.left.entryAspect, 0);
        EXPECT_EQ(x.left.entryAspect, -x.right.entryAspect);
    }
    // Paths that meet only in their second subpaths are not seen to meet.
    auto twoA = square(100, 100, 110, 110), twoB = square(200, 200, 210, 210);
    twoA->appendBezierPath(*a);
    twoB->appendBezierPath(*b);
    EXPECT_EQ(allIntersectionsWithPath(*twoA, *twoB).count(), 0u);
    // Lines on top of each other: one stretch with aspects 0, backwards when they run apart.
    const auto forward = polygon({{0, 0}, {10, 0}}), along = polygon({{2, 0}, {8, 0}});
    const ZVBezierPathIntersectionList overlap = allIntersectionsWithPath(*forward, *along);
    ASSERT_GE(overlap.count(), 1u);
    EXPECT_EQ(overlap.intersections[0].left.entryAspect, 0);
    EXPECT_NE(overlap.intersections[0].left.parameterSpan, 0);
    // Nothing for a path without a leading move.
    auto noMove = ZVBezierPath::bezierPath();
    noMove->lineToPoint(Point(5, 5));
    noMove->lineToPoint(Point(20, 5));
    EXPECT_EQ(allIntersectionsWithPath(*noMove, *b).count(), 0u);
    EXPECT_EQ(allIntersectionsWithPath(*ZVBezierPath::bezierPath(), *b).count(), 0u);
}

TEST(ZVBezierPathIntersections, PathWithItself)
{
    // No crossings at the joints, the one between the first and the closing segment included.
    const auto box = square(0, 0, 10, 10);
    EXPECT_EQ(allIntersectionsWithPath(*box, *box).count(), 0u);
    const auto circle = ellipse({0, 0}, 10, 10);
    EXPECT_EQ(allIntersectionsWithPath(*circle, *circle).count(), 0u);
    // A figure eight crosses itself once; a looping curve reports its loop.
    const auto eight = polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    const ZVBezierPathIntersectionList crossed = allIntersectionsWithPath(*eight, *eight);
    ASSERT_EQ(crossed.count(), 1u);
    EXPECT_NEAR(crossed.intersections[0].location.x, 5, 1e-9);
    EXPECT_NEAR(crossed.intersections[0].location.y, 5, 1e-9);
    auto loop = ZVBezierPath::bezierPath();
    loop->moveToPoint(Point(0, 0));
    loop->curveToPoint(Point(30, 0), Point(40, 30), Point(-10, 30));
    const ZVBezierPathIntersectionList looped = allIntersectionsWithPath(*loop, *loop);
    ASSERT_EQ(looped.count(), 1u);
    EXPECT_LT(looped.intersections[0].left.parameter, looped.intersections[0].right.parameter);
}

TEST(ZVBezierPathIntersections, Lines)
{
    // An open subpath is closed for the line test: its closing segment counts.
    auto open = ZVBezierPath::bezierPath();
    open->moveToPoint(Point(0, 0));
    open->lineToPoint(Point(10, 0));
    open->lineToPoint(Point(10, 10));
    ZVBezierPathIntersection first;
    ASSERT_TRUE(firstIntersectionWithLine(*open, &first, Point(-5, 3), Point(20, 3)));
    EXPECT_NEAR(first.location.x, 3, 1e-9);   // on the closing diagonal
    EXPECT_EQ(first.left.segment, 3);
    EXPECT_FALSE(firstIntersectionWithLine(*open, nullptr, Point(-5, 30), Point(20, 30)));

    Point where;
    ASSERT_TRUE(intersectionWithLine(*square(0, 0, 10, 10), &where, Point(20, 5), Point(-20, 5)));
    EXPECT_NEAR(where.x, 10, 1e-5);   // the nearest crossing from the line's start
    EXPECT_NEAR(where.y, 5, 1e-5);
    ASSERT_TRUE(intersectionWithLine(*ellipse({0, 0}, 10, 10), &where, Point(0, -20), Point(0, 20)));
    EXPECT_NEAR(where.y, -10, 1e-4);
    EXPECT_FALSE(intersectionWithLine(*square(0, 0, 10, 10), &where, Point(20, 5), Point(15, 5)));
}

TEST(ZVBezierPathIntersections, WindingAgreesWithSampling)
{
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> path;
    };
    const Case cases[] = {
        {"clockwise square", square(0, 0, 10, 10)},
        {"counter-clockwise square", square(0, 0, 10, 10)->bezierPathByReversingPath()},
        {"circle", ellipse({5, 5}, 6, 4)},
        {"star", polygon({{5, 15}, {7, 8}, {14, 7}, {8, 4}, {10, -3}, {5, 2}, {0, -3}, {2, 4}, {-4, 7}, {3, 8}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rings = flatten(*c.path, 512);
        for (int i = 0; i < 30; ++i) {
            for (int j = 0; j < 30; ++j) {
                const Point p(-5 + i * 0.7 + 0.013, -5 + j * 0.7 + 0.017);
                if (distanceToRings(rings, p) < 1e-3)
                    continue;
                std::int32_t w = 99;
                std::uint32_t hits = 99;
                getWinding(*c.path, &w, &hits, p);
                // The sampled count runs towards +x; the path's towards -x: they agree up to sign.
                EXPECT_EQ(w, -winding(rings[0], p)) << p.x << ", " << p.y;
                EXPECT_EQ(hits, 0u);
            }
        }
    }
    // A ray through joints counts each once; a point on the outline is a boundary hit.
    const auto diamond = polygon({{0, 5}, {5, 10}, {10, 5}, {5, 0}});
    std::int32_t w = 0;
    std::uint32_t hits = 0;
    getWinding(*diamond, &w, &hits, Point(5, 5));
    EXPECT_EQ(w, 1);
    getWinding(*ellipse({0, 0}, 10, 10), &w, &hits, Point(1, 0));   // level with two joints
    EXPECT_EQ(w, 1);
    getWinding(*square(0, 0, 10, 10), &w, &hits, Point(10, 5));
    EXPECT_EQ(hits, 1u);
    getWinding(*ZVBezierPath::bezierPath(), &w, &hits, Point(1, 1));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(hits, 0u);
}

TEST(ZVBezierPathIntersections, Orientation)
{
    EXPECT_FALSE(isClockwise(*ZVBezierPath::bezierPathWithRect(platform::Rect(0, 0, 10, 10))));
    EXPECT_TRUE(isClockwise(*ZVBezierPath::bezierPathWithRect(platform::Rect(0, 0, 10, 10))->bezierPathByReversingPath()));
    EXPECT_TRUE(isClockwise(*polygon({{0, 3}, {5, 3}, {9, 3}})));   // all points at one height
    EXPECT_TRUE(isClockwise(*ZVBezierPath::bezierPath()));
    // A lens of two curves whose end points all lie at one height: no probe line between
    // them, the area decides.
    auto lens = ZVBezierPath::bezierPath();
    lens->moveToPoint(Point(0, 0));
    lens->curveToPoint(Point(20, 0), Point(5, 10), Point(15, 10));
    lens->curveToPoint(Point(0, 0), Point(15, -10), Point(5, -10));
    lens->closePath();
    EXPECT_TRUE(isClockwise(*lens));
    EXPECT_FALSE(isClockwise(*lens->bezierPathByReversingPath()));
    // Random simple outlines, in both directions, against the sign of their area.
    RandomOutlines random(9);
    for (int n = 0; n < 300; ++n) {
        const auto path = random.shape(Point(random.uniform(-50, 50), random.uniform(-50, 50)), random.uniform(1, 60));
        const double area = subpathAreas(*path)[0];   // counter-clockwise positive
        EXPECT_EQ(isClockwise(*path), area < 0) << n << path->description().toStdString();
        EXPECT_EQ(isClockwise(*path->bezierPathByReversingPath()), area > 0) << n;
    }
}

TEST(SubpathWalkingState, OneSubpathPerWalk)
{
    // An open subpath, then a closed one.
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(0, 0));
    path->lineToPoint(Point(10, 0));
    path->curveToPoint(Point(10, 10), Point(12, 3), Point(12, 7));
    path->moveToPoint(Point(20, 0));
    path->lineToPoint(Point(30, 0));
    path->closePath();
    struct Step {
        std::uint64_t index, type;
        Point from, to;
    };
    const auto walk = [&](std::uint64_t start, bool implicitClose) {
        std::vector<Step> steps;
        SubpathWalkingState w;
        if (!initializeSubpathWalkingState(w, *path, start, implicitClose))
            return steps;
        while (nextSubpathElement(w))
            steps.push_back(Step{w.index, w.type, w.points[0], w.endPoint()});
        return steps;
    };
    const auto open = walk(0, false);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[1].type, ZVCurveToBezierPathElement);
    EXPECT_EQ(open[1].from, Point(10, 0));
    EXPECT_EQ(open[1].to, Point(10, 10));
    // With the implicit close the open subpath gets a closing segment, indexed by the
    // element after it.
    const auto closed = walk(0, true);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[2].type, ZVClosePathBezierPathElement);
    EXPECT_EQ(closed[2].index, 3u);
    EXPECT_EQ(closed[2].to, Point(0, 0));
    // The second subpath ends at its own close, implicit flag or not.
    const auto second = walk(3, true);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].type, ZVClosePathBezierPathElement);
    EXPECT_EQ(second[1].from, Point(30, 0));
    EXPECT_EQ(second[1].to, Point(20, 0));
    // A walk must start at a move before the last element.
    SubpathWalkingState w;
    EXPECT_FALSE(initializeSubpathWalkingState(w, *path, 1, false));
    EXPECT_FALSE(initializeSubpathWalkingState(w, *path, 5, false));

    ASSERT_TRUE(initializeSubpathWalkingState(w, *path, 0, false));
    EXPECT_TRUE(hasNextSubpathElement(w));
    nextSubpathElement(w);
    nextSubpathElement(w);
    EXPECT_FALSE(hasNextSubpathElement(w));   // a move comes next
    repositionSubpathWalkingState(w, 1);
    EXPECT_EQ(w.type, ZVLineToBezierPathElement);
    EXPECT_EQ(w.points[0], Point(0, 0));
    EXPECT_EQ(w.endPoint(), Point(10, 0));
    repositionSubpathWalkingState(w, 2);
    EXPECT_EQ(w.points[0], Point(10, 0));
    EXPECT_EQ(w.endPoint(), Point(10, 10));
}
