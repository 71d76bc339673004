/*
 * Computes new points, sizes, rects and lengths from values passed by copy, with larger functions
 * built on the smaller ones. Rotated bounds run the corners from ZVRectCornersAsPoints through a
 * ZVAffineTransform, a quadratic is flattened as a cubic, and the walk to a distance along a
 * quadratic first asks for its whole length. Normalizing and rounding pass through float while
 * most other arithmetic stays in double, so widening those steps changes results. Cases without an
 * answer come back as a value, such as ZVPointInvalid, FLT_MAX or the unchanged input, which
 * callers have to test for.
 */
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVPathArcs.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/Path.h>

#include <ZVFoundation/Additions/ZVRandom.h>

#include <Platform/Core/PointMath.h>

#include <algorithm>
#include <cmath>

using namespace platform::pointmath;

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// A double, so that dividing an integer draw by it yields a fraction instead of an integer
// quotient.
constexpr double kRandMax = 2147483647.0;

// The length of v in single precision (the sum of squares rounded to float), as the
// callers' results are defined.
float singleLength(Point v)
{
    return std::sqrt(float(v.x * v.x + v.y * v.y));
}

// Rounds in single precision, halves away from zero.
double roundSingle(double v)
{
    return std::round(float(v));
}

// A million pieces is far past any useful flatness; a non-positive tolerance or a
// non-finite control point would otherwise split a curve into 2^50 pieces.
constexpr int kMaxFlattenDepth = 20;

// Splits the curve at t = 1/2 by repeated midpoints until a piece is flat, and returns the number
// of pieces. Each piece stores just its end point, since its start is the end of the piece before
// it. The depth limit caps the result at 2^20 = 1,048,576 points.
int flattenCubic(Point* points, int* index, Point p0, Point p1, Point p2, Point p3, double tolerance, int depth)
{
    if (depth < kMaxFlattenDepth && !ZVCubicBezierIsFlat(p0, p1, p2, p3, tolerance)) {
        const Point p01 = midpoint(p0, p1), p12 = midpoint(p1, p2), p23 = midpoint(p2, p3);
        const Point p012 = midpoint(p01, p12), p123 = midpoint(p12, p23);
        const Point m = midpoint(p012, p123);
        return flattenCubic(points, index, p0, p01, p012, m, tolerance, depth + 1)
            + flattenCubic(points, index, m, p123, p23, p3, tolerance, depth + 1);
    }
    // Counting goes on without an array, so a first call with null tells how many points the array
    // must hold; there is no bounds check here.
    if (points && index)
        points[(*index)++] = p3;
    return 1;
}

// Samples of the arc-length walk along a quadratic are about one unit apart; past this
// many the walk would only spin on an absurdly long curve.
constexpr int kMaxQuadraticSamples = 1 << 20;

}  // namespace

Point ZVDeltaBetweenPoints(Point a, Point b)
{
    return a - b;
}

Point ZVOffsetPointByPoint(Point p, Point d)
{
    return p + d;
}

Point ZVOffsetPoint(Point p, double dx, double dy)
{
    return Point(p.x + dx, p.y + dy);
}

Point ZVOffsetPointUsingDirectionAndDistance(Point p, Point direction, double distance)
{
    const Point unit = ZVNormalizePoint(direction);
    return ZVOffsetPoint(p, distance * unit.x, distance * unit.y);
}

Point ZVNormalizePoint(Point v)
{
    const float length = singleLength(v);
    // The float sum can be 0 for a non-zero vector: (1e-30, 0) squares to 1e-60, below float's
    // range, and v comes back unnormalized. At the other end (1e20, 0) squares past FLT_MAX, the
    // length is infinite and the result is (0, 0).
    if (length == 0)
        return v;
    return Point(v.x / length, v.y / length);
}

double ZVDistanceBetweenPoints(Point a, Point b)
{
    return distance(a, b);
}

double ZVLengthBetweenPoints(Point a, Point b)
{
    return distance(a, b);
}

double ZVDistanceToSegment(Point p, Point a, Point b)
{
    return distanceToSegment(p, a, b);
}

