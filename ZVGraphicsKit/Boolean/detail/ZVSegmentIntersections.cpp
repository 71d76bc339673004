/*
 * Finds where two straight or cubic segments meet, and measures winding and area of single curves.
 * Curves are held as a + bt + ct² + dt³, which lets one cubic solver serve line crossings and
 * tangency bands alike. Two lines are solved by cross products and a curve with a line by the
 * roots of a cubic; two curves are cut into monotonic pieces and subdivided until Newton's method
 * or the curve and line solver can finish. The intersection solvers append records to the caller's
 * vector and return how many they added. Where a solver runs with its operands swapped, the sides
 * of its new records must be exchanged afterwards.
 */
#include <ZVGraphicsKit/Boolean/detail/ZVSegmentIntersections.h>

#include <Platform/Core/CubicExtrema.h>
#include <Platform/Core/PointMath.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace ZVGraphicsKit;

using platform::Point;
using namespace platform::pointmath;

namespace {

// Parameters of a root or a line crossing may lie this far outside [0, 1].
constexpr double kParameterSlack = 1e-4;
// A piece flatter than this is intersected as a straight line.
constexpr double kFlatness = 2e-5;
// Two records this close in every parameter and span are one.
constexpr double kSameRecord = 1e-8;
// Curves closer than this count as running together (tangency widening).
constexpr double kTangencyBand = 1e-4;
// Directions closer than about 3.6 degrees are tested for running together.
constexpr double kTangencyCosine = 0.99609375;
// Pieces straighter than this (deviation against chord) that cross at an angle whose
// sine exceeds the second constant are solved by Newton's method directly.
constexpr double kRelativeFlatness = 1e-2;
constexpr double kClearAngleSine = 0.2;
// Subdivision limits: only non-finite or absurd input gets near them.
constexpr int kMaxDepth = 48;
// Counted over a whole pair of curves, across all their monotonic pieces, not per level of
// recursion.
constexpr int kMaxSubdivisions = 1 << 16;

// Insertion sort for the few roots and cuts of one cubic (std::sort trips GCC's array
// bounds warning on such short arrays).
template <class T, class Less>
void sortFew(T* items, int n, Less less)
{
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && less(items[j], items[j - 1]); --j)
            std::swap(items[j], items[j - 1]);
}

// NaN fails both comparisons and so counts as outside.
bool withinSlack(double t) { return t >= -kParameterSlack && t <= 1 + kParameterSlack; }

double polynomialValue(double c0, double c1, double c2, double c3, double t) { return ((c3 * t + c2) * t + c1) * t + c0; }

// Power-basis coefficients of B(t0 + k s) in s.
std::array<Point, 4> composeLinear(const ZVParameterizedCurve& c, double t0, double k)
{
    // This is the Taylor expansion at t0 with powers of k folded in. For t³ with t0 = 1 and k = 2
    // it gives 1, 6, 12, 8, the coefficients of (1 + 2s)³.
    return {c.pointAt(t0), c.derivativeAt(t0) * k, (c.c + c.d * (3 * t0)) * (k * k), c.d * (k * k * k)};
}

bool isFiniteCurve(const ZVParameterizedCurve& c)
{
    return platform::pointmath::isFinite(c.a) && platform::pointmath::isFinite(c.b) && platform::pointmath::isFinite(c.c) && platform::pointmath::isFinite(c.d);
}

// Merges the two sorted runs [begin, mid) and [mid, end) of the list in place; a head
// of the second run that repeats the head of the first is dropped. Returns the merged
// count, which then stands where both runs stood.
std::size_t mergeSortIntersectionInfo(std::vector<IntersectionInfo>& list, std::size_t begin, std::size_t mid,
                                      std::size_t end)
{
    // Aspects must match exactly, so a crossing and a touch at the same parameters stay separate
    // records.
    const auto same = [](const IntersectionInfo& a, const IntersectionInfo& b) {
        return a.startAspect == b.startAspect && a.endAspect == b.endAspect
               && std::fabs(a.leftParameter - b.leftParameter) <= kSameRecord
               && std::fabs(a.rightParameter - b.rightParameter) <= kSameRecord
               && std::fabs(a.leftParameterSpan - b.leftParameterSpan) <= kSameRecord
               && std::fabs(a.rightParameterSpan - b.rightParameterSpan) <= kSameRecord;
    };
    // Scratch space kept by the thread: merging runs many times per pair of curves.
    thread_local std::vector<IntersectionInfo> merged;
    merged.clear();
    std::size_t i = begin, j = mid;
    while (i < mid && j < end) {
        if (same(list[i], list[j])) {
            ++j;
        } else if (list[j].leftParameter < list[i].leftParameter) {
            merged.push_back(list[j++]);
        } else {
            // On equal left parameters the first run's record goes first, which keeps the merge
            // stable.
            merged.push_back(list[i++]);
        }
    }
    merged.insert(merged.end(), list.begin() + std::ptrdiff_t(i), list.begin() + std::ptrdiff_t(mid));
    merged.insert(merged.end(), list.begin() + std::ptrdiff_t(j), list.begin() + std::ptrdiff_t(end));
    std::copy(merged.begin(), merged.end(), list.begin() + std::ptrdiff_t(begin));
    // Dropped duplicates shorten the list and shift whatever follows, so callers must place the
    // next run by the returned count.
    list.erase(list.begin() + std::ptrdiff_t(begin + merged.size()), list.begin() + std::ptrdiff_t(end));
    return merged.size();
}

