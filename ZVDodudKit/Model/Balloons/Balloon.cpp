/*
 * Builds, edits, measures and draws a balloon made of parts: the first bubble in the element list
 * is the primary one, further bubbles follow it, and the tails start at its centre. The parts hold
 * the real positions. The balloon's own centre and size are derived from their outlines, so edits
 * to parts end in one of the geometry updates, which can be deferred and run once. Drawing and
 * precise hit testing share one merged outline, which is costly and so is kept under a key of
 * revisions. Style, font and text changes are passed down from the balloon to its parts.
 */
#include <ZVDodudKit/Model/Balloons/Balloon.h>

#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/MergedOutlineStore.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <Platform/Core/Bundle.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Type/ZVFontPortability.h>

#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/FontTraits.h>

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

constexpr char16_t TypeKey[] = u"type";
constexpr char16_t VarietyKey[] = u"variety";

const QString DefaultBalloonFontFamily = QStringLiteral("Lint McCree Intl BB");
constexpr double kDefaultBalloonFontSize = 10;

// One row per balloon type: the names, the variety a new balloon starts with, and the width its
// first bubble has before it is fitted to its text.
struct TypeInfo {
    const char* name;
    const char* displayName;
    float variety;
    double factoryWidth;
};

// A type's number is its row in the table, so the rows must stay in the order of the enum and
// kBalloonTypeTV must remain the last one. A negative or larger number gives null, and each caller
// then falls back to its own default.
const TypeInfo* typeInfo(std::int32_t type)
{
    static const TypeInfo table[] = {
        {"kBalloonTypeSpeech", "Speech", 0, 100},         {"kBalloonTypeThought", "Thought", 0.5f, 110},
        {"kBalloonTypeExclaim", "Exclaim", 0.1f, 110},    {"kBalloonTypeExclaim2", "Exclaim 2", 0.1f, 110},
        {"kBalloonTypeWhisper", "Whisper", 0, 100},       {"kBalloonTypeRough", "Rough", 0.5f, 110},
        {"kBalloonTypeRough2", "Rough 2", 0.5f, 110},     {"kBalloonTypeRoundedSquare", "Robot", 0.2f, 100},
        {"kBalloonTypeSquare", "Square", 0, 100},         {"kBalloonTypeBuzz", "Buzz", 0.8f, 100},
        {"kBalloonTypeSpace", "Space", 0, 110},           {"kBalloonTypeTV", "TV", 0, 100},
    };
    return type >= 0 && type <= kBalloonTypeTV ? &table[type] : nullptr;
}

// The merge of outlines, counted: it is the costly step of drawing a balloon. The same
// paths merged before (a copied balloon, a page drawn again after its purge) come from
// the store.
std::shared_ptr<ZVBezierPath> combine(const std::vector<std::shared_ptr<ZVBezierPath>>& paths, std::atomic<std::uint64_t>& count)
{
    return MergedOutlineStore::shared().combine(paths, &count);
}

ZVAffineTransform rotationAbout(float degrees, Point p)
{
    return ZVAffineTransform::transformToRotateByDegrees(degrees, p);
}

}  // namespace

// --- Creation

Balloon::Balloon() = default;

// The size stays 0 x 0 until parts are added and updateGeometryFromSubcomponents measures them.
Balloon::Balloon(std::int32_t type, std::shared_ptr<StyleDef> style)
    : Element(Size(0, 0), std::move(style)), _type(type), _variety(defaultVarietyForType(type))
{
}

// The cached outline, the merge count and the deferral state are not taken over; the copy begins
// with their defaults.
Balloon::Balloon(const Balloon& other) : Element(other), _type(other._type), _variety(other._variety) {}

// Parts are shared and can outlive the balloon, so their links back to it are cleared here.
Balloon::~Balloon()
{
    for (const std::shared_ptr<Element>& element : elements()) {
        if (auto bubble = std::dynamic_pointer_cast<Bubble>(element))
            bubble->setBalloon(nullptr);
        else if (auto tail = std::dynamic_pointer_cast<Tail>(element))
            tail->setBalloon(nullptr);
    }
}

// "type" and "variety" write just the balloon's own field, while "balloonType" and
// "balloonVariety" also push the value into every bubble. Swapping one for the other changes what
// happens to bubbles whose type differs from the balloon's.
const platform::ClassInfo& Balloon::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<Balloon, Element>("Balloon")
            .property(
                "type", [](const Balloon& b) { return Value(b.type()); },
                [](Balloon& b, const Value& v) { b.setType(v.toInt()); })
            .property(
                "variety", [](const Balloon& b) { return Value(b.variety()); },
                [](Balloon& b, const Value& v) { b.setVariety(v.toFloat()); })
            .property(
                "balloonType", [](const Balloon& b) { return Value(b.type()); },
                [](Balloon& b, const Value& v) { b.changeType(v.toInt()); })
            .property(
                "balloonVariety", [](const Balloon& b) { return Value(b.variety()); },
                [](Balloon& b, const Value& v) { b.changeVariety(v.toFloat()); })
            .property(
                "tailType", [](const Balloon& b) { return Value(b.tailType()); },
                [](Balloon& b, const Value& v) { b.setTailType(v.toInt()); })
            .property(
                "autocurve",
                [](const Balloon& b) {
                    // Parts that disagree, or a balloon without parts, read as a nil value rather
                    // than as false.
                    const std::optional<bool> common = b.autocurve();
                    return common ? Value(*common) : Value();
                },
                // Undo sets back what was read; a mixed balloon read as none.
                [](Balloon& b, const Value& v) {
                    if (!v.isNilOrNull())
                        b.setAutocurve(v.toBool());
                })
            .dependentKeys("tailType", {"balloon_tailType"})
            .build();
    return info;
}

