/*
 * Builds and measures bezier paths on top of the platform's path class. The rounded rectangle is
 * assembled as a separate outline and then appended, while the curve helpers compute two cubic
 * control points from the path's current point, so that point must be set before they are called.
 * The quadratic test runs the arithmetic of the quadratic curve backwards. Stroked bounds go
 * through the drawing-context path, and the signed area is summed over the control points without
 * flattening curves.
 */
#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVPathArcs.h>

#include <cmath>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace ZVAppKit {

namespace {

// Flattening of curves before stroking: far below a device pixel at any zoom the
// kit's chrome is drawn at.
constexpr double kStrokeTolerance = 0.01;

}  // namespace

std::optional<platform::Path> quartzPath(const BezierPath& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return path.path();
}

Rect strokedBounds(const BezierPath& path)
{
    if (path.isEmpty())
        return platform::RectZero;
    const Rect points = path.controlPointBounds();
    if (points.size.width == 0 && points.size.height == 0)
        return platform::RectZero;
    // Holds a value here, because the empty path has already returned above.
    const std::optional<platform::Path> elements = quartzPath(path);
    const platform::Path outline = elements->strokedOutline(path.strokeStyle(), kStrokeTolerance);
    return outline.isEmpty() ? platform::RectZero : outline.boundingBox();
}

void appendBezierPathWithRoundedRect(BezierPath& path, const Rect& rect, float radius)
{
    const double r = radius;
    const double minX = rect.origin.x, minY = rect.origin.y;
    const double maxX = minX + rect.size.width, maxY = minY + rect.size.height;
    const double innerMinX = minX + r, innerMinY = minY + r;
    // Equals maxY - r: with minY 0, height 100 and r 10 it is 10 + 100 - 20 = 90.
    const double innerMaxY = innerMinY + rect.size.height - 2 * r;
    platform::Path outline;
    outline.moveTo(Point(innerMinX, minY));
    // Each call names the corner itself and then a point on the side that leaves it, which gives
    // the arc its two tangents. No lineTo is issued for the straight sides.
    ZVPathAddArcToPoint(outline, Point(maxX, minY), Point(maxX, innerMaxY), r);
    ZVPathAddArcToPoint(outline, Point(maxX, maxY), Point(innerMinX, maxY), r);
    ZVPathAddArcToPoint(outline, Point(minX, maxY), Point(minX, innerMinY), r);
    ZVPathAddArcToPoint(outline, Point(minX, minY), Point(innerMinX, minY), r);
    outline.closeSubpath();
    path.appendPath(outline);
}

BezierPath bezierPathWithRoundedRect(const Rect& rect, float radius)
{
    BezierPath path;
    appendBezierPathWithRoundedRect(path, rect, radius);
    return path;
}

void appendBezierCurveToPoint(BezierPath& path, Point to, Point midPoint)
{
    const Point p0 = path.currentPoint();
    const float x0 = float(p0.x), y0 = float(p0.y), x3 = float(to.x), y3 = float(to.y);
    // A cubic at its middle is (p0 + 3·c1 + 3·c2 + p3) / 8, so moving both control points by d
    // moves the middle by 0.75·d. Dividing by 0.375 and halving inverts that: from (0, 0) to (100,
    // 0) through (50, 30), dy is 40, and 240 / 8 gives back 30.
    const float dx = (float(midPoint.x) - (x0 + x3) / 2.0f) / 0.375f * 0.5f;
    const float dy = (float(midPoint.y) - (y0 + y3) / 2.0f) / 0.375f * 0.5f;
    const Point c1(x0 + 0.33f * (x3 - x0) + dx, y0 + 0.33f * (y3 - y0) + dy);
    const Point c2(x0 + 0.66f * (x3 - x0) + dx, y0 + 0.66f * (y3 - y0) + dy);
    path.curveToPoint(to, c1, c2);
}

