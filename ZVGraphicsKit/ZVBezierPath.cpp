/*
 * Builds, edits, measures and draws vector paths kept as a list of move, line, cubic and close
 * elements plus a current point. Arcs and ovals are first laid out in a PlatformPathBuilder and
 * then appended by appendPlatformElements, which drops steps that go nowhere. Changes to the
 * element list end in elementsChanged(), which discards two lazily filled caches, the bounds and
 * the cairo path. Drawing, clipping and hit testing start from quartzPath(), which rebuilds the
 * cairo path on demand. Since const methods fill these caches, threads sharing one path need a
 * lock around it.
 */
#include "ZVBezierPath.h"

#include "ZVGeometry.h"

#include <Platform/Core/NumberText.h>
#include <ZVFoundation/ZVLog.h>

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

// The element kinds of the platform's path walk.
enum class PlatformElementKind { Move, Line, Quadratic, Cubic, Close };

// Points stand in drawing order with the end point last: a quadratic holds its control and then
// its end, a cubic two controls and then its end, and a close uses none.
struct PlatformElement {
    PlatformElementKind kind;
    Point points[3];
};

// A temporary path built with the platform path functions' element layout (a
// counter-clockwise ellipse from its rightmost point; arcs in pieces of at most 90
// degrees, preceded by a line from the current point), before the converters below
// append it to a ZVBezierPath.
class PlatformPathBuilder {
public:
    std::vector<PlatformElement> elements;

    void moveTo(Point p)
    {
        elements.push_back({PlatformElementKind::Move, {p, {}, {}}});
        _current = p;
        _start = p;
    }
    void lineTo(Point p)
    {
        // A line needs somewhere to start, so without a current point it becomes a move.
        if (!_current)
            return moveTo(p);
        elements.push_back({PlatformElementKind::Line, {p, {}, {}}});
        _current = p;
    }
    void curveTo(Point c1, Point c2, Point end)
    {
        elements.push_back({PlatformElementKind::Cubic, {c1, c2, end}});
        _current = end;
    }
    void close()
    {
        elements.push_back({PlatformElementKind::Close, {}});
        // Whatever follows a close continues from the start of the subpath, not from the last
        // point drawn.
        _current = _start;
    }

    // Angles in radians; the sweep goes counter-clockwise (y up) unless `clockwise`.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
    {
        const double sweep = arcSweep(startAngle, endAngle, clockwise);
        // Joins the current point to the start of the arc. With a sweep of zero this line is the
        // whole result.
        lineTo(onCircle(center, radius, startAngle));
        addArcPieces(center, radius, startAngle, sweep);
    }

    // The arc of `radius` tangent to the lines current→p1 and p1→p2.
    void addArcToPoint(Point p1, Point p2, double radius)
    {
        if (!_current)
            moveTo(p1);
        const Point p0 = *_current;
        // Both vectors are measured at the corner p1, one leg towards p0 and one towards p2; the
        // tangent points below are found by stepping along them from p1.
        const Point v1 = ZVDeltaBetweenPoints(p0, p1), v2 = ZVDeltaBetweenPoints(p2, p1);
        const double l1 = std::hypot(v1.x, v1.y), l2 = std::hypot(v2.x, v2.y);
        const double cross = v1.x * v2.y - v1.y * v2.x;
        // No tangent arc exists for a radius that is not positive, a leg of zero length or legs on
        // one line, so the path just runs to the corner. Written as !(radius > 0), the test
        // catches NaN too. It also keeps the divisions below away from zero lengths.
        if (!(radius > 0) || l1 == 0 || l2 == 0 || cross == 0) {
            lineTo(p1);
            return;
        }
        const Point u1(v1.x / l1, v1.y / l1), u2(v2.x / l2, v2.y / l2);
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
        // return NaN; hence the clamp.
        const double between = std::acos(std::clamp(u1.x * u2.x + u1.y * u2.y, -1.0, 1.0));
        const double tangentDistance = radius / std::tan(between / 2);
        // For p0 (0,0), p1 (10,0), p2 (10,10) and radius 2 the angle between the legs is 90
        // degrees. The tangent distance is 2, which gives t1 (8,0) and t2 (10,2); the centre lies
        // 2.83 along the bisector at (8,2). The arc then sweeps +90 degrees from -90.
        const Point t1(p1.x + u1.x * tangentDistance, p1.y + u1.y * tangentDistance);
        const Point t2(p1.x + u2.x * tangentDistance, p1.y + u2.y * tangentDistance);
        const Point bisector(u1.x + u2.x, u1.y + u2.y);
        const double bisectorLength = std::hypot(bisector.x, bisector.y);
        const double centerDistance = radius / std::sin(between / 2);
        const Point center(p1.x + bisector.x / bisectorLength * centerDistance,
                           p1.y + bisector.y / bisectorLength * centerDistance);
        const double startAngle = std::atan2(t1.y - center.y, t1.x - center.x);
        // cross < 0: the path turns left at p1, so the arc runs counter-clockwise.
        const double sweep = (cross < 0 ? 1 : -1) * (M_PI - between);
        lineTo(t1);
        addArcPieces(center, radius, startAngle, sweep);
        // The pieces end at a point computed by sine and cosine; continuing from t2 itself keeps
        // that rounding out of the next segment.
        _current = t2;
    }

