#include "BooleanTestSupport.h"

#include <ZVGraphicsKit/Bezier/ZVBezierArray.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathBoolean.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>

#include <Platform/Core/SystemLog.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace ZVGraphicsKit;

using namespace booleantest;

namespace {

// Expected area of the intersection: a number, or one operand's own area, or unknown.
constexpr double kAreaOfA = -1, kAreaOfB = -2, kUnknown = -3;

struct Pair {
    const char* name;
    std::function<std::shared_ptr<ZVBezierPath>()> a, b;
    double intersectionArea;
};

std::shared_ptr<ZVBezierPath> withHole()
{
    // A 20 x 20 square with a 10 x 10 hole, even-odd, both rings clockwise.
    auto path = square(0, 0, 20, 20);
    path->appendBezierPath(*square(5, 5, 15, 15));
    path->setWindingRule(1);
    return path;
}

std::shared_ptr<ZVBezierPath> uShape()
{
    return polygon({{0, 0}, {0, 10}, {3, 10}, {3, 3}, {7, 3}, {7, 10}, {10, 10}, {10, 0}});
}

std::shared_ptr<ZVBezierPath> star(Point c, double outer, double inner, int points, double turn)
{
    auto path = ZVBezierPath::bezierPath();
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = turn - M_PI * i / points;   // clockwise
        const double r = i % 2 ? inner : outer;
        const Point p(c.x + r * std::cos(angle), c.y + r * std::sin(angle));
        i == 0 ? path->moveToPoint(p) : path->lineToPoint(p);
    }
    path->closePath();
    return path;
}

const Pair kPairs[] = {
    {"overlapping squares", [] { return square(0, 0, 10, 10); }, [] { return square(5, 5, 15, 15); }, 25},
    {"triangle over a square", [] { return polygon({{5, 5}, {10, 15}, {15, 5}}); }, [] { return square(0, 0, 10, 10); }, 18.75},
    {"disjoint squares", [] { return square(0, 0, 10, 10); }, [] { return square(20, 0, 30, 10); }, 0},
    {"small square inside", [] { return square(0, 0, 20, 20); }, [] { return square(5, 5, 10, 10); }, kAreaOfB},
    {"large square around", [] { return square(5, 5, 10, 10); }, [] { return square(0, 0, 20, 20); }, kAreaOfA},
    {"squares sharing half a side", [] { return square(0, 0, 10, 10); }, [] { return square(10, 5, 20, 15); }, 0},
    {"squares sharing a whole side", [] { return square(0, 0, 10, 10); }, [] { return square(10, 0, 20, 10); }, 0},
    {"squares touching at a corner", [] { return square(0, 0, 10, 10); }, [] { return square(10, 10, 20, 20); }, 0},
    {"square inside sharing a side", [] { return square(0, 0, 20, 20); }, [] { return square(0, 5, 10, 15); }, kAreaOfB},
    {"identical squares", [] { return square(0, 0, 10, 10); }, [] { return square(0, 0, 10, 10); }, kAreaOfA},
    {"U crossed by a bar", uShape, [] { return square(-2, 6, 12, 8); }, 12},
    {"square across a hole", withHole, [] { return square(-5, 8, 25, 12); }, 4 * 5 * 2},
    {"square inside a hole", withHole, [] { return square(7, 7, 13, 13); }, 0},
    {"counter-clockwise operands", [] { return square(0, 0, 10, 10)->bezierPathByReversingPath(); },
     [] { return square(5, 5, 15, 15)->bezierPathByReversingPath(); }, 25},
    {"overlapping ellipses", [] { return ellipse({0, 0}, 10, 6); }, [] { return ellipse({8, 3}, 7, 9); }, kUnknown},
    {"ellipse inside, touching", [] { return ellipse({0, 0}, 10, 10); }, [] { return ellipse({5, 0}, 5, 5); }, kAreaOfB},
    {"circles touching outside", [] { return ellipse({0, 0}, 10, 10); }, [] { return ellipse({20, 0}, 10, 10); }, 0},
    {"identical circles", [] { return ellipse({0, 0}, 10, 10); }, [] { return ellipse({0, 0}, 10, 10); }, kAreaOfA},
    {"circle touching a square inside", [] { return ellipse({0, 0}, 10, 10); }, [] { return square(-10, -10, 10, 10); }, kAreaOfA},
    {"circle and a half-covering square", [] { return ellipse({0, 0}, 10, 10); }, [] { return square(-20, 0, 20, 20); }, kUnknown},
    {"circle and its reversed copy", [] { return ellipse({0, 0}, 10, 10); },
     [] { return ellipse({0, 0}, 10, 10)->bezierPathByReversingPath(); }, kAreaOfA},
    {"star over a circle", [] { return star({0, 0}, 10, 4, 5, M_PI / 2); }, [] { return ellipse({3, 0}, 6, 6); }, kUnknown},
    {"two stars", [] { return star({0, 0}, 10, 4, 5, M_PI / 2); }, [] { return star({2, 1}, 9, 5, 7, 0.3); }, kUnknown},
};