BezierPath bezierPathWithCurveFromPoint(Point from, Point to, Point midPoint)
{
    BezierPath path;
    path.moveToPoint(from);
    appendBezierCurveToPoint(path, to, midPoint);
    return path;
}

void quadraticCurveToPoint(BezierPath& path, Point to, Point controlPoint)
{
    const Point current = path.currentPoint();
    // Raises the degree exactly: each control point lies two thirds of the way from its end point
    // to the quadratic one. With x from 0 to 90 and control 30, c1.x is 20 and c2.x is 50.
    const Point c1(current.x / 3 + 2 * controlPoint.x / 3, current.y / 3 + 2 * controlPoint.y / 3);
    const Point c2(to.x / 3 + 2 * controlPoint.x / 3, to.y / 3 + 2 * controlPoint.y / 3);
    path.curveToPoint(to, c1, c2);
}

bool controlPointsAreQudraticFrom(Point start, Point end, Point cp1, Point cp2, Point* quadraticControlPoint)
{
    if (quadraticControlPoint)
        *quadraticControlPoint = Point();
    // Solves the formulas of quadraticCurveToPoint for the control point, once from each end:
    // cp1.x 20 from start 0 and cp2.x 50 from end 90 both give 30.
    const Point q1((3 * cp1.x - start.x) / 2, (3 * cp1.y - start.y) / 2);
    const Point q2((3 * cp2.x - end.x) / 2, (3 * cp2.y - end.y) / 2);
    if (ZVRoundPoint(Point(q1.x - q2.x, q1.y - q2.y)) != Point(0, 0))
        return false;
    // The estimate from the start is returned as it is, not averaged with the one from the end, so
    // it can differ slightly from the latter.
    if (quadraticControlPoint)
        *quadraticControlPoint = q1;
    return true;
}

void flipWithinRect(BezierPath& path, const Rect& rect)
{
    const double x = rect.origin.x, y = rect.origin.y, h = rect.size.height;
    // The order matters: the rectangle's origin goes to zero, y is negated, then the result is
    // lifted by the height. With minY 10 and height 100, y = 30 becomes 20, -20 and finally 90.
    const platform::AffineTransform flip = platform::AffineTransform::translation(-x, -y)
                                               .concat(platform::AffineTransform::scale(1, -1))
                                               .concat(platform::AffineTransform::translation(x, y + h));
    path.transformUsingAffineTransform(flip);
}

void flip(BezierPath& path)
{
    flipWithinRect(path, path.bounds());
}

float area(const BezierPath& path)
{
    float sum = 0;
    Point start, current;
    auto leg = [&](Point to) {
        // Twice the signed triangle area between the origin and this leg. A counter-clockwise unit
        // square from (0, 0) sums to 0 - 1 - 1 + 0 = -2, hence area -1.
        sum += float(current.y * to.x - current.x * to.y);
        current = to;
    };
    for (const platform::Path::Element& e : path.elements()) {
        switch (e.type) {
        // Starting a subpath adds no leg; it only records the point that a later Close returns to.
        case platform::Path::ElementType::MoveTo: start = current = e.points[0]; break;
        case platform::Path::ElementType::LineTo: leg(e.points[0]); break;
        case platform::Path::ElementType::CurveTo:
            leg(e.points[0]);
            leg(e.points[1]);
            leg(e.points[2]);
            break;
        case platform::Path::ElementType::Close:
            leg(start);
            break;
        }
    }
    return sum / 2;
}

void strokeSharpLineFromPoint(Point from, Point to)
{
    // Tested first, so a line of zero length is shifted in x only. Slanted lines match neither
    // test and keep their coordinates.
    if (from.x == to.x) {
        const double x = std::round(float(from.x)) + 0.5;
        from.x = to.x = x;
    } else if (from.y == to.y) {
        const double y = std::round(float(from.y)) + 0.5;
        from.y = to.y = y;
    }
    BezierPath::strokeLineFromPoint(from, to);
}

}  // namespace ZVAppKit
