#pragma once

// Difference, intersection and union of two closed outlines, and the points where two
// paths cross.
//
// Operands are closed outlines (an open subpath is closed as filling would close it),
// each one or more rings that do not cross each other: an outline, or an outline with
// holes. Their orientation does not matter: the operation finds each ring's side from
// the operand's winding rule (even-odd rings nest, non-zero rings keep their turning
// sense). The result is a new path with the even-odd winding rule whose outlines run
// counter-clockwise (difference, intersection) or clockwise (union) with y up, holes
// the other way, so that it fills the same under either rule. Curves stay curves: a
// result is made of pieces of the operands' own segments.

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Geometry.h>

#include <memory>
#include <vector>

enum : int {
    ZVBooleanOperationDifference = 0,     // the receiver minus the argument
    ZVBooleanOperationIntersection = 1,
    ZVBooleanOperationUnion = 2,
};

namespace ZVGraphicsKit {

// The outline of `receiver` combined with `argument`. An intersection in which one
// operand lies wholly inside the other (crossing it at most once) answers that operand
// itself; with an empty operand, a new empty path with the default winding rule. Any
// other operation code gives an empty path. A null operand counts as empty.
std::shared_ptr<ZVBezierPath> bezierPathWithBooleanOperation(const std::shared_ptr<ZVBezierPath>& receiver,
                                                             int operation,
                                                             const std::shared_ptr<ZVBezierPath>& argument);

// The locations of allIntersectionsWithPath (first subpaths), in its order.
std::vector<platform::Point> intersectionsWithPath(const ZVBezierPath& path, const ZVBezierPath& other);

}  // namespace ZVGraphicsKit