// Folds records whose left and right intervals overlap or touch (right spans of the
// same direction) into one.
void coalesce(std::vector<IntersectionInfo>& list, std::size_t begin)
{
    // Needs the list sorted by left parameter. The record at i grows as it absorbs later ones, and
    // each following candidate is tested against the grown stretch.
    for (std::size_t i = begin; i < list.size(); ++i) {
        IntersectionInfo& r = list[i];
        for (std::size_t k = i + 1; k < list.size();) {
            const IntersectionInfo& m = list[k];
            // Because of the sort order, no later record can reach this stretch either.
            if (!(m.leftParameter <= r.leftParameter + r.leftParameterSpan + 1e-10))
                break;
            const double rLo = std::min(r.rightParameter, r.rightParameter + r.rightParameterSpan);
            const double rHi = std::max(r.rightParameter, r.rightParameter + r.rightParameterSpan);
            const double mLo = std::min(m.rightParameter, m.rightParameter + m.rightParameterSpan);
            const double mHi = std::max(m.rightParameter, m.rightParameter + m.rightParameterSpan);
            const bool forward = r.rightParameterSpan >= 0;
            // Overlap on the left alone is not enough: the two may meet different parts of the
            // right curve, or run along it in opposite directions. A zero right span counts as
            // forward.
            if (mLo > rHi || mHi < rLo || forward != (m.rightParameterSpan >= 0)) {
                ++k;
                continue;
            }
            const double leftEnd = std::max(r.leftParameter + r.leftParameterSpan, m.leftParameter + m.leftParameterSpan);
            r.leftParameter = std::min(r.leftParameter, m.leftParameter);
            r.leftParameterSpan = leftEnd - r.leftParameter;
            double start = r.rightParameter, end = r.rightParameter + r.rightParameterSpan;
            const double mStart = m.rightParameter, mEnd = m.rightParameter + m.rightParameterSpan;
            // Each end keeps the aspect of the record that reaches further. Going forward, right
            // stretches 0.2 to 0.5 and 0.4 to 0.8 become 0.2 with span 0.6, with the end aspect of
            // the second.
            if (forward ? mStart < start : mStart > start) {
                start = mStart;
                r.startAspect = m.startAspect;
            }
            if (forward ? mEnd > end : mEnd < end) {
                end = mEnd;
                r.endAspect = m.endAspect;
            }
            r.rightParameter = start;
            r.rightParameterSpan = end - start;
            // Comes last because it invalidates m; r stays valid since it lies before the erased
            // place. k is not advanced, as the next candidate has moved into it.
            list.erase(list.begin() + std::ptrdiff_t(k));
        }
    }
}

// Where two curves meet at a shallow angle, the record becomes the stretch along which
// they stay within the tangency band of each other.
void widenTangency(const ZVParameterizedCurve& c1, const ZVParameterizedCurve& c2, IntersectionInfo& r)
{
    // Refinement may leave a parameter slightly outside [0, 1], while the stretch must stay on
    // both curves.
    const double left = std::clamp(r.leftParameter, 0.0, 1.0), right = std::clamp(r.rightParameter, 0.0, 1.0);
    const Point d1 = c1.derivativeAt(left), d2 = c2.derivativeAt(right);
    const double along = dot(d1, d2);
    // The constant is compared with the squared cosine, so the limit on the sine is 0.0625.
    // Squaring also lets curves running in opposite directions through.
    if (lengthSquared(d1) * lengthSquared(d2) * kTangencyCosine > along * along)
        return;
    // w and v are the parameter speeds that move both points at about the same pace along the
    // common direction. With d1 = (1, 0) and d2 = (2, 0) they are 6 and 3, so each point advances
    // 6 per unit of σ. A negative v walks the right curve backwards.
    const double w = lengthSquared(d2) + std::fabs(along);
    const double v = along + (along < 0 ? -1 : 1) * lengthSquared(d1);
    // A vanishing derivative passes the angle test above, but gives w = 0 or v = 0 and stops here.
    if (!(w > 0) || v == 0 || !std::isfinite(w) || !std::isfinite(v))
        return;
    // The range of σ that keeps both parameters within [0, 1]; σ = 0 is the meeting point. For a
    // negative v the right curve's two bounds change places. When one curve ends where the other
    // starts in the same direction, both limits are 0 and the record keeps zero spans.
    double lo = std::max(-left / w, v > 0 ? -right / v : (1 - right) / v);
    double hi = std::min((1 - left) / w, v > 0 ? (1 - right) / v : -right / v);
    // Δ(σ) = B1(left + wσ) − B2(right + vσ), per axis.
    const auto e1 = composeLinear(c1, left, w), e2 = composeLinear(c2, right, v);
    const std::array<Point, 4> delta = {e1[0] - e2[0], e1[1] - e2[1], e1[2] - e2[2], e1[3] - e2[3]};
    const auto deltaAt = [&](double s) { return ((delta[3] * s + delta[2]) * s + delta[1]) * s + delta[0]; };
    for (int axis = 0; axis < 2; ++axis) {
        const double k[4] = {axis ? delta[0].y : delta[0].x, axis ? delta[1].y : delta[1].x,
                             axis ? delta[2].y : delta[2].x, axis ? delta[3].y : delta[3].x};
        // This axis over [lo, hi] as a cubic in u ∈ [0, 1] (σ = lo + u (hi − lo)), whose
        // coefficients are of the size of the distances: well conditioned for the solver.
        const double span = hi - lo;
        if (!(span > 0))
            break;
        const double p0 = polynomialValue(k[0], k[1], k[2], k[3], lo);
        const double p1 = (k[1] + 2 * k[2] * lo + 3 * k[3] * lo * lo) * span;
        const double p2 = (k[2] + 3 * k[3] * lo) * span * span;
        const double p3 = k[3] * span * span * span;
        // A cubic over [0, 1] lies between its smallest and largest Bernstein coefficient, so if
        // all four are within the band this axis does not narrow the range.
        const double bernstein[4] = {p0, p0 + p1 / 3, p0 + 2 * p1 / 3 + p2 / 3, p0 + p1 + p2 + p3};
        if (std::none_of(bernstein, bernstein + 4, [](double b) { return std::fabs(b) > kTangencyBand; }))
            continue;
        const double origin = -lo / span;   // σ = 0
        double newLo = lo, newHi = hi;
        for (const double level : {-kTangencyBand, kTangencyBand}) {
            double roots[3];
            int multiplicities[3];
            // Roots at either edge of the band are where the curves part on this axis. The nearest
            // one on each side of the meeting point becomes the new limit, and the second axis
            // then starts from the narrowed range.
            const int n = solveCubic(p0 - level, p1, p2, p3, roots, multiplicities);
            for (int i = 0; i < n; ++i) {
                const double sigma = lo + roots[i] * span;
                if (roots[i] > origin && sigma < newHi)
                    newHi = sigma;
                else if (roots[i] < origin && sigma > newLo)
                    newLo = sigma;
            }
        }
        lo = newLo, hi = newHi;
    }
    const double newLeft = std::clamp(left + w * lo, 0.0, 1.0);
    const double newRight = std::clamp(right + v * lo, 0.0, 1.0);
    r.leftParameter = newLeft;
    r.leftParameterSpan = std::clamp(left + w * hi, 0.0, 1.0) - newLeft;
    r.rightParameter = newRight;
    r.rightParameterSpan = std::clamp(right + v * hi, 0.0, 1.0) - newRight;
    // The offset points from the right curve to the left one. Its side at the low end tells where
    // the right curve comes from, and at the high end where it goes, hence the opposite sign for
    // beta.
    const int alpha = sign(cross(c1.derivativeAt(newLeft), deltaAt(lo)));
    const int beta = -sign(cross(c1.derivativeAt(newLeft + r.leftParameterSpan), deltaAt(hi)));
    if (r.rightParameterSpan >= 0) {
        r.startAspect = alpha;
        r.endAspect = beta;
    } else {
        // Aspects follow the right curve's own direction. Running backwards it enters at the high
        // end, so the two swap and change sign.
        r.startAspect = -beta;
        r.endAspect = -alpha;
    }
}

