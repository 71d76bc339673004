/*
 * Keeps a balloon tail as a start point, an end point and an optional node it bends through, and
 * builds its outline from them when asked. Edits go through the announcing setters; the ones that
 * move the tail open an extent transaction on the balloon, change the points, let the balloon
 * update its geometry and then end the transaction. The outline is built lazily and kept with a
 * snapshot of its inputs, so a changed point, width or type causes a rebuild at the next request
 * without any explicit invalidation. Width and type come from the balloon, as do page, panel, lock
 * and clipping.
 */
#include <ZVDodudKit/Model/Balloons/Tail.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/MergedOutlineStore.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Bezier/ZVBezierArray.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathWarp.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Value;

namespace {

constexpr char16_t StartKey[] = u"startPoint";
constexpr char16_t EndKey[] = u"endPoint";
constexpr char16_t CurvatureKey[] = u"curvature";
constexpr char16_t EditedKey[] = u"isEdited";
constexpr char16_t ThoughtKey[] = u"isThoughtTail";
constexpr char16_t AutocurveKey[] = u"autocurve";
constexpr char16_t MasterKey[] = u"master";
// Document keys.
constexpr char16_t DocCurvatureKey[] = u"curvature";
// Some of these names differ from the property names above. They are what saved documents contain,
// so changing one would lose that value on loading.
constexpr char16_t DocEndKey[] = u"endTail";
constexpr char16_t DocEditedKey[] = u"edited";
constexpr char16_t DocThoughtKey[] = u"thought";
constexpr char16_t DocStartKey[] = u"startTail";
// The three old keys are read by initWithCoder but not written by encodeWithCoder.
constexpr char16_t DocOldMidKey[] = u"midTail";
constexpr char16_t DocOldControl1Key[] = u"control1";
constexpr char16_t DocOldControl2Key[] = u"control2";

Point pointValue(const Value& v)
{
    return v.isNil() ? Point() : v.toPoint();
}

// A full-curve node at the point, handles at the point.
std::shared_ptr<PathNode> curveNode(Point at)
{
    auto node = std::make_shared<PathNode>(at);
    node->changeType(PathNode::FullCurve);
    return node;
}

// The unit normal of the segment u -> v.
Point unitNormal(Point u, Point v)
{
    return ZVNormalizePoint(Point(v.y - u.y, u.x - v.x));
}

// Direction halfway between two unit normals, used at the corners of the jagged tail so that both
// adjoining edges share one corner point.
Point unitSum(Point a, Point b)
{
    return ZVNormalizePoint(Point(a.x + b.x, a.y + b.y));
}

Point offset(Point p, Point unit, double distance)
{
    return Point(p.x + unit.x * distance, p.y + unit.y * distance);
}

// Gives back the same object when it is already clockwise, empty or null, and a new reversed path
// otherwise. A caller that goes on to change its path must therefore pass a copy.
std::shared_ptr<ZVBezierPath> clockwise(std::shared_ptr<ZVBezierPath> path)
{
    if (path && !path->isEmpty() && !ZVGraphicsKit::isClockwise(*path))
        return path->bezierPathByReversingPath();
    return path;
}

// With no tails the result is FLT_MAX, which tailForBalloon takes as a free place.
double smallestDistanceToTailEnds(const std::vector<std::shared_ptr<Tail>>& tails, Point point)
{
    double best = double(FLT_MAX);
    for (const std::shared_ptr<Tail>& tail : tails)
        best = std::min(best, ZVLengthBetweenPoints(tail->endPoint(), point));
    return best;
}

}  // namespace

Tail::Tail() = default;

// The thought flag is taken from the balloon once, here; a later change of the balloon's type
// reaches the tail only through setIsThoughtTail.
Tail::Tail(Point endPoint, const std::shared_ptr<Balloon>& balloon)
    : _balloon(balloon), _endPoint(endPoint), _isThoughtTail(balloon && balloon->type() == kBalloonTypeThought)
{
    if (balloon)
        switchToStyle(balloon->styleDef());
}

