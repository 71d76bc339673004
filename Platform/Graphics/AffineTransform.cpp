/*
 * Builds, combines, inverts and applies 2D affine transforms held as six doubles. Nothing here
 * changes the object it is called on; results are new values, and a failed inversion is an empty
 * optional.
 */
#include <Platform/Graphics/AffineTransform.h>

#include <algorithm>
#include <cmath>

namespace platform {

// A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to (0, 1).
AffineTransform AffineTransform::rotation(double radians)
{
    const double s = std::sin(radians);
    const double co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
}

// Order matters: scale(2, 2).concat(translation(10, 0)) takes x = 1 to 12, the reverse order takes
// it to 22.
AffineTransform AffineTransform::concat(const AffineTransform& n) const
{
    return {a * n.a + b * n.c,
            a * n.b + b * n.d,
            c * n.a + d * n.c,
            c * n.b + d * n.d,
            tx * n.a + ty * n.c + n.tx,
            tx * n.b + ty * n.d + n.ty};
}

bool AffineTransform::isFinite() const
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx)
        && std::isfinite(ty);
}

bool AffineTransform::isInvertible() const
{
    return inverted().has_value();
}

std::optional<AffineTransform> AffineTransform::inverted() const
{
    const double det = determinant();
    if (!isFinite() || det == 0 || !std::isfinite(det))
        return std::nullopt;
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    const AffineTransform inverse(ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id));
    // Dividing by a tiny determinant can overflow, so a non-zero determinant alone does not prove
    // that a usable inverse exists.
    if (!inverse.isFinite())
        return std::nullopt;
    return inverse;
}

Rect AffineTransform::applyToRect(const Rect& r) const
{
    if (r.isNull())
        return r;
    const Rect s = r.standardized();
    // Under rotation or skew any corner can become an extreme, so all four are transformed.
    const Point corners[4] = {apply({s.minX(), s.minY()}), apply({s.maxX(), s.minY()}),
                              apply({s.maxX(), s.maxY()}), apply({s.minX(), s.maxY()})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace platform
