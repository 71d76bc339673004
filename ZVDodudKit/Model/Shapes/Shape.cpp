/*
 * Draws and edits a figure that is either a numbered type, with its outline computed from frame,
 * inset and count, or a user shape with a path of nodes. For a user shape the path decides and the
 * frame follows: moving, resizing and transforming change a copy of the path, replacePath stores
 * it, and updateGeometry takes centre and size from its bounds. Without such a path these
 * operations are left to Element. The outline serves hit testing, conversion to a panel and the
 * step from a numbered type to an editable path.
 */
#include <ZVDodudKit/Model/Shapes/Shape.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>
#include <Platform/Graphics/Color.h>

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// These names serve as archive keys, as the keys announced to observers and as undoable property
// names, so the three uses have to change together.
constexpr char16_t TypeKey[] = u"type";
constexpr char16_t PathKey[] = u"path";
constexpr char16_t CountKey[] = u"count";
constexpr char16_t InsetKey[] = u"inset";

}  // namespace

Shape::Shape(Size size, std::shared_ptr<StyleDef> style, std::int32_t type) : Element(size, std::move(style)), _type(type)
{
    // The inset means something different by type: a corner radius in x for the rounded rectangle,
    // two lengths for the arrows, and a percentage in x for the star.
    switch (type) {
    case kShapeTypeRoundedRectangle: _inset = Point(10, 0); break;
    case kShapeTypeArrow:
    case kShapeTypeDoubleArrow: _inset = Point(30, 30); break;
    case kShapeTypeStar:
        _inset = Point(50, 0);
        _count = 5;
        break;
    case kShapeTypePolygon: _count = 5; break;
    default: break;
    }
}

Shape::Shape(const Shape& other) : Element(other), _type(other._type), _count(other._count), _inset(other._inset)
{
    // Gives the new shape its own copy of the path, so the two do not share nodes. The frame needs
    // no update, since Element's copy constructor has dealt with it.
    setPath(other._path);
}

Shape::~Shape() = default;

const platform::ClassInfo& Shape::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Shape, Element>("Shape")
        .property("type", &Shape::type, &Shape::setType)
        .property("count", &Shape::count, &Shape::setCount)
        .property("inset", &Shape::inset, &Shape::setInset)
        .property(
            "path",
            [](const Shape& s) { return s.path() ? Value(std::const_pointer_cast<Path>(s.path())) : Value(); },
            [](Shape& s, const Value& v) {
                const std::shared_ptr<Path> path = v.objectAs<Path>();
                // objectAs gives null both for no value and for an object of another class. No
                // value clears the path; the other case is refused.
                if (!path && !v.isNilOrNull())
                    throw platform::KeyValueCodingError("a shape's path must be a Path");
                s.replacePath(path);
            })
        .build();
    return info;
}

// --- Coding

void Shape::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    coder.encodeInt32(_type, TypeKey);
    if (_path)
        coder.encodeObject(Value(std::const_pointer_cast<Path>(_path)), PathKey);
    coder.encodeInt32(_count, CountKey);
    ZVGraphicsKit::encodeZVPoint(coder, _inset, InsetKey);
}

bool Shape::initWithCoder(platform::Coder& coder)
{
    // Element is read first because updateGeometry, at the end, may replace the centre and size it
    // has read.
    if (!Element::initWithCoder(coder))
        return false;
    _type = coder.decodeInt32ForKey(TypeKey);
    std::shared_ptr<Path> path = ZVDodudModel::decodeOptionalObject<Path>(coder, PathKey, "path");
    // A path without nodes has no outline and no bounds to follow: the shape keeps its frame.
    if (path && path->nodes().empty()) {
        ZV_WARN(QStringLiteral("ignoring a shape's path without nodes"));
        path = nullptr;
    }
    _path = std::move(path);
    _count = coder.decodeInt32ForKey(CountKey);
    _inset = ZVGraphicsKit::decodeZVPointForKey(coder, InsetKey);
    // The outline code limits the inset from above only, so minus infinity would pass through
    // std::min, and the star uses its inset without a limit.
    if (!std::isfinite(_inset.x) || !std::isfinite(_inset.y))
        throw platform::DecodingError("a shape's inset is not a finite number");
    // Has to come after type and path are set, as it does nothing unless this is a user shape with
    // nodes. Where the stored frame and the path's bounds differ, the path wins.
    updateGeometry();
    return true;
}