std::shared_ptr<platform::Object> Balloon::copy() const
{
    std::shared_ptr<Balloon> copy = copyElement(*this);
    // The plain setters leave the copied bubbles alone, so a bubble whose type or variety differs
    // from its balloon's keeps it in the copy.
    copy->setType(_type);
    copy->setVariety(_variety);
    return copy;
}

void Balloon::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    coder.encodeInt32(_type, TypeKey);
}

// Fails when the base class fails or when no bubble was decoded, because much of the class takes
// its position and font from the first bubble.
bool Balloon::initWithCoder(platform::Coder& coder)
{
    if (!Element::initWithCoder(coder))
        return false;
    _type = coder.decodeInt32ForKey(TypeKey);
    // Without a stored variety the type decides: 0.5 for Thought, 0 for Speech. The type must
    // therefore be decoded first.
    _variety = coder.containsValueForKey(VarietyKey) ? coder.decodeFloatForKey(VarietyKey) : defaultVarietyForType(_type);
    if (bubbles().empty()) {
        ZV_WARN(QStringLiteral("Balloon with no bubble - ignoring it"));
        return false;
    }
    // Decoded parts still need their link to this balloon and its style, the same step addElement
    // does for a new part.
    for (const std::shared_ptr<Element>& element : elements())
        adoptPart(*element);
    return true;
}

QString Balloon::description() const
{
    return QStringLiteral("class: %1 address: <%2> rc: %3 type: '%4' center: %5 size: %6 elements: %7")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), QString::number(weak_from_this().use_count()),
             nameForBubbleType(_type), platform::NSStringFromPoint(center()), platform::NSStringFromSize(size()),
             QString::number(elements().size()));
}

// Makes a balloon with one bubble and one tail. The bubble joins the balloon before its text is
// set, so it already has the balloon's style when the string is styled, laid out and measured.
std::shared_ptr<Balloon> Balloon::balloonWithTypeStyleAndAttributedText(std::int32_t type, std::shared_ptr<StyleDef> style,
                                                                        const platform::AttributedString& text)
{
    auto balloon = std::make_shared<Balloon>(type, std::move(style));
    // 50 is just a starting height; resizeToFitLayout replaces the size once the text has been
    // laid out.
    auto bubble = std::make_shared<Bubble>(Size(factoryWidthForType(type), 50), type, balloon);
    balloon->addElement(bubble);
    bubble->setString(text);
    bubble->updateStringFromStyle();
    bubble->relayoutText();
    bubble->resizeToFitLayout();
    // A bubble that came out taller than wide is turned on its side and fitted again. One fitted
    // to 60 x 90 is set to 90 x 60, the text is laid out in that width, and the size is then
    // fitted to the new layout.
    if (bubble->height() > bubble->width()) {
        bubble->resizeToSize(Size(bubble->height(), bubble->width()));
        bubble->relayoutText();
        bubble->resizeToFitLayout();
    }
    const Rect frame = bubble->frame();
    // The tail is created from the bubble's frame before the bubble is shifted, at the corner of
    // least x and greatest y.
    auto tail = std::make_shared<Tail>(Point(frame.minX(), frame.maxY()), balloon);
    balloon->addElement(tail);
    if (type == kBalloonTypeExclaim || type == kBalloonTypeExclaim2)
        tail->setTailType(kTailTypeJagged);
    // The shift by 10 comes after the tail was placed, so the tail's start must be read from the
    // new centre, and the control points are computed last, from the final start.
    bubble->setCenter(Point(bubble->center().x, bubble->center().y - 10));
    tail->setStartPoint(bubble->center());
    tail->resetControlPoints();
    // Gives the balloon its first real centre and size, taken from the finished parts.
    balloon->updateGeometryFromSubcomponents();
    return balloon;
}

std::shared_ptr<Balloon> Balloon::balloonWithTypeStyleAndText(std::int32_t type, std::shared_ptr<StyleDef> style,
                                                              const QString& text)
{
    return balloonWithTypeStyleAndAttributedText(type, std::move(style), platform::AttributedString(text));
}

// --- The type table

float Balloon::defaultVarietyForType(std::int32_t type)
{
    const TypeInfo* info = typeInfo(type);
    // An unknown type counts as having no variety.
    return info ? info->variety : 0;
}

QString Balloon::nameForBubbleType(std::int32_t type)
{
    const TypeInfo* info = typeInfo(type);
    return info ? QString::fromLatin1(info->name) : QStringLiteral("Invalid");
}

QString Balloon::localizedNameForBubbleType(std::int32_t type)
{
    const TypeInfo* info = typeInfo(type);
    // The display name is looked up in the main bundle's translations; an unknown type looks up
    // "Invalid" the same way.
    return platform::Bundle::mainBundle().localizedString(info ? QString::fromLatin1(info->displayName) : QStringLiteral("Invalid"));
}

double Balloon::factoryWidthForType(std::int32_t type)
{
    const TypeInfo* info = typeInfo(type);
    return info ? info->factoryWidth : 100;
}

// --- Class operations

QStringList Balloon::requiredStyleFragments()
{
    using namespace ZVDodudModel;
    return {FragmentComposite, FragmentStroke, FragmentShadow, FragmentFill,   FragmentTexture,
            FragmentFont,      FragmentText,   FragmentImage,  FragmentBalloon};
}

// Writes the balloon look into a style: a black stroke of width 2, a plain white fill, black text
// that is not underlined, and the default balloon font.
void Balloon::adjustDefaultValuesInStyle(StyleDef& style)
{
    using platform::Color;
    style.changeValue(Color::colorWithCalibratedWhite(0, 1).toValue(), StyleStrokeColor);
    style.changeValue(Value(2.0f), StyleStrokeWidth);
    style.changeValue(Value(true), StyleStrokeEnabled);
    style.changeValue(Value(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(1, 1, 1, 1))),
                      StyleFillGradient);
    platform::Font font = platform::FontManager::sharedFontManager().fontWithFamily(
        DefaultBalloonFontFamily, 0, platform::NormalFontWeight, kDefaultBalloonFontSize);
    // When the font family is not installed, the user's font of the same size takes its place, so
    // the style does not end up with a null font.
    if (font.isNull()) {
        ZV_WARN(QStringLiteral("Font: '%1' not available defaulting to system font").arg(DefaultBalloonFontFamily));
        font = zvUserFontOfSize(kDefaultBalloonFontSize);
    }
    style.changeValue(font.toValue(), StyleFontFont);
    style.changeValue(Color::colorWithCalibratedWhite(0, 1).toValue(), StyleFontColor);
    style.changeValue(Value(false), StyleFontUnderlined);
    style.changeValue(Value(std::int32_t(1)), StyleTextVerticalJustification);
}

