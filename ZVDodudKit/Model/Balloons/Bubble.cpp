#include <ZVDodudKit/Model/Balloons/Bubble.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Graphics/Color.h>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

constexpr char16_t TypeKey[] = u"type";
constexpr char16_t VarietyKey[] = u"variety";
constexpr char16_t MasterKey[] = u"master";
constexpr char16_t CurvatureKey[] = u"curvature";
constexpr char16_t TailEditedKey[] = u"isTailEdited";

std::shared_ptr<ZVBezierPath> clockwise(std::shared_ptr<ZVBezierPath> path)
{
    if (path && !path->isEmpty() && !ZVGraphicsKit::isClockwise(*path))
        return path->bezierPathByReversingPath();
    return path;
}

}  // namespace

Bubble::Bubble() = default;

Bubble::Bubble(Size size, std::int32_t type, const std::shared_ptr<Balloon>& balloon)
    : TextElement(size, balloon ? balloon->styleDef() : nullptr),
      _type(type),
      _variety(Balloon::defaultVarietyForType(type)),
      _balloon(balloon)
{
}

// Blur and the flips are copied with the other adjustments: a pasted, duplicated or
// pictured bubble must look like its source.
Bubble::Bubble(const Bubble& other)
    : TextElement(other),
      _type(other._type),
      _variety(other._variety),
      _balloon(other._balloon),
      _curvature(other._curvature ? std::make_shared<PathNode>(*other._curvature) : nullptr),
      _isTailEdited(other._isTailEdited),
      _flippedVerticalAxis(other._flippedVerticalAxis),
      _flippedHorizontalAxis(other._flippedHorizontalAxis),
      _blur(other._blur),
      _brightness(other._brightness),
      _saturation(other._saturation),
      _contrast(other._contrast),
      _exposure(other._exposure),
      _sharpness(other._sharpness)
{
}

Bubble::~Bubble() = default;

const platform::ClassInfo& Bubble::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<Bubble, TextElement>("Bubble")
            .property(
                "type", [](const Bubble& b) { return Value(b.type()); },
                [](Bubble& b, const Value& v) { b.setType(v.toInt()); })
            .property(
                "variety", [](const Bubble& b) { return Value(b.variety()); },
                [](Bubble& b, const Value& v) { b.setVariety(v.toFloat()); })
            .property(
                "balloonType", [](const Bubble& b) { return Value(b.type()); },
                [](Bubble& b, const Value& v) { b.setBalloonType(v.toInt()); })
            .property(
                "flippedVerticalAxis", [](const Bubble& b) { return Value(b.flippedVerticalAxis()); },
                [](Bubble& b, const Value& v) { b.setFlippedVerticalAxis(v.toBool()); })
            .property(
                "flippedHorizontalAxis", [](const Bubble& b) { return Value(b.flippedHorizontalAxis()); },
                [](Bubble& b, const Value& v) { b.setFlippedHorizontalAxis(v.toBool()); })
            .property(
                "blur", [](const Bubble& b) { return Value(b.blur()); },
                [](Bubble& b, const Value& v) { b.setBlur(v.toFloat()); })
            .property(
                "brightness", [](const Bubble& b) { return Value(b.brightness()); },
                [](Bubble& b, const Value& v) { b.setBrightness(v.toFloat()); })
            .property(
                "saturation", [](const Bubble& b) { return Value(b.saturation()); },
                [](Bubble& b, const Value& v) { b.setSaturation(v.toFloat()); })
            .property(
                "contrast", [](const Bubble& b) { return Value(b.contrast()); },
                [](Bubble& b, const Value& v) { b.setContrast(v.toFloat()); })
            .property(
                "exposure", [](const Bubble& b) { return Value(b.exposure()); },
                [](Bubble& b, const Value& v) { b.setExposure(v.toFloat()); })
            .property(
                "curvature",
                [](const Bubble& b) {
                    return b.curvature() ? Value(std::const_pointer_cast<PathNode>(b.curvature())) : Value();
                },
                [](Bubble& b, const Value& v) { b.setCurvature(std::dynamic_pointer_cast<PathNode>(v.toObject())); })
            .property(
                "isTailEdited", [](const Bubble& b) { return Value(b.isTailEdited()); },
                [](Bubble& b, const Value& v) { b.setTailIsEdited(v.toBool()); })
            .property(
                "tailIsEdited", [](const Bubble& b) { return Value(b.isTailEdited()); },
                [](Bubble& b, const Value& v) { b.setTailIsEdited(v.toBool()); })
            .property(
                "autocurve", [](const Bubble& b) { return Value(b.autocurve()); },
                [](Bubble& b, const Value& v) { b.setAutocurve(v.toBool()); })
            .property(
                "sharpness", [](const Bubble& b) { return Value(b.sharpness()); },
                [](Bubble& b, const Value& v) { b.setSharpness(v.toFloat()); })
            .build();
    return info;
}

