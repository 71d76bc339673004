#include <Platform/Graphics/PathStroker.h>

#include <Platform/Core/PointMath.h>

#include <cmath>

namespace platform {

using namespace pointmath;

namespace {

// A zero direction (a segment without length) strokes as if it ran along x.
Point direction(Point from, Point to) { return unit(to - from, Point(1, 0)); }

}  // namespace

PathStroker::PathStroker(const StrokeStyle& style, double tolerance)
    : m_style(style), m_halfWidth(style.lineWidth / 2), m_tolerance(tolerance)
{
    if (!std::isfinite(m_halfWidth) || m_halfWidth < 0)
        m_halfWidth = 0;
    // A dash pattern with a negative or non-finite length, or nothing but zeros, is
    // not a pattern: the stroke is solid, as the context draws it.
    double sum = 0;
    bool valid = !style.dash.empty();
    for (double v : style.dash) {
        if (!std::isfinite(v) || v < 0)
            valid = false;
        sum += v;
    }
    if (valid && sum > 0 && std::isfinite(sum)) {
        m_dash = style.dash;
        if (m_dash.size() % 2 == 1)   // an odd pattern repeats with on and off swapped
            m_dash.insert(m_dash.end(), style.dash.begin(), style.dash.end());
    }
}

Path PathStroker::outline(const Path& path) const
{
    Path out;
    if (m_halfWidth <= 0)
        return out;
    for (const Polyline& line : polylines(path)) {
        if (m_dash.empty()) {
            strokePolyline(line, out);
        } else {
            for (const Polyline& piece : dashed(line))
                strokePolyline(piece, out);
        }
    }
    return out;
}

std::vector<PathStroker::Polyline> PathStroker::polylines(const Path& path) const
{
    std::vector<Polyline> lines;
    Polyline current;
    bool hadSegment = false;

    auto finish = [&](bool closed) {
        if (current.vertices.size() >= 2) {
            current.closed = closed;
            if (closed && current.vertices.front().p == current.vertices.back().p)
                current.vertices.pop_back();
            if (current.vertices.size() >= 2)
                lines.push_back(current);
        } else if (current.vertices.size() == 1 && hadSegment) {
            current.degenerate = true;
            lines.push_back(current);
        }
        current = Polyline();
        hadSegment = false;
    };
    auto append = [&](Point p, bool corner) {
        hadSegment = true;
        if (!current.vertices.empty()) {
            const Point from = current.vertices.back().p;
            if (from == p)
                return;
        }
        current.vertices.push_back({p, corner});
    };

    Point last;
    std::vector<Point> flat;
    for (const Path::Element& e : path.elements()) {
        switch (e.type) {
        case Path::ElementType::MoveTo:
            finish(false);
            current.vertices.push_back({e.points[0], true});
            last = e.points[0];
            break;
        case Path::ElementType::LineTo:
            append(e.points[0], true);
            last = e.points[0];
            break;
        case Path::ElementType::CurveTo: {
            flat.clear();
            Path::flattenCubic(last, e.points[0], e.points[1], e.points[2], m_tolerance, flat);
            for (std::size_t i = 0; i < flat.size(); ++i)
                append(flat[i], i + 1 == flat.size());
            last = e.points[2];
            break;
        }
        case Path::ElementType::Close:
            if (!current.vertices.empty())
                last = current.vertices.front().p;
            finish(true);
            break;
        }
    }
    finish(false);
    return lines;
}

std::vector<PathStroker::Polyline> PathStroker::dashed(const Polyline& line) const
{
    std::vector<Polyline> pieces;
    if (line.degenerate) {
        pieces.push_back(line);
        return pieces;
    }
    double period = 0;
    for (double v : m_dash)
        period += v;

    // Find where the phase puts the start of the path in the pattern.
    double phase = std::fmod(m_style.dashPhase, period);
    if (!std::isfinite(phase))
        phase = 0;
    if (phase < 0)
        phase += period;
    std::size_t index = 0;
    while (phase > 0 && phase >= m_dash[index]) {
        phase -= m_dash[index];
        index = (index + 1) % m_dash.size();
    }
    double remaining = m_dash[index] - phase;
    bool on = index % 2 == 0;

    std::vector<Vertex> points = line.vertices;
    if (line.closed)
        points.push_back({line.vertices.front().p, true});

    auto addDotPiece = [&pieces](Point at, Point dir) {
        Polyline dot;
        dot.vertices.push_back({at, true});
        dot.degenerate = true;
        dot.hasDirection = true;
        dot.direction = dir;
        pieces.push_back(dot);
    };
    // Zero-length dashes right at the start.
    while (on && remaining == 0) {
        addDotPiece(points.front().p, direction(points[0].p, points[1].p));
        on = false;
        index = (index + 1) % m_dash.size();
        remaining = m_dash[index];
        if (remaining == 0) {
            on = true;
            index = (index + 1) % m_dash.size();
            remaining = m_dash[index];
        }
    }

    Polyline piece;
    if (on)
        piece.vertices.push_back({points.front().p, true});
    for (std::size_t i = 1; i < points.size(); ++i) {
        Point from = points[i - 1].p;
        const Point to = points[i].p;
        const Point dir = direction(from, to);
        double segment = distance(to, from);
        while (segment > remaining) {
            from = from + dir * remaining;
            segment -= remaining;
            if (on) {
                piece.vertices.push_back({from, true});
                pieces.push_back(piece);
                piece = Polyline();
            } else {
                piece.vertices.push_back({from, true});
            }
            on = !on;
            index = (index + 1) % m_dash.size();
            remaining = m_dash[index];
            // A zero-length dash is a dot where the caps give it a shape.
            if (on && remaining == 0) {
                addDotPiece(from, dir);
                piece = Polyline();
                on = false;
                index = (index + 1) % m_dash.size();
                remaining = m_dash[index];
            }
        }
        remaining -= segment;
        if (on)
            piece.vertices.push_back(points[i]);
    }
    if (on && piece.vertices.size() >= 2)
        pieces.push_back(piece);
    return pieces;
}

void PathStroker::strokePolyline(const Polyline& line, Path& out) const
{
    if (line.degenerate) {
        // Without a direction a square cap has no orientation and draws nothing, as
        // in cairo's own strokes; a round cap is a dot either way.
        if (line.hasDirection || m_style.cap == LineCap::Round)
            addDot(line.vertices.front().p, line.direction, out);
        return;
    }
    const std::vector<Vertex>& v = line.vertices;
    const std::size_t n = v.size();
    const std::size_t segments = line.closed ? n : n - 1;
    const double h = m_halfWidth;
    for (std::size_t i = 0; i < segments; ++i) {
        const Point a = v[i].p, b = v[(i + 1) % n].p;
        const Point nrm = perpendicular(direction(a, b)) * h;
        addPolygon({a + nrm, a - nrm, b - nrm, b + nrm}, out);
    }
    const std::size_t firstJoin = line.closed ? 0 : 1;
    const std::size_t lastJoin = line.closed ? n : n - 1;
    for (std::size_t i = firstJoin; i < lastJoin; ++i) {
        const Point prev = v[(i + n - 1) % n].p, at = v[i].p, next = v[(i + 1) % n].p;
        addJoin(at, direction(prev, at), direction(at, next), v[i].corner, out);
    }
    if (!line.closed) {
        addCap(v.front().p, direction(v[1].p, v[0].p), out);
        addCap(v.back().p, direction(v[n - 2].p, v[n - 1].p), out);
    }
}

void PathStroker::addJoin(Point at, Point inDir, Point outDir, bool corner, Path& out) const
{
    const double turn = cross(inDir, outDir);
    const double cosTurn = dot(inDir, outDir);
    if (std::fabs(turn) < 1e-12 && cosTurn > 0)
        return;   // straight on: the two quadrilaterals meet exactly
    const double h = m_halfWidth;
    // The outer side of the bend: right of the path for a left turn, left for a right one.
    const double side = turn > 0 ? -1 : 1;
    const Point o1 = at + perpendicular(inDir) * (side * h);
    const Point o2 = at + perpendicular(outDir) * (side * h);

    LineJoin join = m_style.join;
    double limit = m_style.miterLimit;
    if (!corner) {
        // Inside a flattened curve the bends are small; a miter follows the curve's
        // offset more closely than a bevel and costs less than a round piece.
        join = LineJoin::Miter;
        limit = 4;
    }
    if (join == LineJoin::Round) {
        addCircle(at, out);
        return;
    }
    if (join == LineJoin::Miter) {
        // Miter length over line width is 1 / sin(θ / 2) for the angle θ between the
        // segments, which is 1 / cos(turn / 2).
        const double halfCos = std::sqrt(std::max(0.0, (1 + cosTurn) / 2));
        if (halfCos > 0 && 1 / halfCos <= limit) {
            const Point bisector = unit(perpendicular(inDir) + perpendicular(outDir), Point(1, 0));
            const Point tip = at + bisector * (side * h / halfCos);
            addPolygon({at, o1, tip, o2}, out);
            return;
        }
    }
    addPolygon({at, o1, o2}, out);
}

void PathStroker::addCap(Point at, Point dir, Path& out) const
{
    switch (m_style.cap) {
    case LineCap::Butt: break;
    case LineCap::Round: addCircle(at, out); break;
    case LineCap::Square: addSquare(at, dir, 0, out); break;
    }
}

void PathStroker::addDot(Point at, Point dir, Path& out) const
{
    switch (m_style.cap) {
    case LineCap::Butt: break;
    case LineCap::Round: addCircle(at, out); break;
    case LineCap::Square: addSquare(at, dir, m_halfWidth, out); break;
    }
}

void PathStroker::addSquare(Point at, Point dir, double back, Path& out) const
{
    // From `back` behind the point to half the width ahead of it, the width across.
    const Point nrm = perpendicular(dir) * m_halfWidth;
    const Point from = at - dir * back;
    const Point to = at + dir * m_halfWidth;
    addPolygon({from + nrm, from - nrm, to - nrm, to + nrm}, out);
}

void PathStroker::addCircle(Point at, Path& out) const
{
    const double h = m_halfWidth;
    out.addEllipse(Rect(at.x - h, at.y - h, 2 * h, 2 * h));   // counter-clockwise already
}

void PathStroker::addPolygon(std::initializer_list<Point> points, Path& out)
{
    double area = 0;
    const Point* p = points.begin();
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i)
        area += cross(p[i], p[(i + 1) % n]);
    if (area == 0)
        return;
    if (area > 0) {
        out.moveTo(p[0]);
        for (std::size_t i = 1; i < n; ++i)
            out.lineTo(p[i]);
    } else {
        out.moveTo(p[n - 1]);
        for (std::size_t i = n - 1; i-- > 0;)
            out.lineTo(p[i]);
    }
    out.closeSubpath();
}

}  // namespace platform
