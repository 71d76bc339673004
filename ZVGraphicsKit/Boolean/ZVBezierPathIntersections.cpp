/*
 * Finds where a path crosses another path, itself or a straight line, and answers winding and
 * direction from such crossings. Most queries step a SubpathWalkingState from element 0 and turn
 * each segment into a parameterized line or cubic for the shared solvers; intersectionWithLine
 * goes through walkPathSegments and the two local solvers instead. Solver records become
 * ZVBezierPathIntersection values, with the walked path on the left and the other path or line on
 * the right. isClockwise builds on the first crossing of a probe line and falls back on the signed
 * area.
 */
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>

#include <ZVGraphicsKit/Boolean/detail/SubpathWalkingState.h>
#include <ZVGraphicsKit/Boolean/detail/ZVSegmentIntersections.h>

#include <Platform/Core/PointMath.h>

#include <algorithm>
#include <cmath>

using namespace ZVGraphicsKit;

using platform::Point;
using namespace platform::pointmath;

namespace {

// Lets parameters from -0.0001 to 1.0001 count as on the segment, so a hit at an end point is not
// lost to rounding.
constexpr double kLineSlack = 1e-4;

bool withinSlack(double t) { return t >= -kLineSlack && t <= 1 + kLineSlack; }

bool isCurve(const SubpathWalkingState& w) { return w.type == ZVCurveToBezierPathElement; }

ZVParameterizedLine lineOf(const SubpathWalkingState& w) { return parameterizeLine(w.points[0], w.endPoint()); }

// Reads all four stored points, so the state must stand on a curve element; segmentOf makes that
// choice for callers that take either kind.
ZVParameterizedCurve curveOf(const SubpathWalkingState& w)
{
    return parameterizeCurve(w.points[0], w.points[1], w.points[2], w.points[3]);
}

ZVParameterizedCurve segmentOf(const SubpathWalkingState& w)
{
    return isCurve(w) ? curveOf(w) : parameterizeCurve(lineOf(w));
}

// The left half's two aspects swap when the right parameter runs backwards, while the right half
// keeps start and end in order but negates both. With start aspect 1, end aspect -1 and a right
// span of -0.2, the left half gets -1 then 1, and the right half also gets -1 then 1.
ZVBezierPathIntersection makeIntersection(const IntersectionInfo& r, std::int32_t leftSegment,
                                          std::int32_t rightSegment, Point location)
{
    ZVBezierPathIntersection result;
    const bool forward = r.rightParameterSpan >= 0;
    result.left = {leftSegment, r.leftParameter, r.leftParameterSpan, forward ? r.startAspect : r.endAspect,
                   forward ? r.endAspect : r.startAspect};
    result.right = {rightSegment, r.rightParameter, r.rightParameterSpan, -r.startAspect, -r.endAspect};
    result.location = location;
    return result;
}

// Behind every record of an earlier segment or of a parameter not greater.
void insertSorted(std::vector<ZVBezierPathIntersection>& list, const ZVBezierPathIntersection& record)
{
    std::size_t position = list.size();
    // The test has no case for a stored segment later than the new one, so records must arrive
    // with left segments in ascending order, as the outer walk of allIntersectionsWithPath
    // delivers them. Scanning from the back keeps records with equal parameters in order of
    // arrival.
    while (position > 0) {
        const ZVBezierPathIntersectionHalf& before = list[position - 1].left;
        if (before.segment < record.left.segment || before.parameter <= record.left.parameter)
            break;
        --position;
    }
    list.insert(list.begin() + std::ptrdiff_t(position), record);
}

bool straightLineIntersection(float* time, float* segmentTime, const ZVParameterizedLine& segment,
                              const ZVParameterizedLine& line)
{
    Point ds = segment.delta;
    const Point dl = line.delta;
    if (std::fabs(ds.x) < 0.001 && std::fabs(ds.y) < 0.001)
        return false;
    const bool vertical = std::fabs(ds.x) < 0.001;
    if (vertical) {
        ds.x = 0;
        if (std::fabs(dl.x) < 0.001)
            return false;
    }
    if (std::fabs(ds.y) < 0.001) {
        ds.y = 0;
        if (std::fabs(dl.y) < 0.001)
            return false;
    }
    // Only vertical and horizontal parallels were turned away above. For slanted ones a zero
    // divisor gives infinity or NaN, and withinSlack rejects both because its comparisons fail.
    const float t = float((cross(segment.start, ds) - cross(line.start, ds)) / cross(dl, ds));
    if (!withinSlack(t))
        return false;
    // A vertical segment has had ds.x set to 0, so its parameter must come from y; otherwise ds.x
    // is at least 0.001 in size and can be divided by.
    const float u = vertical ? float((line.start.y + t * dl.y - segment.start.y) / ds.y)
                             : float((line.start.x + t * dl.x - segment.start.x) / ds.x);
    if (!withinSlack(u))
        return false;
    *time = t;
    *segmentTime = u;
    return true;
}

// Puts the cubic into the line's equation: the curve is on the line where the cross product of the
// line's direction with (curve point - line start) is zero. Each root is a curve parameter; the
// one with the smallest parameter along the line wins.
bool curvedIntersection(float* time, float* curveTime, const ZVParameterizedCurve& curve,
                        const ZVParameterizedLine& line)
{
    const Point d = line.delta;
    double roots[3];
    int multiplicities[3];
    const int n = solveCubic(cross(d, curve.a - line.start), cross(d, curve.b), cross(d, curve.c), cross(d, curve.d),
                             roots, multiplicities);
    bool found = false;
    // Starts above the slack's upper limit of 1.0001, so a hit just past the line's end can still
    // be taken.
    float best = 1.1f;
    for (int i = 0; i < n; ++i) {
        const float t = float(roots[i]);
        if (!withinSlack(t))
            continue;
        const Point p = curve.pointAt(t);
        // Dividing by the larger component of the direction keeps the quotient steady for lines
        // that are nearly vertical or horizontal.
        const float s = std::fabs(d.x) >= std::fabs(d.y) ? float((p.x - line.start.x) / d.x)
                                                         : float((p.y - line.start.y) / d.y);
        if (s < best && withinSlack(s)) {
            best = s;
            *curveTime = t;
            found = true;
        }
    }
    // Only the line's parameter is clamped; the curve's may still lie in the slack just outside 0
    // to 1.
    if (found)
        *time = std::clamp(best, 0.0f, 1.0f);
    return found;
}

// Twice the signed area of the first subpath (closed implicitly), exact on curves,
// positive when it runs counter-clockwise (y up).
double doubleAreaOfFirstSubpath(const ZVBezierPath& path)
{
    SubpathWalkingState w;
    if (!initializeSubpathWalkingState(w, path, 0, true))
        return 0;
    // Lines are raised to cubics so one formula serves both kinds. Lobes that run in opposite
    // directions cancel, so a figure eight with equal lobes sums to 0.
    double area = 0;
    while (nextSubpathElement(w))
        area += doubleAreaOfCurve(segmentOf(w));
    return area;
}

}  // namespace