    void addEllipseInRect(const Rect& rect)
    {
        const Point center(rect.midX(), rect.midY());
        const double rx = rect.width() / 2, ry = rect.height() / 2;
        moveTo(Point(center.x + rx, center.y));
        // The quarters begin at 0, 90, 180 and 270 degrees. The last one comes back to the
        // rightmost point only up to rounding, and the close joins what is left.
        for (int quarter = 0; quarter < 4; ++quarter)
            addEllipsePiece(center, rx, ry, quarter * M_PI / 2, M_PI / 2);
        close();
    }

private:
    // Empty until the first move; lineTo and addArcToPoint test it before they rely on a position.
    std::optional<Point> _current;
    Point _start;

    static Point onCircle(Point center, double radius, double angle)
    {
        return Point(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle));
    }

    // The signed sweep from start to end in the given direction. The end angle is
    // reached by going round as few times as possible (zero times when the angles are
    // whole turns apart); more than two turns are reduced by whole turns, so a huge
    // angle cannot make millions of pieces.
    static double arcSweep(double startAngle, double endAngle, bool clockwise)
    {
        constexpr double turn = 2 * M_PI;
        // Going counter-clockwise from 0 to 360 degrees is a full circle, but clockwise the same
        // angles give -360, which reduces to zero and draws nothing. Clockwise from 0 to 270 gives
        // -270, then 90 after adding a turn, and is returned as -90.
        double sweep = clockwise ? startAngle - endAngle : endAngle - startAngle;
        // An infinite or NaN angle yields no pieces. Passed on, it would reach the conversion to
        // int in addArcPieces, which is undefined for such values.
        if (!std::isfinite(sweep))
            return 0;
        if (sweep < 0) {
            sweep = std::fmod(sweep, turn);
            if (sweep < 0)
                sweep += turn;
        } else if (sweep > 2 * turn) {
            // The remainder plus one turn keeps the end angle and still covers the full circle:
            // 1000 degrees leaves 280 and becomes 640. Sweeps of up to two turns pass through
            // unchanged.
            sweep = std::fmod(sweep, turn) + turn;
        }
        return clockwise ? -sweep : sweep;
    }

    void addArcPieces(Point center, double radius, double startAngle, double sweep)
    {
        if (sweep == 0)
            return;
        // Pieces of at most a quarter turn; the small allowance keeps an exact quarter
        // from becoming two pieces through rounding.
        const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (M_PI / 2) - 1e-9)));
        // Equal steps keep the sign of the sweep, so clockwise arcs step backwards. A sweep of 200
        // degrees is 2.22 quarters, hence three pieces of about 66.7 degrees.
        const double step = sweep / pieces;
        for (int i = 0; i < pieces; ++i)
            addEllipsePiece(center, radius, radius, startAngle + i * step, step);
    }

    void addEllipsePiece(Point center, double rx, double ry, double angle, double step)
    {
        // The handle length that makes a cubic follow an elliptical arc of this step; a quarter
        // turn gives about 0.5523. A negative step makes k negative, which turns both handles
        // round for clockwise arcs.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        const double c0 = std::cos(angle), s0 = std::sin(angle);
        const double c1 = std::cos(angle + step), s1 = std::sin(angle + step);
        const Point p0(center.x + rx * c0, center.y + ry * s0);
        const Point p3(center.x + rx * c1, center.y + ry * s1);
        // The handles lie on the tangents at both ends. On a unit circle from 0 to 90 degrees the
        // controls are (1, 0.5523) and (0.5523, 1). p0 is not emitted, so the builder must already
        // stand there.
        curveTo(Point(p0.x - k * rx * s0, p0.y + k * ry * c0), Point(p3.x + k * rx * s1, p3.y - k * ry * c1), p3);
    }
};