struct Piece {
    double start, length;
};

// Splits [0, 1] where x'(t) or y'(t) vanishes, so that every piece is monotonic in
// both coordinates.
int monotonicPieces(const ZVParameterizedCurve& c, Piece pieces[5])
{
    double cuts[6];
    int n = 0;
    for (int axis = 0; axis < 2; ++axis) {
        const double b = axis ? c.b.y : c.b.x, cc = axis ? c.c.y : c.c.x, d = axis ? c.d.y : c.d.x;
        // A quarter of the discriminant of the derivative b + 2ct + 3dt².
        const double disc = cc * cc - 3 * b * d;
        double roots[2];
        int count = 0;
        if (disc == 0) {
            // With c and d both zero this is 0/0 or an infinity-free NaN, which the range test
            // below rejects; a coordinate of constant slope needs no cut.
            roots[count++] = -cc / (3 * d);
        } else if (disc > 0) {
            // Adding terms of equal sign avoids cancellation, and the second root follows from the
            // product of the roots. With b = 1, c = -1, d = 0, q is 2: the first quotient is
            // infinite and rejected, the second gives the turning point 0.5.
            const double q = -(cc + std::copysign(std::sqrt(disc), cc));
            roots[count++] = q / (3 * d);
            roots[count++] = b / q;
        }
        for (int i = 0; i < count; ++i)
            if (roots[i] > 0 && roots[i] < 1)
                cuts[n++] = roots[i];
    }
    sortFew(cuts, n, [](double a, double b) { return a < b; });
    int count = 0;
    double start = 0;
    for (int i = 0; i <= n; ++i) {
        const double end = i < n ? cuts[i] : 1.0;
        // Equal cuts from both axes would make an empty piece and are skipped. At most four cuts
        // remain, hence at most five pieces.
        if (end > start) {
            pieces[count++] = Piece{start, end - start};
            start = end;
        }
    }
    return count;
}

// A piece of a curve re-expressed over [0, 1].
ZVParameterizedCurve subCurve(const ZVParameterizedCurve& c, double s, double l)
{
    const auto e = composeLinear(c, s, l);
    return ZVParameterizedCurve{e[0], e[1], e[2], e[3]};
}

// Shared by the whole recursion over one pair, so that a call can see the overlaps found by
// earlier calls and the common subdivision count.
struct CurvePair {
    const ZVParameterizedCurve& first;
    const ZVParameterizedCurve& second;
    std::vector<IntersectionInfo>& records;   // every record of this pair so far
    int subdivisions = 0;
};

// The control points of a curve over [0, 1] given in power basis.
std::array<Point, 4> controlPoints(const ZVParameterizedCurve& c)
{
    return {c.a, c.a + c.b * (1.0 / 3), c.a + c.b * (2.0 / 3) + c.c * (1.0 / 3), c.a + c.b + c.c + c.d};
}

// Whether the other curve's control points all lie beyond the band about this curve's
// chord that holds this curve's own control points: then the two cannot meet.
bool apartByFatLine(const ZVParameterizedCurve& own, const ZVParameterizedCurve& other)
{
    const std::array<Point, 4> p = controlPoints(own), q = controlPoints(other);
    const Point d = p[3] - p[0];
    const double len = length(d);
    // Without a chord there is no direction to measure across, so nothing can be ruled out.
    if (!(len > 0))
        return false;
    const Point n(-d.y / len, d.x / len);
    // The chord's ends lie at distance 0, so the band starts there and only the two inner control
    // points can widen it.
    double lo = 0, hi = 0;
    for (int i = 1; i < 3; ++i) {
        const double e = dot(p[i] - p[0], n);
        lo = std::min(lo, e), hi = std::max(hi, e);
    }
    double qlo = INFINITY, qhi = -INFINITY;
    for (const Point& r : q) {
        const double e = dot(r - p[0], n);
        qlo = std::min(qlo, e), qhi = std::max(qhi, e);
    }
    // A curve stays inside the hull of its control points, so disjoint bands rule out a meeting.
    // Touching bands do not: with an own band of 0 to 0.3, another starting at 0.3 is still
    // examined.
    return qlo > hi || qhi < lo;
}

