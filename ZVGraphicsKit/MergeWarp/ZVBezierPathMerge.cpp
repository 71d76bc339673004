#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>

#include <ZVGraphicsKit/Bezier/ZVBezierArray.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Boolean/detail/ZVSegmentIntersections.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;

namespace {

using SubpathRef = std::shared_ptr<ZVBezierSubpath>;
using IntersectionRef = std::shared_ptr<ZVBezierSubpathIntersection>;

// Crossings of a subpath with itself this close in parameter are the joint of two
// neighbouring segments.
constexpr float kJointParameter = 1e-6f;
// The tangents are compared this far before and after a crossing.
constexpr float kTangentStep = 5e-7f;
// How far beside a loop its two sides are looked at.
constexpr double kSideStep = 0.01;

// Rectangles that only touch count as overlapping.
bool overlaps(const Rect& a, const Rect& b)
{
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// Calls `take` with the segments of each subpath of the path, in order, and whether it
// ended closed. Subpaths without segments are passed over (a lone close or move in the
// middle of a path must not hide the subpaths after it).
template <typename Take>
void forEachSubpath(const ZVBezierPath& path, Take take)
{
    const std::int64_t count = std::int64_t(path.elementCount());
    std::int32_t index = 0;
    while (index < count) {
        const std::int32_t before = index;
        bool closed = false;
        ZVBezierArray beziers = bezierArrayWithNextIndex(path, &index, &closed);
        if (!beziers.empty())
            take(std::move(beziers), closed);
        if (index <= before)
            break;
    }
}

// Whether the crossing at pA on a and pB on b is counted: the direction of the
// difference of the two tangents stays on one side of straight down across it.
bool isCounted(ZVBezierSubpath& a, float pA, ZVBezierSubpath& b, float pB)
{
    const double after = ZVAngleBetweenPoints(a.tangentForParameter(pA + kTangentStep),
                                              b.tangentForParameter(pB + kTangentStep));
    const double before = ZVAngleBetweenPoints(a.tangentForParameter(pA - kTangentStep),
                                               b.tangentForParameter(pB - kTangentStep));
    return float((after - 180) * (before - 180)) >= 0;
}

// Follows the crossings from the start record to a new loop: along the other subpath
// to its next unvisited crossing, over to that crossing's other subpath, and so on until
// the start comes round again (or no crossing is left, which leaves the loop open).
SubpathRef traceLoop(const IntersectionRef& start)
{
    auto loop = std::make_shared<ZVBezierSubpath>();
    IntersectionRef current = start;
    for (;;) {
        const SubpathRef other = current->otherSubpath();
        if (!other)
            break;
        const IntersectionRef found = other->nextUnvisitedIntersectionFromParameter(current->otherParam());
        if (!found)
            break;
        if (const SubpathRef piece = other->subpathFromParameter(current->otherParam(), found->param()))
            loop->appendBezierSubPath(*piece);
        found->setVisited(true);
        if (found == start)
            break;
        current = found;
    }
    start->setVisited(true);
    return loop;
}

// Whether the outlines cover the point: their summed winding number around it is not 0
// (so a hole that runs the other way uncovers).
bool isCovered(const std::vector<SubpathRef>& outlines, Point p)
{
    int winding = 0;
    for (const SubpathRef& outline : outlines) {
        for (const auto& bezier : outline->bezierArray()) {
            const Point* q = bezier->points();
            winding += windingOfCurveAroundPoint(parameterizeCurve(q[0], q[1], q[2], q[3]), p, 0, nullptr);
        }
    }
    return winding != 0;
}

// Whether the loop lies on the edge of what the outlines cover: covered on one side and
// not on the other. Where overlaps of overlaps meet (three or more outlines over each
// other), the tracing also gives loops with cover on both sides; such a loop is no
// outline of the result, and if it ran the other way it would be taken for a hole.
// Judged at the middle of every segment, weighted by length.
bool bordersUncovered(const ZVBezierSubpath& loop, const std::vector<SubpathRef>& outlines)
{
    double border = 0, inner = 0;
    for (const auto& bezier : loop.bezierArray()) {
        const Point p = bezier->pointForParameter(0.5f);
        const Point normal = ZVNormalizePoint(bezier->normalForParameter(0.5f));
        if (normal.x == 0 && normal.y == 0)
            continue;
        const Point left(p.x + normal.x * kSideStep, p.y + normal.y * kSideStep);
        const Point right(p.x - normal.x * kSideStep, p.y - normal.y * kSideStep);
        (isCovered(outlines, left) != isCovered(outlines, right) ? border : inner) += bezier->fastArcLength();
    }
    return border >= inner;
}

}  // namespace

namespace ZVGraphicsKit {

std::vector<SubpathRef> bezierSubpathsOfClosedSubpaths(const ZVBezierPath& path)
{
    std::vector<SubpathRef> subpaths;
    forEachSubpath(path, [&](ZVBezierArray beziers, bool closed) {
        if (closed)
            subpaths.push_back(ZVBezierSubpath::bezierSubpathWithBezierArray(beziers));
    });
    return subpaths;
}

std::vector<ZVBeziersSubpath> beziersSubpaths(const ZVBezierPath& path)
{
    std::vector<ZVBeziersSubpath> subpaths;
    forEachSubpath(path, [&](ZVBezierArray beziers, bool closed) {
        subpaths.push_back(ZVBeziersSubpath{std::move(beziers), closed});
    });
    return subpaths;
}

bool containsBezier(const ZVBezierPath& path, const ZVBezierPath& other)
{
    const auto asOneSubpath = [](const ZVBezierPath& p) {
        ZVBezierArray all;
        forEachSubpath(p, [&](ZVBezierArray beziers, bool) { all.insert(all.end(), beziers.begin(), beziers.end()); });
        return ZVBezierSubpath(all);
    };
    ZVBezierSubpath outer = asOneSubpath(path);
    return outer.containsBezierSubpath(asOneSubpath(other));
}

bool compareBeziersArea(const SubpathRef& a, const SubpathRef& b)
{
    return std::fabs(a->area()) > std::fabs(b->area());
}

void intersectSubpath(const SubpathRef& a, const SubpathRef& b)
{
    const ZVBezierArray& beziersA = a->bezierArray();
    const ZVBezierArray& beziersB = b->bezierArray();
    const float countA = float(beziersA.size()), countB = float(beziersB.size());
    std::vector<IntersectionRef> found;
    for (std::size_t ia = 0; ia < beziersA.size(); ++ia) {
        ZVBezier& bezierA = *beziersA[ia];
        for (std::size_t ib = 0; ib < beziersB.size(); ++ib) {
            ZVBezier& bezierB = *beziersB[ib];
            if (!overlaps(bezierA.controlBounds(), bezierB.controlBounds())
                || !overlaps(bezierA.bounds(), bezierB.bounds()))
                continue;
            float ta[9], tb[9];
            const int n = bezierA.intersectWithBezier(bezierB, ta, tb);
            for (int k = 0; k < n; ++k) {
                float pA = float(ia) + ta[k], pB = float(ib) + tb[k];
                if (pA >= countA)
                    pA -= countA;
                if (pB >= countB)
                    pB -= countB;
                if (a == b && std::fabs(pA - pB) < kJointParameter)
                    continue;
                if (!isCounted(*a, pA, *b, pB))
                    continue;
                auto record = ZVBezierSubpathIntersection::pathIntersectionWithParameter(pA, pB, b);
                const bool known = std::any_of(found.begin(), found.end(),
                                               [&](const IntersectionRef& r) { return r->isEqual(*record); });
                if (!known)
                    found.push_back(std::move(record));
            }
        }
    }
    if (found.size() % 2 != 0)
        ZV_TRACE(QString::asprintf("Odd number of intersections = %d", int(found.size())));
    if (found.size() < 2)
        return;
    for (const IntersectionRef& record : found) {
        a->addIntersectionForParameter(record->param(), b, record->otherParam());
        b->addIntersectionForParameter(record->otherParam(), a, record->param());
    }
}

IntersectionRef findUnvisitedIntersectionInSubpathArray(std::vector<SubpathRef>& subpaths)
{
    while (!subpaths.empty()) {
        if (IntersectionRef record = subpaths.front()->nextUnvisitedIntersectionFromParameter(0))
            return record;
        subpaths.erase(subpaths.begin());
    }
    return nullptr;
}

std::shared_ptr<ZVBezierPath> mergeBezierPaths(const std::vector<std::shared_ptr<ZVBezierPath>>& paths, bool keepHoles)
{
    // Copies, closed where the caller's path is open: the callers' paths stay as they are.
    std::vector<std::shared_ptr<ZVBezierPath>> copies;
    std::vector<SubpathRef> subpaths;
    std::shared_ptr<ZVBezierPath> holder;
    for (const auto& path : paths) {
        if (!path)
            continue;
        auto copy = std::make_shared<ZVBezierPath>(*path);
        if (!isClosed(*copy))
            copy->closePath();
        copies.push_back(copy);
        if (copy->isEmpty())
            continue;
        const auto own = bezierSubpathsOfClosedSubpaths(*copy);
        if (!own.empty() && !holder)
            holder = copy;
        subpaths.insert(subpaths.end(), own.begin(), own.end());
    }
    if (copies.empty())
        return ZVBezierPath::bezierPath();
    if (subpaths.size() < 2)
        return holder ? holder : copies.front();

    for (std::size_t i = 0; i < subpaths.size(); ++i) {
        if (subpaths[i]->area() == 0)
            continue;
        for (std::size_t j = i; j < subpaths.size(); ++j) {
            if (subpaths[j]->area() != 0)
                intersectSubpath(subpaths[i], subpaths[j]);
        }
    }

    std::vector<SubpathRef> loops, crossing;
    for (const SubpathRef& subpath : subpaths)
        (subpath->intersections().size() < 2 ? loops : crossing).push_back(subpath);
    while (const IntersectionRef start = findUnvisitedIntersectionInSubpathArray(crossing)) {
        const SubpathRef loop = traceLoop(start);
        if (loop->area() != 0)
            loops.push_back(loop);
    }
    std::erase_if(loops, [&](const SubpathRef& loop) { return !bordersUncovered(*loop, subpaths); });
    if (loops.empty())
        return ZVBezierPath::bezierPath();

    std::stable_sort(loops.begin(), loops.end(), compareBeziersArea);
    const SubpathRef& outer = loops.front();
    const float outerArea = outer->area();
    for (std::size_t k = 1; k < loops.size(); ++k) {
        ZVBezierSubpath& loop = *loops[k];
        const bool opposite = loop.area() * outerArea < 0;
        bool add = false;
        if (opposite)
            add = keepHoles && outer->containsBezierSubpath(loop);
        else
            add = !outer->containsBezierSubpath(loop);
        if (add)
            outer->addBezierSubPath(loop);
    }
    return bezierPathFromBezierArray(outer->bezierArray());
}

std::shared_ptr<ZVBezierPath> combineBezierPaths(const std::vector<std::shared_ptr<ZVBezierPath>>& paths)
{
    return mergeBezierPaths(paths, true);
}

std::shared_ptr<ZVBezierPath> outlineBezierPaths(const std::vector<std::shared_ptr<ZVBezierPath>>& paths)
{
    return mergeBezierPaths(paths, false);
}

}  // namespace ZVGraphicsKit
