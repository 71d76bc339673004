/*
 * Checks path merging by asking which points the result contains rather than by comparing its
 * curves. Most tests describe shapes as ellipses, which serve twice: as stock oval paths handed to
 * the merge, and as formulas that say whether a point ought to be inside. A grid of points is then
 * run through both, leaving out those too near an outline, and the number of subpaths is checked
 * as well. The random test has no such formulas and uses the input paths' own containment as its
 * reference. The last tests cover splitting a path into subpaths and whole-path containment.
 */
#include "MergeTestSupport.h"

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;
using namespace mergetest;

namespace {

using Paths = std::vector<std::shared_ptr<ZVBezierPath>>;

// Both radii must be above zero, as level() divides by them. For a circle of radius 50, a point 25
// from the centre has level 0.5 and distance 0.5 × 50 = 25. On a long ellipse distance() takes the
// shorter radius and so may come out too small, which skips a few more grid points but lets none
// in that are too near.
struct Ellipse {
    Point center;
    double rx, ry;

    // The normalised radius: below 1 inside, above 1 outside.
    double level(Point p) const { return std::hypot((p.x - center.x) / rx, (p.y - center.y) / ry); }
    // Roughly the distance from the outline.
    double distance(Point p) const { return std::fabs(level(p) - 1) * std::min(rx, ry); }
};

// Counter-clockwise, like every stock outline.
std::shared_ptr<ZVBezierPath> oval(const Ellipse& e)
{
    return ZVBezierPath::bezierPathWithOvalInRect(
        Rect(e.center.x - e.rx, e.center.y - e.ry, 2 * e.rx, 2 * e.ry));
}

Paths ovals(const std::vector<Ellipse>& ellipses)
{
    // The order of the input is kept, as one test merges the same shapes in different orders.
    Paths paths;
    for (const Ellipse& e : ellipses)
        paths.push_back(oval(e));
    return paths;
}

// `count` bubbles of the radius on a circle round the centre, as balloons put them.
std::vector<Ellipse> bubbleRing(Point center, double ringRadius, double radius, int count)
{
    std::vector<Ellipse> bubbles;
    for (int i = 0; i < count; ++i) {
        // The first bubble lies straight to the right of the centre and the others follow at equal
        // angles. Twelve bubbles of radius 20 on a ring of 60 have neighbours about 31 apart,
        // which overlap, and next neighbours 60 apart, which do not.
        const double a = 2 * M_PI * i / count;
        bubbles.push_back({Point(center.x + ringRadius * std::cos(a), center.y + ringRadius * std::sin(a)),
                           radius, radius});
    }
    return bubbles;
}

std::size_t subpathCount(const ZVBezierPath& path)
{
    // Counting moves equals counting subpaths as long as each subpath begins with exactly one; the
    // comparison adds 1 or 0.
    std::size_t moves = 0;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i)
        moves += path.elementAtIndex(i) == ZVMoveToBezierPathElement;
    return moves;
}

// Copies the elements out by value, so that a list taken before a merge does not follow later
// changes to the path.
std::vector<ZVBezierPathElementStruct> elementsOf(const ZVBezierPath& path)
{
    std::vector<ZVBezierPathElementStruct> elements;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        ZVBezierPathElementStruct e;
        e.type = path.elementAtIndex(i, e.points);
        elements.push_back(e);
    }
    return elements;
}

bool sameElements(const std::vector<ZVBezierPathElementStruct>& a, const std::vector<ZVBezierPathElementStruct>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type)
            return false;
        // All three points are compared exactly, whatever the type. Elements that use fewer points
        // still match because elementsOf() starts each one from a fresh struct in both lists.
        for (int k = 0; k < 3; ++k)
            if (a[i].points[k] != b[i].points[k])
                return false;
    }
    return true;
}