namespace ZVGraphicsKit {

ZVBezierPathIntersectionList allIntersectionsWithPath(const ZVBezierPath& path, const ZVBezierPath& other)
{
    ZVBezierPathIntersectionList list;
    // Decided by address: an equal copy of the path counts as another path, and its joints are
    // then not filtered out.
    const bool self = &path == &other;
    SubpathWalkingState own;
    if (!initializeSubpathWalkingState(own, path, 0, false))
        return list;
    std::vector<IntersectionInfo> records;
    while (nextSubpathElement(own)) {
        SubpathWalkingState theirs;
        if (!initializeSubpathWalkingState(theirs, other, 0, false))
            return list;
        while (nextSubpathElement(theirs)) {
            // Takes each pair of segments once, with the left index never above the right one.
            if (self && theirs.index < own.index)
                continue;
            records.clear();
            if (self && theirs.index == own.index) {
                // A straight segment cannot cross itself, but a cubic can form a loop.
                if (!isCurve(own))
                    continue;
                intersectionsBetweenCurveAndSelf(curveOf(own), records);
            } else {
                intersectionsBetweenSegments(segmentOf(own), isCurve(own), segmentOf(theirs), isCurve(theirs), records);
            }
            if (self && !records.empty()) {
                // Neighbouring segments meet at their joint; that is no intersection.
                const bool endsSubpath =
                    theirs.type == ZVClosePathBezierPathElement || !hasNextSubpathElement(theirs);
                // The joint with the next segment lies at the end of the left one and the start of
                // the right one, so it is sought in the last record. A record with a real span is
                // an overlap and stays.
                if (theirs.index == own.index + 1) {
                    const IntersectionInfo& last = records.back();
                    if (last.leftParameterSpan < 1e-10 && last.leftParameter >= 0.9999 && last.rightParameter <= 0.0001)
                        records.pop_back();
                } else if (own.index == 1 && endsSubpath) {
                    // Where the subpath's last segment comes back to its start, the parameters are
                    // the other way round: near 0 on segment 1 and near 1 on the last.
                    const IntersectionInfo& first = records.front();
                    if (first.leftParameterSpan < 1e-10 && first.rightParameter >= 0.9999 && first.leftParameter <= 0.0001)
                        records.erase(records.begin());
                }
            }
            for (const IntersectionInfo& r : records)
                insertSorted(list.intersections, makeIntersection(r, std::int32_t(own.index), std::int32_t(theirs.index),
                                                                  segmentOf(own).pointAt(r.leftParameter)));
        }
    }
    return list;
}

bool firstIntersectionWithLine(const ZVBezierPath& path, ZVBezierPathIntersection* intersection, Point lineStart,
                               Point lineEnd)
{
    SubpathWalkingState w;
    if (!initializeSubpathWalkingState(w, path, 0, true))
        return false;
    const ZVParameterizedLine line = parameterizeLine(lineStart, lineEnd);
    // Smallest line parameter reached so far; 2.0 lies beyond the line's end, so the first record
    // is taken.
    double minimum = 2.0;
    bool taken = false;
    ZVBezierPathIntersection best;
    std::vector<IntersectionInfo> records;
    while (nextSubpathElement(w)) {
        records.clear();
        if (isCurve(w))
            intersectionsBetweenCurveAndLine(curveOf(w), line, records);
        else
            intersectionsBetweenLineAndLine(lineOf(w), line, records);
        for (const IntersectionInfo& r : records) {
            const double start = r.rightParameter, end = r.rightParameter + r.rightParameterSpan;
            // A record can cover a stretch that runs backwards along the line, so both ends are
            // compared. With a minimum of 0.5, a record starting at 0.6 with span -0.4 ends at
            // 0.2; it is taken and the minimum becomes 0.2.
            if (minimum > start || std::min(minimum, start) > end) {
                best = makeIntersection(r, std::int32_t(w.index), 0, Point());
                taken = true;
                minimum = std::min({minimum, start, end});
            }
        }
    }
    if (taken && intersection) {
        // The location comes from the minimum, not from the record's own parameter, which for a
        // backward stretch is its far end.
        best.location = line.pointAt(minimum);
        *intersection = best;
    }
    return taken;
}

bool intersectionWithLine(const ZVBezierPath& path, Point* point, Point lineStart, Point lineEnd)
{
    const ZVParameterizedLine line = parameterizeLine(lineStart, lineEnd);
    float best = 1.0f;
    walkPathSegments(path, [&](std::uint64_t, ZVBezierPathElement type, Point from, Point to, const Point* stored) {
        float time = 0, segmentTime = 0;
        bool found = false;
        if (type == ZVLineToBezierPathElement || type == ZVClosePathBezierPathElement)
            found = straightLineIntersection(&time, &segmentTime, parameterizeLine(from, to), line);
        else if (type == ZVCurveToBezierPathElement)
            found = curvedIntersection(&time, &segmentTime, parameterizeCurve(from, stored[0], stored[1], to), line);
        if (found && time < best)
            best = time;
        return false;
    });
    // The best value starts at 1 and is replaced only by smaller ones, so a crossing exactly at
    // the line's end counts as none and leaves the point untouched.
    if (!(best < 1))
        return false;
    if (point)
        *point = line.pointAt(best);
    return true;
}

// Counts the segments crossed by a ray running left from the point: upward ones add 1, downward
// ones subtract 1. For the square (0,0), (0,1), (1,1), (1,0) and the point (0.5, 0.5), only the
// upward left side counts, giving 1. Points found on a straight segment raise the hit count and
// leave the winding alone.
void getWinding(const ZVBezierPath& path, std::int32_t* winding, std::uint32_t* hits, Point point)
{
    std::int32_t turns = 0;
    std::uint32_t boundary = 0;
    SubpathWalkingState w;
    if (initializeSubpathWalkingState(w, path, 0, true)) {
        while (nextSubpathElement(w)) {
            if (isCurve(w)) {
                float minX = float(w.points[0].x), maxX = minX, minY = float(w.points[0].y), maxY = minY;
                // A cubic stays inside the box of its four control points, so this cheap box can
                // rule out or settle many curves without solving.
                for (const Point& q : w.points) {
                    minX = std::min(minX, float(q.x)), maxX = std::max(maxX, float(q.x));
                    minY = std::min(minY, float(q.y)), maxY = std::max(maxY, float(q.y));
                }
                if (point.y < minY || point.y > maxY || point.x < minX)
                    continue;
                if (point.x > maxX) {
                    // Wholly to the left: only the ends decide.
                    const double y0 = w.points[0].y, y1 = w.points[3].y;
                    // However often the curve turns back, its crossings of the ray's height cancel
                    // down to the net change between its ends.
                    if (y0 <= point.y && point.y < y1)
                        ++turns;
                    else if (y1 <= point.y && point.y < y0)
                        --turns;
                    continue;
                }
                // Grows with the coordinate, as rounding does: 1e-12 up to x = 1, 5e-9 at x =
                // 5000.
                const double tolerance = 1e-12 * std::max(1.0, std::fabs(point.x));
                turns += windingOfCurveAroundPoint(curveOf(w), point, tolerance, &boundary);
                continue;
            }
            const Point p0 = w.points[0], p1 = w.endPoint();
            const double minY = std::min(p0.y, p1.y), maxY = std::max(p0.y, p1.y);
            if (p0.y == p1.y) {
                if (point.y == p0.y && std::min(p0.x, p1.x) <= point.x && point.x <= std::max(p0.x, p1.x))
                    ++boundary;
                continue;
            }
            // The lower end belongs to the segment and the upper one does not, so a vertex shared
            // by two rising segments is counted once.
            if (!(minY <= point.y && point.y < maxY) || point.x < std::min(p0.x, p1.x))
                continue;
            const double side = cross(p1 - p0, point - p0);
            if (side == 0)
                ++boundary;
            else if (p1.y > p0.y && side < 0)
                ++turns;
            else if (p1.y < p0.y && side > 0)
                --turns;
        }
    }
    if (winding)
        *winding = turns;
    if (hits)
        *hits = boundary;
}

// Sends a horizontal line through the middle of the widest gap between end point heights, which
// keeps it away from vertices, and judges by the first crossing from the left. Heights 0, 10 and 4
// sort to 0, 4, 10; the widest gap is 6 and the probe runs at 7. Empty paths and those with fewer
// than two heights answer true.
bool isClockwise(const ZVBezierPath& path)
{
    if (path.isEmpty())
        return true;
    std::vector<float> heights;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
        case ZVLineToBezierPathElement:
            heights.push_back(float(p[0].y));
            break;
        case ZVCurveToBezierPathElement:
            heights.push_back(float(p[2].y));
            break;
        default:
            break;
        }
    }
    if (heights.size() < 2)
        return true;
    std::sort(heights.begin(), heights.end(), [](float a, float b) { return compareFloat(a, b) < 0; });
    float widest = -1.0f, probe = 0;
    for (std::size_t i = 0; i + 1 < heights.size(); ++i) {
        const float gap = heights[i + 1] - heights[i];
        if (gap > widest) {
            widest = gap;
            probe = (heights[i] + heights[i + 1]) / 2;
        }
    }
    ZVBezierPathIntersection first;
    if (widest > 0) {
        const platform::Rect bounds = path.bounds();
        // One unit beyond the bounds on both sides, so the line begins and ends outside the
        // outline.
        if (firstIntersectionWithLine(path, &first, Point(bounds.minX() - 1, probe), Point(bounds.maxX() + 1, probe))) {
            // With a negative span the stretch's end comes first along the probe, so the exit
            // aspect is the one met first.
            const std::int32_t aspect = first.right.parameterSpan < 0 ? first.right.exitAspect : first.right.entryAspect;
            return aspect != -1;
        }
    }
    // No probe line crossed the outline (all its points at one height, or a first
    // subpath away from the probe): the sign of its area decides.
    return !(doubleAreaOfFirstSubpath(path) > 0);
}

}  // namespace ZVGraphicsKit
