/*
 * Implements a panel whose outline is either a path of its own or a shape computed from its frame
 * and style. Where there is a path, it leads: updateGeometry derives center and size from its
 * bounds, and moving or resizing transforms a copy that replacePath then puts in place. Without
 * one, Element handles the geometry and the style's shape type and factor give the outline.
 * Elements that refer to the panel are found through its page and follow its changes when the
 * caller asks for it. Drawing rotates the context and then strokes and fills the unrotated
 * outline.
 */
#include <ZVDodudKit/Model/Panels/Panel.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <algorithm>
#include <array>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// One key for coding, change notices and undo; the property in staticClassInfo has the same name.
constexpr char16_t PathKey[] = u"path";

// Template keys.
const QString IrregularKey = QStringLiteral("Irregular");
const QString PathTemplateKey = QStringLiteral("Path");
const QString FrameKey = QStringLiteral("Frame");
const QString StyleKey = QStringLiteral("Style");
const QString AngleKey = QStringLiteral("Angle");
// Points and NumPoints are only read, by templatePath; asTemplate writes a path as text under
// Path.
const QString PointsKey = QStringLiteral("Points");
const QString NumPointsKey = QStringLiteral("NumPoints");

const QString PanelStyleType = QStringLiteral("Panel");

// Frame shapes ("shape_type").
enum FrameShape : std::int32_t {
    // Styles hold these numbers under StyleShapeType, and localizedNameForShapeType uses them as
    // indexes into its names, so the values must stay and a new shape goes at the end of both.
    SquareShape = 0,
    OvalShape = 1,
    RoundedShape = 2,
    BeveledShape = 3,
    InsetRoundedShape = 4,
    InsetSquareShape = 5,
    SkewedShape = 6,
    TwistedShape = 7,
    ScrollShape = 8,
};

constexpr int ClearBlendMode = 16;

// The outline of a frame shape in the rect; a rectangle (WARN) for an unknown shape.
std::shared_ptr<ZVBezierPath> frameShape(std::int32_t type, const Rect& frame, float radius)
{
    switch (type) {
    case SquareShape: return ZVBezierPath::bezierPathWithRect(frame);
    case OvalShape: return ZVBezierPath::bezierPathWithOvalInRect(frame);
    case RoundedShape: return ZVGraphicsKit::bezierPathWithRoundedRect(frame, radius);
    case BeveledShape: return ZVGraphicsKit::bezierPathWithBeveledRect(frame, radius);
    case InsetRoundedShape: return ZVGraphicsKit::bezierPathWithInsetRoundedRect(frame, radius);
    case InsetSquareShape: return ZVGraphicsKit::bezierPathWithInsetSquareRect(frame, radius);
    case SkewedShape: return ZVGraphicsKit::bezierPathWithSkewedRect(frame, radius);
    case TwistedShape: return ZVGraphicsKit::bezierPathWithTwistedRect(frame, radius);
    case ScrollShape: return ZVGraphicsKit::bezierPathWithScrollRect(frame, radius);
    default:
        ZV_WARN(QStringLiteral("unknown panel outline style: %1").arg(type));
        return ZVBezierPath::bezierPathWithRect(frame);
    }
}

// The user path a template describes; null when it describes none that can be used.
std::shared_ptr<Path> templatePath(const platform::ValueMap& dictionary)
{
    // Points is tried before Path. With fewer than eight points the code warns and goes on to the
    // Path text; points after the eighth are ignored.
    if (const auto points = dictionary.constFind(PointsKey); points != dictionary.cend()) {
        const platform::ValueList& list = points.value().toList();
        if (list.size() >= 8) {
            std::array<Point, 8> legacy;
            for (std::size_t i = 0; i < legacy.size(); ++i)
                legacy[i] = platform::NSPointFromString(list[qsizetype(i)].toString());
            return Path::pathFromLegacyPointArray(legacy, dictionary.value(NumPointsKey).toInt());
        }
        // Older templates always hold eight points; fewer cannot be read as they meant.
        ZV_WARN(QStringLiteral("panel template with %1 of its eight points").arg(list.size()));
    }
    const Value text = dictionary.value(PathTemplateKey);
    if (!text.isString())
        return nullptr;
    std::shared_ptr<Path> path = Path::pathFromBezierPath(*ZVBezierPathFromString(text.toString()));
    // Text that gives no nodes counts as no path, so the caller falls back to the template's
    // frame.
    return path->nodes().empty() ? nullptr : path;
}

}  // namespace

