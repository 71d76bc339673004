/*
 * Pins down the conventions of ZVAffineTransform: the order in which combined changes apply, where
 * values pass through single precision, and what happens to singular or empty input. The tests
 * build a transform in small steps, map points, sizes, rects or a path with it, and compare with
 * values worked out by hand. Changes are made to the object in place, so the order of calls in a
 * test is part of what it checks.
 */
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/SystemLog.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <clocale>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The tolerance applies to each coordinate, not to the distance between the points.
void expectNear(Point actual, Point expected, double tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// A new transform is the identity, so this one step is the whole result.
ZVAffineTransform translation(double tx, double ty)
{
    ZVAffineTransform t;
    t.translateXBy(tx, ty);
    return t;
}

ZVAffineTransform scale(double factor)
{
    ZVAffineTransform t;
    t.scaleBy(factor);
    return t;
}

TEST(ZVAffineTransform, CompositionOrder)
{
    struct Case {
        const char* name;
        ZVAffineTransform transform;
        Point in, out;
    };
    // (1, 1) doubles to (2, 2) and then moves to (12, 2).
    ZVAffineTransform appended = scale(2);
    appended.appendTransform(translation(10, 0));   // scale first, then translate
    // (1, 1) moves to (11, 1) and then doubles to (22, 2).
    ZVAffineTransform prepended = scale(2);
    prepended.prependTransform(translation(10, 0));   // translate first, then scale
    ZVAffineTransform stepped = scale(2);
    stepped.translateXBy(10, 0);   // a step goes before the existing transform
    ZVAffineTransform rotatedThenScaled;
    rotatedThenScaled.scaleXBy(1, 3);
    rotatedThenScaled.rotateByDegrees(90);   // rotation applies first: (1, 0) -> (0, 1) -> (0, 3)

    // In the rect cases the scale is 20 / 10 = 2 across and 40 / 10 = 4 up, so (10, 10) lands on
    // (100 + 20, 100 + 40). In the rotation about (10, 10), a point 10 to the right of it ends up
    // 10 above it.
    const Case cases[] = {
        {"append", appended, {1, 1}, {12, 2}},
        {"prepend", prepended, {1, 1}, {22, 2}},
        {"translate step", stepped, {1, 1}, {22, 2}},
        {"rotate step", rotatedThenScaled, {1, 0}, {0, 3}},
        {"rotate about a point", ZVAffineTransform::transformToRotateByDegrees(90, Point(10, 10)), {20, 10}, {10, 20}},
        {"scale about a point", ZVAffineTransform::transformToScaleXBy(2, 3, Point(10, 10)), {11, 11}, {12, 13}},
        {"rect to rect, min corner", ZVAffineTransform::transformFromRect(Rect(0, 0, 10, 10), Rect(100, 100, 20, 40)),
         {0, 0}, {100, 100}},
        {"rect to rect, max corner", ZVAffineTransform::transformFromRect(Rect(0, 0, 10, 10), Rect(100, 100, 20, 40)),
         {10, 10}, {120, 140}},
    };
    // The tolerance has to allow for rotation angles that were rounded to float.
    for (const Case& c : cases)
        expectNear(c.transform.transformPoint(c.in), c.out, 1e-5, c.name);
}

TEST(ZVAffineTransform, DegreesGoThroughSinglePrecision)
{
    ZVAffineTransform byDegrees;
    byDegrees.rotateByDegrees(30);
    ZVAffineTransform byRadians;
    // The product is formed in double and rounded once at the end. The comparison is exact, so
    // rounding at another step could fail it.
    byRadians.rotateByRadians(double(float(30 * 0.017453292519943295)));
    EXPECT_EQ(byDegrees.transformStruct(), byRadians.transformStruct());
    ZVAffineTransform exact;
    exact.rotateByRadians(M_PI / 6);
    // The cosine of the unrounded angle differs in its last digits, which proves that the rounding
    // above has an effect.
    EXPECT_NE(byDegrees.transformStruct().a, exact.transformStruct().a);
}

TEST(ZVAffineTransform, InversionUndoesTheTransform)
{
    ZVAffineTransform t = ZVAffineTransform::transformToRotateByDegrees(33, Point(4, -7));
    // The uneven scale keeps the matrix from being a plain rotation, whose inverse would be just
    // its transpose.
    t.scaleXBy(2, 0.5);
    t.translateXBy(-3, 8);
    ZVAffineTransform inverse = t;
    inverse.invert();
    for (Point p : {Point(0, 0), Point(12.5, -3), Point(-100, 40)})
        expectNear(inverse.transformPoint(t.transformPoint(p)), p, 1e-9, "round trip");
    // Appending applies the inverse after t, so the product has to be the identity.
    ZVAffineTransform product = t;
    product.appendTransform(inverse);
    const ZVAffineTransformStruct m = product.transformStruct();
    EXPECT_NEAR(m.a, 1, 1e-12);
    EXPECT_NEAR(m.b, 0, 1e-12);
    EXPECT_NEAR(m.c, 0, 1e-12);
    EXPECT_NEAR(m.d, 1, 1e-12);
    EXPECT_NEAR(m.tx, 0, 1e-12);
    EXPECT_NEAR(m.ty, 0, 1e-12);
}

TEST(ZVAffineTransform, SingularInversionLeavesTheMatrix)
{
    // The determinant a * d - b * c is 0 in each: 0 * 5 - 0 * 0, 1 * 4 - 2 * 2, and all zeros.
    for (const ZVAffineTransformStruct& m :
         {ZVAffineTransformStruct{0, 0, 0, 5, 3, 4}, ZVAffineTransformStruct{1, 2, 2, 4, 1, 1}, ZVAffineTransformStruct{0, 0, 0, 0, 0, 0}}) {
        ZVAffineTransform t(m);
        t.invert();
        // Exact equality includes the translation, so nothing may be written before the matrix is
        // known to be invertible.
        EXPECT_EQ(t.transformStruct(), m);
    }
}

TEST(ZVAffineTransform, SizesAndRects)
{
    ZVAffineTransform t = translation(100, 100);
    t.scaleXBy(2, 3);
    EXPECT_EQ(t.transformSize(Size(1, 1)), Size(2, 3));   // no translation
    // The scale is a later step and so applies first: the corner (1, 1) becomes (2, 3) and then
    // moves to (102, 103).
    EXPECT_EQ(t.transformRect(Rect(1, 1, 2, 2)), Rect(102, 103, 4, 6));

    // The box of the rotated edge midpoints, not of the corners.
    ZVAffineTransform rotation;
    rotation.rotateByDegrees(45);
    // The midpoint (1, 0) turns to (0.707, 0.707), so the box is 1.414 wide. The corners would
    // reach 1.414 from the centre and make it 2.83 wide.
    const Rect r = rotation.transformRect(Rect(-1, -1, 2, 2));
    EXPECT_NEAR(r.origin.x, -M_SQRT1_2, 1e-6);
    EXPECT_NEAR(r.origin.y, -M_SQRT1_2, 1e-6);
    EXPECT_NEAR(r.size.width, M_SQRT2, 1e-6);
    EXPECT_NEAR(r.size.height, M_SQRT2, 1e-6);
    // ... in single precision.
    EXPECT_EQ(r.origin.x, double(float(r.origin.x)));

    // A flip maps the rect exactly.
    ZVAffineTransform flip;
    flip.scaleXBy(1, -1);
    // The span from y = 10 to 15 becomes -15 to -10. The origin is again the lower edge and the
    // height stays positive.
    EXPECT_EQ(flip.transformRect(Rect(0, 10, 5, 5)), Rect(0, -15, 5, 5));
}

TEST(ZVAffineTransform, MappingAnEmptyRectStaysFinite)
{
    // The source height is 0, so a plain 40 / 0 would put an infinity in the matrix.
    const ZVAffineTransform t = ZVAffineTransform::transformFromRect(Rect(0, 5, 10, 0), Rect(100, 100, 20, 40));
    const ZVAffineTransformStruct m = t.transformStruct();
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        EXPECT_TRUE(std::isfinite(v));
    expectNear(t.transformPoint(Point(10, 5)), Point(120, 120), 1e-12, "line onto the target's centre line");
}

TEST(ZVAffineTransform, TransformsAPathCopy)
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(1, 1));
    path->curveToPoint(Point(4, 4), Point(2, 2), Point(3, 3));
    path->closePath();
    const auto moved = translation(10, 20).transformBezierPath(*path);
    ASSERT_EQ(moved->elementCount(), 3u);
    Point p[3];
    // The curve lists its control points first and its end point last, although curveToPoint takes
    // the end point first.
    moved->elementAtIndex(1, p);
    EXPECT_EQ(p[0], Point(12, 22));
    EXPECT_EQ(p[1], Point(13, 23));
    EXPECT_EQ(p[2], Point(14, 24));
    // The closing element reports the start of the subpath, (1, 1) moved to (11, 21).
    moved->elementAtIndex(2, p);
    EXPECT_EQ(p[0], Point(11, 21));
    EXPECT_EQ(moved->currentPoint(), Point(11, 21));
    path->elementAtIndex(1, p);
    EXPECT_EQ(p[2], Point(4, 4));   // the argument is unchanged
}

TEST(ZVAffineTransform, DumpWritesFourLinesWithCDigits)
{
    QStringList lines;
    platform::setSystemLogSink([&](const QString& line) { lines << line; });
    // German formatting would write 1,500000 with a comma. If this locale is not installed,
    // setlocale changes nothing and the test still passes.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    ZVAffineTransform(ZVAffineTransformStruct{1.5, 0, -0.25, 2, 10, -3}).dump();
    std::setlocale(LC_ALL, "C");
    // The sink refers to the local list, so it is removed before an assertion can leave the test.
    platform::setSystemLogSink({});
    ASSERT_EQ(lines.size(), 4);
    // Only the ends are compared, which leaves room for a prefix on the logged line.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("transform dump:")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("m11: 1.500000 m12: 0.000000")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("m21: -0.250000 m22: 2.000000")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("tX: 10.000000 tY: -3.000000")));
}

}  // namespace
