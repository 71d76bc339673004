/*
 * Cuts a path's elements into cubic segments, one subpath for each call, and writes such segments
 * back as elements. Reading runs through bezierArrayWithNextIndex: the index it hands back is the
 * input for the next call, and the path is used up once that index reaches the element count.
 * Writing runs through addBezierArray, which the other builders call after emptying or creating
 * the path. No state is kept between calls, so the index is all that a caller has to carry along.
 */
#include <ZVGraphicsKit/Bezier/ZVBezierArray.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace ZVGraphicsKit;

using platform::Point;

namespace {

// A move within this of the current point continues the subpath; a close this far
// from the subpath's start needs no closing segment.
constexpr double kSamePoint = 0.001;
// Rebuilt paths are written on this grid.
constexpr double kSnapGrid = 0.01;
// A segment that starts farther than this from the previous end begins a new figure.
constexpr double kFigureGap = 0.5;

// Values near the same grid step come out identical, so addBezierArray can compare snapped points
// exactly: 1.004 and 0.997 both become 1.0.
double snap(double v) { return std::round(v / kSnapGrid) * kSnapGrid; }
Point snap(Point p) { return Point(snap(p.x), snap(p.y)); }

void appendUnlessEmpty(ZVBezierArray& beziers, std::shared_ptr<ZVBezier> bezier)
{
    if (!bezier->hasZeroLength())
        beziers.push_back(std::move(bezier));
}

}  // namespace

namespace ZVGraphicsKit {

bool isClosed(const ZVBezierPath& path)
{
    // The index is tested before it is decremented, so the unsigned counter stops after element 0
    // and an empty path skips the loop.
    for (std::uint64_t i = path.elementCount(); i-- > 0;) {
        switch (path.elementAtIndex(i)) {
        case ZVClosePathBezierPathElement:
            return true;
        case ZVLineToBezierPathElement:
        case ZVCurveToBezierPathElement:
            return false;
        default:
            break;
        }
    }
    return false;
}

ZVBezierArray bezierArrayWithNextIndex(const ZVBezierPath& path, std::int32_t* index, bool* closed)
{
    ZVBezierArray beziers;
    if (closed)
        *closed = false;
    const std::uint64_t count = path.elementCount();
    const std::uint64_t first = index && *index > 0 ? std::uint64_t(*index) : 0;
    // Stays at the count when the loop runs off the end, which tells the caller that nothing is
    // left.
    std::uint64_t next = count;
    Point current, start;
    for (std::uint64_t i = first; i < count; ++i) {
        Point p[3];
        const ZVBezierPathElement type = path.elementAtIndex(i, p);
        if (type == ZVMoveToBezierPathElement) {
            // A move ends the subpath only once a segment has been collected; before that it just
            // sets the position. The index stays on the move so that the next call reads its start
            // point from there.
            if (!beziers.empty() && !ZVEqualPoints(p[0], current, kSamePoint)) {
                next = i;
                break;
            }
            current = start = p[0];
        } else if (type == ZVLineToBezierPathElement) {
            appendUnlessEmpty(beziers, ZVBezier::bezierWithStraightLineFrom(current, p[0]));
            current = p[0];
        } else if (type == ZVCurveToBezierPathElement) {
            appendUnlessEmpty(beziers, ZVBezier::bezierWithPointFrom(current, p[0], p[1], p[2]));
            current = p[2];
        } else if (type == ZVClosePathBezierPathElement) {
            if (!ZVEqualPoints(current, start, kSamePoint))
                beziers.push_back(ZVBezier::bezierWithStraightLineFrom(current, start));
            if (closed)
                *closed = true;
            next = i + 1;
            break;
        }
    }
    // The count is 64 bits wide and the index 32, so the value is capped before it is narrowed.
    if (index)
        *index = std::int32_t(std::min<std::uint64_t>(next, INT32_MAX));
    return beziers;
}

ZVBezierArray bezierArray(const ZVBezierPath& path) { return bezierArrayWithNextIndex(path, nullptr, nullptr); }

void addBezierArray(ZVBezierPath& path, const ZVBezierArray& beziers, bool close)
{
    // Far outside ordinary coordinates, so the first segment kept fails the gap test below and
    // emits the opening move.
    Point previousEnd(-1e10, -1e10), firstPoint(-1e10, -1e10);
    std::size_t appended = 0;
    for (const auto& bezier : beziers) {
        // Written as a negation so that a NaN length is skipped too.
        if (!(ZVBezierArcLength(bezier.get()) > 0))
            continue;
        const Point start = snap(bezier->from());
        // A smaller gap is bridged: after an end at (10, 0), a start at (10.3, 0) emits no move
        // and the next element runs on from (10, 0), while a start at (10.8, 0) begins a new
        // figure.
        if (!ZVEqualPoints(start, previousEnd, kFigureGap)) {
            // A gap inside the list always ends the figure before it.
            if (appended > 0)
                path.closePath();
            path.moveToPoint(start);
        }
        if (appended == 0)
            firstPoint = start;
        const Point end = snap(bezier->to());
        if (bezier->isStraight()) {
            // For a square of four lines the fourth arrives with appended at 3 and ends on
            // firstPoint, so the path gets a move, three lines and the close.
            const bool leftToClose = close && end == firstPoint && appended == beziers.size() - 1;
            if (!leftToClose)
                path.lineToPoint(end);
        } else {
            // The end point comes first here, whereas elementAtIndex delivers a curve's controls
            // first and its end last.
            path.curveToPoint(end, snap(bezier->tanFrom()), snap(bezier->tanTo()));
        }
        ++appended;
        previousEnd = end;
    }
    if (close && appended > 0)
        path.closePath();
}

void setToBezierArray(ZVBezierPath& path, const ZVBezierArray& beziers, bool close)
{
    path.removeAllPoints();
    addBezierArray(path, beziers, close);
}

std::shared_ptr<ZVBezierPath> bezierPathFromBezierArray(const ZVBezierArray& beziers, bool close)
{
    auto path = ZVBezierPath::bezierPath();
    setToBezierArray(*path, beziers, close);
    return path;
}

std::vector<Point> cornerPoints(const ZVBezierPath& path)
{
    std::vector<Point> corners;
    Point last, start;
    // Leaving out the start keeps a line drawn back to it from listing that corner twice: a square
    // drawn with four lines yields four corners, not five.
    const auto addCorner = [&](Point p) {
        if (p != last && p != start) {
            corners.push_back(p);
            last = p;
        }
    };
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
            corners.push_back(p[0]);
            last = start = p[0];
            break;
        case ZVLineToBezierPathElement:
            addCorner(p[0]);
            break;
        case ZVCurveToBezierPathElement:
            addCorner(p[2]);
            break;
        default:
            break;
        }
    }
    return corners;
}

bool pointIsCloserThan(Point point, float distance, const ZVBezierArray& beziers)
{
    // Stops at the first segment near enough; an empty list gives false.
    return std::any_of(beziers.begin(), beziers.end(), [&](const auto& bezier) {
        float d = 0;
        bezier->closestPointOnBezier(point, nullptr, &d);
        return d <= distance;
    });
}

bool pointIsCloserThan(const ZVBezierPath& path, Point point, float distance)
{
    return pointIsCloserThan(point, distance, bezierArray(path));
}

}  // namespace ZVGraphicsKit