Point ZVProjectionOnLine(Point p, Point a, Point b)
{
    const Point ab = b - a;
    const double lengthSquared = dot(ab, ab);
    if (lengthSquared == 0)
        return p;
    // The parameter is not clamped, so the foot may lie outside ab. For a = (0, 0), b = (4, 0), p
    // = (1, 3) it is 4 / 16 = 0.25, giving (1, 0).
    return lerp(a, b, dot(p - a, ab) / lengthSquared);
}

Point ZVPointAlongLine(Point a, Point b, double t)
{
    return lerp(a, b, t);
}

Point ZVIntersectionBetweenLines(Point a1, Point a2, Point b1, Point b2)
{
    // The cross product of the two directions, zero for parallel lines and also when either pair
    // of points coincides. The test is for exact zero, so nearly parallel lines still give a
    // crossing, possibly very far away.
    const double d = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
    if (d == 0)
        return ZVPointInvalid;
    // The crossing's position along a1a2. The lines (0, 0)-(2, 2) and (0, 2)-(2, 0) give d = -8
    // and u = -4 / -8 = 0.5, hence (1, 1).
    const double u = ((b1.x - a1.x) * (b2.y - b1.y) - (b2.x - b1.x) * (b1.y - a1.y)) / d;
    return ZVPointAlongLine(a1, a2, u);
}

double ZVAngleBetweenPoints(Point a, Point b)
{
    // Subtracting a quarter turn makes straight up zero; adding a full turn first keeps fmod's
    // argument positive, as fmod keeps the sign of its input. With a directly left of b, atan2
    // gives pi, the sum is 5 pi / 2 and the remainder pi / 2, or 90 degrees. Coinciding points
    // give 270.
    const double angle = std::fmod(std::atan2(a.y - b.y, a.x - b.x) - M_PI / 2 + 2 * M_PI, 2 * M_PI);
    return angle * 180 / M_PI;
}

double ZVAngleBetweenLines(Point o, Point p, Point q)
{
    // When p or q equals o its vector stays zero, the cosine is 0 and the result is 90 degrees.
    const Point u = ZVNormalizePoint(ZVDeltaBetweenPoints(p, o));
    const Point v = ZVNormalizePoint(ZVDeltaBetweenPoints(q, o));
    // The single-precision lengths can push the cosine of parallel lines just past 1.
    const double cosine = std::min(1.0, std::abs(dot(u, v)));
    return std::acos(cosine) * 180 / M_PI;
}

bool ZVEqualPoints(Point a, Point b, double tolerance)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

bool ZVColinearPoints(Point a, Point b, Point c)
{
    // Twice the triangle's area equals the length of ac times the distance of b from that line, so
    // the test below compares that distance without dividing by the length.
    const double twiceArea = a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y);
    return std::abs(twiceArea) < 0.001 * ZVDistanceBetweenPoints(a, c);
}

bool ZVPointIsValid(Point p)
{
    // Both coordinates must match, so a point with just one of them at FLT_MAX counts as valid,
    // and so does one holding NaN.
    return !(p.x == ZVPointInvalid.x && p.y == ZVPointInvalid.y);
}

Point ZVRoundPoint(Point p)
{
    return Point(roundSingle(p.x), roundSingle(p.y));
}

Point ZVSwapPoint(Point p)
{
    return Point(p.y, p.x);
}

Point ZVRandomPointInRect(Rect r)
{
    // x takes the first draw and y the second; swapping the two lines would give different points
    // from the same generator state.
    const double x = r.origin.x + r.size.width * (ZVRandom::cRand() / kRandMax);
    const double y = r.origin.y + r.size.height * (ZVRandom::cRand() / kRandMax);
    return Point(x, y);
}

Point ZVRandomPointInRectWithScaleAndFactor(double scale, double factor, Rect r)
{
    // The drawn fraction is stretched by scale and shifted by factor, so points may fall outside
    // r. With scale 2 and factor 0.5, a draw of 0 gives -0.5, half a width before the origin, and
    // a draw of half kRandMax gives the middle.
    const double x = r.origin.x + r.size.width * (scale * ZVRandom::cRand() / kRandMax - factor);
    const double y = r.origin.y + r.size.height * (scale * ZVRandom::cRand() / kRandMax - factor);
    return Point(x, y);
}