QStringList Balloon::otherUndoableProperties()
{
    // "type" and "variety" are listed rather than "balloonType" and "balloonVariety", so setting
    // an old value back does not overwrite the types and varieties of the bubbles.
    return Element::otherUndoableProperties()
           + QStringList{QStringLiteral("autocurve"), QString::fromUtf16(TypeKey), QString::fromUtf16(VarietyKey)};
}

// --- Structure

std::vector<std::shared_ptr<Bubble>> Balloon::bubbles() const
{
    // The order is that of the element list, and the first entry is the primary bubble. The result
    // is a new vector that shares ownership, so a caller can change the element list while looping
    // over it.
    std::vector<std::shared_ptr<Bubble>> found;
    for (const std::shared_ptr<Element>& element : elements())
        if (auto bubble = std::dynamic_pointer_cast<Bubble>(element))
            found.push_back(bubble);
    return found;
}

std::vector<std::shared_ptr<Tail>> Balloon::tails() const
{
    std::vector<std::shared_ptr<Tail>> found;
    for (const std::shared_ptr<Element>& element : elements())
        if (auto tail = std::dynamic_pointer_cast<Tail>(element))
            found.push_back(tail);
    return found;
}

// Returns the first bubble in the list, or null with a warning when there is none. Code that can
// expect an empty balloon asks bubbles() instead and avoids the warning.
std::shared_ptr<Bubble> Balloon::primaryBubble() const
{
    for (const std::shared_ptr<Element>& element : elements())
        if (auto bubble = std::dynamic_pointer_cast<Bubble>(element))
            return bubble;
    ZV_WARN(QStringLiteral("Balloon with no bubble!"));
    return nullptr;
}

// Null has two meanings here: the bubble is the primary one, or it does not belong to this
// balloon.
std::shared_ptr<Bubble> Balloon::bubblePreceding(const Bubble& bubble) const
{
    std::shared_ptr<Bubble> previous;
    for (const std::shared_ptr<Bubble>& b : bubbles()) {
        if (b.get() == &bubble)
            return previous;
        previous = b;
    }
    return nullptr;
}

// Compares by identity with the first bubble found, and stops there; later bubbles are not looked
// at.
bool Balloon::isPrimaryBubble(const Bubble& bubble) const
{
    for (const std::shared_ptr<Element>& element : elements())
        if (auto b = std::dynamic_pointer_cast<Bubble>(element))
            return b.get() == &bubble;
    return false;
}

// The centre of the bubble before this one in the list, so each further bubble connects to its
// predecessor and not to the primary. For the primary bubble it is the origin (0, 0).
Point Balloon::tailOriginForBubble(const Bubble& bubble) const
{
    const std::shared_ptr<Bubble> previous = bubblePreceding(bubble);
    return previous ? previous->center() : Point();
}

// Places the new bubble diagonally off the last one by its own size. With the last centre at (100,
// 50) and a new bubble of 80 x 40 the result is (180, 90). An empty balloon gives the origin.
Point Balloon::bestLocationForNewBubble(const Bubble& bubble) const
{
    const std::vector<std::shared_ptr<Bubble>> all = bubbles();
    if (all.empty())
        return Point();
    const Point c = all.back()->center();
    return Point(c.x + bubble.width(), c.y + bubble.height());
}

// Links a bubble or tail to this balloon and puts it on the balloon's style. Elements of other
// classes are left as they are.
void Balloon::adoptPart(Element& element)
{
    const auto self = std::static_pointer_cast<Balloon>(selfElement());
    if (auto* bubble = dynamic_cast<Bubble*>(&element)) {
        bubble->setBalloon(self);
        bubble->switchToStyle(styleDef());
    } else if (auto* tail = dynamic_cast<Tail*>(&element)) {
        tail->setBalloon(self);
        tail->switchToStyle(styleDef());
    }
}

void Balloon::addElement(std::shared_ptr<Element> element, std::size_t index)
{
    // The raw pointer is taken first because the shared pointer is empty once it has been moved
    // into the base class.
    Element* part = element.get();
    Element::addElement(std::move(element), index);
    if (part)
        adoptPart(*part);
}

// Whether the primary bubble is going has to be asked before the deletion. If it goes, the next
// bubble becomes primary and the tails must be moved to its centre. Either branch ends in a
// geometry update, since updateTails finishes with updateBubbles.
void Balloon::deleteElement(const std::shared_ptr<Element>& element)
{
    const std::vector<std::shared_ptr<Bubble>> all = bubbles();
    const bool wasPrimary = !all.empty() && all.front() == element;
    Element::deleteElement(element);
    if (wasPrimary)
        updateTails();
    else
        updateBubbles();
}

// --- Type and variety

void Balloon::setType(std::int32_t type)
{
    // The change is announced under "balloonType", although the field is also reachable as "type";
    // observers have to listen for the former.
    changeValueForKey(u"balloonType", [&] { _type = type; });
}

// Changes the balloon and then every bubble, replacing any type a bubble had of its own.
void Balloon::changeType(std::int32_t type)
{
    setType(type);
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        bubble->changeType(type);
}

void Balloon::setVariety(float variety)
{
    changeValueForKey(u"balloonVariety", [&] { _variety = variety; });
}

