/*
 * Builds, measures, transforms and flattens paths kept as one list of elements. The shapes are
 * made with moveTo, lineTo, curveTo and closeSubpath, which append elements and update
 * m_subpathStart and m_open. Those two decide where a line or curve begins when no subpath is
 * open, and an explicit MoveTo is then stored for it. Flattening sends curves through
 * flattenCubic; stroking hands the path to PathStroker, which flattens with the same function.
 */
#include <Platform/Graphics/Path.h>
#include <Platform/Graphics/PathStroker.h>

#include <Platform/Core/CubicExtrema.h>
#include <Platform/Core/PointMath.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Magic number for a quarter circle of four cubic curves.
constexpr double kKappa = 0.5522847498307936;

}  // namespace

double Path::sanitizedTolerance(double tolerance)
{
    // The lower limit keeps a tiny tolerance from asking for huge numbers of lines: 1e-6 becomes
    // 1e-4, while zero, negative, infinite and NaN values become 0.1.
    return (std::isfinite(tolerance) && tolerance > 0) ? std::max(tolerance, 1e-4) : 0.1;
}

Path Path::rect(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ellipse(const Rect& r)
{
    Path p;
    p.addEllipse(r);
    return p;
}

void Path::moveTo(Point p)
{
    m_elements.push_back({ElementType::MoveTo, {p, Point(), Point()}});
    m_subpathStart = p;
    m_open = true;
}

void Path::lineTo(Point p)
{
    // After closing a subpath that began at (0, 0), a line to (5, 5) stores a MoveTo (0, 0) first.
    // With no earlier subpath the move goes to p itself, which leaves a line without length.
    if (!m_open)
        moveTo(m_subpathStart.value_or(p));
    m_elements.push_back({ElementType::LineTo, {p, Point(), Point()}});
}

void Path::curveTo(Point control1, Point control2, Point end)
{
    if (!m_open)
        moveTo(m_subpathStart.value_or(control1));
    m_elements.push_back({ElementType::CurveTo, {control1, control2, end}});
}

void Path::closeSubpath()
{
    if (!m_open)
        return;
    m_elements.push_back({ElementType::Close, {}});
    // m_subpathStart stays set, because the next lineTo or curveTo starts there and currentPoint
    // returns it after a close.
    m_open = false;
}

void Path::addRect(const Rect& r)
{
    if (r.isNull())
        return;
    // Standardizing first gives the corners the same order, and so the same orientation, for a
    // rectangle with negative sizes.
    const Rect s = r.standardized();
    moveTo({s.minX(), s.minY()});
    lineTo({s.maxX(), s.minY()});
    lineTo({s.maxX(), s.maxY()});
    lineTo({s.minX(), s.maxY()});
    closeSubpath();
}

void Path::addEllipse(const Rect& r)
{
    if (r.isNull())
        return;
    const Rect s = r.standardized();
    const double cx = s.midX(), cy = s.midY();
    const double rx = s.width() / 2, ry = s.height() / 2;
    // Distance of the control points from the ends of each quarter. For a 20 by 20 box at the
    // origin it is about 5.52: the first curve leaves (20, 10) with controls (20, 15.52) and
    // (15.52, 20) and ends at (10, 20).
    const double kx = rx * kKappa, ky = ry * kKappa;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    closeSubpath();
}

void Path::addPath(const Path& other)
{
    for (const Element& e : other.m_elements) {
        switch (e.type) {
        case ElementType::MoveTo: moveTo(e.points[0]); break;
        case ElementType::LineTo: lineTo(e.points[0]); break;
        case ElementType::CurveTo: curveTo(e.points[0], e.points[1], e.points[2]); break;
        case ElementType::Close: closeSubpath(); break;
        }
    }
}

std::optional<Point> Path::currentPoint() const
{
    if (m_elements.empty())
        return std::nullopt;
    const Element& last = m_elements.back();
    switch (last.type) {
    case ElementType::MoveTo:
    case ElementType::LineTo: return last.points[0];
    case ElementType::CurveTo: return last.points[2];
    case ElementType::Close: return m_subpathStart;
    }
    return std::nullopt;
}

Rect Path::boundingBox() const
{
    if (m_elements.empty())
        return Rect::null();
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // A NaN coordinate compares false and leaves the bounds as they are; isFinite is the test for
    // such points.
    auto add = [&](Point p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    Point current;
    for (const Element& e : m_elements) {
        switch (e.type) {
        case ElementType::MoveTo:
        case ElementType::LineTo:
            add(e.points[0]);
            current = e.points[0];
            break;
        case ElementType::CurveTo: {
            const Point p0 = current, p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
            Point low, high;
            // Each axis is measured by itself, so low and high are corners of the curve's box and
            // need not lie on the curve.
            pointmath::cubicRange(p0.x, p1.x, p2.x, p3.x, &low.x, &high.x);
            pointmath::cubicRange(p0.y, p1.y, p2.y, p3.y, &low.y, &high.y);
            add(low);
            add(high);
            current = p3;
            break;
        }
        // The closing line joins points already counted. `current` can stay as it is, since
        // whatever is added after a close begins with a MoveTo.
        case ElementType::Close: break;
        }
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool Path::isFinite() const
{
    for (const Element& e : m_elements) {
        // Only the points that the element type uses are checked.
        const int n = e.type == ElementType::CurveTo ? 3 : (e.type == ElementType::Close ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            if (!std::isfinite(e.points[i].x) || !std::isfinite(e.points[i].y))
                return false;
        }
    }
    return true;
}

// An affine transform of the control points gives exactly the transformed curve, so curves stay
// curves.
Path Path::transformed(const AffineTransform& t) const
{
    Path out = *this;
    for (Element& e : out.m_elements) {
        for (Point& p : e.points)
            p = t.apply(p);
    }
    // The start has to move too, or a line added after a close would begin at the old place.
    if (out.m_subpathStart)
        out.m_subpathStart = t.apply(*out.m_subpathStart);
    return out;
}

Path Path::flattened(double tolerance) const
{
    // flattenCubic divides by the tolerance without checking it, so it is made usable here.
    tolerance = sanitizedTolerance(tolerance);
    Path out;
    Point current;
    for (const Element& e : m_elements) {
        switch (e.type) {
        case ElementType::MoveTo:
            out.moveTo(e.points[0]);
            current = e.points[0];
            break;
        case ElementType::LineTo:
            out.lineTo(e.points[0]);
            current = e.points[0];
            break;
        case ElementType::CurveTo: {
            std::vector<Point> points;
            // The points leave out the curve's start, which is already the last point of `out`.
            flattenCubic(current, e.points[0], e.points[1], e.points[2], tolerance, points);
            for (Point p : points)
                out.lineTo(p);
            current = e.points[2];
            break;
        }
        case ElementType::Close:
            out.closeSubpath();
            if (out.m_subpathStart)
                current = *out.m_subpathStart;
            break;
        }
    }
    return out;
}

void Path::flattenCubic(Point p0, Point p1, Point p2, Point p3, double tolerance, std::vector<Point>& out)
{
    // The chords of n equal steps stay within |B''|max / (8 n²) of the curve, and
    // |B''| is at most 6 times the largest second difference of the control points.
    const double ddx = std::max(std::fabs(p0.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
    const double ddy = std::max(std::fabs(p0.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
    const double dd = 6 * pointmath::length(Point(ddx, ddy));
    // For controls (0, 0), (0, 10), (10, 10), (10, 0) both differences are 10, so dd is about
    // 84.9; with a tolerance of 0.1 the root of 84.9 / 0.8 is about 10.3, which gives 11 steps.
    const double steps = std::ceil(std::sqrt(dd / (8 * tolerance)));
    // Clamped before the conversion: a huge curve's count does not fit an int.
    const int n = std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 1.0, 1000.0)) : 1;
    for (int i = 1; i < n; ++i)
        out.push_back(pointmath::cubicPoint(p0, p1, p2, p3, double(i) / n));
    // The end is added as given, not computed, so the next element joins it without rounding
    // error. A straight curve with evenly spaced controls has n = 1 and yields this point alone.
    out.push_back(p3);
}

Path Path::strokedOutline(const StrokeStyle& style, double tolerance) const
{
    // PathStroker takes the tolerance as it comes, hence the check here. A line width that is
    // zero, negative or not finite gives an empty path.
    return PathStroker(style, sanitizedTolerance(tolerance)).outline(*this);
}

}  // namespace platform
