/*
 * Implements one cubic Bezier segment: construction, point and tangent queries, hit testing,
 * crossings, splitting, bending and placement by distance along the curve. Each edit of the points
 * ends in resetCache, and length, bounds and the distance table are then rebuilt when a later call
 * needs them. A straightness test run on construction and by setPointFrom snaps nearly straight
 * input to an exact line, whose flag lets many methods take a closed-form shortcut. Distance
 * lookups go through pointAtArcLength, which first obtains the length, then picks one of two table
 * layouts and reads it with the matching lookup method.
 */
#include <ZVGraphicsKit/Bezier/ZVBezier.h>

#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Bezier/ZVCubicBezierIntersection.h>
#include <ZVGraphicsKit/Bezier/ZVPolynomialRootFinder.h>

#include <Platform/Core/CubicExtrema.h>
#include <Platform/Core/PointMath.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

using namespace ZVGraphicsKit;
using namespace platform::pointmath;

using platform::Point;
using platform::Rect;

namespace {

// Squared distance below which a control point counts as lying on the chord.
constexpr double kStraightTolerance = 0.001;
// Flatness of a piece in the arc-length subdivision.
constexpr float kFlatness = 0.1f;
// The subdivision stops here even when a piece is not flat yet: only absurdly large
// or non-finite coordinates get this deep.
constexpr int kMaxArcLengthDepth = 20;
// Past this many entries the sampled table (about one per unit of length) would
// cost more memory than it saves; longer segments use the adaptive table.
constexpr std::size_t kMaxSampledTableSize = std::size_t(1) << 20;

// Control points at one and two thirds of a chord, as the system places them.
Point thirds(Point a, Point b) { return Point(a.x * 2.0 / 3.0 + b.x / 3.0, a.y * 2.0 / 3.0 + b.y / 3.0); }

// Lengths in single precision, in which the segment's lengths, arc-length tables and
// distance tests are defined.
float distanceF(Point a, Point b)
{
    // The difference is taken in double and only then narrowed, so two nearby points with large
    // coordinates keep their small separation.
    const float dx = float(a.x - b.x), dy = float(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

float squaredDistanceF(Point a, Point b)
{
    const float dx = float(a.x - b.x), dy = float(a.y - b.y);
    return dx * dx + dy * dy;
}

// The three cross products share a sign when p is on the same side of each edge, so either winding
// works and points on an edge count as inside. In pointIsCloserThan a true result only leads on to
// the full search.
bool triangleContains(Point a, Point b, Point c, Point p)
{
    const double s1 = cross(b - a, p - a), s2 = cross(c - b, p - b), s3 = cross(a - c, p - c);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

// Monomial coefficients of one axis: v(t) = a t^3 + b t^2 + c t + d.
struct Monomial {
    double a, b, c, d;
    // Expands the Bernstein form. For the values 0, 0, 3, 3 this gives c = 0, b = 9, a = -6, and
    // value(0.5) = -0.75 + 2.25 = 1.5, the midpoint as expected.
    Monomial(double p0, double p1, double p2, double p3)
        : a(p3 - p0 - 3 * (p1 - p0) - 3 * (p0 - 2 * p1 + p2)), b(3 * (p0 - 2 * p1 + p2)), c(3 * (p1 - p0)), d(p0)
    {
    }
    double value(double t) const { return ((a * t + b) * t + c) * t + d; }
};

// Splits four points at 0.5 by de Casteljau.
void halve(const Point* p, Point* left, Point* right)
{
    // The outputs must not overlap p, because p[3] is read after left has been written. Both
    // halves receive the same m, so they join without a gap.
    const Point p01 = lerp(p[0], p[1], 0.5), p12 = lerp(p[1], p[2], 0.5), p23 = lerp(p[2], p[3], 0.5);
    const Point p012 = lerp(p01, p12, 0.5), p123 = lerp(p12, p23, 0.5);
    const Point m = lerp(p012, p123, 0.5);
    left[0] = p[0];
    left[1] = p01;
    left[2] = p012;
    left[3] = m;
    right[0] = m;
    right[1] = p123;
    right[2] = p23;
    right[3] = p[3];
}

// Adaptive arc length: pieces are halved until the control polygon is within 0.1 of
// the chord; a flat piece counts (2 chord + polygon) / 3. With a table, each flat
// piece's own length is stored under its end parameter.
void addifclose(const Point* p, double t0, double t1, double* accumulator, std::map<float, float>* table,
                int depth = 0)
{
    const double polygon = double(distanceF(p[0], p[1])) + double(distanceF(p[1], p[2])) + double(distanceF(p[2], p[3]));
    const double chord = distanceF(p[0], p[3]);
    // The polygon is never shorter than the curve and the chord never longer, so their difference
    // bounds the error. With chord 10 and polygon 10.06 the piece is flat and counts (20 + 10.06)
    // / 3 = 10.02.
    bool flat = polygon - chord <= kFlatness;
    // A table is later interpolated along chords, so a small length excess is not enough. Over a
    // chord of 100 with controls at (33, 1) and (67, 1) the polygon is only 0.03 longer, yet the
    // controls lie 1 away, so the piece is split further.
    if (flat && table)
        flat = distanceToSegment(p[1], p[0], p[3]) <= kFlatness && distanceToSegment(p[2], p[0], p[3]) <= kFlatness;
    // A NaN polygon fails the comparisons above and would otherwise branch all the way down to the
    // depth limit, so non-finite pieces end the recursion at once.
    if (!flat && (depth >= kMaxArcLengthDepth || !std::isfinite(polygon)))
        flat = true;
    if (flat) {
        const double length = (2 * chord + polygon) / 3;
        if (accumulator)
            *accumulator += length;
        // End parameters are multiples of 1/2^20 at the finest, which a float holds exactly, so no
        // two pieces share a key and the map lists them in order along the curve.
        if (table)
            (*table)[float(t1)] = float(length);
        return;
    }
    Point left[4], right[4];
    halve(p, left, right);
    const double tm = (t0 + t1) / 2;
    addifclose(left, t0, tm, accumulator, table, depth + 1);
    addifclose(right, tm, t1, accumulator, table, depth + 1);
}

QString pointText(Point p) { return QString::asprintf("{%g, %g}", p.x, p.y); }

}  // namespace

ZVBezier::ZVBezier() = default;

ZVBezier::ZVBezier(const Point* points)
{
    // Exactly four points are read, so the caller's array must hold at least that many.
    std::copy(points, points + 4, _point.begin());
    straightnessTest();
}

ZVBezier::ZVBezier(Point from, Point tanFrom, Point tanTo, Point to) : _point{from, tanFrom, tanTo, to}
{
    straightnessTest();
}

ZVBezier::ZVBezier(const ZVBezier& other) : platform::Object(other), _point(other._point)
{
    straightnessTest();
    // These assignments must follow the test, whose setters clear the flag and drop the caches.
    // Done earlier, the copied length and bounds could be wiped.
    _straight = other._straight;
    _cachedLength = other._cachedLength;
    _cachedBounds = other._cachedBounds;
}

std::shared_ptr<ZVBezier> ZVBezier::bezier() { return std::make_shared<ZVBezier>(); }

std::shared_ptr<ZVBezier> ZVBezier::bezierWithPoints(const Point* points) { return std::make_shared<ZVBezier>(points); }

std::shared_ptr<ZVBezier> ZVBezier::bezierWithPointFrom(Point from, Point tanFrom, Point tanTo, Point to)
{
    return std::make_shared<ZVBezier>(from, tanFrom, tanTo, to);
}

std::shared_ptr<ZVBezier> ZVBezier::bezierWithStraightLineFrom(Point from, Point to)
{
    auto result = std::make_shared<ZVBezier>();
    result->setToStraightLineFrom(from, to);
    return result;
}

std::shared_ptr<platform::Object> ZVBezier::copy() const { return std::make_shared<ZVBezier>(*this); }

// Both controls must lie within about 0.032 of the chord (squared distance under 0.001). For a
// chord from (0, 0) to (9, 0), controls at (2, 0.02) and (8, 0) pass and are moved to (3, 0) and
// (6, 0), which makes the parameter run evenly along the line. On failure the flag is left as it
// was, so a caller reusing an object has to clear it first.
void ZVBezier::straightnessTest()
{
    for (int i = 1; i <= 2; ++i) {
        const Point q = _point[i];
        const Point c = closestPointOnSegment(q, _point[0], _point[3]);
        const double dx = q.x - c.x, dy = q.y - c.y;
        // The negated comparison also rejects NaN distances, so such a segment is never marked
        // straight here.
        if (!(dx * dx + dy * dy < kStraightTolerance))
            return;
    }
    // The setters clear the straight flag, so it can only be set after both have run.
    setTanFrom(thirds(_point[0], _point[3]));
    setTanTo(thirds(_point[3], _point[0]));
    _straight = true;
}

void ZVBezier::setPointFrom(Point from, Point tanFrom, Point tanTo, Point to)
{
    _point = {from, tanFrom, tanTo, to};
    resetCache();
    // The test below can set the flag but never clears it; without this line a former line given
    // curved points would still be treated as straight.
    _straight = false;
    straightnessTest();
}

void ZVBezier::setToStraightLineFrom(Point from, Point to)
{
    _point = {from, thirds(from, to), thirds(to, from), to};
    _straight = true;
    resetCache();
}

// None of the four single-point setters runs the straightness test. A segment moved point by point
// onto a line stays a curve to the other methods until setPointFrom or setToStraightLineFrom is
// called.
void ZVBezier::setFrom(Point p)
{
    _point[0] = p;
    resetCache();
    _straight = false;
}

void ZVBezier::setTanFrom(Point p)
{
    _point[1] = p;
    resetCache();
    _straight = false;
}

void ZVBezier::setTanTo(Point p)
{
    _point[2] = p;
    resetCache();
    _straight = false;
}

void ZVBezier::setTo(Point p)
{
    _point[3] = p;
    resetCache();
    _straight = false;
}

QString ZVBezier::description() const
{
    const QString object = QString::asprintf("<ZVBezier: %p>", static_cast<const void*>(this));
    if (_straight)
        return QStringLiteral("%1 {\n\tfrom:\t%2\n\tto:\t\t%3\n}").arg(object, pointText(_point[0]), pointText(_point[3]));
    return QStringLiteral("%1 {\n\tfrom:\t%2\n\ttanFrom:\t%3\n\ttanTo:\t%4\n\tto:\t\t%5\n}")
        .arg(object, pointText(_point[0]), pointText(_point[1]), pointText(_point[2]), pointText(_point[3]));
}

Point ZVBezier::pointForParameter(float t) const { return cubicPoint(_point[0], _point[1], _point[2], _point[3], t); }

Point ZVBezier::tangentForParameter(float t) const
{
    const double tt = std::clamp(t, 0.0f, 1.0f);
    const double u = 1 - tt;
    // These are the edges of the control polygon, and leaving out the derivative's factor 3 keeps
    // only the direction and relative speed. A line from (0, 0) to (9, 0) gives (3, 0) at each t.
    // The result is zero at an end whose control coincides with it, a case pointAtArcLength
    // handles.
    const Point d0 = _point[1] - _point[0], d1 = _point[2] - _point[1], d2 = _point[3] - _point[2];
    return d0 * (u * u) + d1 * (2 * u * tt) + d2 * (tt * tt);
}

Point ZVBezier::normalForParameter(float t) const
{
    const Point tangent = tangentForParameter(t);
    return Point(-tangent.y, tangent.x);
}

bool ZVBezier::hasZeroLength() const
{
    // The comparison is exact and covers all four points, so a loop that starts and ends at one
    // point but has controls elsewhere does not count as zero length.
    return _point[0] == _point[1] && _point[0] == _point[2] && _point[0] == _point[3];
}

double ZVBezier::distanceFromStartToEnd() const { return distanceF(_point[0], _point[3]); }

Rect ZVBezier::bounds()
{
    // An all-zero rectangle marks the cache as empty. A segment collapsed onto the origin has just
    // those bounds, so it is recomputed on each call, with the same result.
    const Rect& c = _cachedBounds;
    if (c.origin.x != 0 || c.origin.y != 0 || c.size.width != 0 || c.size.height != 0)
        return c;
    _cachedBounds = cubicBounds(_point[0], _point[1], _point[2], _point[3]);
    return _cachedBounds;
}

Rect ZVBezier::controlBounds() const
{
    // The curve stays inside the hull of its points, so this box contains it but may be larger
    // than bounds(). It is cheap enough not to be cached and leaves the object unchanged.
    double minX = _point[0].x, maxX = minX, minY = _point[0].y, maxY = minY;
    for (const Point& p : _point) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

int ZVBezier::hitTestControlPoint(Point p, float tolerance) const
{
    // Squared distances avoid a square root. The comparison is strict, so a tolerance of 0 hits
    // nothing, and the lowest index wins when several points are in range.
    for (int i = 0; i < 4; ++i)
        if (squaredDistanceF(_point[i], p) < tolerance * tolerance)
            return i;
    return -1;
}

Point ZVBezier::closestPointOnBezier(Point p, float* parameter, float* distance) const
{
    // The curve is rewritten as a t^3 + b t^2 + c t + d with p as the origin. Its squared distance
    // has degree six, so the derivative has degree five and up to five roots need checking.
    const Point* q = _point.data();
    const Point c = (q[1] - q[0]) * 3;
    const Point b = (q[2] - q[1]) * 3 - c;
    const Point a = q[3] - q[0] - c - b;
    const Point d = q[0] - p;
    // Zeros of the derivative of |B(t) - p|^2, highest power first.
    const double coefficients[6] = {
        6 * dot(a, a),
        10 * dot(a, b),
        4 * (2 * dot(a, c) + dot(b, b)),
        6 * (dot(a, d) + dot(b, c)),
        2 * (dot(c, c) + 2 * dot(b, d)),
        2 * dot(c, d),
    };
    double zr[5], zi[5];
    const int count = rpoly(coefficients, 5, zr, zi);

    // The ends are measured first because the minimum over [0, 1] may sit at a boundary where the
    // derivative is not zero. If the root finder returns no usable root, the nearer end is the
    // answer, and a tie goes to the start.
    float bestSquared = squaredDistanceF(q[0], p);
    Point best = q[0];
    float bestT = 0.0f;
    const float endSquared = squaredDistanceF(q[3], p);
    if (endSquared < bestSquared) {
        bestSquared = endSquared;
        best = q[3];
        bestT = 1.0f;
    }
    for (int i = 0; i < count; ++i) {
        if (!(zi[i] < 1e-7) || !(zr[i] >= 0 && zr[i] <= 1))
            continue;
        // Each accepted root is measured as a real point of the curve, so an inexact root can lose
        // the comparison but cannot yield a distance that does not belong to its point.
        const Point candidate = cubicPoint(q[0], q[1], q[2], q[3], zr[i]);
        const float squared = squaredDistanceF(candidate, p);
        if (squared < bestSquared) {
            bestSquared = squared;
            best = candidate;
            bestT = float(zr[i]);
        }
    }
    if (parameter)
        *parameter = bestT;
    if (distance)
        *distance = std::sqrt(bestSquared);
    return best;
}

bool ZVBezier::pointIsCloserThan(Point p, float distance) const
{
    const float limit = distance * distance;
    const Point* q = _point.data();
    // On a line the nearest point of the chord is the answer, so the polynomial solver is not
    // needed.
    if (_straight)
        return limit > squaredDistanceF(p, closestPointOnSegment(p, q[0], q[3]));
    if (limit > 0) {
        // The curve lies inside the convex hull of its four points, so a point outside
        // the hull and farther than the limit from it cannot be closer to the curve.
        // The hull, not the control polygon p0-p1-p2-p3: a concave or crossed polygon
        // leaves parts of the curve outside itself.
        bool inside = false;
        // Leaving out each point in turn gives four triangles which together cover the convex
        // hull, whatever order the points come in.
        for (int skip = 0; skip < 4 && !inside; ++skip) {
            Point t[3];
            for (int i = 0, k = 0; i < 4; ++i)
                if (i != skip)
                    t[k++] = q[i];
            inside = triangleContains(t[0], t[1], t[2], p);
        }
        if (!inside) {
            float nearest = std::numeric_limits<float>::max();
            // The six point pairs include every edge of the hull. The remaining pairs run inside
            // it and cannot be nearer to an outside point than the boundary is, so the minimum is
            // the distance to the hull.
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j)
                    nearest = std::min(nearest, squaredDistanceF(p, closestPointOnSegment(p, q[i], q[j])));
            if (nearest > limit)
                return false;
        }
    }
    float found = 0;
    closestPointOnBezier(p, nullptr, &found);
    return distance > found;
}

std::optional<std::vector<Point>> ZVBezier::intersectionPointsWithYCoordinate(float y) const
{
    const double Y = y;
    const double y0 = _point[0].y, y1 = _point[1].y, y2 = _point[2].y, y3 = _point[3].y;
    // The curve cannot leave the range of its control values, so a line outside that range is
    // rejected before solving.
    if (Y < std::min({y0, y1, y2, y3}) || Y > std::max({y0, y1, y2, y3}))
        return std::nullopt;
    const double A = y3 - y0 + 3 * (y1 - y2);
    const double B = 3 * (y0 - 2 * y1 + y2);
    const double C = 3 * (y1 - y0);
    const double D = y0 - Y;
    std::vector<double> roots;
    if (A != 0) {
        const double q = B / A, r = C / A, s = D / A;
        const double Q = (q * q - 3 * r) / 9;
        const double R = (2 * q * q * q - 9 * q * r + 27 * s) / 54;
        // This is the case of three distinct real roots, solved by the trigonometric method. For
        // t^3 - 1.5 t^2 + 0.5 t, Q = 1/12 and R = 0, so theta is 90 degrees and the roots come out
        // as 0, 1 and 0.5. They are not sorted, and neither are the returned points.
        if (R * R < Q * Q * Q) {
            const double theta = std::acos(R / std::sqrt(Q * Q * Q));
            for (int k = 0; k < 3; ++k) {
                const double root = -2 * std::sqrt(Q) * std::cos((theta + 2 * M_PI * k) / 3) - q / 3;
                if (std::find(roots.begin(), roots.end(), root) == roots.end())
                    roots.push_back(root);
            }
        } else {
            // Here one real root remains, by Cardano's formula. E takes the sign opposite to R so
            // that the two terms under the cube root add up rather than cancel, and the test on E
            // guards the division when Q and R are both zero.
            const double G = std::pow(std::fabs(R) + std::sqrt(R * R - Q * Q * Q), 1.0 / 3.0);
            const double E = R > 0 ? -G : G;
            const double F = E == 0 ? 0 : Q / E;
            roots.push_back(E + F - q / 3);
            // The other two roots have an imaginary part proportional to E - F. When that vanishes
            // they merge into a real double root, where the curve touches the line.
            if (std::fabs(E - F) < 1e-14)
                roots.push_back(-(E + F) / 2 - q / 3);
        }
    } else if (B != 0) {
        // With no cubic term the equation is quadratic. A negative discriminant means the line is
        // never met and gives no value rather than an empty list.
        const double disc = C * C - 4 * B * D;
        if (disc < 0)
            return std::nullopt;
        if (disc == 0) {
            roots.push_back(-C / (2 * B));
        } else {
            const double sq = std::sqrt(disc);
            roots.push_back((-C - sq) / (2 * B));
            roots.push_back((sq - C) / (2 * B));
        }
    } else {
        // Here y is constant along the curve, so there is no single parameter to report even if
        // the line coincides with it.
        if (C == 0)
            return std::nullopt;
        roots.push_back(-D / C);
    }
    const Monomial mx(_point[0].x, _point[1].x, _point[2].x, _point[3].x);
    // Roots may exist but all fall outside the segment. The vector is then empty, which differs
    // from no value, so callers have to allow for both. The small margin below 0 keeps a root at
    // the start that rounding has pushed slightly negative.
    std::vector<Point> result;
    for (double t : roots)
        if (t > -1e-8 && t <= 1)
            result.emplace_back(mx.value(t), Y);
    return result;
}

int ZVBezier::intersectWithBezier(const ZVBezier& other, float* params, float* bezParams) const
{
    // A line compared with itself coincides along its whole length and has no separate crossings,
    // so it is answered before the solver runs.
    if (_straight && &other == this && other._straight)
        return 0;
    double ax[4], ay[4], bx[4], by[4];
    for (int i = 0; i < 4; ++i) {
        ax[i] = _point[i].x;
        ay[i] = _point[i].y;
        bx[i] = other._point[i].x;
        by[i] = other._point[i].y;
    }
    double ta[ZVCubicBezierMaxIntersections], tb[ZVCubicBezierMaxIntersections];
    const int count = cubicBezierIntersectInter(ax, ay, bx, by, ta, tb);
    // Parameters are narrowed from double to float here. Entries beyond the returned count are
    // left as the caller had them.
    for (int i = 0; i < count; ++i) {
        if (params)
            params[i] = float(ta[i]);
        if (bezParams)
            bezParams[i] = float(tb[i]);
    }
    return count;
}

std::array<std::shared_ptr<ZVBezier>, 2> ZVBezier::splitAtParameter(double t) const
{
    const Point* p = _point.data();
    if (_straight) {
        // Both pieces are rebuilt as lines, so they keep the flag and get controls at their own
        // thirds. Splitting (0, 0) to (9, 0) at 1/3 gives m = (3, 0) and a first piece with
        // controls at 1 and 2.
        const Point m = lerp(p[0], p[3], t);
        return {bezierWithStraightLineFrom(p[0], m), bezierWithStraightLineFrom(m, p[3])};
    }
    const Point p01 = lerp(p[0], p[1], t), p12 = lerp(p[1], p[2], t), p23 = lerp(p[2], p[3], t);
    const Point p012 = lerp(p01, p12, t), p123 = lerp(p12, p23, t);
    const Point m = lerp(p012, p123, t);
    // The pieces trace the same curve and share m. Their constructor runs the straightness test,
    // so a short, nearly flat piece of a curve may come back as a line.
    return {bezierWithPointFrom(p[0], p01, p012, m), bezierWithPointFrom(m, p123, p23, p[3])};
}

std::shared_ptr<ZVBezier> ZVBezier::bezierToParameter(double t) const { return splitAtParameter(t)[0]; }

std::shared_ptr<ZVBezier> ZVBezier::bezierFromParameter(double t) const { return splitAtParameter(t)[1]; }

std::array<std::shared_ptr<ZVBezier>, 2> ZVBezier::splitAtMidpoint() const { return splitAtParameter(0.5); }

void ZVBezier::bendParam(double t, Point p)
{
    // The divisor w goes to 0 at both ends, where the controls have no influence and would have to
    // move without bound. At 0.1 it is still about 0.22.
    t = std::clamp(t, double(0.1f), double(0.9f));
    const double u = 1 - t;
    const Point current = cubicPoint(_point[0], _point[1], _point[2], _point[3], t);
    // Moving the controls by u and t times a vector d shifts B(t) by 3tu(u^2 + t^2) d, which is w
    // d. To raise the middle by 3, w = 0.375 gives dy = 8, each control rises by 4, and 0.375 * 4
    // + 0.375 * 4 = 3.
    const double w = 3 * t * u * (u * u + t * t);
    const float dx = float(p.x - current.x) / float(w);
    const float dy = float(p.y - current.y) / float(w);
    _point[1] = Point(_point[1].x + u * dx, _point[1].y + u * dy);
    _point[2] = Point(_point[2].x + t * dx, _point[2].y + t * dy);
    resetCache();
    _straight = false;
}

std::shared_ptr<ZVBezier> ZVBezier::bezierByBendingParam(double t, Point p) const
{
    auto result = std::make_shared<ZVBezier>(*this);
    result->bendParam(t, p);
    return result;
}

std::shared_ptr<ZVBezier> ZVBezier::intermediateBezier(const ZVBezier& other, double t) const
{
    Point points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = lerp(_point[i], other._point[i], t);
    // The blended points go through the constructor's straightness test, so two curves can produce
    // a line partway between them.
    return bezierWithPoints(points);
}

std::shared_ptr<ZVBezierPath> ZVBezier::bezierPath() const
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(_point[0]);
    if (_straight)
        path->lineToPoint(_point[3]);
    else
        path->curveToPoint(_point[3], _point[1], _point[2]);
    return path;
}

void ZVBezier::transformUsingAffineTransform(const ZVAffineTransform& transform)
{
    // Affine maps keep ratios along a line, so the controls of a straight segment stay at its
    // thirds and the flag remains true without a new test.
    for (Point& p : _point)
        p = transform.transformPoint(p);
    resetCache();
}

void ZVBezier::scale(platform::Size factors)
{
    // Scaling is about the origin, and a negative factor mirrors the segment.
    for (Point& p : _point)
        p = Point(p.x * factors.width, p.y * factors.height);
    resetCache();
}

std::shared_ptr<ZVBezier> ZVBezier::bezierByReversingBezier() const
{
    auto result = std::make_shared<ZVBezier>();
    result->_point = {_point[3], _point[2], _point[1], _point[0]};
    result->_straight = _straight;
    // Length and bounds do not depend on direction and can be carried over. The distance table is
    // measured from the start, so the new segment has to build its own.
    result->_cachedLength = _cachedLength;
    result->_cachedBounds = _cachedBounds;
    return result;
}

double ZVBezierArcLength(ZVBezier* bezier)
{
    // A negative value means not yet computed, so a true length of 0 is also served from the
    // cache.
    if (bezier->_cachedLength >= 0)
        return bezier->_cachedLength;
    double length = 0;
    if (bezier->_straight)
        length = bezier->distanceFromStartToEnd();
    else
        addifclose(bezier->_point.data(), 0, 1, &length, nullptr);
    bezier->_cachedLength = length;
    return length;
}

double ZVBezier::arcLength() { return ZVBezierArcLength(this); }

double ZVBezier::fastArcLength()
{
    if (_cachedLength >= 0)
        return _cachedLength;
    if (_straight) {
        _cachedLength = distanceFromStartToEnd();
        return _cachedLength;
    }
    // The polygon length is an upper estimate and is deliberately not stored, since arcLength
    // would then return it as the real length. After arcLength has run, this method returns that
    // more accurate value instead.
    return double(distanceF(_point[0], _point[1])) + double(distanceF(_point[1], _point[2]))
           + double(distanceF(_point[2], _point[3]));
}

void ZVBezier::freeTable()
{
    // An empty _cachedPos is how pointAtArcLength sees that a table must be built. The length and
    // bounds are left alone because the table builders call this while the length is still in use.
    _cachedPos.clear();
    _cachedPos.shrink_to_fit();
    _cachedT.clear();
    _cachedT.shrink_to_fit();
    _cachedPosSize = 0;
}

void ZVBezier::resetCache()
{
    freeTable();
    _cachedLength = -1.0;
    _cachedBounds = Rect();
}

std::size_t ZVBezier::binarySearch(float length) const
{
    // The upper limit is the last valid index, so a length beyond the table returns that index.
    // With positions 0, 4, 9, 15 and length 10 the search tries 4, then 9, and ends at index 3.
    std::size_t lo = 0, hi = _cachedPos.empty() ? 0 : _cachedPosSize;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (length > _cachedPos[mid])
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Builds a table in which entry i holds the sample whose running length is nearest to i, so a
// lookup can index by distance directly. It needs a positive _cachedLength, which pointAtArcLength
// provides by calling arcLength first. A length of 4.3 gives n = 5, six entries and 8 steps, about
// two samples per unit.
void ZVBezier::buildSampledTable()
{
    _fastCache = false;
    freeTable();
    const double length = _cachedLength;
    const std::size_t n = std::size_t(std::ceil(length));
    _cachedPos.assign(n + 1, 0.0);
    _cachedT.assign(n + 1, 0.0);
    _cachedPosSize = n;
    const long samples = std::max(1L, long(2 * length));
    Point previous = _point[0];
    float running = 0;
    for (long k = 0; k <= samples; ++k) {
        const float t = float(double(k) / double(samples));
        const Point sample = cubicPoint(_point[0], _point[1], _point[2], _point[3], t);
        running += distanceF(previous, sample);
        previous = sample;
        // A running sum of chords may pass the length a little: such samples share
        // the last entry, which is overwritten below.
        const std::size_t i = std::min(std::size_t(std::lround(running)), n);
        const double whole = double(i);
        // A parameter of 0 marks an entry not yet filled. A filled one is replaced only by a
        // sample closer to its whole number.
        if (_cachedT[i] == 0 || std::fabs(whole - _cachedPos[i]) > std::fabs(whole - running)) {
            _cachedT[i] = t;
            _cachedPos[i] = running;
        }
    }
    // The ends are pinned to exact values, replacing whatever samples rounded into them. The last
    // position is the true length, such as 4.3 in entry 5, not the entry's index.
    _cachedT[n] = 1;
    _cachedPos[n] = length;
    _cachedT[0] = 0;
    _cachedPos[0] = 0;
}

void ZVBezier::buildAdaptiveTable()
{
    _fastCache = true;
    freeTable();
    std::map<float, float> pieces;
    addifclose(_point.data(), 0, 1, nullptr, &pieces);
    const std::size_t n = pieces.size();
    _cachedPos.assign(n + 1, 0.0);
    _cachedT.assign(n + 1, 0.0);
    _cachedPosSize = n;
    float running = 0;
    std::size_t k = 1;
    // The map iterates by rising end parameter, so the running sum gives the distance at the end
    // of each piece. Entry 0 keeps its zeros and stands for the start of the curve.
    for (const auto& [t, length] : pieces) {
        running += length;
        _cachedPos[k] = running;
        _cachedT[k] = t;
        ++k;
    }
}

// Expects s strictly between 0 and the length, as pointAtArcLength ensures. It interpolates the
// parameter and evaluates the curve there, so the result lies on the curve itself.
Point ZVBezier::pointAtSampledLength(float s, float* parameter) const
{
    const std::size_t n = _cachedPosSize;
    std::size_t lo = std::size_t(std::floor(s));
    // Entries no sample reached are skipped outward on both sides. Index 0 also holds parameter 0
    // but is a real entry, which is why index 1 is tested separately.
    while (lo > 1 && _cachedT[lo] == 0)
        --lo;
    if (lo == 1 && _cachedT[1] == 0)
        lo = 0;
    std::size_t hi = std::min(std::size_t(std::ceil(s)), n);
    while (hi < n && _cachedT[hi] == 0)
        ++hi;
    const double span = _cachedPos[hi] - _cachedPos[lo];
    // For s = 2.5 between positions 2.1 and 2.9 with parameters 0.45 and 0.62, f is 0.5 and t is
    // 0.535. When s hits a whole number both indices can coincide, and the zero span then selects
    // that entry.
    const double f = span == 0 ? 0 : (s - _cachedPos[lo]) / span;
    const float t = float(_cachedT[lo] + (_cachedT[hi] - _cachedT[lo]) * f);
    if (parameter)
        *parameter = t;
    return cubicPoint(_point[0], _point[1], _point[2], _point[3], t);
}

Point ZVBezier::pointAtAdaptiveLength(float s, float* parameter) const
{
    const std::size_t i = binarySearch(s);
    const std::size_t j = i > 0 ? i - 1 : 0;
    const float ti = float(_cachedT[i]), tj = float(_cachedT[j]);
    const float posI = float(_cachedPos[i]), posJ = float(_cachedPos[j]);
    // The reported parameter is the start of the piece, not an interpolated value, so a normal
    // taken from it stays the same across the whole piece.
    if (parameter)
        *parameter = tj;
    const Point start = cubicPoint(_point[0], _point[1], _point[2], _point[3], tj);
    if (posI == posJ)
        return start;
    // The point is placed on the chord of the piece, which the flatness test keeps close to the
    // curve. Between positions 4 and 9, s = 5 lies 0.2 of the way along.
    return lerp(start, cubicPoint(_point[0], _point[1], _point[2], _point[3], ti), (s - posJ) / (posI - posJ));
}

Point ZVBezier::pointAtArcLength(float s, Point* normal, float* parameter)
{
    // This call also fills _cachedLength, which buildSampledTable reads below, so it has to come
    // first.
    const double length = arcLength();
    // The negated test also catches a NaN length. The segment then has no usable direction, so a
    // fixed upward normal is returned with the start point.
    if (!(length > 0)) {
        if (parameter)
            *parameter = 0;
        if (normal)
            *normal = Point(0, 1);
        return _point[0];
    }
    if (_straight) {
        // The point may run past the ends while the parameter is held to [0, 1]. For length 10 and
        // s = 12, u is 1.2, the point lies 2 beyond the end and the parameter is 1.
        const double u = double(s) / length;
        if (parameter)
            *parameter = float(std::clamp(u, 0.0, 1.0));
        if (normal)
            *normal = normalForParameter(0);
        return lerp(_point[0], _point[3], u);
    }
    if (s <= 0 || s >= length) {
        // Past either end the point runs on along the end tangent.
        const bool atStart = s <= 0;
        Point tangent = tangentForParameter(atStart ? 0.0f : 1.0f);
        // A control lying on its end point makes the end tangent zero, so the direction is taken
        // slightly inside the curve instead.
        if (isZero(tangent))
            tangent = tangentForParameter(atStart ? 0.001f : 0.999f);
        const Point anchor = atStart ? _point[0] : _point[3];
        const double beyond = atStart ? double(s) : double(s) - length;
        if (parameter)
            *parameter = atStart ? 0.0f : 1.0f;
        if (normal)
            *normal = Point(-tangent.y, tangent.x);
        if (isZero(tangent))
            return Point(anchor.x, anchor.y + beyond);
        // The tangent is not a unit vector. Going through its angle makes the step exactly
        // |beyond| long; s = -3 puts the point 3 units behind the start.
        const double theta = std::atan2(tangent.y, tangent.x);
        return Point(anchor.x + beyond * std::cos(theta), anchor.y + beyond * std::sin(theta));
    }

    // The adaptive table is smaller but gives only coarse parameters, so the sampled one is built
    // when the caller wants a parameter and the length allows it. An existing sampled table also
    // serves calls without a parameter, while an adaptive one is replaced when a finer parameter
    // is needed.
    const bool sampledWanted = parameter && std::ceil(length) <= double(kMaxSampledTableSize);
    if (_cachedPos.empty())
        sampledWanted ? buildSampledTable() : buildAdaptiveTable();
    else if (sampledWanted && _fastCache)
        buildSampledTable();

    float found = 0;
    // _fastCache records which layout the arrays hold. The two lookups index them differently and
    // must not be swapped.
    const Point result = _fastCache ? pointAtAdaptiveLength(s, &found) : pointAtSampledLength(s, &found);
    if (parameter)
        *parameter = found;
    if (normal)
        *normal = normalForParameter(found);
    return result;
}