void Balloon::changeVariety(float variety)
{
    setVariety(variety);
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        bubble->setVariety(variety);
}

// --- Tails

std::int32_t Balloon::tailType() const
{
    // The tail type lives in the style values and not in a field, so style changes and overrides
    // affect it.
    return intValueForKey(StyleBalloonTailType);
}

// Every tail is asked to reset its control points, without the isEdited check that updateTails
// makes, as the shape belongs to the type.
void Balloon::setTailType(std::int32_t type)
{
    setIntValue(type, StyleBalloonTailType);
    for (const std::shared_ptr<Tail>& tail : tails())
        tail->resetControlPoints();
}

// The width is a sixth of the shorter side of the primary bubble's frame, and the style's width is
// an upper limit, with 0 meaning no limit. A frame of 120 x 60 gives 10; a limit of 8 lowers that
// to 8, and a limit of 20 leaves it at 10. Without a bubble the width is not above 0.
float Balloon::tailWidth() const
{
    const std::shared_ptr<Bubble> primary = primaryBubble();
    const Rect frame = primary ? primary->frame() : platform::RectZero;
    const float m = float(std::min(frame.width(), frame.height()) / 6);
    const std::int32_t cap = intValueForKey(StyleBalloonTailWidth);
    return cap != 0 ? std::min(float(cap), m) : m;
}

// Gives the setting that all tails and bubbles share. Nothing is returned when two parts differ or
// when there are no parts, so callers must treat an empty result as "mixed or unknown", not as
// off.
std::optional<bool> Balloon::autocurve() const
{
    std::optional<bool> common;
    // The first part sets the common value; a later one that differs makes this false and ends the
    // search.
    const auto agree = [&](bool automatic) {
        if (common && *common != automatic)
            return false;
        common = automatic;
        return true;
    };
    for (const std::shared_ptr<Tail>& tail : tails())
        if (!agree(tail->autocurve()))
            return std::nullopt;
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        if (!agree(bubble->autocurve()))
            return std::nullopt;
    return common;
}

void Balloon::setAutocurve(bool autocurve)
{
    for (const std::shared_ptr<Tail>& tail : tails())
        tail->changeAutocurve(autocurve);
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        bubble->changeAutocurve(autocurve);
}

void Balloon::updateTails()
{
    const std::shared_ptr<Bubble> primary = primaryBubble();
    const Point c = primary ? primary->center() : Point();
    for (const std::shared_ptr<Tail>& tail : tails()) {
        // The start point is written just when it differs, which spares the tail a change that
        // changes nothing.
        if (tail->startPoint() != c)
            tail->setStartPoint(c);
        // An edited tail keeps its control points; the others are shaped anew from the new start
        // point.
        if (!tail->isEdited())
            tail->resetControlPoints();
    }
    updateBubbles();
}

void Balloon::updateBubbles()
{
    // Automatic connecting tails follow their bubbles.
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        bubble->resetControlPoints();
    // Comes last because the outline it measures depends on the control points reset above.
    updateGeometryFromSubcomponents();
}

// --- Outlines

std::shared_ptr<ZVBezierPath> Balloon::mainBubbleAndTailOutlineMerged(bool merge) const
{
    std::shared_ptr<ZVBezierPath> path;
    // The primary bubble is drawn with the balloon's type, whereas the other bubbles use their
    // own.
    if (const std::shared_ptr<Bubble> primary = primaryBubble())
        path = primary->pathAsType(_type, tailType(), merge);
    // Callers append to the result and set attributes on it, so an empty path stands in for a
    // missing one.
    if (!path)
        path = ZVBezierPath::bezierPath();
    path->setMiterLimit(kTFMiterLimit);
    return path;
}

std::shared_ptr<ZVBezierPath> Balloon::otherBubblesAndTailsOutlinesMerged(bool merge) const
{
    std::vector<std::shared_ptr<Bubble>> all = bubbles();
    std::vector<std::shared_ptr<ZVBezierPath>> paths;
    // Starts at 1 because the primary bubble belongs to mainBubbleAndTailOutlineMerged.
    for (std::size_t i = 1; i < all.size(); ++i)
        paths.push_back(all[i]->pathAsType(all[i]->type(), tailType(), merge));
    if (paths.empty())
        return ZVBezierPath::bezierPath();
    if (merge)
        return combine(paths, _mergeCount);
    // Unmerged outlines are simply laid into one path and may overlap.
    auto path = ZVBezierPath::bezierPath();
    for (const std::shared_ptr<ZVBezierPath>& p : paths)
        path->appendBezierPath(*p);
    return path;
}

// The outline in page space, with the balloon's rotation still in it. Merging happens within the
// two groups, but the groups themselves are just appended to each other; mergedOutline is the one
// that unites them.
std::shared_ptr<ZVBezierPath> Balloon::rotatedOutlinePathSimple(bool simple) const
{
    std::shared_ptr<ZVBezierPath> path = mainBubbleAndTailOutlineMerged(!simple);
    path->appendBezierPath(*otherBubblesAndTailsOutlinesMerged(!simple));
    return path;
}

namespace {

// A page-space outline of a turned balloon back into its unrotated frame: turned by −a
// about the point that the centre of the turned-back outline's bounds comes from.
void unrotate(ZVBezierPath& path, float angle)
{
    // With no angle the page outline already is the unrotated one.
    if (angle == 0)
        return;
    // Turning about the origin also shifts the path, so the second step moves it. With an angle of
    // 180 and turned-back bounds centred on m = (10, 4), t is (-10, -4), the move is (-20, -8),
    // and the centre ends on t. The two steps together equal one turn by the negative angle about
    // t.
    path.transformUsingAffineTransform(rotationAbout(-angle, Point()));
    const Rect bounds = path.bounds();
    const Point m(bounds.midX(), bounds.midY());
    const Point t = rotationAbout(angle, Point()).transformPoint(m);
    ZVAffineTransform move;
    move.translateXBy(t.x - m.x, t.y - m.y);
    path.transformUsingAffineTransform(move);
}

}  // namespace

