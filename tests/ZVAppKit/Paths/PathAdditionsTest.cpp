// Additions to the platform path class: rounded rectangles by corner mask and with
// tangent arcs, stroked bounds, signed area, crisp lines on device pixels, curves through
// a middle point, the quadratic test, flipping, and the shapes and text form shared with
// the system's vector path.

#include <ZVAppKit/Paths/NSBezierPath+ConvenienceShapes.h>
#include <ZVAppKit/Paths/NSBezierPath+RoundedRectangle.h>
#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <Platform/Graphics/BitmapContext.h>

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using namespace ZVAppKit;

namespace {

using Type = platform::Path::ElementType;

// Reduces a path to its sequence of element kinds, so a test can check the structure exactly and
// treat coordinates separately, with a tolerance where arcs need one.
std::vector<Type> typesOf(const BezierPath& path)
{
    std::vector<Type> types;
    for (const auto& e : path.elements())
        types.push_back(e.type);
    return types;
}

TEST(RoundedRectangle, CornerMaskChoosesTheRoundedCorners)
{
    // Spans x 10 to 110 and y 20 to 60, so the corner points below lie half a point in from both
    // sides.
    const Rect rect(10, 20, 100, 40);
    // Points just inside each square corner: outside the outline when that corner is round.
    const struct {
        int bit;
        // With radius 8 the arc at the lower left has its centre at (18, 28). The point (10.5,
        // 20.5) is 7.5 away on each axis, about 10.6 in all, so it falls outside the arc but
        // inside a square corner.
        Point nearCorner;
    } corners[] = {
        {ZVRoundedCornerMinXMaxY, Point(10.5, 59.5)},
        {ZVRoundedCornerMinXMinY, Point(10.5, 20.5)},
        {ZVRoundedCornerMaxXMaxY, Point(109.5, 59.5)},
        {ZVRoundedCornerMaxXMinY, Point(109.5, 20.5)},
    };
    for (int mask = 0; mask <= 15; ++mask) {
        SCOPED_TRACE(mask);
        const BezierPath path = bezierPathWithRoundedRectCornerRadius(rect, 8, mask);
        // Rounding must not shrink the box: even with all four corners cut, the arcs meet the
        // sides tangentially and the straight parts still reach every edge.
        EXPECT_EQ(path.bounds(), rect);
        EXPECT_EQ(typesOf(path).back(), Type::Close);
        for (const auto& c : corners)
            EXPECT_EQ(path.containsPoint(c.nearCorner), !(mask & c.bit)) << "corner " << c.bit;
        // The centre stays inside for each mask. Without this, an outline that contained nothing
        // would pass the checks for the rounded corners.
        EXPECT_TRUE(path.containsPoint(Point(60, 40)));
    }
    // Mask 0 is the plain rectangle, starting at (minX, minY) and running counter-clockwise.
    const BezierPath plain = bezierPathWithRoundedRectCornerRadius(rect, 8, 0);
    // Only three lines are drawn for four sides; the closing element supplies the left one, from
    // (10, 60) back to (10, 20).
    EXPECT_EQ(typesOf(plain), (std::vector<Type>{Type::MoveTo, Type::LineTo, Type::LineTo, Type::LineTo, Type::Close}));
    EXPECT_EQ(plain.elements()[0].points[0], Point(10, 20));
    EXPECT_EQ(plain.elements()[1].points[0], Point(110, 20));
    EXPECT_LT(area(plain), 0);   // counter-clockwise with y up
    // All four: an arc per corner joined by lines, starting on the left edge.
    const BezierPath round = bezierPathWithRoundedRectCornerRadius(rect, 8);
    // Four arcs but three lines: the closing element draws the remaining straight part, up or down
    // the left edge to the starting point.
    EXPECT_EQ(typesOf(round), (std::vector<Type>{Type::MoveTo, Type::CurveTo, Type::LineTo, Type::CurveTo, Type::LineTo,
                                                 Type::CurveTo, Type::LineTo, Type::CurveTo, Type::Close}));
    // The start is one radius above the lower left corner, 20 + 8 = 28. The first arc ends one
    // radius to the right of it on the bottom edge, at (10 + 8, 20).
    EXPECT_EQ(round.elements()[0].points[0], Point(10, 28));
    EXPECT_EQ(round.elements()[1].points[2].y, 20);
    EXPECT_NEAR(round.elements()[1].points[2].x, 18, 1e-12);
}

TEST(RoundedRectangle, RadiusIsLimitedToHalfTheSmallerSide)
{
    // The radius of 500 is cut to min(100, 40) / 2 = 20, so the arcs on each short side meet and
    // leave no straight part there.
    const BezierPath path = bezierPathWithRoundedRectCornerRadius(Rect(0, 0, 100, 40), 500);
    // A stadium: the left arc starts at the middle of the left edge.
    EXPECT_NEAR(path.elements()[0].points[0].x, 0, 1e-12);
    EXPECT_NEAR(path.elements()[0].points[0].y, 20, 1e-12);
    const Rect bounds = path.bounds();
    EXPECT_NEAR(bounds.minX(), 0, 1e-9);
    EXPECT_NEAR(bounds.maxY(), 40, 1e-9);
    EXPECT_NEAR(bounds.width(), 100, 1e-9);
    // The left arcs are centred on (20, 20). The point (1, 20) is 19 away and so inside, while (3,
    // 3) is about 24 away, beyond the radius of 20.
    EXPECT_TRUE(path.containsPoint(Point(1, 20)));
    EXPECT_FALSE(path.containsPoint(Point(3, 3)));
}

TEST(RoundedRect, TangentArcsFromTheBottomEdge)
{
    const BezierPath path = bezierPathWithRoundedRect(Rect(0, 0, 60, 30), 5);
    EXPECT_EQ(path.elements()[0].type, Type::MoveTo);
    // This constructor starts one radius along the bottom edge, at (0 + 5, 0), whereas the
    // corner-mask one starts on the left edge. The order of elements therefore differs between the
    // two.
    EXPECT_EQ(path.elements()[0].points[0], Point(5, 0));
    EXPECT_EQ(typesOf(path).back(), Type::Close);
    // Up to rounding: the arcs' controls carry the rounding of sin(pi), and the tight
    // bounds follow the curve that far past the edge (some 1e-32).
    const Rect bounds = path.bounds();
    EXPECT_NEAR(bounds.minX(), 0, 1e-12);
    EXPECT_NEAR(bounds.minY(), 0, 1e-12);
    EXPECT_NEAR(bounds.maxX(), 60, 1e-12);
    EXPECT_NEAR(bounds.maxY(), 30, 1e-12);
    // Each point is 4.6 from its arc's centre on both axes, about 6.5 in all, which is more than
    // the radius of 5.
    for (Point corner : {Point(0.4, 0.4), Point(59.6, 0.4), Point(59.6, 29.6), Point(0.4, 29.6)})
        EXPECT_FALSE(path.containsPoint(corner)) << corner.x << "," << corner.y;
    // Radius 0 is a plain rectangle of lines.
    for (Type t : typesOf(bezierPathWithRoundedRect(Rect(0, 0, 60, 30), 0)))
        EXPECT_NE(t, Type::CurveTo);
}

TEST(StrokedBounds, FollowWidthCapsDashAndDegenerateCases)
{
    // Builds a horizontal line ten long, so that the width shows only in y and the caps only in x.
    auto line = [](double width, platform::LineCap cap) {
        BezierPath path;
        path.moveToPoint(Point(0, 0));
        path.lineToPoint(Point(10, 0));
        path.setLineWidth(width);
        path.setLineCapStyle(cap);
        return path;
    };
    // Half the width goes to each side, giving y from -1 to 1. A butt cap adds nothing at the
    // ends; the square cap in the next check adds another 1 at each, so the width grows from 10 to
    // 12.
    EXPECT_EQ(strokedBounds(line(2, platform::LineCap::Butt)), Rect(0, -1, 10, 2));
    EXPECT_EQ(strokedBounds(line(2, platform::LineCap::Square)), Rect(-1, -1, 12, 2));
    const Rect rounded = strokedBounds(line(4, platform::LineCap::Round));
    // Round caps reach half the width of 4 beyond each end, 10 + 2 + 2 = 14. They are curves, so
    // the bounds are compared with a tolerance.
    EXPECT_NEAR(rounded.minX(), -2, 0.01);
    EXPECT_NEAR(rounded.width(), 14, 0.02);
    // A dash that paints only the first two points of the line.
    BezierPath dashed = line(2, platform::LineCap::Butt);
    // Two painted, then twenty blank, from phase 0: the line is painted from x 0 to 2, and the gap
    // runs to 22, past its end at 10.
    dashed.setLineDash({2, 20}, 0);
    EXPECT_EQ(strokedBounds(dashed), Rect(0, -1, 2, 2));
    // A point, and nothing at all.
    BezierPath point;
    point.moveToPoint(Point(3, 3));
    point.lineToPoint(Point(3, 3));
    point.setLineCapStyle(platform::LineCap::Round);
    // A line of no length gives the zero rectangle even with a round cap and a stroke width, so
    // callers must not expect the bounds of a dot here.
    EXPECT_EQ(strokedBounds(point), platform::RectZero);
    EXPECT_EQ(strokedBounds(BezierPath()), platform::RectZero);
    // The conversion reports an empty path as no value, so its result has to be tested before use.
    EXPECT_FALSE(quartzPath(BezierPath()).has_value());
    // A miter sticks out beyond the corner.
    BezierPath corner;
    corner.moveToPoint(Point(0, 0));
    corner.lineToPoint(Point(10, 0));
    corner.lineToPoint(Point(10, 10));
    corner.setLineWidth(2);
    // The stroke reaches 1 below the first leg and 1 to the right of the second, so x runs from 0
    // to 11 and y from -1 to 10. The open ends add nothing.
    EXPECT_EQ(strokedBounds(corner), Rect(0, -1, 11, 11));
}

TEST(Area, SignFollowsTheTurningAndCurvesCountTheirControlPolygon)
{
    const BezierPath ccw = BezierPath::bezierPathWithRect(Rect(0, 0, 1, 1));
    // The sign is the reverse of the usual mathematical one: counter-clockwise with y up is
    // negative, clockwise positive. Code that reads the turning from this value depends on that.
    EXPECT_FLOAT_EQ(area(ccw), -1);
    BezierPath cw;
    cw.moveToPoint(Point(0, 0));
    cw.lineToPoint(Point(0, 1));
    cw.lineToPoint(Point(1, 1));
    cw.lineToPoint(Point(1, 0));
    cw.closePath();
    EXPECT_FLOAT_EQ(area(cw), 1);
    EXPECT_EQ(area(BezierPath()), 0);
    // A curve whose control polygon is the square's other three sides.
    BezierPath curve;
    curve.moveToPoint(Point(0, 0));
    // The end point comes first in this call, then the two controls. The polygon is therefore
    // (0,0), (2,0), (2,2), (0,2), a counter-clockwise square of side 2.
    curve.curveToPoint(Point(0, 2), Point(2, 0), Point(2, 2));
    curve.closePath();
    // The result is the area of the control polygon, 2 * 2 = 4, not that of the curve, which
    // encloses only 2.4 with its chord. Treat the magnitude as approximate for curved paths and
    // the sign as the turning.
    EXPECT_FLOAT_EQ(area(curve), -4);
}

// Pixels of a one-point line stroked crisp in a bitmap of `scale` pixels per point.
QImage crispLine(Point from, Point to, double scale)
{
    auto bitmap = platform::BitmapContext::create(int(20 * scale), int(20 * scale), scale);
    // The line function takes no context and draws into the current one, so the bitmap has to be
    // made current first. The scope is declared after the bitmap and thus ends before the bitmap
    // is destroyed.
    platform::GraphicsContext::CurrentScope scope(bitmap.get());
    bitmap->setStrokeColor({0, 0, 0, 1});
    strokeSharpLineFromPoint(from, to);
    // The copy owns its pixels and stays valid once the bitmap goes away at the end of this
    // function.
    return bitmap->image().copy();
}

TEST(CrispLines, CoverWholeDevicePixels)
{
    // The same positions in points must hold at both scales. At 2 a one-point line is two pixels
    // wide, so columns 20 and 21 are filled instead of column 10 alone.
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // x = 10.2 is stroked at 10.5: the column of pixels from 10 to 11 points.
        const QImage vertical = crispLine(Point(10.2, 2), Point(10.2, 18), scale);
        // A row through the middle of the line, which runs from y 2 to 18, keeps its ends out of
        // the check.
        const int y = int(10 * scale);
        for (int x = 0; x < vertical.width(); ++x) {
            const bool inside = x >= int(10 * scale) && x < int(11 * scale);
            // Only 255 or 0 will do. A line centred at 10.2 would spread over two columns at scale
            // 1 and leave partial alpha in both.
            EXPECT_EQ(qAlpha(vertical.pixel(x, y)), inside ? 255 : 0) << "x " << x;
        }
        // y = 4.7 is stroked at 5.5 (y up: rows counted from the bottom).
        const QImage horizontal = crispLine(Point(2, 4.7), Point(18, 4.7), scale);
        const int x = int(10 * scale);
        for (int row = 0; row < horizontal.height(); ++row) {
            // Image rows count from the top, so this turns the row's centre into points from the
            // bottom. At scale 1, row 14 of 20 gives 20 - 14 - 0.5 = 5.5, the one row expected to
            // be filled.
            const double yUp = (horizontal.height() - row - 0.5) / scale;
            EXPECT_EQ(qAlpha(horizontal.pixel(x, row)), yUp > 5 && yUp < 6 ? 255 : 0) << "row " << row;
        }
    }
    // Round half away from zero: -0.5 becomes -1, plus 0.5; a slanted line keeps its points.
    const QImage edge = crispLine(Point(-0.5, 0), Point(-0.5, 20), 1);
    // Stroked at x -0.5 the line covers -1 to 0, just left of the bitmap. Had -0.5 been rounded up
    // to 0, it would lie at 0.5 and fill this column.
    EXPECT_EQ(qAlpha(edge.pixel(0, 10)), 0);
    const QImage slanted = crispLine(Point(2.2, 2), Point(12.2, 18), 1);
    // Counts pixels that are neither clear nor opaque, which the antialiased edges of a slanted
    // line produce and the snapped lines above must not.
    int partial = 0;
    for (int row = 0; row < slanted.height(); ++row)
        for (int col = 0; col < slanted.width(); ++col)
            partial += qAlpha(slanted.pixel(col, row)) > 0 && qAlpha(slanted.pixel(col, row)) < 255 ? 1 : 0;
    EXPECT_GT(partial, 0);
}