// The node is copied so that bending one tail leaves the other alone. The kept outline is not
// copied; the new tail builds its own when first asked.
Tail::Tail(const Tail& other)
    : Element(other),
      _balloon(other._balloon),
      _endPoint(other._endPoint),
      _startPoint(other._startPoint),
      _curvature(other._curvature ? std::make_shared<PathNode>(*other._curvature) : nullptr),
      _isEdited(other._isEdited),
      _isThoughtTail(other._isThoughtTail)
{
}

const platform::ClassInfo& Tail::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<Tail, Element>("Tail")
            .property(
                "startPoint", [](const Tail& t) { return Value(t.startPoint()); },
                [](Tail& t, const Value& v) { t.setStartPoint(pointValue(v)); })
            .property(
                "endPoint", [](const Tail& t) { return Value(t.endPoint()); },
                [](Tail& t, const Value& v) { t.setEndPoint(pointValue(v)); })
            .property(
                "curvature",
                [](const Tail& t) {
                    return t.curvature() ? Value(std::const_pointer_cast<PathNode>(t.curvature())) : Value();
                },
                [](Tail& t, const Value& v) { t.setCurvature(std::dynamic_pointer_cast<PathNode>(v.toObject())); })
            .property(
                "isEdited", [](const Tail& t) { return Value(t.isEdited()); },
                [](Tail& t, const Value& v) { t.setIsEdited(v.toBool()); })
            .property(
                "autocurve", [](const Tail& t) { return Value(t.autocurve()); },
                [](Tail& t, const Value& v) { t.setAutocurve(v.toBool()); })
            .property(
                "isThoughtTail", [](const Tail& t) { return Value(t.isThoughtTail()); },
                [](Tail& t, const Value& v) { t.setIsThoughtTail(v.toBool()); })
            .build();
    return info;
}

// The balloon is written conditionally, as a back reference: archiving a tail does not by itself
// pull in its owner. A missing node is simply left out, which the loader detects by the absent
// key.
void Tail::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    if (const std::shared_ptr<Balloon> b = balloon())
        coder.encodeConditionalObject(b, MasterKey);
    if (_curvature)
        coder.encodeObject(Value(std::const_pointer_cast<PathNode>(_curvature)), DocCurvatureKey);
    coder.encodePoint(_endPoint, DocEndKey);
    coder.encodeBool(_isEdited, DocEditedKey);
    coder.encodeBool(_isThoughtTail, DocThoughtKey);
    coder.encodePoint(_startPoint, DocStartKey);
}

// Fields are set directly, so loading announces nothing. The old three-point form is looked at
// only when the newer curvature key is absent; if that key is there but gives no node, the tail is
// left without a bend.
bool Tail::initWithCoder(platform::Coder& coder)
{
    if (!Element::initWithCoder(coder))
        return false;
    _balloon = coder.decodeObjectOfClass<Balloon>(MasterKey);
    if (coder.containsValueForKey(DocCurvatureKey)) {
        if (std::shared_ptr<PathNode> node = coder.decodeObjectOfClass<PathNode>(DocCurvatureKey))
            _curvature = std::make_shared<PathNode>(*node);
    } else if (coder.containsValueForKey(DocOldMidKey)) {
        // Older documents keep the bend as three points.
        auto node = curveNode(coder.decodePointForKey(DocOldMidKey));
        node->setControlPoint1(coder.decodePointForKey(DocOldControl1Key));
        node->setControlPoint2(coder.decodePointForKey(DocOldControl2Key));
        node->setDirty(false);
        _curvature = node;
    }
    _endPoint = coder.decodePointForKey(DocEndKey);
    _isEdited = coder.decodeBoolForKey(DocEditedKey);
    _isThoughtTail = coder.decodeBoolForKey(DocThoughtKey);
    _startPoint = coder.decodePointForKey(DocStartKey);
    return true;
}

QStringList Tail::otherUndoableProperties()
{
    return QStringList{QString::fromUtf16(EditedKey), QString::fromUtf16(ThoughtKey)}
           + undoablePropertiesWithGeometry(QStringList{QStringLiteral("center"), QStringLiteral("size"),
                                                        QString::fromUtf16(CurvatureKey), QString::fromUtf16(StartKey),
                                                        QString::fromUtf16(EndKey)});
}