Panel::Panel(const Panel& other) : Element(other)
{
    // setPath makes a copy, so the two panels never share a path.
    setPath(other._path);
}

Panel::Panel(const platform::ValueMap& dictionary, const Stylesheet& stylesheet)
    : Element(Size(), styleForTemplate(dictionary, stylesheet))
{
    takeGeometryFromTemplate(dictionary);
}

std::shared_ptr<StyleDef> Panel::styleForTemplate(const platform::ValueMap& dictionary, const Stylesheet& stylesheet)
{
    // A missing name, or one that is not a string, means the default style, and so does a name the
    // stylesheet does not know.
    const Value name = dictionary.value(StyleKey);
    std::shared_ptr<StyleDef> style =
        stylesheet.styleWithName(name.isString() ? name.toString() : StyleNameDefault, PanelStyleType);
    return style ? style : stylesheet.styleWithName(StyleNameDefault, PanelStyleType);
}

void Panel::takeGeometryFromTemplate(const platform::ValueMap& dictionary)
{
    // A new panel lies on no page and nobody observes it yet: setting its fields
    // announces nothing to anybody.
    std::shared_ptr<Path> path = dictionary.value(IrregularKey).toBool() ? templatePath(dictionary) : nullptr;
    if (path) {
        // The path alone sets center and size here; Frame is not read. An irregular template
        // without a usable path takes the other branch.
        _path = std::move(path);
        updateGeometry();
    } else {
        // A frame at (10, 20) of size 100 by 50 gives that size and the centre (60, 45).
        const Rect frame = platform::NSRectFromString(dictionary.value(FrameKey).toString());
        setSize(frame.size);
        setCenter(ZVCenterOfRect(frame));
    }
    if (const auto angle = dictionary.constFind(AngleKey); angle != dictionary.cend())
        setAngle(angle.value().toFloat());
}

Panel::~Panel() = default;

const platform::ClassInfo& Panel::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Panel, Element>("Panel")
        .property(
            "path",
            [](const Panel& p) { return p.path() ? Value(std::const_pointer_cast<Path>(p.path())) : Value(); },
            [](Panel& p, const Value& v) {
                const std::shared_ptr<Path> path = v.objectAs<Path>();
                // Null clears the path, but an object of another kind is refused before anything
                // changes.
                if (!path && !v.isNilOrNull())
                    throw platform::KeyValueCodingError("a panel's path must be a Path");
                p.replacePath(path);
            })
        .build();
    return info;
}

// --- Coding

void Panel::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    // Without a path the key is left out, which initWithCoder accepts because it decodes the path
    // as optional.
    if (_path)
        coder.encodeObject(Value(std::const_pointer_cast<Path>(_path)), PathKey);
}

bool Panel::initWithCoder(platform::Coder& coder)
{
    if (!Element::initWithCoder(coder))
        return false;
    std::shared_ptr<Path> path = ZVDodudModel::decodeOptionalObject<Path>(coder, PathKey, "path");
    // A path without nodes has no outline: the panel keeps its frame and its style's shape.
    if (path && path->nodes().empty()) {
        ZV_WARN(QStringLiteral("ignoring a panel's path without nodes"));
        path = nullptr;
    }
    _path = std::move(path);
    // The path's bounds override the center and size that Element has just decoded, so the two
    // cannot disagree after loading.
    updateGeometry();
    return true;
}

QString Panel::description() const
{
    return QStringLiteral("class: %1 address: <%2> rc: %3 center: %4 size: %5 elements: %6")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), QString::number(weak_from_this().use_count()),
             platform::NSStringFromPoint(center()), platform::NSStringFromSize(size()), QString::number(elements().size()));
}

// --- Creation and templates

std::shared_ptr<Panel> Panel::panelWithStyle(const std::shared_ptr<StyleDef>& style, Size size)
{
    return Dodud::makePanel(size, style);
}