TEST(Curves, ThroughAMiddlePointAndQuadratics)
{
    const Point from(0, 0), to(100, 0), mid(50, 30);
    const BezierPath path = bezierPathWithCurveFromPoint(from, to, mid);
    // Must hold before the curve is read by index: one move to the start, then a single cubic.
    ASSERT_EQ(path.elementCount(), 2u);
    const auto& c = path.elements()[1].points;
    // The cubic at t = 0.5, within what 0.33/0.66 in place of thirds allows.
    const Point half((from.x + 3 * c[0].x + 3 * c[1].x + c[2].x) / 8, (from.y + 3 * c[0].y + 3 * c[1].y + c[2].y) / 8);
    // Taking the controls at x 33 and 66, the curve's middle is (3 * 33 + 3 * 66 + 100) / 8 =
    // 49.625, not quite 50, hence the wide tolerance in x.
    EXPECT_NEAR(half.x, 50, 1.0);
    // Both ends lie at y 0, so the height comes from the controls alone: their y values must add
    // up to 30 * 8 / 3 = 80.
    EXPECT_NEAR(half.y, 30, 1e-4);
    EXPECT_FLOAT_EQ(float(c[0].x), 0.33f * 100);
    EXPECT_EQ(c[2], to);

    BezierPath quadratic;
    quadratic.moveToPoint(Point(10, 10));
    // The end point comes before the control. Written as a cubic, the controls sit two thirds of
    // the way from each end to (40, 70), at (30, 50) and (50, 50).
    quadraticCurveToPoint(quadratic, Point(70, 10), Point(40, 70));
    const auto& q = quadratic.elements()[1].points;
    Point control(-1, -1);
    // The single control is recovered from either side: (3 * 30 - 10) / 2 = 40 and (3 * 50 - 10) /
    // 2 = 70 from the start, with the same result from the end.
    EXPECT_TRUE(controlPointsAreQudraticFrom(Point(10, 10), Point(70, 10), q[0], q[1], &control));
    EXPECT_NEAR(control.x, 40, 1e-9);
    EXPECT_NEAR(control.y, 70, 1e-9);
    // Moving one control by 1 makes the two sides disagree about the common control point, so the
    // cubic is no longer a quadratic.
    EXPECT_FALSE(controlPointsAreQudraticFrom(Point(10, 10), Point(70, 10), Point(q[0].x + 1, q[0].y), q[1], &control));
    // On failure the output is overwritten with zero, not left as it was, so callers have to go by
    // the returned value.
    EXPECT_EQ(control, Point(0, 0));
}

