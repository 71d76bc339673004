#pragma once

// One closed outline held as a list of cubic segments, with the crossings found with
// other subpaths. A subpath parameter is a segment index plus the local parameter on
// that segment: 2.25 is t = 0.25 on segment 2. Point and tangent lookups accept one
// turn beyond either end.
//
// Not safe for concurrent use; the merging of outlines uses subpaths on one thread.

#include <ZVGraphicsKit/Bezier/ZVBezier.h>
#include <ZVGraphicsKit/Bezier/ZVBezierSubpathIntersection.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ZVBezierSubpath : public platform::Object {
public:
    using Point = platform::Point;
    using IntersectionRef = std::shared_ptr<ZVBezierSubpathIntersection>;

    ZVBezierSubpath() = default;
    ZVBezierSubpath(const ZVBezierSubpath& other) = default;
    // Takes the segments as they are (no filtering or snapping).
    explicit ZVBezierSubpath(const ZVBezierArray& beziers);
    static std::shared_ptr<ZVBezierSubpath> bezierSubpathWithBezierArray(const ZVBezierArray& beziers);

    std::size_t bezierCount() const { return _beziers.size(); }
    // The index must be below the count (std::out_of_range otherwise).
    std::shared_ptr<ZVBezier> bezierAtIndex(std::uint32_t index) const { return _beziers.at(index); }
    // The segment list itself, not a copy.
    const ZVBezierArray& bezierArray() const { return _beziers; }

    // Outside one turn either way, or on an empty subpath: (1, 1) and a warning.
    Point pointForParameter(float parameter) const;
    Point tangentForParameter(float parameter) const;

    // Appends a segment unless its length is 0; a segment that starts more than 0.01
    // away from the last end is appended as a copy that starts there.
    void addBezier(const std::shared_ptr<ZVBezier>& bezier);
    // Every segment of the other through addBezier.
    void appendBezierSubPath(const ZVBezierSubpath& other);
    // Every segment of the other unchanged.
    void addBezierSubPath(const ZVBezierSubpath& other);

    // Records a crossing unless one within 1e-4 in both parameters with the same
    // other subpath is held already.
    void addIntersection(const IntersectionRef& intersection);
    void addIntersectionForParameter(float param, const std::shared_ptr<ZVBezierSubpath>& other, float otherParam);
    void sortIntersections();
    // The first record whose param is strictly greater, else the first one; null
    // when there are none.
    IntersectionRef nextIntersectionFromParameter(float parameter);
    // The next unvisited record, removing the visited ones on the way.
    IntersectionRef nextUnvisitedIntersectionFromParameter(float parameter);
    const std::vector<IntersectionRef>& intersections() const { return _intersections; }

    // The part between two parameters, running along the closed outline; null when
    // either parameter's segment index is negative or not below the count.
    std::shared_ptr<ZVBezierSubpath> subpathFromParameter(float from, float to) const;

    // Signed area, positive for an outline that runs clockwise with y up; cached.
    float area();
    // Non-zero winding containment of the outline (gaps above 0.5 close a figure).
    bool containsPoint(Point p);
    // Whether the other subpath lies inside this one, judged by its segments' starts.
    bool containsBezierSubpath(const ZVBezierSubpath& other);
    Point closestPoint(Point p, float* distance = nullptr) const;
    bool pointIsCloserThan(Point p, float distance) const;

    // Lists the records in param order.
    QString description() const override;
    void resetCache();

private:
    // One edge of the outline that containment tests: a cubic (a line has its
    // controls on the chord).
    struct Edge {
        Point p[4];
    };
    const std::vector<Edge>& outline();
    // Segment index and local parameter of a subpath parameter; false (with a
    // warning) outside one turn either way.
    bool locate(float parameter, std::size_t& index, float& fraction) const;

    ZVBezierArray _beziers;
    std::vector<IntersectionRef> _intersections;
    bool _intersectionsSorted = false;
    std::optional<std::vector<Edge>> _path;
    float _area = 0;
};
