#pragma once

// Crossings of two cubic curves. Each curve is given by the x and the y coordinates
// of its four points (start, control 1, control 2, end). Both curves are cut into
// pieces monotone in x and y, overlapping pieces are halved by their boxes down to
// a parameter span of 1e-5, and every candidate is polished by Newton's method.

// The most crossings one call reports.
constexpr int ZVCubicBezierMaxIntersections = 9;

namespace ZVGraphicsKit {

// Writes the parameters of each crossing on the first curve to `ta` and on the
// second to `tb` (room for ZVCubicBezierMaxIntersections entries each; entry k of
// both belongs to crossing k) and returns their number. Parameters are snapped to
// multiples of 1e-7 and lie in [0, 1): a crossing at the very end of either curve
// is left to the segment that starts there. Curves that meet in more than
// ZVCubicBezierMaxIntersections candidates (overlapping stretches) give 0.
int cubicBezierIntersectInter(const double ax[4], const double ay[4], const double bx[4], const double by[4],
                              double* ta, double* tb);

}  // namespace ZVGraphicsKit
