/*
 * Keeps an outline as a list of segments, answers position, area and containment queries on it,
 * cuts parts out of it, and stores the crossings that a walk along it consumes. Lookups by
 * parameter go through locate, which wraps by one turn, while subpathFromParameter splits its
 * parameters itself and does not wrap. Containment works on an edge list built on demand by
 * outline; that list and the area stay cached until resetCache, which the methods that append
 * segments call. Crossings are sorted lazily: adding one clears the sorted flag, and the next
 * lookup sorts again.
 */
#include <ZVGraphicsKit/Bezier/ZVBezierSubpath.h>

#include <ZVGraphicsKit/Boolean/detail/ZVSegmentIntersections.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace ZVGraphicsKit;

using platform::Point;

namespace {

// Gap between a segment's end and the next start above which addBezier joins them.
constexpr float kJoinTolerance = 0.01f;
// Gap above which the outline of a subpath starts a new figure.
constexpr double kFigureGap = 0.5;
// Parameters closer than this on both subpaths make one crossing.
constexpr float kSameIntersection = 1e-4f;

bool farApart(Point a, Point b, double tolerance)
{
    // Each axis is tested on its own, so with a tolerance of 0.5 an offset of (0.4, 0.4) is not
    // far apart although its length is about 0.57.
    return std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance;
}

QString listDescription(const QStringList& items)
{
    if (items.isEmpty())
        return QStringLiteral("(\n)");
    return QStringLiteral("(\n    ") + items.join(QStringLiteral(",\n    ")) + QStringLiteral("\n)");
}

}  // namespace

ZVBezierSubpath::ZVBezierSubpath(const ZVBezierArray& beziers) : _beziers(beziers) {}

std::shared_ptr<ZVBezierSubpath> ZVBezierSubpath::bezierSubpathWithBezierArray(const ZVBezierArray& beziers)
{
    return std::make_shared<ZVBezierSubpath>(beziers);
}

bool ZVBezierSubpath::locate(float parameter, std::size_t& index, float& fraction) const
{
    // One turn back or forward at most.
    const float n = float(_beziers.size());
    // With four segments, -0.5 becomes 3.5, which is segment 3 at 0.5. The second test has to
    // follow the first: a tiny negative value plus 4 can round to exactly 4, and the subtraction
    // then brings it to 0 instead of one past the last segment.
    if (parameter < 0)
        parameter += n;
    if (!(parameter < n))
        parameter -= n;
    const double whole = std::floor(double(parameter));
    fraction = float(double(parameter) - whole);
    // NaN fails both comparisons and so ends in the warning, where the finite check keeps it from
    // being converted to int.
    if (whole >= 0 && whole < double(_beziers.size())) {
        index = std::size_t(whole);
        return true;
    }
    ZV_WARN(QString::asprintf("Looking for bezier segment %d - count = %d", std::isfinite(whole) ? int(whole) : -1,
                              int(_beziers.size())));
    return false;
}

Point ZVBezierSubpath::pointForParameter(float parameter) const
{
    std::size_t index = 0;
    float fraction = 0;
    return locate(parameter, index, fraction) ? _beziers[index]->pointForParameter(fraction) : Point(1.0, 1.0);
}

Point ZVBezierSubpath::tangentForParameter(float parameter) const
{
    std::size_t index = 0;
    float fraction = 0;
    return locate(parameter, index, fraction) ? _beziers[index]->tangentForParameter(fraction) : Point(1.0, 1.0);
}

void ZVBezierSubpath::addBezier(const std::shared_ptr<ZVBezier>& bezier)
{
    if (bezier->fastArcLength() == 0)
        return;
    // Segments are shared pointers and may sit in other lists as well, so the start is moved on a
    // copy and the caller's segment stays as it was.
    if (!_beziers.empty() && farApart(bezier->from(), _beziers.back()->to(), kJoinTolerance)) {
        auto joined = std::make_shared<ZVBezier>(*bezier);
        joined->setFrom(_beziers.back()->to());
        _beziers.push_back(joined);
    } else {
        _beziers.push_back(bezier);
    }
    resetCache();
}

void ZVBezierSubpath::appendBezierSubPath(const ZVBezierSubpath& other)
{
    // A copy of the list: the other may be this very subpath.
    const ZVBezierArray beziers = other._beziers;
    for (const auto& bezier : beziers)
        addBezier(bezier);
    resetCache();
}

void ZVBezierSubpath::addBezierSubPath(const ZVBezierSubpath& other)
{
    // Inserting a vector's own range into itself is undefined, so the copy is needed when the
    // other is this subpath.
    const ZVBezierArray beziers = other._beziers;
    _beziers.insert(_beziers.end(), beziers.begin(), beziers.end());
    resetCache();
}

