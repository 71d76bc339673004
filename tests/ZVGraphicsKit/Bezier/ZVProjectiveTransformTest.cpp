/*
 * Checks the projective mapping between two quadrilaterals through properties that can be computed
 * without it: corners go to corners, lines stay lines, and diagonals cross where diagonals
 * crossed. Further cases cover the fallbacks, for corners that define no mapping and for points
 * where the denominator is zero.
 */
#include <ZVGraphicsKit/Bezier/ZVProjectiveTransform.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using platform::Point;
using Corners = ZVProjectiveTransform::Corners;

TEST(ZVProjectiveTransform, CornersMapExactlyAndTheCentreGoesToTheDiagonalsCrossing)
{
    const Corners rect = {Point(0, 0), Point(100, 0), Point(100, 50), Point(0, 50)};
    const Corners trapezoid = {Point(10, 0), Point(90, 0), Point(70, 40), Point(30.3, 40)};
    const auto t = ZVProjectiveTransform::projectiveTransformFromCorners(rect, trapezoid);
    ASSERT_TRUE(t->isValid());
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(t->mapSourcePoint(rect[i]), trapezoid[i]);
        EXPECT_EQ(t->sourcePointAtIndex(i), rect[i]);
        EXPECT_EQ(t->destPointAtIndex(i), trapezoid[i]);
    }
    // Diagonals of the trapezoid: (10,0)-(70,40) and (90,0)-(30.3,40).
    const Point a1 = trapezoid[0], a2 = trapezoid[2], b1 = trapezoid[1], b2 = trapezoid[3];
    const double d = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
    // Position of the crossing along the first diagonal, from cross products: d = 60*40 + 40*59.7
    // = 4788 and u = 80*40 / 4788, about 0.668, so the crossing is near (50.1, 26.7).
    const double u = ((b1.x - a1.x) * (b2.y - b1.y) - (b2.x - b1.x) * (b1.y - a1.y)) / d;
    const Point crossing(a1.x + u * (a2.x - a1.x), a1.y + u * (a2.y - a1.y));
    // (50, 25) is where the rectangle's diagonals cross. An affine map could not fit all four
    // corners here.
    const Point centre = t->mapSourcePoint(Point(50, 25));
    EXPECT_NEAR(centre.x, crossing.x, 1e-9);
    EXPECT_NEAR(centre.y, crossing.y, 1e-9);
    // Straight lines stay straight: the midpoint of an edge stays on the mapped edge.
    const Point edge = t->mapSourcePoint(Point(100, 25));
    // Twice the area of the triangle formed with the right edge's ends, so zero means collinear.
    const double cross = (edge.x - b1.x) * (a2.y - b1.y) - (edge.y - b1.y) * (a2.x - b1.x);
    EXPECT_NEAR(cross, 0, 1e-9);
    EXPECT_THROW(t->sourcePointAtIndex(4), std::out_of_range);
}

TEST(ZVProjectiveTransform, IdentityAndSingularCorners)
{
    const Corners quad = {Point(1, 2), Point(7, 1), Point(9, 8), Point(2, 6)};
    const ZVProjectiveTransform same(quad, quad);
    ASSERT_TRUE(same.isValid());
    // The last two points lie outside the quadrilateral: the mapping is not limited to its
    // interior.
    for (Point p : {Point(3.5, 4.25), Point(-10, 20), Point(0, 0)}) {
        const Point q = same.mapSourcePoint(p);
        EXPECT_NEAR(q.x, p.x, 1e-12);
        EXPECT_NEAR(q.y, p.y, 1e-12);
    }

    // Three collinear source corners: no mapping, every point stays where it is.
    const Corners collinear = {Point(0, 0), Point(5, 5), Point(10, 10), Point(0, 10)};
    const ZVProjectiveTransform broken(collinear, quad);
    EXPECT_FALSE(broken.isValid());
    EXPECT_EQ(broken.mapSourcePoint(Point(5, 5)), Point(5, 5));
    EXPECT_EQ(broken.mapSourcePoint(Point(3, -1)), Point(3, -1));
}

TEST(ZVProjectiveTransform, VanishingDenominatorMapsToTheNearestCornersDestination)
{
    // The unit square onto a quadrilateral whose mapping has g = 1, h = 0: the
    // denominator x + 1 vanishes on x = -1.
    const Corners square = {Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)};
    const Corners dest = {Point(0, 0), Point(0.5, 0), Point(0.5, 0.5), Point(0, 1)};
    // The mapping is (x / (x + 1), y / (x + 1)), which sends (1, 1) to (0.5, 0.5).
    const ZVProjectiveTransform t(square, dest);
    ASSERT_TRUE(t.isValid());
    const Point inner = t.mapSourcePoint(Point(0.5, 0.5));
    EXPECT_NEAR(inner.x, 0.5 / 1.5, 1e-12);
    EXPECT_NEAR(inner.y, 0.5 / 1.5, 1e-12);
    // Nearest is measured among the source corners: the squared distance is 1.0625 to (0, 1) and
    // 1.5625 to (0, 0), so the destination of corner 3 is returned.
    EXPECT_EQ(t.mapSourcePoint(Point(-1, 0.75)), dest[3]);
    EXPECT_EQ(t.mapSourcePoint(Point(-1, 0.25)), dest[0]);
    // Equal distances: the earlier corner wins.
    EXPECT_EQ(t.mapSourcePoint(Point(-1, 0.5)), dest[0]);
}
