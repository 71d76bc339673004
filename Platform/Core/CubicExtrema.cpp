/*
 * Finds where a cubic turns by solving its derivative as a quadratic, then evaluates the curve
 * there to get ranges and bounds. Each coordinate is handled alone, and cubicBounds joins the two
 * ranges.
 */
#include <Platform/Core/CubicExtrema.h>

#include <algorithm>
#include <cmath>

namespace platform::pointmath {

int quadraticRoots(double a, double b, double c, double roots[2])
{
    // A constant has no single root to report, so a and b both zero give 0 even when c is zero as
    // well.
    if (a == 0) {
        if (b == 0)
            return 0;
        roots[0] = -c / b;
        return 1;
    }
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0)
        return 0;
    if (discriminant == 0) {
        roots[0] = -b / (2 * a);
        return 1;
    }
    // For t² − 5t + 6 the discriminant is 1 and q is 3, giving the roots 3 and 2, which are then
    // swapped into rising order.
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    // q is not zero here: b and the root of the positive discriminant share their sign.
    roots[0] = q / a;
    roots[1] = c / q;
    if (roots[1] < roots[0])
        std::swap(roots[0], roots[1]);
    return 2;
}

// Only the first entries of parameters, as many as the returned count, are written.
int cubicExtrema(double v0, double v1, double v2, double v3, double parameters[2])
{
    // The derivative divided by 3: a t² + b t + c.
    const double a = (v3 - v0) + 3 * (v1 - v2);
    const double b = 2 * (v0 - 2 * v1 + v2);
    const double c = v1 - v0;
    double roots[2];
    const int count = quadraticRoots(a, b, c, roots);
    int inside = 0;
    for (int i = 0; i < count; ++i) {
        if (roots[i] > 0 && roots[i] < 1)
            parameters[inside++] = roots[i];
    }
    return inside;
}

double cubicValue(double v0, double v1, double v2, double v3, double t)
{
    const double u = 1 - t;
    return u * u * u * v0 + 3 * u * u * t * v1 + 3 * u * t * t * v2 + t * t * t * v3;
}

Point cubicPoint(Point p0, Point p1, Point p2, Point p3, double t)
{
    return Point(cubicValue(p0.x, p1.x, p2.x, p3.x, t), cubicValue(p0.y, p1.y, p2.y, p3.y, t));
}

void cubicRange(double v0, double v1, double v2, double v3, double* low, double* high)
{
    *low = std::min(v0, v3);
    *high = std::max(v0, v3);
    // Control values 0, 1, 1, 0 turn at t = 0.5, where the value is 0.75; the range is therefore 0
    // to 0.75, not up to the control value 1.
    double parameters[2];
    const int count = cubicExtrema(v0, v1, v2, v3, parameters);
    for (int i = 0; i < count; ++i) {
        const double value = cubicValue(v0, v1, v2, v3, parameters[i]);
        *low = std::min(*low, value);
        *high = std::max(*high, value);
    }
}

Rect cubicBounds(Point p0, Point p1, Point p2, Point p3)
{
    double minX, maxX, minY, maxY;
    cubicRange(p0.x, p1.x, p2.x, p3.x, &minX, &maxX);
    cubicRange(p0.y, p1.y, p2.y, p3.y, &minY, &maxY);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace platform::pointmath
