/*
 * Does the arithmetic of rectangles and of unsigned ranges. A rectangle may have negative sizes,
 * so the operations work on its edges through minX, maxX and their like, or standardize it first.
 * The null and infinite rectangles are special values that are sorted out before any arithmetic,
 * since their coordinates would spoil the results.
 */
#include <Platform/Core/Geometry.h>

#include <algorithm>
#include <cmath>

namespace platform {

// Only the origin counts: both coordinates must be positive infinity, whatever the size.
bool Rect::isNull() const
{
    return std::isinf(origin.x) && origin.x > 0 && std::isinf(origin.y) && origin.y > 0;
}

bool Rect::isEmpty() const
{
    return isNull() || size.width == 0 || size.height == 0;
}

bool Rect::isInfinite() const
{
    const Rect inf = infinite();
    return origin == inf.origin && size == inf.size;
}

// With a negative width the origin is the right edge: x 10 and width -4 span 6 to 10.
double Rect::minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
double Rect::maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
// Needs no sign check: x 10 and width -4 give 8, the middle of 6 to 10.
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
double Rect::maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
double Rect::midY() const { return origin.y + size.height / 2; }
double Rect::width() const { return std::abs(size.width); }
double Rect::height() const { return std::abs(size.height); }

Rect Rect::standardized() const
{
    if (isNull())
        return *this;
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::integral() const
{
    if (isNull() || isInfinite())
        return *this;
    const Rect s = standardized();
    // Rounds outwards, so the result covers the original: edges 0.5 and 1.7 become 0 and 2.
    const double x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
    const double x1 = std::ceil(s.maxX()), y1 = std::ceil(s.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    Rect s = standardized();
    s.origin.x += dx;
    s.origin.y += dy;
    s.size.width -= 2 * dx;
    s.size.height -= 2 * dy;
    // Insetting a width of 10 by 5 leaves an empty rectangle, by 6 the null one. Negative insets
    // grow it.
    if (s.size.width < 0 || s.size.height < 0)
        return null();
    return s;
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull() || isInfinite())
        return *this;
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::unionWith(const Rect& other) const
{
    // Null is the neutral element here; its infinite origin would otherwise push the far edges to
    // infinity.
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    if (isInfinite() || other.isInfinite())
        return infinite();
    const double x0 = std::min(minX(), other.minX()), y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX()), y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersection(const Rect& other) const
{
    if (isNull() || other.isNull())
        return null();
    if (isInfinite())
        return other.standardized();
    if (other.isInfinite())
        return standardized();
    const double x0 = std::max(minX(), other.minX()), y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX()), y1 = std::min(maxY(), other.maxY());
    // The comparison is strict, so rectangles that share just an edge give a zero-width or
    // zero-height result rather than null. intersects() relies on this to tell touching from
    // overlapping.
    if (x0 > x1 || y0 > y1)
        return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& other) const
{
    const Rect r = intersection(other);
    if (r.isNull())
        return false;
    // Rectangles that only share an edge do not intersect, but an empty rectangle
    // strictly inside another does.
    const bool touchesOnly = (r.size.width == 0 && width() != 0 && other.width() != 0)
        || (r.size.height == 0 && height() != 0 && other.height() != 0);
    return !touchesOnly;
}

bool Rect::contains(Point p) const
{
    if (isNull())
        return false;
    // The far edges are excluded, so a point on the border between two adjacent rectangles belongs
    // to one of them only.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const
{
    if (isNull() || other.isNull())
        return false;
    // Here the far edges are included, so a rectangle contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::isEqual(const Rect& other) const
{
    // Null rectangles are equal whatever their sizes; others compare by the area they cover, not
    // by how it is spelled.
    if (isNull() || other.isNull())
        return isNull() && other.isNull();
    const Rect a = standardized(), b = other.standardized();
    return a.origin == b.origin && a.size == b.size;
}

Range Range::intersection(const Range& other) const
{
    const std::uint64_t lo = std::max(location, other.location);
    const std::uint64_t hi = std::min(max(), other.max());
    // Checked before subtracting, because unsigned hi - lo would wrap around for disjoint ranges.
    if (hi <= lo)
        return Range(0, 0);
    return Range(lo, hi - lo);
}

Range Range::unionWith(const Range& other) const
{
    // Any gap is covered too: 0 to 2 and 5 to 6 give 0 to 6.
    const std::uint64_t lo = std::min(location, other.location);
    const std::uint64_t hi = std::max(max(), other.max());
    return Range(lo, hi - lo);
}

}  // namespace platform