// Returns the outline in the balloon's unrotated frame, as the merged shape or, when simple, as
// the separate pieces. The caller owns the path and may change it.
std::shared_ptr<ZVBezierPath> Balloon::outlinePathSimple(bool simple) const
{
    std::shared_ptr<ZVBezierPath> path;
    if (simple) {
        path = rotatedOutlinePathSimple(true);
    } else {
        // The merged outline is shared through the cache, and unrotate works in place, so it must
        // work on a copy.
        path = std::static_pointer_cast<ZVBezierPath>(mergedOutline()->copy());
    }
    unrotate(*path, angle());
    path->setMiterLimit(kTFMiterLimit);
    return path;
}

// Measuring does not need the merge: overlapping pieces laid together reach as far as their union
// does, and the costly step is avoided each time the geometry is updated.
std::shared_ptr<ZVBezierPath> Balloon::outlinePathForBounds() const
{
    std::shared_ptr<ZVBezierPath> path;
    if (const std::shared_ptr<Bubble> primary = primaryBubble())
        path = primary->pathAsType(_type, tailType(), false, true);
    if (!path)
        path = ZVBezierPath::bezierPath();
    path->appendBezierPath(*otherBubblesAndTailsOutlinesMerged(false));
    unrotate(*path, angle());
    return path;
}

// Describes the state the merged outline was made from: the balloon's revision, the style's
// identity and revision, then each part's identity and revision. Two bubbles and a tail give 3 + 2
// x 3 = 9 numbers. Anything that alters the outline must raise one of these revisions, or the
// caches keep serving the old shape. Identities are included so that replacing or reordering parts
// also changes the key.
std::vector<std::uint64_t> Balloon::mergedOutlineKey() const
{
    std::vector<std::uint64_t> key;
    key.reserve(4 + 2 * elements().size());
    key.push_back(revision());
    key.push_back(quintptr(styleDef().get()));
    key.push_back(styleDef() ? styleDef()->revision() : 0);
    for (const std::shared_ptr<Element>& element : elements()) {
        key.push_back(quintptr(element.get()));
        key.push_back(element->revision());
    }
    return key;
}

// Returns the cached outline itself, so callers must copy it before changing it. The lock is not
// held during the merge; two threads may both do the work, and the later result is kept.
std::shared_ptr<ZVBezierPath> Balloon::mergedOutline() const
{
    MergedOutlineCache& cache = *_mergedCache;
    std::vector<std::uint64_t> key = mergedOutlineKey();
    {
        std::lock_guard guard(cache.lock);
        if (cache.outline && cache.key == key)
            return cache.outline;
    }
    // Without holes: a hole here is a gap that a tail closes off against the bubble (at
    // the root of a burst's tail, between its spikes), whose outline would be stroked as
    // a sliver inside the balloon.
    std::shared_ptr<ZVBezierPath> merged = MergedOutlineStore::shared().outline(
        {mainBubbleAndTailOutlineMerged(true), otherBubblesAndTailsOutlinesMerged(true)}, &_mergeCount);
    merged->setMiterLimit(kTFMiterLimit);
    std::lock_guard guard(cache.lock);
    // This is the key taken before the merge. If a part's revision rose in the meantime, the next
    // call finds a different key and merges again.
    cache.key = std::move(key);
    cache.outline = merged;
    return merged;
}

// Keeps the base class's result under the same key as the merged outline, but in a cache of its
// own that purge does not empty.
Rect Balloon::strokedExtent() const
{
    StrokedExtentCache& cache = *_strokedExtentCache;
    std::vector<std::uint64_t> key = mergedOutlineKey();
    {
        std::lock_guard guard(cache.lock);
        if (cache.extent && cache.key == key)
            return *cache.extent;
    }
    const Rect extent = Element::strokedExtent();
    std::lock_guard guard(cache.lock);
    cache.key = std::move(key);
    cache.extent = extent;
    return extent;
}

// Drops the merged outline to free memory; the next use gets it again. Anyone still holding the
// shared path keeps it alive. The lock is released before the base class runs.
void Balloon::purge()
{
    {
        std::lock_guard guard(_mergedCache->lock);
        _mergedCache->key.clear();
        _mergedCache->outline.reset();
    }
    Element::purge();
}

void Balloon::updateCenterFromSubcomponents()
{
    if (_deferredGeometry != DeferredGeometry::NotDeferring) {
        // While updates are deferred the request is merely noted, and a stronger request for
        // centre and size that is already waiting must not be weakened.
        if (_deferredGeometry == DeferredGeometry::Nothing)
            _deferredGeometry = DeferredGeometry::Center;
        return;
    }
    if (elements().empty())
        return;
    const Rect bounds = outlinePathForBounds()->bounds();
    const Point c(bounds.midX(), bounds.midY());
    // Setting the centre just on a difference avoids announcing a change that did not happen.
    if (c != center())
        setCenter(c);
}

void Balloon::updateGeometryFromSubcomponents()
{
    if (_deferredGeometry != DeferredGeometry::NotDeferring) {
        // Includes the centre, so it replaces whatever request was noted before.
        _deferredGeometry = DeferredGeometry::CenterAndSize;
        return;
    }
    if (elements().empty())
        return;
    const Rect bounds = outlinePathForBounds()->bounds();
    const Point c(bounds.midX(), bounds.midY());
    if (c != center())
        setCenter(c);
    if (bounds.size != size())
        setSize(bounds.size);
}

// Starts collecting geometry requests instead of running them. Calls do not nest: a second one has
// no effect, and the first resumeGeometryUpdates ends the deferral.
void Balloon::deferGeometryUpdates()
{
    if (_deferredGeometry == DeferredGeometry::NotDeferring)
        _deferredGeometry = DeferredGeometry::Nothing;
}

