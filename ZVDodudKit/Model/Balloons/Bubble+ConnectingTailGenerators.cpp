// The connecting tail of a bubble: the band or chain of circles that joins every bubble
// after the first to the bubble before it, in the balloon's tail style, and the node it
// bends through.

#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/MergedOutlineStore.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathWarp.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <vector>

using platform::Point;
using platform::Rect;

namespace {

constexpr char16_t CurvatureKey[] = u"curvature";
constexpr char16_t TailEditedKey[] = u"isTailEdited";
// Nothing is stored under this key here. The value follows from _isTailEdited, so setTailIsEdited
// has to announce its changes by hand.
constexpr char16_t AutocurveKey[] = u"autocurve";

// Gives every piece the same winding, so that pieces appended unmerged add up under nonzero
// winding instead of cancelling where they overlap. Null, empty and already clockwise paths come
// back as the same object; otherwise the result is a reversed copy.
std::shared_ptr<ZVBezierPath> clockwise(std::shared_ptr<ZVBezierPath> path)
{
    if (path && !path->isEmpty() && !ZVGraphicsKit::isClockwise(*path))
        return path->bezierPathByReversingPath();
    return path;
}

Point offset(Point p, Point unit, double distance)
{
    return Point(p.x + unit.x * distance, p.y + unit.y * distance);
}

// Turns the step from u to v a quarter circle and scales it to length one: u (0, 0) and v (10, 0)
// give (0, -1).
Point unitNormal(Point u, Point v)
{
    return ZVNormalizePoint(Point(v.y - u.y, u.x - v.x));
}

// The direction halfway between two unit normals, used to place a band's corner points where two
// segments meet.
Point unitSum(Point a, Point b)
{
    return ZVNormalizePoint(Point(a.x + b.x, a.y + b.y));
}

// The pieces merged with the bubble's outline into it, or appended to it.
void addPieces(ZVBezierPath& path, const std::vector<std::shared_ptr<ZVBezierPath>>& pieces, bool merge)
{
    if (pieces.empty())
        return;
    if (merge) {
        // The copy is needed because path is both an input of the merge and the place its result
        // goes: it is emptied and refilled below, and the caller keeps its reference.
        std::vector<std::shared_ptr<ZVBezierPath>> all{std::make_shared<ZVBezierPath>(path)};
        all.insert(all.end(), pieces.begin(), pieces.end());
        const std::shared_ptr<ZVBezierPath> merged = MergedOutlineStore::shared().combine(all);
        path.removeAllPoints();
        if (merged)
            path.appendBezierPath(*merged);
    } else {
        for (const std::shared_ptr<ZVBezierPath>& piece : pieces)
            path.appendBezierPath(*piece);
    }
}

// The band 0.6 w wide at the bubble and 1.4 w at the far end, warped along the guide.
std::shared_ptr<ZVBezierPath> bandAlong(const ZVBezierPath& guide, double w)
{
    // The template lies along the x axis with its narrow end at 0. The guides here start at the
    // bubble's centre, so the narrow end belongs there. With w = 10 the ends are 6 and 14 wide.
    auto templ = ZVBezierPath::bezierPath();
    templ->moveToPoint(Point(0, -0.3 * w));
    templ->lineToPoint(Point(100, -0.7 * w));
    templ->lineToPoint(Point(100, 0.7 * w));
    templ->lineToPoint(Point(0, 0.3 * w));
    templ->closePath();
    return clockwise(ZVGraphicsKit::bezierPathWarpedOnPath(*templ, guide));
}

}  // namespace

// --- The node

void Bubble::setCurvature(const std::shared_ptr<const PathNode>& node)
{
    // The node is copied, so later changes to the caller's object don't reach the bubble. Null
    // drops the stored node, and connectingNode then computes one on every call.
    changeValueForKey(CurvatureKey, [&] { _curvature = node ? std::make_shared<PathNode>(*node) : nullptr; });
}