class ZVBezierPathBooleanPairs : public ::testing::TestWithParam<Pair> {};

}  // namespace

TEST_P(ZVBezierPathBooleanPairs, SamplesAndAreasAgree)
{
    const Pair& pair = GetParam();
    const auto a = pair.a(), b = pair.b();
    const double areaA = filledArea(*a), areaB = filledArea(*b);
    double areas[3];
    for (int operation : {ZVBooleanOperationDifference, ZVBooleanOperationIntersection, ZVBooleanOperationUnion}) {
        SCOPED_TRACE(operationName(operation));
        const auto result = bezierPathWithBooleanOperation(a, operation, b);
        ASSERT_TRUE(result);
        // The operands stay as they were.
        EXPECT_TRUE(a->isEqual(*pair.a()));
        EXPECT_TRUE(b->isEqual(*pair.b()));
        if (result == a || result == b) {
            // An intersection may answer the contained operand itself.
            EXPECT_EQ(operation, ZVBooleanOperationIntersection);
            areas[operation] = std::fabs(filledArea(*result));
            continue;
        }
        expectRegion(*result, *a, *b, operation);
        areas[operation] = filledArea(*result);
        EXPECT_GE(areas[operation], -1e-9);
    }
    const double tolerance = 1e-6 * (areaA + areaB) + 1e-9;
    const double expected = pair.intersectionArea == kAreaOfA ? areaA : pair.intersectionArea == kAreaOfB ? areaB
                                                                                                         : pair.intersectionArea;
    if (expected >= 0) {
        EXPECT_NEAR(areas[ZVBooleanOperationIntersection], expected, tolerance);
    }
    EXPECT_NEAR(areas[ZVBooleanOperationUnion] + areas[ZVBooleanOperationIntersection], areaA + areaB, tolerance);
    EXPECT_NEAR(areas[ZVBooleanOperationDifference] + areas[ZVBooleanOperationIntersection], areaA, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Table, ZVBezierPathBooleanPairs, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

namespace {

// The corners of each subpath in drawing order, turned to start at the smallest point.
std::vector<std::vector<Point>> outlines(const ZVBezierPath& path)
{
    std::vector<std::vector<Point>> result;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement: result.push_back({p[0]}); break;
        case ZVLineToBezierPathElement: result.back().push_back(p[0]); break;
        case ZVCurveToBezierPathElement: result.back().push_back(p[2]); break;
        default: break;
        }
    }
    for (auto& ring : result) {
        if (ring.size() > 1 && ring.back() == ring.front())
            ring.pop_back();
        const auto smallest = std::min_element(ring.begin(), ring.end(), [](Point a, Point b) {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        });
        std::rotate(ring.begin(), smallest, ring.end());
    }
    return result;
}

std::vector<std::vector<Point>> rings(std::initializer_list<std::vector<Point>> list) { return list; }

}  // namespace

TEST(ZVBezierPathBoolean, TheSquaresAndTheTriangle)
{
    // Both squares run clockwise; the results of difference and intersection run
    // counter-clockwise, the union clockwise, each one closed subpath.
    const auto a = square(0, 0, 10, 10), b = square(5, 5, 15, 15);
    const auto intersection = bezierPathWithBooleanOperation(a, ZVBooleanOperationIntersection, b);
    EXPECT_EQ(outlines(*intersection), rings({{{5, 5}, {10, 5}, {10, 10}, {5, 10}}}));
    const auto difference = bezierPathWithBooleanOperation(a, ZVBooleanOperationDifference, b);
    EXPECT_EQ(outlines(*difference), rings({{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}}));
    const auto unite = bezierPathWithBooleanOperation(a, ZVBooleanOperationUnion, b);
    EXPECT_EQ(outlines(*unite), rings({{{0, 0}, {0, 10}, {5, 10}, {5, 15}, {15, 15}, {15, 5}, {10, 5}, {10, 0}}}));
    for (const auto& result : {intersection, difference, unite})
        EXPECT_EQ(result->windingRule(), 1);
    EXPECT_FALSE(isClockwise(*intersection));
    EXPECT_FALSE(isClockwise(*difference));
    EXPECT_TRUE(isClockwise(*unite));
    // A straight last edge is left to the close.
    EXPECT_EQ(intersection->elementCount(), 5u);

    // Crossings at corners, where two segments of each outline meet, are one corner each.
    const auto diamond = polygon({{0, 0}, {10, 10}, {20, 0}, {10, -10}});
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(square(0, 0, 10, 10), ZVBooleanOperationIntersection, diamond)),
              rings({{{0, 0}, {10, 0}, {10, 10}}}));
    const auto triangle = polygon({{5, 5}, {10, 15}, {15, 5}});
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(triangle, ZVBooleanOperationIntersection, square(0, 0, 10, 10))),
              rings({{{5, 5}, {10, 5}, {10, 10}, {7.5, 10}}}));
    EXPECT_EQ(intersectionsWithPath(*a, *b), (std::vector<Point>{{5, 10}, {10, 5}}));
    EXPECT_TRUE(intersectionsWithPath(*a, *square(20, 0, 30, 10)).empty());
}

