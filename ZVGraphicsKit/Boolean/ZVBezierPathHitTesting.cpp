/*
 * Answers geometric questions about a path: which element a point hits, whether the path meets a
 * rectangle, and how places on it convert between points, lengths and parameters. Hit and
 * rectangle tests pass every segment to a straight or a curved helper through walkPathSegments,
 * while the length functions walk the first subpath with SubpathWalkingState. Segments are
 * numbered by element index, and a hit result of 0 means that nothing was hit. A place is given
 * either as a float from 0 to 1, which shares the range equally among the elements after the first
 * whatever their length, or as a segment with a parameter. Curves are measured by recursive
 * halving, with the tolerance split between the halves.
 */
#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>

#include <ZVGraphicsKit/Boolean/detail/SubpathWalkingState.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Boolean/detail/ZVSegmentIntersections.h>

#include <Platform/Core/CubicExtrema.h>
#include <Platform/Core/PointMath.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;
using namespace platform::pointmath;

namespace {

// The rectangle test halves a curve at most this often; only a tolerance that can
// never be reached (a negative line width) or absurd coordinates get that far.
constexpr int kMaxRectDepth = 32;
// The arc-length recursions stop here and take the chord.
constexpr int kMaxArcDepth = 20;
// The last of these steps only evaluates, so the search moves at most 11 times.
constexpr int kCurveHitSteps = 12;

// Projects the point onto the line and compares its distance with half the line width plus
// padding. From (0, 0) to (10, 0) with width 2 and padding 0.5 the reach is 1.5; the point (4, 1)
// has its foot at (4, 0), lies 1 away and hits with parameter 0.4.
bool straightLineHit(const ZVBezierPath& path, Point start, Point end, Point point, float* parameter, float padding)
{
    const float r = float(path.lineWidth() * 0.5 + padding);
    const Point d = end - start;
    const float len = float(length(d));
    // A line without length has no direction to project on, so it is never hit here. The negated
    // test also refuses a NaN length.
    if (!(len > 0))
        return false;
    const Point u = d * (1.0 / len);
    const float s = float(dot(point - start, u));
    const Point foot = start + u * s;
    const float dx = float(point.x - foot.x), dy = float(point.y - foot.y);
    if (!(r * r > dx * dx + dy * dy))
        return false;
    // The parameter is written before the range check, so it may hold a value such as -0.1 after a
    // miss. Read it only when the result is true.
    const float t = s / len;
    *parameter = t;
    return t >= 0 && t <= 1;
}

// A damped Newton search on the squared distance, 12 evaluations at most.
bool curvedLineHit(const ZVBezierPath& path, Point point, Point start, Point end, Point control1, Point control2,
                   float* parameter, float padding)
{
    const double r = path.lineWidth() * 0.5 + padding;
    const ZVParameterizedCurve curve = parameterizeCurve(start, control1, control2, end);
    // Moving the point to the origin makes the squared length of the curve's position the squared
    // distance to the point.
    const Point a = curve.a - point, b = curve.b, c = curve.c, d = curve.d;
    // |a + b t + c t² + d t³|², highest power first.
    const double k[7] = {dot(d, d), 2 * dot(c, d), dot(c, c) + 2 * dot(b, d), 2 * (dot(a, d) + dot(b, c)),
                         dot(b, b) + 2 * dot(a, c), 2 * dot(a, b), dot(a, a)};
    const auto f = [&](double t) {
        double v = 0;
        for (double coefficient : k)
            v = v * t + coefficient;
        return v;
    };
    const auto df = [&](double t) {
        double v = 0;
        for (int i = 0; i < 6; ++i)
            v = v * t + k[i] * (6 - i);
        return v;
    };
    const double denominator = std::fabs(end.y - start.y) + std::fabs(start.x - point.x) + std::fabs(end.x - point.x)
                               + std::fabs(start.y - point.y) + std::fabs(end.y - point.y);
    // A rough first guess from where the point lies between the two ends: for ends (0, 0) and (10,
    // 0) and the point (5, 0) it is 5 / 10 = 0.5. If both ends and the point coincide this is 0 /
    // 0, and the next line falls back to 0.
    double t = ((point.x - std::min(start.x, end.x)) + (point.y - std::min(start.y, end.y))) / denominator;
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    double best = 100000.0;
    for (int step = 1; step <= kCurveHitSteps; ++step) {
        const double value = f(t);
        if (value < best) {
            best = value;
            *parameter = float(t);
        }
        if (step == kCurveHitSteps)
            break;
        const double slope = df(t);
        // At either end of the range a step that leads outward would be clamped straight back, and
        // a zero slope cannot be divided by.
        if ((t == 0 && slope > 0) || (t == 1 && slope < 0) || slope == 0 || !std::isfinite(slope))
            break;
        t = std::clamp(t - 0.75 * value / slope, 0.0, 1.0);
    }
    // Near enough is sufficient for a hit, so the parameter returned here need not be that of the
    // nearest point.
    if (best <= r * r)
        return true;
    // The search above heads for a zero of the distance and can settle beside the
    // nearest stretch of the curve: look for the true minimum before answering no.
    // Every local minimum among 17 samples is polished by Newton steps on f'.
    const auto ddf = [&](double u) {
        double v = 0;
        for (int i = 0; i < 5; ++i)
            v = v * u + k[i] * (6 - i) * (5 - i);
        return v;
    };
    constexpr int samples = 16;
    double values[samples + 1];
    for (int i = 0; i <= samples; ++i)
        values[i] = f(double(i) / samples);
    for (int i = 0; i <= samples; ++i) {
        // A sample is skipped only when a neighbour is strictly lower, so equal neighbours are
        // both tried. The first and last samples have one neighbour each, which keeps minima at
        // the curve's ends in play.
        if ((i > 0 && values[i - 1] < values[i]) || (i < samples && values[i + 1] < values[i]))
            continue;
        double u = double(i) / samples, value = values[i];
        for (int step = 0; step < 8; ++step) {
            const double slope = df(u), curvature = ddf(u);
            // Without positive curvature a Newton step on the slope could head for a maximum.
            if (!(curvature > 0))
                break;
            const double next = std::clamp(u - slope / curvature, 0.0, 1.0);
            const double nextValue = f(next);
            // Only steps that lower the distance are taken, so polishing never makes a sample
            // worse.
            if (!(nextValue < value))
                break;
            u = next, value = nextValue;
        }
        if (value < best) {
            best = value;
            *parameter = float(u);
        }
    }
    return best <= r * r;
}

// A line that starts outside can only meet the rectangle by crossing one of its edges, so after
// the start test the four edges are enough.
bool straightLineIntersectsRect(const ZVParameterizedLine& line, const Rect& rect)
{
    if (rect.contains(line.start))
        return true;
    // Where the line passes each edge of one axis, it must lie within the other axis's
    // extent (min edge inside, max edge outside).
    const auto crosses = [](double start, double delta, double other, double otherDelta, double edge0, double edge1,
                            double low, double high) {
        // The line runs parallel to this pair of edges; the call for the other axis has to find
        // the crossing.
        if (delta == 0)
            return false;
        for (const double edge : {edge0, edge1}) {
            const float t = float((edge - start) / delta);
            const double along = other + t * otherDelta;
            // The half-open range matters for lines along an edge. With a rectangle from 0 to 10
            // on both axes, a horizontal line from x = -5 to 15 hits at y = 0, but at y = 10 it
            // misses.
            if (t >= 0 && t <= 1 && along >= low && along < high)
                return true;
        }
        return false;
    };
    const Point s = line.start, d = line.delta;
    return crosses(s.x, d.x, s.y, d.y, rect.minX(), rect.maxX(), rect.minY(), rect.maxY())
           || crosses(s.y, d.y, s.x, d.x, rect.minY(), rect.maxY(), rect.minX(), rect.maxX());
}

// Halves the curve until a piece's box misses the rectangle or is small enough to count as a hit.
// The answer is therefore approximate, to within about the tolerance.
bool curvedLineIntersectsRect(const ZVParameterizedCurve& c, const Rect& rect, float tolerance, int depth = 0)
{
    const auto single = [](Point p) { return Point(float(p.x), float(p.y)); };
    // Recovers the four control points from the polynomial form. A Bézier curve stays within the
    // hull of its control points, so if their box misses the rectangle the piece can be dropped.
    const Point q[4] = {single(c.a), single(c.a + c.b * 0.3333), single(c.a + c.b * 0.6666 + c.c * 0.3333),
                        single(c.a + c.b + c.c + c.d)};
    double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (const Point& p : q) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The box is kept at least 1 wide and high, so that a horizontal or vertical curve still has
    // an area to intersect. Hence a tolerance below 1 is never reached by size, and only the depth
    // limit or a missed box ends the halving.
    const Rect box(minX, minY, std::max(1.0, maxX - minX), std::max(1.0, maxY - minY));
    if (!box.intersects(rect))
        return false;
    if (box.width() <= tolerance || box.height() <= tolerance || depth >= kMaxRectDepth)
        return true;
    // Substituting t / 2 scales the coefficients by 1/2, 1/4 and 1/8. The second half substitutes
    // (1 + t) / 2, which is where its mixed terms come from.
    const ZVParameterizedCurve first{c.a, c.b * 0.5, c.c * 0.25, c.d * 0.125};
    const ZVParameterizedCurve second{c.a + c.b * 0.5 + c.c * 0.25 + c.d * 0.125, c.b * 0.5 + c.c * 0.5 + c.d * 0.375,
                                      c.c * 0.25 + c.d * 0.375, c.d * 0.125};
    return curvedLineIntersectsRect(first, rect, tolerance, depth + 1)
           || curvedLineIntersectsRect(second, rect, tolerance, depth + 1);
}

// De Casteljau's construction at the middle. The halves share the point m; left must not be the
// array p, because p[3] is read after left[3] is written.
void halve(const Point* p, Point* left, Point* right)
{
    const Point p01 = lerp(p[0], p[1], 0.5), p12 = lerp(p[1], p[2], 0.5), p23 = lerp(p[2], p[3], 0.5);
    const Point p012 = lerp(p01, p12, 0.5), p123 = lerp(p12, p23, 0.5), m = lerp(p012, p123, 0.5);
    left[0] = p[0], left[1] = p01, left[2] = p012, left[3] = m;
    right[0] = m, right[1] = p123, right[2] = p23, right[3] = p[3];
}

double polygonLength(const Point* p) { return distance(p[0], p[1]) + distance(p[1], p[2]) + distance(p[2], p[3]); }

double arclengthAtDepth(const Point* p, double tolerance, int depth)
{
    const double chord = distance(p[0], p[3]), polygon = polygonLength(p);
    // A curve is at least as long as its chord and at most as long as its control polygon, so the
    // chord is off by no more than their difference. The finiteness test keeps NaN or infinite
    // points from being halved all the way to the depth limit.
    if (polygon - chord <= tolerance || depth >= kMaxArcDepth || !std::isfinite(polygon))
        return chord;
    Point left[4], right[4];
    halve(p, left, right);
    // Each half gets half the tolerance, so the errors of the two add up to no more than the
    // allowance of the whole.
    return arclengthAtDepth(left, tolerance / 2, depth + 1) + arclengthAtDepth(right, tolerance / 2, depth + 1);
}

// Finds the parameter at which the curve has run for the target length, trying the first half
// before the second. It reports the length it reached, which is less than the target when the
// curve is too short.
void arcLengthAtDepth(const Point* p, double target, double tolerance, int depth, double* reached, double* parameter)
{
    const double chord = distance(p[0], p[3]), polygon = polygonLength(p);
    // The polygon is never shorter than the curve, so a target this long takes in the whole piece.
    if (target >= polygon) {
        *reached = arclengthAtDepth(p, tolerance, depth);
        *parameter = 1;
        return;
    }
    if (polygon - chord <= tolerance || depth >= kMaxArcDepth) {
        // The piece is almost straight, so length is taken as proportional to the parameter: a
        // target of 6 on a polygon of 8 gives 0.75. A division that yields NaN fails the
        // comparison and counts as the end of the piece.
        const double fraction = target / polygon;
        *reached = fraction < 1 ? target : polygon;
        *parameter = fraction < 1 ? fraction : 1;
        return;
    }
    Point left[4], right[4];
    halve(p, left, right);
    double firstLength = 0, firstParameter = 0;
    arcLengthAtDepth(left, target, tolerance / 2, depth + 1, &firstLength, &firstParameter);
    // The target lies in the first half, whose parameter covers only half of the whole range.
    if (firstLength >= target) {
        *reached = firstLength;
        *parameter = firstParameter * 0.5;
        return;
    }
    double secondLength = 0, secondParameter = 0;
    // Only the length still missing is looked for in the second half. Its parameter is mapped into
    // the upper half of the range: 0.5 there is 0.75 of the whole.
    arcLengthAtDepth(right, target - firstLength, tolerance / 2, depth + 1, &secondLength, &secondParameter);
    *reached = firstLength + secondLength;
    *parameter = (secondParameter + 1) * 0.5;
}

// One segment met by the subpath walker: its element index and points.
struct WalkedSegment {
    std::uint64_t index;
    std::uint64_t type;
    Point points[4];
    double length;
};

double segmentLength(const SubpathWalkingState& w, double tolerance)
{
    if (w.type == ZVCurveToBezierPathElement)
        return arclength(w.points, tolerance);
    return distance(w.points[0], w.endPoint());
}

// The segments of the first subpath, without implicit close; empty for a path of one
// element or without a leading move.
std::vector<WalkedSegment> firstSubpathSegments(const ZVBezierPath& path, double tolerance)
{
    std::vector<WalkedSegment> segments;
    SubpathWalkingState w;
    if (!initializeSubpathWalkingState(w, path, 0, false))
        return segments;
    while (nextSubpathElement(w)) {
        WalkedSegment s{w.index, w.type, {w.points[0], w.points[1], w.points[2], w.points[3]}, 0};
        if (w.type != ZVCurveToBezierPathElement)
            s.points[1] = w.endPoint();
        s.length = segmentLength(w, tolerance);
        segments.push_back(s);
    }
    return segments;
}

double parameterAtLength(const WalkedSegment& s, double remainder, double tolerance)
{
    // On a straight segment the parameter is simply the share of its length. One without length
    // answers 0 instead of dividing by zero.
    if (s.type != ZVCurveToBezierPathElement)
        return s.length > 0 ? std::min(1.0, remainder / s.length) : 0.0;
    double reached = 0, parameter = 0;
    arcLength_l(s.points, remainder, tolerance, &reached, &parameter);
    return std::min(1.0, parameter);
}

}  // namespace

