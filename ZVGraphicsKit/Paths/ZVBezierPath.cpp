/*
 * Builds, edits, measures and draws paths kept as a flat list of elements, each a type with three
 * point slots. Single segments go through addElement while bulk operations edit the list directly;
 * both end in elementsChanged, which drops the cached bounds and platform path so that the next
 * request rebuilds them. Arcs, ovals, glyphs and Qt paths are first produced as another kind of
 * path and then translated into elements. Drawing, clipping and hit testing work on the platform
 * path, which leaves out segments with non-finite coordinates. The current point is stored apart
 * from the elements, and the builders set it after adding theirs.
 */
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVPathArcs.h>

#include <Platform/Core/CubicExtrema.h>
#include <Platform/Core/NumberText.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

using platform::Point;
using platform::Rect;

namespace {

// Appends the platform path's elements to a ZVBezierPath. A move or line onto the
// receiver's current point is skipped when the receiver already has elements;
// `tolerance` says how near counts as "onto", and with a tolerance curves that stay on
// the current point are skipped as well.
void appendPlatformElements(ZVBezierPath& path, const platform::Path& platformPath, std::optional<double> tolerance)
{
    auto onCurrent = [&](Point p) {
        // An empty receiver has no meaningful current point, so its first move is kept even when
        // it equals the stored one.
        if (path.isEmpty())
            return false;
        return tolerance ? ZVEqualPoints(p, path.currentPoint(), *tolerance) : p == path.currentPoint();
    };
    for (const platform::Path::Element& e : platformPath.elements()) {
        switch (e.type) {
        case platform::Path::ElementType::MoveTo:
            if (!onCurrent(e.points[0]))
                path.moveToPoint(e.points[0]);
            break;
        case platform::Path::ElementType::LineTo:
            if (!onCurrent(e.points[0]))
                path.lineToPoint(e.points[0]);
            break;
        case platform::Path::ElementType::CurveTo:
            // All three points must lie on the current point. A loop that returns to its start
            // with its controls elsewhere is a visible shape and is kept.
            if (!(tolerance && onCurrent(e.points[0]) && onCurrent(e.points[1]) && onCurrent(e.points[2])))
                path.curveToPoint(e.points[2], e.points[0], e.points[1]);
            break;
        case platform::Path::ElementType::Close:
            path.closePath();
            break;
        }
    }
}

// The single-precision value of 0.00001.
constexpr double kOvalTolerance = double(0.00001f);

constexpr double kDegreesToRadians = M_PI / 180;

bool isFinitePoint(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

QString fixed(double v)
{
    return platform::numbertext::fixedString(v);
}

QString pointText(Point p)
{
    return QStringLiteral("(%1,%2)").arg(fixed(p.x), fixed(p.y));
}

}  // namespace

const platform::ClassInfo& ZVBezierPath::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVBezierPath, platform::Object>("ZVBezierPath").build();
    return info;
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPath()
{
    return std::make_shared<ZVBezierPath>();
}

// The cached platform path is not taken over, so the copy builds its own on first use, while the
// cached bounds remain valid because the elements are the same.
ZVBezierPath::ZVBezierPath(const ZVBezierPath& other)
    : platform::Object(other),
      _currentPoint(other._currentPoint),
      _lineWidth(other._lineWidth),
      _lineCapStyle(other._lineCapStyle),
      _lineJoinStyle(other._lineJoinStyle),
      _windingRule(other._windingRule),
      _miterLimit(other._miterLimit),
      _dashes(other._dashes),
      _phase(other._phase),
      _flatness(other._flatness),
      _cachedBounds(other._cachedBounds)
{
    // Reserving first gives the copy the same spare room as the source; the assignment then fits
    // into that storage without allocating again.
    _elements.reserve(other._elements.capacity());
    _elements = other._elements;
}

std::shared_ptr<platform::Object> ZVBezierPath::copy() const
{
    return std::make_shared<ZVBezierPath>(*this);
}

void ZVBezierPath::setLineDash(const double* pattern, std::uint64_t count, double phase)
{
    // A zero count or a null pattern thus means solid lines. The phase keeps its old value in that
    // case, but drawing passes it on only along with a pattern.
    _dashes.clear();
    if (count == 0 || !pattern)
        return;
    _dashes.assign(pattern, pattern + count);
    _phase = phase;
}

// Each output may be null. A caller asks for the count first, then passes a buffer with room for
// that many values, since nothing here limits the copy to the buffer's size.
void ZVBezierPath::getLineDash(double* pattern, std::uint64_t* count, double* phase) const
{
    if (pattern && !_dashes.empty())
        std::copy(_dashes.begin(), _dashes.end(), pattern);
    if (count)
        *count = _dashes.size();
    if (phase)
        *phase = _phase;
}

// Stores the element and drops the caches but leaves the current point alone; the calling builder
// sets it, because the end is p0 for a move, line or close and p2 for a curve.
void ZVBezierPath::addElement(std::uint64_t type, Point p0, Point p1, Point p2)
{
    // Geometric growth, so building a path allocates rarely: 0, 8, 16, 32 ...
    if (_elements.size() == _elements.capacity())
        _elements.reserve(std::max<std::size_t>(8, 2 * _elements.capacity()));
    _elements.push_back(ZVBezierPathElementStruct{type, {p0, p1, p2}});
    elementsChanged();
}

// Has to follow every change to the elements. Without it bounds() would return the old rectangle
// and quartzPath() the old outline. The null rect is the mark bounds() reads as "not computed
// yet".
void ZVBezierPath::elementsChanged()
{
    _cachedPath.reset();
    _cachedBounds = Rect::null();
}

void ZVBezierPath::moveToPoint(Point p)
{
    addElement(ZVMoveToBezierPathElement, p);
    _currentPoint = p;
}

void ZVBezierPath::lineToPoint(Point p)
{
    addElement(ZVLineToBezierPathElement, p);
    _currentPoint = p;
}

void ZVBezierPath::curveToPoint(Point end, Point control1, Point control2)
{
    // The argument order differs from the stored order: the end comes first in the call but last
    // in the element, after both controls. Code reading a curve therefore finds its end in
    // points[2].
    addElement(ZVCurveToBezierPathElement, control1, control2, end);
    _currentPoint = end;
}

void ZVBezierPath::closePath()
{
    Point start;
    // Searches backwards for the latest move, which opened the subpath being closed. Its point is
    // stored in the close element, so that measuring and transforming need not search again, and
    // becomes the current point. With no move at all, a default Point is used.
    for (auto it = _elements.rbegin(); it != _elements.rend(); ++it) {
        if (it->type == ZVMoveToBezierPathElement) {
            start = it->points[0];
            break;
        }
    }
    addElement(ZVClosePathBezierPathElement, start);
    _currentPoint = start;
}

void ZVBezierPath::relativeMoveToPoint(Point delta)
{
    moveToPoint(ZVOffsetPointByPoint(_currentPoint, delta));
}

void ZVBezierPath::relativeLineToPoint(Point delta)
{
    lineToPoint(ZVOffsetPointByPoint(_currentPoint, delta));
}

void ZVBezierPath::relativeCurveToPoint(Point end, Point control1, Point control2)
{
    // All three offsets count from the point where the curve begins, not from one another. From
    // (10, 10), an end of (4, 0) and a first control of (1, 2) give (14, 10) and (11, 12).
    const Point origin = _currentPoint;
    curveToPoint(ZVOffsetPointByPoint(origin, end), ZVOffsetPointByPoint(origin, control1),
                 ZVOffsetPointByPoint(origin, control2));
}

void ZVBezierPath::quadraticCurveToPoint(Point end, Point control)
{
    // Raises the quadratic curve to the cubic with the same shape: each cubic control lies two
    // thirds of the way from an end point to the single control. From (0, 0) to (6, 0) with
    // control (3, 6), the controls become (2, 4) and (4, 4).
    const Point c = _currentPoint;
    const Point control1(c.x / 3 + 2 * control.x / 3, c.y / 3 + 2 * control.y / 3);
    const Point control2(end.x / 3 + 2 * control.x / 3, end.y / 3 + 2 * control.y / 3);
    curveToPoint(end, control1, control2);
}

void ZVBezierPath::removeAllPoints()
{
    // Clearing a vector keeps its storage, so refilling the path up to its former length needs no
    // allocation.
    _elements.clear();
    elementsChanged();
}

void ZVBezierPath::setAssociatedPoints(const Point points[3], std::uint64_t index)
{
    // Called for its check alone: a bad index throws before anything is changed. Three points are
    // then read from the caller whatever the element's type, so the array must hold three.
    checkedElement(index);
    std::copy(points, points + 3, _elements[index].points);
    elementsChanged();
}

void ZVBezierPath::appendBezierPath(const ZVBezierPath& other)
{
    if (other.isEmpty())
        return;
    // Copy first: the other path may be this one.
    const std::vector<ZVBezierPathElementStruct> appended = other._elements;
    const std::size_t combined = _elements.size() + appended.size();
    // Leaves 16 spare places after growing, so that segments added next do not allocate at once.
    // With 10 elements in room for 16, appending 6 makes 16 and reserves 32.
    if (combined >= _elements.capacity())
        _elements.reserve(combined + 16);
    _elements.insert(_elements.end(), appended.begin(), appended.end());
    _currentPoint = other._currentPoint;
    elementsChanged();
}

void ZVBezierPath::appendBezierPathWithRect(const Rect& rect)
{
    appendBezierPath(*bezierPathWithRect(rect));
}

void ZVBezierPath::appendBezierPathWithArcWithCenter(Point center, float radius, float startAngle, float endAngle,
                                                     bool clockwise)
{
    platform::Path arc;
    // The temporary path starts at the current point so that the arc is joined to what is already
    // there. When the elements are copied back, this move is dropped because it lies exactly on
    // the current point; for an empty receiver it stays and becomes the opening move.
    arc.moveTo(_currentPoint);
    ZVPathAddArc(arc, center, radius, startAngle * kDegreesToRadians, endAngle * kDegreesToRadians, clockwise);
    appendPlatformElements(*this, arc, std::nullopt);
}

void ZVBezierPath::appendBezierPathWithArcFromPoint(Point fromPoint, Point toPoint, float radius)
{
    platform::Path arc;
    // Same starting move as for the arc around a centre: the corner's shape depends on the current
    // point, from which the first tangent line runs to fromPoint.
    arc.moveTo(_currentPoint);
    ZVPathAddArcToPoint(arc, fromPoint, toPoint, radius);
    appendPlatformElements(*this, arc, std::nullopt);
}

void ZVBezierPath::appendNSBezierPath(const QPainterPath& path)
{
    // A Qt path has no close element: closeSubpath() returns to the subpath's start with
    // a line. A subpath that ends where it began is taken as closed.
    Point subpathStart;
    bool drewInSubpath = false;
    auto endSubpath = [&]() {
        // Only a subpath that has drawn something is closed, so a lone move, which trivially ends
        // where it began, gets no close. For a triangle (0,0), (4,0), (0,3), (0,0) the line back
        // is kept and a close is added after it.
        if (drewInSubpath && _currentPoint == subpathStart)
            closePath();
        drewInSubpath = false;
    };
    // The opening move of an empty path is kept even onto (0, 0): a path begins with
    // a move.
    auto onCurrent = [&](Point p) { return !isEmpty() && p == _currentPoint; };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const Point p(e.x, e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // The previous subpath must be finished before its start is overwritten and before the
            // move changes the current point, since endSubpath compares the two.
            endSubpath();
            subpathStart = p;
            if (!onCurrent(p))
                moveToPoint(p);
            break;
        case QPainterPath::LineToElement:
            if (!onCurrent(p)) {
                lineToPoint(p);
                drewInSubpath = true;
            }
            break;
        case QPainterPath::CurveToElement:
            // Qt spreads a cubic over three elements: this one holds the first control, the next
            // two hold the second control and the end. All three are consumed here, hence the step
            // of 2 on top of the loop's own; a curve cut short is skipped.
            if (i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                curveToPoint(Point(end.x, end.y), p, Point(c2.x, c2.y));
                drewInSubpath = true;
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    endSubpath();
}

void ZVBezierPath::appendBezierPathWithGlyph(std::uint32_t glyph, const QRawFont& font)
{
    if (!font.isValid())
        return;
    // Font outlines have y down from the baseline; the path has y up.
    const QTransform toCurrentPoint(1, 0, 0, -1, _currentPoint.x, _currentPoint.y);
    appendNSBezierPath(toCurrentPoint.map(font.pathForGlyph(glyph)));
}

// Changes the geometry only; line width, dashes and the other drawing attributes keep their
// values.
void ZVBezierPath::transformUsingAffineTransform(const ZVAffineTransform& transform)
{
    for (ZVBezierPathElementStruct& e : _elements) {
        switch (e.type) {
        case ZVMoveToBezierPathElement:
        case ZVLineToBezierPathElement:
        case ZVClosePathBezierPathElement:
            e.points[0] = transform.transformPoint(e.points[0]);
            break;
        case ZVCurveToBezierPathElement:
            for (Point& p : e.points)
                p = transform.transformPoint(p);
            break;
        default:
            break;
        }
    }
    // The current point moves with the elements, so segments added later, relative ones included,
    // continue from the transformed end.
    _currentPoint = transform.transformPoint(_currentPoint);
    elementsChanged();
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathWithRect(const Rect& rect)
{
    auto path = bezierPath();
    path->moveToPoint(Point(rect.minX(), rect.minY()));
    path->lineToPoint(Point(rect.maxX(), rect.minY()));
    path->lineToPoint(Point(rect.maxX(), rect.maxY()));
    path->lineToPoint(Point(rect.minX(), rect.maxY()));
    path->closePath();
    return path;
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathWithOvalInRect(const Rect& rect)
{
    auto path = bezierPath();
    // The tolerance drops lines and curves that collapse onto the current point, as they do for a
    // rect of no size, and absorbs rounding where pieces meet.
    appendPlatformElements(*path, platform::Path::ellipse(rect), kOvalTolerance);
    return path;
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathWithRoundedRect(const Rect& rect, float xRadius, float yRadius)
{
    // The edges are narrowed to single precision before any arithmetic, so a corner may differ
    // slightly from the rect's double value; 0.1, for one, becomes about 0.1000000015.
    const double minX = float(rect.minX()), minY = float(rect.minY());
    const double maxX = float(rect.maxX()), maxY = float(rect.maxY());
    const double rx = xRadius, ry = yRadius;
    auto path = bezierPath();
    // Each straight edge is shortened by a radius at both ends: from x = 0 to 10 with xRadius 2,
    // the lower edge runs from 2 to 8. Radii are used as given, so they should be at most half the
    // matching side; with 6 the edge would run backwards from 6 to 4. Both controls of each corner
    // curve sit on the rect's corner.
    path->moveToPoint(Point(minX + rx, minY));
    path->lineToPoint(Point(maxX - rx, minY));
    path->curveToPoint(Point(maxX, minY + ry), Point(maxX, minY), Point(maxX, minY));
    path->lineToPoint(Point(maxX, maxY - ry));
    path->curveToPoint(Point(maxX - rx, maxY), Point(maxX, maxY), Point(maxX, maxY));
    path->lineToPoint(Point(minX + rx, maxY));
    path->curveToPoint(Point(minX, maxY - ry), Point(minX, maxY), Point(minX, maxY));
    path->lineToPoint(Point(minX, minY + ry));
    path->curveToPoint(Point(minX + rx, minY), Point(minX, minY), Point(minX, minY));
    path->closePath();
    return path;
}

// The common guard for access by index. The returned reference points into the element vector and
// holds only until the path next changes.
const ZVBezierPathElementStruct& ZVBezierPath::checkedElement(std::uint64_t index) const
{
    if (index >= _elements.size())
        throw std::out_of_range("ZVBezierPath element index " + std::to_string(index) + " beyond count "
                                + std::to_string(_elements.size()));
    return _elements[index];
}

ZVBezierPathElement ZVBezierPath::elementAtIndex(std::uint64_t index) const
{
    return ZVBezierPathElement(checkedElement(index).type);
}

ZVBezierPathElement ZVBezierPath::elementAtIndex(std::uint64_t index, Point points[3]) const
{
    const ZVBezierPathElementStruct& e = checkedElement(index);
    // Three points are copied for every type, so the caller's array needs room for three. Only the
    // first has a meaning for a move, line or close; a curve uses them as control, control, end.
    if (points)
        std::copy(e.points, e.points + 3, points);
    return ZVBezierPathElement(e.type);
}

Rect ZVBezierPath::bounds() const
{
    // Computed on demand even though the method is const. An empty path caches the zero rect from
    // recalcBounds.
    if (_cachedBounds.isNull())
        _cachedBounds = recalcBounds();
    return _cachedBounds;
}

// Measures what is drawn, not the controls. `start` follows the pen, because a line or curve
// stores only where it goes. Moves add nothing by themselves: a path holding a single move to (5,
// 5) gives the zero rect, whereas controlPointBounds() gives a rect of no size at (5, 5).
Rect ZVBezierPath::recalcBounds() const
{
    double minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    auto add = [&](Point p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };

    Point start;
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        const ZVBezierPathElementStruct& e = _elements[i];
        if (i == 0)
            start = e.points[0];
        switch (e.type) {
        case ZVMoveToBezierPathElement:
            start = e.points[0];
            break;
        case ZVLineToBezierPathElement:
            add(start);
            add(e.points[0]);
            start = e.points[0];
            break;
        case ZVCurveToBezierPathElement: {
            Point low, high;
            // Takes the range the curve itself covers on each axis. From (0, 0) to (4, 0) with
            // controls (0, 4) and (4, 4), the curve rises only to y = 3, although its controls
            // reach 4.
            platform::pointmath::cubicRange(start.x, e.points[0].x, e.points[1].x, e.points[2].x, &low.x, &high.x);
            platform::pointmath::cubicRange(start.y, e.points[0].y, e.points[1].y, e.points[2].y, &low.y, &high.y);
            add(low);
            add(high);
            start = e.points[2];
            break;
        }
        case ZVClosePathBezierPathElement:
            // The next segment starts where the subpath began, as it does when drawn.
            start = e.points[0];
            break;
        default:
            break;
        }
    }
    // The starting value survives only when no line or curve was added.
    if (minX == FLT_MAX)
        return Rect(0, 0, 0, 0);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect ZVBezierPath::controlPointBounds() const
{
    // The same points the platform path holds: every element with finite coordinates.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const ZVBezierPathElementStruct& e : _elements) {
        // Stays 0 for a close, whose point merely repeats that of a move; the finite check then
        // passes on an empty range and the loop adds nothing.
        int used = 0;
        if (e.type == ZVMoveToBezierPathElement || e.type == ZVLineToBezierPathElement)
            used = 1;
        else if (e.type == ZVCurveToBezierPathElement)
            used = 3;
        if (!std::all_of(e.points, e.points + used, isFinitePoint))
            continue;
        for (int i = 0; i < used; ++i) {
            minX = std::min(minX, e.points[i].x);
            minY = std::min(minY, e.points[i].y);
            maxX = std::max(maxX, e.points[i].x);
            maxY = std::max(maxY, e.points[i].y);
        }
    }
    if (minX == HUGE_VAL)
        return Rect(0, 0, 0, 0);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Walks the elements from last to first and draws each segment back to where it began. The closed
// triangle move A, line B, line C, close becomes move C, line B, line A, close. The result is a
// fresh path, so line width, dashes and winding rule are not carried over.
std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathByReversingPath() const
{
    auto reversed = bezierPath();
    if (_elements.empty())
        return reversed;

    // Where element i begins: the end of the element before it, or the subpath's move
    // when that element is a close.
    auto startOf = [&](std::size_t i) -> std::optional<Point> {
        if (i == 0)
            return std::nullopt;
        const ZVBezierPathElementStruct& previous = _elements[i - 1];
        switch (previous.type) {
        case ZVMoveToBezierPathElement:
        case ZVLineToBezierPathElement:
            return previous.points[0];
        case ZVCurveToBezierPathElement:
            return previous.points[2];
        case ZVClosePathBezierPathElement:
            // The loop's first test already steps below the close itself, so the search covers the
            // elements before it. Without a move among them there is no known start and the
            // segment is left out.
            for (std::size_t j = i - 1; j-- > 0;) {
                if (_elements[j].type == ZVMoveToBezierPathElement)
                    return _elements[j].points[0];
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    };

    // In reverse a close is met before the segments it belongs to, so it is remembered here and
    // emitted once the subpath's move is reached.
    bool closePending = false;
    for (std::size_t i = _elements.size(); i-- > 0;) {
        const ZVBezierPathElementStruct& e = _elements[i];
        const std::optional<Point> start = startOf(i);
        // The first element visited also sets the starting point, which is the end of the original
        // path. If it is a close, the start is the end of the last segment before it, and the
        // close waits for its move.
        if (i == _elements.size() - 1) {
            if (e.type == ZVClosePathBezierPathElement) {
                if (start)
                    reversed->moveToPoint(*start);
                closePending = true;
                continue;
            }
            if (e.type == ZVMoveToBezierPathElement || e.type == ZVLineToBezierPathElement)
                reversed->moveToPoint(e.points[0]);
            else if (e.type == ZVCurveToBezierPathElement)
                reversed->moveToPoint(e.points[2]);
        }
        switch (e.type) {
        case ZVMoveToBezierPathElement:
            // A move marks the end of a reversed subpath: either the waiting close is emitted, or
            // the pen jumps to the end of the preceding subpath. The very first move has nothing
            // before it and adds nothing.
            if (closePending) {
                reversed->closePath();
                closePending = false;
            } else if (start) {
                reversed->moveToPoint(*start);
            }
            break;
        case ZVLineToBezierPathElement:
            if (start)
                reversed->lineToPoint(*start);
            break;
        case ZVCurveToBezierPathElement:
            // Running a curve backwards swaps its two controls as well as its ends.
            if (start)
                reversed->curveToPoint(*start, e.points[1], e.points[0]);
            break;
        case ZVClosePathBezierPathElement:
            closePending = true;
            if (start)
                reversed->moveToPoint(*start);
            break;
        default:
            break;
        }
    }
    return reversed;
}

QPainterPath ZVBezierPath::nativeBezierPath() const
{
    QPainterPath native;
    for (const ZVBezierPathElementStruct& e : _elements) {
        const Point* p = e.points;
        switch (e.type) {
        case ZVMoveToBezierPathElement:
            native.moveTo(p[0].x, p[0].y);
            break;
        case ZVLineToBezierPathElement:
            native.lineTo(p[0].x, p[0].y);
            break;
        case ZVCurveToBezierPathElement:
            native.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case ZVClosePathBezierPathElement:
            // Qt has no close element and draws a line back to the start instead;
            // appendNSBezierPath recognises such a subpath and adds the close again.
            native.closeSubpath();
            break;
        default:
            break;
        }
    }
    return native;
}

QString ZVBezierPath::description() const
{
    // Tests the storage, not the count: a path that never held an element prints "()", while one
    // emptied by removeAllPoints prints the brackets on two lines.
    if (_elements.capacity() == 0)
        return QStringLiteral("()");
    QString text = QStringLiteral("(\n");
    for (const ZVBezierPathElementStruct& e : _elements) {
        text += QStringLiteral("  ");
        switch (e.type) {
        case ZVMoveToBezierPathElement:
            text += QStringLiteral("MoveTo: ") + pointText(e.points[0]);
            break;
        case ZVLineToBezierPathElement:
            text += QStringLiteral("LineTo: ") + pointText(e.points[0]);
            break;
        case ZVCurveToBezierPathElement:
            text += QStringLiteral("CurveTo: %1 %2 %3")
                        .arg(pointText(e.points[0]), pointText(e.points[1]), pointText(e.points[2]));
            break;
        case ZVClosePathBezierPathElement:
            text += QStringLiteral("Close");
            break;
        default:
            text += QStringLiteral("unknown element type");
            break;
        }
        text += QLatin1Char('\n');
    }
    text += QLatin1Char(')');
    return text;
}

// ---------------------------------------------------------------------------------
// The platform path and drawing.

namespace {

// How far the flattened outline of a point test may stray from the curves.
constexpr double kContainsFlatness = 0.01;

// The winding number of a closed polygon (the flattened subpath) around p: each edge
// that crosses the horizontal through p counts +1 upwards and -1 downwards when p lies
// to its left.
int winding(const std::vector<Point>& polygon, Point p)
{
    int count = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        // The sign tells on which side of the edge p lies, positive for the left. For the square
        // (0,0), (2,0), (2,2), (0,2) and p = (1, 1), the edge going up at x = 2 gives 2 and counts
        // +1. The edge going down at x = 0 also gives 2, which is not negative, so the total is 1.
        const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        // One end is compared with "at or below", the other with strictly "above", so a corner
        // level with p is not counted for both edges meeting there, and horizontal edges do not
        // count.
        if (a.y <= p.y) {
            if (b.y > p.y && side > 0)
                ++count;
        } else if (b.y <= p.y && side < 0) {
            --count;
        }
    }
    return count;
}

platform::FillRule fillRule(std::int32_t windingRule)
{
    // 1 is even-odd; every other number fills by the non-zero rule. containsPoint makes the same
    // choice, so hit testing agrees with filling.
    return windingRule == 1 ? platform::FillRule::EvenOdd : platform::FillRule::NonZero;
}

// Numbers without a meaning draw as butt caps and miter joins.
platform::LineCap lineCap(std::int32_t style)
{
    // The range check comes before the cast, which relies on platform::LineCap numbering its
    // values 0 to 2 in the same order as the stored styles.
    return style >= 0 && style <= 2 ? platform::LineCap(style) : platform::LineCap::Butt;
}

platform::LineJoin lineJoin(std::int32_t style)
{
    return style >= 0 && style <= 2 ? platform::LineJoin(style) : platform::LineJoin::Miter;
}

}  // namespace

// A segment with a NaN or infinite coordinate is left out whole with a warning, and the following
// segment then continues from the last point that was accepted. An empty path gives null, which
// the drawing methods treat as nothing to do.
std::shared_ptr<const platform::Path> ZVBezierPath::newQuartzPath() const
{
    if (isEmpty())
        return nullptr;
    auto platformPath = std::make_shared<platform::Path>();
    for (const ZVBezierPathElementStruct& e : _elements) {
        switch (e.type) {
        case ZVMoveToBezierPathElement:
            if (isFinitePoint(e.points[0]))
                platformPath->moveTo(e.points[0]);
            else
                ZV_WARN(QStringLiteral("Skipping ZVBezierPath invalid moveTo"));
            break;
        case ZVLineToBezierPathElement:
            if (isFinitePoint(e.points[0]))
                platformPath->lineTo(e.points[0]);
            else
                ZV_WARN(QStringLiteral("Skipping ZVBezierPath invalid lineTo"));
            break;
        case ZVCurveToBezierPathElement:
            if (std::all_of(e.points, e.points + 3, isFinitePoint))
                platformPath->curveTo(e.points[0], e.points[1], e.points[2]);
            else
                ZV_WARN(QStringLiteral("Skipping ZVBezierPath invalid curveTo"));
            break;
        case ZVClosePathBezierPathElement:
            platformPath->closeSubpath();
            break;
        default:
            break;
        }
    }
    return platformPath;
}

// The pointer belongs to the cache: it is valid until the elements change or this object goes
// away, so callers use it at once and do not keep it.
const platform::Path* ZVBezierPath::quartzPath() const
{
    if (!_cachedPath)
        _cachedPath = newQuartzPath();
    return _cachedPath.get();
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathWithCGPath(const platform::Path& path)
{
    auto result = bezierPath();
    appendPlatformElements(*result, path, std::nullopt);
    return result;
}

// Adds up the winding numbers of all subpaths. Two nested rings drawn in the same direction give 2
// in the inner one: inside by the non-zero rule, outside by even-odd.
bool ZVBezierPath::containsPoint(Point p) const
{
    const platform::Path* path = quartzPath();
    if (!path)
        return false;
    // Every subpath counts as closed, as for filling.
    int total = 0;
    std::vector<Point> polygon;
    auto endSubpath = [&]() {
        // Fewer than three points enclose no area. Close elements need no handling below, since
        // winding() joins the last point to the first by itself.
        if (polygon.size() > 2)
            total += winding(polygon, p);
        polygon.clear();
    };
    const platform::Path flat = path->flattened(kContainsFlatness);
    for (const platform::Path::Element& e : flat.elements()) {
        if (e.type == platform::Path::ElementType::MoveTo)
            endSubpath();
        if (e.type == platform::Path::ElementType::MoveTo || e.type == platform::Path::ElementType::LineTo)
            polygon.push_back(e.points[0]);
    }
    // The last subpath has no move after it that would count it.
    endSubpath();
    // The parity of the winding number is that of the crossings.
    return _windingRule == 1 ? (total & 1) != 0 : total != 0;
}

void ZVBezierPath::drawInCurrentContext(bool filling) const
{
    const platform::Path* path = quartzPath();
    platform::GraphicsContext* context = ZVGetCurrentGraphicsContext();
    if (!path || !context)
        return;
    // The line settings below belong to this path alone; restoring the state keeps them out of
    // later drawing.
    context->saveGState();
    context->setLineWidth(_lineWidth);
    context->setLineJoin(lineJoin(_lineJoinStyle));
    context->setLineCap(lineCap(_lineCapStyle));
    context->setMiterLimit(_miterLimit);
    if (!_dashes.empty())
        context->setLineDash(_phase, _dashes);   // an unusable pattern strokes solid
    if (filling)
        context->fillPath(*path, fillRule(_windingRule));
    else
        context->strokePath(*path);
    context->restoreGState();
}

void ZVBezierPath::stroke() const
{
    drawInCurrentContext(false);
}

void ZVBezierPath::fill() const
{
    drawInCurrentContext(true);
}

void ZVBezierPath::addClip() const
{
    const platform::Path* path = quartzPath();
    platform::GraphicsContext* context = ZVGetCurrentGraphicsContext();
    if (!path || !context)
        return;
    // The state is not saved here, because the clip must outlast this call; a caller who wants it
    // limited saves and restores the context around it.
    context->clipToPath(*path, fillRule(_windingRule));
}

void ZVBezierPath::setClip() const
{
    addClip();
}

void ZVBezierPath::strokeLineFromPoint(Point from, Point to)
{
    // A new path for every line, so it is stroked with the default width, caps and dashes.
    auto line = bezierPath();
    line->moveToPoint(from);
    line->lineToPoint(to);
    line->stroke();
}
