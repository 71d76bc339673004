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

// The building blocks of the warp, for one guide subpath of `length` (the sum of its
// segments' arc lengths). `offset` is absolute (offset × R) and applies when above 0.
// `error` is carried along; the fit uses its own fixed bound.

// Moves the output path to the mapped point.
void addMove(platform::Point point, const ZVBezierArray& guide, float length, float refLength, float offset,
             ZVBezierPath& output, float error, bool isClosed);
// Appends the warped segment to the output path (lines and curves from the current
// point). The segment's caches are filled; its points are not changed.
void addBezier(ZVBezier& bezier, const ZVBezierArray& guide, float length, float refLength, float offset,
               ZVBezierPath& output, float error, bool isClosed);
// The point at distance x × scale along the guide, moved y along the guide's normal.
// The guide must not be empty (std::invalid_argument).
platform::Point mapPointOnBezier(platform::Point point, const ZVBezierArray& guide, float length, float scale,
                                 bool isClosed);

// Curve fitting over d[first … last] (at least two points) with unit end tangents
// (a zero tangent stays zero). Appends cubics to `curves` so that every point lies
// within 1 unit of the cubic fitted to it, at its chord-length parameter.
void FitCubic(const platform::Point* d, int first, int last, platform::Point tHat1, platform::Point tHat2,
              double error, ZVBezierArray& curves);
// The least-squares cubic through d[first] and d[last] with the given end tangents at
// the parameters u (one per point, u[0] for d[first]).
void GenerateBezier(const platform::Point* d, int first, int last, const double* u, platform::Point tHat1,
                    platform::Point tHat2, platform::Point bezCurve[4]);
// The largest squared distance of an inner point from the cubic at its parameter;
// *splitPoint gets its index (later points win ties).
double ComputeMaxError(const platform::Point* d, int first, int last, const platform::Point bezCurve[4],
                       const double* u, int* splitPoint);
