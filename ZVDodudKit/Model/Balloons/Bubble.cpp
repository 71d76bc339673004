/*
 * Models one bubble of a balloon: a text element with an outline, an optional picture and, through
 * the balloon, tails. Type and variety pick a generator outline, which is scaled to the bubble's
 * size, centred, turned and then joined with the tails. Changes to shape or place run inside a
 * balloon transaction that ends by bringing the balloon's geometry or tails up to date. The
 * picture and its adjustments live in a helper that points back to the bubble and must be present
 * at all times. Panel, lock, clipping and most style keys are asked of the balloon, so the code
 * has to cope with a bubble that has none.
 */
#include <ZVDodudKit/Model/Balloons/Bubble.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathBoolean.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// These names are stored in documents, so changing one makes existing files lose that value. The
// curvature and tail keys also serve as property names in otherUndoableProperties and must match
// those in staticClassInfo.
constexpr char16_t TypeKey[] = u"type";
constexpr char16_t VarietyKey[] = u"variety";
constexpr char16_t MasterKey[] = u"master";
constexpr char16_t CurvatureKey[] = u"curvature";
constexpr char16_t TailEditedKey[] = u"isTailEdited";
constexpr char16_t ImageInfoKey[] = u"imageInfo";

// A picture state owned by the bubble, with neutral adjustments.
std::shared_ptr<ImageHelper> newImageHelper(Element* owner)
{
    // Blur and the flips are not set here and keep the helper's own defaults.
    auto helper = std::make_shared<ImageHelper>();
    helper->setElement(owner);
    helper->setBrightness(ImageHelper::NeutralBrightness);
    helper->setSaturation(ImageHelper::NeutralSaturation);
    helper->setContrast(ImageHelper::NeutralContrast);
    helper->setExposure(ImageHelper::NeutralExposure);
    helper->setSharpness(ImageHelper::NeutralSharpness);
    return helper;
}

// Gives outline and tails one direction before they are put into a single path. Under the non-zero
// winding rule, overlapping parts that run opposite ways would cancel out and leave a hole. A null
// or empty path passes through unchanged.
std::shared_ptr<ZVBezierPath> clockwise(std::shared_ptr<ZVBezierPath> path)
{
    if (path && !path->isEmpty() && !ZVGraphicsKit::isClockwise(*path))
        return path->bezierPathByReversingPath();
    return path;
}

}  // namespace

// The helper exists from construction on, so the accessors below use it without a null check.
Bubble::Bubble() : _imageHelper(newImageHelper(this)) {}

// Without a balloon the text element starts with no style. The variety is the default of the type,
// as it is again after changeType.
Bubble::Bubble(Size size, std::int32_t type, const std::shared_ptr<Balloon>& balloon)
    : TextElement(size, balloon ? balloon->styleDef() : nullptr),
      _type(type),
      _variety(Balloon::defaultVarietyForType(type)),
      _balloon(balloon),
      _imageHelper(newImageHelper(this))
{
}

// The copy's picture state is its own, with the same picture. Blur and the flips are
// copied with the other adjustments: a pasted, duplicated or pictured bubble must look
// like its source.
Bubble::Bubble(const Bubble& other)
    : TextElement(other),
      _type(other._type),
      _variety(other._variety),
      _balloon(other._balloon),
      _curvature(other._curvature ? std::make_shared<PathNode>(*other._curvature) : nullptr),
      _isTailEdited(other._isTailEdited),
      _imageHelper(newImageHelper(this))
{
    // The values go straight to the new helper, not through the bubble's setters, so building a
    // copy announces no changes.
    const ImageHelper& source = *other._imageHelper;
    _imageHelper->setImageHandle(source.imageHandle());
    _imageHelper->setBrightness(source.brightness());
    _imageHelper->setContrast(source.contrast());
    _imageHelper->setExposure(source.exposure());
    _imageHelper->setSaturation(source.saturation());
    _imageHelper->setSharpness(source.sharpness());
    _imageHelper->setBlur(source.blur());
    _imageHelper->setFlippedVerticalAxis(source.flippedVerticalAxis());
    _imageHelper->setFlippedHorizontalAxis(source.flippedHorizontalAxis());
}

