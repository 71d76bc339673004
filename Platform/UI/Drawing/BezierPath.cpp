/*
 * Pairs a path with a stroke style and a winding rule, and draws it into the current graphics
 * context. Building calls pass straight to the underlying path; the style and rule are used only
 * when the path is stroked, filled, clipped to or hit-tested. Conversions to and from QPainterPath
 * serve hit-testing and exchange with Qt. Drawing without a current context does nothing.
 */
#include <Platform/UI/Drawing/BezierPath.h>

#include <Platform/Graphics/GraphicsContext.h>

#include <QPainterPath>

#include <algorithm>

namespace platform {

BezierPath BezierPath::bezierPathWithRect(const Rect& rect)
{
    BezierPath path;
    path.appendBezierPathWithRect(rect);
    return path;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const Rect& rect)
{
    BezierPath path;
    path.appendBezierPathWithOvalInRect(rect);
    return path;
}

BezierPath BezierPath::bezierPathWithPath(const Path& elements)
{
    BezierPath path;
    path.appendPath(elements);
    return path;
}

void BezierPath::setLineDash(const std::vector<double>& pattern, double phase)
{
    m_style.dash = pattern;
    m_style.dashPhase = phase;
}

void BezierPath::moveToPoint(Point p)
{
    m_path.moveTo(p);
}

void BezierPath::lineToPoint(Point p)
{
    m_path.lineTo(p);
}

// The end point comes first here but last in the underlying path, so the arguments are reordered.
void BezierPath::curveToPoint(Point end, Point control1, Point control2)
{
    m_path.curveTo(control1, control2, end);
}

void BezierPath::closePath()
{
    m_path.closeSubpath();
}

void BezierPath::relativeMoveToPoint(Point delta)
{
    const Point c = currentPoint();
    moveToPoint(Point(c.x + delta.x, c.y + delta.y));
}

void BezierPath::relativeLineToPoint(Point delta)
{
    const Point c = currentPoint();
    lineToPoint(Point(c.x + delta.x, c.y + delta.y));
}

// All three points are offsets from the current point before the curve; the controls are not
// relative to each other.
void BezierPath::relativeCurveToPoint(Point end, Point control1, Point control2)
{
    const Point c = currentPoint();
    auto offset = [&](Point p) { return Point(c.x + p.x, c.y + p.y); };
    curveToPoint(offset(end), offset(control1), offset(control2));
}

// Only the outline is taken over; this path keeps its own style and winding rule.
void BezierPath::appendBezierPath(const BezierPath& other)
{
    m_path.addPath(other.m_path);
}

void BezierPath::appendBezierPathWithRect(const Rect& rect)
{
    m_path.addRect(rect);
}

void BezierPath::appendBezierPathWithOvalInRect(const Rect& rect)
{
    m_path.addEllipse(rect);
}

void BezierPath::appendPath(const Path& path)
{
    m_path.addPath(path);
}

void BezierPath::transformUsingAffineTransform(const AffineTransform& transform)
{
    m_path = m_path.transformed(transform);
}

// A path without a current point answers the origin, so a relative move on an empty path by (5, 5)
// lands on (5, 5).
Point BezierPath::currentPoint() const
{
    return m_path.currentPoint().value_or(Point());
}

Rect BezierPath::bounds() const
{
    return m_path.isEmpty() ? RectZero : m_path.boundingBox();
}

// Control points count even where the curve does not reach them: from (0, 0) to (10, 0) with
// controls (0, 20) and (10, 20) the height is 20, though the curve itself rises only to 15.
Rect BezierPath::controlPointBounds() const
{
    if (m_path.isEmpty())
        return RectZero;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    auto add = [&](Point p) {
        // The first point sets all four limits; starting from the zeros would pull the origin into
        // every box.
        if (first) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            first = false;
            return;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    for (const Path::Element& e : m_path.elements()) {
        switch (e.type) {
        case ElementType::MoveTo:
        case ElementType::LineTo: add(e.points[0]); break;
        case ElementType::CurveTo:
            for (const Point& p : e.points)
                add(p);
            break;
        // Closing returns to a point already counted.
        case ElementType::Close: break;
        }
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool BezierPath::containsPoint(Point p) const
{
    QPainterPath qt = toQPainterPath();
    // The converted path has Qt's default rule, so this path's own must be set. For two nested
    // squares drawn the same way round, the centre is inside under non-zero and outside under
    // even-odd.
    qt.setFillRule(m_windingRule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return qt.contains(QPointF(p.x, p.y));
}

void BezierPath::fill() const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || m_path.isEmpty())
        return;
    context->fillPath(m_path, m_windingRule);
}

void BezierPath::stroke() const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || m_path.isEmpty())
        return;
    // Saving and restoring keeps this path's line settings from leaking into whatever is drawn
    // next.
    context->saveGState();
    context->setLineWidth(m_style.lineWidth);
    context->setLineCap(m_style.cap);
    context->setLineJoin(m_style.join);
    context->setMiterLimit(m_style.miterLimit);
    if (!m_style.dash.empty())
        context->setLineDash(m_style.dashPhase, m_style.dash);
    context->strokePath(m_path);
    context->restoreGState();
}

// No state is saved here: the clip stays in force after the call, so a caller who wants the old
// one back must save and restore the state around it.
void BezierPath::addClip() const
{
    if (GraphicsContext* context = GraphicsContext::current())
        context->clipToPath(m_path, m_windingRule);
}

// Strokes a fresh path, so the default style applies and not that of any path set up before.
void BezierPath::strokeLineFromPoint(Point from, Point to)
{
    BezierPath line;
    line.moveToPoint(from);
    line.lineToPoint(to);
    line.stroke();
}

void BezierPath::fillRect(const Rect& rect)
{
    bezierPathWithRect(rect).fill();
}

void BezierPath::strokeRect(const Rect& rect)
{
    bezierPathWithRect(rect).stroke();
}

// The winding rule is not carried over; containsPoint sets it on the result itself.
QPainterPath BezierPath::toQPainterPath() const
{
    QPainterPath qt;
    for (const Path::Element& e : m_path.elements()) {
        const Point* p = e.points.data();
        switch (e.type) {
        case ElementType::MoveTo: qt.moveTo(p[0].x, p[0].y); break;
        case ElementType::LineTo: qt.lineTo(p[0].x, p[0].y); break;
        case ElementType::CurveTo: qt.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case ElementType::Close: qt.closeSubpath(); break;
        }
    }
    return qt;
}

// QPainterPath has no close element, so a subpath counts as closed when it ends where it began:
// (0, 0), (10, 0), (0, 10), (0, 0) gets a closePath, while without the last point it stays open.
// An open subpath that happens to end on its start comes back closed too.
BezierPath BezierPath::fromQPainterPath(const QPainterPath& qt)
{
    BezierPath path;
    Point subpathStart;
    Point current;
    bool drewInSubpath = false;
    auto endSubpath = [&]() {
        // A lone move also has its current point on its start; the flag keeps it from being
        // closed.
        if (drewInSubpath && current == subpathStart)
            path.closePath();
        drewInSubpath = false;
    };
    for (int i = 0; i < qt.elementCount(); ++i) {
        const QPainterPath::Element e = qt.elementAt(i);
        const Point p(e.x, e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // The previous subpath must be ended before its start point is overwritten.
            endSubpath();
            subpathStart = current = p;
            path.moveToPoint(p);
            break;
        case QPainterPath::LineToElement:
            path.lineToPoint(p);
            current = p;
            drewInSubpath = true;
            break;
        case QPainterPath::CurveToElement:
            // Qt spreads a curve over three elements: this one holds the first control, the next
            // two the second control and the end. A curve without both followers is skipped.
            if (i + 2 < qt.elementCount()) {
                const QPainterPath::Element c2 = qt.elementAt(i + 1), end = qt.elementAt(i + 2);
                current = Point(end.x, end.y);
                path.curveToPoint(current, p, Point(c2.x, c2.y));
                drewInSubpath = true;
                // Passes over the two data elements just used; the loop's own step then reaches
                // the next real element.
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement: break;
        }
    }
    // No move follows the last subpath, so it is ended here.
    endSubpath();
    path.setWindingRule(qt.fillRule() == Qt::OddEvenFill ? FillRule::EvenOdd : FillRule::NonZero);
    return path;
}

}  // namespace platform