void Balloon::resumeGeometryUpdates()
{
    const DeferredGeometry asked = _deferredGeometry;
    // Must be reset before the updates below, which would otherwise just note the request again.
    // Deferring, then asking for centre, centre and size, and centre again leads to a single
    // update of both here.
    _deferredGeometry = DeferredGeometry::NotDeferring;
    // The parts' last state decides, whatever states came between.
    if (asked == DeferredGeometry::CenterAndSize)
        updateGeometryFromSubcomponents();
    else if (asked == DeferredGeometry::Center)
        updateCenterFromSubcomponents();
}

// Tells whether a page point hits the balloon's area or its stroke. With withinClipPath set, a
// clipped balloon also needs the point to lie inside its panel.
bool Balloon::containsPoint(Point point, bool withinClipPath) const
{
    // A cheap test in page space that spares most misses the outline work.
    if (!extent().contains(point))
        return false;
    // The outline below is in the unrotated frame, so the point has to be brought into it too.
    const Point inFrame = convertPointToElement(point);
    const std::shared_ptr<ZVBezierPath> outline = outlinePathSimple(false);
    const bool hit = outline->containsPoint(inFrame) || ZVGraphicsKit::isStrokeHitByPoint(*outline, inFrame);
    if (!withinClipPath || !hit || !isClipped())
        return hit;
    // Relies on isClipped() being true just when there is a panel. The point is converted anew
    // from page space, because the panel has its own frame.
    const std::shared_ptr<Panel> clip = panel();
    const std::shared_ptr<ZVBezierPath> clipOutline = clip->outlinePath();
    return clipOutline && clipOutline->containsPoint(clip->convertPointToElement(point));
}

// Where bubbles overlap, the one earlier in the list wins.
std::shared_ptr<Bubble> Balloon::bubbleUnderPoint(Point point) const
{
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        if (bubble->containsPoint(point) || bubble->extensionContainsPoint(point))
            return bubble;
    return nullptr;
}

std::shared_ptr<Tail> Balloon::tailUnderPoint(Point point) const
{
    for (const std::shared_ptr<Tail>& tail : tails())
        if (tail->containsPoint(point))
            return tail;
    return nullptr;
}

// --- Moving and transforming

void Balloon::moveToPoint(Point point, bool)
{
    // Each part is moved by the same distance and the balloon's centre is then measured from them.
    // Moving from (50, 50) to (60, 40) takes a part at (20, 30) to (30, 20). The transaction
    // groups the single changes.
    beginTransaction(kHVElementTransactionExtent);
    const Point delta = ZVDeltaBetweenPoints(point, center());
    // Loops over a copy of the list, so changes made to it while the parts move cannot upset the
    // loop.
    for (const std::shared_ptr<Element>& element : ElementList(elements())) {
        const Point to = ZVOffsetPointByPoint(element->center(), delta);
        if (auto bubble = std::dynamic_pointer_cast<Bubble>(element))
            bubble->moveToPoint(to, true, false);
        else
            element->moveToPoint(to, true);
    }
    // A move leaves the size as it was, so the centre is enough.
    updateCenterFromSubcomponents();
    endTransaction();
}

// The argument is the new angle, not an amount to turn by. Going from 30 to 45 turns everything by
// 15, and a bubble that stood at 40 ends at 55, keeping its difference to the balloon.
void Balloon::rotateByDegrees(float degrees, bool)
{
    beginTransaction(kHVElementTransactionExtent);
    const float turn = degrees - angle();
    setAngle(degrees);
    const ZVAffineTransform rotation = rotationAbout(turn, center());
    for (const std::shared_ptr<Element>& element : ElementList(elements())) {
        if (auto bubble = std::dynamic_pointer_cast<Bubble>(element)) {
            // The bubble's target is worked out before the bubble is touched, because turning it
            // could alter the centre this is computed from.
            const Point turned = rotation.transformPoint(bubble->center());
            bubble->rotateByDegrees(bubble->angle() + turn, false, false);
            bubble->moveToPoint(turned, false, false);
        } else {
            element->applyTransform(rotation, false);
        }
    }
    updateGeometryFromSubcomponents();
    endTransaction();
}

void Balloon::resizeToSize(Size size, bool)
{
    // A side of 0 cannot be scaled to a size, so its factor is 1. Resizing 100 x 50 to 150 x 50
    // gives the factors 1.5 and 1, applied about the centre.
    const float sx = width() == 0 ? 1.0f : float(size.width / width());
    const float sy = height() == 0 ? 1.0f : float(size.height / height());
    applyTransform(ZVAffineTransform::transformToScaleXBy(sx, sy, center()));
}

void Balloon::applyTransform(const ZVAffineTransform& transform, bool)
{
    beginTransaction(kHVElementTransactionExtent);
    const float a = angle();
    // Points are transformed in the balloon's unrotated frame.
    ZVAffineTransform inFrame = rotationAbout(-a, center());
    // The order matters: turn the page point back into the unrotated frame, transform it there,
    // then turn it forward again. This one matrix serves the parts that are not bubbles.
    inFrame.appendTransform(transform);
    inFrame.appendTransform(rotationAbout(a, center()));
    for (const std::shared_ptr<Element>& element : ElementList(elements())) {
        if (auto bubble = std::dynamic_pointer_cast<Bubble>(element)) {
            // The centre takes the same route as the other points, page to frame to page, and is
            // applied separately after the bubble's own transform.
            const Point c = convertPointFromElement(transform.transformPoint(convertPointToElement(bubble->center())));
            ZVAffineTransform m = transform;
            // A bubble with another angle needs the transform expressed in its own frame: turn by
            // the difference, transform, turn back. For a balloon at 0 and a bubble at 90,
            // doubling the width becomes doubling along the bubble's own y axis.
            if (bubble->angle() != a) {
                m = ZVAffineTransform();
                m.appendTransform(transform);
                m.prependTransform(rotationAbout(bubble->angle() - a, Point()));
                m.appendTransform(rotationAbout(a - bubble->angle(), Point()));
            }
            // Calls the base class's version explicitly, passing by any override in Bubble; the
            // centre is set by the next line.
            bubble->Element::applyTransform(m, false);
            bubble->moveToPoint(c, false, false);
        } else {
            element->applyTransform(inFrame, false);
        }
    }
    // The primary bubble may have moved, so the tails are attached again, and this also ends in
    // the geometry update.
    updateTails();
    endTransaction();
}