std::vector<std::shared_ptr<Panel>> Panel::findPanelsInElementArray(const ElementList& elements)
{
    // Keeps the order of the elements, which PanelSorter::panelsInReadOrder relies on. Subclasses
    // of Panel are included; panels nested inside other elements are not searched for.
    std::vector<std::shared_ptr<Panel>> panels;
    for (const auto& element : elements)
        if (std::shared_ptr<Panel> panel = std::dynamic_pointer_cast<Panel>(element))
            panels.push_back(std::move(panel));
    return panels;
}

QString Panel::localizedNameForShapeType(std::int32_t type)
{
    static const char* const names[] = {"Square",       "Oval",   "Rounded", "Beveled", "Inset Rounded",
                                        "Inset Square", "Skewed", "Twisted", "Scroll"};
    // An unknown type gives a null string instead of reading past the table.
    if (type < 0 || type >= std::int32_t(std::size(names)))
        return QString();
    return platform::Bundle::mainBundle().localizedString(QString::fromLatin1(names[type]), QStringLiteral(""));
}

platform::ValueMap Panel::asTemplate() const
{
    platform::ValueMap dictionary;
    // Irregular decides between Path and Frame, and takeGeometryFromTemplate tests it first to
    // know which of the two to read.
    const bool irregular = hasUserShape();
    dictionary.insert(IrregularKey, Value(irregular));
    if (irregular)
        dictionary.insert(PathTemplateKey, Value(NSStringFromZVBezierPath(*outlinePath())));
    else
        dictionary.insert(FrameKey, Value(platform::NSStringFromRect(frame())));
    if (styleDef())
        dictionary.insert(StyleKey, Value(styleDef()->name()));
    dictionary.insert(AngleKey, Value(angle()));
    return dictionary;
}

// --- Class operations

QStringList Panel::requiredStyleFragments()
{
    return ZVDodudModel::requiredStyleFragmentsOfClass(QStringLiteral("Panel"));
}

void Panel::adjustDefaultValuesInStyle(StyleDef& style)
{
    // An opaque black border one point wide, a square shape and an opaque white fill. The shape
    // type is stored as an integer and the factor as a float, the types they are read back as.
    style.changeValue(platform::Color::colorWithCalibratedWhite(0, 1).toValue(), StyleStrokeColor);
    style.changeValue(Value(1.0f), StyleStrokeWidth);
    style.changeValue(Value(true), StyleStrokeEnabled);
    style.changeValue(Value(std::int32_t(0)), StyleShapeType);
    style.changeValue(Value(10.0f), StyleShapeFactor);
    style.changeValue(Value(ZVGradient::gradientWithSingleColor(platform::Color::colorWithCalibratedRed(1, 1, 1, 1))),
                      StyleFillGradient);
    style.changeValue(Value(true), StyleFillEnabled);
}

QStringList Panel::otherUndoableProperties()
{
    QStringList keys = Element::otherUndoableProperties();
    // With the path in this list, the shape edits made through replacePath can be undone.
    keys << QString::fromUtf16(PathKey);
    return keys;
}

// --- Clipping

Element::ElementList Panel::referencingElements() const
{
    // A panel on no page has no referencing elements, so moving or scaling it then carries nothing
    // along.
    const std::shared_ptr<Page> page = this->page();
    return page ? page->elementsReferencingPanel(std::const_pointer_cast<Panel>(std::static_pointer_cast<const Panel>(
                      shared_from_this())))
                : ElementList();
}

Element::ElementList Panel::clippedElements() const
{
    // Searches the owner's elements, that is the panel's siblings, while referencingElements asks
    // the page. An element has to refer to this panel and also want clipping.
    ElementList clipped;
    if (const std::shared_ptr<Element> owner = this->owner())
        for (const auto& element : owner->elements())
            if (element.get() != this && element->panel().get() == this && element->shouldClip())
                clipped.push_back(element);
    return clipped;
}

bool Panel::hasImage() const
{
    const ElementList clipped = clippedElements();
    return std::any_of(clipped.begin(), clipped.end(), [](const auto& e) { return e->isImage() && e->isClipped(); });
}

bool Panel::hasSubElements() const
{
    // Counts every element that refers to the panel, whether it is clipped or not.
    return !referencingElements().empty();
}

