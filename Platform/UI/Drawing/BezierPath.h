#pragma once

// The platform's path class of the widget side: the elements of a drawing-context path
// with the line attributes and winding rule that stroking and filling use, drawn into
// the thread's current drawing context. Views and cells draw their chrome with it; the
// system's own vector path (ZVBezierPath) is a separate class that converts to the
// same elements.
//
// A value: copies are independent. Coordinates are points in the y-up convention
// (a flipped view turns "up" into "down").

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/AffineTransform.h>
#include <Platform/Graphics/Path.h>
#include <Platform/Graphics/StrokeStyle.h>

#include <vector>

class QPainterPath;

namespace platform {

class BezierPath {
public:
    using ElementType = Path::ElementType;

    BezierPath() = default;
    static BezierPath bezierPathWithRect(const Rect& rect);
    static BezierPath bezierPathWithOvalInRect(const Rect& rect);
    // The elements of a drawing-context path, with default attributes.
    static BezierPath bezierPathWithPath(const Path& path);

    // ---- Line attributes (the class defaults: width 1, butt caps, miter joins,
    // miter limit 10, no dash, non-zero winding)
    double lineWidth() const { return m_style.lineWidth; }
    void setLineWidth(double width) { m_style.lineWidth = width; }
    LineCap lineCapStyle() const { return m_style.cap; }
    void setLineCapStyle(LineCap cap) { m_style.cap = cap; }
    LineJoin lineJoinStyle() const { return m_style.join; }
    void setLineJoinStyle(LineJoin join) { m_style.join = join; }
    double miterLimit() const { return m_style.miterLimit; }
    void setMiterLimit(double limit) { m_style.miterLimit = limit; }
    // An empty pattern removes the dash.
    void setLineDash(const std::vector<double>& pattern, double phase);
    const std::vector<double>& lineDash() const { return m_style.dash; }
    double lineDashPhase() const { return m_style.dashPhase; }
    FillRule windingRule() const { return m_windingRule; }
    void setWindingRule(FillRule rule) { m_windingRule = rule; }
    const StrokeStyle& strokeStyle() const { return m_style; }

    // ---- Building
    void moveToPoint(Point p);
    void lineToPoint(Point p);
    void curveToPoint(Point end, Point control1, Point control2);
    void closePath();
    void relativeMoveToPoint(Point delta);
    void relativeLineToPoint(Point delta);
    void relativeCurveToPoint(Point end, Point control1, Point control2);
    void appendBezierPath(const BezierPath& other);
    void appendBezierPathWithRect(const Rect& rect);
    void appendBezierPathWithOvalInRect(const Rect& rect);
    // The elements of a drawing-context path, appended as they are.
    void appendPath(const Path& path);
    void removeAllPoints() { m_path.removeAllPoints(); }
    void transformUsingAffineTransform(const AffineTransform& transform);

    // ---- Queries
    bool isEmpty() const { return m_path.isEmpty(); }
    std::size_t elementCount() const { return m_path.elementCount(); }
    const std::vector<Path::Element>& elements() const { return m_path.elements(); }
    // The point the next element starts from; (0, 0) when the path has none.
    Point currentPoint() const;
    // Tight bounds of the outline (curve extrema); the zero rectangle when empty.
    Rect bounds() const;
    // The box of every point, control points included; the zero rectangle when empty.
    Rect controlPointBounds() const;
    // Inside the filled area by the winding rule.
    bool containsPoint(Point p) const;
    // The elements as a drawing-context path.
    const Path& path() const { return m_path; }

    // ---- Drawing into the current context (nothing without one). Stroke and fill set
    // the line attributes inside a saved state; addClip narrows the clip for good.
    void fill() const;
    void stroke() const;
    void addClip() const;
    // With the class's default line attributes.
    static void strokeLineFromPoint(Point from, Point to);
    static void fillRect(const Rect& rect);
    static void strokeRect(const Rect& rect);

    // ---- Qt's path, for QPainter chrome: a close becomes closeSubpath; the attributes
    // stay behind. A Qt subpath that ends where it began comes back closed.
    QPainterPath toQPainterPath() const;
    static BezierPath fromQPainterPath(const QPainterPath& path);

    friend bool operator==(const BezierPath&, const BezierPath&) = default;

private:
    Path m_path;
    StrokeStyle m_style;
    FillRule m_windingRule = FillRule::NonZero;
};

}  // namespace platform