bool ZVEqualSizes(Size a, Size b, double tolerance)
{
    return std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

Size ZVRoundSize(Size s)
{
    return Size(roundSingle(s.width), roundSingle(s.height));
}

Size ZVSwapSize(Size s)
{
    return Size(s.height, s.width);
}

Point ZVCenterOfRect(Rect r)
{
    return Point(r.midX(), r.midY());
}

Rect ZVMakeRectFromCenterAndSize(Point center, Size size)
{
    return Rect(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height);
}

Rect ZVCenterInRect(Rect a, Rect b)
{
    return ZVMakeRectFromCenterAndSize(ZVCenterOfRect(a), b.size);
}

double ZVCalcAspectRatio(Rect r)
{
    // A zero height gives infinity or NaN, which passes on into the fitting functions that use
    // this ratio.
    return r.size.width / r.size.height;
}

double ZVAreaOfRect(Rect r)
{
    return r.size.width * r.size.height;
}

bool ZVIsValidRect(Rect r)
{
    // The origin is checked for NaN here but, unlike the size, has no FLT_MAX limit of its own
    // below.
    if (std::isnan(r.origin.x) || std::isnan(r.origin.y) || std::isnan(r.size.width) || std::isnan(r.size.height))
        return false;
    if (r.isInfinite() || r.isNull())
        return false;
    return r.size.width > 0 && r.size.width <= FLT_MAX && r.size.height > 0 && r.size.height <= FLT_MAX;
}

Rect ZVMakeRectFromPoints(Point a, Point b)
{
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}

Rect ZVScaleRectByRatio(double ratio, Rect r)
{
    return ZVScaleRect(ratio, ratio, r);
}

Rect ZVScaleRect(double sx, double sy, Rect r)
{
    return Rect(r.origin.x * sx, r.origin.y * sy, r.size.width * sx, r.size.height * sy);
}

Rect ZVSquareRect(Rect r)
{
    // The shorter side grows to the longer one with the origin fixed, so the square is not centred
    // on r.
    const double side = std::max(r.size.width, r.size.height);
    return Rect(r.origin.x, r.origin.y, side, side);
}

Rect ZVSwapRect(Rect r)
{
    return Rect(r.origin.y, r.origin.x, r.size.height, r.size.width);
}

Rect ZVRoundRect(Rect r)
{
    const float x = float(r.origin.x), y = float(r.origin.y);
    const float rx = std::round(x), ry = std::round(y);
    // Adding the origin's rounding error makes the far edge, not the width alone, land on a whole
    // number. For x = 0.4 and width 1.2 the edge is at 1.6: rx is 0 and the width round(1.6) = 2,
    // where rounding 1.2 alone would give 1.
    const float w = std::round(float(r.size.width) + (x - rx));
    const float h = std::round(float(r.size.height) + (y - ry));
    return Rect(rx, ry, w, h);
}

Rect ZVRoundRectWithDPIFactor(double factor, Rect r)
{
    // Rounds on the pixel grid and scales back, so factor must not be 0. With factor 2, an x of
    // 0.3 becomes 0.6, rounds to 1 and returns as 0.5.
    return ZVScaleRectByRatio(1 / factor, ZVRoundRect(ZVScaleRectByRatio(factor, r)));
}

Rect ZVIntegralRectWithDPIFactor(double factor, Rect r)
{
    return ZVScaleRectByRatio(1 / factor, ZVScaleRectByRatio(factor, r).integral());
}

Rect ZVFitRectInRect(Rect r, Rect target, bool fill)
{
    const double ratio = ZVCalcAspectRatio(r);
    double height = target.size.height;
    double width = height * ratio;
    // The first try takes the target's full height; the width takes over if that try is too wide
    // to fit or too narrow to cover. A 200 x 100 rect in a 100 x 100 target first gives 200 x 100,
    // kept when filling and changed to 100 x 50 when fitting.
    if (fill ? width < target.size.width : width > target.size.width) {
        width = target.size.width;
        height = width / ratio;
    }
    return ZVMakeRectFromCenterAndSize(ZVCenterOfRect(target), Size(width, height));
}

Rect ZVMakeCenteredRectInRectWithAspectRatio(double ratio, Rect r)
{
    Rect result = r;
    // Keeps the side that limits the result and shrinks the other, so the result is the largest of
    // this ratio inside r. Ratio 1 in a 200 x 100 rect gives 100 x 100, moved right by 50.
    if (r.size.width / ratio > r.size.height) {
        result.size.width = ratio * r.size.height;
        result.origin.x += (r.size.width - result.size.width) / 2;
    } else {
        result.size.height = r.size.width / ratio;
        result.origin.y += (r.size.height - result.size.height) / 2;
    }
    return result;
}

Rect ZVMakeAspectRatioOfRect(Rect r, Rect reference)
{
    const double ratio = ZVCalcAspectRatio(r);
    const double referenceRatio = ZVCalcAspectRatio(reference);
    if (ratio == referenceRatio)
        return r;
    Rect result = r;
    // One side is enlarged and the other kept, so the size never drops below r's: a 200 x 100 rect
    // with a square reference becomes 200 x 200.
    if (ratio > referenceRatio) {
        result.size.height = r.size.width / referenceRatio;
        result.origin.y = (r.size.height - result.size.height) / 2;
    } else {
        result.size.width = referenceRatio * r.size.height;
        result.origin.x = (r.size.width - result.size.width) / 2;
    }
    return result;
}

Rect ZVEnsureRectIsInsideRect(Rect r, Rect bounds)
{
    // Moves r without resizing it, correcting one edge per axis with the minimum edge tested
    // first. A rect larger than bounds therefore still sticks out: with bounds from 0 to 10, a
    // rect from 2 to 14 moves to -2 to 10.
    if (bounds.minY() > r.minY())
        r.origin.y = bounds.minY();
    else if (bounds.maxY() < r.maxY())
        r.origin.y -= r.maxY() - bounds.maxY();
    if (bounds.minX() > r.minX())
        r.origin.x = bounds.minX();
    else if (bounds.maxX() < r.maxX())
        r.origin.x -= r.maxX() - bounds.maxX();
    return r;
}

Point ZVEnsurePointIsInsideRect(Point p, Rect r)
{
    // Points on the edges stay put. std::clamp needs its lower limit not to exceed the upper one.
    return Point(std::clamp(p.x, r.minX(), r.maxX()), std::clamp(p.y, r.minY(), r.maxY()));
}

Rect ZVBoundsOfRotatedRectAroundPoint(double degrees, Point center, Rect r)
{
    const ZVAffineTransform rotation = ZVAffineTransform::transformToRotateByDegrees(float(degrees), center);
    Point corners[4];
    ZVRectCornersAsPoints(r, &corners[0], &corners[1], &corners[2], &corners[3]);
    // Starting from opposite infinities lets the first corner set all four limits. The corners
    // suffice because a rotated rect has its extremes there.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (Point corner : corners) {
        const Point p = rotation.transformPoint(corner);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect ZVBoundsOfRotatedRect(double degrees, Rect r)
{
    return ZVBoundsOfRotatedRectAroundPoint(degrees, ZVCenterOfRect(r), r);
}

double ZVDistanceBetweenRects(bool vertical, Rect a, Rect b)
{
    const double aMin = vertical ? a.minY() : a.minX(), aMax = vertical ? a.maxY() : a.maxX();
    const double bMin = vertical ? b.minY() : b.minX(), bMax = vertical ? b.maxY() : b.maxX();
    // Both tests are strict, so intervals that merely touch fall through to FLT_MAX instead of
    // giving a gap of 0.
    if (aMax < bMin)
        return bMin - aMax;
    if (aMin > bMax)
        return aMin - bMax;
    return FLT_MAX;
}

void ZVRectCornersAsPoints(Rect r, Point* p1, Point* p2, Point* p3, Point* p4)
{
    if (p1)
        *p1 = Point(r.minX(), r.minY());
    if (p2)
        *p2 = Point(r.maxX(), r.minY());
    if (p3)
        *p3 = Point(r.minX(), r.maxY());
    if (p4)
        *p4 = Point(r.maxX(), r.maxY());
}

bool ZVEqualRects(double tolerance, Rect a, Rect b)
{
    // Origins and sizes are compared separately, so the far edges may differ by up to twice the
    // tolerance.
    return ZVEqualPoints(a.origin, b.origin, tolerance) && ZVEqualSizes(a.size, b.size, tolerance);
}

Point ZVPointOnBezierCurve(Point p0, Point p1, Point p2, Point p3, double t)
{
    // Three rounds of interpolation between neighbouring points reduce four control points to the
    // one on the curve; a t outside 0 to 1 continues the curve beyond its ends.
    const Point a = ZVPointAlongLine(p0, p1, t), b = ZVPointAlongLine(p1, p2, t), c = ZVPointAlongLine(p2, p3, t);
    const Point d = ZVPointAlongLine(a, b, t), e = ZVPointAlongLine(b, c, t);
    return ZVPointAlongLine(d, e, t);
}

// Adds up the chords between steps + 1 points evenly spaced in t, so the result approaches the
// true length from below as steps grows. Zero or negative steps give 0.
double ZVLengthOfBezierCurve(int steps, Point p0, Point p1, Point p2, Point p3)
{
    double length = 0;
    Point previous = p0;
    for (int k = 0; k < steps; ++k) {
        const Point next = ZVPointOnBezierCurve(p0, p1, p2, p3, double(k + 1) / steps);
        length += ZVDistanceBetweenPoints(previous, next);
        previous = next;
    }
    return length;
}

bool ZVCubicBezierIsFlat(Point p0, Point p1, Point p2, Point p3, double tolerance)
{
    // These are three times the offsets of p1 and p2 from the points one and two thirds along the
    // chord, all zero for a straight, evenly spaced curve. For (0, 0), (1, 1), (2, 1), (3, 0) both
    // y offsets are 3 and the sum is 9, while the curve strays 0.75 from its chord; tolerance is
    // thus compared with 16 times a squared distance.
    const double ux = 3 * p1.x - 2 * p0.x - p3.x, uy = 3 * p1.y - 2 * p0.y - p3.y;
    const double vx = 3 * p2.x - 2 * p3.x - p0.x, vy = 3 * p2.y - 2 * p3.y - p0.y;
    return std::max(ux * ux, vx * vx) + std::max(uy * uy, vy * vy) <= tolerance;
}

int ZVFlattenCubicBezierCurve(Point* points, Point p0, Point p1, Point p2, Point p3, double tolerance)
{
    int index = 0;
    return flattenCubic(points, &index, p0, p1, p2, p3, tolerance, 0);
}

int ZVFlattenQuadraticBezierCurve(Point* points, Point q0, Point q1, Point q2, double tolerance)
{
    // Raises the degree exactly: the cubic with these inner control points traces the same curve,
    // so no error is added before flattening.
    const Point c1(q0.x / 3 + 2 * q1.x / 3, q0.y / 3 + 2 * q1.y / 3);
    const Point c2(q2.x / 3 + 2 * q1.x / 3, q2.y / 3 + 2 * q1.y / 3);
    return ZVFlattenCubicBezierCurve(points, q0, c1, c2, q2, tolerance);
}

Point ZVPointOnQuadraticBezierForParameter(Point p0, Point p1, Point p2, double t)
{
    const double u = 1 - t;
    return Point(u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y);
}

Point ZVTangentToQuadraticBezierForParameter(Point p0, Point p1, Point p2, double t)
{
    const double u = 1 - t;
    // This is the derivative with respect to t, not a unit vector; it is zero at t = 0 when p0 and
    // p1 coincide.
    return Point(2 * u * (p1.x - p0.x) + 2 * t * (p2.x - p1.x), 2 * u * (p1.y - p0.y) + 2 * t * (p2.y - p1.y));
}

Point ZVNormalToQuadraticBezierForParameter(Point p0, Point p1, Point p2, double t)
{
    const Point tangent = ZVTangentToQuadraticBezierForParameter(p0, p1, p2, t);
    // The tangent turned 90 degrees clockwise with y up, keeping its length: (1, 0) becomes (0,
    // -1).
    return Point(tangent.y, -tangent.x);
}

Point ZVP1ForQuadraticBezierWithPointsForParameter(Point p0, Point q, Point p2, double t)
{
    const double u = 1 - t;
    const double denominator = 2 * t * u;
    if (denominator == 0)
        return ZVPointInvalid;
    // The curve equation solved for its middle point. At t = 0.5 it reduces to 2q - (p0 + p2) / 2.
    return Point((q.x - u * u * p0.x - t * t * p2.x) / denominator, (q.y - u * u * p0.y - t * t * p2.y) / denominator);
}

double ZVQuadraticBezierLength(Point p0, Point p1, Point p2)
{
    // The length of the control polygon, which is never shorter than the curve, serves wherever
    // the closed formula cannot be used.
    const double chord = ZVDistanceBetweenPoints(p1, p0) + ZVDistanceBetweenPoints(p2, p1);
    const Point a(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    const Point b(2 * p1.x - 2 * p0.x, 2 * p1.y - 2 * p0.y);
    // The squared speed along the curve is A t^2 + B t + C, and the formula below integrates its
    // root from 0 to 1. A is 0 for evenly spaced collinear points, and B and C are 0 when p0
    // equals p1; both are straight runs whose length is exactly chord.
    const double A = 4 * dot(a, a), B = 4 * dot(a, b), C = dot(b, b);
    if (A == 0 || (B == 0 && C == 0))
        return chord;
    const double S = 2 * std::sqrt(A + B + C);
    const double A2 = std::sqrt(A);
    const double A32 = 2 * A * A2;
    const double C2 = 2 * std::sqrt(C);
    const double BA = B / A2;
    // On collinear points the divisor can be 0, making q infinite or NaN; the logarithm then
    // spoils L and the finite check returns chord.
    const double q = (2 * A2 + BA + S) / (BA + C2);
    if (q < 0)
        return chord;
    const double L = (A32 * S + A2 * B * (S - C2) + (4 * C * A - B * B) * std::log(q)) / (4 * A32);
    if (!std::isfinite(L))
        return chord;
    return L;
}

Point ZVPointOnQuadraticBezierAtDistance(Point p0, Point p1, Point p2, double distance)
{
    const double length = ZVQuadraticBezierLength(p0, p1, p2);
    if (distance <= 0 || !(length > 0))
        return p0;
    if (distance >= length)
        return p2;
    // The length is compared before the conversion because an int cannot hold a very large double.
    const int samples = length < kMaxQuadraticSamples ? std::max(1, int(length)) : kMaxQuadraticSamples;
    double sum = 0;
    Point previous = p0;
    for (int i = 0; i <= samples; ++i) {
        const Point p = ZVPointOnQuadraticBezierForParameter(p0, p1, p2, double(i) / samples);
        sum += ZVDistanceBetweenPoints(previous, p);
        // Returns the first sample past the distance without interpolating, so it overshoots by up
        // to one step. On an evenly spaced line from 0 to 10 there are 10 samples, and distance
        // 3.5 returns the point at 4.
        if (sum > distance)
            return p;
        previous = p;
    }
    // Reached when the summed chords, slightly shorter than the curve, never exceed a distance
    // just below the full length.
    return p2;
}

platform::GraphicsContext* ZVGetCurrentGraphicsContext()
{
    return platform::GraphicsContext::current();
}

bool ZVCurrentContextIsDrawingToScreen()
{
    const platform::GraphicsContext* context = platform::GraphicsContext::current();
    return context && context->isDrawingToScreen();
}

void ZVCGAddRoundedRect(platform::Path& path, float r0, float r1, float r2, float r3, const Rect& rect)
{
    // The radii are used as given, so the two on a side must together not exceed its length, or
    // the straight lines run backwards. The outline goes clockwise with y up, and the last arc
    // ends at the starting point.
    const double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    path.moveTo(Point(minX, minY + r0));
    path.lineTo(Point(minX, maxY - r2));
    ZVPathAddArcToPoint(path, Point(minX, maxY), Point(minX + r2, maxY), r2);
    path.lineTo(Point(maxX - r3, maxY));
    ZVPathAddArcToPoint(path, Point(maxX, maxY), Point(maxX, maxY - r3), r3);
    path.lineTo(Point(maxX, minY + r1));
    ZVPathAddArcToPoint(path, Point(maxX, minY), Point(maxX - r1, minY), r1);
    path.lineTo(Point(minX + r0, minY));
    ZVPathAddArcToPoint(path, Point(minX, minY), Point(minX, minY + r0), r0);
    path.closeSubpath();
}