QString Shape::description() const
{
    // The count is read through the weak pointer, so asking does not raise it; it is 0 for an
    // object that no shared_ptr owns.
    return QStringLiteral("class: %1 address: <%2> rc: %3 center: %4 size: %5 type: %6")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), QString::number(weak_from_this().use_count()),
             platform::NSStringFromPoint(center()), platform::NSStringFromSize(size()), _typeName());
}

// --- Parameters

void Shape::setType(std::int32_t type)
{
    changeValueForKey(TypeKey, [&] { _type = type; });
}

void Shape::setCount(std::int32_t count)
{
    changeValueForKey(CountKey, [&] { _count = count; });
}

void Shape::setInset(Point inset)
{
    // Stored as given and limited to the frame when the outline is built, so a radius cut down in
    // a small frame returns once the frame grows again.
    changeValueForKey(InsetKey, [&] { _inset = inset; });
}

QString Shape::_typeName() const
{
    switch (_type) {
    case kShapeTypeRectangle: return QStringLiteral("kShapeTypeRectangle");
    case kShapeTypeRoundedRectangle: return QStringLiteral("kShapeTypeRoundedRectangle");
    case kShapeTypeOval: return QStringLiteral("kShapeTypeOval");
    case kShapeTypeTriangle: return QStringLiteral("kShapeTypeTriangle");
    case kShapeTypeRightTriangle: return QStringLiteral("kShapeTypeRightTriangle");
    case kShapeTypeArrow: return QStringLiteral("kShapeTypeArrow");
    case kShapeTypeDoubleArrow: return QStringLiteral("kShapeTypeDoubleArrow");
    case kShapeTypeDiamond: return QStringLiteral("kShapeTypeDiamond");
    case kShapeTypeStar: return QStringLiteral("kShapeTypeStar");
    case kShapeTypePolygon: return QStringLiteral("kShapeTypePolygon");
    case kShapeTypeUser: return QStringLiteral("kShapeTypeUser");
    default: return QStringLiteral("UNKNOWN");
    }
}

// --- The user path

void Shape::setPath(const std::shared_ptr<const Path>& path)
{
    // Stores a private copy, so later edits to the caller's path do not reach this shape. Neither
    // observers nor the frame are dealt with here; replacePath does both.
    _path = path ? std::make_shared<const Path>(*path) : nullptr;
}

void Shape::replacePath(const std::shared_ptr<const Path>& path)
{
    // The frame is fitted inside the announced change, so that path, centre and size already agree
    // when the change of the path is complete.
    changeValueForKey(PathKey, [&] {
        setPath(path);
        updateGeometry();
    });
}

void Shape::smoothPath()
{
    if (!_path)
        return;
    // The held path is const and is not edited in place. Changing a copy and swapping it in leaves
    // the old path object intact for whoever still holds it, and lets replacePath refit the frame.
    auto path = std::make_shared<Path>(*_path);
    path->smooth();
    replacePath(path);
}

void Shape::sharpenPath()
{
    if (!_path)
        return;
    auto path = std::make_shared<Path>(*_path);
    path->sharpen();
    replacePath(path);
}

