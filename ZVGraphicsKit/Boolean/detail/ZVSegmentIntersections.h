#pragma once

// Meeting points of two path segments, each in parameterized form: a straight segment
// as {start, delta}, a cubic as its power-basis coefficients B(t) = a + b t + c t² + d t³.
// Every routine appends IntersectionInfo records to a list and returns how many it
// appended. A record holds the parameter on each segment where the meeting begins, the
// parameter span it covers (0 for a crossing; for an overlapping stretch the distance
// covered, negative on the right when the right segment runs the other way) and the
// aspects: the sign of cross(left direction, right direction) where it begins and ends
// (+1: the right segment runs towards the left-hand side of the left one, y up; 0 for
// overlapping straight pieces).

#include <Platform/Core/Geometry.h>

#include <cstdint>
#include <vector>

struct ZVParameterizedLine {
    platform::Point start;
    platform::Point delta;
    platform::Point pointAt(double s) const;
};

struct ZVParameterizedCurve {
    platform::Point a, b, c, d;
    platform::Point pointAt(double t) const;
    platform::Point derivativeAt(double t) const;
};

namespace ZVGraphicsKit {

ZVParameterizedLine parameterizeLine(platform::Point start, platform::Point end);
// From the four control points: a = p0, b = 3(p1 − p0), c = 3(p0 − 2 p1 + p2),
// d = 3(p1 − p2) + (p3 − p0).
ZVParameterizedCurve parameterizeCurve(platform::Point p0, platform::Point p1, platform::Point p2, platform::Point p3);
// The line's own cubic: controls at one and two thirds.
ZVParameterizedCurve parameterizeCurve(const ZVParameterizedLine& line);

struct IntersectionInfo {
    double leftParameter = 0;
    double rightParameter = 0;
    double leftParameterSpan = 0;
    double rightParameterSpan = 0;
    std::int32_t startAspect = 0;
    std::int32_t endAspect = 0;
};

// Real roots of c0 + c1 t + c2 t² + c3 t³ = 0, each with its multiplicity (1, 2 or 3);
// at most three. Returns their number. A leading coefficient that is negligible beside
// the others counts as 0, and simple roots are polished by Newton steps.
int solveCubic(double c0, double c1, double c2, double c3, double roots[3], int multiplicities[3]);

int intersectionsBetweenLineAndLine(const ZVParameterizedLine& left, const ZVParameterizedLine& right,
                                    std::vector<IntersectionInfo>& records);
// Curve on the left, line on the right.
int intersectionsBetweenCurveAndLine(const ZVParameterizedCurve& curve, const ZVParameterizedLine& line,
                                     std::vector<IntersectionInfo>& records);
// The loop of one cubic: one record (entry and exit parameter) or none.
int intersectionsBetweenCurveAndSelf(const ZVParameterizedCurve& curve, std::vector<IntersectionInfo>& records);
int intersectionsBetweenCurveAndCurve(const ZVParameterizedCurve& left, const ZVParameterizedCurve& right,
                                      std::vector<IntersectionInfo>& records);

// Signed crossings of the horizontal ray from `point` towards −x with the curve: +1 where
// the curve runs up (y up), −1 where it runs down. Each y-monotone piece counts
// half-open in y, so a joint on the ray counts once and a touching extremum not at
// all. A crossing within `tolerance` of the point in x counts as a boundary hit
// (added to *hits when given) instead. Summed over a closed outline this is its
// winding number around the point, positive for a clockwise outline.
int windingOfCurveAroundPoint(const ZVParameterizedCurve& curve, platform::Point point, double tolerance,
                              std::uint32_t* hits);
// Twice the area swept between the origin and the curve, ∫ (x dy − y dx): summed over a
// closed outline, twice its area, positive for a counter-clockwise outline (y up).
double doubleAreaOfCurve(const ZVParameterizedCurve& curve);

// Any two segments, dispatched by kind: a straight segment is passed as its own cubic
// (c = d = 0) with its curve flag false.
int intersectionsBetweenSegments(const ZVParameterizedCurve& left, bool leftIsCurve, const ZVParameterizedCurve& right,
                                 bool rightIsCurve, std::vector<IntersectionInfo>& records);

// Newton steps on A(t) − B(s) = 0: moves a crossing of two segments onto both of them
// (parameters stay near [0, 1]); left as it is where the segments are tangent there.
void refineCrossing(const ZVParameterizedCurve& a, double& t, const ZVParameterizedCurve& b, double& s);

// Swaps the two sides of a record (for a pair computed the other way round).
void exchangeIntersectionSides(IntersectionInfo& info);

// 1 when a > b, -1 when a < b, else 0.
int compareFloat(float a, float b);

}  // namespace ZVGraphicsKit
