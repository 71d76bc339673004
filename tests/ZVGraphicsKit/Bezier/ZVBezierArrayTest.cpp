/*
 * Checks the trip from paths to segment lists and back, then the queries that work on either form.
 * Cutting walks a path's elements with an index that the caller keeps, one subpath per call, and
 * hands back segments plus a closed flag; rebuilding turns such a list into elements again,
 * joining small gaps and snapping coordinates to a grid of 0.01. Because of that snapping, the
 * tests that go through a rebuild either use coordinates already on the grid or allow for the
 * rounding. The closed flag travels beside the segments, so whoever rebuilds a path has to pass it
 * on.
 */
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Bezier/ZVBezierArray.h>
#include <ZVGraphicsKit/Bezier/ZVBezierSubpath.h>

#include <tests/support/PathTestSupport.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace ZVGraphicsKit;

using platform::Point;
using namespace pathtest;

namespace {

// What a cut is expected to give for one segment. Control points are not part of it, so a curve is
// told from a line by the straight flag alone.
struct Segment {
    Point from, to;
    bool straight;
};

void expectSegments(const ZVBezierArray& beziers, const std::vector<Segment>& expected)
{
    // A wrong count ends this helper here, which keeps the indexing below within both lists; the
    // calling test carries on.
    ASSERT_EQ(beziers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(beziers[i]->from(), expected[i].from);
        EXPECT_EQ(beziers[i]->to(), expected[i].to);
        EXPECT_EQ(beziers[i]->isStraight(), expected[i].straight);
    }
}

// Every subpath of a path, with its closed flag.
std::vector<std::pair<ZVBezierArray, bool>> subpaths(const ZVBezierPath& path)
{
    std::vector<std::pair<ZVBezierArray, bool>> result;
    std::int32_t index = 0;
    // The index is signed and the element count unsigned, hence the cast. The index alone ends
    // this loop, so each cut has to move it forward.
    while (std::uint64_t(index) < path.elementCount()) {
        bool closed = false;
        const std::int32_t before = index;
        ZVBezierArray beziers = bezierArrayWithNextIndex(path, &index, &closed);
        EXPECT_GT(index, before);
        // A cut may yield no segments; such results are dropped, so callers get only subpaths with
        // something to draw.
        if (!beziers.empty())
            result.emplace_back(std::move(beziers), closed);
    }
    return result;
}

}  // namespace