// Whether recorded overlaps already contain both pieces; the left and the right piece may be
// contained in different records. This keeps coincident curves from being subdivided again along
// stretches already found.
bool covered(const std::vector<IntersectionInfo>& records, double s1, double l1, double s2, double l2)
{
    const auto reaches = [&](const IntersectionInfo& r) {
        return (r.leftParameterSpan != 0 && r.leftParameter + r.leftParameterSpan >= s1)
               || (r.rightParameterSpan != 0
                   && (r.rightParameter >= s2 || r.rightParameter + r.rightParameterSpan >= s2));
    };
    const auto first = std::find_if(records.begin(), records.end(), reaches);
    bool left = false, right = false;
    for (auto it = first; it != records.end(); ++it) {
        const IntersectionInfo& r = *it;
        // Containment on the left: a record at 0.2 with span 0.5 covers a piece at 0.25 of length
        // 0.25, since 0.5 - 0.25 is at least 0.05.
        if (s1 >= r.leftParameter && r.leftParameterSpan - l1 >= s1 - r.leftParameter)
            left = true;
        const double rp = r.rightParameter, rs = r.rightParameterSpan;
        if (rs > 0 ? (s2 >= rp && rs - l2 >= s2 - rp) : rs < 0 ? (rp >= s2 + l2 && s2 >= rp + rs) : (l2 == 0 && rp == s2))
            right = true;
        if (left && right)
            return true;
    }
    return false;
}

// Intersects the stretch of length l1 from s1 on the first curve with that of length l2 from s2 on
// the second. Both must be monotonic in x and y. New records are appended as one run sorted by
// left parameter, in parameters of the whole curves, and their number is returned; the merges
// below depend on that.
std::size_t intersectMonotonic(CurvePair& pair, double s1, double l1, double s2, double l2, int depth)
{
    if (covered(pair.records, s1, l1, s2, l2))
        return 0;
    // Reaching a limit abandons this pair of pieces but keeps the records found so far.
    if (depth > kMaxDepth || ++pair.subdivisions > kMaxSubdivisions)
        return 0;
    // Cut from the whole curves rather than from the parent pieces, so rounding does not build up
    // with depth.
    const ZVParameterizedCurve p1 = subCurve(pair.first, s1, l1), p2 = subCurve(pair.second, s2, l2);
    const Point start1 = p1.a, end1 = p1.a + p1.b + p1.c + p1.d;
    const Point start2 = p2.a, end2 = p2.a + p2.b + p2.c + p2.d;
    // Monotonic pieces lie inside the boxes of their end points.
    if (std::max(start1.x, end1.x) < std::min(start2.x, end2.x) || std::max(start2.x, end2.x) < std::min(start1.x, end1.x)
        || std::max(start1.y, end1.y) < std::min(start2.y, end2.y) || std::max(start2.y, end2.y) < std::min(start1.y, end1.y))
        return 0;
    // Tried both ways because each curve's chord gives a differently directed band.
    if (apartByFatLine(p1, p2) || apartByFatLine(p2, p1))
        return 0;
    // Upper bound on the distance from the chord: the deviation is -t(1 - t)((c + d) + dt), and
    // t(1 - t) is at most 1/4.
    const double flat1 = (length(p1.c + p1.d) + length(p1.d)) / 4;
    const double flat2 = (length(p2.c + p2.d) + length(p2.d)) / 4;
    const std::size_t base = pair.records.size();
    // Two nearly straight pieces that cross at a clear angle cross once: Newton's method
    // finds that crossing from where their chords cross, far sooner than halving down
    // to the flatness bound. Near-tangent pieces take the halving below.
    const Point d1 = end1 - start1, d2 = end2 - start2;
    const double chord1 = length(d1), chord2 = length(d2), turn = cross(d1, d2);
    if (flat1 < kRelativeFlatness * chord1 && flat2 < kRelativeFlatness * chord2
        && std::fabs(turn) > kClearAngleSine * chord1 * chord2) {
        // Parameters of the crossing of the two chords, extended to full lines. Chords from (0, 0)
        // by (1, 0) and from (0.5, -0.5) by (0, 1) give u = v = 0.5.
        const double u = cross(start2 - start1, d2) / turn, v = cross(start2 - start1, d1) / turn;
        // The bow of the pieces can move the crossing away from that of the chords, more so at a
        // small angle. With both bounds adding up to 0.01 and a chord of 10, crossings up to 0.02
        // beyond its ends are still tried.
        const double slack1 = 4 * (flat1 + flat2) / (chord1 * kClearAngleSine);
        const double slack2 = 4 * (flat1 + flat2) / (chord2 * kClearAngleSine);
        if (u < -slack1 || u > 1 + slack1 || v < -slack2 || v > 1 + slack2)
            return 0;
        double t = s1 + l1 * std::clamp(u, 0.0, 1.0), s = s2 + l2 * std::clamp(v, 0.0, 1.0);
        refineCrossing(pair.first, t, pair.second, s);
        const double size = 1 + std::max({std::fabs(start1.x), std::fabs(start1.y), std::fabs(end1.x), std::fabs(end1.y)});
        const double margin1 = 1e-9 * l1, margin2 = 1e-9 * l2;
        // The tolerance grows with the coordinates. If Newton's method has not converged this
        // closely, control falls through to the flat case or to halving instead of giving up.
        if (distance(pair.first.pointAt(t), pair.second.pointAt(s)) <= 1e-10 * size) {
            // The small margin lets a crossing on a shared boundary be found from both sides;
            // merging then drops the repeat. Without it, rounding could make both neighbours
            // reject it.
            if (t < s1 - margin1 || t > s1 + l1 + margin1 || s < s2 - margin2 || s > s2 + l2 + margin2)
                return 0;   // the crossing belongs to a neighbouring piece
            const int aspect = sign(cross(pair.first.derivativeAt(t), pair.second.derivativeAt(s)));
            pair.records.push_back(IntersectionInfo{t, s, 0, 0, aspect, aspect});
            return 1;
        }
    }
    if (flat1 < kFlatness || flat2 < kFlatness) {
        // The flatter piece is the one replaced by its chord. When that is the first piece, the
        // second takes the curve's role and the new records need their sides exchanged.
        if (flat1 >= flat2) {
            intersectionsBetweenCurveAndLine(p1, parameterizeLine(start2, end2), pair.records);
        } else {
            intersectionsBetweenCurveAndLine(p2, parameterizeLine(start1, end1), pair.records);
            for (std::size_t i = base; i < pair.records.size(); ++i)
                exchangeIntersectionSides(pair.records[i]);
        }
        for (std::size_t i = base; i < pair.records.size(); ++i) {
            IntersectionInfo& r = pair.records[i];
            // Maps parameters of the pieces back to the whole curves: with s1 = 0.25 and l1 =
            // 0.25, a local 0.5 becomes 0.375. This must precede refinement, which works on the
            // whole curves.
            r.leftParameter = s1 + l1 * r.leftParameter;
            r.leftParameterSpan *= l1;
            r.rightParameter = s2 + l2 * r.rightParameter;
            r.rightParameterSpan *= l2;
            // The flat piece stood in for its curve by its chord: put the crossing back
            // on both curves.
            refineCrossing(pair.first, r.leftParameter, pair.second, r.rightParameter);
            widenTangency(pair.first, pair.second, r);
        }
        // The pieces' own order is by left parameter already, but a widened record may
        // now start earlier than the one before it.
        std::stable_sort(pair.records.begin() + std::ptrdiff_t(base), pair.records.end(),
                         [](const IntersectionInfo& a, const IntersectionInfo& b) { return a.leftParameter < b.leftParameter; });
        return pair.records.size() - base;
    }
    // A piece much flatter than the other gains nothing from halving: halve the other only.
    if (flat1 > 4 * flat2 || flat2 > 4 * flat1) {
        // Halves only the piece with the larger bow. Halving scales the quadratic coefficient, as
        // expanded at the new start, by 1/4 and the cubic one by 1/8.
        const bool first = flat1 > flat2;
        const double h = (first ? l1 : l2) / 2;
        const std::size_t n1 = first ? intersectMonotonic(pair, s1, h, s2, l2, depth + 1)
                                     : intersectMonotonic(pair, s1, l1, s2, h, depth + 1);
        const std::size_t n2 = first ? intersectMonotonic(pair, s1 + h, h, s2, l2, depth + 1)
                                     : intersectMonotonic(pair, s1, l1, s2 + h, h, depth + 1);
        // The two runs lie next to each other from base on, but halves of the second curve can
        // interleave in left parameter, so they must be merged rather than just joined.
        return mergeSortIntersectionInfo(pair.records, base, base + n1, base + n1 + n2);
    }
    const double h1 = l1 / 2, h2 = l2 / 2;
    const std::size_t n1 = intersectMonotonic(pair, s1, h1, s2, h2, depth + 1);
    const std::size_t n2 = intersectMonotonic(pair, s1, h1, s2 + h2, h2, depth + 1);
    // The first half's two runs are merged before the second half is searched, so that the next
    // run starts exactly at base + n12.
    const std::size_t n12 = mergeSortIntersectionInfo(pair.records, base, base + n1, base + n1 + n2);
    const std::size_t n3 = intersectMonotonic(pair, s1 + h1, h1, s2, h2, depth + 1);
    const std::size_t n4 = intersectMonotonic(pair, s1 + h1, h1, s2 + h2, h2, depth + 1);
    const std::size_t n34 = mergeSortIntersectionInfo(pair.records, base + n12, base + n12 + n3, base + n12 + n3 + n4);
    return mergeSortIntersectionInfo(pair.records, base, base + n12, base + n12 + n34);
}

}  // namespace

Point ZVParameterizedLine::pointAt(double s) const { return start + delta * s; }

Point ZVParameterizedCurve::pointAt(double t) const { return ((d * t + c) * t + b) * t + a; }

Point ZVParameterizedCurve::derivativeAt(double t) const { return (d * (3 * t) + c * 2) * t + b; }

namespace ZVGraphicsKit {

ZVParameterizedLine parameterizeLine(Point start, Point end) { return ZVParameterizedLine{start, end - start}; }

ZVParameterizedCurve parameterizeCurve(Point p0, Point p1, Point p2, Point p3)
{
    // Converts control points to power form. In one coordinate, 0, 0, 1, 1 gives b = 0, c = 3, d =
    // -2, that is 3t² - 2t³.
    return ZVParameterizedCurve{p0, (p1 - p0) * 3, (p0 - p1 * 2 + p2) * 3, (p1 - p2) * 3 + (p3 - p0)};
}

ZVParameterizedCurve parameterizeCurve(const ZVParameterizedLine& line)
{
    // The delta goes straight into b, which is where intersectionsBetweenSegments reads it back
    // for a straight segment.
    return ZVParameterizedCurve{line.start, line.delta, Point(), Point()};
}

// Real roots of c0 + c1 t + c2 t² + c3 t³ with their multiplicities, in no fixed order and not
// limited to [0, 1]. Returns 0 for a constant polynomial, including one that is zero everywhere.
int solveCubic(double c0, double c1, double c2, double c3, double roots[3], int multiplicities[3])
{
    const double scale = std::max({std::fabs(c0), std::fabs(c1), std::fabs(c2)});
    // Dividing by a negligible leading coefficient would swamp the other terms, so the polynomial
    // is treated as one of lower degree.
    if (std::fabs(c3) <= 1e-12 * scale)
        c3 = 0;
    if (std::fabs(c2) <= 1e-14 * std::max(std::fabs(c0), std::fabs(c1)) && c3 == 0)
        c2 = 0;
    int n = 0;
    const auto add = [&](double root, int multiplicity) {
        roots[n] = root;
        multiplicities[n++] = multiplicity;
    };
    if (c3 != 0) {
        // With t = (y - c)/3 the equation becomes y³ + 3hy + 2q = 0, and the sign of q² + h³ tells
        // the number of real roots. The branches store y/3 and the shift by c/3 follows. For roots
        // 1, 2, 3 (c = -6, f = 11) this gives q = 0 and h = -3, the cosines yield 1, 0, -1, and
        // the shift adds 2.
        const double c = c2 / c3, f = c1 / c3;
        const double q = (27 * c0 / c3 + 2 * c * c * c - 9 * c * f) / 2;
        const double h = 3 * f - c * c;
        const double disc = q * q + h * h * h;
        // Zero within what cancellation leaves of its two terms.
        if (std::fabs(disc) <= 1e-12 * std::max(q * q, std::fabs(h * h * h))) {
            if (q != 0) {
                const double r = std::cbrt(-q);
                add(2.0 / 3.0 * r, 1);
                add(-1.0 / 3.0 * r, 2);
            } else {
                add(0, 3);
            }
        } else if (disc < 0) {
            // Rounding can push the quotient just past 1, where acos would return NaN.
            const double theta = std::acos(std::clamp(-q / std::sqrt(-h * h * h), -1.0, 1.0)) / 3;
            const double k = 2 * std::sqrt(-h) / 3;
            add(k * std::cos(theta), 1);
            add(-k * std::cos(theta + M_PI / 3), 1);
            add(-k * std::cos(theta - M_PI / 3), 1);
        } else {
            const double s = std::sqrt(disc);
            add((std::cbrt(s - q) - std::cbrt(q + s)) / 3, 1);
        }
        for (int i = 0; i < n; ++i)
            roots[i] -= c / 3;
    } else if (c2 != 0) {
        const double disc = c1 * c1 - 4 * c2 * c0;
        // A nearly zero discriminant is reported as one double root, which callers read as a touch
        // rather than two crossings.
        if (std::fabs(disc) <= 1e-12 * std::max(c1 * c1, std::fabs(4 * c2 * c0))) {
            add(-c1 / (2 * c2), 2);
        } else if (disc > 0) {
            const double s = std::sqrt(disc);
            add((-c1 - s) / (2 * c2), 1);
            add((s - c1) / (2 * c2), 1);
        }
    } else if (c1 != 0) {
        add(-c0 / c1, 1);
    }
    // Newton steps repair what cancellation took from the closed forms.
    for (int i = 0; i < n; ++i) {
        // At a multiple root the slope vanishes too, so a Newton step there would divide by almost
        // nothing.
        if (multiplicities[i] != 1 || !std::isfinite(roots[i]))
            continue;
        double t = roots[i];
        for (int step = 0; step < 3; ++step) {
            const double value = polynomialValue(c0, c1, c2, c3, t);
            const double slope = (3 * c3 * t + 2 * c2) * t + c1;
            if (value == 0 || slope == 0)
                break;
            const double next = t - value / slope;
            // A step is taken only if it shrinks the residual; written as a negation, the test
            // also stops on NaN.
            if (!(std::fabs(polynomialValue(c0, c1, c2, c3, next)) < std::fabs(value)))
                break;
            t = next;
        }
        roots[i] = t;
    }
    return n;
}

int intersectionsBetweenLineAndLine(const ZVParameterizedLine& left, const ZVParameterizedLine& right,
                                    std::vector<IntersectionInfo>& records)
{
    const Point a = left.start, d1 = left.delta, b = right.start, d2 = right.delta;
    const double r = cross(d1, d2), q1 = cross(a - b, d2), q2 = cross(b - a, d1);
    // Rejects parameters outside [0, 1] before any division. For r = 0 the size tests also turn
    // away parallel lines that are not on one line, so only collinear ones go on.
    if ((q1 != 0 && sign(q1) == sign(r)) || (q2 != 0 && sign(q2) == -sign(r)) || std::fabs(r) < std::fabs(q1)
        || std::fabs(r) < std::fabs(q2))
        return 0;
    if (std::fabs(r) > 1e-10) {
        const int aspect = r > 0 ? 1 : -1;
        // For (0, 0) to (4, 0) against (1, -1) to (1, 1), r = 8, q1 = -2 and q2 = 4, giving 0.25
        // on the left, 0.5 on the right and aspect +1.
        records.push_back(IntersectionInfo{-q1 / r, q2 / r, 0, 0, aspect, aspect});
        return 1;
    }
    // Parallel: the overlap, measured by projection on single-precision end points.
    const auto single = [](Point p) { return Point(float(p.x), float(p.y)); };
    const Point a0 = single(a), a1 = single(a + d1), b0 = single(b), b1 = single(b + d2);
    const Point e1 = a1 - a0, e2 = b1 - b0;
    const double len1 = lengthSquared(e1), len2 = lengthSquared(e2);
    const double p = dot(a0 - b0, e2), e = dot(a1 - b0, e2);
    // p and e are the left line's ends projected on the right one, scaled by its squared length.
    // Both before 0 or both past len2 means no overlap; touching at an end goes on.
    if ((p < 0 && e < 0) || (p > len2 && e > len2))
        return 0;
    if (len1 <= 1e-20 && len2 <= 1e-20) {
        if (!(a == b))
            return 0;
        records.push_back(IntersectionInfo{0, 0, 1, 1, 0, 0});
        return 1;
    }
    const double g = dot(b0 - a0, e1);
    // The right line has shrunk to a point: it meets the left at a single parameter, yet its whole
    // parameter range lies there, hence the span of 1.
    if (len2 <= 1e-20) {
        if (g < 0 || g > len1)
            return 0;
        records.push_back(IntersectionInfo{g / len1, 0, 0, 1, 0, 0});
        return 1;
    }
    const auto quotient = [](double numerator, double denominator) {
        // Caps the ratio at 1, which also keeps a zero denominator out of the division.
        return std::fabs(numerator) < std::fabs(denominator) ? numerator / denominator : 1.0;
    };
    const double k = dot(b1 - a0, e1);
    // One end of the overlap from the projection q of a left end on the right line:
    // beyond the right line's end, on it, or before its start.
    const auto overlapEnd = [&](double q, bool beyond, double leftOnIt) {
        if (beyond)
            return std::pair{quotient(k, len1), 1.0};
        if (q >= 0)
            return std::pair{leftOnIt, quotient(q, len2)};
        return std::pair{quotient(g, len1), 0.0};
    };
    const auto [startLeft, startRight] = overlapEnd(p, p > len2, 0);
    const auto [endLeft, endRight] = overlapEnd(e, e >= len2, 1);
    // For 0 to 4 against 2 to 6 on one axis, the start gives (0.5, 0) and the end (1, 0.5), so
    // both spans are 0.5. Lines running in opposite directions get a negative right span.
    records.push_back(IntersectionInfo{startLeft, startRight, endLeft - startLeft, endRight - startRight, 0, 0});
    return 1;
}

int intersectionsBetweenCurveAndLine(const ZVParameterizedCurve& curve, const ZVParameterizedLine& line,
                                     std::vector<IntersectionInfo>& records)
{
    const Point d = line.delta;
    const double len2 = lengthSquared(d);
    // A line shorter than 1e-10 has no usable direction and yields no record.
    if (len2 < 1e-20)
        return 0;
    // f(t) = cross(d, B(t) − L).
    const double f0 = cross(d, curve.a - line.start), f1 = cross(d, curve.b), f2 = cross(d, curve.c),
                 f3 = cross(d, curve.d);
    double roots[3];
    int multiplicities[3];
    const int n = solveCubic(f0, f1, f2, f3, roots, multiplicities);
    int order[3] = {0, 1, 2};
    sortFew(order, n, [&](int i, int j) { return roots[i] < roots[j]; });
    int found = 0;
    for (int k = 0; k < n; ++k) {
        // Rounding to single precision snaps values such as 0.9999999999 to 1. The line's
        // parameter is computed from the rounded t, so both sides describe the same point.
        const double t = float(roots[order[k]]);
        if (!withinSlack(t))
            continue;
        const double s = dot(curve.pointAt(t) - line.start, d) / len2;
        if (!withinSlack(s))
            continue;
        IntersectionInfo info{t, s, 0, 0, 0, 0};
        switch (multiplicities[order[k]]) {
        case 1:
            // The slope of f is cross(line, curve direction); the aspect wants the curve on the
            // left, so the sign flips.
            info.startAspect = info.endAspect = -sign((3 * f3 * t + 2 * f2) * t + f1);
            break;
        case 2:
            // At a double root the curve touches the line without changing sides. A negative
            // second derivative means f rises to 0 and falls back, so the aspect goes from -1 to
            // +1.
            if (2 * f2 + 6 * f3 * t < 0) {
                info.startAspect = -1;
                info.endAspect = 1;
            } else {
                info.startAspect = 1;
                info.endAspect = -1;
            }
            break;
        default:
            info.startAspect = info.endAspect = -sign(f3);
            break;
        }
        records.push_back(info);
        ++found;
    }
    return found;
}

int intersectionsBetweenCurveAndSelf(const ZVParameterizedCurve& curve, std::vector<IntersectionInfo>& records)
{
    const Point b = curve.b, c = curve.c, d = curve.d;
    // If x'(t) or y'(t) has no real zero, that coordinate is strictly monotonic and the curve
    // cannot return to a point.
    if (3 * b.x * d.x > c.x * c.x || 3 * b.y * d.y > c.y * c.y)
        return 0;
    const double m = d.x * b.y - b.x * d.y;
    const double l = 2 * (d.y * c.x - d.x * c.y);
    if (!(std::fabs(m) < std::fabs(l)))
        return 0;
    // The two parameters are sought as o - s and o + s. Setting the points equal gives b + 2oc +
    // (3o² + s²)d = 0; its cross product with d yields o, and with c yields s². The test above has
    // ensured l is not zero and o is below 1.
    const double o = m / l;
    if (!(o >= 0))
        return 0;
    const double k = 2 * (b.x * c.y - c.x * b.y);
    const double r = -3 * o * o + k / l;
    if (!(r > 0))
        return 0;
    const double s = std::sqrt(r);
    // Both parameters must lie in [0, 1]. For x = t³ - 1.5t² + 0.71t and y = t - t², o is 0.5 and
    // r is 0.04, so the curve meets itself at 0.3 and 0.7.
    if (!(o >= s && o + s <= 1))
        return 0;
    // Has the sign of the cross product of the directions at the two parameters, reduced to the
    // quantities at hand.
    const int aspect = sign(k - 3 * m * o - 3 * r * l);
    records.push_back(IntersectionInfo{o - s, o + s, 0, 0, aspect, aspect});
    return 1;
}

int intersectionsBetweenCurveAndCurve(const ZVParameterizedCurve& left, const ZVParameterizedCurve& right,
                                      std::vector<IntersectionInfo>& records)
{
    // The recursion's early exits are comparisons, which are false for NaN.
    if (!isFiniteCurve(left) || !isFiniteCurve(right))
        return 0;
    // Results are gathered apart from the caller's vector, so records already there take no part
    // in the overlap test or the merging. The buffer is shared by calls on the same thread, so
    // this function must not be entered again while it is running.
    thread_local std::vector<IntersectionInfo> found;
    found.clear();
    CurvePair pair{left, right, found};
    Piece pieces1[5], pieces2[5];
    const int n1 = monotonicPieces(left, pieces1), n2 = monotonicPieces(right, pieces2);
    for (int i = 0; i < n1; ++i) {
        for (int j = 0; j < n2; ++j) {
            const std::size_t before = found.size();
            const std::size_t added =
                intersectMonotonic(pair, pieces1[i].start, pieces1[i].length, pieces2[j].start, pieces2[j].length, 0);
            // Records found so far form one sorted run and the new ones another; merging after
            // each pair keeps both the overlap test and coalesce supplied with an ordered list.
            mergeSortIntersectionInfo(found, 0, before, before + added);
        }
        coalesce(found, 0);
    }
    // The records found are still returned, but may be incomplete.
    if (pair.subdivisions > kMaxSubdivisions)
        ZV_WARN(QStringLiteral("Curve intersection stopped after %1 subdivisions").arg(kMaxSubdivisions));
    records.insert(records.end(), found.begin(), found.end());
    return int(found.size());
}

// Newton's method on a(t) - b(s) = 0 in both parameters at once. Only steps that bring the points
// closer are kept, so the result is never further apart than the input.
void refineCrossing(const ZVParameterizedCurve& a, double& t, const ZVParameterizedCurve& b, double& s)
{
    double bestT = t, bestS = s, best = distance(a.pointAt(t), b.pointAt(s));
    for (int step = 0; step < 8 && best > 0; ++step) {
        const Point f = a.pointAt(bestT) - b.pointAt(bestS);
        const Point ja = a.derivativeAt(bestT), jb = b.derivativeAt(bestS);
        const double det = -cross(ja, jb);
        // Nearly parallel directions leave the system without a usable solution. Scaling by both
        // lengths makes the test independent of the curves' size.
        if (!(std::fabs(det) > 1e-12 * length(ja) * length(jb)))
            break;
        // Cramer's rule for the two steps. For a = (t, 0) and b = (0.5, s - 0.5) from t = s = 0,
        // det is -1 and both steps are 0.5, which lands on the crossing at once.
        const double nt = bestT + cross(f, jb) / det, ns = bestS + cross(f, ja) / det;
        if (!(nt > -0.01 && nt < 1.01 && ns > -0.01 && ns < 1.01))
            break;
        const double d = distance(a.pointAt(nt), b.pointAt(ns));
        if (!(d < best))
            break;
        bestT = nt, bestS = ns, best = d;
    }
    t = bestT, s = bestS;
}

// Sums the crossings of the curve with the horizontal ray from the point towards smaller x, +1
// going up and -1 going down. hits is added to, not reset, so one counter can run over several
// segments.
int windingOfCurveAroundPoint(const ZVParameterizedCurve& curve, Point point, double tolerance, std::uint32_t* hits)
{
    // Cut at the zeros of y'(t) = b + 2c t + 3d t².
    double cuts[4] = {0};
    int count = 1;
    const double qa = 3 * curve.d.y, qb = 2 * curve.c.y, qc = curve.b.y;
    const auto addCut = [&](double t) {
        if (t > 0 && t < 1)
            cuts[count++] = t;
    };
    double roots[2];
    const int rootCount = quadraticRoots(qa, qb, qc, roots);
    for (int i = 0; i < rootCount; ++i)
        addCut(roots[i]);
    cuts[count++] = 1;
    const auto y = [&](double t) { return ((curve.d.y * t + curve.c.y) * t + curve.b.y) * t + curve.a.y; };
    int winding = 0;
    for (int k = 0; k + 1 < count; ++k) {
        double lo = cuts[k], hi = cuts[k + 1];
        const double y0 = y(lo), y1 = y(hi);
        if (y0 == y1)
            continue;
        const bool up = y1 > y0;
        // The half-open range counts a height shared by two pieces once: rising 0 to 1 and then 1
        // to 2 past y = 1, only the second counts. At a peak neither counts, and at a valley the
        // two cancel.
        if (!(up ? (y0 <= point.y && point.y < y1) : (y1 <= point.y && point.y < y0)))
            continue;
        // Newton steps kept inside the bracket, halving where a step would leave it.
        const auto dy = [&](double t) { return (qa * t + qb) * t + qc; };
        double t = lo + (hi - lo) * (point.y - y0) / (y1 - y0);
        for (int i = 0; i < 64; ++i) {
            const double value = y(t) - point.y;
            if (value == 0)
                break;
            // Keeps the crossing between lo and hi whether the piece rises or falls.
            if ((value < 0) == up)
                lo = t;
            else
                hi = t;
            const double slope = dy(t);
            // A zero slope yields a value below the bracket on purpose, which forces the halving
            // step.
            double next = slope != 0 ? t - value / slope : lo - 1;
            if (!(next > lo && next < hi))
                next = (lo + hi) / 2;
            if (next == t || hi - lo <= 1e-15)
                break;
            t = next;
        }
        const double x = curve.pointAt(t).x;
        // A crossing this close to the point is a hit and adds nothing to the winding.
        if (std::fabs(x - point.x) <= tolerance) {
            if (hits)
                ++*hits;
        } else if (x < point.x) {
            winding += up ? 1 : -1;
        }
    }
    return winding;
}

// Twice the signed area swept from the origin. Contributions of a closed outline add up to twice
// its area, positive when counter-clockwise with y up. The straight piece from (1, 0) to (0, 1)
// gives 1, twice its triangle's 0.5.
double doubleAreaOfCurve(const ZVParameterizedCurve& curve)
{
    // x(t) y'(t) − y(t) x'(t), integrated term by term over [0, 1].
    const double x[4] = {curve.a.x, curve.b.x, curve.c.x, curve.d.x};
    const double y[4] = {curve.a.y, curve.b.y, curve.c.y, curve.d.y};
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 1; j < 4; ++j) {
            // x_i t^i · j y_j t^(j−1) − y_i t^i · j x_j t^(j−1)
            area += j * (x[i] * y[j] - y[i] * x[j]) / double(i + j);
        }
    }
    return area;
}