void Bubble::encodeWithCoder(platform::Coder& coder) const
{
    TextElement::encodeWithCoder(coder);
    if (const std::shared_ptr<Balloon> b = balloon())
        coder.encodeConditionalObject(b, MasterKey);
    coder.encodeInt32(_type, TypeKey);
    coder.encodeFloat(_variety, VarietyKey);
    if (_curvature)
        coder.encodeObject(Value(std::const_pointer_cast<PathNode>(_curvature)), CurvatureKey);
    coder.encodeBool(_isTailEdited, TailEditedKey);
}

bool Bubble::initWithCoder(platform::Coder& coder)
{
    if (!TextElement::initWithCoder(coder))
        return false;
    _balloon = coder.decodeObjectOfClass<Balloon>(MasterKey);
    _type = coder.decodeInt32ForKey(TypeKey);
    _variety = coder.containsValueForKey(VarietyKey) ? coder.decodeFloatForKey(VarietyKey)
                                                      : Balloon::defaultVarietyForType(_type);
    if (coder.containsValueForKey(CurvatureKey))
        if (std::shared_ptr<PathNode> node = coder.decodeObjectOfClass<PathNode>(CurvatureKey))
            _curvature = std::make_shared<PathNode>(*node);
    _isTailEdited = coder.containsValueForKey(TailEditedKey) && coder.decodeBoolForKey(TailEditedKey);
    return true;
}

QString Bubble::description() const
{
    return QStringLiteral("class: %1 address: <%2> rc: %3 type: '%4' primary: %5 center: %6 size: %7 plain text: %8")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), QString::number(weak_from_this().use_count()),
             Balloon::nameForBubbleType(_type), isPrimary() ? QStringLiteral("YES") : QStringLiteral("NO"),
             platform::NSStringFromPoint(center()), platform::NSStringFromSize(size()), string().string());
}

QStringList Bubble::requiredStyleFragments()
{
    return {ZVDodudModel::FragmentFont, ZVDodudModel::FragmentText, ZVDodudModel::FragmentImage};
}

void Bubble::adjustDefaultValuesInStyle(StyleDef& style)
{
    style.changeValue(Value(QStringLiteral("None")), StyleImageFilterID);
    style.changeValue(Value(false), StyleImageInvert);
    style.changeValue(Value(false), StyleImageColorize);
    style.changeValue(platform::Color::colorWithCalibratedRed(0, 0, 1, 1).toValue(), StyleImageColor);
}

QStringList Bubble::otherUndoableProperties()
{
    return TextElement::otherUndoableProperties()
           + QStringList{QStringLiteral("flippedVerticalAxis"), QStringLiteral("flippedHorizontalAxis"),
                         QStringLiteral("brightness"), QStringLiteral("contrast"), QStringLiteral("exposure"),
                         QStringLiteral("saturation"), QStringLiteral("sharpness"), QStringLiteral("type"),
                         QStringLiteral("variety"), QString::fromUtf16(CurvatureKey),
                         QString::fromUtf16(TailEditedKey), QStringLiteral("tailIsEdited")};
}

bool Bubble::isPrimary() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b && b->isPrimaryBubble(*this);
}

// --- Type and variety

void Bubble::setType(std::int32_t type)
{
    changeValueForKey(u"balloonType", [&] { _type = type; });
}

void Bubble::setVariety(float variety)
{
    changeValueForKey(u"balloonVariety", [&] { _variety = variety; });
}

void Bubble::setBalloonType(std::int32_t type)
{
    const std::shared_ptr<Balloon> b = balloon();
    if (b && isPrimary())
        b->changeType(type);
    else
        changeType(type);
}

