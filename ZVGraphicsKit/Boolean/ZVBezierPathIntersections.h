#pragma once

// Intersections of a path with another path or with a straight line, winding counts
// around a point, and the orientation test. Segments are numbered as in
// ZVBezierPathHitTesting.h (element indices); only the first subpath of each path
// takes part in allIntersectionsWithPath, firstIntersectionWithLine and getWinding.

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Geometry.h>

#include <cstdint>
#include <vector>

// One side of an intersection. The aspect is the sign of cross(left direction, right
// direction) at the meeting point (+1: the right path runs towards the left-hand side
// of the left path, y up); overlapping straight pieces carry 0.
struct ZVBezierPathIntersectionHalf {
    std::int32_t segment = 0;
    double parameter = 0;
    double parameterSpan = 0;   // 0 for a crossing; negative when this side runs the other way
    std::int32_t entryAspect = 0;
    std::int32_t exitAspect = 0;
};

struct ZVBezierPathIntersection {
    ZVBezierPathIntersectionHalf left;    // the receiver
    ZVBezierPathIntersectionHalf right;   // the other path or the line
    platform::Point location;             // on the receiver at the left parameter
};

// The list owns its records.
struct ZVBezierPathIntersectionList {
    std::vector<ZVBezierPathIntersection> intersections;
    std::uint32_t count() const { return std::uint32_t(intersections.size()); }
};

namespace ZVGraphicsKit {

// Every meeting of the first subpaths of both paths (crossings and overlapping
// stretches), ordered by the receiver's segment, then parameter. `other` may be `path`
// itself: then the joints between neighbouring segments are not reported.
ZVBezierPathIntersectionList allIntersectionsWithPath(const ZVBezierPath& path, const ZVBezierPath& other);

// The meeting of the line with the first subpath (closed implicitly) nearest to the
// line's start; whether there is one. `intersection` may be null.
bool firstIntersectionWithLine(const ZVBezierPath& path, ZVBezierPathIntersection* intersection,
                               platform::Point lineStart, platform::Point lineEnd);
// Where the line first meets any segment of the path before the line's end.
bool intersectionWithLine(const ZVBezierPath& path, platform::Point* point, platform::Point lineStart,
                          platform::Point lineEnd);

// Winding number of the first subpath (closed implicitly) around the point, and the
// number of its segments that pass through the point. Either pointer may be null.
void getWinding(const ZVBezierPath& path, std::int32_t* winding, std::uint32_t* hits, platform::Point point);

// Whether the path runs clockwise (y up): its interior lies to the right of the
// direction of travel.
bool isClockwise(const ZVBezierPath& path);

}  // namespace ZVGraphicsKit
