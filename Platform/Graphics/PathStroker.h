#pragma once

// Builds the area a stroke covers as fillable outlines: one quadrilateral per segment,
// one piece per join and cap, all turning the same way so that the non-zero rule fills
// their union. Curves are flattened first; the vertices inside a flattened curve are
// joined smoothly whatever the join style, the corners of the path with the style's join.

#include <Platform/Graphics/Path.h>
#include <Platform/Graphics/StrokeStyle.h>

#include <vector>

namespace platform {

class PathStroker {
public:
    PathStroker(const StrokeStyle& style, double tolerance);

    Path outline(const Path& path) const;

private:
    struct Vertex {
        Point p;
        bool corner = true;   // false for a vertex inside a flattened curve
    };
    struct Polyline {
        std::vector<Vertex> vertices;
        bool closed = false;
        bool degenerate = false;   // had a segment, but every point is the same
        bool hasDirection = false; // a zero-length dash knows its direction; a lone point does not
        Point direction{1, 0};
    };

    std::vector<Polyline> polylines(const Path& path) const;
    std::vector<Polyline> dashed(const Polyline& line) const;
    void strokePolyline(const Polyline& line, Path& out) const;
    void addJoin(Point at, Point inDir, Point outDir, bool corner, Path& out) const;
    void addCap(Point at, Point dir, Path& out) const;
    void addDot(Point at, Point dir, Path& out) const;
    void addSquare(Point at, Point dir, double back, Path& out) const;
    void addCircle(Point at, Path& out) const;
    static void addPolygon(std::initializer_list<Point> points, Path& out);

    StrokeStyle m_style;
    double m_halfWidth;
    double m_tolerance;
    std::vector<double> m_dash;   // validated, even number of entries; empty is solid
};

}  // namespace platform