TEST(Flip, MirrorsWithinTheRectangle)
{
    BezierPath path;
    path.moveToPoint(Point(1, 2));
    path.lineToPoint(Point(4, 9));
    flipWithinRect(path, Rect(0, 10, 5, 20));   // y becomes 2 * 10 + 20 - y
    // The path is changed in place and only in y: 40 - 2 = 38 and, for the other end, 40 - 9 = 31.
    EXPECT_EQ(path.elements()[0].points[0], Point(1, 38));
    EXPECT_EQ(path.elements()[1].points[0], Point(4, 31));
    // The bounds now run from y 31 to 38, so y becomes 31 + 38 - y = 69 - y.
    flip(path);   // within its own bounds: the two ends change places in y
    EXPECT_EQ(path.elements()[0].points[0], Point(1, 31));
    EXPECT_EQ(path.elements()[1].points[0], Point(4, 38));
}

// The platform path's elements as the vector path's, for comparison.
std::vector<std::pair<Type, std::array<Point, 3>>> elementsOf(const ZVBezierPath& vector)
{
    // Point slots an element does not use are filled with default points, so that whole arrays can
    // be compared without leftovers causing a difference.
    std::vector<std::pair<Type, std::array<Point, 3>>> out;
    for (std::uint64_t i = 0; i < vector.elementCount(); ++i) {
        Point p[3];
        const auto type = vector.elementAtIndex(i, p);
        if (type == ZVCurveToBezierPathElement)
            out.push_back({Type::CurveTo, {p[0], p[1], p[2]}});
        else if (type == ZVClosePathBezierPathElement)
            out.push_back({Type::Close, {}});
        else
            out.push_back({type == ZVMoveToBezierPathElement ? Type::MoveTo : Type::LineTo, {p[0], Point(), Point()}});
    }
    return out;
}