void Shape::makeShapeEditable()
{
    if (hasUserShape())
        return;
    // The outline has to be taken while the old type is still set, because it is computed from
    // that type. The path is then stored before the type changes: in the other order the shape
    // would for a moment be a user shape without a path, which is drawn as a plain rectangle.
    const std::shared_ptr<ZVBezierPath> outline = outlinePath();
    outline->closePath();
    const std::shared_ptr<const Path> path = Path::pathFromBezierPath(*outline);
    // The path is announced too, so undo takes it away with the type. The frame stays as
    // it is until the path is next edited.
    changeValueForKey(PathKey, [&] { setPath(path); });
    setType(kShapeTypeUser);
}

// Fits the frame to the path, for user shapes with nodes. It calls setCenter and setSize, not
// moveToPoint and resizeToSize: those would transform the path and come back here through
// replacePath. Values that already match are not set again.
void Shape::updateGeometry()
{
    if (!hasUserShape() || !_path || _path->nodes().empty())
        return;
    const Rect bounds = _path->bounds();
    const Point centre = ZVCenterOfRect(bounds);
    if (centre != center())
        setCenter(centre);
    if (bounds.size != size())
        setSize(bounds.size);
}

// --- Panels

bool Shape::convertableToPanel() const
{
    // A panel needs a closed border. The numbered types have one, while a user shape qualifies
    // only if it has a path and that path is closed.
    return !hasUserShape() || (_path && _path->closed());
}

std::shared_ptr<Panel> Shape::convertToPanel() const
{
    const Rect frame = this->frame();
    // Stays null when the shape belongs to no comic or the comic has no stylesheet; makePanel is
    // then called with a null style.
    std::shared_ptr<StyleDef> style;
    if (const std::shared_ptr<Dodud> comic = dodud(); comic && comic->stylesheet()) {
        const ZVDodudModel::ElementClass* panelClass = ZVDodudModel::elementClassOf(Dodud::panelClass());
        const QString type = panelClass ? panelClass->styleType() : QStringLiteral("Panel");
        style = comic->stylesheet()->styleWithName(StyleNameDefault, type);
    }
    std::shared_ptr<Panel> panel = Dodud::makePanel(frame.size, style);
    panel->setCenter(ZVCenterOfRect(frame));
    // A user path is handed over as it is. Otherwise the computed outline is closed and turned
    // into nodes, so the panel no longer depends on the shape's type, inset or count.
    if (hasUserShape() && _path) {
        panel->setPath(_path);
    } else {
        const std::shared_ptr<ZVBezierPath> outline = outlinePath();
        outline->closePath();
        panel->setPath(Path::pathFromBezierPath(*outline));
    }
    // outlinePathSimple builds the figure from the frame without using the angle, so the rotation
    // has to be carried over separately.
    panel->setAngle(angle());
    return panel;
}

// --- Outline, end points, hit testing

std::shared_ptr<ZVBezierPath> Shape::outlinePathSimple(bool) const
{
    std::shared_ptr<ZVBezierPath> outline;
    const Rect frame = this->frame();
    if (hasUserShape() && _path && !_path->nodes().empty()) {
        // Copied because the miter limit set at the end would otherwise change the bezier path
        // that the Path object handed out.
        outline = platform::copyOf(*_path->bezierPath());
    } else {
        // Half the shorter side is the upper limit for the inset. In a frame of 100 by 40 that is
        // 20, so an arrow's default inset of 30 by 30 becomes 20 by 20, while a corner radius of
        // 10 stays 10.
        const float m = float(std::min(frame.width() * 0.5, frame.height() * 0.5));
        const Size clamped(std::min(double(m), _inset.x), std::min(double(m), _inset.y));
        switch (_type) {
        case kShapeTypeRoundedRectangle:
            outline = ZVGraphicsKit::bezierPathWithRoundedRect(frame, float(clamped.width));
            break;
        case kShapeTypeOval: outline = ZVBezierPath::bezierPathWithOvalInRect(frame); break;
        case kShapeTypeTriangle: outline = ZVGraphicsKit::bezierPathWithTriangleInRect(frame); break;
        case kShapeTypeRightTriangle: outline = ZVGraphicsKit::bezierPathWithRightTriangleInRect(frame); break;
        case kShapeTypeArrow: outline = ZVGraphicsKit::bezierPathWithArrowInRect(frame, clamped); break;
        case kShapeTypeDoubleArrow: outline = ZVGraphicsKit::bezierPathWithDoubleArrowInRect(frame, clamped); break;
        case kShapeTypeDiamond: outline = ZVGraphicsKit::bezierPathWithDiamondInRect(frame); break;
        // The star's depth is a percentage, not a length: it is not limited by the frame.
        case kShapeTypeStar: outline = ZVGraphicsKit::bezierPathWithStarInRect(frame, float(_inset.x), _count); break;
        case kShapeTypePolygon: outline = ZVGraphicsKit::bezierPathWithPolygonInRect(frame, _count); break;
        // The rectangle, a number that is no type, and a user shape that lost its path
        // (it stays visible and selectable in its frame).
        default: outline = ZVBezierPath::bezierPathWithRect(frame); break;
        }
    }
    outline->setMiterLimit(kTFMiterLimit);
    return outline;
}

