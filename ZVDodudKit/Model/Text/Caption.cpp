/*
 * Builds captions sized to their text, keeps their outline and draws the frame. Without a user
 * outline the shape comes from frameShape at the current frame; with one, replacePath stores a
 * copy and updateGeometry takes centre and size from its bounds. Moving, resizing, smoothing and
 * sharpening such an outline go the same way: copy the path, change the copy, hand it to
 * replacePath, so each edit is one announced change of "path". A factory lays the text out first
 * and then lets TextElement enlarge the box until the text fits. Drawing is split in two: the
 * frame in the cachable pass, the text in the uncachable one.
 */
#include <ZVDodudKit/Model/Text/Caption.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>
#include <ZVGraphicsKit/Type/ZVFontPortability.h>

#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/FontTraits.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>

#include <algorithm>

using platform::AttributedString;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// Serves as archive key, as change key and as the name of the undoable property, which must also
// match the "path" registered in staticClassInfo. A new spelling would leave stored outlines
// unread.
constexpr char16_t PathKey[] = u"path";

// The style holds these numbers under StyleShapeType and is archived with them, so renumbering
// would give saved captions another frame.
enum : std::int32_t {
    RectangleShape = 0,
    OvalShape = 1,
    RoundedShape = 2,
    BeveledShape = 3,
    InsetRoundedShape = 4,
    InsetSquareShape = 5,
    SkewedShape = 6,
    TwistedShape = 7,
    ScrollShape = 8,
};

const QString DefaultCaptionFontFamily = QStringLiteral("Lint McCree Intl BB");
constexpr double kDefaultCaptionFontSize = 10;

}  // namespace

// --- Creation

Caption::Caption() = default;

Caption::Caption(Size size, std::shared_ptr<StyleDef> style) : TextElement(size, std::move(style)) {}

Caption::Caption(const Caption& other) : TextElement(other)
{
    // Goes through setPath to get a path of its own; otherwise the copy would share the outline
    // object with the original.
    setPath(other._path);
}

Caption::~Caption() = default;

const platform::ClassInfo& Caption::staticClassInfo()
{
    // The getter casts const away because a Value carries a plain object; what it hands out is the
    // caption's own path, to be read and not edited. The setter uses replacePath, so setting
    // "path" by key brings centre and size along.
    static const platform::ClassInfo info =
        platform::ClassBuilder<Caption, TextElement>("Caption")
            .property(
                "path", [](const Caption& c) { return Value(std::const_pointer_cast<Path>(c.path())); },
                [](Caption& c, const Value& v) { c.replacePath(v.objectAs<Path>()); })
            .build();
    return info;
}

// Steps in order: give the text a font, measure it, start from a rough box, set the text, apply
// the style, lay out, grow until it fits. The text is the caller's object and may come back with
// the style's font added.
std::shared_ptr<Caption> Caption::captionWithStyleAndAttributedText(std::shared_ptr<StyleDef> style,
                                                                    AttributedString& text)
{
    // Read before the style is moved into the new caption further down.
    const Value font = style ? style->valueForKey(StyleFontFont) : Value();
    if (text.length() > 0 && text.attribute(platform::NSFontAttributeName, 0).isNilOrNull() && !font.isNilOrNull())
        text.addAttribute(platform::NSFontAttributeName, font, platform::Range(0, text.length()));

    auto caption = std::make_shared<Caption>(initialSizeForTextSize(platform::drawingSize(text)), std::move(style));
    caption->setString(text);
    caption->updateStringFromStyle();
    caption->relayoutText();
    caption->resizeToFitLayout();
    // A box that grew taller than wide is laid on its side, 40 x 70 becoming 70 x 40, and then
    // laid out and fitted again, since the lines break differently in the new width.
    if (caption->height() > caption->width()) {
        caption->resizeToSize(Size(caption->height(), caption->width()));
        caption->relayoutText();
        caption->resizeToFitLayout();
    }
    return caption;
}