std::shared_ptr<ZVBezierPath> Panel::clippingPath() const
{
    // The scroll is the one shape with a clipping path of its own, built with an extra flag. A
    // user path hides the style's shape type, so it is tested first.
    if (hasUserShape() || intValueForKey(StyleShapeType) != ScrollShape)
        return Element::clippingPath();
    std::shared_ptr<ZVBezierPath> clip = ZVGraphicsKit::bezierPathWithScrollRect(frame(), floatValueForKey(StyleShapeFactor), true);
    // The scroll was built from the unrotated frame, so the rotation has to be applied to the path
    // here.
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
        return rotation->transformBezierPath(*clip);
    return clip;
}

// --- Outline and user path

std::shared_ptr<ZVBezierPath> Panel::outlinePathSimple(bool) const
{
    // A user path wins over the style's shape. The copy lets callers alter the outline without
    // touching the panel's own path.
    if (_path)
        return platform::copyOf(*_path->bezierPath());
    return frameShape(intValueForKey(StyleShapeType), frame(), floatValueForKey(StyleShapeFactor));
}

void Panel::setPath(const std::shared_ptr<const Path>& path)
{
    // Only stores a copy: it gives no change notice and leaves center and size alone. Use
    // replacePath for a panel in use.
    _path = path ? std::make_shared<const Path>(*path) : nullptr;
}

void Panel::replacePath(const std::shared_ptr<const Path>& path)
{
    // updateGeometry runs inside the change, so center and size already fit the new path when the
    // change ends.
    changeValueForKey(PathKey, [&] {
        setPath(path);
        updateGeometry();
    });
}

void Panel::smoothPath()
{
    // The stored path is const and is replaced as a whole, so the smoothing is done on a copy.
    // Without a path this still calls replacePath with null, which leaves the shape as it was.
    std::shared_ptr<Path> path = _path ? std::make_shared<Path>(*_path) : nullptr;
    if (path)
        path->smooth();
    replacePath(path);
}

void Panel::sharpenPath()
{
    std::shared_ptr<Path> path = _path ? std::make_shared<Path>(*_path) : nullptr;
    if (path)
        path->sharpen();
    replacePath(path);
}

void Panel::makeShapeEditable()
{
    // Turns the style's shape into a user path once. From then on the style's shape type has no
    // effect on the outline, until resetShape drops the path.
    if (hasUserShape())
        return;
    const std::shared_ptr<ZVBezierPath> outline = outlinePath();
    outline->closePath();
    replacePath(Path::pathFromBezierPath(*outline));
}

void Panel::resetShape()
{
    // updateGeometry does nothing without a path, so the style's shape appears in the frame that
    // the old path left behind.
    replacePath(nullptr);
}

void Panel::updateGeometry()
{
    if (!_path)
        return;
    const Rect bounds = _path->bounds();
    const Point centre = ZVCenterOfRect(bounds);
    // Each value is set only if it differs, so an unchanged frame causes no further changes.
    if (centre != center())
        setCenter(centre);
    if (bounds.size != size())
        setSize(bounds.size);
}

// --- Geometry with the referencing elements

std::vector<std::shared_ptr<Panel>> Panel::panels() const
{
    return {std::const_pointer_cast<Panel>(std::static_pointer_cast<const Panel>(shared_from_this()))};
}

void Panel::applyTransform(const ZVAffineTransform& transform, bool toSubElements)
{
    // The path is transformed, and replacePath derives center and size from the result. The flag
    // is not needed here, as the loop below handles the referencing elements in both cases.
    if (_path) {
        auto path = std::make_shared<Path>(*_path);
        path->applyTransform(transform);
        replacePath(path);
    } else {
        Element::applyTransform(transform, toSubElements);
    }
    if (!toSubElements)
        return;
    for (const auto& element : referencingElements()) {
        // The target is computed first, because applyTransform may itself change the element's
        // center. Scaling by 2 about (0, 0) takes a center of (30, 40) to (60, 80), and
        // moveToPoint makes sure the element ends there.
        const Point moved = transform.transformPoint(element->center());
        element->applyTransform(transform);
        element->moveToPoint(moved);
    }
}