void Bubble::setTailIsEdited(bool edited)
{
    // The balloon's autocurve is drawn from its parts, so it may change along with this bubble's.
    // Both are announced before the flag changes and again after it, the balloon outermost.
    const std::shared_ptr<Balloon> b = balloon();
    if (b)
        b->willChangeValueForKey(AutocurveKey);
    willChangeValueForKey(AutocurveKey);
    changeValueForKey(TailEditedKey, [&] { _isTailEdited = edited; });
    didChangeValueForKey(AutocurveKey);
    if (b)
        b->didChangeValueForKey(AutocurveKey);
}

void Bubble::changeAutocurve(bool autocurve)
{
    const std::shared_ptr<Balloon> b = balloon();
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    if (autocurve) {
        // The flag must be cleared first, because resetControlPoints returns early while the tail
        // counts as edited.
        setTailIsEdited(false);
        resetControlPoints();
    } else {
        // The node stays where it is; the flag only stops resetControlPoints from replacing it.
        setTailIsEdited(true);
    }
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

// The balloon passes the value on through changeAutocurve. Were it to call this method instead,
// the primary bubble would send the call straight back.
void Bubble::setAutocurve(bool autocurve)
{
    // The primary bubble speaks for the whole balloon.
    if (const std::shared_ptr<Balloon> b = balloon(); b && isPrimary())
        b->setAutocurve(autocurve);
    else
        changeAutocurve(autocurve);
}

std::shared_ptr<PathNode> Bubble::automaticNode() const
{
    const std::shared_ptr<Balloon> b = balloon();
    const std::shared_ptr<Bubble> previous = b ? b->bubblePreceding(*this) : nullptr;
    // Starting from a copy of the stored node keeps whatever isn't recomputed below, such as its
    // type. Only a fresh node is made a full curve.
    auto n = _curvature ? std::make_shared<PathNode>(*_curvature) : std::make_shared<PathNode>(Point());
    if (!_curvature)
        n->changeType(PathNode::FullCurve);
    // Without a preceding bubble there is nothing to bend towards, so the node is returned
    // unplaced.
    if (!previous)
        return n;
    const std::int32_t tt = b->tailType();
    const double w = b->tailWidth();
    const Point p = center(), q = previous->center();
    const Point m((p.x + q.x) / 2, (p.y + q.y) / 2);
    // With this bubble at (100, 0) and the previous one at (0, 0), this is (0, 1), the midpoint is
    // (50, 0) and d is 100.
    const Point perpendicular = ZVNormalizePoint(Point(q.y - p.y, p.x - q.x));
    const double d = ZVDistanceBetweenPoints(p, q);
    Point location, control1;
    if (tt == kTailTypeJagged) {
        location = m;
        // The node sits on the midpoint and the control point straight out to the side: (50, 20)
        // in the example above with w = 10.
        control1 = offset(m, perpendicular, 2 * w);
    } else {
        // A tenth of the distance is the bend handed to adjustTailCurvature; its answer is how far
        // the node moves off the midpoint.
        const double k = Tail::adjustTailCurvature(q, p, float(0.1 * d), b.get());
        location = offset(m, perpendicular, k);
        // The negative factor puts control point 1 on this bubble's side, where the first half of
        // the curve uses it. If k is 10 in the example, the node is at (50, 10) and the control
        // point at (80, 10).
        control1 = offset(location, ZVNormalizePoint(Point(q.x - p.x, q.y - p.y)), -0.3 * d);
    }
    n->changeLocation(location);
    n->changeControlPoint1(control1, true);
    return n;
}

// Recomputes the stored node from the current centres. A primary bubble has no connecting tail,
// and an edited node belongs to the user, so both are left alone.
void Bubble::resetControlPoints()
{
    if (isPrimary() || _isTailEdited || !balloon())
        return;
    const std::shared_ptr<PathNode> n = automaticNode();
    // An equal node isn't stored again, which spares observers a change notification when nothing
    // moved.
    if (!_curvature || !_curvature->isEqual(*n))
        setCurvature(n);
}

std::shared_ptr<const PathNode> Bubble::connectingNode() const
{
    // The computed node isn't kept, so while none is stored it follows both bubbles' centres.
    return _curvature ? _curvature : automaticNode();
}

// --- Geometry

void Bubble::applyTransform(const ZVAffineTransform& transform, bool withSubElements, bool updateBalloon)
{
    // A caller that passes false takes over updating the balloon's geometry itself.
    const std::shared_ptr<Balloon> b = updateBalloon ? balloon() : nullptr;
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    // The bubble has to move before the node is handled, since automaticNode reads the new centre.
    TextElement::applyTransform(transform, withSubElements);
    // An edited node travels with the bubble to keep its shape. Otherwise it is recomputed, except
    // that an edited one stays put when sub-elements aren't transformed.
    if (withSubElements && _isTailEdited && _curvature) {
        auto node = std::make_shared<PathNode>(*_curvature);
        node->applyTransform(transform);
        setCurvature(node);
    } else {
        resetControlPoints();
    }
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

bool Bubble::_intersectsWithPreceedingBubble() const
{
    const std::shared_ptr<Balloon> b = balloon();
    if (!b || isPrimary())
        return false;
    const std::shared_ptr<Bubble> previous = b->bubblePreceding(*this);
    // Comparing the rectangles first avoids building two outlines and intersecting them for
    // bubbles that are plainly apart.
    if (!previous || !extent().intersects(previous->extent()))
        return false;
    const std::shared_ptr<ZVBezierPath> mine = rotatedOutlinePath(), theirs = previous->rotatedOutlinePath();
    if (!mine || !theirs)
        return false;
    // Overlapping rectangles aren't enough: two round bubbles may share only box corners. What
    // counts is that the outlines cross.
    return ZVGraphicsKit::allIntersectionsWithPath(*mine, *theirs).count() > 0;
}

// --- Builders

void Bubble::addConnectingTailAtPoint(Point farPoint, ZVBezierPath& path, std::int32_t type, std::int32_t tailType,
                                      bool merge) const
{
    // Bubbles whose outlines cross are already joined, so no tail is added.
    if (_intersectsWithPreceedingBubble())
        return;
    // Thought balloons get circles whatever the tail style. Any tail style not matched below is
    // drawn curved.
    if (type == kBalloonTypeThought)
        addThoughtConnectingTailAtPoint(farPoint, path, merge);
    else if (tailType == kTailTypeStraight)
        addStraightConnectingTailAtPoint(farPoint, path, merge);
    else if (tailType == kTailTypeJagged)
        addJaggedConnectingTailAtPoint(farPoint, path, merge);
    else
        addCurvedConnectingTailAtPoint(farPoint, path, merge);
}

void Bubble::addStraightConnectingTailAtPoint(Point farPoint, ZVBezierPath& path, bool merge) const
{
    const std::shared_ptr<Balloon> b = balloon();
    const double w = b ? b->tailWidth() : 0;
    // The guide runs from centre to centre and ignores the node, so bending the tail has no effect
    // in this style.
    auto guide = ZVBezierPath::bezierPath();
    guide->moveToPoint(center());
    guide->lineToPoint(farPoint);
    if (const std::shared_ptr<ZVBezierPath> band = bandAlong(*guide, w))
        addPieces(path, {band}, merge);
}

void Bubble::addCurvedConnectingTailAtPoint(Point farPoint, ZVBezierPath& path, bool merge) const
{
    const std::shared_ptr<Balloon> b = balloon();
    const double w = b ? b->tailWidth() : 0;
    const std::shared_ptr<const PathNode> node = connectingNode();
    auto guide = ZVBezierPath::bezierPath();
    guide->moveToPoint(center());
    // Two quadratic curves meet at the node: control point 1 shapes the half at this bubble,
    // control point 2 the half at the far end.
    guide->quadraticCurveToPoint(node->location(), node->controlPoint1());
    guide->quadraticCurveToPoint(farPoint, node->controlPoint2());
    // With an empty path there is nothing to merge with, so the band is simply appended and a
    // costly merge is saved.
    if (const std::shared_ptr<ZVBezierPath> band = bandAlong(*guide, w))
        addPieces(path, {band}, merge && !path.isEmpty());
}

void Bubble::addJaggedConnectingTailAtPoint(Point farPoint, ZVBezierPath& path, bool merge) const
{
    const std::shared_ptr<Balloon> b = balloon();
    const double w = b ? b->tailWidth() : 0;
    const std::shared_ptr<const PathNode> node = connectingNode();
    const Point c = center(), f = farPoint, n = node->location(), k1 = node->controlPoint1(), k2 = node->controlPoint2();
    // The two corners lie 40 percent of the way from the node to its control points. A node at
    // (50, 0) with control points (50, 20) and (50, -20) gives corners at (50, 8) and (50, -8),
    // which makes the zigzag.
    const Point a(n.x + 0.4 * (k1.x - n.x), n.y + 0.4 * (k1.y - n.y));
    const Point bb(n.x + 0.4 * (k2.x - n.x), n.y + 0.4 * (k2.y - n.y));
    const Point na = unitNormal(c, a), nb = unitNormal(a, bb), nc = unitNormal(bb, f);
    auto band = ZVBezierPath::bezierPath();
    // The points run out along one side and back along the other, so their order matters. For w =
    // 10 the band is 16 wide at the bubble, 20 across each corner and 24 at the far end.
    band->moveToPoint(offset(c, na, 0.8 * w));
    band->lineToPoint(offset(a, unitSum(na, nb), w));
    band->lineToPoint(offset(bb, unitSum(nb, nc), w));
    band->lineToPoint(offset(f, nc, 1.2 * w));
    band->lineToPoint(offset(f, nc, -1.2 * w));
    band->lineToPoint(offset(bb, unitSum(nb, nc), -w));
    band->lineToPoint(offset(a, unitSum(na, nb), -w));
    band->lineToPoint(offset(c, na, -0.8 * w));
    addPieces(path, {clockwise(band)}, merge);
}

void Bubble::addThoughtConnectingTailAtPoint(Point farPoint, ZVBezierPath& path, bool merge) const
{
    const std::shared_ptr<Balloon> b = balloon();
    const double w = b ? b->tailWidth() : 0;
    const std::int32_t tt = b ? b->tailType() : kTailTypeCurved;
    const std::shared_ptr<const PathNode> node = connectingNode();
    const Point c = center(), n = node->location(), k1 = node->controlPoint1(), k2 = node->controlPoint2();
    const double len1 = ZVQuadraticBezierLength(c, k1, n), len2 = ZVQuadraticBezierLength(n, k2, farPoint);
    const double length = tt == kTailTypeStraight ? ZVDistanceBetweenPoints(farPoint, c) : len1 + len2;
    // Taken before any circle is added. It is the bounding box, not the outline, and a circle is
    // dropped only when it lies wholly inside; an empty path drops none.
    const Rect own = path.isEmpty() ? platform::RectZero : path.bounds();
    std::vector<std::shared_ptr<ZVBezierPath>> circles;
    // Circles of diameter w are spaced w + 5 apart along the line. With w = 10 and length 50 their
    // centres fall at 15, 30 and 45.
    const double step = w + 5;
    // A tail width of zero yields no circles. The check also keeps the step positive, without
    // which the loop would not end.
    if (length > 0 && w > 0) {
        for (double d = step; d < length; d += step) {
            Point centre;
            // Distances are measured from this bubble's centre. Past the node, the first half's
            // length is taken off: with len1 = 40, d = 45 lies 5 into the second half.
            if (tt == kTailTypeStraight)
                centre = ZVPointAlongLine(c, farPoint, d / length);
            else if (d <= len1)
                centre = ZVPointOnQuadraticBezierAtDistance(c, k1, n, d);
            else
                centre = ZVPointOnQuadraticBezierAtDistance(n, k2, farPoint, d - len1);
            auto circle = clockwise(
                ZVBezierPath::bezierPathWithOvalInRect(Rect(centre.x - w / 2, centre.y - w / 2, w, w)));
            // Circles under the bubble itself are left out.
            if (!own.contains(circle->bounds()))
                circles.push_back(circle);
        }
    }
    // All circles go in together, so merging runs once rather than once per circle.
    addPieces(path, circles, merge);
}