namespace ZVGraphicsKit {

// Returns the index of the first element hit, or 0 for none. The position receives that element's
// own parameter, not a place on the whole path as getPointInfoForPosition takes it.
std::int32_t segmentHitByPoint(const ZVBezierPath& path, Point point, float* position, float padding)
{
    float scratch = 0;
    // The helpers write the parameter unconditionally, so a caller without interest in it gets a
    // local one.
    float* parameter = position ? position : &scratch;
    const std::uint64_t hit = walkPathSegments(path, [&](std::uint64_t, ZVBezierPathElement type, Point from, Point to,
                                                         const Point* stored) {
        // A click on an element's first stored point hits it without a distance test.
        if (stored[0] == point)
            return true;
        switch (type) {
        case ZVLineToBezierPathElement:
        case ZVClosePathBezierPathElement:
            return straightLineHit(path, from, to, point, parameter, padding);
        case ZVCurveToBezierPathElement:
            return curvedLineHit(path, point, from, to, stored[0], stored[1], parameter, padding);
        default:
            return false;
        }
    });
    // Caps the index before narrowing, so that a huge one cannot wrap to a negative number.
    return std::int32_t(std::min<std::uint64_t>(hit, INT32_MAX));
}

std::int32_t segmentHitByPoint(const ZVBezierPath& path, Point point, float padding)
{
    return segmentHitByPoint(path, point, nullptr, padding);
}

bool isStrokeHitByPoint(const ZVBezierPath& path, Point point, float padding)
{
    return segmentHitByPoint(path, point, nullptr, padding) != 0;
}

bool intersectsRect(const ZVBezierPath& path, const Rect& rect)
{
    // The line width enters only here, as the size at which curve pieces stop being halved. Adding
    // 1 keeps the tolerance reachable, since the boxes are never smaller than 1. Straight segments
    // are tested as lines without width.
    const float tolerance = float(path.lineWidth() + 1);
    return walkPathSegments(path, [&](std::uint64_t, ZVBezierPathElement type, Point from, Point to, const Point* stored) {
               switch (type) {
               case ZVLineToBezierPathElement:
               case ZVClosePathBezierPathElement:
                   return straightLineIntersectsRect(parameterizeLine(from, to), rect);
               case ZVCurveToBezierPathElement:
                   return curvedLineIntersectsRect(parameterizeCurve(from, stored[0], stored[1], to), rect, tolerance);
               default:
                   return false;
               }
           }) != 0;
}

Point endPointForSegment(const ZVBezierPath& path, std::uint64_t index)
{
    Point p[3];
    switch (path.elementAtIndex(index, p)) {
    case ZVMoveToBezierPathElement:
    case ZVLineToBezierPathElement:
    case ZVClosePathBezierPathElement:
        return p[0];
    // A curve stores its two controls first, so its end is the third point.
    case ZVCurveToBezierPathElement:
        return p[2];
    }
    return Point();
}

// A segment starts where the element before it ends. Element 0 has none before it and answers its
// own point, which requires it to be a move.
Point currentpointForSegment(const ZVBezierPath& path, std::int32_t segment)
{
    if (segment < 0)
        throw std::out_of_range("currentpointForSegment: negative segment");
    if (segment == 0) {
        Point p[3];
        if (path.elementAtIndex(0, p) != ZVMoveToBezierPathElement)
            throw std::logic_error("Segment 0 has no currentpoint");
        return p[0];
    }
    return endPointForSegment(path, std::uint64_t(segment) - 1);
}

// With n elements the range is cut into n - 1 equal spans, one for each element after the first.
// For 5 elements, position 0.625 gives e = 2.5: k is 2, t is 0.5, and the place is halfway along
// element 3. The tangent is not normalised.
std::optional<ZVBezierPathPointInfo> getPointInfoForPosition(const ZVBezierPath& path, float position)
{
    const std::uint64_t count = path.elementCount();
    if (count < 2)
        return std::nullopt;
    // NaN passes through a clamp unchanged, so it is turned into 0 first.
    position = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
    // These starting values describe the end of the last element and stay in force for position 1.
    std::uint64_t k = count - 2;
    double t = 1;
    if (position < 1) {
        const float e = position * float(count - 1);
        const double whole = std::floor(double(e));
        // Rounding may carry e up to the last element; keep k + 1 in range.
        if (whole < double(count - 1)) {
            k = std::uint64_t(whole);
            t = double(e) - whole;
        }
    }
    const Point s = endPointForSegment(path, k);
    Point p[3];
    ZVBezierPathPointInfo info;
    switch (path.elementAtIndex(k + 1, p)) {
    case ZVMoveToBezierPathElement:
    case ZVLineToBezierPathElement:
        info.point = lerp(s, p[0], t);
        info.tangentX = p[0].x - s.x;
        info.tangentY = p[0].y - s.y;
        break;
    case ZVCurveToBezierPathElement: {
        const ZVParameterizedCurve curve = parameterizeCurve(s, p[0], p[1], p[2]);
        info.point = curve.pointAt(t);
        const Point tangent = curve.derivativeAt(t);
        info.tangentX = tangent.x;
        info.tangentY = tangent.y;
        break;
    }
    case ZVClosePathBezierPathElement: {
        // The subpath's start: the move right after the nearest earlier close, else element 0.
        Point zero[3];
        path.elementAtIndex(0, zero);
        Point start = zero[0];
        for (std::uint64_t j = k + 1; j-- > 0;) {
            if (path.elementAtIndex(j) == ZVClosePathBezierPathElement) {
                Point q[3];
                if (j + 1 <= k && path.elementAtIndex(j + 1, q) == ZVMoveToBezierPathElement)
                    start = q[0];
                break;
            }
        }
        info.point = lerp(s, start, t);
        info.tangentX = start.x - s.x;
        info.tangentY = start.y - s.y;
        break;
    }
    default:
        info.point = s;
        break;
    }
    return info;
}

// Moves the point sideways by the offset. A tangent too short to give a direction leaves it on the
// path, and a path of fewer than two elements gives ZVPointInvalid.
Point getPointForPosition(const ZVBezierPath& path, float position, float offset)
{
    const auto info = getPointInfoForPosition(path, position);
    if (!info)
        return ZVPointInvalid;
    const double len = length(Point(info->tangentX, info->tangentY));
    if (len < 1e-15)
        return info->point;
    // The flip below keeps the normal's y from being positive, so a positive offset goes towards
    // smaller y whether the path runs left or right: tangents (10, 0) and (-10, 0) both give (0,
    // -1). On a vertical tangent the side depends on the direction.
    Point normal(info->tangentY / len, -info->tangentX / len);
    if (info->tangentX < 0)
        normal = -normal;
    return info->point + normal * double(offset);
}

float getNormalForPosition(const ZVBezierPath& path, float position)
{
    const auto info = getPointInfoForPosition(path, position);
    if (!info)
        return 0;
    // The angle in degrees of the tangent turned a quarter counter-clockwise with y up: a tangent
    // to the right gives 90. Unlike the offset normal above, it is not flipped for paths that run
    // left.
    return float(std::atan2(info->tangentX, -info->tangentY) * 180.0 / M_PI);
}

float getPositionForPoint(const ZVBezierPath& path, Point point)
{
    float parameter = 0;
    const std::int32_t segment = segmentHitByPoint(path, point, &parameter, 5.0f);
    if (segment == 0)
        return 0.5f;
    // The inverse of the spans in getPointInfoForPosition: segment 3 with parameter 0.5 in a path
    // of 5 elements gives 2.5 / 4 = 0.625. A point that hits nothing answers the middle, 0.5.
    return (float(segment - 1) + parameter) / float(path.elementCount() - 1);
}

Point getPointForPosition(const ZVBezierPath& path, ZVBezierPathPosition position)
{
    const std::int32_t i = position.segment;
    const double t = position.parameter;
    // The start is answered from the stored point, without interpolation. A negative segment
    // throws here as well, inside currentpointForSegment.
    if (t < 1e-10)
        return currentpointForSegment(path, i);
    if (i < 0)
        throw std::out_of_range("getPointForPosition: negative segment");
    Point p[3];
    const ZVBezierPathElement type = path.elementAtIndex(std::uint64_t(i), p);
    // The end likewise comes back exactly as stored, free of rounding. A close has no end point of
    // its own to return and goes on to the search below.
    if (t > 0.9999999999) {
        if (type == ZVMoveToBezierPathElement || type == ZVLineToBezierPathElement)
            return p[0];
        if (type == ZVCurveToBezierPathElement)
            return p[2];
    }
    const Point s = currentpointForSegment(path, i);
    const double tf = float(t);
    switch (type) {
    case ZVMoveToBezierPathElement:
    case ZVLineToBezierPathElement:
        return lerp(s, p[0], tf);
    case ZVCurveToBezierPathElement:
        return parameterizeCurve(s, p[0], p[1], p[2]).pointAt(tf);
    case ZVClosePathBezierPathElement:
        // A close runs back to the nearest move before it. The decrement sits in the condition so
        // that the unsigned index can reach 0 and stop there.
        for (std::uint64_t j = std::uint64_t(i); j-- > 0;) {
            Point m[3];
            if (path.elementAtIndex(j, m) == ZVMoveToBezierPathElement)
                return lerp(s, m[0], tf);
        }
        throw std::logic_error("Segment " + std::to_string(i) + " has no preceding moveto");
    }
    throw std::logic_error("Segment " + std::to_string(i) + " has unexpected element type " + std::to_string(type));
}

// Adds up the whole segments before the given one and the part of that one up to the parameter.
// For lines of 10 and 20 after the move, segment 2 with parameter 0.25 gives 10 + 5 = 15, and a
// total of 30. A segment beyond the subpath gives the full length, a negative one gives 0.
double lengthToSegment(const ZVBezierPath& path, std::int32_t segment, double parameter, double* totalLength)
{
    if (totalLength)
        *totalLength = 0;
    const std::uint64_t count = path.elementCount();
    SubpathWalkingState w;
    if (!initializeSubpathWalkingState(w, path, 0, false))
        return 0;
    // Shared out by element count, so that the errors of all curves together stay near half a unit
    // at most.
    const double tolerance = 0.5 / double(count);
    double result = 0, total = 0;
    while (nextSubpathElement(w)) {
        const double len = segmentLength(w, tolerance);
        total += len;
        if (segment >= 0 && w.index < std::uint64_t(segment)) {
            result += len;
        } else if (w.index == std::uint64_t(segment) && parameter > 0) {
            if (w.type == ZVCurveToBezierPathElement) {
                Point first[4], second[4];
                // Length is not proportional to the parameter on a curve, so the part before the
                // split is measured by itself.
                splitBezierCurveTo(w.points, float(parameter), first, second);
                result += arclength(first, tolerance);
            } else {
                result += len * parameter;
            }
            // The walk has to go on to the end only when the total is wanted too.
            if (!totalLength)
                return result;
        }
    }
    if (totalLength)
        *totalLength = total;
    return result;
}

// The reverse of lengthToSegment: finds the segment and parameter at a given length or, when
// fractional, at that share of the total. A length that is zero, negative or NaN gives segment 0
// with parameter 0.
std::int32_t segmentAndParameter(const ZVBezierPath& path, double* parameter, double length, bool fractional)
{
    double scratch = 0;
    double& result = parameter ? *parameter : scratch;
    result = 0;
    const std::uint64_t count = path.elementCount();
    if (!(length > 0) || count <= 1 || path.elementAtIndex(0) != ZVMoveToBezierPathElement)
        return 0;
    if (fractional && length >= 1) {
        result = 1;
        return std::int32_t(count - 1);
    }
    // The same tolerance as in lengthToSegment, so that both measure a segment alike.
    const double tolerance = 0.5 / double(count);
    const std::vector<WalkedSegment> segments = firstSubpathSegments(path, tolerance);
    if (segments.empty())
        return 0;
    double remainder = length;
    if (fractional) {
        double total = 0;
        for (const WalkedSegment& s : segments)
            total += s.length;
        remainder *= total;
    }
    for (const WalkedSegment& s : segments) {
        // The two modes differ where segments meet. With two lines of 10, a length of 10 answers
        // segment 1 at parameter 1, while the fraction 0.5 answers segment 2 at parameter 0.
        const bool here = fractional ? remainder < s.length : !(s.length < remainder);
        if (here) {
            result = parameterAtLength(s, remainder, tolerance);
            return std::int32_t(s.index);
        }
        remainder -= s.length;
    }
    // The length exceeds the subpath, or rounding used up the last segment: answer its end.
    result = 1;
    return std::int32_t(segments.back().index);
}

// De Casteljau's construction at t. In one coordinate, 0, 0, 8, 8 split at 0.5 gives 0, 0, 2, 4
// and 4, 6, 8, 8. The array first must not be curve itself, because curve[3] is read after
// first[3] is written.
void splitBezierCurveTo(const Point curve[4], float t, Point first[4], Point second[4])
{
    const double tt = t, u = 1 - tt;
    const Point c01 = curve[0] * u + curve[1] * tt;
    const Point m = curve[1] * u + curve[2] * tt;
    const Point c23 = curve[2] * u + curve[3] * tt;
    const Point left = c01 * u + m * tt, right = m * u + c23 * tt;
    const Point r = left * u + right * tt;
    first[0] = curve[0], first[1] = c01, first[2] = left, first[3] = r;
    second[0] = r, second[1] = right, second[2] = c23, second[3] = curve[3];
}

// Grows the rectangle to take in the curve and tells whether it changed. An empty rectangle is
// replaced, so its position has no influence on the result.
bool tightBoundsOfCurveTo(Rect* rect, const Point curve[4], double margin)
{
    const Rect before = *rect;
    double minX, minY, maxX, maxY;
    if (rect->width() <= 0 || rect->height() <= 0) {
        minX = std::min(curve[0].x, curve[3].x), maxX = std::max(curve[0].x, curve[3].x);
        minY = std::min(curve[0].y, curve[3].y), maxY = std::max(curve[0].y, curve[3].y);
    } else {
        minX = std::min({rect->minX(), curve[0].x, curve[3].x}), maxX = std::max({rect->maxX(), curve[0].x, curve[3].x});
        minY = std::min({rect->minY(), curve[0].y, curve[3].y}), maxY = std::max({rect->maxY(), curve[0].y, curve[3].y});
    }
    const auto inside = [&](Point p) {
        return p.x >= minX - margin && p.x <= maxX + margin && p.y >= minY - margin && p.y <= maxY + margin;
    };
    // If both controls lie within the box plus margin, the whole curve does too, and the extrema
    // need not be computed.
    if (!inside(curve[1]) || !inside(curve[2])) {
        for (int axis = 0; axis < 2; ++axis) {
            const auto value = [&](int i) { return axis ? curve[i].y : curve[i].x; };
            double parameters[2];
            const int count = cubicExtrema(value(0), value(1), value(2), value(3), parameters);
            double& lo = axis ? minY : minX;
            double& hi = axis ? maxY : maxX;
            for (int i = 0; i < count; ++i) {
                // The box follows the curve, not its controls: for ends (0, 0) and (8, 0) with
                // controls (0, 4) and (8, 4), y peaks at 3 in the middle, so with no margin the
                // height is 3, not 4.
                const double v = cubicValue(value(0), value(1), value(2), value(3), parameters[i]);
                lo = std::min(lo, v - margin);
                hi = std::max(hi, v + margin);
            }
        }
    }
    *rect = Rect(minX, minY, maxX - minX, maxY - minY);
    return rect->origin != before.origin || rect->size != before.size;
}

double arclength(const Point curve[4], double tolerance) { return arclengthAtDepth(curve, tolerance, 0); }

// Either output may be null; a local variable then takes its place, since the recursion writes
// both without checking.
void arcLength_l(const Point curve[4], double length, double tolerance, double* reached, double* parameter)
{
    double scratchLength = 0, scratchParameter = 0;
    arcLengthAtDepth(curve, length, tolerance, 0, reached ? reached : &scratchLength,
                     parameter ? parameter : &scratchParameter);
}

}  // namespace ZVGraphicsKit