void Bubble::changeType(std::int32_t type)
{
    if (type == _type)
        return;
    const std::shared_ptr<Balloon> b = balloon();
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    setType(type);
    setVariety(Balloon::defaultVarietyForType(type));
    if (b) {
        if (isPrimary())
            for (const std::shared_ptr<Tail>& tail : b->tails())
                tail->setIsThoughtTail(type == kBalloonTypeThought);
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

// --- Outlines

std::shared_ptr<ZVBezierPath> Bubble::transformPath(const ZVBezierPath* path, float margin, bool rotate) const
{
    auto q = path ? std::static_pointer_cast<ZVBezierPath>(path->copy()) : ZVBezierPath::bezierPath();
    const double box = 100 + 2 * double(margin);
    q->transformUsingAffineTransform(ZVAffineTransform::transformToScaleXBy(float(width() / box), float(height() / box),
                                                                            Point(0, 0)));
    const Rect bounds = path ? q->bounds() : platform::RectZero;
    ZVAffineTransform move;
    move.translateXBy(center().x - bounds.midX(), center().y - bounds.midY());
    q->transformUsingAffineTransform(move);
    if (rotate)
        if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
            q->transformUsingAffineTransform(*rotation);
    q->setMiterLimit(kTFMiterLimit);
    return q;
}

std::shared_ptr<ZVBezierPath> Bubble::internalOutlinePath(bool rotated, std::int32_t type) const
{
    if (type > kBalloonTypeTV || type < 0) {
        ZV_ERROR(QStringLiteral("internal error: type = %1").arg(_type));
        return nullptr;
    }
    const std::shared_ptr<ZVBezierPath> generated = generatorPathForType(type, _variety);
    return transformPath(generated.get(), 0, rotated);
}

std::shared_ptr<ZVBezierPath> Bubble::outlinePath() const
{
    return internalOutlinePath(false, _type);
}

std::shared_ptr<ZVBezierPath> Bubble::rotatedOutlinePath() const
{
    return internalOutlinePath(true, _type);
}

std::shared_ptr<ZVBezierPath> Bubble::textOutline() const
{
    std::int32_t shape = kBalloonTypeSpeech;
    float variety = 0;
    float margin = 0;
    switch (_type) {
    case kBalloonTypeSpeech:
    case kBalloonTypeWhisper: variety = _variety; break;
    case kBalloonTypeThought: margin = 10 - 8 * _variety; break;
    case kBalloonTypeRough: margin = 5; break;
    case kBalloonTypeExclaim:
    case kBalloonTypeExclaim2:
    case kBalloonTypeRough2:
    case kBalloonTypeBuzz:
    case kBalloonTypeSpace: margin = 10; break;
    case kBalloonTypeRoundedSquare:
    case kBalloonTypeSquare:
    case kBalloonTypeTV:
        shape = _type;
        variety = _variety;
        break;
    default: ZV_WARN(QStringLiteral("Unexpected balloon type : %1").arg(_type)); return nullptr;
    }
    const std::shared_ptr<ZVBezierPath> generated = generatorPathForType(shape, variety);
    return transformPath(generated.get(), margin, true);
}

std::shared_ptr<ZVBezierPath> Bubble::pathAsType(std::int32_t type, std::int32_t tailType, bool merge) const
{
    std::shared_ptr<ZVBezierPath> path = clockwise(internalOutlinePath(true, type));
    if (!path)
        return ZVBezierPath::bezierPath();
    const std::shared_ptr<Balloon> b = balloon();
    if (b && isPrimary()) {
        for (const std::shared_ptr<Tail>& tail : b->tails())
            if (const std::shared_ptr<ZVBezierPath> outline = clockwise(tail->outlinePath()))
                path->appendBezierPath(*outline);
    } else if (b) {
        addConnectingTailAtPoint(b->tailOriginForBubble(*this), *path, type, tailType, merge);
    }
    return path;
}

bool Bubble::extensionContainsPoint(Point point) const
{
    const std::shared_ptr<Balloon> b = balloon();
    if (!b || isPrimary())
        return false;
    return pathAsType(kBalloonTypeSpeech, b->tailType(), false)->containsPoint(point);
}

// --- Fitting and geometry

bool Bubble::resizeToFitLayout()
{
    const bool grew = TextElement::resizeToFitLayout();
    if (grew)
        if (const std::shared_ptr<Balloon> b = balloon())
            b->updateGeometryFromSubcomponents();
    return grew;
}

bool Bubble::shouldKeepCenteredWhenEditing() const
{
    return shouldClip() && panel() != nullptr;
}

void Bubble::moveToPoint(Point point, bool withSubElements, bool updateBalloon)
{
    const std::shared_ptr<Balloon> b = updateBalloon ? balloon() : nullptr;
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    const Point before = center();
    TextElement::moveToPoint(point, withSubElements);
    if (withSubElements) {
        if (_isTailEdited && _curvature) {
            auto node = std::make_shared<PathNode>(*_curvature);
            node->offsetByDelta(Point(center().x - before.x, center().y - before.y));
            setCurvature(node);
        } else {
            resetControlPoints();
        }
    }
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

void Bubble::moveToPoint(Point point, bool withSubElements)
{
    const std::shared_ptr<Balloon> b = balloon();
    if (!b) {
        TextElement::moveToPoint(point, withSubElements);
        return;
    }
    b->beginTransaction(kHVElementTransactionExtent);
    moveToPoint(point, withSubElements, false);
    b->updateTails();
    b->endTransaction();
}

void Bubble::resizeToSize(Size size, bool withSubElements)
{
    const std::shared_ptr<Balloon> b = balloon();
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    TextElement::resizeToSize(size, withSubElements);
    if (!_isTailEdited)
        resetControlPoints();
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

// --- Picture adjustments

void Bubble::setFlippedVerticalAxis(bool flipped)
{
    changeValueForKey(u"flippedVerticalAxis", [&] { _flippedVerticalAxis = flipped; });
}

void Bubble::setFlippedHorizontalAxis(bool flipped)
{
    changeValueForKey(u"flippedHorizontalAxis", [&] { _flippedHorizontalAxis = flipped; });
}

void Bubble::setBlur(float blur)
{
    if (blur != _blur)
        changeValueForKey(u"blur", [&] { _blur = blur; });
}

void Bubble::setBrightness(float value)
{
    if (value != _brightness)
        changeValueForKey(u"brightness", [&] { _brightness = value; });
}

void Bubble::setSaturation(float value)
{
    if (value != _saturation)
        changeValueForKey(u"saturation", [&] { _saturation = value; });
}

void Bubble::setContrast(float value)
{
    if (value != _contrast)
        changeValueForKey(u"contrast", [&] { _contrast = value; });
}

void Bubble::setExposure(float value)
{
    if (value != _exposure)
        changeValueForKey(u"exposure", [&] { _exposure = value; });
}

void Bubble::setSharpness(float value)
{
    if (value != _sharpness)
        changeValueForKey(u"sharpness", [&] { _sharpness = value; });
}

void Bubble::reset()
{
    setBrightness(0);
    setSaturation(1);
    setContrast(1);
    setExposure(0);
    setSharpness(0);
}

// --- Asked of the balloon

std::shared_ptr<Element> Bubble::mainElement() const
{
    return balloon();
}

std::shared_ptr<Page> Bubble::page() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b ? b->page() : nullptr;
}

std::shared_ptr<Panel> Bubble::panel() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b ? b->panel() : nullptr;
}

void Bubble::setPanel(const std::shared_ptr<Panel>& panel)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setPanel(panel);
}

bool Bubble::locked() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b && b->locked();
}