Bubble::~Bubble()
{
    // The helper is shared and may outlive the bubble if someone else holds it, so its pointer
    // back must not be left dangling.
    _imageHelper->setElement(nullptr);
}

// Publishes the properties by name, built once on first use. "type" and "variety" store just their
// own value, while "balloonType" takes the full route that also resets the variety and updates the
// tails. "isTailEdited" and "tailIsEdited" are two names for the same flag. "isImage" has no
// setter because it follows from the picture handle.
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
                    // Hands out the bubble's own node, not a copy, or an empty value if there is
                    // none. On the way in, an object that is not a PathNode arrives at
                    // setCurvature as null.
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
            .property("imageHandle", &Bubble::imageHandle, &Bubble::setImageHandle)
            .property("isImage", [](const Bubble& b) { return Value(b.isImage()); }, nullptr)
            .build();
    return info;
}

void Bubble::encodeWithCoder(platform::Coder& coder) const
{
    TextElement::encodeWithCoder(coder);
    coder.encodeObject(Value(_imageHelper), ImageInfoKey);
    // The balloon is written as a conditional reference, not as an object the bubble owns. A
    // bubble without a balloon writes no such key, nor does one without curvature write its own.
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
    // A bubble stored without a picture state keeps its empty one.
    if (std::shared_ptr<ImageHelper> helper =
            ZVDodudModel::decodeOptionalObject<ImageHelper>(coder, ImageInfoKey, "picture state"))
        setImageHelper(helper);
    _balloon = coder.decodeObjectOfClass<Balloon>(MasterKey);
    // Stored directly, so decoding announces no changes. The type has to be read before the
    // variety, whose fallback is the default for that type.
    _type = coder.decodeInt32ForKey(TypeKey);
    _variety = coder.containsValueForKey(VarietyKey) ? coder.decodeFloatForKey(VarietyKey)
                                                      : Balloon::defaultVarietyForType(_type);
    // The bubble keeps a copy of the decoded node, so it shares it with no other reader of the
    // archive.
    if (coder.containsValueForKey(CurvatureKey))
        if (std::shared_ptr<PathNode> node = coder.decodeObjectOfClass<PathNode>(CurvatureKey))
            _curvature = std::make_shared<PathNode>(*node);
    // A missing key means the tail was not edited by hand.
    _isTailEdited = coder.containsValueForKey(TailEditedKey) && coder.decodeBoolForKey(TailEditedKey);
    return true;
}

QString Bubble::description() const
{
    // The values go in through one arg call, which replaces the markers in a single pass. With
    // chained calls, a "%1" typed in the bubble's text could be taken for a marker.
    return QStringLiteral("class: %1 address: <%2> rc: %3 type: '%4' primary: %5 center: %6 size: %7 plain text: %8")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), QString::number(weak_from_this().use_count()),
             Balloon::nameForBubbleType(_type), isPrimary() ? QStringLiteral("YES") : QStringLiteral("NO"),
             platform::NSStringFromPoint(center()), platform::NSStringFromSize(size()), string().string());
}

QStringList Bubble::requiredStyleFragments()
{
    return {ZVDodudModel::FragmentFont, ZVDodudModel::FragmentText, ZVDodudModel::FragmentImage};
}

// Sets the picture part of a new style to neutral: no filter, no inversion, no colouring, with
// blue as the stored colour.
void Bubble::adjustDefaultValuesInStyle(StyleDef& style)
{
    style.changeValue(Value(QStringLiteral("None")), StyleImageFilterID);
    style.changeValue(Value(false), StyleImageInvert);
    style.changeValue(Value(false), StyleImageColorize);
    style.changeValue(platform::Color::colorWithCalibratedRed(0, 0, 1, 1).toValue(), StyleImageColor);
}

