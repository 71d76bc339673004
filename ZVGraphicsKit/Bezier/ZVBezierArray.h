#pragma once

// Conversions between the vector path and lists of cubic segments: a path cut into
// subpaths of segments (lines become straight segments), a path rebuilt from such
// lists, whether a path ends closed, its corner points, and distance tests against a
// list of segments. The merging of outlines works on these lists.

#include <ZVGraphicsKit/Bezier/ZVBezier.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Geometry.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ZVGraphicsKit {

// Whether the last line, curve or close element of the path is a close (moves are
// skipped); false for a path without any.
bool isClosed(const ZVBezierPath& path);

// The segments of the subpath that starts at *index (0 when index is null; a negative
// index counts as 0). On return *index is where the next subpath starts (or the
// element count) and *closed whether this one ended with a close. A move onto the
// current point (within 0.001) continues the subpath. Zero-length segments are left
// out; a close away from the subpath's start adds the closing straight segment.
ZVBezierArray bezierArrayWithNextIndex(const ZVBezierPath& path, std::int32_t* index, bool* closed);
// The first subpath's segments.
ZVBezierArray bezierArray(const ZVBezierPath& path);

// Appends the segments as elements, every coordinate snapped to the nearest multiple of
// 0.01. Segments without length are skipped; a segment that starts more than 0.5 away
// from the previous end closes the figure before it and moves. With `close` the last
// figure is closed, and a last straight segment that ends on the first point is left to
// the close.
void addBezierArray(ZVBezierPath& path, const ZVBezierArray& beziers, bool close = true);
// Removes every element, then addBezierArray.
void setToBezierArray(ZVBezierPath& path, const ZVBezierArray& beziers, bool close = true);
std::shared_ptr<ZVBezierPath> bezierPathFromBezierArray(const ZVBezierArray& beziers, bool close = true);

// The on-curve points in element order: every move's point, and each line or curve end
// that is exactly equal neither to the last point listed nor to the subpath's start.
std::vector<platform::Point> cornerPoints(const ZVBezierPath& path);

// Whether some segment's closest point lies within `distance` of the point (inclusive),
// tested in list order.
bool pointIsCloserThan(platform::Point point, float distance, const ZVBezierArray& beziers);
// The same against the path's first subpath.
bool pointIsCloserThan(const ZVBezierPath& path, platform::Point point, float distance);

}  // namespace ZVGraphicsKit