// Example: a line of 400 x 12 starts as 400 x 24. As 400 exceeds 20 * 12 = 240 it is folded once
// to 200 x 36, and 200 is no longer too wide.
Size Caption::initialSizeForTextSize(Size natural)
{
    // The lower bounds keep empty text from giving an empty box: a natural size of 0 x 0 yields 30
    // x 10.
    const double line = std::max(5.0, natural.height);
    const float lf = float(line);
    double width = std::max(30.0, natural.width);
    double height = line + lf;
    // A long line is folded into a box rather than one wide strip.
    while (width > 20.0 * lf) {
        width /= 2;
        height += lf;
    }
    return Size(width, height);
}

std::shared_ptr<Caption> Caption::captionWithStyleAndText(std::shared_ptr<StyleDef> style, const QString& text)
{
    // A named local is needed because the other factory takes the text by reference and may write
    // a font into it.
    AttributedString string(text);
    return captionWithStyleAndAttributedText(std::move(style), string);
}

// --- Class operations

QStringList Caption::requiredStyleFragments()
{
    // A default caption style is filled from these fragments before adjustDefaultValuesInStyle
    // changes it. A style key read by captions needs its fragment in this list, or it may be
    // without a value.
    return {ZVDodudModel::FragmentComposite, ZVDodudModel::FragmentFill,   ZVDodudModel::FragmentTexture,
            ZVDodudModel::FragmentStroke,    ZVDodudModel::FragmentShadow, ZVDodudModel::FragmentFont,
            ZVDodudModel::FragmentText,      ZVDodudModel::FragmentShape};
}

// Overrides the vocabulary's general defaults with those of a caption: a black frame one unit
// wide, a white fill, and black italic text that is not underlined.
void Caption::adjustDefaultValuesInStyle(StyleDef& style)
{
    using platform::Color;
    style.changeValue(Color::colorWithCalibratedWhite(0, 1).toValue(), StyleStrokeColor);
    style.changeValue(Value(1.0f), StyleStrokeWidth);
    style.changeValue(Value(true), StyleStrokeEnabled);
    style.changeValue(Value(std::int32_t(RectangleShape)), StyleShapeType);
    // Has no effect on the default rectangle, which ignores the radius; it counts once the style
    // is switched to a shape that uses one.
    style.changeValue(Value(5.0f), StyleShapeFactor);
    // The fill is held as a gradient, so plain white is written as a gradient of a single colour.
    style.changeValue(Value(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(1, 1, 1, 1))),
                      StyleFillGradient);
    style.changeValue(Value(true), StyleFillEnabled);
    platform::Font font = platform::FontManager::sharedFontManager().fontWithFamily(
        DefaultCaptionFontFamily, platform::ItalicFontMask, platform::NormalFontWeight, kDefaultCaptionFontSize);
    // The family may not be installed. Falling back to the user font at the same size keeps the
    // style from ending up with a null font.
    if (font.isNull()) {
        ZV_WARN(QStringLiteral("Font: '%1' not available reverting to system font").arg(DefaultCaptionFontFamily));
        font = zvUserFontOfSize(kDefaultCaptionFontSize);
    }
    style.changeValue(font.toValue(), StyleFontFont);
    style.changeValue(Color::colorWithCalibratedWhite(0, 1).toValue(), StyleFontColor);
    style.changeValue(Value(false), StyleFontUnderlined);
    style.changeValue(Value(std::int32_t(0)), StyleTextVerticalJustification);
    style.changeValue(Value(std::int32_t(0)), StyleTextHorizontalJustification);
}

QStringList Caption::otherUndoableProperties()
{
    // The inherited names stay in the list, so text and element changes remain undoable next to
    // the outline.
    return TextElement::otherUndoableProperties() + QStringList{QString::fromUtf16(PathKey)};
}

// --- Coding

void Caption::encodeWithCoder(platform::Coder& coder) const
{
    TextElement::encodeWithCoder(coder);
    // No key is written for a caption with a style shape; decoding takes the missing key as "no
    // user outline".
    if (_path)
        coder.encodeObject(Value(std::const_pointer_cast<Path>(_path)), PathKey);
}