// --- Creation

std::shared_ptr<Tail> Tail::tailForBalloon(const std::shared_ptr<Balloon>& balloon)
{
    // The search starts one frame width to the left of the primary bubble's centre, which lies
    // half a width outside its edge. Without a balloon or primary bubble the frame is zero and
    // each candidate is the origin.
    const std::shared_ptr<Bubble> primary = balloon ? balloon->primaryBubble() : nullptr;
    const Rect f = primary ? primary->frame() : platform::RectZero;
    const Point c(f.midX(), f.midY());
    const std::vector<std::shared_ptr<Tail>> others = balloon ? balloon->tails() : std::vector<std::shared_ptr<Tail>>{};
    Point candidate(c.x - f.width(), c.y);
    // Each round turns the candidate both ways about the centre and keeps the side farther from
    // the existing tail ends, stopping once that distance is at least 1. The first tail therefore
    // lands 30 degrees off the left. A later round turns the candidate chosen before it, not the
    // original point, so the angles add up. After 180 the last candidate is used even if it is
    // crowded.
    for (float a = 30; a <= 180; a += 30) {
        const Point pA = ZVAffineTransform::transformToRotateByDegrees(-a, c).transformPoint(candidate);
        const Point pB = ZVAffineTransform::transformToRotateByDegrees(a, c).transformPoint(candidate);
        const double dA = smallestDistanceToTailEnds(others, pA), dB = smallestDistanceToTailEnds(others, pB);
        // Starts again at zero each round, so a crowded place from an earlier round does not
        // compete with the new ones. On a tie the first turn wins.
        double best = 0;
        if (dA > 0) {
            candidate = pA;
            best = std::max(dA, 0.0);
        }
        if (dB > best) {
            candidate = pB;
            best = std::max(dB, best);
        }
        if (best >= 1)
            break;
    }
    auto tail = std::make_shared<Tail>(candidate, balloon);
    tail->setStartPoint(c);
    if (balloon)
        tail->setTailType(balloon->tailType());
    return tail;
}

// --- Accessors

void Tail::setStartPoint(Point point)
{
    changeValueForKey(StartKey, [&] { _startPoint = point; });
}

void Tail::setEndPoint(Point point)
{
    changeValueForKey(EndKey, [&] { _endPoint = point; });
}

// Stores a copy, so changing a node after passing it in has no effect on the tail. Code that bends
// the tail copies the node, changes the copy and sets it; null removes the bend.
void Tail::setCurvature(const std::shared_ptr<const PathNode>& node)
{
    changeValueForKey(CurvatureKey, [&] { _curvature = node ? std::make_shared<PathNode>(*node) : nullptr; });
}

void Tail::setIsThoughtTail(bool thought)
{
    if (thought != _isThoughtTail)
        changeValueForKey(ThoughtKey, [&] { _isThoughtTail = thought; });
}

// Autocurve depends on this flag, both here and on the balloon, so its observers are told around
// the change too. The notifications nest, and the balloon is held in b so that the closing call
// goes to the same one as the opening call. Setting the current value still announces.
void Tail::setIsEdited(bool edited)
{
    const std::shared_ptr<Balloon> b = balloon();
    if (b)
        b->willChangeValueForKey(AutocurveKey);
    willChangeValueForKey(AutocurveKey);
    changeValueForKey(EditedKey, [&] { _isEdited = edited; });
    didChangeValueForKey(AutocurveKey);
    if (b)
        b->didChangeValueForKey(AutocurveKey);
}

// The tail's own style is asked only when there is no balloon.
std::int32_t Tail::tailType() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b ? b->tailType() : intValueForKey(StyleBalloonTailType);
}

// Writes to the balloon, so the other tails that ask it change type as well. Does nothing without
// a balloon.
void Tail::setTailType(std::int32_t type)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setIntValue(type, StyleBalloonTailType);
}

QString Tail::_typeName() const
{
    switch (tailType()) {
    case kTailTypeCurved: return QStringLiteral("kTailTypeCurved");
    case kTailTypeStraight: return QStringLiteral("kTailTypeStraight");
    case kTailTypeJagged: return QStringLiteral("kTailTypeJagged");
    default: return QStringLiteral("UNKNOWN");
    }
}

