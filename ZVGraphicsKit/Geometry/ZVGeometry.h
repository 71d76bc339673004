#pragma once

// Plain functions on points, sizes and rectangles: points and lines, angles, rectangles
// and aspect ratios, quadratic and cubic Bezier helpers, rounding to device pixels.
// Coordinates are in points with y up; a rect's origin is its minimum corner. Angles are
// in degrees where a function says so. Nothing here keeps state, except the two random
// point functions, which draw from the C-library-style generator of ZVRandom.

#include <Platform/Core/Geometry.h>

#include <cfloat>

namespace platform {
class GraphicsContext;
class Path;
}  // namespace platform


// The absence of a point (no crossing, no hit): both coordinates FLT_MAX held as doubles.
inline constexpr platform::Point ZVPointInvalid{double(FLT_MAX), double(FLT_MAX)};

// Points and lines.
platform::Point ZVDeltaBetweenPoints(platform::Point a, platform::Point b);                  // a - b
platform::Point ZVOffsetPointByPoint(platform::Point p, platform::Point d);                  // p + d
platform::Point ZVOffsetPoint(platform::Point p, double dx, double dy);
// p moved `distance` along `direction`; the direction's length is taken in single
// precision, and a zero direction leaves p where it is.
platform::Point ZVOffsetPointUsingDirectionAndDistance(platform::Point p, platform::Point direction, double distance);
platform::Point ZVNormalizePoint(platform::Point v);                               // v unchanged when its length is 0
double ZVDistanceBetweenPoints(platform::Point a, platform::Point b);
double ZVLengthBetweenPoints(platform::Point a, platform::Point b);
double ZVDistanceToSegment(platform::Point p, platform::Point a, platform::Point b);         // to the closed segment ab
platform::Point ZVProjectionOnLine(platform::Point p, platform::Point a, platform::Point b);           // on the infinite line; p when a = b
platform::Point ZVPointAlongLine(platform::Point a, platform::Point b, double t);            // t is not clamped
// Crossing of the infinite lines a1a2 and b1b2; ZVPointInvalid when they are parallel.
platform::Point ZVIntersectionBetweenLines(platform::Point a1, platform::Point a2, platform::Point b1, platform::Point b2);
// Direction from b to a in degrees [0, 360): 0 straight up, 90 left, 180 down, 270 right.
double ZVAngleBetweenPoints(platform::Point a, platform::Point b);
// The acute angle in degrees [0, 90] between the lines op and oq.
double ZVAngleBetweenLines(platform::Point o, platform::Point p, platform::Point q);
bool ZVEqualPoints(platform::Point a, platform::Point b, double tolerance);        // tolerance inclusive
// b lies closer than 0.001 to the line through a and c; never when a = c.
bool ZVColinearPoints(platform::Point a, platform::Point b, platform::Point c);
bool ZVPointIsValid(platform::Point p);                                  // false only for ZVPointInvalid
platform::Point ZVRoundPoint(platform::Point p);                                   // single precision, halves away from zero
platform::Point ZVSwapPoint(platform::Point p);
platform::Point ZVRandomPointInRect(platform::Rect r);
platform::Point ZVRandomPointInRectWithScaleAndFactor(double scale, double factor, platform::Rect r);

// Sizes.
bool ZVEqualSizes(platform::Size a, platform::Size b, double tolerance);
platform::Size ZVRoundSize(platform::Size s);
platform::Size ZVSwapSize(platform::Size s);