void Bubble::setLocked(bool locked)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setLocked(locked);
}

bool Bubble::shouldClip() const
{
    const std::shared_ptr<Balloon> b = balloon();
    return b && b->shouldClip();
}

void Bubble::setShouldClip(bool shouldClip)
{
    if (const std::shared_ptr<Balloon> b = balloon())
        b->setShouldClip(shouldClip);
}

// --- Style keys

bool Bubble::isOwnStyleKey(QStringView key)
{
    return key.startsWith(u"font") || key.startsWith(u"text") || key.startsWith(u"image");
}

Value Bubble::valueForUndefinedKey(QStringView key) const
{
    if (isOwnStyleKey(key)) {
        const auto it = styleOverrides().constFind(key.toString());
        if (it != styleOverrides().cend())
            return it.value();
    }
    if (const std::shared_ptr<Balloon> b = balloon())
        return b->valueForUndefinedKey(key);
    return TextElement::valueForUndefinedKey(key);
}

void Bubble::setValueForUndefinedKey(const Value& value, QStringView key)
{
    const std::shared_ptr<Balloon> b = balloon();
    if (!isOwnStyleKey(key) && b) {
        b->setValueForKey(value, key);
        return;
    }
    TextElement::setValueForUndefinedKey(value, key);
}

void Bubble::removeOverrideForKey(const QString& key)
{
    if (!hasOverrideForKey(key))
        return;
    // None drops the override.
    _doSetValue(Value(), key);
}

void Bubble::_setValueForFontKey(const Value& value, QStringView key)
{
    TextElement::_setValueForFontKey(value, key);
    if (const std::shared_ptr<Balloon> b = balloon(); b && isPrimary())
        b->_doSetValue(value, key);
}

void Bubble::keyPathChangedFromValue(const QString& keyPath, const Value& oldValue, const Value& newValue)
{
    if (keyPath == u"curvature")
        return;
    if (keyPath == u"panel")
        setNeedsRelayout();
    TextElement::keyPathChangedFromValue(keyPath, oldValue, newValue);
}
