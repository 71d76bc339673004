/*
 * Runs a table of path pairs through difference, intersection and union, then checks each outcome
 * by region and by area. The operands come from functions, so a fresh copy can be built to prove
 * that an operation left its inputs alone. The areas gathered over the three operations are
 * finally tied together by two identities, which also test the rows whose exact intersection area
 * is not given.
 */
#include "BooleanTestSupport.h"

#include <ZVGraphicsKit/ZVBezierArray.h>
#include <ZVGraphicsKit/ZVBezierPathBoolean.h>
#include <ZVGraphicsKit/ZVBezierPathIntersections.h>

#include <Platform/Core/SystemLog.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace booleantest;

namespace {

// Expected area of the intersection: a number, or one operand's own area, or unknown.
constexpr double kAreaOfA = -1, kAreaOfB = -2, kUnknown = -3;

// The operands are factories, not paths, because the test calls them again for an unmodified copy.
// The area field holds either a real area, zero or more, or one of the negative markers above, so
// the two can't be confused.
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
    // Both rings run the same way, so a non-zero count would be 2 in the inner square and fill it.
    // Even-odd leaves it empty, giving 400 - 100 = 300.
    path->setWindingRule(1);
    return path;
}

std::shared_ptr<ZVBezierPath> uShape()
{
    // The legs span x 0 to 3 and 7 to 10, so a bar from y 6 to 8 meets them in two separate 3 x 2
    // pieces, area 12.
    return polygon({{0, 0}, {0, 10}, {3, 10}, {3, 3}, {7, 3}, {7, 10}, {10, 10}, {10, 0}});
}

std::shared_ptr<ZVBezierPath> star(Point c, double outer, double inner, int points, double turn)
{
    auto path = ZVBezierPath::bezierPath();
    // Vertices alternate between the outer and inner radius, half a point apart: 5 points give 10
    // vertices at steps of 36 degrees, starting with an outer one at the angle turn.
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = turn - M_PI * i / points;   // clockwise
        const double r = i % 2 ? inner : outer;
        const Point p(c.x + r * std::cos(angle), c.y + r * std::sin(angle));
        i == 0 ? path->moveToPoint(p) : path->lineToPoint(p);
    }
    path->closePath();
    return path;
}

// Worked areas: the triangle's left edge reaches y 10 at x 7.5, so the square keeps 6.25 + 12.5 =
// 18.75 of it. The bar across the hole is 4 high and meets 5 units of solid on either side, hence
// 40.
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
    // Indexed by the operation constants themselves, so the three used below must stay within 0 to
    // 2.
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
            // The sign is ignored for an operand handed back as it is; a newly built result must
            // come out non-negative, apart from rounding.
            areas[operation] = std::fabs(filledArea(*result));
            continue;
        }
        expectRegion(*result, *a, *b, operation);
        areas[operation] = filledArea(*result);
        EXPECT_GE(areas[operation], -1e-9);
    }
    // Grows with the operands: two 10 x 10 squares allow about 0.0002. The constant keeps it above
    // zero for tiny areas.
    const double tolerance = 1e-6 * (areaA + areaB) + 1e-9;
    const double expected = pair.intersectionArea == kAreaOfA ? areaA : pair.intersectionArea == kAreaOfB ? areaB
                                                                                                         : pair.intersectionArea;
    // Only kUnknown is still negative here; such rows rest on the identities below.
    if (expected >= 0) {
        EXPECT_NEAR(areas[ZVBooleanOperationIntersection], expected, tolerance);
    }
    // For the overlapping squares: 175 + 25 = 100 + 100, and for the difference 75 + 25 = 100.
    EXPECT_NEAR(areas[ZVBooleanOperationUnion] + areas[ZVBooleanOperationIntersection], areaA + areaB, tolerance);
    EXPECT_NEAR(areas[ZVBooleanOperationDifference] + areas[ZVBooleanOperationIntersection], areaA, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Table, ZVBezierPathBooleanPairs, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique, so two rows must not differ in
                             // punctuation alone. "two stars" becomes "two_stars".
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });
