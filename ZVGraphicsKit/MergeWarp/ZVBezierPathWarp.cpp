#include <ZVGraphicsKit/MergeWarp/ZVBezierPathWarp.h>
#include <ZVGraphicsKit/MergeWarp/detail/ZVBezierPathWarpSteps.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/CubicExtrema.h>
#include <Platform/Core/PointMath.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

using namespace ZVGraphicsKit;
using namespace platform::pointmath;

using platform::Point;

namespace {

// The error handed to the segment warp; the fit has its own bound.
constexpr float kWarpError = 0.01f;
// At most this many steps per shape segment.
constexpr int kMaxSteps = 999;
// A mapped sample is kept when the mapped points travelled this far since the last one.
constexpr float kRetainTravel = 2.0f;
// The fold test runs for offsets beyond this, about once per unit of mapped movement.
constexpr float kFoldTestOffset = 2.0f;
constexpr float kFoldTestTravel = 1.0f;
// Samples stay skipped as a fold while their offset exceeds this.
constexpr float kFoldSkipOffset = 1.0f;
// A mapped point inside a fold lies this much closer to the guide than its offset.
constexpr float kFoldMargin = 0.5f;
// The fold test only runs on pieces whose warped length exceeds this.
constexpr float kFoldTestLength = 0.5f;
// A fitted cubic shorter than this is written as a line.
constexpr double kShortCurve = 3.0;
// A first fitted point this far from the output's current point (in x or y) is joined
// by a line.
constexpr double kJoinDistance = 1.0;
// A fitted cubic is accepted when every point lies within 1 unit (squared distance).
constexpr double kFitBound = 1.0;
// A shape subpath spans the reference length when its x extent is this close to it.
constexpr float kSpanTolerance = 0.1f;
// The x width of the piece that closes a subpath at the seam of a closed guide.
constexpr double kSeamWidth = 0.001;
// Pieces of one shape segment after folds; each starts at least one sample later, so
// this is only reached by segments far longer than any outline.
constexpr int kMaxPieces = 10000;

// The travel of mapped points is kept in single precision, as the warp defines it.
float distanceF(Point a, Point b) { return float(ZVDistanceBetweenPoints(a, b)); }

float offsetX(float x, float offset, float refLength)
{
    x += offset;
    if (x > refLength)
        x -= refLength;
    if (x < 0)
        x += refLength;
    return x;
}

float guideLength(const ZVBezierArray& guide)
{
    float sum = 0;
    for (const auto& bezier : guide)
        sum += float(ZVBezierArcLength(bezier.get()));
    return sum;
}

bool inFold(Point q, float y, const ZVBezierArray& guide)
{
    const float limit = std::fabs(y) - kFoldMargin;
    return std::any_of(guide.begin(), guide.end(),
                       [&](const auto& bezier) { return bezier->pointIsCloserThan(q, limit); });
}

// The two-point cubic: the controls a third of the chord along the tangents.
void thirdChordControls(Point first, Point last, Point tHat1, Point tHat2, Point bez[4])
{
    const double third = distance(last, first) / 3.0;
    bez[0] = first;
    bez[1] = first + unit(tHat1) * third;
    bez[2] = last + unit(tHat2) * third;
    bez[3] = last;
}

// Warps one piece of a shape segment; returns the rest of the segment that still has
// to be warped after a fold, or null.
std::shared_ptr<ZVBezier> warpPiece(ZVBezier& c, const ZVBezierArray& guide, float L, float R, float offset,
                                    ZVBezierPath& output, float error, bool closed)
{
    const float lambda = float(ZVBezierArcLength(&c));
    if (!(lambda > 0))
        return nullptr;
    const float scale = L / R;
    const float e = lambda * L / R;
    const int m = e > 0 ? int(std::min(std::ceil(e), float(kMaxSteps))) : 0;

    std::vector<Point> retained;
    retained.reserve(std::size_t(m) + 2);
    if (!output.isEmpty())
        retained.push_back(output.currentPoint());
    const auto retain = [&](Point p) {
        if (retained.empty() || retained.back() != p)
            retained.push_back(p);
    };

    // Source point, its arc length along c and its mapped point for sample i.
    struct Sample {
        Point source;
        float arc;
        Point mapped;
    };
    const auto sampleAt = [&](int i) {
        Sample s;
        if (i == 0) {
            s.source = c.from();
            s.arc = 0;
        } else if (i == m) {
            s.source = c.to();
            s.arc = lambda;
        } else {
            s.arc = std::min(lambda, float(i) * lambda / float(m));
            s.source = c.pointAtArcLength(s.arc);
        }
        Point p = s.source;
        if (offset > 0)
            p.x = offsetX(float(p.x), offset, R);
        s.mapped = mapPointOnBezier(p, guide, L, scale, closed);
        return s;
    };

    std::shared_ptr<ZVBezier> rest;
    float foldTravel = FLT_MAX;
    Point lastTested(1e6, 1e6);
    float travel = FLT_MAX;
    Point previous;
    for (int i = 0; i <= m; ++i) {
        const Sample s = sampleAt(i);
        const Point q = s.mapped;
        const float y = float(s.source.y);

        bool fold = false;
        if (e > kFoldTestLength) {
            foldTravel += distanceF(lastTested, q);
            if (std::fabs(y) > kFoldTestOffset && foldTravel > kFoldTestTravel) {
                lastTested = q;
                fold = inFold(q, y, guide);
                if (!fold)
                    foldTravel = 0;
            }
        }

        if (!fold) {
            if (i > 0)
                travel += distanceF(previous, q);
            if (i == 0 || i == m || retained.empty() || travel > kRetainTravel) {
                retain(q);
                travel = 0;
            }
            previous = q;
            continue;
        }

        if (i > 0)
            retain(previous);
        retain(q);
        int j = i + 1;
        int lastSkipped = -1;
        float lastSkippedArc = 0;
        Sample next{};
        for (; j < m; ++j) {
            next = sampleAt(j);
            const float yj = float(next.source.y);
            if (!(std::fabs(yj) > kFoldSkipOffset && inFold(next.mapped, yj, guide)))
                break;
            lastSkipped = j;
            lastSkippedArc = next.arc;
        }
        if (j < m) {
            // Go on strictly after the sample where the fold was found: from the last
            // skipped sample, or from the first one tested when none was skipped. Going on
            // from the fold sample itself would warp the same piece again without end.
            const float restart = lastSkipped >= 0 ? lastSkippedArc : next.arc;
            float t = 0;
            c.pointAtArcLength(restart, nullptr, &t);
            if (t > 0 && t < 1)
                rest = c.bezierFromParameter(t);
        }
        break;
    }

    if (retained.size() >= 2) {
        const std::size_t n = retained.size();
        const Point t1 = unit(retained[1] - retained[0]);
        const Point t2 = unit(retained[n - 2] - retained[n - 1]);
        ZVBezierArray curves;
        FitCubic(retained.data(), 0, int(n - 1), t1, t2, error, curves);
        for (std::size_t k = 0; k < curves.size(); ++k) {
            ZVBezier& curve = *curves[k];
            if (k == 0 && output.isEmpty())
                output.moveToPoint(curve.from());
            else if (k == 0 && !ZVEqualPoints(curve.from(), output.currentPoint(), kJoinDistance))
                output.lineToPoint(curve.from());
            if (curve.isStraight() || ZVBezierArcLength(&curve) < kShortCurve)
                output.lineToPoint(curve.to());
            else
                output.curveToPoint(curve.to(), curve.tanFrom(), curve.tanTo());
        }
    } else if (retained.size() == 1) {
        if (output.isEmpty())
            output.moveToPoint(retained[0]);
        else
            output.lineToPoint(retained[0]);
    }
    return rest;
}

}  // namespace

