#pragma once

// One cubic Bezier segment held as four absolute points (start, first control,
// second control, end), with the numeric services the outline algorithms need on a
// single segment. Straight lines are segments too: their controls sit on the chord
// at one and two thirds and they carry a straight flag that the operations use as a
// fast path.
//
// A segment caches its arc length, its tight bounds and an arc-length table; every
// change of a point drops them. Reading operations fill the caches, so a segment is
// used by one thread at a time. Segments are shared by reference
// (std::shared_ptr); copy() (or platform::copyOf) makes an independent one.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class ZVAffineTransform;
class ZVBezierPath;

class ZVBezier : public platform::Object {
public:
    using Point = platform::Point;

    // All points at the origin, not straight, no caches.
    ZVBezier();
    // Copies four consecutive points and runs the straightness test.
    explicit ZVBezier(const Point* points);
    ZVBezier(Point from, Point tanFrom, Point tanTo, Point to);
    // A copy keeps the points, the straight flag, the cached length and the cached
    // bounds, but not the arc-length table.
    ZVBezier(const ZVBezier& other);
    ~ZVBezier() override = default;

    static std::shared_ptr<ZVBezier> bezier();
    static std::shared_ptr<ZVBezier> bezierWithPoints(const Point* points);
    static std::shared_ptr<ZVBezier> bezierWithPointFrom(Point from, Point tanFrom, Point tanTo, Point to);
    static std::shared_ptr<ZVBezier> bezierWithStraightLineFrom(Point from, Point to);
    std::shared_ptr<platform::Object> copy() const override;

    void setPointFrom(Point from, Point tanFrom, Point tanTo, Point to);
    void setToStraightLineFrom(Point from, Point to);
    // Each stores one point, drops the caches and clears the straight flag.
    void setFrom(Point p);
    void setTanFrom(Point p);
    void setTanTo(Point p);
    void setTo(Point p);

    Point from() const { return _point[0]; }
    Point tanFrom() const { return _point[1]; }
    Point tanTo() const { return _point[2]; }
    Point to() const { return _point[3]; }
    // The four stored points in order; valid while the segment lives.
    const Point* points() const { return _point.data(); }

    QString description() const override;

    // B(t); t is not clamped.
    Point pointForParameter(float t) const;
    // B'(t)/3 with t clamped to [0, 1]; not normalised.
    Point tangentForParameter(float t) const;
    // The tangent turned by +90 degrees (y up); not normalised.
    Point normalForParameter(float t) const;

    bool isStraight() const { return _straight; }
    bool hasZeroLength() const;
    double distanceFromStartToEnd() const;
    // Tight bounds over the curve's extrema, cached.
    platform::Rect bounds();
    platform::Rect controlBounds() const;
    // Index 0 to 3 of the first point closer than the tolerance, -1 when none.
    int hitTestControlPoint(Point p, float tolerance) const;
    Point closestPointOnBezier(Point p, float* parameter = nullptr, float* distance = nullptr) const;
    // Whether the segment passes strictly closer than `distance` to the point.
    bool pointIsCloserThan(Point p, float distance) const;
    // Where the segment crosses the horizontal line at y; no value where the line
    // misses the control points' y range or the crossing equation is degenerate.
    std::optional<std::vector<Point>> intersectionPointsWithYCoordinate(float y) const;
    // Number of crossings with the other segment (at most 9); their parameters go to
    // whichever of the two arrays (9 entries each) are given.
    int intersectWithBezier(const ZVBezier& other, float* params = nullptr, float* bezParams = nullptr) const;
    // A new path: a move to the start, then a line (straight segment) or a curve to the end.
    std::shared_ptr<ZVBezierPath> bezierPath() const;

    // The pieces 0..t and t..1.
    std::array<std::shared_ptr<ZVBezier>, 2> splitAtParameter(double t) const;
    std::shared_ptr<ZVBezier> bezierToParameter(double t) const;
    std::shared_ptr<ZVBezier> bezierFromParameter(double t) const;
    std::array<std::shared_ptr<ZVBezier>, 2> splitAtMidpoint() const;
    // Moves both controls so that B(t) lands on the point; t is clamped to [0.1, 0.9].
    void bendParam(double t, Point p);
    std::shared_ptr<ZVBezier> bezierByBendingParam(double t, Point p) const;
    // Point by point p + (q - p) t from this segment (t = 0) to the other (t = 1).
    std::shared_ptr<ZVBezier> intermediateBezier(const ZVBezier& other, double t) const;
    // Maps the four points through the transform; the straight flag stays.
    void transformUsingAffineTransform(const ZVAffineTransform& transform);
    void scale(platform::Size factors);
    std::shared_ptr<ZVBezier> bezierByReversingBezier() const;

    // Arc length.
    double arcLength();
    // The cached length, else the chord of a straight segment (then cached), else
    // the length of the control polygon.
    double fastArcLength();
    void resetCache();
    // First table index whose cumulative length is not below the length.
    std::size_t binarySearch(float length) const;
    Point pointAtArcLength(float length, Point* normal = nullptr, float* parameter = nullptr);

private:
    void straightnessTest();
    Point pointAtSampledLength(float s, float* parameter) const;
    Point pointAtAdaptiveLength(float s, float* parameter) const;
    void buildSampledTable();
    void buildAdaptiveTable();
    void freeTable();

    std::array<Point, 4> _point{};
    double _cachedLength = -1.0;
    bool _fastCache = false;
    std::vector<double> _cachedPos;   // cumulative length per table entry
    std::vector<double> _cachedT;     // parameter per table entry
    std::size_t _cachedPosSize = 0;   // n: both arrays hold n + 1 entries
    bool _straight = false;
    platform::Rect _cachedBounds{};

    friend double ZVBezierArcLength(ZVBezier* bezier);
};

using ZVBezierArray = std::vector<std::shared_ptr<ZVBezier>>;

// The arc length of the segment, computed once and cached (same as arcLength()).
double ZVBezierArcLength(ZVBezier* bezier);