// The counterpart for the platform path. It copies only the points that belong to the element's
// kind, so both overloads give the same form and can be compared with ==.
std::vector<std::pair<Type, std::array<Point, 3>>> elementsOf(const BezierPath& path)
{
    std::vector<std::pair<Type, std::array<Point, 3>>> out;
    for (const auto& e : path.elements()) {
        if (e.type == Type::CurveTo)
            out.push_back({e.type, e.points});
        else if (e.type == Type::Close)
            out.push_back({e.type, {}});
        else
            out.push_back({e.type, {e.points[0], Point(), Point()}});
    }
    return out;
}

TEST(ConvenienceShapes, AreTheVectorPathShapesPointForPoint)
{
    const Rect r(5, 10, 80, 50);
    // Each row pairs two functions of the same name: the unqualified call takes the platform
    // version, the qualified one the vector version. A new shape is covered by adding a row with
    // equal arguments on both sides.
    const struct {
        const char* name;
        std::function<BezierPath()> platformShape;
        std::function<std::shared_ptr<ZVBezierPath>()> vectorShape;
    } shapes[] = {
        {"InsetRoundedRect", [&] { return bezierPathWithInsetRoundedRect(r, 6); }, [&] { return ZVGraphicsKit::bezierPathWithInsetRoundedRect(r, 6); }},
        {"BeveledRect", [&] { return bezierPathWithBeveledRect(r, 6); }, [&] { return ZVGraphicsKit::bezierPathWithBeveledRect(r, 6); }},
        {"SkewedRect", [&] { return bezierPathWithSkewedRect(r, 6); }, [&] { return ZVGraphicsKit::bezierPathWithSkewedRect(r, 6); }},
        {"TwistedRect", [&] { return bezierPathWithTwistedRect(r, 6); }, [&] { return ZVGraphicsKit::bezierPathWithTwistedRect(r, 6); }},
        {"InsetSquareRect", [&] { return bezierPathWithInsetSquareRect(r, 6); }, [&] { return ZVGraphicsKit::bezierPathWithInsetSquareRect(r, 6); }},
        {"DiamondInRect", [&] { return bezierPathWithDiamondInRect(r); }, [&] { return ZVGraphicsKit::bezierPathWithDiamondInRect(r); }},
        {"TriangleInRect", [&] { return bezierPathWithTriangleInRect(r); }, [&] { return ZVGraphicsKit::bezierPathWithTriangleInRect(r); }},
        {"RightTriangleInRect", [&] { return bezierPathWithRightTriangleInRect(r); }, [&] { return ZVGraphicsKit::bezierPathWithRightTriangleInRect(r); }},
        {"ArrowInRect", [&] { return bezierPathWithArrowInRect(r, platform::Size(10, 12)); }, [&] { return ZVGraphicsKit::bezierPathWithArrowInRect(r, platform::Size(10, 12)); }},
        {"ArrowheadInRect", [&] { return bezierPathWithArrowheadInRect(r, 9); }, [&] { return ZVGraphicsKit::bezierPathWithArrowheadInRect(r, 9); }},
        {"DoubleArrowInRect", [&] { return bezierPathWithDoubleArrowInRect(r, platform::Size(10, 12)); }, [&] { return ZVGraphicsKit::bezierPathWithDoubleArrowInRect(r, platform::Size(10, 12)); }},
        {"StarInRect", [&] { return bezierPathWithStarInRect(r, 40, 7); }, [&] { return ZVGraphicsKit::bezierPathWithStarInRect(r, 40, 7); }},
        {"CogInRect", [&] { return bezierPathWithCogInRect(r, 25, 9); }, [&] { return ZVGraphicsKit::bezierPathWithCogInRect(r, 25, 9); }},
        {"PolygonInRect", [&] { return bezierPathWithPolygonInRect(r, 6); }, [&] { return ZVGraphicsKit::bezierPathWithPolygonInRect(r, 6); }},
        {"ArcInRect", [&] { return bezierPathWithArcInRect(r); }, [&] { return ZVGraphicsKit::bezierPathWithArcInRect(r); }},
        {"SemiOvalInRect", [&] { return bezierPathWithSemiOvalInRect(r); }, [&] { return ZVGraphicsKit::bezierPathWithSemiOvalInRect(r); }},
        {"BulgingRect", [&] { return bezierPathWithBulgingRect(r, 0.3f); }, [&] { return ZVGraphicsKit::bezierPathWithBulgingRect(r, 0.3f); }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const BezierPath platformPath = shape.platformShape();
        // Two empty paths would compare equal, so the shape must have elements before the
        // comparison means anything.
        EXPECT_FALSE(platformPath.isEmpty());
        // Compared exactly, with no tolerance. Both versions must yield the same elements in the
        // same order, down to the last bit of rounding, so a change to the arithmetic of one has
        // to be made in the other.
        EXPECT_EQ(elementsOf(platformPath), elementsOf(*shape.vectorShape()));
    }
    // Appended to a path that already has a subpath, as the vector path appends it.
    BezierPath platformPath = BezierPath::bezierPathWithRect(Rect(0, 0, 3, 3));
    // The earlier rectangle must survive in front of the arc, and the arc must join or start a
    // subpath in the same way in both versions.
    appendBezierPathWithArcInRect(platformPath, r);
    auto vector = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 3, 3));
    ZVGraphicsKit::appendBezierPathWithArcInRect(*vector, r);
    EXPECT_EQ(elementsOf(platformPath), elementsOf(*vector));
}