bool Caption::initWithCoder(platform::Coder& coder)
{
    if (!TextElement::initWithCoder(coder))
        return false;
    if (const std::shared_ptr<Path> path = ZVDodudModel::decodeOptionalObject<Path>(coder, PathKey, "caption outline")) {
        // An outline without nodes has no bounds to take centre and size from, so it is dropped
        // and the geometry decoded by the base class stays.
        if (path->nodes().empty()) {
            ZV_WARN(QStringLiteral("Caption: the stored outline has no nodes; the frame shape stands in"));
        } else {
            // Assigned directly: the path was just decoded for this caption, so it needs no copy,
            // and decoding is not announced as a change of "path".
            _path = path;
            updateGeometry();
        }
    }
    return true;
}

QString Caption::description() const
{
    // The six values go in through one arg call, so a "%1" inside the caption's own text is not
    // taken for a placeholder. The count reads 0 for a caption that no shared_ptr owns.
    return QStringLiteral("class: %1 address: <%2> rc: %3 center: %4 size: %5 plain text: %6")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), QString::number(weak_from_this().use_count()),
             platform::NSStringFromPoint(center()), platform::NSStringFromSize(size()), string().string());
}

// --- Outline and geometry

std::shared_ptr<ZVBezierPath> Caption::frameShape(std::int32_t type, const Rect& rect, float radius)
{
    // Rectangle and oval ignore the radius; the other known shapes receive it from the style's
    // shape factor.
    switch (type) {
    case RectangleShape: return ZVBezierPath::bezierPathWithRect(rect);
    case OvalShape: return ZVBezierPath::bezierPathWithOvalInRect(rect);
    case RoundedShape: return ZVGraphicsKit::bezierPathWithRoundedRect(rect, radius);
    case BeveledShape: return ZVGraphicsKit::bezierPathWithBeveledRect(rect, radius);
    case InsetRoundedShape: return ZVGraphicsKit::bezierPathWithInsetRoundedRect(rect, radius);
    case InsetSquareShape: return ZVGraphicsKit::bezierPathWithInsetSquareRect(rect, radius);
    case SkewedShape: return ZVGraphicsKit::bezierPathWithSkewedRect(rect, radius);
    case TwistedShape: return ZVGraphicsKit::bezierPathWithTwistedRect(rect, radius);
    case ScrollShape: return ZVGraphicsKit::bezierPathWithScrollRect(rect, radius);
    default:
        ZV_WARN(QStringLiteral("unknown caption frame style: %1").arg(type));
        return ZVBezierPath::bezierPathWithRect(rect);
    }
}

void Caption::setPath(const std::shared_ptr<const Path>& path)
{
    // The copy keeps later edits of the caller's path from changing the caption unannounced.
    _path = path ? std::make_shared<const Path>(*path) : nullptr;
}

void Caption::replacePath(const std::shared_ptr<const Path>& path)
{
    // Both steps run inside the change, so whoever is told of the new "path" finds centre and size
    // already matching it.
    changeValueForKey(PathKey, [&] {
        setPath(path);
        updateGeometry();
    });
}

std::shared_ptr<ZVBezierPath> Caption::outlinePathSimple(bool) const
{
    // Returns a copy because callers transform the result in place, as textOutline does with its
    // rotation.
    if (_path)
        return platform::copyOf(*_path->bezierPath());
    return frameShape(intValueForKey(StyleShapeType), frame(), floatValueForKey(StyleShapeFactor));
}

std::shared_ptr<ZVBezierPath> Caption::textOutline() const
{
    // A user outline wins over the style's shape type, even when that is the scroll. The result is
    // turned by the caption's angle, which shapeForText undoes after cutting it with the panel.
    std::shared_ptr<ZVBezierPath> outline;
    if (_path) {
        outline = platform::copyOf(*_path->bezierPath());
    } else if (intValueForKey(StyleShapeType) == ScrollShape) {
        const float f = floatValueForKey(StyleShapeFactor);
        const Rect r = frame();
        // Takes one shape factor off each side: a frame 200 wide with factor 5 leaves 190,
        // starting 5 further in. The height stays whole.
        outline = ZVBezierPath::bezierPathWithRect(Rect(r.minX() + f, r.minY(), r.width() - 2 * f, r.height()));
    } else {
        outline = outlinePath();
    }
    if (outline)
        if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
            outline->transformUsingAffineTransform(*rotation);
    return outline;
}

