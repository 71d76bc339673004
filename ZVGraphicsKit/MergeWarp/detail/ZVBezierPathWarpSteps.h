#pragma once

// The steps of the warp (ZVBezierPathWarp.h): mapping points and segments onto one
// guide subpath, and the curve fitting that turns the mapped samples into cubics.
// Internal to the graphics kit.

#include <ZVGraphicsKit/Bezier/ZVBezier.h>

#include <Platform/Core/Geometry.h>

class ZVBezierPath;

// The building blocks of the warp, for one guide subpath of `length` (the sum of its
// segments' arc lengths). `offset` is absolute (offset × R) and applies when above 0.
// `error` is carried along; the fit uses its own fixed bound.

namespace ZVGraphicsKit {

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

}  // namespace ZVGraphicsKit