// Compares the merged path with the expected region on a grid, leaving out points
// within a unit of any input outline (where the stock ovals' cubics and the rebuilt
// path's grid may differ). Returns the number of points compared.
template <typename Inside>
int expectRegion(const ZVBezierPath& merged, const std::vector<Ellipse>& ellipses, Rect area, double step,
                 Inside inside)
{
    // The count lets a caller make sure that the grid was not mostly skipped, which would let the
    // comparison pass without testing much.
    int compared = 0;
    for (double x = area.minX(); x <= area.maxX(); x += step) {
        for (double y = area.minY(); y <= area.maxY(); y += step) {
            const Point p(x, y);
            if (std::any_of(ellipses.begin(), ellipses.end(), [&](const Ellipse& e) { return e.distance(p) < 1.0; }))
                continue;
            ++compared;
            EXPECT_EQ(merged.containsPoint(p), inside(p)) << "at " << x << ", " << y;
        }
    }
    return compared;
}

bool inUnion(const std::vector<Ellipse>& ellipses, Point p)
{
    // Strictly below 1 is enough: points on an outline have level 1 and are left out of the grid
    // beforehand.
    return std::any_of(ellipses.begin(), ellipses.end(), [&](const Ellipse& e) { return e.level(p) < 1; });
}

}  // namespace

TEST(ZVBezierPathMerge, TwoOverlappingCirclesBecomeOneOutline)
{
    // The centres are about 61 apart, less than the radii's sum of 90 and more than their
    // difference of 10, so the outlines cross at two points. No hole arises, and both modes must
    // agree.
    const std::vector<Ellipse> circles = {{Point(0, 0), 50, 50}, {Point(60, 10), 40, 40}};
    for (const bool keepHoles : {true, false}) {
        SCOPED_TRACE(keepHoles);
        const auto merged = mergeBezierPaths(ovals(circles), keepHoles);
        EXPECT_EQ(subpathCount(*merged), 1u);
        EXPECT_EQ(merged->elementAtIndex(merged->elementCount() - 1), ZVClosePathBezierPathElement);
        const int compared = expectRegion(*merged, circles, Rect(-60, -60, 170, 120), 2.5,
                                          [&](Point p) { return inUnion(circles, p); });
        // The grid has 69 × 49 = 3381 points, so more than 2000 remaining means that only narrow
        // bands along the outlines were left out.
        EXPECT_GT(compared, 2000);
    }
}

TEST(ZVBezierPathMerge, RingKeepsItsHoleOnlyWhenHolesAreKept)
{
    // The inner circle reaches from -15 to 25 across and lies wholly within the outer one without
    // touching it.
    const Ellipse outer{Point(0, 0), 50, 50}, inner{Point(5, 0), 20, 20};
    // The inner outline runs the other way; given as a second path or in the same path.
    const auto hole = oval(inner)->bezierPathByReversingPath();
    // The second way of giving the hole: both outlines in a single path. The merge must treat it
    // the same as two separate paths.
    auto together = oval(outer);
    together->appendBezierPath(*hole);
    struct Case {
        const char* name;
        Paths paths;
    };
    const Case cases[] = {
        {"two paths", {oval(outer), hole}},
        {"one path", {together}},
    };
    for (const Case& c : cases) {
        for (const bool keepHoles : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (keepHoles ? ", holes kept" : ", holes dropped"));
            const auto merged = mergeBezierPaths(c.paths, keepHoles);
            EXPECT_EQ(subpathCount(*merged), keepHoles ? 2u : 1u);
            expectRegion(*merged, {outer, inner}, Rect(-60, -60, 120, 120), 4, [&](Point p) {
                // With holes dropped, the inner circle counts as filled and only the outer one
                // decides. With holes kept, a point must also lie outside the inner circle.
                return outer.level(p) < 1 && (!keepHoles || inner.level(p) > 1);
            });
        }
    }
}