bool Shape::shouldClipInterior() const
{
    // An open line encloses no area to clip to. A user shape without a path gives false too,
    // although its outline falls back to the frame's rectangle.
    return !hasUserShape() || (_path && _path->closed());
}

bool Shape::hasEndpoints() const
{
    return _path && !_path->closed();
}

// Places an end marker on a line's end. The marker is turned and scaled about the origin, which is
// why the move to the node comes last: with a stroke width of 4, scaling after the move would
// carry a marker meant for (100, 50) to (400, 200). An angle of 90 degrees leaves the marker
// unturned, and one of 0 turns it by -90.
std::shared_ptr<ZVBezierPath> Shape::endPointPath(std::int32_t type, Point location, float angle) const
{
    ZVAffineTransform placement = ZVAffineTransform::transformToRotateByDegrees(angle - 90, Point(0, 0));
    const float width = floatValueForKey(StyleStrokeWidth);
    placement.appendTransform(ZVAffineTransform::transformToScaleXBy(width, width, Point(0, 0)));
    ZVAffineTransform translation;
    translation.translateXBy(location.x, location.y);
    placement.appendTransform(translation);
    return placement.transformBezierPath(*bezierPathForEndpointType(type));
}

std::shared_ptr<ZVBezierPath> Shape::leftEndPointPathOfType(std::int32_t type) const
{
    // Type 0 stands for no marker. The test for nodes has to come before front(), which must not
    // be called on an empty list.
    if (type == 0 || !_path || _path->nodes().empty())
        return nullptr;
    const PathNode& first = *_path->nodes().front();
    return endPointPath(type, first.location(), _path->angleLeadingFromNode(first));
}

std::shared_ptr<ZVBezierPath> Shape::rightEndPointPathOfType(std::int32_t type) const
{
    if (type == 0 || !_path || _path->nodes().empty())
        return nullptr;
    const PathNode& last = *_path->nodes().back();
    // Uses the angle leading to the last node, where the left end uses the one leading from the
    // first.
    return endPointPath(type, last.location(), _path->angleLeadingToNode(last));
}

bool Shape::containsPoint(Point point, bool withinClipPath) const
{
    // Element's test covers closed paths, numbered types and user shapes without nodes; just open
    // lines need the special handling below.
    if (!hasUserShape() || !_path || _path->closed() || _path->nodes().empty())
        return Element::containsPoint(point, withinClipPath);
    // An open line: no extent test first, a straight line's extent has no area.
    const Point inFrame = convertPointToElement(point);
    const std::shared_ptr<ZVBezierPath> outline = outlinePathSimple(true);
    // A bent open line with fill enabled is hit anywhere in its filled area. A straight line has
    // no area, so it is tested by its stroke, as an unfilled line is.
    const bool hit = boolValueForKey(StyleFillEnabled) && !_path->isStraightLine()
                         ? outline->containsPoint(inFrame)
                         : ZVGraphicsKit::isStrokeHitByPoint(*outline, inFrame);
    if (!hit)
        return false;
    if (!withinClipPath || !isClipped())
        return true;
    const std::shared_ptr<Panel> clip = panel();
    const std::shared_ptr<ZVBezierPath> clipOutline = clip->outlinePath();
    // Converts the original point, not inFrame, because the panel has its own coordinates. A panel
    // without an outline counts as a miss.
    return clipOutline && clipOutline->containsPoint(clip->convertPointToElement(point));
}