void ZVBezierSubpath::addIntersection(const IntersectionRef& intersection)
{
    // Both parameters must match: with 1.25 and 3.5 held, 1.25005 and 3.50005 is dropped, but 1.25
    // and 3.6 is a separate crossing.
    for (const IntersectionRef& held : _intersections) {
        if (held->otherSubpathIdentity() == intersection->otherSubpathIdentity()
            && std::fabs(held->param() - intersection->param()) < kSameIntersection
            && std::fabs(held->otherParam() - intersection->otherParam()) < kSameIntersection)
            return;
    }
    _intersections.push_back(intersection);
    _intersectionsSorted = false;
}

void ZVBezierSubpath::addIntersectionForParameter(float param, const std::shared_ptr<ZVBezierSubpath>& other,
                                                  float otherParam)
{
    addIntersection(ZVBezierSubpathIntersection::pathIntersectionWithParameter(param, otherParam, other));
}

namespace {

void sortByParam(std::vector<ZVBezierSubpath::IntersectionRef>& records)
{
    // Being stable, the sort leaves crossings with equal params in the order they were added.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a->compareWithIntersection(*b) == ZVBezierSubpathIntersection::Order::Ascending;
    });
}

}  // namespace

void ZVBezierSubpath::sortIntersections()
{
    sortByParam(_intersections);
    _intersectionsSorted = true;
}

ZVBezierSubpath::IntersectionRef ZVBezierSubpath::nextIntersectionFromParameter(float parameter)
{
    if (_intersections.empty())
        return nullptr;
    if (!_intersectionsSorted)
        sortIntersections();
    // The outline is closed, so a search past the last crossing goes on at the first: with
    // crossings at 0.5 and 2.25, asking from 2.25 returns the one at 0.5.
    for (const IntersectionRef& record : _intersections)
        if (record->param() > parameter)
            return record;
    return _intersections.front();
}

ZVBezierSubpath::IntersectionRef ZVBezierSubpath::nextUnvisitedIntersectionFromParameter(float parameter)
{
    const IntersectionRef first = nextIntersectionFromParameter(parameter);
    IntersectionRef current = first;
    while (current) {
        if (!current->visited())
            return current;
        // This reference keeps the record alive after it is erased, since its param is still
        // needed to find the following one. With 0.5 and 1.5 visited and 2.25 not, a call from 0
        // erases the first two and returns 2.25. Erasing keeps the order, so the list need not be
        // sorted again.
        const IntersectionRef visited = current;
        std::erase_if(_intersections, [&](const IntersectionRef& r) { return r->isEqual(*visited); });
        current = nextIntersectionFromParameter(visited->param());
        if (current && current->isEqual(*first))
            return nullptr;
    }
    return nullptr;
}

std::shared_ptr<ZVBezierSubpath> ZVBezierSubpath::subpathFromParameter(float from, float to) const
{
    const std::size_t n = _beziers.size();
    // The negated test also rejects NaN. A parameter equal to the count is refused here, although
    // the point lookups would wrap it to 0.
    if (!(from >= 0 && to >= 0) || std::floor(from) >= double(n) || std::floor(to) >= double(n))
        return nullptr;
    const std::size_t ia = std::size_t(std::floor(from)), ib = std::size_t(std::floor(to));
    const float fa = from - float(ia), fb = to - float(ib);
    auto result = std::make_shared<ZVBezierSubpath>();
    // The second cut works on what the first one left, so its parameter is rescaled: from 2.25 to
    // 2.75 it is 0.5 / 0.75, about 0.667 of the remaining piece.
    if (ia == ib && fa < fb) {
        const auto piece = _beziers[ia]->bezierFromParameter(fa);
        result->addBezier(piece->bezierToParameter((fb - fa) / (1 - fa)));
        return result;
    }
    if (fa < 1)
        result->addBezier(_beziers[ia]->bezierFromParameter(fa));
    // Also reached when both parameters lie on one segment and the end is not after the start,
    // which gives a trip round the outline. With four segments, 2.75 to 2.25 takes the rest of
    // segment 2, then 3, 0 and 1, then segment 2 up to 0.25.
    for (std::size_t j = (ia + 1) % n; j != ib; j = (j + 1) % n)
        result->addBezier(_beziers[j]);
    if (fb > 0)
        result->addBezier(_beziers[ib]->bezierToParameter(fb));
    return result;
}

