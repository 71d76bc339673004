#include <ZVDodudKit/Model/Balloons/Tail.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Coder.h>

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Value;

namespace {

constexpr char16_t StartKey[] = u"startPoint";
constexpr char16_t EndKey[] = u"endPoint";
constexpr char16_t BendKey[] = u"bendPoint";
constexpr char16_t EditedKey[] = u"isEdited";
constexpr char16_t ThoughtKey[] = u"isThoughtTail";
constexpr char16_t MasterKey[] = u"master";

Point midpoint(Point a, Point b)
{
    return Point((a.x + b.x) / 2, (a.y + b.y) / 2);
}

Point pointValue(const Value& v)
{
    return v.isNil() ? Point() : v.toPoint();
}

}  // namespace

Tail::Tail() = default;

Tail::Tail(Point endPoint, const std::shared_ptr<Balloon>& balloon)
    : _balloon(balloon), _endPoint(endPoint), _isThoughtTail(balloon && balloon->type() == kBalloonTypeThought)
{
    if (balloon)
        switchToStyle(balloon->styleDef());
}

Tail::Tail(const Tail& other)
    : Element(other),
      _balloon(other._balloon),
      _endPoint(other._endPoint),
      _startPoint(other._startPoint),
      _bendPoint(other._bendPoint),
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
                "bendPoint", [](const Tail& t) { return Value(t.bendPoint()); },
                [](Tail& t, const Value& v) { t.setBendPoint(pointValue(v)); })
            .property(
                "isEdited", [](const Tail& t) { return Value(t.isEdited()); },
                [](Tail& t, const Value& v) { t.setIsEdited(v.toBool()); })
            .property(
                "isThoughtTail", [](const Tail& t) { return Value(t.isThoughtTail()); },
                [](Tail& t, const Value& v) { t.setIsThoughtTail(v.toBool()); })
            .build();
    return info;
}

void Tail::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    if (const std::shared_ptr<Balloon> b = balloon())
        coder.encodeConditionalObject(b, MasterKey);
    coder.encodePoint(_startPoint, StartKey);
    coder.encodePoint(_endPoint, EndKey);
    coder.encodePoint(_bendPoint, BendKey);
    coder.encodeBool(_isEdited, EditedKey);
    coder.encodeBool(_isThoughtTail, ThoughtKey);
}

bool Tail::initWithCoder(platform::Coder& coder)
{
    if (!Element::initWithCoder(coder))
        return false;
    _balloon = coder.decodeObjectOfClass<Balloon>(MasterKey);
    _startPoint = coder.decodePointForKey(StartKey);
    _endPoint = coder.decodePointForKey(EndKey);
    _bendPoint = coder.containsValueForKey(BendKey) ? coder.decodePointForKey(BendKey)
                                                    : midpoint(_startPoint, _endPoint);
    _isEdited = coder.decodeBoolForKey(EditedKey);
    _isThoughtTail = coder.decodeBoolForKey(ThoughtKey);
    return true;
}

QStringList Tail::otherUndoableProperties()
{
    return QStringList{QString::fromUtf16(EditedKey), QString::fromUtf16(ThoughtKey)}
           + undoablePropertiesWithGeometry(QStringList{QStringLiteral("center"), QStringLiteral("size"),
                                                        QString::fromUtf16(BendKey), QString::fromUtf16(StartKey),
                                                        QString::fromUtf16(EndKey)});
}

void Tail::setStartPoint(Point point)
{
    changeValueForKey(StartKey, [&] { _startPoint = point; });
}

void Tail::setEndPoint(Point point)
{
    changeValueForKey(EndKey, [&] { _endPoint = point; });
}

void Tail::setBendPoint(Point point)
{
    changeValueForKey(BendKey, [&] { _bendPoint = point; });
}

void Tail::setIsThoughtTail(bool thought)
{
    if (thought != _isThoughtTail)
        changeValueForKey(ThoughtKey, [&] { _isThoughtTail = thought; });
}

void Tail::setIsEdited(bool edited)
{
    changeValueForKey(EditedKey, [&] { _isEdited = edited; });
}

void Tail::resetControlPoints()
{
    setBendPoint(midpoint(_startPoint, _endPoint));
}

std::int32_t Tail::tailType() const
{
    return intValueForKey(StyleBalloonTailType);
}

void Tail::setTailType(std::int32_t type)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setTailType(type);
}

// --- Geometry

Rect Tail::frame() const
{
    const std::shared_ptr<ZVBezierPath> outline = outlinePath();
    return outline ? outline->bounds() : platform::RectZero;
}

std::shared_ptr<ZVBezierPath> Tail::outlinePath() const
{
    auto p = ZVBezierPath::bezierPath();
    p->setMiterLimit(kTFMiterLimit);
    const std::shared_ptr<Balloon> b = balloon();
    const double w = b ? b->tailWidth() : 0;
    const double dx = _endPoint.x - _startPoint.x, dy = _endPoint.y - _startPoint.y;
    const double length = std::hypot(dx, dy);
    if (length <= 0 || w <= 0)
        return p;
    const Point u(-dy / length * w, dx / length * w);
    const Point left(_startPoint.x + u.x, _startPoint.y + u.y), right(_startPoint.x - u.x, _startPoint.y - u.y);
    p->moveToPoint(left);
    if (tailType() == kTailTypeCurved && _bendPoint != midpoint(_startPoint, _endPoint)) {
        p->curveToPoint(_endPoint, _bendPoint, _bendPoint);
        p->curveToPoint(right, _bendPoint, _bendPoint);
    } else {
        p->lineToPoint(_endPoint);
        p->lineToPoint(right);
    }
    p->closePath();
    return p;
}

bool Tail::containsPoint(Point point, bool) const
{
    if (std::hypot(point.x - _endPoint.x, point.y - _endPoint.y) < 5)
        return true;
    return outlinePath()->containsPoint(point);
}

void Tail::moveToPoint(Point point, bool)
{
    const double dx = point.x - _startPoint.x, dy = point.y - _startPoint.y;
    setStartPoint(point);
    setEndPoint(Point(_endPoint.x + dx, _endPoint.y + dy));
    setBendPoint(Point(_bendPoint.x + dx, _bendPoint.y + dy));
}

void Tail::applyTransform(const ZVAffineTransform& transform, bool)
{
    setStartPoint(transform.transformPoint(_startPoint));
    setEndPoint(transform.transformPoint(_endPoint));
    setBendPoint(transform.transformPoint(_bendPoint));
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

Value Tail::valueForUndefinedKey(QStringView key) const
{
    if (const std::shared_ptr<Balloon> b = balloon())
        return b->valueForUndefinedKey(key);
    return Element::valueForUndefinedKey(key);
}

void Tail::setValueForUndefinedKey(const Value& value, QStringView key)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setValueForKey(value, key);
    else
        Element::setValueForUndefinedKey(value, key);
}