// --- Transforms

void Shape::applyTransform(const ZVAffineTransform& transform, bool toSubElements)
{
    if (!hasUserShape() || !_path) {
        Element::applyTransform(transform, toSubElements);
        return;
    }
    // Element's version is not called for a user path: the transformed nodes give the new centre
    // and size through replacePath and updateGeometry.
    auto path = std::make_shared<Path>(*_path);
    path->applyTransform(transform);
    replacePath(path);
}

void Shape::moveToPoint(Point point, bool withSubElements)
{
    if (!hasUserShape() || !_path) {
        Element::moveToPoint(point, withSubElements);
        return;
    }
    // The move becomes a translation of the nodes by the distance between the current centre and
    // the target; the centre itself is then set from the new bounds.
    const Point delta = ZVDeltaBetweenPoints(point, center());
    ZVAffineTransform translation;
    translation.translateXBy(delta.x, delta.y);
    applyTransform(translation);
}

void Shape::resizeToSize(Size size, bool withSubElements)
{
    if (!hasUserShape() || !_path) {
        Element::resizeToSize(size, withSubElements);
        return;
    }
    // A straight line has no height (or width): that side keeps its extent.
    const float sx = width() == 0 ? 1.0f : float(size.width / width());
    const float sy = height() == 0 ? 1.0f : float(size.height / height());
    // Scaling about the centre keeps the shape in place. Going from 100 by 50 to 200 by 25 gives
    // factors of 2 and 0.5; a horizontal line of height 0 gets a vertical factor of 1, which
    // avoids a division by zero.
    applyTransform(ZVAffineTransform::transformToScaleXBy(sx, sy, center()));
}

// --- Class operations

QStringList Shape::requiredStyleFragments()
{
    return ZVDodudModel::requiredStyleFragmentsOfClass(QStringLiteral("Shape"));
}

// Sets an opaque green fill and a black stroke of width 1, both switched on. The plain fill colour
// is wrapped in a one-colour gradient because it is stored under the gradient key.
void Shape::adjustDefaultValuesInStyle(StyleDef& style)
{
    style.changeValue(Value(ZVGradient::gradientWithSingleColor(platform::Color::colorWithCalibratedRed(0, 1, 0, 1))),
                      StyleFillGradient);
    style.changeValue(Value(true), StyleFillEnabled);
    style.changeValue(platform::Color::colorWithCalibratedWhite(0, 1).toValue(), StyleStrokeColor);
    style.changeValue(Value(1.0f), StyleStrokeWidth);
    style.changeValue(Value(true), StyleStrokeEnabled);
}

const QStringList& Shape::geometryProperties()
{
    // The inset counts as geometry, next to the properties Element lists.
    static const QStringList keys = Element::geometryProperties() + QStringList{QString::fromUtf16(InsetKey)};
    return keys;
}

QStringList Shape::otherUndoableProperties()
{
    // The inset is not repeated in the added keys, since it already comes in through
    // geometryProperties. Type and path both have to be listed so that undoing makeShapeEditable
    // brings back both.
    return undoablePropertiesWithGeometry(geometryProperties())
           + QStringList{QString::fromUtf16(TypeKey), QString::fromUtf16(PathKey), QString::fromUtf16(CountKey)};
}