TEST(ZVBezierPathMerge, ManyBubblesMergeIntoOneOutline)
{
    struct Case {
        const char* name;
        std::vector<Ellipse> bubbles;
        // The middle the bubbles leave open: every point left uncovered within the ring's
        // radius of it.
        std::optional<Point> hole;
        // Must reach past the open middle yet stop short of the notches on the outside. In the
        // first ring, neighbouring bubbles meet at about 45 and 71 from the centre, so 60
        // separates the two.
        double ringRadius;
    };
    std::vector<Case> cases = {
        // Each bubble overlaps its two neighbours only: a ring with an open middle.
        {"ring of bubbles", bubbleRing(Point(0, 0), 60, 20, 12), Point(0, 0), 60},
        // Every bubble overlaps four others, and the overlaps join into a band.
        {"crowded ring", bubbleRing(Point(10, -5), 40, 30, 12), Point(10, -5), 40},
        // A cloud: a wide oval with bubbles along its edge.
        {"cloud", bubbleRing(Point(0, 0), 55, 18, 12), std::nullopt, 0},
    };
    // The wide oval closes the cloud's middle, which is why that case has no hole. It is added by
    // index, so the cloud has to stay third in the list.
    cases[2].bubbles.push_back({Point(0, 0), 65, 45});
    for (const Case& c : cases) {
        for (const bool keepHoles : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (keepHoles ? ", holes kept" : ", holes dropped"));
            const auto merged = mergeBezierPaths(ovals(c.bubbles), keepHoles);
            const bool hasHole = keepHoles && c.hole;
            EXPECT_EQ(subpathCount(*merged), hasHole ? 2u : 1u);
            // The outline encloses the union; holes are open only when kept.
            expectRegion(*merged, c.bubbles, Rect(-100, -100, 200, 200), 2.5, [&](Point p) {
                if (inUnion(c.bubbles, p))
                    return true;
                if (!c.hole)
                    return false;
                // An uncovered point near the centre is inside only when holes are dropped; the
                // same point farther out is a notch in the edge and stays outside in both modes.
                return !keepHoles && std::hypot(p.x - c.hole->x, p.y - c.hole->y) < c.ringRadius;
            });
            if (c.hole) {
                // Tests the middle on its own, so the case does not rest on the grid alone.
                EXPECT_EQ(merged->containsPoint(*c.hole), !keepHoles);
            }
        }
    }
}

TEST(ZVBezierPathMerge, DisjointShapesStayAndNestedOnesAreAbsorbed)
{
    // The small circle's farthest point is about 14 + 15 = 29 from the origin, well inside the big
    // one. The third shape begins at 170 across, clear of the big circle's edge at 50.
    const Ellipse big{Point(0, 0), 50, 50}, small{Point(10, 10), 15, 15}, away{Point(200, 0), 30, 20};
    struct Case {
        const char* name;
        std::vector<Ellipse> shapes;
        // Absorbed shapes leave no outline behind, whichever comes first in the input, so only
        // shapes apart from each other add to the count.
        std::size_t subpaths;
    };
    const Case cases[] = {
        {"disjoint", {big, away}, 2},
        {"nested", {big, small}, 1},
        {"nested, inner first", {small, big}, 1},
        {"nested and disjoint", {small, away, big}, 2},
    };
    for (const Case& c : cases) {
        for (const bool keepHoles : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (keepHoles ? ", holes kept" : ", holes dropped"));
            const auto merged = mergeBezierPaths(ovals(c.shapes), keepHoles);
            EXPECT_EQ(subpathCount(*merged), c.subpaths);
            expectRegion(*merged, c.shapes, Rect(-60, -60, 300, 120), 5,
                         [&](Point p) { return inUnion(c.shapes, p); });
        }
    }
}