bool Caption::shouldKeepCenteredWhenEditing() const
{
    return shouldClip() && panel() != nullptr;
}

void Caption::updateGeometry()
{
    if (!_path)
        return;
    // The outline is the source and the stored centre and size follow it. Both are compared first,
    // so an unchanged value is not set again.
    const Rect bounds = _path->bounds();
    const Point c = ZVCenterOfRect(bounds);
    if (!(c == center()))
        setCenter(c);
    if (!(bounds.size == size()))
        setSize(bounds.size);
}

void Caption::applyTransform(const ZVAffineTransform& transform, bool toSubElements)
{
    if (!_path) {
        TextElement::applyTransform(transform, toSubElements);
        return;
    }
    // The held path is const and may still be referenced elsewhere, so the transform works on a
    // copy that replacePath then installs.
    auto path = std::make_shared<Path>(*_path);
    path->applyTransform(transform);
    replacePath(path);
}

void Caption::moveToPoint(Point point, bool withSubElements)
{
    if (!_path) {
        TextElement::moveToPoint(point, withSubElements);
        return;
    }
    ZVAffineTransform translation;
    // A centre at (10, 20) moved to (15, 20) shifts the outline by (5, 0); updateGeometry then
    // reads the new centre from the moved bounds.
    translation.translateXBy(point.x - center().x, point.y - center().y);
    applyTransform(translation);
}

void Caption::resizeToSize(Size size, bool withSubElements)
{
    if (!_path) {
        TextElement::resizeToSize(size, withSubElements);
        return;
    }
    // A path without width (or height) keeps that side rather than scaling to infinity.
    const float sx = width() == 0 ? 1.0f : float(size.width / width());
    const float sy = height() == 0 ? 1.0f : float(size.height / height());
    // Scaling about the centre leaves the caption where it is: from 50 to 100 wide gives a factor
    // of 2, half of the growth on each side.
    applyTransform(ZVAffineTransform::transformToScaleXBy(sx, sy, center()));
}

// --- Outline editing

void Caption::smoothPath()
{
    if (!_path)
        return;
    auto path = std::make_shared<Path>(*_path);
    path->smooth();
    replacePath(path);
}

void Caption::sharpenPath()
{
    if (!_path)
        return;
    auto path = std::make_shared<Path>(*_path);
    path->sharpen();
    replacePath(path);
}

void Caption::makeShapeEditable()
{
    // An outline the user already has is kept; converting again would lose nothing but record a
    // needless change.
    if (_path)
        return;
    const std::shared_ptr<ZVBezierPath> outline = outlinePath();
    outline->closePath();
    replacePath(Path::pathFromBezierPath(*outline));
}

void Caption::resetShape()
{
    replacePath(nullptr);
}

// --- Drawing

void Caption::drawCachableAspectsWithContext(const DodudDrawingContext& context)
{
    platform::GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    platform::GraphicsContext::CurrentScope scope(g);
    const std::shared_ptr<ZVBezierPath> outline = cachedOutlinePath();
    g->saveGState();
    // The panel clip is set before the rotation, as the panel's path is not turned with the
    // caption.
    if (context.shouldClipToPanel() && isClipped())
        if (const std::shared_ptr<ZVBezierPath> clip = panel()->clippingPath())
            clip->addClip();
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
        g->concatCTM(rotation->transformStruct());
    const bool shadow = beginShadowWithContext(context, g);
    if (outline) {
        // The extra outlines go down first, then the fill covers what they leave inside the shape,
        // and the frame's own stroke comes on top. Another order would let the fill hide part of
        // the stroke.
        strokeOutlines(*outline, context);
        fillPath(*outline, context);
        strokePath(*outline, context);
        // The scroll's rolls are drawn over a second time.
        if (intValueForKey(StyleShapeType) == ScrollShape)
            strokePath(*outline, context);
    }
    if (shadow)
        endShadowWithContext(context, g);
    g->restoreGState();
}

void Caption::drawUncachableAspectsWithContext(const DodudDrawingContext& context)
{
    drawStringWithContext(context);
    TextElement::drawUncachableAspectsWithContext(context);
}
