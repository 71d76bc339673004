#pragma once

// Bending a path (the shape) along another path (the guide): the shape's x becomes a
// distance along the guide, its y a distance along the guide's normal (positive y to
// the left of the guide's direction, y up). Each cubic of the shape is sampled about
// once per unit of warped length, the samples are mapped onto the guide, and the
// mapped points are fitted again with cubics (least-squares fitting with recursive
// splitting).
//
// Reference frame: R is the x extent that maps onto the whole guide length, y is
// scaled by w / W, and on closed guides x is shifted by offset × R (wrapping within R).
// Samples beyond the guide's ends run on along its end tangents; on a closed guide
// they wrap round.
//
// Where the band lies farther from the guide than the radius of a bend (a fold), the
// samples inside the fold are dropped and the warp goes on after it; it always goes
// on from a point strictly after the one where the fold was found.
//
// Free functions with the shape first; nothing keeps state between calls. The guide
// segments' caches are filled while warping, so a guide is used by one thread at a time.

#include <ZVGraphicsKit/Bezier/ZVBezier.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>

#include <Platform/Core/Geometry.h>

#include <memory>
#include <vector>

class ZVBezierPath;

namespace ZVGraphicsKit {

// R = the shape's bounds width, W = w = its bounds height, offset 0.
std::shared_ptr<ZVBezierPath> bezierPathWarpedOnPath(const ZVBezierPath& shape, const ZVBezierPath& guide);
// R = the shape's bounds width, W = its bounds height, target width w, offset 0.
std::shared_ptr<ZVBezierPath> bezierPathWarpedOnPath(const ZVBezierPath& shape, const ZVBezierPath& guide, float width);
// Every subpath of the guide (beziersSubpaths) gets a complete copy of the shape.
std::shared_ptr<ZVBezierPath> bezierPathWarpedOnPath(const ZVBezierPath& shape, const ZVBezierPath& guide,
                                                     float referenceLength, float referenceWidth, float width,
                                                     float offset);
// The same on guide subpaths given as segment lists; empty lists are skipped. A
// reference length that is not above 0 leaves nothing to lay along a guide: the result
// is empty. A reference width of 0 keeps y unscaled.
std::shared_ptr<ZVBezierPath> bezierPathWarpedOnSubPaths(const ZVBezierPath& shape,
                                                         const std::vector<ZVBeziersSubpath>& subpaths,
                                                         float referenceLength, float referenceWidth, float width,
                                                         float offset);

}  // namespace ZVGraphicsKit