TEST(ZVBezierArray, CuttingAPathIntoSegments)
{
    struct Case {
        const char* name;
        std::shared_ptr<ZVBezierPath> path;
        std::vector<Segment> segments;
        bool closed;
        // Where the cut leaves the index: the first element it did not consume. For "move
        // elsewhere ends the subpath" that is 2, the move to (20, 0); a path used up entirely
        // gives its element count.
        std::int32_t next;
    };
    const Point o(0, 0), a(10, 0), b(10, 10);
    // In the second case the last line stops 0.0005 short of the start, near enough that the close
    // adds no fourth segment, yet the segment keeps its own end point. In the curve case the
    // second curve has both controls on its chord, so it is reported as straight.
    const Case cases[] = {
        {"square drawn by its close", build({M(0, 0), L(10, 0), L(10, 10), Z(0, 0)}),
         {{o, a, true}, {a, b, true}, {b, o, true}}, true, 4},
        {"close on the start adds nothing", build({M(0, 0), L(10, 0), L(10, 10), L(0.0005, 0), Z(0, 0)}),
         {{o, a, true}, {a, b, true}, {b, Point(0.0005, 0), true}}, true, 5},
        {"move onto the current point continues", build({M(0, 0), L(10, 0), M(10, 0), L(10, 10)}),
         {{o, a, true}, {a, b, true}}, false, 4},
        {"move elsewhere ends the subpath", build({M(0, 0), L(10, 0), M(20, 0), L(10, 10)}),
         {{o, a, true}}, false, 2},
        {"zero-length pieces are left out", build({M(0, 0), L(0, 0), C(o, o, o), L(10, 0), Z(0, 0)}),
         {{o, a, true}, {a, o, true}}, true, 5},
        {"curves stay curves, flat ones become straight",
         build({M(0, 0), C(Point(0, 10), Point(10, 10), a), C(Point(10, 0), Point(5, 0), Point(5, 0))}),
         {{o, a, false}, {a, Point(5, 0), true}}, false, 3},
        {"empty path", build({}), {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t index = 0;
        // Starts as the opposite of the expected flag, so the check below passes only if the cut
        // really writes it.
        bool closed = !c.closed;
        expectSegments(bezierArrayWithNextIndex(*c.path, &index, &closed), c.segments);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(index, c.next);
        // The short form takes the first subpath alone: with "move elsewhere" it too stops after
        // the one segment from (0, 0) to (10, 0).
        expectSegments(bezierArray(*c.path), c.segments);
    }

    // The next subpath starts where the index was left; an index past the end gives nothing.
    const auto two = build({M(0, 0), L(10, 0), Z(0, 0), M(20, 0), L(30, 0), L(30, 10)});
    // Elements 0 to 2 are the closed first figure, so 3 is the move that opens the second.
    std::int32_t index = 3;
    bool closed = true;
    expectSegments(bezierArrayWithNextIndex(*two, &index, &closed),
                   {{Point(20, 0), Point(30, 0), true}, {Point(30, 0), Point(30, 10), true}});
    EXPECT_FALSE(closed);
    EXPECT_EQ(index, 6);
    // An index beyond the end is pulled back to the element count, 6, and the closed flag may be
    // left out by passing null.
    index = 40;
    EXPECT_TRUE(bezierArrayWithNextIndex(*two, &index, nullptr).empty());
    EXPECT_EQ(index, 6);
}

TEST(ZVBezierArray, IsClosedLooksAtTheLastDrawingElement)
{
    EXPECT_TRUE(isClosed(*build({M(0, 0), L(10, 0), Z(0, 0)})));
    // A move draws nothing, so the close before it still decides; the extra line in the next case
    // becomes the last drawing element and makes the path open.
    EXPECT_TRUE(isClosed(*build({M(0, 0), L(10, 0), Z(0, 0), M(5, 5)})));
    EXPECT_FALSE(isClosed(*build({M(0, 0), L(10, 0), Z(0, 0), M(5, 5), L(6, 6)})));
    EXPECT_FALSE(isClosed(*build({M(0, 0), C(Point(1, 1), Point(2, 2), Point(3, 0))})));
    // With no drawing element there is nothing to close, so a lone move and an empty path both
    // count as open.
    EXPECT_FALSE(isClosed(*build({M(0, 0)})));
    EXPECT_FALSE(isClosed(*build({})));
}

TEST(ZVBezierArray, RebuildingJoinsSmallGapsAndClosesLargeOnes)
{
    const auto line = [](Point a, Point b) { return ZVBezier::bezierWithStraightLineFrom(a, b); };
    // 0.3 apart: one figure; the last line ends on the first point and is left to the close.
    expectElements(*bezierPathFromBezierArray({line({0, 0}, {10, 0}), line({10.3, 0}, {10, 10}), line({10, 10}, {0, 0})}),
                   {M(0, 0), L(10, 0), L(10, 10), Z(0, 0)});
    // 0.6 apart: the first figure is closed, a move starts the second.
    expectElements(*bezierPathFromBezierArray({line({0, 0}, {10, 0}), line({10.6, 0}, {10, 10})}),
                   {M(0, 0), L(10, 0), Z(0, 0), M(10.6, 0), L(10, 10), Z(10.6, 0)});
    // Without close the gap still closes the figure before it, but not the last one.
    expectElements(*bezierPathFromBezierArray({line({0, 0}, {10, 0}), line({10.6, 0}, {10, 10}), line({10, 10}, {0, 0})},
                                              false),
                   {M(0, 0), L(10, 0), Z(0, 0), M(10.6, 0), L(10, 10), L(0, 0)});
    // Coordinates snap to the 0.01 grid, halves away from zero; empty segments are skipped.
    const auto curve = ZVBezier::bezierWithPointFrom({0.125, -0.125}, {3.004, 7}, {6, 7.006}, {9.999, 0});
    // The skipped segment at (1, 1) does not open a figure either: the move goes to the curve's
    // start. On the grid 0.125 is 12.5 steps and becomes 13, and -0.125 becomes -13. The tolerance
    // is there because values like 0.13 have no exact binary form.
    expectElements(*bezierPathFromBezierArray({line({1, 1}, {1, 1}), curve}, true),
                   {M(0.13, -0.13), C(Point(3, 7), Point(6, 7.01), Point(10, 0)), Z(0.13, -0.13)}, 1e-12);

    // setToBezierArray replaces, addBezierArray appends.
    auto path = build({M(50, 50), L(60, 60)});
    // Appending begins with a move of its own, so the new line is not connected to (60, 60).
    addBezierArray(*path, {line({0, 0}, {10, 0})}, false);
    expectElements(*path, {M(50, 50), L(60, 60), M(0, 0), L(10, 0)});
    setToBezierArray(*path, {line({0, 0}, {10, 0})}, false);
    expectElements(*path, {M(0, 0), L(10, 0)});
    setToBezierArray(*path, {});
    EXPECT_TRUE(path->isEmpty());
}

TEST(ZVBezierArray, PathToSubpathsToPathRoundTrip)
{
    // Coordinates on the 0.01 grid, so rebuilding gives back the very elements.
    auto shapes = build({M(0, 0), L(0, 10), L(10, 10), Z(0, 0),
                         M(20, 0), C(Point(20, 5.5), Point(25.25, 10), Point(30, 10)), L(30, 0), Z(20, 0),
                         M(40, 0), L(50, 0), L(50, 5)});
    auto rebuilt = ZVBezierPath::bezierPath();
    std::vector<std::shared_ptr<ZVBezierSubpath>> parts;
    // The subpath object is built from the segments alone, so the flag from the cut is passed
    // separately; without it the open third shape could not be told from the closed ones.
    for (const auto& [beziers, closed] : subpaths(*shapes)) {
        parts.push_back(ZVBezierSubpath::bezierSubpathWithBezierArray(beziers));
        addBezierArray(*rebuilt, parts.back()->bezierArray(), closed);
    }
    ASSERT_EQ(parts.size(), 3u);
    expectElements(*rebuilt, {M(0, 0), L(0, 10), L(10, 10), Z(0, 0),
                              M(20, 0), C(Point(20, 5.5), Point(25.25, 10), Point(30, 10)), L(30, 0), Z(20, 0),
                              M(40, 0), L(50, 0), L(50, 5)});

    // Subpaths made from a path answer for that outline: the clockwise triangle has
    // area 50 and holds its inside.
    EXPECT_FLOAT_EQ(parts[0]->area(), 50);
    // The triangle's slanted side is y = x and its inside lies above that: (2, 5) is in, (8, 5) is
    // out.
    EXPECT_TRUE(parts[0]->containsPoint(Point(2, 5)));
    EXPECT_FALSE(parts[0]->containsPoint(Point(8, 5)));
    EXPECT_TRUE(parts[1]->containsPoint(Point(27, 5)));

    // An oval off the grid comes back within half a grid step, and cutting the rebuilt
    // path again gives the same segments.
    const auto oval = ZVBezierPath::bezierPathWithOvalInRect(platform::Rect(3.3, 4.4, 55.5, 22.2));
    const auto again = bezierPathFromBezierArray(bezierArray(*oval));
    ASSERT_EQ(again->elementCount(), oval->elementCount());
    for (std::uint64_t i = 0; i < oval->elementCount(); ++i) {
        Point p[3], q[3];
        ASSERT_EQ(oval->elementAtIndex(i, p), again->elementAtIndex(i, q));
        for (int k = 0; k < 3; ++k) {
            // Rounding to a grid of 0.01 moves a coordinate by at most 0.005; the extra 1e-9
            // covers floating-point error.
            EXPECT_NEAR(p[k].x, q[k].x, 0.005 + 1e-9);
            EXPECT_NEAR(p[k].y, q[k].y, 0.005 + 1e-9);
        }
    }
    // The first rebuild put every coordinate on the grid, and snapping again changes nothing, so
    // these segments can be compared exactly.
    const ZVBezierArray first = bezierArray(*again), second = bezierArray(*bezierPathFromBezierArray(first));
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(first[i]->points()[k], second[i]->points()[k]);
}

TEST(ZVBezierArray, CornerPoints)
{
    const auto square = build({M(0, 0), L(0, 10), L(10, 10), L(10, 0), L(0, 0), Z(0, 0)});
    // The explicit line back to (0, 0) repeats the first corner and is not listed twice.
    EXPECT_EQ(cornerPoints(*square), (std::vector<Point>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    const auto mixed = build({M(0, 0), C(Point(1, 1), Point(2, 1), Point(3, 0)), L(3, 0), L(5, 0), Z(0, 0),
                              M(20, 20), L(20, 20), L(21, 20)});
    // A curve gives only its ends, not its controls, and points repeated in a row count once.
    // Unlike the cut into segments, this goes through all subpaths: (20, 20) and (21, 20) come
    // from the second.
    EXPECT_EQ(cornerPoints(*mixed), (std::vector<Point>{{0, 0}, {3, 0}, {5, 0}, {20, 20}, {21, 20}}));
    EXPECT_TRUE(cornerPoints(*build({})).empty());
}

TEST(ZVBezierArray, DistanceTestsAreInclusiveAndUseTheFirstSubpath)
{
    const auto path = build({M(0, 0), L(10, 0), M(0, 50), L(10, 50)});
    // The distance is exactly 2, so the limit itself counts as closer.
    EXPECT_TRUE(pointIsCloserThan(*path, Point(5, 2), 2.0f));
    EXPECT_FALSE(pointIsCloserThan(*path, Point(5, 2.01), 2.0f));
    // The point is 1 away from the second line but 49 from the first, and only the first is looked
    // at.
    EXPECT_FALSE(pointIsCloserThan(*path, Point(5, 49), 2.0f));   // second subpath
    const ZVBezierArray curve = {ZVBezier::bezierWithPointFrom({0, 0}, {0, 10}, {10, 10}, {10, 0})};
    // At its middle the curve reaches 3/8 · 10 + 3/8 · 10 = 7.5, so this point is 0.9 away and the
    // next one 1.5.
    EXPECT_TRUE(pointIsCloserThan(Point(5, 8.4), 1.0f, curve));   // the curve peaks at y = 7.5
    EXPECT_FALSE(pointIsCloserThan(Point(5, 9), 1.0f, curve));
    // An empty list is close to nothing, even for a point at the origin.
    EXPECT_FALSE(pointIsCloserThan(Point(0, 0), 1.0f, ZVBezierArray{}));
}

TEST(ZVBezier, PathOfASegmentAndTransform)
{
    const auto line = ZVBezier::bezierWithStraightLineFrom({1, 2}, {4, 6});
    expectElements(*line->bezierPath(), {M(1, 2), L(4, 6)});
    const auto curve = ZVBezier::bezierWithPointFrom({0, 0}, {0, 10}, {10, 10}, {10, 0});
    expectElements(*curve->bezierPath(), {M(0, 0), C(Point(0, 10), Point(10, 10), Point(10, 0))});

    ZVAffineTransform t;
    t.scaleBy(2);
    t.translateXBy(1, 1);   // steps go before the existing transform: translate, then scale
    // Asking for the length before the transform fills the cache; otherwise the check for 10
    // further down would prove nothing about dropping it.
    EXPECT_DOUBLE_EQ(line->arcLength(), 5);
    line->transformUsingAffineTransform(t);
    // (1, 2) moves to (2, 3) and doubles to (4, 6). Scaling first would have given (3, 5).
    EXPECT_EQ(line->from(), Point(4, 6));
    EXPECT_EQ(line->to(), Point(10, 14));
    EXPECT_TRUE(line->isStraight());
    EXPECT_DOUBLE_EQ(line->arcLength(), 10);   // the cached length was dropped
    curve->transformUsingAffineTransform(t);
    // Controls are transformed like the ends: (0, 10) moves to (1, 11) and doubles to (2, 22).
    EXPECT_EQ(curve->tanFrom(), Point(2, 22));
    EXPECT_FALSE(curve->isStraight());
}
