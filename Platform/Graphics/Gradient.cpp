#include <Platform/Graphics/Gradient.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

double clampOffset(double t) { return std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0); }

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Gradient Gradient::axial(Point start, Point end, std::vector<ColorStop> stops, bool extendStart, bool extendEnd)
{
    Gradient g;
    g.m_type = Type::Axial;
    g.m_start = start;
    g.m_end = end;
    g.setStopsAndExtends(stops, extendStart, extendEnd);
    return g;
}

Gradient Gradient::radial(Point startCenter, double startRadius, Point endCenter, double endRadius,
                          std::vector<ColorStop> stops, bool extendStart, bool extendEnd)
{
    Gradient g;
    g.m_type = Type::Radial;
    g.m_start = startCenter;
    g.m_end = endCenter;
    g.m_startRadius = startRadius;
    g.m_endRadius = endRadius;
    g.setStopsAndExtends(stops, extendStart, extendEnd);
    return g;
}

void Gradient::setStopsAndExtends(const std::vector<ColorStop>& stops, bool extendStart, bool extendEnd)
{
    for (const ColorStop& s : stops)
        addColorStop(s.offset, s.color);
    setExtends(extendStart, extendEnd);
}

void Gradient::addColorStop(double offset, RGBAColor color)
{
    const ColorStop stop{clampOffset(offset), color.clamped()};
    // Sorted by offset, equal offsets in the order of addition.
    auto at = std::upper_bound(m_stops.begin(), m_stops.end(), stop.offset,
                               [](double o, const ColorStop& s) { return o < s.offset; });
    m_stops.insert(at, stop);
}

void Gradient::setExtends(bool start, bool end)
{
    m_extendStart = start;
    m_extendEnd = end;
}

RGBAColor Gradient::colorAt(double t) const
{
    if (m_stops.empty())
        return RGBAColor::clear();
    if (t <= m_stops.front().offset)
        return m_stops.front().color;
    for (std::size_t i = 1; i < m_stops.size(); ++i) {
        const ColorStop& a = m_stops[i - 1];
        const ColorStop& b = m_stops[i];
        if (t <= b.offset) {
            const double span = b.offset - a.offset;
            if (span <= 0)
                return b.color;
            const double f = (t - a.offset) / span;
            return {a.color.r + (b.color.r - a.color.r) * f, a.color.g + (b.color.g - a.color.g) * f,
                    a.color.b + (b.color.b - a.color.b) * f, a.color.a + (b.color.a - a.color.a) * f};
        }
    }
    return m_stops.back().color;
}

cairo_pattern_t* Gradient::createPattern() const
{
    if (m_stops.empty() || !finite(m_start) || !finite(m_end))
        return nullptr;

    Point c0 = m_start, c1 = m_end;
    double r0 = m_startRadius, r1 = m_endRadius;
    std::vector<ColorStop> stops = m_stops;
    bool extendStart = m_extendStart, extendEnd = m_extendEnd;

    if (m_type == Type::Radial) {
        if (!std::isfinite(r0) || !std::isfinite(r1) || (r0 < 0 && r1 < 0))
            return nullptr;
        // cairo and PDF take no negative radius. Where one circle has one, the circles
        // are rebased on the circle of radius 0 between them, with the stops moved to
        // match: the parts of the cone with a negative radius are never painted, so
        // what shows is the same.
        if (r0 < 0 || r1 < 0) {
            const double t0 = r0 / (r0 - r1);   // where the radius passes 0
            const Point cz{c0.x + (c1.x - c0.x) * t0, c0.y + (c1.y - c0.y) * t0};
            const RGBAColor atZero = colorAt(t0);
            std::vector<ColorStop> moved;
            if (r0 < 0) {
                moved.push_back({0, atZero});
                for (const ColorStop& s : m_stops) {
                    if (s.offset > t0)
                        moved.push_back({(s.offset - t0) / (1 - t0), s.color});
                }
                c0 = cz;
                r0 = 0;
                extendStart = false;   // only negative radii lie before the new start
            } else {
                for (const ColorStop& s : m_stops) {
                    if (s.offset < t0)
                        moved.push_back({s.offset / t0, s.color});
                }
                moved.push_back({1, atZero});
                c1 = cz;
                r1 = 0;
                extendEnd = false;
            }
            stops = std::move(moved);
        }
    }

    cairo_pattern_t* pattern = m_type == Type::Axial
        ? cairo_pattern_create_linear(c0.x, c0.y, c1.x, c1.y)
        : cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1);

    // cairo extends both ends or neither. One extended end is an extended pattern whose
    // other end steps to transparent just outside the range.
    auto addStop = [pattern](double offset, const RGBAColor& c) {
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a);
    };
    const bool extend = extendStart || extendEnd;
    if (extend && !extendStart) {
        addStop(0, RGBAColor::clear());
        addStop(0, stops.front().color);
    }
    for (const ColorStop& s : stops)
        addStop(s.offset, s.color);
    if (extend && !extendEnd) {
        addStop(1, stops.back().color);
        addStop(1, RGBAColor::clear());
    }
    cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    return pattern;
}

}  // namespace platform
