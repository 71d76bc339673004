#pragma once

// The platform's path: a list of move, line, cubic curve and close elements in user
// space, numbered 0 to 3 as everywhere in the system. The system's own vector path
// converts itself to this type element by element and back; the drawing context fills,
// strokes and clips with it.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/AffineTransform.h>
#include <Platform/Graphics/StrokeStyle.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

enum class FillRule : int { NonZero = 0, EvenOdd = 1 };

class Path {
public:
    enum class ElementType : std::uint8_t { MoveTo = 0, LineTo = 1, CurveTo = 2, Close = 3 };

    // MoveTo and LineTo use points[0]; CurveTo uses control 1, control 2, end point;
    // Close uses none.
    struct Element {
        ElementType type = ElementType::MoveTo;
        std::array<Point, 3> points{};
        bool operator==(const Element&) const = default;
    };

    Path() = default;

    static Path rect(const Rect& r);
    static Path ellipse(const Rect& r);

    void moveTo(Point p);
    // Without a current point a line or curve starts a new subpath at its first point;
    // after a close it starts one at the closed subpath's first point.
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void closeSubpath();   // ignored when no subpath is open

    // A closed rectangle, counter-clockwise in y-up space (from the min corner along x).
    void addRect(const Rect& r);
    // A closed ellipse of four cubic curves, starting at (maxX, midY), with the same
    // orientation as addRect.
    void addEllipse(const Rect& r);
    void addPath(const Path& other);

    const std::vector<Element>& elements() const { return m_elements; }
    std::size_t elementCount() const { return m_elements.size(); }
    bool isEmpty() const { return m_elements.empty(); }
    std::optional<Point> currentPoint() const;
    void removeAllPoints() { m_elements.clear(); }

    // Tight bounds of the outline (curve extrema, not control points); null when empty.
    Rect boundingBox() const;
    bool isFinite() const;

    Path transformed(const AffineTransform& t) const;
    // Curves replaced by lines that stay within `tolerance` of them.
    Path flattened(double tolerance) const;
    // The area that stroking with `style` covers, as closed outlines to be filled with
    // the non-zero rule (the pieces overlap: the outline is a union, not a single
    // contour). Curves are flattened within `tolerance` first.
    Path strokedOutline(const StrokeStyle& style, double tolerance) const;

    // Appends to `out` the points of lines from p0 that follow the cubic curve within
    // `tolerance`, ending with p3.
    static void flattenCubic(Point p0, Point p1, Point p2, Point p3, double tolerance, std::vector<Point>& out);
    // A usable flattening tolerance: the value, or 0.1 when it is not a positive number.
    static double sanitizedTolerance(double tolerance);

    bool operator==(const Path&) const = default;

private:
    std::vector<Element> m_elements;
    std::optional<Point> m_subpathStart;   // start of the open or last closed subpath
    bool m_open = false;                   // an open subpath is being built
};

}  // namespace platform