float ZVBezierSubpath::area()
{
    // Zero doubles as the mark for not computed, so an outline whose area is 0 is summed again on
    // each call.
    if (_area != 0)
        return _area;
    float sum = 0;
    // Sums cross products along the control points, so a curved segment counts by its control
    // polygon, not by its exact curve. The unit square through (0,0), (0,1), (1,1), (1,0) sums to
    // 2 and gives 1.
    for (const auto& bezier : _beziers) {
        const Point* p = bezier->points();
        for (int i = 0; i < 3; ++i)
            sum += float(p[i].y * p[i + 1].x - p[i].x * p[i + 1].y);
    }
    _area = sum / 2;
    return _area;
}

// The reference returned points into the cache and is good only until the next resetCache.
const std::vector<ZVBezierSubpath::Edge>& ZVBezierSubpath::outline()
{
    if (_path)
        return *_path;
    std::vector<Edge> edges;
    Point figureStart, current;
    const auto closeFigure = [&] {
        if (current != figureStart) {
            const auto line = ZVBezier::bezierWithStraightLineFrom(current, figureStart);
            const Point* q = line->points();
            edges.push_back(Edge{{q[0], q[1], q[2], q[3]}});
        }
    };
    for (std::size_t i = 0; i < _beziers.size(); ++i) {
        const Point* q = _beziers[i]->points();
        if (i == 0 || farApart(q[0], current, kFigureGap)) {
            // The old figure must be closed before current is overwritten, because the closing
            // line starts there.
            if (i > 0)
                closeFigure();
            figureStart = current = q[0];
        }
        // The figure runs on from where it is, as a path's line or curve element does.
        if (_beziers[i]->isStraight()) {
            const auto line = ZVBezier::bezierWithStraightLineFrom(current, q[3]);
            const Point* l = line->points();
            edges.push_back(Edge{{l[0], l[1], l[2], l[3]}});
        } else {
            edges.push_back(Edge{{current, q[1], q[2], q[3]}});
        }
        current = q[3];
    }
    // No later gap ends the last figure, so it is closed here; containment counts windings around
    // closed figures.
    if (!_beziers.empty())
        closeFigure();
    _path = std::move(edges);
    return *_path;
}

bool ZVBezierSubpath::containsPoint(Point p)
{
    int winding = 0;
    for (const Edge& edge : outline())
        winding += windingOfCurveAroundPoint(parameterizeCurve(edge.p[0], edge.p[1], edge.p[2], edge.p[3]), p, 0, nullptr);
    return winding != 0;
}

bool ZVBezierSubpath::containsBezierSubpath(const ZVBezierSubpath& other)
{
    // Half of the segments, rounded up: four need 2 and five need 3.
    const std::size_t needed = std::max<std::size_t>(1, (other._beziers.size() + 1) / 2);
    std::size_t inside = 0;
    // The first start more than 1.0 from this outline settles the answer, inside or outside.
    // Starts nearer than that are ambiguous: those inside count towards the needed number, those
    // outside are passed over, and running out of segments means false.
    for (const auto& bezier : other._beziers) {
        const Point start = bezier->from();
        float distance = 0;
        if (containsPoint(start)) {
            if (++inside >= needed)
                return true;
            closestPoint(start, &distance);
            if (distance > 1.0f)
                return true;
        } else {
            closestPoint(start, &distance);
            if (distance > 1.0f)
                return false;
        }
    }
    return false;
}

Point ZVBezierSubpath::closestPoint(Point p, float* distance) const
{
    // Also the distance reported for an empty subpath. On a tie the earlier segment's point is
    // kept.
    float best = 1e10f;
    Point bestPoint;
    for (const auto& bezier : _beziers) {
        float d = 0;
        const Point candidate = bezier->closestPointOnBezier(p, nullptr, &d);
        if (d < best)
            bestPoint = candidate;
        best = std::min(best, d);
    }
    if (distance)
        *distance = best;
    return bestPoint;
}

bool ZVBezierSubpath::pointIsCloserThan(Point p, float distance) const
{
    return std::any_of(_beziers.begin(), _beziers.end(),
                       [&](const auto& bezier) { return bezier->pointIsCloserThan(p, distance); });
}

QString ZVBezierSubpath::description() const
{
    // Sorting a copy leaves the held order and the sorted flag untouched in this const method.
    std::vector<IntersectionRef> sorted = _intersections;
    sortByParam(sorted);
    QStringList beziers, records;
    for (const auto& bezier : _beziers)
        beziers << bezier->description();
    for (const auto& record : sorted)
        records << record->description();
    return QString::asprintf("<ZVBezierSubpath: %p>", static_cast<const void*>(this)) + QStringLiteral(" beziers:")
           + listDescription(beziers) + QStringLiteral(" intersections:") + listDescription(records);
}

void ZVBezierSubpath::resetCache()
{
    // Neither cache notices a segment changed through its shared pointer, so whoever does that has
    // to call this before the next area or containment query.
    _area = 0;
    _path.reset();
}