// Appends a platform path walk to a ZVBezierPath. A move or line onto the receiver's
// current point is skipped when the receiver already has elements; `tolerance` says
// how near counts as "onto", and with a tolerance curves that stay on the current
// point are skipped as well.
void appendPlatformElements(ZVBezierPath& path, const std::vector<PlatformElement>& elements,
                            std::optional<double> tolerance)
{
    auto onCurrent = [&](Point p) {
        // Nothing is skipped while the receiver is empty, so the opening move survives even when
        // it equals the initial current point.
        if (path.isEmpty())
            return false;
        return tolerance ? ZVEqualPoints(p, path.currentPoint(), *tolerance) : p == path.currentPoint();
    };
    for (const PlatformElement& e : elements) {
        switch (e.kind) {
        case PlatformElementKind::Move:
            // Dropping a move onto the current point lets the appended shape continue the subpath
            // in progress instead of starting a new one.
            if (!onCurrent(e.points[0]))
                path.moveToPoint(e.points[0]);
            break;
        case PlatformElementKind::Line:
            if (!onCurrent(e.points[0]))
                path.lineToPoint(e.points[0]);
            break;
        case PlatformElementKind::Quadratic:
            // Without a tolerance each curve is kept, even one that collapses to a point. The
            // receiver takes the end point first, hence the swapped indices.
            if (!(tolerance && onCurrent(e.points[0]) && onCurrent(e.points[1])))
                path.quadraticCurveToPoint(e.points[1], e.points[0]);
            break;
        case PlatformElementKind::Cubic:
            if (!(tolerance && onCurrent(e.points[0]) && onCurrent(e.points[1]) && onCurrent(e.points[2])))
                path.curveToPoint(e.points[2], e.points[0], e.points[1]);
            break;
        case PlatformElementKind::Close:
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
    // Built once, on the first call; the language makes the initialisation of a local static
    // thread-safe.
    static const platform::ClassInfo info = platform::ClassBuilder<ZVBezierPath, platform::Object>("ZVBezierPath").build();
    return info;
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPath()
{
    return std::make_shared<ZVBezierPath>();
}

// Copies the geometry, the drawing settings and the cached bounds, but not the cairo path, which
// the copy builds for itself when first needed.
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
    // The capacity is carried over as well as the elements because description() looks at it: a
    // path emptied by removeAllPoints() and its copy then print the same text.
    _elements.reserve(other._elements.capacity());
    _elements = other._elements;
}

std::shared_ptr<platform::Object> ZVBezierPath::copy() const
{
    return std::make_shared<ZVBezierPath>(*this);
}

void ZVBezierPath::setLineDash(const double* pattern, std::uint64_t count, double phase)
{
    _dashes.clear();
    // A null pattern or a count of zero means a solid line. _phase keeps its former value in that
    // case, and getLineDash() goes on reporting it.
    if (count == 0 || !pattern)
        return;
    _dashes.assign(pattern, pattern + count);
    _phase = phase;
}

void ZVBezierPath::getLineDash(double* pattern, std::uint64_t* count, double* phase) const
{
    // Each output pointer may be null, so a caller can ask for the count first and then pass a
    // buffer with room for that many lengths; the size of the buffer is not checked here.
    if (pattern && !_dashes.empty())
        std::copy(_dashes.begin(), _dashes.end(), pattern);
    if (count)
        *count = _dashes.size();
    if (phase)
        *phase = _phase;
}

void ZVBezierPath::addElement(std::uint64_t type, Point p0, Point p1, Point p2)
{
    // Geometric growth, so building a path allocates rarely: 0, 8, 16, 32 ...
    if (_elements.size() == _elements.capacity())
        _elements.reserve(std::max<std::size_t>(8, 2 * _elements.capacity()));
    // _currentPoint is left alone here. Every caller sets it right afterwards, because the new
    // position depends on the kind of element.
    _elements.push_back(ZVBezierPathElementStruct{type, {p0, p1, p2}});
    elementsChanged();
}

void ZVBezierPath::elementsChanged()
{
    // Releases the cairo path, so a pointer obtained earlier from quartzPath() must not be used
    // after any change to the elements.
    _cachedPath.reset();
    // The null rectangle marks the bounds as not yet computed; bounds() tests for exactly this.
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
    // The end point comes first in the parameters but last in storage, the order in which cairo
    // and Qt take a cubic.
    addElement(ZVCurveToBezierPathElement, control1, control2, end);
    _currentPoint = end;
}

void ZVBezierPath::closePath()
{
    // Searches backwards for the latest move, where the open subpath began. If the list has no
    // move, the default point is used.
    Point start;
    for (auto it = _elements.rbegin(); it != _elements.rend(); ++it) {
        if (it->type == ZVMoveToBezierPathElement) {
            start = it->points[0];
            break;
        }
    }
    // The start is stored in the close element itself, so recalcBounds() can resume from it
    // without searching again.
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
    // All three offsets count from the point where the curve begins; the controls and the end are
    // not chained to one another.
    const Point origin = _currentPoint;
    curveToPoint(ZVOffsetPointByPoint(origin, end), ZVOffsetPointByPoint(origin, control1),
                 ZVOffsetPointByPoint(origin, control2));
}

void ZVBezierPath::quadraticCurveToPoint(Point end, Point control)
{
    // Raises the quadratic to an equivalent cubic by placing each control two thirds of the way
    // from an end point to the single control. From (0,0) with control (3,6) and end (6,0) the
    // controls become (2,4) and (4,4).
    const Point c = _currentPoint;
    const Point control1(c.x / 3 + 2 * control.x / 3, c.y / 3 + 2 * control.y / 3);
    const Point control2(end.x / 3 + 2 * control.x / 3, end.y / 3 + 2 * control.y / 3);
    curveToPoint(end, control1, control2);
}

void ZVBezierPath::removeAllPoints()
{
    // _currentPoint survives the clearing, so a relative step or an arc added next still starts
    // from the old position. The vector keeps its storage too.
    _elements.clear();
    elementsChanged();
}

void ZVBezierPath::setAssociatedPoints(const Point points[3], std::uint64_t index)
{
    // Called for its bounds check, which throws before anything is changed. The caller must supply
    // three points whatever the element's type, since all three slots are overwritten.
    checkedElement(index);
    std::copy(points, points + 3, _elements[index].points);
    elementsChanged();
}

void ZVBezierPath::appendBezierPath(const ZVBezierPath& other)
{
    // An empty path contributes nothing, not even its current point.
    if (other.isEmpty())
        return;
    // Copy first: the other path may be this one.
    const std::vector<ZVBezierPathElementStruct> appended = other._elements;
    const std::size_t combined = _elements.size() + appended.size();
    // The 16 spare slots let a few more elements follow without another reallocation.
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
    PlatformPathBuilder arc;
    // This move gives addArc a point to draw its joining line from, and it is dropped again if the
    // path already has elements. An empty path at (0,0) given centre (5,5), radius 1 and angles 0
    // to 90 receives a move to (0,0), a line to (6,5) and a curve to (5,6).
    arc.moveTo(_currentPoint);
    arc.addArc(center, radius, startAngle * kDegreesToRadians, endAngle * kDegreesToRadians, clockwise);
    appendPlatformElements(*this, arc.elements, std::nullopt);
}

void ZVBezierPath::appendBezierPathWithArcFromPoint(Point fromPoint, Point toPoint, float radius)
{
    PlatformPathBuilder arc;
    arc.moveTo(_currentPoint);
    // fromPoint acts as the corner to be rounded, and toPoint just gives the direction of the
    // second leg. The path therefore ends at the tangent point, not at toPoint.
    arc.addArcToPoint(fromPoint, toPoint, radius);
    appendPlatformElements(*this, arc.elements, std::nullopt);
}

void ZVBezierPath::appendNSBezierPath(const QPainterPath& path)
{
    // A Qt path has no close element: closeSubpath() returns to the subpath's start with
    // a line. A subpath that ends where it began is taken as closed.
    Point subpathStart;
    // Keeps a subpath made of a lone move from being closed, although it too ends where it began.
    bool drewInSubpath = false;
    auto endSubpath = [&]() {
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
            endSubpath();
            subpathStart = p;
            if (!onCurrent(p))
                moveToPoint(p);
            break;
        case QPainterPath::LineToElement:
            // Lines of zero length are dropped and do not count as drawing. A line back to the
            // start is kept, and the close follows it.
            if (!onCurrent(p)) {
                lineToPoint(p);
                drewInSubpath = true;
            }
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as one CurveToElement holding the first control, followed by two
            // data elements with the second control and the end. A curve cut short by the end of
            // the list is ignored.
            if (i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                curveToPoint(Point(end.x, end.y), p, Point(c2.x, c2.y));
                drewInSubpath = true;
                // Steps over the two data elements already used.
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    // No move follows the last subpath, so its possible close has to be settled here.
    endSubpath();
}

void ZVBezierPath::appendBezierPathWithGlyph(std::uint32_t glyph, const QRawFont& font)
{
    if (!font.isValid())
        return;
    // Font outlines have y down from the baseline; the path has y up.
    const QTransform toCurrentPoint(1, 0, 0, -1, _currentPoint.x, _currentPoint.y);
    // With the current point at (10,20) an outline point (3,-7) lands on (13,27). Afterwards the
    // current point is wherever the outline ended, not the glyph's advance, so the caller must
    // position the next glyph itself.
    appendNSBezierPath(toCurrentPoint.map(font.pathForGlyph(glyph)));
}

void ZVBezierPath::transformUsingAffineTransform(const ZVAffineTransform& transform)
{
    for (ZVBezierPathElementStruct& e : _elements) {
        switch (e.type) {
        case ZVMoveToBezierPathElement:
        case ZVLineToBezierPathElement:
        case ZVClosePathBezierPathElement:
            // A close carries a copy of its subpath's start, which has to move along with the rest
            // or the bounds would resume from the old place.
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
    _currentPoint = transform.transformPoint(_currentPoint);
    elementsChanged();
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathWithRect(const Rect& rect)
{
    auto path = bezierPath();
    // Starts at the minimum corner and, for a rectangle of positive size, runs counter-clockwise
    // with y up. The direction matters under the non-zero winding rule when shapes are combined.
    path->moveToPoint(Point(rect.minX(), rect.minY()));
    path->lineToPoint(Point(rect.maxX(), rect.minY()));
    path->lineToPoint(Point(rect.maxX(), rect.maxY()));
    path->lineToPoint(Point(rect.minX(), rect.maxY()));
    path->closePath();
    return path;
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathWithOvalInRect(const Rect& rect)
{
    PlatformPathBuilder oval;
    oval.addEllipseInRect(rect);
    auto path = bezierPath();
    // With the tolerance, an oval of zero size shrinks to a move and a close, because its four
    // curves stay on the current point.
    appendPlatformElements(*path, oval.elements, kOvalTolerance);
    return path;
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathWithRoundedRect(const Rect& rect, float xRadius, float yRadius)
{
    // The edges are rounded to single precision before the radii are applied, so large or fine
    // coordinates can shift slightly.
    const double minX = float(rect.minX()), minY = float(rect.minY());
    const double maxX = float(rect.maxX()), maxY = float(rect.maxY());
    const double rx = xRadius, ry = yRadius;
    auto path = bezierPath();
    // The radii are not limited, so the caller must keep each at no more than half the matching
    // side; beyond that the straight edges run backwards.
    path->moveToPoint(Point(minX + rx, minY));
    path->lineToPoint(Point(maxX - rx, minY));
    // Both controls sit on the corner itself, so the curve hugs the corner more closely than a
    // circular arc. With radii of 8 its midpoint is 1 unit from each edge, against about 2.3 for a
    // circle.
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

const ZVBezierPathElementStruct& ZVBezierPath::checkedElement(std::uint64_t index) const
{
    // The index is unsigned, so a negative number passed by mistake wraps to a huge one and is
    // caught here as well.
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
    // Copies all three slots whatever the type; those beyond the points that the element uses
    // carry no geometry.
    if (points)
        std::copy(e.points, e.points + 3, points);
    return ZVBezierPathElement(e.type);
}

Rect ZVBezierPath::bounds() const
{
    if (_cachedBounds.isNull())
        _cachedBounds = recalcBounds();
    return _cachedBounds;
}

Rect ZVBezierPath::recalcBounds() const
{
    double minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    auto add = [&](Point p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    // The extrema strictly inside a cubic along one axis: roots of the derivative / 3,
    // a·t² + b·t + c.
    auto addExtrema = [&](const Point (&q)[4], bool alongX) {
        auto coord = [&](int i) { return alongX ? q[i].x : q[i].y; };
        // For the values 0, 4, 4, 0 along one axis a is 0, b is -8 and c is 4, so the root is t =
        // 0.5. The curve reaches 3 there, although its controls reach 4.
        const double a = -coord(0) + 3 * coord(1) - 3 * coord(2) + coord(3);
        const double b = 2 * (coord(0) - 2 * coord(1) + coord(2));
        const double c = coord(1) - coord(0);
        double roots[2];
        int count = 0;
        // Without a squared term the derivative is linear and has a single root, or none when b is
        // zero too.
        if (a == 0) {
            if (b != 0)
                roots[count++] = float(-c / b);
        } else {
            const double discriminant = b * b - 4 * a * c;
            if (discriminant >= 0) {
                const double root = std::sqrt(discriminant);
                roots[count++] = (-b + root) / (2 * a);
                roots[count++] = (-b - root) / (2 * a);
            }
        }
        for (int i = 0; i < count; ++i) {
            // Roots at 0 or 1 are the end points, which the caller has already added; roots
            // outside that range do not belong to the drawn part of the curve.
            if (roots[i] > 0 && roots[i] < 1) {
                const Point p = ZVPointOnBezierCurve(q[0], q[1], q[2], q[3], roots[i]);
                if (alongX) {
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                } else {
                    minY = std::min(minY, p.y);
                    maxY = std::max(maxY, p.y);
                }
            }
        }
    };

    Point start;
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        const ZVBezierPathElementStruct& e = _elements[i];
        // Gives a list that does not open with a move a starting point, taken from its first
        // element.
        if (i == 0)
            start = e.points[0];
        switch (e.type) {
        case ZVMoveToBezierPathElement:
            // A move adds nothing by itself. Its point counts once a line or curve leaves it, so
            // stray moves do not enlarge the bounds.
            start = e.points[0];
            break;
        case ZVLineToBezierPathElement:
            add(start);
            add(e.points[0]);
            start = e.points[0];
            break;
        case ZVCurveToBezierPathElement: {
            const Point q[4] = {start, e.points[0], e.points[1], e.points[2]};
            add(q[0]);
            add(q[3]);
            addExtrema(q, true);
            addExtrema(q, false);
            start = q[3];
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
    // The sentinel is still in place, so no line or curve was found: the path is empty or holds
    // nothing but moves and closes.
    if (minX == FLT_MAX)
        return Rect(0, 0, 0, 0);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect ZVBezierPath::controlPointBounds() const
{
    // The same points the platform path holds: every element with finite coordinates.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const ZVBezierPathElementStruct& e : _elements) {
        // Stays zero for a close, which adds no point of its own. Moves do count here, unlike in
        // bounds(), and so do control points lying off the curve.
        int used = 0;
        if (e.type == ZVMoveToBezierPathElement || e.type == ZVLineToBezierPathElement)
            used = 1;
        else if (e.type == ZVCurveToBezierPathElement)
            used = 3;
        // One non-finite coordinate rules out the whole element, the same test newQuartzPath()
        // applies.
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

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathByReversingPath() const
{
    // The result is a fresh path, so line width, dashes, winding rule and the other settings are
    // not carried over.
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
            // The search begins just before the close and stops at the move that opened its
            // subpath.
            for (std::size_t j = i - 1; j-- > 0;) {
                if (_elements[j].type == ZVMoveToBezierPathElement)
                    return _elements[j].points[0];
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    };

    bool closePending = false;
    // Walks from the last element to the first and draws each segment towards its own start. Move
    // A, line B, line C, close becomes move C, line B, line A, close.
    for (std::size_t i = _elements.size(); i-- > 0;) {
        const ZVBezierPathElementStruct& e = _elements[i];
        const std::optional<Point> start = startOf(i);
        // The reversed path opens where the original ended. For a final close that is the end of
        // the last drawn segment, and the continue keeps the switch below from adding the same
        // move again.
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
            // A close comes after its segments, so when walking backwards it is met first. It is
            // held until the subpath's move, where the reversed subpath is complete.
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
            // The two controls trade places because the curve is now travelled from its other end.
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
    // The winding rule is not passed on, so the result has Qt's default odd-even fill unless the
    // caller sets another.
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
    // Tests the storage, not the number of elements: a path that has held elements and was then
    // cleared prints an opening and a closing parenthesis on separate lines.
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
// The platform path. Everything that knows the drawing library's path and context
// types is below.

struct ZVBezierPath::PlatformPath {
    // Owns the entries that path.data points to. The vector must not grow after the pointer is
    // set, and a copy of this struct would still point into the original's entries.
    std::vector<cairo_path_data_t> data;
    cairo_path_t path{};
};

namespace {

void appendPathData(std::vector<cairo_path_data_t>& data, cairo_path_data_type_t type, std::initializer_list<Point> points)
{
    cairo_path_data_t header;
    header.header.type = type;
    // cairo counts the header itself in the length, so a curve takes four entries, a move or line
    // two and a close one.
    header.header.length = int(points.size()) + 1;
    data.push_back(header);
    for (Point p : points) {
        cairo_path_data_t point;
        point.point.x = p.x;
        point.point.y = p.y;
        data.push_back(point);
    }
}

// One context per thread for point tests; it never draws.
cairo_t* scratchContext()
{
    struct Scratch {
        // One pixel is enough because cairo_in_fill takes no account of surface size or clip. The
        // surface must be declared before the context, whose initialiser uses it.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* context = cairo_create(surface);
        ~Scratch()
        {
            cairo_destroy(context);
            cairo_surface_destroy(surface);
        }
    };
    // A cairo context must not be used by two threads at once. Each thread's pair is released when
    // the thread ends.
    thread_local Scratch scratch;
    return scratch.context;
}

cairo_fill_rule_t fillRule(std::int32_t windingRule)
{
    // Any value other than 1 selects the non-zero winding rule.
    return windingRule == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

cairo_line_cap_t lineCap(std::int32_t style)
{
    switch (style) {
    case 1: return CAIRO_LINE_CAP_ROUND;
    case 2: return CAIRO_LINE_CAP_SQUARE;
    // Unknown styles fall back to butt caps, as lineJoin() falls back to miter joins.
    default: return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t lineJoin(std::int32_t style)
{
    switch (style) {
    case 1: return CAIRO_LINE_JOIN_ROUND;
    case 2: return CAIRO_LINE_JOIN_BEVEL;
    default: return CAIRO_LINE_JOIN_MITER;
    }
}

// A negative, non-finite or all-zero pattern would put the context into a lasting
// error state, and every later drawing into it would be lost.
bool usableDash(const std::vector<double>& dashes)
{
    double sum = 0;
    for (double d : dashes) {
        // Single zero lengths are allowed as long as another is positive: {0, 4} passes, {0, 0}
        // fails on the sum.
        if (!std::isfinite(d) || d < 0)
            return false;
        sum += d;
    }
    return sum > 0 && std::isfinite(sum);
}

}  // namespace

std::shared_ptr<const ZVBezierPath::PlatformPath> ZVBezierPath::newQuartzPath() const
{
    if (isEmpty())
        return nullptr;
    auto platformPath = std::make_shared<PlatformPath>();
    std::vector<cairo_path_data_t>& data = platformPath->data;
    // Four entries are the most an element needs, a curve's header and three points, so the vector
    // does not reallocate while it is filled.
    data.reserve(_elements.size() * 4);
    for (const ZVBezierPathElementStruct& e : _elements) {
        switch (e.type) {
        case ZVMoveToBezierPathElement:
            // An element with an infinite or NaN coordinate is left out with a warning, and the
            // rest of the path is still built.
            if (isFinitePoint(e.points[0]))
                appendPathData(data, CAIRO_PATH_MOVE_TO, {e.points[0]});
            else
                ZV_WARN(QStringLiteral("Skipping ZVBezierPath invalid moveTo"));
            break;
        case ZVLineToBezierPathElement:
            if (isFinitePoint(e.points[0]))
                appendPathData(data, CAIRO_PATH_LINE_TO, {e.points[0]});
            else
                ZV_WARN(QStringLiteral("Skipping ZVBezierPath invalid lineTo"));
            break;
        case ZVCurveToBezierPathElement:
            if (std::all_of(e.points, e.points + 3, isFinitePoint))
                appendPathData(data, CAIRO_PATH_CURVE_TO, {e.points[0], e.points[1], e.points[2]});
            else
                ZV_WARN(QStringLiteral("Skipping ZVBezierPath invalid curveTo"));
            break;
        case ZVClosePathBezierPathElement:
            appendPathData(data, CAIRO_PATH_CLOSE_PATH, {});
            break;
        default:
            break;
        }
    }
    // The pointer and the count are taken once the vector is complete, since appending could move
    // its storage or change its size.
    platformPath->path.status = CAIRO_STATUS_SUCCESS;
    platformPath->path.data = data.data();
    platformPath->path.num_data = int(data.size());
    return platformPath;
}

const cairo_path_t* ZVBezierPath::quartzPath() const
{
    // Builds on first use and again after each change to the elements. The returned pointer
    // belongs to this path, so callers must neither free it nor keep it across a change; it is
    // null for an empty path.
    if (!_cachedPath)
        _cachedPath = newQuartzPath();
    return _cachedPath ? &_cachedPath->path : nullptr;
}

std::shared_ptr<ZVBezierPath> ZVBezierPath::bezierPathWithCGPath(const cairo_path_t* path)
{
    auto result = bezierPath();
    // cairo reports a failed path copy through the status, so such a path gives an empty result,
    // as null does.
    if (!path || path->status != CAIRO_STATUS_SUCCESS)
        return result;
    std::vector<PlatformElement> elements;
    // Each header says how many entries to advance. At least one is taken, so a length of zero
    // cannot loop forever.
    for (int i = 0; i < path->num_data; i += std::max(1, path->data[i].header.length)) {
        const cairo_path_data_t* d = &path->data[i];
        const int length = d->header.length;
        // A point beyond the element's stated length or beyond the end of the array reads as a
        // default Point instead of touching foreign memory.
        auto point = [&](int k) { return k < length && i + k < path->num_data ? Point(d[k].point.x, d[k].point.y) : Point(); };
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            elements.push_back({PlatformElementKind::Move, {point(1), {}, {}}});
            break;
        case CAIRO_PATH_LINE_TO:
            elements.push_back({PlatformElementKind::Line, {point(1), {}, {}}});
            break;
        case CAIRO_PATH_CURVE_TO:
            elements.push_back({PlatformElementKind::Cubic, {point(1), point(2), point(3)}});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            elements.push_back({PlatformElementKind::Close, {}});
            break;
        }
    }
    // cairo follows a close with a move to the subpath's start. When that is already the current
    // point the move is dropped here.
    appendPlatformElements(*result, elements, std::nullopt);
    return result;
}

bool ZVBezierPath::containsPoint(Point p) const
{
    const cairo_path_t* path = quartzPath();
    if (!path)
        return false;
    cairo_t* context = scratchContext();
    cairo_new_path(context);
    cairo_append_path(context, path);
    cairo_set_fill_rule(context, fillRule(_windingRule));
    // Tests the filled area under this path's winding rule, for which cairo closes open subpaths.
    // Line width and dashes play no part, and the point is in path coordinates because the scratch
    // context has no transform.
    const bool inside = cairo_in_fill(context, p.x, p.y);
    cairo_new_path(context);
    return inside;
}

void ZVBezierPath::drawInContext(cairo_t* context, bool filling) const
{
    const cairo_path_t* path = quartzPath();
    if (!path || !context)
        return;
    // Line settings, dash and fill rule are restored below. Colour, transform and clip come from
    // the context, which the caller must have prepared.
    cairo_save(context);
    // cairo's save and restore do not cover the current path, so one the caller had begun is lost
    // here.
    cairo_new_path(context);
    cairo_set_line_width(context, _lineWidth);
    cairo_set_line_join(context, lineJoin(_lineJoinStyle));
    cairo_set_line_cap(context, lineCap(_lineCapStyle));
    cairo_set_miter_limit(context, _miterLimit);
    // With no pattern, or one that is rejected, the dash already set in the context stays in
    // force.
    if (!_dashes.empty()) {
        if (usableDash(_dashes))
            cairo_set_dash(context, _dashes.data(), int(_dashes.size()), _phase);
        else
            ZV_WARN(QStringLiteral("Ignoring ZVBezierPath dash pattern with a negative, infinite or zero length"));
    }
    cairo_append_path(context, path);
    if (filling) {
        cairo_set_fill_rule(context, fillRule(_windingRule));
        cairo_fill(context);
    } else {
        cairo_stroke(context);
    }
    cairo_restore(context);
    // The context is left with a closed subpath at the origin and a current point of (0,0). A
    // caller building its own path next should begin with cairo_new_path.
    cairo_new_path(context);
    cairo_move_to(context, 0, 0);
    cairo_close_path(context);
}

void ZVBezierPath::stroke(cairo_t* context) const
{
    drawInContext(context, false);
}

void ZVBezierPath::fill(cairo_t* context) const
{
    drawInContext(context, true);
}

void ZVBezierPath::addClip(cairo_t* context) const
{
    const cairo_path_t* path = quartzPath();
    // An empty path leaves the clip as it was.
    if (!path || !context)
        return;
    cairo_new_path(context);
    cairo_append_path(context, path);
    // Saving and restoring the whole context would undo the new clip as well, so just the fill
    // rule is remembered and put back.
    const cairo_fill_rule_t previous = cairo_get_fill_rule(context);
    cairo_set_fill_rule(context, fillRule(_windingRule));
    // Intersects with the clip already in force and consumes the current path.
    cairo_clip(context);
    cairo_set_fill_rule(context, previous);
}

void ZVBezierPath::setClip(cairo_t* context) const
{
    // Narrows the existing clip just as addClip() does and cannot widen it; a caller that needs
    // the former region back must save and restore the context around this call.
    addClip(context);
}

void ZVBezierPath::strokeLineFromPoint(Point from, Point to, cairo_t* context)
{
    // The temporary path has the default line settings, so the width, caps and dash of other paths
    // do not affect this line.
    auto line = bezierPath();
    line->moveToPoint(from);
    line->lineToPoint(to);
    line->stroke(context);
}