TEST(ZVBezierPathMerge, CallersPathsStayAsTheyWere)
{
    // Builds a new path on each call, so the cases do not share one object and a change in one
    // could not show up in another.
    const auto open = [] {
        auto p = ZVBezierPath::bezierPath();
        p->moveToPoint(Point(0, 0));
        p->lineToPoint(Point(0, 40));
        p->lineToPoint(Point(40, 40));
        return p;
    };
    struct Case {
        const char* name;
        Paths paths;
    };
    const Case cases[] = {
        {"one open path", {open()}},
        {"open path and circle", {open(), oval({Point(30, 30), 20, 20})}},
        {"two circles", {oval({Point(0, 0), 20, 20}), oval({Point(30, 0), 20, 20})}},
        {"empty path and circle", {ZVBezierPath::bezierPath(), oval({Point(0, 0), 20, 20})}},
    };
    for (const Case& c : cases) {
        for (const bool keepHoles : {true, false}) {
            SCOPED_TRACE(c.name);
            // The snapshot is taken anew for each mode, immediately before the merge, so it holds
            // exactly what that merge was given.
            std::vector<std::vector<ZVBezierPathElementStruct>> before;
            for (const auto& path : c.paths)
                before.push_back(elementsOf(*path));
            const auto merged = mergeBezierPaths(c.paths, keepHoles);
            ASSERT_TRUE(merged);
            for (std::size_t i = 0; i < c.paths.size(); ++i) {
                // Compares pointers, not shapes: even for a single input the result has to be
                // another object, or a caller editing it would change the input too.
                EXPECT_NE(merged, c.paths[i]) << i;
                EXPECT_TRUE(sameElements(elementsOf(*c.paths[i]), before[i])) << i;
            }
            // Holds for the open inputs as well, as the merge closes whatever it returns.
            EXPECT_EQ(merged->elementAtIndex(merged->elementCount() - 1), ZVClosePathBezierPathElement);
        }
    }
}

TEST(ZVBezierPathMerge, FewerThanTwoOutlines)
{
    // With nothing to merge the result is an empty path and not a null pointer, and a null entry
    // in the list is passed over.
    EXPECT_TRUE(combineBezierPaths({})->isEmpty());
    EXPECT_TRUE(outlineBezierPaths({nullptr})->isEmpty());
    // The one outline there is comes back as it stands, even behind an empty path.
    const auto circle = oval({Point(0, 0), 20, 20});
    // The empty path contributes no outline, so one remains, and it must come back element for
    // element rather than rebuilt.
    const auto merged = combineBezierPaths({ZVBezierPath::bezierPath(), circle});
    EXPECT_TRUE(sameElements(elementsOf(*merged), elementsOf(*circle)));
    // An open path comes back closed.
    auto open = ZVBezierPath::bezierPath();
    open->moveToPoint(Point(0, 0));
    open->lineToPoint(Point(10, 0));
    open->lineToPoint(Point(10, 10));
    const auto closed = outlineBezierPaths({open});
    // The move and two lines of the input, plus the close that was added.
    ASSERT_EQ(closed->elementCount(), 4u);
    EXPECT_EQ(closed->elementAtIndex(3), ZVClosePathBezierPathElement);
}

TEST(ZVBezierPathMerge, TouchingOutlinesKeepBothAreas)
{
    // Whether the touch point is found as two crossings or none, both discs stay whole.
    const Ellipse a{Point(0, 0), 20, 20}, b{Point(40, 0), 20, 20};
    // The centres are 40 apart and both radii are 20, so the circles meet at (20, 0) alone. One
    // joined outline or two separate ones are both accepted; what counts is the area.
    const auto merged = combineBezierPaths({oval(a), oval(b)});
    EXPECT_LE(subpathCount(*merged), 2u);
    expectRegion(*merged, {a, b}, Rect(-25, -25, 90, 50), 2.5, [&](Point p) { return inUnion({a, b}, p); });
}

