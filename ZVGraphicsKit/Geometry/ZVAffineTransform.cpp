/*
 * Builds, combines and applies two-dimensional affine transforms, all held in the single matrix
 * _transformStruct. The factories chain appendTransform, whose argument acts after what is already
 * there, so the order of those calls decides the result. Translating, rotating, scaling,
 * inverting, appending and prepending replace the matrix in place, whereas the methods that map
 * points, sizes, rectangles and paths leave it alone and return new values.
 */
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Core/NumberText.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Core/SystemLog.h>

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

ZVAffineTransformStruct translation(double tx, double ty)
{
    return platform::AffineTransform::translation(tx, ty);
}

ZVAffineTransformStruct scaling(double sx, double sy)
{
    return platform::AffineTransform::scale(sx, sy);
}

QString fixed(double v)
{
    return platform::numbertext::fixedString(v);
}

}  // namespace

ZVAffineTransform ZVAffineTransform::transformToScaleXBy(float sx, float sy, Point p)
{
    // Moves p to the origin, scales there and moves back, so p itself stays fixed. Scaling x by 2
    // about 10 takes 13 to 3, then 6, then 16.
    ZVAffineTransform result(translation(-p.x, -p.y));
    result.appendTransform(ZVAffineTransform(scaling(sx, sy)));
    result.appendTransform(ZVAffineTransform(translation(p.x, p.y)));
    return result;
}

ZVAffineTransform ZVAffineTransform::transformToRotateByDegrees(float degrees, Point p)
{
    // The turn is built on its own and then appended, so that it falls between the two shifts and
    // pivots on p.
    ZVAffineTransform rotation;
    rotation.rotateByDegrees(degrees);
    ZVAffineTransform result(translation(-p.x, -p.y));
    result.appendTransform(rotation);
    result.appendTransform(ZVAffineTransform(translation(p.x, p.y)));
    return result;
}

ZVAffineTransform ZVAffineTransform::transformFromRect(const Rect& r1, const Rect& r2)
{
    const Point from = ZVCenterOfRect(r1), to = ZVCenterOfRect(r2);
    // A side of zero length has no ratio, so its scale stays 1 and only the centre is moved.
    const double sx = r1.size.width != 0 ? r2.size.width / r1.size.width : 1;
    const double sy = r1.size.height != 0 ? r2.size.height / r1.size.height : 1;
    // Maps centre to centre. From (0, 0, 10, 20) to (100, 100, 20, 20) the scales are 2 and 1, and
    // the corner (0, 0) goes to (-5, -10), (-10, -10) and finally (100, 100).
    ZVAffineTransform result(translation(-from.x, -from.y));
    result.appendTransform(ZVAffineTransform(scaling(sx, sy)));
    result.appendTransform(ZVAffineTransform(translation(to.x, to.y)));
    return result;
}

void ZVAffineTransform::translateXBy(double tx, double ty)
{
    _transformStruct = _transformStruct.translated(tx, ty);
}

void ZVAffineTransform::rotateByDegrees(double degrees)
{
    // The angle is narrowed to single precision, so a quarter turn is only close to pi / 2. Do not
    // expect exact zeros in the matrix afterwards.
    rotateByRadians(float(degrees * 0.017453292519943295));
}

void ZVAffineTransform::rotateByRadians(double radians)
{
    _transformStruct = _transformStruct.rotated(radians);
}

void ZVAffineTransform::scaleBy(double factor)
{
    scaleXBy(factor, factor);
}

void ZVAffineTransform::scaleXBy(double sx, double sy)
{
    _transformStruct = _transformStruct.scaled(sx, sy);
}

void ZVAffineTransform::invert()
{
    // When there is no inverse the matrix stays as it was, and the caller gets no sign of it.
    if (const std::optional<ZVAffineTransformStruct> inverse = _transformStruct.inverted())
        _transformStruct = *inverse;
}

void ZVAffineTransform::concat() const
{
    // Changes the context's matrix, not this object, and does nothing without a current context.
    // The change stays until the caller restores the context's state.
    if (platform::GraphicsContext* context = ZVGetCurrentGraphicsContext())
        context->concatCTM(_transformStruct);
}

void ZVAffineTransform::appendTransform(const ZVAffineTransform& other)
{
    // The other transform acts last. Appending a shift of 10 to a scale of 2 takes 3 to 16, while
    // prepending it takes 3 to 26.
    _transformStruct = _transformStruct.concat(other._transformStruct);
}

void ZVAffineTransform::prependTransform(const ZVAffineTransform& other)
{
    _transformStruct = other._transformStruct.concat(_transformStruct);
}

Point ZVAffineTransform::transformPoint(Point p) const
{
    const ZVAffineTransformStruct& m = _transformStruct;
    return Point(m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty);
}

Size ZVAffineTransform::transformSize(Size s) const
{
    const ZVAffineTransformStruct& m = _transformStruct;
    // The translation is left out because a size has no position. Signs are kept, so a vertical
    // flip turns a height of 20 into -20.
    return Size(m.a * s.width + m.c * s.height, m.b * s.width + m.d * s.height);
}

Rect ZVAffineTransform::transformRect(const Rect& r) const
{
    // While edges stay parallel to the axes, the midpoints of the four sides reach the same
    // extremes as the corners. Taking minima and maxima keeps the width and height from going
    // negative when the transform mirrors.
    const Point midpoints[4] = {
        Point(r.minX(), r.midY()), Point(r.maxX(), r.midY()), Point(r.midX(), r.maxY()), Point(r.midX(), r.minY()),
    };
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (Point midpoint : midpoints) {
        const Point p = transformPoint(midpoint);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // The edges are rounded to single precision before the size is taken, so large coordinates
    // lose their fine digits.
    const float x0 = float(minX), y0 = float(minY), x1 = float(maxX), y1 = float(maxY);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::shared_ptr<ZVBezierPath> ZVAffineTransform::transformBezierPath(const ZVBezierPath& path) const
{
    // The transform is applied to a copy, since the path passed in is const and must keep its
    // geometry.
    std::shared_ptr<ZVBezierPath> result = platform::copyOf(path);
    result->transformUsingAffineTransform(*this);
    return result;
}

void ZVAffineTransform::dump() const
{
    const ZVAffineTransformStruct& m = _transformStruct;
    platform::systemLog(QStringLiteral("transform dump:"));
    platform::systemLog(QStringLiteral("m11: %1 m12: %2").arg(fixed(m.a), fixed(m.b)));
    platform::systemLog(QStringLiteral("m21: %1 m22: %2").arg(fixed(m.c), fixed(m.d)));
    platform::systemLog(QStringLiteral("tX: %1 tY: %2").arg(fixed(m.tx), fixed(m.ty)));
}
