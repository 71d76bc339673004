#pragma once

// Joining closed outlines into one path: wherever outlines cross, their boundaries are
// cut at the crossings and traced again into new loops; the loops are sorted by size and
// the largest collects the others that belong to the result. combineBezierPaths keeps
// holes (loops of the opposite orientation lying inside), outlineBezierPaths drops them.
// The outlines to be merged are expected to share one orientation, holes to run the
// other way.
//
// The merge works on copies: the callers' paths are never changed (an open path takes
// part as if closed), and the result is always a new path.
//
// Also the split of a path into per-subpath segment lists that the warp and the brush
// lay along their guides.

#include <ZVGraphicsKit/Bezier/ZVBezier.h>
#include <ZVGraphicsKit/Bezier/ZVBezierSubpath.h>
#include <ZVGraphicsKit/Bezier/ZVBezierSubpathIntersection.h>

#include <memory>
#include <vector>

class ZVBezierPath;

// One subpath of a path as segments ("beziers") and whether it ended with a close
// ("isClosed").
struct ZVBeziersSubpath {
    ZVBezierArray beziers;
    bool isClosed = false;
};

namespace ZVGraphicsKit {

// The merge with holes kept.
std::shared_ptr<ZVBezierPath> combineBezierPaths(const std::vector<std::shared_ptr<ZVBezierPath>>& paths);
// The merge without holes: only outer outlines.
std::shared_ptr<ZVBezierPath> outlineBezierPaths(const std::vector<std::shared_ptr<ZVBezierPath>>& paths);
// The common body of both. Null entries are skipped. Fewer than two closed subpaths in
// all: a copy of the path that holds the one there is (of the first path when there is
// none), closed if it was open.
std::shared_ptr<ZVBezierPath> mergeBezierPaths(const std::vector<std::shared_ptr<ZVBezierPath>>& paths,
                                               bool keepHoles);

// Finds the crossings of two subpaths (or of one with itself) and registers each on
// both, unless fewer than two are found.
void intersectSubpath(const std::shared_ptr<ZVBezierSubpath>& a, const std::shared_ptr<ZVBezierSubpath>& b);
// The first crossing not yet visited, walking the subpaths in order; the subpaths passed
// over without one are removed from the list. Null when none is left.
std::shared_ptr<ZVBezierSubpathIntersection>
findUnvisitedIntersectionInSubpathArray(std::vector<std::shared_ptr<ZVBezierSubpath>>& subpaths);

// One subpath per closed subpath of the path that has at least one segment.
std::vector<std::shared_ptr<ZVBezierSubpath>> bezierSubpathsOfClosedSubpaths(const ZVBezierPath& path);
// Every subpath (open or closed) that has at least one segment, in order.
std::vector<ZVBeziersSubpath> beziersSubpaths(const ZVBezierPath& path);
// Whether the path, taken as one subpath, contains the other taken as one subpath.
bool containsBezier(const ZVBezierPath& path, const ZVBezierPath& other);
// Sort order of loops: the larger absolute area first.
bool compareBeziersArea(const std::shared_ptr<ZVBezierSubpath>& a, const std::shared_ptr<ZVBezierSubpath>& b);

}  // namespace ZVGraphicsKit