TEST(ZVBezierPathMerge, SeededRandomOutlinesMergeToTheirUnion)
{
    // Ovals, rects, rounded rects and stars (all counter-clockwise) thrown together.
    std::mt19937 random(2111);
    // The generator's seed is fixed, so a failing round can be run again with the same standard
    // library. Frames start between -70 and 40 and are 12 to 70 long, hence they end at 110 at
    // most.
    std::uniform_real_distribution<double> position(-70, 40), extent(12, 70), unit(0, 1);
    for (int n = 0; n < 100; ++n) {
        SCOPED_TRACE(n);
        Paths shapes;
        // Gives 2 to 8 shapes: a draw of 0.5, for instance, makes 2 + int(3.5) = 5.
        const int count = 2 + int(unit(random) * 7);
        for (int i = 0; i < count; ++i) {
            const Rect frame(position(random), position(random), extent(random), extent(random));
            // One draw picks the kind: four in ten are ovals, and rects, rounded rects and stars
            // share the rest evenly.
            const double kind = unit(random);
            if (kind < 0.4)
                shapes.push_back(ZVBezierPath::bezierPathWithOvalInRect(frame));
            else if (kind < 0.6)
                shapes.push_back(ZVBezierPath::bezierPathWithRect(frame));
            else if (kind < 0.8)
                shapes.push_back(bezierPathWithRoundedRect(frame, float(unit(random) * 20)));
            else
                shapes.push_back(bezierPathWithStarInRect(frame, float(30 + unit(random) * 50), 5));
        }
        // Gathers the curves of all input outlines into one list, so that the distance to the
        // nearest outline can be measured without a formula for each kind of shape.
        ZVBezierArray outlines;
        for (const auto& shape : shapes)
            for (const ZVBeziersSubpath& subpath : beziersSubpaths(*shape))
                outlines.insert(outlines.end(), subpath.beziers.begin(), subpath.beziers.end());
        // The time limit applies to each round on its own. The lambda may hold references to the
        // locals because the call returns only after the work is done, and otherwise ends the
        // process.
        finishesWithin(std::chrono::seconds(10), [&] {
            const auto merged = combineBezierPaths(shapes);
            // The grid runs 5 units past the range that frames can cover, so points outside all
            // shapes are tested on every side.
            for (double x = -75; x <= 115; x += 7) {
                for (double y = -75; y <= 115; y += 7) {
                    const Point p(x, y);
                    if (distanceToBeziers(p, outlines) < 1.0)
                        continue;
                    // The union is taken from the inputs themselves: a point is covered when at
                    // least one shape contains it.
                    const bool covered = std::any_of(shapes.begin(), shapes.end(),
                                                     [&](const auto& shape) { return shape->containsPoint(p); });
                    EXPECT_EQ(merged->containsPoint(p), covered) << "at " << x << ", " << y;
                }
            }
        });
    }
}

TEST(ZVBezierPathMerge, SubpathListsOfAPath)
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(0, 0));
    path->lineToPoint(Point(10, 0));
    path->lineToPoint(Point(10, 10));
    path->closePath();
    path->closePath();  // an empty subpath must not hide the ones after it
    path->moveToPoint(Point(50, 0));
    // The end point is the first argument here and the control points follow, whereas a stored
    // curve element holds its end point last.
    path->curveToPoint(Point(80, 0), Point(60, 20), Point(70, 20));
    const auto lists = beziersSubpaths(*path);
    ASSERT_EQ(lists.size(), 2u);
    // Two drawn lines make three curves, because closing adds the side back to the start.
    EXPECT_EQ(lists[0].beziers.size(), 3u);
    EXPECT_TRUE(lists[0].isClosed);
    ASSERT_EQ(lists[1].beziers.size(), 1u);
    EXPECT_FALSE(lists[1].isClosed);
    EXPECT_EQ(lists[1].beziers[0]->to(), Point(80, 0));
    // Only the closed one is an outline.
    EXPECT_EQ(bezierSubpathsOfClosedSubpaths(*path).size(), 1u);
}

TEST(ZVBezierPathMerge, ContainmentOfWholePaths)
{
    // The first argument is the container. The small circle spans 0 to 20 across and fits inside;
    // swapping the two must give false, as must a circle lying far away.
    const auto big = oval({Point(0, 0), 50, 50});
    EXPECT_TRUE(containsBezier(*big, *oval({Point(10, 0), 10, 10})));
    EXPECT_FALSE(containsBezier(*big, *oval({Point(200, 0), 10, 10})));
    EXPECT_FALSE(containsBezier(*oval({Point(10, 0), 10, 10}), *big));
}