// --- Text and style forwarding

void Balloon::relayoutText()
{
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        bubble->relayoutText();
}

void Balloon::setValueForFontAspect(const Value& value, ZVFontAspect aspect)
{
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        bubble->setValueForFontAspect(value, aspect);
}

void Balloon::makeFontBigger()
{
    for (const std::shared_ptr<Element>& element : elements())
        element->makeFontBigger();
}

void Balloon::makeFontSmaller()
{
    for (const std::shared_ptr<Element>& element : elements())
        element->makeFontSmaller();
}

// Returns the alignment all bubbles share, and 0 both for none and for a mix: 1 and 1 give 1,
// while 1 and 2 give 0. A result of 0 therefore does not prove that the bubbles agree.
int Balloon::textAlignment() const
{
    const std::vector<std::shared_ptr<Bubble>> all = bubbles();
    if (all.empty())
        return 0;
    const int first = all.front()->textAlignment();
    for (const std::shared_ptr<Bubble>& bubble : all)
        if (bubble->textAlignment() != first)
            return 0;
    return first;
}

void Balloon::setTextAlignment(int alignment)
{
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        bubble->setTextAlignment(alignment);
}

// Returns -1 without bubbles, 0 when they differ and the shared value otherwise. Values are
// compared exactly, so the smallest difference counts as mixed.
float Balloon::floatValueOfBubblesForKey(QStringView key) const
{
    const std::vector<std::shared_ptr<Bubble>> all = bubbles();
    if (all.empty())
        return -1;
    const float first = all.front()->valueForKey(key).toFloat();
    for (const std::shared_ptr<Bubble>& bubble : all)
        if (bubble->valueForKey(key).toFloat() != first)
            return 0;
    return first;
}

void Balloon::setBubblesValueForKey(const Value& value, QStringView key)
{
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        bubble->setValueForKey(value, key);
}

// For the font, an override on the primary bubble is reported in preference to the balloon's own
// value, so the reader sees the font of the first text. Other keys, and a nil override, go to the
// base class.
Value Balloon::valueForUndefinedKey(QStringView key) const
{
    if (key == StyleFontFont)
        if (const std::shared_ptr<Bubble> primary = bubbles().empty() ? nullptr : bubbles().front();
            primary && primary->hasOverrideForKey(key)) {
            const Value value = primary->styleOverrides().value(key.toString());
            if (!value.isNil())
                return value;
        }
    return Element::valueForUndefinedKey(key);
}

// Sets the balloon's value and, for the font, the primary bubble's too; otherwise an older
// override there would still be what valueForUndefinedKey reports.
void Balloon::setValueForUndefinedKey(const Value& value, QStringView key)
{
    Element::setValueForUndefinedKey(value, key);
    if (key != StyleFontFont)
        return;
    const std::vector<std::shared_ptr<Bubble>> all = bubbles();
    if (all.empty())
        return;
    const std::shared_ptr<Bubble>& primary = all.front();
    // The bubble already holds this very font, so setting it again is skipped.
    if (primary->hasOverrideForKey(key) && primary->styleOverrides().value(key.toString()) == value)
        return;
    primary->setValueForKey(value, key);
}

// The bubbles give up their own value for the key, so that it no longer hides the balloon's.
void Balloon::updateOverrideForKey(const QString& key)
{
    Element::updateOverrideForKey(key);
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        bubble->removeOverrideForKey(key);
}

void Balloon::applyNewStyle(const std::shared_ptr<StyleDef>& style)
{
    Element::applyNewStyle(style);
    for (const std::shared_ptr<Element>& element : elements())
        element->applyNewStyle(style);
}

void Balloon::adaptToStyle(const std::shared_ptr<StyleDef>& style)
{
    Element::adaptToStyle(style);
    for (const std::shared_ptr<Element>& element : elements())
        element->adaptToStyle(style);
}

// Parts are switched to the same style object as the balloon, by the call adoptPart also uses, so
// balloon and parts do not drift onto different styles.
void Balloon::setStyleDef(const std::shared_ptr<StyleDef>& style)
{
    Element::setStyleDef(style);
    for (const std::shared_ptr<Element>& element : elements())
        element->switchToStyle(style);
}

// The balloon is told before its parts here and after them in _notifyStyleDidChange, so the
// notices to the parts are nested inside the balloon's own.
void Balloon::_notifyStyleWillChange(const std::shared_ptr<StyleDef>& from, const std::shared_ptr<StyleDef>& to)
{
    Element::_notifyStyleWillChange(from, to);
    for (const std::shared_ptr<Element>& element : elements())
        element->_notifyStyleWillChange(from, to);
}

void Balloon::_notifyStyleDidChange(const std::shared_ptr<StyleDef>& from, const std::shared_ptr<StyleDef>& to)
{
    for (const std::shared_ptr<Element>& element : elements())
        element->_notifyStyleDidChange(from, to);
    Element::_notifyStyleDidChange(from, to);
}

void Balloon::_setValueForFontKey(const Value& value, QStringView key)
{
    Element::_setValueForFontKey(value, key);
    for (const std::shared_ptr<Element>& element : elements())
        element->_setValueForFontKey(value, key);
}

void Balloon::_setValueForTextKey(const Value& value, QStringView key)
{
    Element::_setValueForTextKey(value, key);
    for (const std::shared_ptr<Element>& element : elements())
        element->_setValueForTextKey(value, key);
}