QStringList Bubble::otherUndoableProperties()
{
    // Lists "type" and "variety", not "balloonType": writing a value back through the latter would
    // reset the variety to the type's default.
    return TextElement::otherUndoableProperties()
           + QStringList{QStringLiteral("flippedVerticalAxis"), QStringLiteral("flippedHorizontalAxis"),
                         QStringLiteral("brightness"), QStringLiteral("contrast"), QStringLiteral("exposure"),
                         QStringLiteral("imageHandle"), QStringLiteral("saturation"), QStringLiteral("sharpness"),
                         QStringLiteral("type"),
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
    // Stores the type and announces it under "balloonType". The variety, the tails and the
    // geometry are left to changeType.
    changeValueForKey(u"balloonType", [&] { _type = type; });
}

void Bubble::setVariety(float variety)
{
    changeValueForKey(u"balloonVariety", [&] { _variety = variety; });
}

// Changing the primary bubble is a matter for the whole balloon, so the request goes there.
// Another bubble, or one without a balloon, changes by itself.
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
    // Choosing the current type again keeps a variety the user has set, which the code below would
    // reset.
    if (type == _type)
        return;
    const std::shared_ptr<Balloon> b = balloon();
    // Groups the type, variety, tail and geometry changes into one transaction. An exit added
    // below must still reach endTransaction.
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    setType(type);
    setVariety(Balloon::defaultVarietyForType(type));
    if (b) {
        // Tails belong to the primary bubble; the others get a connecting tail computed in
        // pathAsType. The tails switch style before the geometry is updated, so that it is worked
        // out from their new form.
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
    // Copied first, because the generator path may be shared by other bubbles and by drawing
    // threads. A null path becomes an empty one.
    auto q = path ? std::static_pointer_cast<ZVBezierPath>(path->copy()) : ZVBezierPath::bezierPath();
    // The margin is in generator units and is added on both sides, so it shrinks the result. With
    // margin 10 the box is 120: a width of 240 gives a scale of 2, and an outline 100 wide comes
    // out 200 wide, 20 short on each side.
    const double box = 100 + 2 * double(margin);
    q->transformUsingAffineTransform(ZVAffineTransform::transformToScaleXBy(float(width() / box), float(height() / box),
                                                                            Point(0, 0)));
    // Irregular outlines are not exactly centred on the origin, so the middle of the scaled bounds
    // is what gets moved to the bubble's centre. Scaling has to come first, as it works about the
    // origin and would shift a path already in place.
    const Rect bounds = path ? q->bounds() : platform::RectZero;
    ZVAffineTransform move;
    move.translateXBy(center().x - bounds.midX(), center().y - bounds.midY());
    q->transformUsingAffineTransform(move);
    // Turned last, once the outline is in place, since the bounds of a turned path would have a
    // different middle.
    if (rotate)
        if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
            q->transformUsingAffineTransform(*rotation);
    q->setMiterLimit(kTFMiterLimit);
    return q;
}

// Takes the type as an argument so that a caller can ask for another shape, but uses the bubble's
// own variety. A type out of range gives null here, although the generator would answer with a
// speech outline, so callers must check the result.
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

// Finds the region the text may fill. Speech, whisper, the two squares and TV use their own
// outline without a margin. The irregular kinds use a plain ellipse, reduced by a margin and then
// cut with the real outline. An unknown type gives null.
std::shared_ptr<ZVBezierPath> Bubble::textOutline() const
{
    std::int32_t shape = kBalloonTypeSpeech;
    float variety = 0;
    float margin = 0;
    switch (_type) {
    case kBalloonTypeSpeech:
    case kBalloonTypeWhisper: variety = _variety; break;
    // Thought outlines have a larger base radius as the variety rises, so the ellipse needs less
    // margin: 10 at variety 0, 6 at 0.5 and 2 at 1.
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
    // A margin of 10 leaves the ellipse at 100/120 of the bubble's size, about 83 percent.
    std::shared_ptr<ZVBezierPath> region = transformPath(generated.get(), margin, true);
    if (margin > 0) {
        // The ellipse keeps the text off a burst's spikes and a cloud's scallops on the
        // whole, but their inner points still reach into it: the text keeps inside both.
        if (const std::shared_ptr<ZVBezierPath> outline = internalOutlinePath(true, _type)) {
            const std::shared_ptr<ZVBezierPath> both =
                ZVGraphicsKit::bezierPathWithBooleanOperation(region, ZVBooleanOperationIntersection, outline);
            // If the intersection fails or is empty, the ellipse stays, so the text still has a
            // region.
            if (both && !both->isEmpty())
                region = both;
        }
    }
    return region;
}

// Builds the turned outline together with its tails. The primary bubble gets the balloon's tails
// appended as separate subpaths, and forBounds picks their variant for bounds. Another bubble gets
// the tail that connects it to the point the balloon names, and merge applies just there. Without
// a balloon the outline stands alone.
std::shared_ptr<ZVBezierPath> Bubble::pathAsType(std::int32_t type, std::int32_t tailType, bool merge, bool forBounds) const
{
    std::shared_ptr<ZVBezierPath> path = clockwise(internalOutlinePath(true, type));
    // An invalid type gives an empty path, not null, so callers can use the result directly.
    if (!path)
        return ZVBezierPath::bezierPath();
    const std::shared_ptr<Balloon> b = balloon();
    if (b && isPrimary()) {
        for (const std::shared_ptr<Tail>& tail : b->tails())
            if (const std::shared_ptr<ZVBezierPath> outline =
                    clockwise(forBounds ? tail->outlinePathForBounds() : tail->outlinePath()))
                path->appendBezierPath(*outline);
    } else if (b) {
        addConnectingTailAtPoint(b->tailOriginForBubble(*this), *path, type, tailType, merge);
    }
    return path;
}

bool Bubble::extensionContainsPoint(Point point) const
{
    // Tests the body and the connecting tail together, with the body taken as a speech shape
    // whatever the bubble's type. The primary bubble has no connecting tail, so it answers false.
    const std::shared_ptr<Balloon> b = balloon();
    if (!b || isPrimary())
        return false;
    return pathAsType(kBalloonTypeSpeech, b->tailType(), false)->containsPoint(point);
}

// --- Fitting and geometry

bool Bubble::resizeToFitLayout()
{
    const bool grew = TextElement::resizeToFitLayout();
    // The balloon is updated just when the bubble grew; if the text already fitted, its geometry
    // still holds.
    if (grew)
        if (const std::shared_ptr<Balloon> b = balloon())
            b->updateGeometryFromSubcomponents();
    return grew;
}

bool Bubble::shouldKeepCenteredWhenEditing() const
{
    return shouldClip() && panel() != nullptr;
}

// With updateBalloon the move runs in a transaction and refreshes the balloon's geometry. Without
// it the bubble moves alone, and the caller has to update the balloon, as the shorter overload
// does.
void Bubble::moveToPoint(Point point, bool withSubElements, bool updateBalloon)
{
    const std::shared_ptr<Balloon> b = updateBalloon ? balloon() : nullptr;
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    // Taken before the move, because the shift of the tail's curvature is the difference between
    // the two centres. From (100, 100) to (110, 95), the node shifts by (10, -5).
    const Point before = center();
    TextElement::moveToPoint(point, withSubElements);
    if (withSubElements) {
        if (_isTailEdited && _curvature) {
            // A copy is shifted and then set, so the old node stays intact as the previous value.
            // A tail not edited by hand has its control points worked out afresh.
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
    // A bubble without a balloon has no tail to follow it, so the plain element move is enough.
    if (!b) {
        TextElement::moveToPoint(point, withSubElements);
        return;
    }
    b->beginTransaction(kHVElementTransactionExtent);
    // Passes false because this method already holds the transaction. Afterwards just the tails
    // are updated, not the balloon's whole geometry.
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
    // Control points the user has set survive a resize; the others are worked out again for the
    // new size.
    if (!_isTailEdited)
        resetControlPoints();
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

void Bubble::rotateByDegrees(float degrees, bool withSubElements, bool updateBalloon)
{
    const std::shared_ptr<Balloon> b = updateBalloon ? balloon() : nullptr;
    if (b)
        b->beginTransaction(kHVElementTransactionExtent);
    // Leaves the curvature node alone; the balloon's geometry is refreshed inside the same
    // transaction when asked for.
    TextElement::rotateByDegrees(degrees, withSubElements);
    if (b) {
        b->updateGeometryFromSubcomponents();
        b->endTransaction();
    }
}

// --- The picture

void Bubble::setImageHelper(const std::shared_ptr<ImageHelper>& helper)
{
    // Null is refused because the other methods use the helper unchecked. The old helper is
    // detached before the new one is attached, so that it no longer points to this bubble.
    if (!helper || helper == _imageHelper)
        return;
    _imageHelper->setElement(nullptr);
    _imageHelper = helper;
    _imageHelper->setElement(this);
}

std::shared_ptr<ImageHandle> Bubble::imageHandle() const
{
    return _imageHelper->imageHandle();
}

void Bubble::setImageHandle(const std::shared_ptr<ImageHandle>& handle)
{
    // isImage depends on the handle, so its change is announced around that of the handle, and
    // both cover the same store.
    changeValueForKey(u"isImage", [&] {
        changeValueForKey(u"imageHandle", [&] { _imageHelper->setImageHandle(handle); });
    });
}

std::shared_ptr<ZVImage> Bubble::image() const
{
    return _imageHelper->image();
}

QString Bubble::fileInfo() const
{
    return _imageHelper->fileInfo();
}

bool Bubble::isImage() const
{
    return _imageHelper->imageHandle() != nullptr;
}

// The bubble's own picture is compared first; the text element then checks the images it uses
// itself.
bool Bubble::isUsingImage(const ImageHandle& handle) const
{
    if (const std::shared_ptr<ImageHandle> own = imageHandle(); own && own->isEqual(handle))
        return true;
    return TextElement::isUsingImage(handle);
}

std::vector<std::shared_ptr<ImageHandle>> Bubble::imageHandles() const
{
    std::vector<std::shared_ptr<ImageHandle>> handles;
    // The bubble's own picture, if there is one, comes before those of the text element.
    if (std::shared_ptr<ImageHandle> own = imageHandle())
        handles.push_back(std::move(own));
    const auto rest = TextElement::imageHandles();
    handles.insert(handles.end(), rest.begin(), rest.end());
    return handles;
}

void Bubble::reconnectImagesFromDodud(Dodud& dodud)
{
    _imageHelper->reconnectImagesFromDodud(dodud);
    TextElement::reconnectImagesFromDodud(dodud);
}

void Bubble::dodudWillClose()
{
    // Unlike purge, this also detaches the helper from the bubble.
    _imageHelper->purge();
    _imageHelper->setElement(nullptr);
    TextElement::dodudWillClose();
}

void Bubble::purge()
{
    _imageHelper->purge();
    TextElement::purge();
}

void Bubble::drawImageWithContext(const DodudDrawingContext& context)
{
    const std::shared_ptr<ImageHandle> handle = imageHandle();
    const std::shared_ptr<ZVImage> picture = handle ? handle->image() : nullptr;
    platform::GraphicsContext* g = context.currentContext();
    const std::shared_ptr<ZVBezierPath> outline = outlinePath();
    // Returns before the graphics state is saved, so save and restore stay paired. The outline is
    // null for an invalid type.
    if (!picture || !g || !outline)
        return;
    platform::GraphicsContext::CurrentScope scope(g);
    g->saveGState();
    // The context is turned, not the path: the outline is the unturned one, so clip and picture
    // turn together.
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
        g->concatCTM(rotation->transformStruct());
    outline->addClip();
    // The picture fills the outline's bounds, keeping its proportions; the clip crops it.
    const Rect r = ZVFitRectInRect(Rect(Point(0, 0), picture->size()), outline->bounds(), true);
    // Mirrors about the middle of the picture: with the middle at x = 100, a point at 80 lands at
    // 120. This comes after the clip is set, so an irregular outline is not mirrored along with
    // the picture.
    if (flippedHorizontalAxis() || flippedVerticalAxis()) {
        g->translateCTM(r.midX(), r.midY());
        g->scaleCTM(flippedHorizontalAxis() ? -1 : 1, flippedVerticalAxis() ? -1 : 1);
        g->translateCTM(-r.midX(), -r.midY());
    }
    _imageHelper->drawImageInRect(r, context);
    g->restoreGState();
}

// --- Flips and adjustments

bool Bubble::flippedVerticalAxis() const
{
    return _imageHelper->flippedVerticalAxis();
}

void Bubble::setFlippedVerticalAxis(bool flipped)
{
    // Announced even if the flag already has this value, unlike the adjustments, which go through
    // setAdjustment.
    changeValueForKey(u"flippedVerticalAxis", [&] { _imageHelper->setFlippedVerticalAxis(flipped); });
}

bool Bubble::flippedHorizontalAxis() const
{
    return _imageHelper->flippedHorizontalAxis();
}

void Bubble::setFlippedHorizontalAxis(bool flipped)
{
    changeValueForKey(u"flippedHorizontalAxis", [&] { _imageHelper->setFlippedHorizontalAxis(flipped); });
}

// Shared by the blur, brightness, saturation, contrast, exposure and sharpness setters. The getter
// and setter passed in must belong to the same value, and the key must be its property name. An
// equal value is dropped, so it announces no change.
void Bubble::setAdjustment(QStringView key, float value, float (ImageHelper::*get)() const,
                           void (ImageHelper::*set)(float))
{
    if (value != ((*_imageHelper).*get)())
        changeValueForKey(key, [&] { ((*_imageHelper).*set)(value); });
}

float Bubble::blur() const
{
    return _imageHelper->blur();
}

void Bubble::setBlur(float blur)
{
    setAdjustment(u"blur", blur, &ImageHelper::blur, &ImageHelper::setBlur);
}

float Bubble::brightness() const
{
    return _imageHelper->brightness();
}

void Bubble::setBrightness(float value)
{
    setAdjustment(u"brightness", value, &ImageHelper::brightness, &ImageHelper::setBrightness);
}

float Bubble::saturation() const
{
    return _imageHelper->saturation();
}

void Bubble::setSaturation(float value)
{
    setAdjustment(u"saturation", value, &ImageHelper::saturation, &ImageHelper::setSaturation);
}

float Bubble::contrast() const
{
    return _imageHelper->contrast();
}

void Bubble::setContrast(float value)
{
    setAdjustment(u"contrast", value, &ImageHelper::contrast, &ImageHelper::setContrast);
}

float Bubble::exposure() const
{
    return _imageHelper->exposure();
}

void Bubble::setExposure(float value)
{
    setAdjustment(u"exposure", value, &ImageHelper::exposure, &ImageHelper::setExposure);
}

float Bubble::sharpness() const
{
    return _imageHelper->sharpness();
}

void Bubble::setSharpness(float value)
{
    setAdjustment(u"sharpness", value, &ImageHelper::sharpness, &ImageHelper::setSharpness);
}

// Blur and the flips are left as they are. Each value goes through its setter, so one that is
// already neutral announces nothing.
void Bubble::reset()
{
    setBrightness(ImageHelper::NeutralBrightness);
    setSaturation(ImageHelper::NeutralSaturation);
    setContrast(ImageHelper::NeutralContrast);
    setExposure(ImageHelper::NeutralExposure);
    setSharpness(ImageHelper::NeutralSharpness);
}

// --- Asked of the balloon

std::shared_ptr<Element> Bubble::mainElement() const
{
    return balloon();
}

std::shared_ptr<Page> Bubble::page() const
{
    // A bubble without a balloon belongs to no page, and likewise to no panel.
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
    // Without a balloon the call has no effect, as with setLocked and setShouldClip; the matching
    // getters then answer null or false.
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
    // Keys with these prefixes can be overridden on the bubble itself. With a balloon present,
    // other keys are the balloon's to keep.
    return key.startsWith(u"font") || key.startsWith(u"text") || key.startsWith(u"image");
}

Value Bubble::valueForUndefinedKey(QStringView key) const
{
    // The bubble's own override wins, then the balloon is asked. The text element's lookup is used
    // when there is no balloon.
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
    // A change to an image style alters how the picture is filtered, so the filtered picture has
    // to be made again.
    if (key.startsWith(u"image"))
        _imageHelper->setNeedsRefiltering(true);
    const std::shared_ptr<Balloon> b = balloon();
    // Keys that are not the bubble's own go to the balloon through its full setter, which also
    // reaches its declared properties.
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
    // The primary bubble passes its font on to the balloon. Through valueForUndefinedKey, bubbles
    // without an override of their own then pick it up.
    if (const std::shared_ptr<Balloon> b = balloon(); b && isPrimary())
        b->_doSetValue(value, key);
}

void Bubble::keyPathChangedFromValue(const QString& keyPath, const Value& oldValue, const Value& newValue)
{
    // Curvature shapes the tail and not the text, so this change goes no further.
    if (keyPath == u"curvature")
        return;
    // The text is laid out again for the new panel before the change is handed on.
    if (keyPath == u"panel")
        setNeedsRelayout();
    TextElement::keyPathChangedFromValue(keyPath, oldValue, newValue);
}