// Rectangles.
platform::Point ZVCenterOfRect(platform::Rect r);
platform::Rect ZVMakeRectFromCenterAndSize(platform::Point center, platform::Size size);
platform::Rect ZVCenterInRect(platform::Rect a, platform::Rect b);                           // b's size centred on a's centre
double ZVCalcAspectRatio(platform::Rect r);                              // width / height
double ZVAreaOfRect(platform::Rect r);
bool ZVIsValidRect(platform::Rect r);
platform::Rect ZVMakeRectFromPoints(platform::Point a, platform::Point b);
platform::Rect ZVScaleRectByRatio(double ratio, platform::Rect r);                 // origin scaled too
platform::Rect ZVScaleRect(double sx, double sy, platform::Rect r);
platform::Rect ZVSquareRect(platform::Rect r);
platform::Rect ZVSwapRect(platform::Rect r);
platform::Rect ZVRoundRect(platform::Rect r);
platform::Rect ZVRoundRectWithDPIFactor(double factor, platform::Rect r);
platform::Rect ZVIntegralRectWithDPIFactor(double factor, platform::Rect r);
// A rect of r's aspect ratio centred on the target: inside it (fill false) or covering it.
platform::Rect ZVFitRectInRect(platform::Rect r, platform::Rect target, bool fill);
platform::Rect ZVMakeCenteredRectInRectWithAspectRatio(double ratio, platform::Rect r);
platform::Rect ZVMakeAspectRatioOfRect(platform::Rect r, platform::Rect reference);
platform::Rect ZVEnsureRectIsInsideRect(platform::Rect r, platform::Rect bounds);
platform::Point ZVEnsurePointIsInsideRect(platform::Point p, platform::Rect r);
platform::Rect ZVBoundsOfRotatedRectAroundPoint(double degrees, platform::Point center, platform::Rect r);
platform::Rect ZVBoundsOfRotatedRect(double degrees, platform::Rect r);
// The gap between a and b along y (vertical) or x; FLT_MAX when they overlap or touch.
double ZVDistanceBetweenRects(bool vertical, platform::Rect a, platform::Rect b);
// (minX, minY), (maxX, minY), (minX, maxY), (maxX, maxY); null out-parameters are skipped.
void ZVRectCornersAsPoints(platform::Rect r, platform::Point* p1, platform::Point* p2, platform::Point* p3, platform::Point* p4);
bool ZVEqualRects(double tolerance, platform::Rect a, platform::Rect b);

// Bezier curves; p0 ... p3 are control points in curve order.
platform::Point ZVPointOnBezierCurve(platform::Point p0, platform::Point p1, platform::Point p2, platform::Point p3, double t);
double ZVLengthOfBezierCurve(int steps, platform::Point p0, platform::Point p1, platform::Point p2, platform::Point p3);
bool ZVCubicBezierIsFlat(platform::Point p0, platform::Point p1, platform::Point p2, platform::Point p3, double tolerance);   // squared units
// Appends the end points of the flat pieces to `points` (when given) and returns their
// number; p0 is never written. With a null array the function only counts.
int ZVFlattenCubicBezierCurve(platform::Point* points, platform::Point p0, platform::Point p1, platform::Point p2, platform::Point p3, double tolerance);
int ZVFlattenQuadraticBezierCurve(platform::Point* points, platform::Point q0, platform::Point q1, platform::Point q2, double tolerance);
platform::Point ZVPointOnQuadraticBezierForParameter(platform::Point p0, platform::Point p1, platform::Point p2, double t);
platform::Point ZVTangentToQuadraticBezierForParameter(platform::Point p0, platform::Point p1, platform::Point p2, double t);
platform::Point ZVNormalToQuadraticBezierForParameter(platform::Point p0, platform::Point p1, platform::Point p2, double t);
// The control point that makes the quadratic pass through q at t; ZVPointInvalid when t
// is 0 or 1, where no single control point is determined.
platform::Point ZVP1ForQuadraticBezierWithPointsForParameter(platform::Point p0, platform::Point q, platform::Point p2, double t);
double ZVQuadraticBezierLength(platform::Point p0, platform::Point p1, platform::Point p2);
platform::Point ZVPointOnQuadraticBezierAtDistance(platform::Point p0, platform::Point p1, platform::Point p2, double distance);

// The current drawing context of the calling thread; null when there is none.
platform::GraphicsContext* ZVGetCurrentGraphicsContext();
// Whether the current context draws to the screen (false while printing or drawing
// into a PDF, and without a context).
bool ZVCurrentContextIsDrawingToScreen();

// Adds one closed rounded rectangle to the path, with the corner radii in the order
// (minX, minY), (maxX, minY), (minX, maxY), (maxX, maxY): from (minX, minY + r0) up the
// min-x edge, each corner an arc through the corner point (the platform's arc-to-point).
void ZVCGAddRoundedRect(platform::Path& path, float r0, float r1, float r2, float r3, const platform::Rect& rect);