// The English name is the key of the translation lookup, so rewording it here detaches it from its
// translations.
QString Tail::localizedNameForTailType(std::int32_t type)
{
    QString name;
    switch (type) {
    case kTailTypeCurved: name = QStringLiteral("Curved"); break;
    case kTailTypeStraight: name = QStringLiteral("Straight"); break;
    case kTailTypeJagged: name = QStringLiteral("Jagged"); break;
    default: name = QStringLiteral("Invalid"); break;
    }
    return platform::Bundle::mainBundle().localizedString(name, QString());
}

// A tail without a node shows the origin as its mid point.
QString Tail::description() const
{
    return QStringLiteral("class: %1 address: <%2> rc: %3 end pt: %4 mid pt: %5 type: '%6'")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), QString::number(weak_from_this().use_count()),
             platform::NSStringFromPoint(_endPoint),
             platform::NSStringFromPoint(_curvature ? _curvature->location() : Point()), _typeName());
}

// --- Editing

void Tail::moveEndPoint(Point point)
{
    const std::shared_ptr<Balloon> b = balloon();
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    setEndPoint(point);
    if (!_isEdited)
        resetControlPoints();
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

// Switching on discards the user's bend; switching off keeps the present node as the starting
// shape for editing. resetControlPoints does not look at the edited flag itself, so its callers
// decide whether a bend may be replaced.
void Tail::changeAutocurve(bool autocurve)
{
    const std::shared_ptr<Balloon> b = balloon();
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    if (autocurve) {
        setIsEdited(false);
        resetControlPoints();
    } else {
        setIsEdited(true);
    }
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

// Scales the bend h by how diagonal the line is and picks its side. The points are first turned
// back by the balloon's angle, so a turned balloon bends its tails as it would unturned. From a
// (0, 0) to b (100, 50) with h 10, both coordinates grow, so h becomes -10 and the result is -10 *
// 50 / 100 = -5.
float Tail::adjustTailCurvature(Point a, Point b, float h, const Balloon* balloon)
{
    if (balloon && balloon->angle() != 0) {
        const ZVAffineTransform unturn =
            ZVAffineTransform::transformToRotateByDegrees(-balloon->angle(), balloon->center());
        a = unturn.transformPoint(a);
        b = unturn.transformPoint(b);
    }
    if ((b.x > a.x && b.y > a.y) || (a.x > b.x && a.y > b.y))
        h = -h;
    const double dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    // A level or upright line gets no bend, and returning here also keeps the division below from
    // having a zero divisor when the points coincide.
    if (dx == 0 || dy == 0)
        return 0;
    return float(h * std::min(dx, dy) / std::max(dx, dy));
}

// Places the automatic node. For a curved tail from (0, 0) to (30, 40) on an unturned balloon, d
// is 50 and k is -5 * 30 / 40 = -3.75. The perpendicular is (0.8, -0.6), so the node moves from
// the middle (15, 20) to (12, 22.25), and its first handle lies 15 back towards the start, at (3,
// 10.25).
void Tail::resetControlPoints()
{
    const std::shared_ptr<Balloon> b = balloon();
    std::int32_t t = tailType();
    const double w = b ? b->tailWidth() : 0;
    // Thought circles have no jagged form; buildOutlinePath likewise draws them along the straight
    // line for this type.
    if (_isThoughtTail && t == kTailTypeJagged)
        t = kTailTypeStraight;
    auto n = _curvature ? std::make_shared<PathNode>(*_curvature) : curveNode(Point());
    const Point s = _startPoint, e = _endPoint;
    const Point perpendicular = ZVNormalizePoint(Point(e.y - s.y, s.x - e.x));
    const double d = ZVDistanceBetweenPoints(s, e);
    Point location, control1;
    // The jagged node sits 70% of the way to the tip with its handle 2w to the side. From (0, 0)
    // to (100, 0) with w 10 that is (70, 0) and (70, -20).
    if (t == kTailTypeJagged) {
        location = Point(s.x + 0.7 * (e.x - s.x), s.y + 0.7 * (e.y - s.y));
        control1 = offset(location, perpendicular, 2 * w);
    } else {
        const double k = adjustTailCurvature(e, s, float(0.1 * d), b.get());
        location = offset(Point((s.x + e.x) / 2, (s.y + e.y) / 2), perpendicular, k);
        control1 = offset(location, ZVNormalizePoint(Point(e.x - s.x, e.y - s.y)), -0.3 * d);
    }
    n->changeLocation(location);
    n->changeControlPoint1(control1, true);
    // Setting an equal node would announce a change where there is none.
    if (!_curvature || !_curvature->isEqual(*n))
        setCurvature(n);
}

// --- Outline builders

void Tail::addNormalTailToPath(ZVBezierPath& path, bool straightTail) const
{
    const std::shared_ptr<Balloon> b = balloon();
    const double w = b ? b->tailWidth() : 0;
    if (w <= 0) {
        ZV_WARN(QStringLiteral("0 width tail"));
        return;
    }
    const Point s = _startPoint, e = _endPoint;
    if (straightTail || !_curvature) {
        const Point u = ZVNormalizePoint(Point(e.y - s.y, s.x - e.x));
        path.moveToPoint(offset(s, u, w));
        path.lineToPoint(e);
        path.lineToPoint(offset(s, u, -w));
        return;
    }
    // A triangle along the x axis, base 2w and length 100, is warped onto the guide, which runs
    // from start to node to end as two quadratic curves. If the warp gives nothing, the path stays
    // as it was.
    auto templ = ZVBezierPath::bezierPath();
    templ->moveToPoint(Point(0, -w));
    templ->lineToPoint(Point(100, 0));
    templ->lineToPoint(Point(0, w));
    auto guide = ZVBezierPath::bezierPath();
    guide->moveToPoint(s);
    guide->quadraticCurveToPoint(_curvature->location(), _curvature->controlPoint1());
    guide->quadraticCurveToPoint(e, _curvature->controlPoint2());
    if (const std::shared_ptr<ZVBezierPath> warped = ZVGraphicsKit::bezierPathWarpedOnPath(*templ, *guide))
        path.appendBezierPath(*warped);
}

// Draws a centre line of three pieces, start to a to bb to end, and runs an edge along each side
// of it. Both edges meet at the tip, which therefore appears once, and the second edge is walked
// backwards to make one figure.
void Tail::addJaggedTailToPath(ZVBezierPath& path) const
{
    const std::shared_ptr<Balloon> b = balloon();
    const double w = b ? b->tailWidth() : 0;
    if (w <= 0) {
        ZV_WARN(QStringLiteral("0 width tail"));
        return;
    }
    const std::shared_ptr<const PathNode> node = _curvature ? _curvature : curveNode(ZVPointAlongLine(_startPoint, _endPoint, 0.5));
    const Point s = _startPoint, e = _endPoint, n = node->location(), k1 = node->controlPoint1(), k2 = node->controlPoint2();
    // The bends lie 40% of the way from the node to its handles. With the node at (70, 0) and
    // handles at (70, -20) and (70, 20) they are (70, -8) and (70, 8), which makes the line double
    // back.
    const Point a(n.x + 0.4 * (k1.x - n.x), n.y + 0.4 * (k1.y - n.y));
    const Point bb(n.x + 0.4 * (k2.x - n.x), n.y + 0.4 * (k2.y - n.y));
    const Point na = unitNormal(s, a), nb = unitNormal(a, bb), nc = unitNormal(bb, e);
    path.moveToPoint(offset(s, na, w));
    path.lineToPoint(offset(a, unitSum(na, nb), w));
    path.lineToPoint(offset(bb, unitSum(nb, nc), w));
    path.lineToPoint(e);
    path.lineToPoint(offset(bb, unitSum(nb, nc), -w));
    path.lineToPoint(offset(a, unitSum(na, nb), -w));
    path.lineToPoint(offset(s, na, -w));
}

// Replaces the path by its merge with the circles, so whatever it held on entry is part of the
// result. With no circles it is left untouched.
void Tail::addThoughtTailToPath(ZVBezierPath& path, bool straightTail) const
{
    std::vector<std::shared_ptr<ZVBezierPath>> circles;
    if (!thoughtTailCircles(straightTail, circles))
        return;
    // A copy goes into the merge because clockwise may return its argument, and the original is
    // emptied below before the result is put in.
    std::vector<std::shared_ptr<ZVBezierPath>> pieces{clockwise(std::make_shared<ZVBezierPath>(path))};
    pieces.insert(pieces.end(), circles.begin(), circles.end());
    const std::shared_ptr<ZVBezierPath> merged = MergedOutlineStore::shared().combine(pieces);
    path.removeAllPoints();
    if (merged)
        path.appendBezierPath(*merged);
}

// Lays circles from the tip back towards the start, appending them to the list. False means that
// there is no width or no length to draw along. The bend is followed by arc length over both
// curves unless a straight tail is asked for.
bool Tail::thoughtTailCircles(bool straightTail, std::vector<std::shared_ptr<ZVBezierPath>>& circles) const
{
    const std::shared_ptr<Balloon> b = balloon();
    double w = b ? b->tailWidth() : 0;
    if (w <= 0) {
        ZV_WARN(QStringLiteral("0 width tail"));
        return false;
    }
    const Point s = _startPoint, e = _endPoint;
    const std::shared_ptr<const PathNode> node = _curvature ? _curvature : curveNode(ZVPointAlongLine(s, e, 0.5));
    const Point n = node->location(), k1 = node->controlPoint1(), k2 = node->controlPoint2();
    const double lineLength = ZVDistanceBetweenPoints(e, s);
    const double len1 = ZVQuadraticBezierLength(s, k1, n), len2 = ZVQuadraticBezierLength(n, k2, e);
    const double length = straightTail ? lineLength : len1 + len2;
    if (!(length > 0))
        return false;
    // The limit keeps three times w below the length, so the divisor of growth stays positive
    // whenever d0 equals w.
    w = std::min(w, 0.33 * length);
    const double d0 = std::max(2.0, w);
    // For length 100 and w 10, d0 is 10, cap is 30 and growth is 90 / 70, about 1.286. The circles
    // then stand at 100, 90 and about 77.1 along the line.
    const double cap = 3 * d0;
    // The spacing grows from the tip towards the bubble.
    const double growth = (length - d0) / (length - cap);
    double pos = length, d = d0;
    while (pos > 0) {
        Point centre;
        if (straightTail)
            centre = ZVPointAlongLine(s, e, pos / length);
        else if (pos <= len1)
            centre = ZVPointOnQuadraticBezierAtDistance(s, k1, n, pos);
        else
            centre = ZVPointOnQuadraticBezierAtDistance(n, k2, e, pos - len1);
        // Each circle is half as wide as the step that follows it: the tip circle in the example
        // above is 5 across with a step of 10.
        const double side = d / 2;
        circles.push_back(clockwise(
            ZVBezierPath::bezierPathWithOvalInRect(Rect(centre.x - side / 2, centre.y - side / 2, side, side))));
        pos -= d;
        if (pos <= 0)
            break;
        d = std::min(d * growth, cap);
        // On a very short tail d0 is held at 2 and cap at 6, so growth can be negative: length 5
        // gives 3 / -1 = -3 and d becomes -6. Going on would move pos away from the start, so only
        // the tip circle is drawn.
        if (d < 1)
            break;
    }
    return true;
}

// --- Geometry

Rect Tail::frame() const
{
    const std::shared_ptr<const ZVBezierPath> outline = keptOutlinePath();
    return outline && !outline->isEmpty() ? outline->bounds() : platform::RectZero;
}

// Must hold everything buildOutlinePath and its helpers read. An input added there but not here
// would leave an outdated outline in use after it changes.
Tail::OutlineInputs Tail::outlineInputs() const
{
    OutlineInputs in;
    in.start = _startPoint;
    in.end = _endPoint;
    if (_curvature) {
        in.hasNode = true;
        in.node = _curvature->location();
        in.control1 = _curvature->controlPoint1();
        in.control2 = _curvature->controlPoint2();
    }
    in.thought = _isThoughtTail;
    in.type = tailType();
    const std::shared_ptr<Balloon> b = balloon();
    in.width = b ? b->tailWidth() : 0;
    return in;
}

// The inputs are gathered before locking, since they ask the balloon. The build runs under the
// lock, so nothing it calls may ask this tail for its frame, outline or hit test, which would take
// the lock again. A rebuild makes a new path, so one handed out earlier stays valid and unchanged.
std::shared_ptr<const ZVBezierPath> Tail::keptOutlinePath() const
{
    const OutlineInputs in = outlineInputs();
    std::lock_guard guard(_outlineLock);
    if (!_outline || _outlineInputs != in) {
        _outline = buildOutlinePath();
        _outlineInputs = in;
    }
    return _outline;
}

void Tail::purge()
{
    {
        // The block ends the lock before the base class does its own purging.
        std::lock_guard guard(_outlineLock);
        _outline.reset();
        _outlineInputs.reset();
    }
    Element::purge();
}

std::shared_ptr<ZVBezierPath> Tail::outlinePath() const
{
    // Callers may change what they are given.
    return std::static_pointer_cast<ZVBezierPath>(keptOutlinePath()->copy());
}

// Spares the merge when only the bounds are wanted. A kept outline that is still current is used
// first; otherwise unmerged circles serve if they stand clear of each other, and the full outline
// in the remaining cases.
std::shared_ptr<ZVBezierPath> Tail::outlinePathForBounds() const
{
    if (!_isThoughtTail)
        return outlinePath();
    {
        const OutlineInputs in = outlineInputs();
        std::lock_guard guard(_outlineLock);
        if (_outline && _outlineInputs == in)
            return std::static_pointer_cast<ZVBezierPath>(_outline->copy());
    }
    // Circles whose boxes keep clear of each other meet nowhere: the merge gives them back
    // as they are, rebuilt on its grid, in another order (a lone circle unchanged). Rebuilt
    // here the same way, their bounds are the merged outline's to the bit. Boxes closer
    // than the merge's gap between figures would be joined into one figure by it.
    const std::shared_ptr<Balloon> b = balloon();
    if (!b || !(b->tailWidth() > 0))
        return outlinePath();   // nothing to draw, warned about there
    const std::int32_t t = tailType();
    std::vector<std::shared_ptr<ZVBezierPath>> circles;
    if (!thoughtTailCircles(t == kTailTypeStraight || t == kTailTypeJagged, circles) || circles.size() < 2)
        return outlinePath();
    constexpr double clearance = 0.3;   // each side: boxes at least 0.6 apart
    for (std::size_t i = 0; i < circles.size(); ++i) {
        // A negative inset grows the box. Two boxes 0.5 apart overlap once each has grown by 0.3,
        // and the real merge is then needed.
        const Rect clear = circles[i]->bounds().insetBy(-clearance, -clearance);
        for (std::size_t j = i + 1; j < circles.size(); ++j)
            if (clear.intersects(circles[j]->bounds().insetBy(-clearance, -clearance)))
                return outlinePath();
    }
    auto path = ZVBezierPath::bezierPath();
    for (const std::shared_ptr<ZVBezierPath>& circle : circles)
        ZVGraphicsKit::addBezierArray(*path, ZVGraphicsKit::bezierArray(*circle));
    path->setMiterLimit(kTFMiterLimit);
    // Not stored in _outline: its figures come in another order than the merged outline's.
    return path;
}

// Thought circles arrive as closed figures; the other kinds are left open by their builders and
// closed here. An empty path, as a zero width gives, is not closed.
std::shared_ptr<ZVBezierPath> Tail::buildOutlinePath() const
{
    auto p = ZVBezierPath::bezierPath();
    const std::int32_t t = tailType();
    if (_isThoughtTail) {
        addThoughtTailToPath(*p, t == kTailTypeStraight || t == kTailTypeJagged);
    } else {
        if (t == kTailTypeJagged)
            addJaggedTailToPath(*p);
        else
            addNormalTailToPath(*p, t == kTailTypeStraight);
        if (!p->isEmpty())
            p->closePath();
    }
    p->setMiterLimit(kTFMiterLimit);
    return p;
}

// Within 5 of the tip counts as a hit, so the narrow end can still be picked, even when the
// outline is empty.
bool Tail::containsPoint(Point point, bool) const
{
    if (ZVLengthBetweenPoints(point, _endPoint) < 5)
        return true;
    return keptOutlinePath()->containsPoint(point);
}

// The point is the new start; end and node shift by the same amount. Pass false for updateBalloon
// when the caller updates the balloon itself.
void Tail::moveToPoint(Point point, bool, bool updateBalloon)
{
    const std::shared_ptr<Balloon> b = updateBalloon ? balloon() : nullptr;
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    // Worked out before setStartPoint overwrites the old start.
    const double dx = point.x - _startPoint.x, dy = point.y - _startPoint.y;
    setStartPoint(point);
    setEndPoint(Point(_endPoint.x + dx, _endPoint.y + dy));
    if (_curvature) {
        auto node = std::make_shared<PathNode>(*_curvature);
        node->changeLocation(Point(node->location().x + dx, node->location().y + dy));
        setCurvature(node);
    }
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

void Tail::applyTransform(const ZVAffineTransform& transform, bool, bool updateBalloon)
{
    const std::shared_ptr<Balloon> b = updateBalloon ? balloon() : nullptr;
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    setStartPoint(transform.transformPoint(_startPoint));
    if (_curvature) {
        auto node = std::make_shared<PathNode>(*_curvature);
        node->applyTransform(transform);
        setCurvature(node);
    }
    setEndPoint(transform.transformPoint(_endPoint));
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

// Turns about the balloon's centre even when the balloon is not to be updated, so that the tail
// keeps its place relative to it; a tail without a balloon turns about its start.
void Tail::rotateByDegrees(float degrees, bool, bool updateBalloon)
{
    const std::shared_ptr<Balloon> b = balloon();
    const Point c = b ? b->center() : _startPoint;
    const std::shared_ptr<Balloon> owner = updateBalloon ? b : nullptr;
    if (owner)
        owner->beginTransaction(kHVElementTransactionExtent);
    // The inner call leaves the balloon alone, as the transaction and the single update are
    // handled here.
    applyTransform(ZVAffineTransform::transformToRotateByDegrees(degrees, c), true, false);
    if (owner) {
        owner->updateGeometryFromSubcomponents();
        owner->endTransaction();
    }
}

// Changes of the three geometry keys stop here and do not reach Element's handling; the editing
// methods update the balloon once after all points are set. Other keys go on as usual.
void Tail::keyPathChangedFromValue(const QString& keyPath, const Value& oldValue, const Value& newValue)
{
    if (keyPath == StartKey || keyPath == EndKey || keyPath == CurvatureKey)
        return;
    Element::keyPathChangedFromValue(keyPath, oldValue, newValue);
}

// --- Asked of the balloon

std::shared_ptr<Element> Tail::mainElement() const
{
    return balloon();
}

std::shared_ptr<Page> Tail::page() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b ? b->page() : nullptr;
}

std::shared_ptr<Panel> Tail::panel() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b ? b->panel() : nullptr;
}

void Tail::setPanel(const std::shared_ptr<Panel>& panel)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setPanel(panel);
}

// A tail without a balloon counts as unlocked, and shouldClip answers false in the same case.
bool Tail::locked() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b && b->locked();
}

void Tail::setLocked(bool locked)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setLocked(locked);
}

bool Tail::shouldClip() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b && b->shouldClip();
}

void Tail::setShouldClip(bool shouldClip)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setShouldClip(shouldClip);
}

// Keys the tail does not know, style keys among them, are answered by the balloon. Its
// undefined-key lookup is called directly, so a property of the balloon with that name is not
// consulted first.
Value Tail::valueForUndefinedKey(QStringView key) const
{
    if (const std::shared_ptr<Balloon> b = balloon())
        return b->valueForUndefinedKey(key);
    return Element::valueForUndefinedKey(key);
}

// Writing, unlike reading, takes the balloon's full key route, so a key that is a property of the
// balloon reaches its setter. The tail's own style is changed only when it has no balloon.
void Tail::setValueForUndefinedKey(const Value& value, QStringView key)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setValueForKey(value, key);
    else
        Element::setValueForUndefinedKey(value, key);
}
