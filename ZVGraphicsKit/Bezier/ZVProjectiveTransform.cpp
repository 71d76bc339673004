/*
 * Fits the eight coefficients of a perspective map to four corner pairs and applies them to
 * points. The constructor copies the corners, then builds a linear system whose right-hand side
 * array the solver overwrites with the coefficients. The outcome is kept as a validity flag, which
 * mapping tests first because a failed solve leaves that array partly reduced.
 */
#include <ZVGraphicsKit/Bezier/ZVProjectiveTransform.h>

#include <ZVGraphicsKit/Bezier/detail/ZVGaussJordanSolver.h>

#include <Platform/Core/PointMath.h>

#include <cmath>

using platform::Point;

std::shared_ptr<ZVProjectiveTransform> ZVProjectiveTransform::projectiveTransformFromCorners(const Corners& source,
                                                                                           const Corners& destination)
{
    return std::make_shared<ZVProjectiveTransform>(source, destination);
}

ZVProjectiveTransform::ZVProjectiveTransform(const Corners& source, const Corners& destination)
    : _sourcePoints(source), _destPoints(destination)
{
    _isValid = computeCoefficients();
}

Point ZVProjectiveTransform::sourcePointAtIndex(unsigned index) const { return _sourcePoints.at(index); }

Point ZVProjectiveTransform::destPointAtIndex(unsigned index) const { return _destPoints.at(index); }

bool ZVProjectiveTransform::computeCoefficients()
{
    // Two rows per corner pair (x, y) -> (u, v), in corner order.
    double rows[8][8] = {};
    double* matrix[8];
    for (int i = 0; i < 4; ++i) {
        const double x = _sourcePoints[i].x, y = _sourcePoints[i].y;
        const double u = _destPoints[i].x, v = _destPoints[i].y;
        double* ru = rows[2 * i];
        double* rv = rows[2 * i + 1];
        // Multiplying out the denominator gives a x + b y + c - u x g - u y h = u, linear in the
        // unknowns. For (2, 3) -> (4, 5) this row is 2 3 1 0 0 0 -8 -12, with right side 4.
        ru[0] = x;
        ru[1] = y;
        ru[2] = 1;
        ru[6] = -u * x;
        ru[7] = -u * y;
        rv[3] = x;
        rv[4] = y;
        rv[5] = 1;
        rv[6] = -v * x;
        rv[7] = -v * y;
        _vc[2 * i] = u;
        _vc[2 * i + 1] = v;
    }
    for (int i = 0; i < 8; ++i)
        matrix[i] = rows[i];
    return ZVGaussJordanSolver(matrix, _vc.data(), 8) == 1;
}

Point ZVProjectiveTransform::mapSourcePoint(Point p) const
{
    if (!_isValid)
        return p;
    // Tested before dividing, so rounding in the coefficients cannot move a corner off its
    // destination.
    for (int i = 0; i < 4; ++i)
        if (p == _sourcePoints[i])
            return _destPoints[i];
    const double w = _vc[6] * p.x + _vc[7] * p.y + 1;
    if (w != 0)
        return Point((_vc[0] * p.x + _vc[1] * p.y + _vc[2]) / w, (_vc[3] * p.x + _vc[4] * p.y + _vc[5]) / w);
    // Strict comparison below gives equal distances to the lower corner index.
    int nearest = 0;
    double best = platform::pointmath::distance(p, _sourcePoints[0]);
    for (int i = 1; i < 4; ++i) {
        const double d = platform::pointmath::distance(p, _sourcePoints[i]);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return _destPoints[nearest];
}