// The faults the operation had: an intersection of fewer than two crossings answered
// the smaller operand even when the two lay apart; an intersection kept only the last
// chain; a difference without crossings was always empty; a union of nested operands
// kept the inner one as a hole.
TEST(ZVBezierPathBoolean, OperandsWithoutCrossingsOrWithSeveralRegions)
{
    const auto large = square(0, 0, 20, 20), small = square(5, 5, 10, 10), apart = square(30, 0, 35, 5);
    // Apart, or touching at a corner or along a circle: the intersection is empty.
    for (const auto& [name, a, b] :
         {std::tuple{"apart", large, apart}, std::tuple{"corner", square(0, 0, 10, 10), square(10, 10, 20, 20)},
          std::tuple{"circles", ellipse({0, 0}, 10, 10), ellipse({20, 0}, 10, 10)}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(bezierPathWithBooleanOperation(a, ZVBooleanOperationIntersection, b)->isEmpty());
    }
    // Nested: the intersection is the inner operand itself; the difference the outer one
    // with a hole; the union the outer one alone.
    EXPECT_EQ(bezierPathWithBooleanOperation(large, ZVBooleanOperationIntersection, small), small);
    EXPECT_EQ(bezierPathWithBooleanOperation(small, ZVBooleanOperationIntersection, large), small);
    // Identical operands meet all along: a new path of the same outline.
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(large, ZVBooleanOperationIntersection, square(0, 0, 20, 20))),
              rings({{{0, 0}, {20, 0}, {20, 20}, {0, 20}}}));
    const auto holed = bezierPathWithBooleanOperation(large, ZVBooleanOperationDifference, small);
    EXPECT_EQ(outlines(*holed), rings({{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{5, 5}, {5, 10}, {10, 10}, {10, 5}}}));
    EXPECT_TRUE(bezierPathWithBooleanOperation(small, ZVBooleanOperationDifference, large)->isEmpty());
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(large, ZVBooleanOperationUnion, small)),
              rings({{{0, 0}, {0, 20}, {20, 20}, {20, 0}}}));
    // Apart: the difference is the first operand, the union both.
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(large, ZVBooleanOperationDifference, apart)),
              rings({{{0, 0}, {20, 0}, {20, 20}, {0, 20}}}));
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(large, ZVBooleanOperationUnion, apart)).size(), 2u);
    // A bar across both prongs of a U: two regions in the intersection, three pieces of
    // the bar in the difference bar − U.
    const auto u = polygon({{0, 0}, {0, 10}, {3, 10}, {3, 3}, {7, 3}, {7, 10}, {10, 10}, {10, 0}});
    const auto bar = square(-2, 6, 12, 8);
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(u, ZVBooleanOperationIntersection, bar)),
              rings({{{0, 6}, {3, 6}, {3, 8}, {0, 8}}, {{7, 6}, {10, 6}, {10, 8}, {7, 8}}}));
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(bar, ZVBooleanOperationDifference, u)).size(), 3u);
}

TEST(ZVBezierPathBoolean, EmptyAndUnknown)
{
    const auto a = square(0, 0, 10, 10), empty = ZVBezierPath::bezierPath();
    // An intersection with an empty operand is a new empty path with the default rule.
    for (const auto& result : {bezierPathWithBooleanOperation(a, ZVBooleanOperationIntersection, empty),
                               bezierPathWithBooleanOperation(empty, ZVBooleanOperationIntersection, a),
                               bezierPathWithBooleanOperation(nullptr, ZVBooleanOperationIntersection, a)}) {
        EXPECT_TRUE(result->isEmpty());
        EXPECT_NE(result, empty);
        EXPECT_EQ(result->windingRule(), 0);
    }
    // The others keep the operand that is there (a difference runs counter-clockwise).
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(a, ZVBooleanOperationDifference, empty)),
              outlines(*a->bezierPathByReversingPath()));
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(empty, ZVBooleanOperationUnion, a)), outlines(*a));
    EXPECT_TRUE(bezierPathWithBooleanOperation(empty, ZVBooleanOperationDifference, a)->isEmpty());
    // An unknown operation code gives an empty path with the even-odd rule.
    const auto unknown = bezierPathWithBooleanOperation(a, 3, a);
    EXPECT_TRUE(unknown->isEmpty());
    EXPECT_EQ(unknown->windingRule(), 1);
    // A path of nothing but moves, or of one point, is no outline.
    auto moves = ZVBezierPath::bezierPath();
    moves->moveToPoint(Point(1, 1));
    moves->moveToPoint(Point(2, 2));
    EXPECT_TRUE(bezierPathWithBooleanOperation(a, ZVBooleanOperationIntersection, moves)->isEmpty());
    EXPECT_EQ(outlines(*bezierPathWithBooleanOperation(moves, ZVBooleanOperationUnion, a)), outlines(*a));
}
