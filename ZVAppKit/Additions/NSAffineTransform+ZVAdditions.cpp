/*
 * Builds transforms by chaining simple steps with concat, where the receiver acts on a point
 * before the argument does. Moving the fixed point to the origin first and back last is what keeps
 * it in place.
 */
#include <ZVAppKit/Additions/NSAffineTransform+ZVAdditions.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <algorithm>
#include <cmath>

using platform::AffineTransform;
using platform::Point;

namespace ZVAppKit {

// Scaling by 2 about (10, 0) takes (15, 0) to (5, 0), then (10, 0), then (20, 0).
AffineTransform transformToScaleXBy(float sx, float sy, Point p)
{
    return AffineTransform::translation(-p.x, -p.y)
        .concat(AffineTransform::scale(sx, sy))
        .concat(AffineTransform::translation(p.x, p.y));
}

AffineTransform transformToRotateByDegrees(float degrees, Point p)
{
    return AffineTransform::translation(-p.x, -p.y)
        .concat(AffineTransform::rotation(double(degrees) * M_PI / 180))
        .concat(AffineTransform::translation(p.x, p.y));
}

// Both sides of a are divisors and must not be zero. Mapping a 100 × 50 rectangle onto a 50 × 100
// one scales by 0.5 and 2.
AffineTransform transformFromRect(const platform::Rect& a, const platform::Rect& b)
{
    return AffineTransform::translation(-a.origin.x, -a.origin.y)
        .concat(AffineTransform::scale(b.size.width / a.size.width, b.size.height / a.size.height))
        .concat(AffineTransform::translation(b.origin.x, b.origin.y));
}

platform::Rect transformRect(const AffineTransform& transform, const platform::Rect& rect)
{
    const double minX = rect.origin.x, minY = rect.origin.y;
    const double maxX = minX + rect.size.width, maxY = minY + rect.size.height;
    const double midX = minX + rect.size.width / 2, midY = minY + rect.size.height / 2;
    // A 10 × 10 square turned by 45 degrees gives a box about 7.07 wide, while its corners span
    // 14.14.
    const Point points[] = {transform.apply(Point(minX, midY)), transform.apply(Point(maxX, midY)),
                            transform.apply(Point(midX, maxY)), transform.apply(Point(midX, minY))};
    // Starting from a real point keeps the origin out of the box.
    float lowX = float(points[0].x), lowY = float(points[0].y), highX = lowX, highY = lowY;
    for (const Point& p : points) {
        lowX = std::min(lowX, float(p.x));
        lowY = std::min(lowY, float(p.y));
        highX = std::max(highX, float(p.x));
        highY = std::max(highY, float(p.y));
    }
    return platform::Rect(lowX, lowY, highX - lowX, highY - lowY);
}

void dump(const AffineTransform& t)
{
    ZV_DEBUG(QStringLiteral("transform dump:"));
    ZV_DEBUG(QStringLiteral("m11: %1 m12: %2").arg(t.a, 0, 'f', 6).arg(t.b, 0, 'f', 6));
    ZV_DEBUG(QStringLiteral("m21: %1 m22: %2").arg(t.c, 0, 'f', 6).arg(t.d, 0, 'f', 6));
    ZV_DEBUG(QStringLiteral("tX: %1 tY: %2").arg(t.tx, 0, 'f', 6).arg(t.ty, 0, 'f', 6));
}

}  // namespace ZVAppKit
