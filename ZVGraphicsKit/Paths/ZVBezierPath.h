#pragma once

// The vector path of the whole program: an ordered array of elements (move, line, cubic
// curve, close), line attributes, a current point, and two caches that every change of
// the elements drops: the platform path built from the elements and the tight bounds.
// Line attributes are not geometry and leave the caches alone.
//
// A path has no lock: one thread at a time. Even queries fill the caches. Paths are
// shared by reference (std::shared_ptr, made with bezierPath() or std::make_shared);
// copy() (or platform::copyOf) makes an independent one.

#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Graphics/Path.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainterPath;
class QRawFont;

// Element types; the same numbers everywhere in the program.
enum ZVBezierPathElement : std::uint64_t {
    ZVMoveToBezierPathElement = 0,
    ZVLineToBezierPathElement = 1,
    ZVCurveToBezierPathElement = 2,
    ZVClosePathBezierPathElement = 3,
};

// One element. Move and line: points[0] is the point. Curve: control 1, control 2, end.
// Close: points[0] is the point of its subpath's move. Unused points are (0, 0).
struct ZVBezierPathElementStruct {
    std::uint64_t type = ZVMoveToBezierPathElement;
    platform::Point points[3];
};

class ZVBezierPath : public platform::Object {
public:
    ZVBezierPath() = default;
    // The same elements (and capacity), line attributes, dash, flatness and current point.
    ZVBezierPath(const ZVBezierPath& other);
    ~ZVBezierPath() override = default;

    // Named "ZVBezierPath", the name under which coders know paths.
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    static std::shared_ptr<ZVBezierPath> bezierPath();
    std::shared_ptr<platform::Object> copy() const override;

    // Line attributes. Cap: 0 butt, 1 round, 2 square. Join: 0 miter, 1 round, 2 bevel.
    // Winding rule: 0 non-zero, 1 even-odd.
    double lineWidth() const { return _lineWidth; }
    void setLineWidth(double width) { _lineWidth = width; }
    std::int32_t lineCapStyle() const { return _lineCapStyle; }
    void setLineCapStyle(std::int32_t style) { _lineCapStyle = style; }
    std::int32_t lineJoinStyle() const { return _lineJoinStyle; }
    void setLineJoinStyle(std::int32_t style) { _lineJoinStyle = style; }
    std::int32_t windingRule() const { return _windingRule; }
    void setWindingRule(std::int32_t rule) { _windingRule = rule; }
    double miterLimit() const { return _miterLimit; }
    void setMiterLimit(double limit) { _miterLimit = limit; }
    // Kept and returned; drawing does not use it.
    double flatness() const { return _flatness; }
    void setFlatness(double flatness) { _flatness = flatness; }
    // Copies `count` lengths from `pattern`; a count of 0 removes the dash and keeps the phase.
    void setLineDash(const double* pattern, std::uint64_t count, double phase);
    // Each out-parameter may be null; `pattern` must have room for the count.
    void getLineDash(double* pattern, std::uint64_t* count, double* phase) const;

    // Building and editing.
    void moveToPoint(platform::Point p);
    void lineToPoint(platform::Point p);
    void curveToPoint(platform::Point end, platform::Point control1, platform::Point control2);
    // Closes the subpath begun by the nearest move before it ((0, 0) without one).
    void closePath();
    void relativeMoveToPoint(platform::Point delta);
    void relativeLineToPoint(platform::Point delta);
    // All three points are offsets from the current point before the call.
    void relativeCurveToPoint(platform::Point end, platform::Point control1, platform::Point control2);
    // Stored as the equivalent cubic.
    void quadraticCurveToPoint(platform::Point end, platform::Point control);
    // Empties the path; capacity and current point stay.
    void removeAllPoints();
    // Overwrites the three points of an element; its type and the current point stay.
    void setAssociatedPoints(const platform::Point points[3], std::uint64_t index);
    // Appends the other path's elements as they are and takes its current point.
    void appendBezierPath(const ZVBezierPath& other);
    void appendBezierPathWithRect(const platform::Rect& rect);
    // The platform's arc (angles in degrees): a line from the current point to the arc's
    // start, then cubic pieces of at most 90 degrees. Counter-clockwise (y up) unless
    // `clockwise`.
    void appendBezierPathWithArcWithCenter(platform::Point center, float radius, float startAngle, float endAngle,
                                           bool clockwise = false);
    // The platform's arc-to-point: a line from the current point to where the arc touches
    // the line towards `fromPoint`, then the arc towards `toPoint`.
    void appendBezierPathWithArcFromPoint(platform::Point fromPoint, platform::Point toPoint, float radius);
    // Appends a Qt path; a move or line onto the current point of a non-empty path is
    // skipped. A Qt subpath that ends where it began comes in closed.
    void appendNSBezierPath(const QPainterPath& path);
    // The glyph's outline with its origin at the current point (y up).
    void appendBezierPathWithGlyph(std::uint32_t glyph, const QRawFont& font);
    void transformUsingAffineTransform(const ZVAffineTransform& transform);