void Panel::moveToPoint(Point point, bool withSubElements)
{
    // Moving is a translation passed to applyTransform, so a user path and the referencing
    // elements take the same route as in any other transform.
    const Point delta = ZVDeltaBetweenPoints(point, center());
    ZVAffineTransform translation;
    translation.translateXBy(delta.x, delta.y);
    applyTransform(translation, withSubElements);
}

void Panel::rotateByDegrees(float degrees, bool withSubElements)
{
    // The argument is the new angle, not a turn, so the old one has to be read before the base
    // changes it. From 30 to 45 the turn is 15: an element at angle 10 goes to 25, and its center
    // circles the panel's center by 15 degrees.
    const float old = angle();
    Element::rotateByDegrees(degrees, withSubElements);
    if (!withSubElements)
        return;
    const float turn = degrees - old;
    const ZVAffineTransform rotation = ZVAffineTransform::transformToRotateByDegrees(turn, center());
    for (const auto& element : referencingElements()) {
        const Point turned = rotation.transformPoint(element->center());
        element->rotateByDegrees(element->angle() + turn, withSubElements);
        element->moveToPoint(turned);
    }
}

void Panel::resizeToSize(Size size, bool withSubElements)
{
    if (!_path) {
        Element::resizeToSize(size, withSubElements);
        return;
    }
    // A path without width (or height) cannot be scaled to one: that side keeps its
    // extent instead of becoming infinite.
    const float sx = width() == 0 ? 1.0f : float(size.width / width());
    const float sy = height() == 0 ? 1.0f : float(size.height / height());
    // Scaling about the center keeps the panel in place. A path 100 by 50 resized to 200 by 50
    // gets the factors 2 and 1.
    applyTransform(ZVAffineTransform::transformToScaleXBy(sx, sy, center()), withSubElements);
}

void Panel::moveToPage(const std::shared_ptr<Page>& page, bool withSubElements)
{
    // The list is taken before the move, since referencingElements asks the current page, which is
    // another one afterwards. The base is told not to carry elements, because the loop does it.
    const ElementList taken = withSubElements ? referencingElements() : ElementList();
    Element::moveToPage(page, false);
    for (const auto& element : taken)
        element->moveToPage(page);
}

// --- Drawing

void Panel::drawCachableAspectsWithContext(const DodudDrawingContext& context)
{
    platform::GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    platform::GraphicsContext::CurrentScope scope(g);
    const std::shared_ptr<ZVBezierPath> outline = cachedOutlinePath();
    g->saveGState();
    // The rotation goes into the context, so the outline and the shadow calls below work with
    // unrotated geometry; restoreGState removes it again.
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
        g->concatCTM(rotation->transformStruct());
    bool shadow = beginShadowWithContext(context, g);
    if (outline) {
        strokeOutlines(*outline, context);
        if (shadow && context.shouldEmitPanelpop2Mask()) {
            // The hole punched into the mask must not cast the shadow.
            endShadowWithContext(context, g);
            fillPath(*outline, context);
            // The shadow is begun again so that the border below is drawn with it, and the flag
            // tells the end of the method whether one is still open.
            shadow = beginShadowWithContext(context, g);
        } else {
            fillPath(*outline, context);
        }
        // The border is drawn here only if no element is clipped to the panel; strokeOutlines
        // above runs in either case.
        if (clippedElements().empty())
            strokePath(*outline, context);
    }
    if (shadow)
        endShadowWithContext(context, g);
    g->restoreGState();
}

void Panel::fillPath(ZVBezierPath& path, const DodudDrawingContext& context)
{
    // For a mask the style's fill is not consulted at all: the whole outline is cut out, even if
    // the fill is disabled.
    if (!context.shouldEmitPanelpop2Mask()) {
        Element::fillPath(path, context);
        return;
    }
    platform::GraphicsContext* g = context.currentContext();
    if (!g || path.isEmpty())
        return;
    platform::GraphicsContext::CurrentScope scope(g);
    g->saveGState();
    // In this mode filling erases what the path covers, whatever the colour. It is set between
    // save and restore so that the border drawn afterwards is not erased as well.
    g->setBlendMode(ClearBlendMode);
    path.fill();
    g->restoreGState();
}