TEST(TextForm, IsTheVectorPathsAndReadsBack)
{
    BezierPath path;
    path.moveToPoint(Point(1.5, -2));
    path.lineToPoint(Point(10, 20.25));
    // The call takes the end point first, but the text puts the controls first and the end last,
    // so (0.1, 0.2) appears at the end of the C command.
    path.curveToPoint(Point(0.1, 0.2), Point(3, 4), Point(5, 6));
    path.closePath();
    const QString text = NSStringFromBezierPath(path);
    // Six decimals for every number and a space after every command, the last included. Text
    // compared or stored elsewhere must keep that trailing space.
    EXPECT_EQ(text, QStringLiteral("M 1.500000 -2.000000 L 10.000000 20.250000 C 3.000000 4.000000 5.000000 6.000000 "
                                   "0.100000 0.200000 Z "));
    const BezierPath back = NSBezierPathFromString(text);
    ASSERT_EQ(back.elementCount(), path.elementCount());
    EXPECT_EQ(typesOf(back), typesOf(path));
    // The numbers are read as floats and then widened, so 0.1 comes back as the double nearest to
    // 0.1f and would not equal 0.1. Values such as 20.25 survive unchanged.
    EXPECT_EQ(back.elements()[2].points[2], Point(double(0.1f), double(0.2f)));   // single precision
    EXPECT_EQ(NSStringFromBezierPath(BezierPath()), QString());
    EXPECT_TRUE(NSBezierPathFromString(QString()).isEmpty());
    // Relative commands and junk, as the vector path reads them.
    const BezierPath relative = NSBezierPathFromString(QStringLiteral("M 10 10 l 5 0 ? l 0 5 z"));
    // The question mark is skipped and the commands after it are still read, so junk in the text
    // loses neither the second line nor the close.
    EXPECT_EQ(typesOf(relative), (std::vector<Type>{Type::MoveTo, Type::LineTo, Type::LineTo, Type::Close}));
    // Each relative step starts from the current point: (10, 10) plus (5, 0) is (15, 10), and plus
    // (0, 5) is (15, 15).
    EXPECT_EQ(relative.elements()[2].points[0], Point(15, 15));
}

}  // namespace
