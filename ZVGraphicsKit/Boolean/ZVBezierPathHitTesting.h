#pragma once

// Geometric queries that work segment by segment on one path: whether a point lies on
// the stroke (and on which segment, at which parameter), whether the path touches a
// rectangle, positions on the path and the points and tangents there, and arc lengths.
//
// Segments: element 0 is expected to be a move; segment i (i >= 1) is element i,
// running from where element i − 1 left the pen (a close runs back to its subpath's
// start). A float position in [0, 1] addresses the whole path by segment count:
// (i − 1 + t) / (elementCount − 1) for parameter t on segment i.
//
// Indices handed to endPointForSegment, currentpointForSegment and the segment form of
// getPointForPosition must be element indices of the path (std::out_of_range
// otherwise); the two "no current point" cases throw std::logic_error.

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Geometry.h>

#include <cstdint>
#include <optional>

struct ZVBezierPathPosition {
    std::int32_t segment = 0;
    double parameter = 0;
};

// A point on the path and the derivative of its segment there (not normalised).
struct ZVBezierPathPointInfo {
    platform::Point point;
    double tangentX = 0;
    double tangentY = 0;
};

namespace ZVGraphicsKit {

// Stroke hits. The tolerance is half the path's line width plus the padding. The
// segment forms answer the hit segment's index (>= 1), 0 when none; the form with a
// position also reports the parameter written by the last segment test.
std::int32_t segmentHitByPoint(const ZVBezierPath& path, platform::Point point, float padding = 5.0f);
std::int32_t segmentHitByPoint(const ZVBezierPath& path, platform::Point point, float* position, float padding);
bool isStrokeHitByPoint(const ZVBezierPath& path, platform::Point point, float padding = 5.0f);

// Whether any segment touches the rectangle.
bool intersectsRect(const ZVBezierPath& path, const platform::Rect& rect);

// Where segment i starts: the point of element 0 for i = 0 (a move), else the end of
// element i − 1.
platform::Point currentpointForSegment(const ZVBezierPath& path, std::int32_t segment);
// The end point of element i: the first stored point of a move, line or close, the
// third of a curve.
platform::Point endPointForSegment(const ZVBezierPath& path, std::uint64_t index);

// The point and tangent at a float position (clamped to [0, 1]); no value for a path of
// fewer than two elements.
std::optional<ZVBezierPathPointInfo> getPointInfoForPosition(const ZVBezierPath& path, float position);
// The point at a float position moved by `offset` along the normal; ZVPointInvalid when
// the path has fewer than two elements.
platform::Point getPointForPosition(const ZVBezierPath& path, float position, float offset);
// The tangent's direction at a float position in degrees; 0 without a point.
float getNormalForPosition(const ZVBezierPath& path, float position);
// The float position of a point on the stroke (padding 5); 0.5 when it misses.
float getPositionForPoint(const ZVBezierPath& path, platform::Point point);
// The point at a segment and parameter.
platform::Point getPointForPosition(const ZVBezierPath& path, ZVBezierPathPosition position);

// Arc length along the first subpath up to a segment and parameter; `totalLength`
// (when given) receives the subpath's whole length.
double lengthToSegment(const ZVBezierPath& path, std::int32_t segment, double parameter, double* totalLength = nullptr);
// The segment (and parameter) reached after a length along the first subpath; with
// `fractional` the length is a fraction of the subpath's length. Past the end: the last
// segment walked, parameter 1.
std::int32_t segmentAndParameter(const ZVBezierPath& path, double* parameter, double length, bool fractional);

// De Casteljau split of a cubic at t into two sets of four control points.
void splitBezierCurveTo(const platform::Point curve[4], float t, platform::Point first[4], platform::Point second[4]);
// Grows the rectangle to hold the curve plus a margin at its extremes (an empty
// rectangle starts as the box of the end points); whether it changed.
bool tightBoundsOfCurveTo(platform::Rect* rect, const platform::Point curve[4], double margin);
// Arc length of a cubic: halved until each piece's control polygon is within the
// tolerance of its chord.
double arclength(const platform::Point curve[4], double tolerance);
// The length from the start up to `length` (at most the whole curve) and the parameter
// there.
void arcLength_l(const platform::Point curve[4], double length, double tolerance, double* reached, double* parameter);

}  // namespace ZVGraphicsKit
