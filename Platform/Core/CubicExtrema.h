#pragma once

// Where a cubic Bezier curve turns, for its tight bounds: the roots of a quadratic in a
// numerically stable form, the parameters at which one coordinate of a cubic has a zero
// derivative, and the box those give. Every tight-bounds computation of the program
// (platform paths, vector paths, single segments, the hit tester's growing rectangle)
// uses these, so they agree on every curve.

#include <Platform/Core/Geometry.h>

namespace platform::pointmath {

// The real roots of a t² + b t + c = 0, in rising order; answers how many (0, 1 or 2).
// The form q = −(b + sign(b)·√(b² − 4ac)) / 2 with the roots q / a and c / q never
// subtracts nearly equal numbers, so a small root keeps its digits when a·c is small
// beside b². A zero a leaves the linear root −c / b; a double root comes once.
int quadraticRoots(double a, double b, double c, double roots[2]);

// The parameters strictly between 0 and 1, rising, where the coordinate with control
// values v0 … v3 has a zero derivative; answers how many. The ends are left to the
// callers, which take the end points themselves.
int cubicExtrema(double v0, double v1, double v2, double v3, double parameters[2]);

// The coordinate, and the point, at t, in the Bernstein form.
double cubicValue(double v0, double v1, double v2, double v3, double t);
Point cubicPoint(Point p0, Point p1, Point p2, Point p3, double t);

// The lowest and highest value of one coordinate along the curve: the end values and
// those at the turning parameters.
void cubicRange(double v0, double v1, double v2, double v3, double* low, double* high);

// The smallest rectangle holding the curve: the ranges of both coordinates.
Rect cubicBounds(Point p0, Point p1, Point p2, Point p3);

}  // namespace platform::pointmath