    // Shapes.
    static std::shared_ptr<ZVBezierPath> bezierPathWithRect(const platform::Rect& rect);      // counter-clockwise
    static std::shared_ptr<ZVBezierPath> bezierPathWithOvalInRect(const platform::Rect& rect);
    // Both control points of each corner sit on the corner.
    static std::shared_ptr<ZVBezierPath> bezierPathWithRoundedRect(const platform::Rect& rect, float xRadius,
                                                                   float yRadius);
    // A path with the platform path's elements (a move or line onto the current point
    // is skipped once the path has elements).
    static std::shared_ptr<ZVBezierPath> bezierPathWithCGPath(const platform::Path& path);

    // Queries.
    bool isEmpty() const { return _elements.empty(); }
    std::uint64_t elementCount() const { return _elements.size(); }
    // The index must be below elementCount(); std::out_of_range otherwise.
    ZVBezierPathElement elementAtIndex(std::uint64_t index) const;
    ZVBezierPathElement elementAtIndex(std::uint64_t index, platform::Point points[3]) const;
    platform::Point currentPoint() const { return _currentPoint; }
    // Tight bounds of the outline (curve extrema, not control points); zero when nothing
    // but moves.
    platform::Rect bounds() const;
    // Box of every point, control points included; zero for an empty path.
    platform::Rect controlPointBounds() const;
    // Inside the filled area by the path's winding rule; false for an empty path.
    bool containsPoint(platform::Point p) const;
    // The platform path of the elements, built on first use and kept until the elements
    // change; the path keeps ownership. Elements with a non-finite coordinate are left
    // out (with a warning). Null for an empty path.
    const platform::Path* quartzPath() const;
    // Every subpath reversed, with default line attributes.
    std::shared_ptr<ZVBezierPath> bezierPathByReversingPath() const;
    // The same elements as a Qt path (a close becomes closeSubpath); attributes stay behind.
    QPainterPath nativeBezierPath() const;
    // "()" until the first element, else one line per element.
    QString description() const override;
    // Equal when of the same class with the same element types and exactly equal points;
    // the hash folds a leading digit of each point (ZVBezierPathExtensions.cpp).
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

    // Drawing into the current context (ZVGetCurrentGraphicsContext); nothing happens
    // for an empty path or without a context. Stroke and fill set the line attributes
    // inside a saved state. The clip is intersected with the path by its winding rule,
    // without saving the state (addClip and setClip are the same).
    void stroke() const;
    void fill() const;
    void addClip() const;
    void setClip() const;
    // Strokes the line with the default attributes.
    static void strokeLineFromPoint(platform::Point from, platform::Point to);

private:
    void addElement(std::uint64_t type, platform::Point p0, platform::Point p1 = {}, platform::Point p2 = {});
    void elementsChanged();
    const ZVBezierPathElementStruct& checkedElement(std::uint64_t index) const;
    platform::Rect recalcBounds() const;
    std::shared_ptr<const platform::Path> newQuartzPath() const;
    void drawInCurrentContext(bool filling) const;

    std::vector<ZVBezierPathElementStruct> _elements;
    platform::Point _currentPoint;
    double _lineWidth = 1.0;
    std::int32_t _lineCapStyle = 0;
    std::int32_t _lineJoinStyle = 0;
    std::int32_t _windingRule = 0;
    double _miterLimit = 10.0;
    std::vector<double> _dashes;
    double _phase = 0;
    double _flatness = 0;
    mutable std::shared_ptr<const platform::Path> _cachedPath;
    mutable platform::Rect _cachedBounds = platform::Rect::null();
};