namespace ZVGraphicsKit {

Point mapPointOnBezier(Point point, const ZVBezierArray& guide, float L, float scale, bool closed)
{
    if (guide.empty())
        throw std::invalid_argument("mapPointOnBezier: empty guide");
    float s = float(point.x) * scale;
    if (closed) {
        if (s >= L)
            s -= L;
        if (s <= 0)
            s += L;
    }
    ZVBezier* bezier = guide.front().get();
    float arc = s;
    if (s > 0) {
        float sum = 0;
        for (std::size_t i = 0; i < guide.size(); ++i) {
            const float len = float(ZVBezierArcLength(guide[i].get()));
            if (sum + len >= s || i + 1 == guide.size()) {
                bezier = guide[i].get();
                arc = s - sum;
                break;
            }
            sum += len;
        }
    }
    Point normal;
    const Point p = bezier->pointAtArcLength(arc, &normal);
    const float y = float(point.y);
    if (normal.x == 0 && normal.y == 0)
        return Point(p.x, p.y + y);
    const float theta = std::atan2(float(normal.y), float(normal.x));
    return Point(p.x + double(y * std::cos(theta)), p.y + double(y * std::sin(theta)));
}

void addMove(Point point, const ZVBezierArray& guide, float L, float R, float offset, ZVBezierPath& output,
             float /*error*/, bool closed)
{
    if (offset > 0)
        point.x = offsetX(float(point.x), offset, R);
    output.moveToPoint(mapPointOnBezier(point, guide, L, L / R, closed));
}

void addBezier(ZVBezier& bezier, const ZVBezierArray& guide, float L, float R, float offset, ZVBezierPath& output,
               float error, bool closed)
{
    std::shared_ptr<ZVBezier> rest = warpPiece(bezier, guide, L, R, offset, output, error, closed);
    for (int pieces = 1; rest; ++pieces) {
        if (pieces >= kMaxPieces) {
            ZV_WARN(QString::asprintf("Giving up a segment after %d folds", pieces));
            break;
        }
        const std::shared_ptr<ZVBezier> piece = rest;
        rest = warpPiece(*piece, guide, L, R, offset, output, error, closed);
    }
}

std::shared_ptr<ZVBezierPath> bezierPathWarpedOnSubPaths(const ZVBezierPath& shape,
                                                         const std::vector<ZVBeziersSubpath>& subpaths, float R,
                                                         float W, float w, float offset)
{
    auto result = ZVBezierPath::bezierPath();
    if (!(R > 0) || !std::isfinite(R)) {
        ZV_WARN(QString::asprintf("Reference length %g cannot be laid along a path", double(R)));
        return result;
    }
    const auto scratch = ZVBezier::bezier();
    // A shape without height has W = w = 0; its y stays as it is.
    const float yScale = W != 0 ? w / W : 1.0f;
    const float o = offset * R;
    Point current, start;
    const std::uint64_t count = shape.elementCount();

    for (const ZVBeziersSubpath& subpath : subpaths) {
        const ZVBezierArray& guide = subpath.beziers;
        if (guide.empty())
            continue;
        const bool closed = subpath.isClosed;
        const float L = guideLength(guide);
        const float guideOffset = closed ? o : 0.0f;
        const auto spansReference = [&] {
            return std::fabs(std::fabs(float(current.x - start.x)) - R) < kSpanTolerance;
        };
        const auto closeSeam = [&] {
            scratch->setToStraightLineFrom(current, Point(current.x + kSeamWidth, start.y));
            scratch->scale(platform::Size(1, yScale));
            addBezier(*scratch, guide, L, R, o, *result, kWarpError, true);
            result->closePath();
        };

        bool previousWasClose = false;
        for (std::uint64_t index = 0; index < count; ++index) {
            Point p[3];
            const ZVBezierPathElement type = shape.elementAtIndex(index, p);
            switch (type) {
            case ZVMoveToBezierPathElement:
                if (closed && !previousWasClose && index >= 2 && spansReference())
                    closeSeam();
                start = current = p[0];
                addMove(Point(p[0].x, p[0].y * yScale), guide, L, R, guideOffset, *result, kWarpError, closed);
                break;
            case ZVLineToBezierPathElement:
                scratch->setToStraightLineFrom(current, p[0]);
                current = p[0];
                break;
            case ZVCurveToBezierPathElement:
                scratch->setPointFrom(current, p[0], p[1], p[2]);
                current = p[2];
                break;
            case ZVClosePathBezierPathElement:
                scratch->setToStraightLineFrom(current, start);
                current = start;
                break;
            default:
                break;
            }
            if (type == ZVLineToBezierPathElement || type == ZVCurveToBezierPathElement
                || type == ZVClosePathBezierPathElement) {
                if (!scratch->hasZeroLength()) {
                    scratch->scale(platform::Size(1, yScale));
                    addBezier(*scratch, guide, L, R, guideOffset, *result, kWarpError, closed);
                }
                if (type == ZVClosePathBezierPathElement)
                    result->closePath();
            }
            previousWasClose = type == ZVClosePathBezierPathElement;
        }

        if (closed) {
            if (!previousWasClose && count >= 2 && spansReference()) {
                closeSeam();
                start.x = current.x + kSeamWidth;
                result->setWindingRule(1);
            } else if (current != start) {
                result->setWindingRule(1);
            }
        }
    }
    result->setLineCapStyle(0);
    return result;
}

std::shared_ptr<ZVBezierPath> bezierPathWarpedOnPath(const ZVBezierPath& shape, const ZVBezierPath& guide, float R,
                                                     float W, float w, float offset)
{
    return bezierPathWarpedOnSubPaths(shape, beziersSubpaths(guide), R, W, w, offset);
}

std::shared_ptr<ZVBezierPath> bezierPathWarpedOnPath(const ZVBezierPath& shape, const ZVBezierPath& guide, float width)
{
    const platform::Rect bounds = shape.bounds();
    return bezierPathWarpedOnPath(shape, guide, float(bounds.width()), float(bounds.height()), width, 0);
}

std::shared_ptr<ZVBezierPath> bezierPathWarpedOnPath(const ZVBezierPath& shape, const ZVBezierPath& guide)
{
    const platform::Rect bounds = shape.bounds();
    const float height = float(bounds.height());
    return bezierPathWarpedOnPath(shape, guide, float(bounds.width()), height, height, 0);
}

// Curve fitting.

void GenerateBezier(const Point* d, int first, int last, const double* u, Point tHat1, Point tHat2, Point bez[4])
{
    const int nPts = last - first + 1;
    tHat1 = unit(tHat1);
    tHat2 = unit(tHat2);
    const Point p0 = d[first], p3 = d[last];
    double C[2][2] = {{0, 0}, {0, 0}};
    double X[2] = {0, 0};
    for (int i = 0; i < nPts; ++i) {
        const double t = u[i], s = 1 - t;
        const double b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
        const Point a1 = tHat1 * b1, a2 = tHat2 * b2;
        C[0][0] += dot(a1, a1);
        C[0][1] += dot(a1, a2);
        C[1][1] += dot(a2, a2);
        const Point r = d[first + i] - (p0 * (b0 + b1) + p3 * (b2 + b3));
        X[0] += dot(a1, r);
        X[1] += dot(a2, r);
    }
    C[1][0] = C[0][1];
    const double det = C[0][0] * C[1][1] - C[0][1] * C[1][0];
    double alphaL = 0, alphaR = 0;
    if (std::fabs(det) >= 1e-6) {
        alphaL = (X[0] * C[1][1] - X[1] * C[0][1]) / det;
        alphaR = (C[0][0] * X[1] - C[1][0] * X[0]) / det;
    }
    const double epsilon = float(1e-6 * distance(p3, p0));
    if (alphaL < epsilon || alphaR < epsilon) {
        thirdChordControls(p0, p3, tHat1, tHat2, bez);
        return;
    }
    bez[0] = p0;
    bez[1] = p0 + tHat1 * alphaL;
    bez[2] = p3 + tHat2 * alphaR;
    bez[3] = p3;
}

double ComputeMaxError(const Point* d, int first, int last, const Point bez[4], const double* u, int* splitPoint)
{
    *splitPoint = (last - first + 1) / 2 + first;
    double maxDist = 0;
    for (int i = first + 1; i < last; ++i) {
        const Point v = cubicPoint(bez[0], bez[1], bez[2], bez[3], u[i - first]) - d[i];
        const double dist = dot(v, v);
        if (dist >= maxDist) {
            maxDist = dist;
            *splitPoint = i;
        }
    }
    return maxDist;
}

void FitCubic(const Point* d, int first, int last, Point tHat1, Point tHat2, double error, ZVBezierArray& curves)
{
    if (last <= first)
        return;
    Point bez[4];
    const int nPts = last - first + 1;
    if (nPts == 2) {
        thirdChordControls(d[first], d[last], tHat1, tHat2, bez);
        curves.push_back(ZVBezier::bezierWithPoints(bez));
        return;
    }

    // Chord-length parameters; evenly spaced when every point is the same one.
    std::vector<double> u(std::size_t(nPts), 0.0);
    for (int i = 1; i < nPts; ++i)
        u[std::size_t(i)] = u[std::size_t(i - 1)] + distance(d[first + i], d[first + i - 1]);
    const double total = u.back();
    for (int i = 1; i < nPts; ++i)
        u[std::size_t(i)] = total > 0 ? u[std::size_t(i)] / total : double(i) / double(nPts - 1);

    GenerateBezier(d, first, last, u.data(), tHat1, tHat2, bez);
    int split = 0;
    if (ComputeMaxError(d, first, last, bez, u.data(), &split) < kFitBound) {
        curves.push_back(ZVBezier::bezierWithPoints(bez));
        return;
    }
    const Point leftEnd = unit(d[split - 1] - d[split]);
    const Point rightStart = unit(d[split + 1] - d[split]);
    FitCubic(d, first, split, tHat1, leftEnd, error, curves);
    FitCubic(d, split, last, rightStart, tHat2, error, curves);
}

}  // namespace ZVGraphicsKit