// This and the next three methods pass the notice on to the parts; the base class's version is not
// run for the balloon itself.
void Balloon::fontStyleWillChangeForKey(const QString& key)
{
    for (const std::shared_ptr<Element>& element : elements())
        element->fontStyleWillChangeForKey(key);
}

void Balloon::fontStyleChangedForKey(const QString& key)
{
    for (const std::shared_ptr<Element>& element : elements())
        element->fontStyleChangedForKey(key);
}

void Balloon::textStyleWillChangeForKey(const QString& key)
{
    for (const std::shared_ptr<Element>& element : elements())
        element->textStyleWillChangeForKey(key);
}

void Balloon::textStyleChangedForKey(const QString& key)
{
    for (const std::shared_ptr<Element>& element : elements())
        element->textStyleChangedForKey(key);
}

void Balloon::keyPathChangedFromValue(const QString& keyPath, const Value& oldValue, const Value& newValue)
{
    // A panel change concerns the bubbles just while the balloon is clipped to its panel; a change
    // of the clipping itself always does.
    if (keyPath == u"shouldClip" || (keyPath == u"panel" && shouldClip())) {
        for (const std::shared_ptr<Bubble>& bubble : bubbles())
            bubble->keyPathChangedFromValue(keyPath, oldValue, newValue);
    } else if (keyPath.startsWith(u"stroke")) {
        // The text margin includes half the stroke.
        for (const std::shared_ptr<Bubble>& bubble : bubbles())
            bubble->setNeedsRelayout();
    }
    Element::keyPathChangedFromValue(keyPath, oldValue, newValue);
}

// --- Drawing

std::int32_t Balloon::strokeTypeInContext(const DodudDrawingContext& context) const
{
    // A whisper balloon is recognised by its dashed outline, so the style's own stroke type is
    // ignored for it.
    if (_type == kBalloonTypeWhisper)
        return 101;
    return Element::strokeTypeInContext(context);
}

// Draws what can be kept as a picture, from back to front: shadow and extra outlines, fill,
// stroke, then the pictures in bubbles. Text is left to drawUncachableAspectsWithContext.
void Balloon::drawCachableAspectsWithContext(const DodudDrawingContext& context)
{
    platform::GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    platform::GraphicsContext::CurrentScope scope(g);
    const std::shared_ptr<ZVBezierPath> merged = mergedOutline();
    g->saveGState();
    if (context.shouldClipToPanel() && isClipped())
        if (const std::shared_ptr<ZVBezierPath> clip = panel()->clippingPath())
            clip->addClip();
    const bool shadow = beginShadowWithContext(context, g);
    const bool stroked = boolValueForKey(StyleStrokeEnabled);
    const std::int32_t strokeType = strokeTypeInContext(context);
    // The extra outlines are drawn per bubble and before the fill, which then covers whatever part
    // of them lies inside the balloon.
    if (stroked && intValueForKey(StyleStrokeOutlineCount) > 1 && !context.useFastDrawPathForElement(*this))
        for (const std::shared_ptr<Bubble>& bubble : bubbles())
            if (const std::shared_ptr<ZVBezierPath> outline = bubble->rotatedOutlinePath())
                strokeOutlines(*outline, context);

    // The drawn outline is the shared merged one: line attributes go on a copy.
    auto path = std::static_pointer_cast<ZVBezierPath>(merged->copy());
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle())) {
        // Fills such as gradients and pictures turn with the balloon.
        g->saveGState();
        ZVAffineTransform inverse = *rotation;
        inverse.invert();
        // The path is turned back while the context is turned forward, so the shape lands where it
        // was and just the contents of the fill appear rotated.
        auto unrotated = inverse.transformBezierPath(*path);
        g->concatCTM(rotation->transformStruct());
        fillPath(*unrotated, context);
        g->restoreGState();
    } else {
        fillPath(*path, context);
    }

    if (stroked) {
        const float width = floatValueForKey(StyleStrokeWidth);
        const std::int32_t join = intValueForKey(StyleStrokeJoinStyle);
        const std::int32_t cap = intValueForKey(StyleStrokeCapStyle);
        path->setLineWidth(width);
        path->setLineJoinStyle(join);
        path->setLineCapStyle(cap);
        if (strokeType == 101 || strokeType == 102) {
            // A dashed outline is drawn solid round each tail's tip.
            const std::shared_ptr<const platform::Color> color = platform::Color::fromValue(valueForKey(StyleStrokeColor));
            const platform::Color black = platform::Color::colorWithCalibratedWhite(0, 1);
            for (const std::shared_ptr<Tail>& tail : tails()) {
                g->saveGState();
                const Point e = tail->endPoint();
                // Clips to a circle of radius 10 round the tail's end. For an end at (50, 80) it
                // spans x from 40 to 60 and y from 70 to 90. The saved state is restored for each
                // tail, or the circles would intersect and leave nothing to draw in.
                ZVBezierPath::bezierPathWithOvalInRect(Rect(e.x - 10, e.y - 10, 20, 20))->addClip();
                _strokePath(*path, width, 1, color ? *color : black, join, cap, context);
                g->restoreGState();
            }
        }
        // The regular stroke follows over the whole outline, the tips included.
        strokePath(*path, context);
    }
    if (shadow)
        endShadowWithContext(context, g);
    // Pictures lie above the fill and the stroke, each inside its bubble.
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        if (bubble->isImage())
            bubble->drawImageWithContext(context);
    g->restoreGState();
}

void Balloon::drawUncachableAspectsWithContext(const DodudDrawingContext& context)
{
    // Bubbles holding a picture were drawn with the cachable aspects, so they are left out here.
    for (const std::shared_ptr<Bubble>& bubble : bubbles())
        if (!bubble->isImage())
            bubble->drawStringWithContext(context);
    Element::drawUncachableAspectsWithContext(context);
}