int intersectionsBetweenSegments(const ZVParameterizedCurve& left, bool leftIsCurve, const ZVParameterizedCurve& right,
                                 bool rightIsCurve, std::vector<IntersectionInfo>& records)
{
    // Meaningful only for segments flagged as straight, whose b holds the full delta.
    const ZVParameterizedLine leftLine{left.a, left.b}, rightLine{right.a, right.b};
    if (leftIsCurve && rightIsCurve)
        return intersectionsBetweenCurveAndCurve(left, right, records);
    if (leftIsCurve)
        return intersectionsBetweenCurveAndLine(left, rightLine, records);
    if (rightIsCurve) {
        const std::size_t first = records.size();
        const int n = intersectionsBetweenCurveAndLine(right, leftLine, records);
        // Starts at the first new record; earlier ones belong to the caller and already have their
        // sides in order.
        for (std::size_t i = first; i < records.size(); ++i)
            exchangeIntersectionSides(records[i]);
        return n;
    }
    return intersectionsBetweenLineAndLine(leftLine, rightLine, records);
}

void exchangeIntersectionSides(IntersectionInfo& info)
{
    // The direction is read before the swap overwrites it. Exchanging the operands negates a cross
    // product, and when the two run in opposite directions the new right side also enters at the
    // other end, so start and end trade places.
    const bool forward = info.rightParameterSpan >= 0;
    std::swap(info.leftParameter, info.rightParameter);
    std::swap(info.leftParameterSpan, info.rightParameterSpan);
    const int a = info.startAspect, b = info.endAspect;
    info.startAspect = forward ? -a : -b;
    info.endAspect = forward ? -b : -a;
}

// Double arguments are rounded to single precision on the way in, so values differing only beyond
// that compare equal. NaN gives 0 against anything.
int compareFloat(float a, float b) { return (a > b) - (a < b); }

}  // namespace ZVGraphicsKit
