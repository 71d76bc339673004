/*
 * Holds geometry, owner links, style and sub-elements of what is placed on a comic's page, and
 * announces changes made through its setters. The will and did hooks count open announcements by
 * key, so nested ones post a single pair of notifications for an element on a page. Style values
 * are not fields: an unknown key is looked up in the overrides, then in the style, and a write
 * keeps an override only where it differs from the style. Model changes outside a transaction also
 * drop the cached painted area, which styledExtent computes again when asked.
 */
#include <ZVDodudKit/Model/Elements/Element.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Elements/detail/ElementDrawingCache.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/Coder.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// These strings are the archive's keys: renaming one makes the value unreadable in documents
// already saved. The clip flag is stored as "clipToFrame" although its property is called
// shouldClip.
constexpr char16_t LockKey[] = u"lock";
constexpr char16_t AngleKey[] = u"angle";
constexpr char16_t ClipToFrameKey[] = u"clipToFrame";
constexpr char16_t ElementsKey[] = u"elements";
constexpr char16_t FrameKey[] = u"frame";
constexpr char16_t PageKey[] = u"page";
constexpr char16_t PanelKey[] = u"panel";
constexpr char16_t GroupKey[] = u"group";
constexpr char16_t StyleKey[] = u"style";
constexpr char16_t StyleOverridesKey[] = u"styleOverrides";
// Read but not written: encodeWithCoder stores the panel under "panel" alone.
constexpr char16_t ClipSourceKey[] = u"clipSource";

// Spelled exactly like the properties registered in staticClassInfo, because the setters announce
// under these names and the undo hooks compare key paths with them.
constexpr QStringView TransactionLevelKey = u"transactionLevel";
constexpr QStringView TransactionNameKey = u"transactionName";

int ordering(double a, double b)
{
    // With a NaN on either side both comparisons fail and the answer is 0, the same as for equal
    // numbers.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A copy of a style value: objects (gradients, picture references) are copied, values
// are immutable and shared.
Value copiedValue(const Value& value)
{
    if (!value.isObject())
        return value;
    try {
        return Value(value.toObject()->copy());
    } catch (const std::logic_error&) {
        return value;   // a kind of object that cannot be copied is shared
    }
}

}  // namespace

// The drawing cache is made with the element, never lazily: two threads that draw one
// element would otherwise race to make it.
Element::Element() : _drawingCache(std::make_unique<DrawingCache>()) {}

// The center is half the size, so the frame starts at the origin: a size of 100 by 40 gives the
// center (50, 20) and a frame reaching from (0, 0) to (100, 40).
Element::Element(Size size, std::shared_ptr<StyleDef> style)
    : _center(size.width / 2, size.height / 2),
      _size(size),
      _styleDef(std::move(style)),
      _virgin(true),
      _drawingCache(std::make_unique<DrawingCache>())
{
}

// Takes over geometry, clip flag and style only. The style object is shared with the source, while
// the overrides are copied one by one below, so that changing a gradient in the copy leaves the
// source alone. Sub-elements, owner links and the virgin flag follow in completeCopy; lock,
// thumbnail and transaction state are not carried over.
Element::Element(const Element& other)
    : platform::Object(other),
      _angle(other._angle),
      _center(other._center),
      _shouldClip(other._shouldClip),
      _size(other._size),
      _styleDef(other._styleDef),
      _drawingCache(std::make_unique<DrawingCache>())
{
    for (auto it = other._styleOverrides.cbegin(); it != other._styleOverrides.cend(); ++it)
        _styleOverrides.insert(it.key(), copiedValue(it.value()));
}

Element::~Element() = default;

const platform::ClassInfo& Element::staticClassInfo()
{
    // Built once, on the first call. Keys registered here reach the named getters and setters; a
    // key the class does not register ends in valueForUndefinedKey or setValueForUndefinedKey,
    // which is how style values are reached. Properties without a setter (frame, extent, elements)
    // can only be read by key.
    static const platform::ClassInfo info = platform::ClassBuilder<Element, platform::Object>("Element")
        .property("locked", &Element::locked, &Element::setLocked)
        .property("angle", &Element::angle, &Element::setAngle)
        .property("rotation", &Element::rotation, &Element::setRotation)
        .property("center", &Element::center, &Element::setCenter)
        .property("size", &Element::size, &Element::setSize)
        .property("width", &Element::width, &Element::setWidth)
        .property("height", &Element::height, &Element::setHeight)
        .property("extentX", &Element::extentX, &Element::setExtentX)
        .property("extentY", &Element::extentY, &Element::setExtentY)
        .property("frame", &Element::frame)
        .property("extent", &Element::extent)
        .property("dodud", &Element::dodud, &Element::setDodud)
        .property("page", &Element::page, &Element::setPage)
        .property("panel", &Element::panel, &Element::setPanel)
        .property("group", &Element::group, &Element::setGroup)
        .property("shouldClip", &Element::shouldClip, &Element::setShouldClip)
        .property("virgin", &Element::virgin, &Element::setVirgin)
        .property("thumbnail", &Element::thumbnail, &Element::setThumbnail)
        .property("styleDef", &Element::styleDef, &Element::setStyleDef)
        .property("transactionLevel", &Element::transactionLevel, &Element::setTransactionLevel)
        // None reads and writes as nil, so that undo puts back "no transaction".
        .property(
            "transactionName",
            [](const Element& e) {
                const QString name = e.transactionName();
                return name.isNull() ? Value() : Value(name);
            },
            [](Element& e, const Value& v) { e.setTransactionName(v.isNilOrNull() ? QString() : v.toString()); })
        .property("elements",
                  [](const Element& e) {
                      // The list is built for the caller but holds the same element objects, so
                      // editing the list does not edit the element, whereas editing a member does.
                      platform::ValueList list;
                      list.reserve(qsizetype(e.elements().size()));
                      for (const auto& element : e.elements())
                          list.append(Value(element));
                      return Value(std::move(list));
                  },
                  nullptr)
        .build();
    return info;
}

// --- Coding and copying

std::shared_ptr<platform::Object> Element::copy() const
{
    return copyElement(*this);
}

// Second half of copying, run on the finished copy. Sub-elements are copied themselves and enter
// through addElement before _dodud is set. The links are then written directly, without
// announcements: the copy names the source's comic, page and panel but has not been put into any
// of their lists, and its group is left unset.
void Element::completeCopy(const Element& source)
{
    for (const auto& element : source._elements)
        addElement(platform::copyOf(*element));
    _dodud = source._dodud;
    _page = source._page;
    _panel = source._panel;
    _virgin = source._virgin;
}

void Element::encodeWithCoder(platform::Coder& coder) const
{
    // initWithCoder reads in this same order and depends on it, so a new key needs the same place
    // in both methods.
    coder.encodeBool(_locked, LockKey);
    coder.encodeFloat(_angle, AngleKey);
    coder.encodeBool(_shouldClip, ClipToFrameKey);
    platform::ValueList elements;
    for (const auto& element : _elements)
        elements.append(Value(element));
    coder.encodeObject(Value(std::move(elements)), ElementsKey);
    // Center and size are stored as one rectangle, the unturned frame; decoding recovers the
    // center as the middle of that rectangle. The angle is kept separately.
    ZVGraphicsKit::encodeZVRect(coder, frame(), FrameKey);
    // Owners are written conditionally, so that archiving a single element does not pull its whole
    // page, panel or group into the archive with it.
    coder.encodeConditionalObject(_page.lock(), PageKey);
    coder.encodeConditionalObject(_panel.lock(), PanelKey);
    coder.encodeConditionalObject(_group.lock(), GroupKey);
    coder.encodeObject(Value(_styleDef), StyleKey);
    coder.encodeObject(Value(_styleOverrides), StyleOverridesKey);
}

// Writes the fields directly, so decoding announces nothing. Wrong data is met in two ways: a
// sub-element list or override map of the wrong kind, or a frame or angle that is not finite,
// throws DecodingError, while a single bad member of the list is reported and skipped. An archive
// without the lock key leaves _locked at its initial value.
bool Element::initWithCoder(platform::Coder& coder)
{
    using ZVDodudModel::decodeOptionalObject;

    // Keys are read in the order they are written: an object reached twice is written
    // in full where it comes first, and a reference read before that would find nothing.
    if (coder.containsValueForKey(LockKey))
        _locked = coder.decodeBoolForKey(LockKey);
    _angle = coder.decodeFloatForKey(AngleKey);
    _shouldClip = coder.decodeBoolForKey(ClipToFrameKey);

    // Members that did not decode are left out by the coder; members of another kind
    // are left out here. Either way the rest of the list stays.
    const Value elements = coder.decodeObjectForKey(ElementsKey);
    if (!elements.isNil() && !elements.isList())
        throw platform::DecodingError("an element's sub-elements are not a list");
    for (const Value& member : elements.toList()) {
        std::shared_ptr<Element> element = member.objectAs<Element>();
        if (!element) {
            ZVDodudModel::reportInvalidMember(coder, member, "sub-elements");
            continue;
        }
        // An element listed twice is kept once, the same rule insertObjectInElementsAtIndex
        // follows. Pointers are compared, so two equal but separate elements both stay.
        if (std::find(_elements.begin(), _elements.end(), element) == _elements.end())
            _elements.push_back(std::move(element));
    }

    const Rect frame = ZVGraphicsKit::decodeZVRectForKey(coder, FrameKey);
    // One NaN or infinity would spread through extents, unions and transforms of everything
    // computed together with this element, so it is refused before the fields for center and size
    // are set.
    if (!std::isfinite(_angle) || !std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y)
        || !std::isfinite(frame.size.width) || !std::isfinite(frame.size.height))
        throw platform::DecodingError("an element's frame or angle is not a finite number");
    _center = ZVCenterOfRect(frame);
    _size = frame.size;

    _page = decodeOptionalObject<Page>(coder, PageKey, "page");
    _panel = decodeOptionalObject<Panel>(coder, PanelKey, "panel");
    _group = decodeOptionalObject<GroupElement>(coder, GroupKey, "group");
    _styleDef = decodeOptionalObject<StyleDef>(coder, StyleKey, "style");

    const Value overrides = coder.decodeObjectForKey(StyleOverridesKey);
    if (!overrides.isNil() && !overrides.isMap())
        throw platform::DecodingError("an element's style overrides are not a map");
    _styleOverrides = overrides.toMap();

    // Older documents name the clipping panel "clipSource".
    const Value clipSource = coder.decodeObjectForKey(ClipSourceKey);
    // The old key only fills a gap: a panel already found under "panel" wins. An object of another
    // kind under this key is logged and otherwise ignored.
    if (clipSource.isObject()) {
        ZV_INFO(QStringLiteral("adjusting clipSource %1").arg(clipSource.description()));
        if (std::shared_ptr<Panel> panel = clipSource.objectAs<Panel>(); panel && _panel.expired())
            _panel = panel;
    }
    _virgin = false;
    return true;
}

// --- Geometry

void Element::setCenter(Point center)
{
    // The extent's position follows from the center, so its two keys are announced around the
    // stored one. An observer reading extentX at the will-change still gets the old value, and at
    // the did-change the new one.
    willChangeValueForKey(u"extentX");
    willChangeValueForKey(u"extentY");
    changeValueForKey(u"center", [&] { _center = center; });
    didChangeValueForKey(u"extentX");
    didChangeValueForKey(u"extentY");
}

// The center stays where it is, so the edges move on both sides: an unturned element with center x
// 50 that grows from width 100 to 120 has its left edge go from 0 to -10. That is why extentX and
// extentY are announced along with width and height.
void Element::setSize(Size size)
{
    willChangeValueForKey(u"width");
    willChangeValueForKey(u"height");
    willChangeValueForKey(u"extentX");
    willChangeValueForKey(u"extentY");
    changeValueForKey(u"size", [&] { _size = size; });
    didChangeValueForKey(u"width");
    didChangeValueForKey(u"height");
    didChangeValueForKey(u"extentX");
    didChangeValueForKey(u"extentY");
}

// Turns this element alone. Sub-elements keep their angles and places, which rotateByDegrees can
// carry along.
void Element::setAngle(float angle)
{
    willChangeValueForKey(u"rotation");
    willChangeValueForKey(u"extentX");
    willChangeValueForKey(u"extentY");
    changeValueForKey(u"angle", [&] { _angle = angle; });
    didChangeValueForKey(u"extentX");
    didChangeValueForKey(u"extentY");
    didChangeValueForKey(u"rotation");
}

void Element::setRotation(float rotation)
{
    rotateByDegrees(rotation);
}

Rect Element::frame() const
{
    return ZVMakeRectFromCenterAndSize(_center, _size);
}

Rect Element::extent() const
{
    // The frame ignores the angle; the extent is the upright box around the turned frame. At 90
    // degrees a 100 by 40 frame has an extent of 40 by 100 around the same center.
    return ZVBoundsOfRotatedRect(angle(), frame());
}

float Element::aspectRatio() const
{
    // A height of zero answers 1 instead of dividing by it.
    return _size.height == 0 ? 1.0f : float(_size.width / _size.height);
}

void Element::setWidth(double width)
{
    // Resizing keeps the center, but setting a width should keep the corner of the extent. The
    // shift of that corner is measured and undone: with center x 50, going from width 100 to 140
    // moves the extent's x from 0 to -20, so the center is moved by 0 - (-20) = 20 to 70 and x is
    // 0 again. Measuring the extent rather than the frame makes this hold for turned elements too.
    const Point before = extent().origin;
    resizeToSize(Size(width, height()));
    const Point after = extent().origin;
    moveToPoint(ZVOffsetPointByPoint(center(), ZVDeltaBetweenPoints(before, after)));
}

void Element::setHeight(double height)
{
    // The same correction as in setWidth, for the height: the extent's origin before the resize is
    // where it ends up afterwards.
    const Point before = extent().origin;
    resizeToSize(Size(width(), height));
    const Point after = extent().origin;
    moveToPoint(ZVOffsetPointByPoint(center(), ZVDeltaBetweenPoints(before, after)));
}

void Element::setExtentX(double x)
{
    // Moving an element does not change the size of its extent, so shifting the center by the
    // missing distance puts the extent's edge exactly at x, whatever the angle.
    moveToPoint(ZVOffsetPoint(center(), x - extentX(), 0));
}

void Element::setExtentY(double y)
{
    moveToPoint(ZVOffsetPoint(center(), 0, y - extentY()));
}

std::shared_ptr<ZVBezierPath> Element::outlinePathSimple(bool) const
{
    // The outline is in unturned frame coordinates; callers apply the angle. It is also a new path
    // on each call: strokedExtent sets line widths on the path it gets and appends to it, so an
    // override returning a shared path would find that path altered.
    return ZVBezierPath::bezierPathWithRect(frame());
}

std::shared_ptr<ZVBezierPath> Element::outlinePath() const
{
    return outlinePathSimple(false);
}

std::shared_ptr<ZVBezierPath> Element::clippingPath() const
{
    // The outline turned to where it really lies on the page, for use as a clip. Without an
    // outline the answer is null.
    std::shared_ptr<ZVBezierPath> outline = outlinePath();
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()); rotation && outline)
        return rotation->transformBezierPath(*outline);
    return outline;
}

std::optional<ZVAffineTransform> Element::rotationTransformWithAngle(float angle) const
{
    // An angle of exactly zero answers no transform, so that callers can use their points and
    // paths as they are.
    if (angle == 0)
        return std::nullopt;
    return ZVAffineTransform::transformToRotateByDegrees(angle, center());
}

Point Element::convertPointToElement(Point point) const
{
    const float a = angle();
    if (a == 0)
        return point;
    // Turns a page point back by the element's angle, so that it can be tested against the
    // unturned outline. convertPointFromElement is the inverse.
    return ZVAffineTransform::transformToRotateByDegrees(-a, center()).transformPoint(point);
}

Point Element::convertPointFromElement(Point point) const
{
    const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle());
    return rotation ? rotation->transformPoint(point) : point;
}

// --- Owner links

void Element::setDodud(const std::shared_ptr<Dodud>& dodud)
{
    changeValueForKey(u"dodud", [&] { _dodud = dodud; });
}

std::shared_ptr<Page> Element::page() const
{
    // Owner links are weak: an owner keeps its elements alive, and a strong link back would keep
    // both alive for good. The answer is null once the owner is gone.
    return _page.lock();
}

void Element::setPage(const std::shared_ptr<Page>& page)
{
    changeValueForKey(u"page", [&] { _page = page; });
}

std::shared_ptr<Panel> Element::panel() const
{
    return _panel.lock();
}

void Element::setPanel(const std::shared_ptr<Panel>& panel)
{
    changeValueForKey(u"panel", [&] { _panel = panel; });
}

std::shared_ptr<GroupElement> Element::group() const
{
    return _group.lock();
}

void Element::setGroup(const std::shared_ptr<GroupElement>& group)
{
    changeValueForKey(u"group", [&] { _group = group; });
}

std::shared_ptr<Element> Element::owner() const
{
    // The group comes first: for an element that has both links, the group is the nearer owner.
    if (std::shared_ptr<GroupElement> g = group())
        return g;
    return page();
}

void Element::changePage(const std::shared_ptr<Page>& page)
{
    setPage(page);
    // The walk goes over a copy of the list, because setPage announces its change and an observer
    // may add or remove sub-elements meanwhile, which would invalidate iterators into _elements.
    // The other recursive walks that change elements copy the list for the same reason.
    for (const auto& element : ElementList(_elements))
        element->changePage(page);
}

void Element::moveToPage(const std::shared_ptr<Page>& page, bool)
{
    // Held for the whole move: the old page's list may have the last reference to the element, and
    // deleteElement would then destroy it before the new page takes it. The element leaves the old
    // page before it enters the new one, so it is not listed on both.
    std::shared_ptr<Element> self = selfElement();
    if (std::shared_ptr<Page> current = this->page())
        current->deleteElement(self);
    if (page)
        page->addElement(self);
    // Sets the link for the whole subtree, not just for this element. With a null page the element
    // is only taken off its page and the links are cleared.
    changePage(page);
}

// --- Flags

void Element::setLocked(bool locked)
{
    changeValueForKey(u"locked", [&] { _locked = locked; });
}

void Element::setShouldClip(bool shouldClip)
{
    changeValueForKey(u"shouldClip", [&] { _shouldClip = shouldClip; });
}

bool Element::isClipped() const
{
    // True only while the panel still exists, so code that has checked isClipped, such as
    // containsPoint, uses panel() without a null test.
    return shouldClip() && panel() != nullptr;
}

void Element::setVirgin(bool virgin)
{
    changeValueForKey(u"virgin", [&] { _virgin = virgin; });
}

void Element::setThumbnail(const std::shared_ptr<ZVImage>& thumbnail)
{
    changeValueForKey(u"thumbnail", [&] { _thumbnail = thumbnail; });
}

// --- Style

void Element::setStyleDef(const std::shared_ptr<StyleDef>& style)
{
    changeValueForKey(u"styleDef", [&] {
        // The old style is held here because its keys are needed again after _styleDef has let go
        // of it. The keys of both styles are announced, since a key only one of them has changes
        // its value too. Overrides are not touched and go on hiding the values of the new style.
        const std::shared_ptr<StyleDef> old = _styleDef;
        _notifyStyleWillChange(old, style);
        _styleDef = style;
        _notifyStyleDidChange(old, style);
    });
}

namespace {

// The keys of both styles, each once: announcing the same keys before and after keeps
// every will-change paired with its did-change.
QStringList keysOfStyles(const std::shared_ptr<StyleDef>& a, const std::shared_ptr<StyleDef>& b)
{
    QStringList keys = a ? a->keys() : QStringList();
    if (b)
        for (const QString& key : b->keys())
            if (!keys.contains(key))
                keys << key;
    return keys;
}

}  // namespace

void Element::_notifyStyleWillChange(const std::shared_ptr<StyleDef>& from, const std::shared_ptr<StyleDef>& to)
{
    for (const QString& key : keysOfStyles(from, to))
        willChangeValueForKey(key);
}

void Element::_notifyStyleDidChange(const std::shared_ptr<StyleDef>& from, const std::shared_ptr<StyleDef>& to)
{
    const QStringList keys = keysOfStyles(from, to);
    // Did-changes run backwards so that the pairs nest like brackets: will A, will B, did B, did
    // A.
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        didChangeValueForKey(*it);
}

void Element::switchToStyle(const std::shared_ptr<StyleDef>& style)
{
    // Nothing is announced, unlike in setStyleDef: no notification is posted and the cached extent
    // is not dropped here. A caller that needs either must see to it.
    _styleDef = style;
}

void Element::updateStyleUsingStylesheet(const Stylesheet& stylesheet)
{
    // The replacement is found by name and style type. When the stylesheet has no such style, the
    // element keeps the one it has; sub-elements are looked up on their own in either case.
    if (_styleDef)
        if (std::shared_ptr<StyleDef> style = stylesheet.styleWithName(_styleDef->name(), styleType()))
            switchToStyle(style);
    for (const auto& element : ElementList(_elements))
        element->updateStyleUsingStylesheet(stylesheet);
}

void Element::applyNewStyle(const std::shared_ptr<StyleDef>& style)
{
    textStyleWillChangeForKey(QString());
    fontStyleWillChangeForKey(QString());
    // Each overridden key is first set to the new style's value, so that its change is announced.
    // As the old style is still in place, that value may be stored as an override again, which the
    // clear below removes. Old style 1, override 3, new style 5: the override becomes 5, the style
    // is switched, the override goes, and the key reads 5 from the style. keys() returns a
    // separate list, so the loop survives the removals.
    for (const QString& key : _styleOverrides.keys())
        setValueForKey(style ? style->valueForKey(key) : Value(), key);
    setStyleDef(style);
    _styleOverrides.clear();
    fontStyleChangedForKey(QString());
    textStyleChangedForKey(QString());
}

// Unlike applyNewStyle this keeps the overrides: values set on the element itself stay visible,
// and only the others follow the new style. The text and font hooks open and close in mirrored
// order.
void Element::adaptToStyle(const std::shared_ptr<StyleDef>& style)
{
    textStyleWillChangeForKey(QString());
    fontStyleWillChangeForKey(QString());
    setStyleDef(style);
    fontStyleChangedForKey(QString());
    textStyleChangedForKey(QString());
}

void Element::revertToStyle()
{
    // Setting a key to the style's own value makes _doSetValue drop the override, and the change
    // is announced on the way. Without a style the value is nil, which drops it as well.
    for (const QString& key : _styleOverrides.keys())
        setValueForKey(_styleDef ? _styleDef->valueForKey(key) : Value(), key);
    _styleOverrides.clear();
}

void Element::updateStyleFromOverrides()
{
    // A copy, because setValueForKey below edits _styleOverrides while the loop runs.
    const platform::ValueMap overrides = _styleOverrides;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        setValueForKey(it.value(), it.key());
        // Writes into the style object itself, so other elements sharing this style change with
        // it. newStyleFromOverrides is the way that leaves the shared style alone.
        if (_styleDef)
            _styleDef->setValueForKey(it.value(), it.key());
    }
    _styleOverrides.clear();
}

std::shared_ptr<StyleDef> Element::newStyleFromOverrides() const
{
    // The new style is made by the comic's stylesheet, so an element without a comic, or a comic
    // without a stylesheet, gets null. The element's own style and overrides stay as they are.
    const std::shared_ptr<Dodud> comic = dodud();
    const std::shared_ptr<Stylesheet> stylesheet = comic ? comic->stylesheet() : nullptr;
    std::shared_ptr<StyleDef> style = stylesheet ? stylesheet->newUserDefinedStyle() : nullptr;
    if (!style)
        return nullptr;
    // requiredStyleFragments is static and called here would answer for Element; the class record
    // leads to the fragments of the element's real class. For the keys of those fragments the new
    // style takes the values the element shows now, whether they come from an override or from its
    // style.
    const ZVDodudModel::ElementClass* cls = ZVDodudModel::elementClassOf(classInfo());
    const QStringList fragments = cls ? cls->requiredStyleFragments() : requiredStyleFragments();
    for (const QString& fragment : fragments)
        if (const QStringList* keys = Stylesheet::keysInFragment(fragment))
            for (const QString& key : *keys)
                style->changeValue(valueForKey(key), key);
    return style;
}

void Element::updateOverrides()
{
    for (const QString& key : _styleOverrides.keys())
        updateOverrideForKey(key);
}

void Element::updateOverrideForKey(const QString& key)
{
    // A null key stands for all overrides. This does not recurse further, since updateOverrides
    // passes only real keys back.
    if (key.isNull()) {
        updateOverrides();
        return;
    }
    const auto it = _styleOverrides.constFind(key);
    if (it == _styleOverrides.cend() || !_styleDef)
        return;
    // Copied out of the map first, because setValueForKey may erase the entry the iterator points
    // to. Setting an override that equals the style's value removes it: if the style has been
    // changed from 1 to 3 and the override is 3, the element follows the style again from here on.
    const Value value = it.value();
    if (value == _styleDef->valueForKey(key))
        setValueForKey(value, key);
}

bool Element::hasOverrideForKey(QStringView key) const
{
    return _styleOverrides.contains(key.toString());
}

QString Element::styleType() const
{
    const ZVDodudModel::ElementClass* cls = ZVDodudModel::elementClassOf(classInfo());
    // The class record may lack a style type or give an empty one; the class name then serves as
    // the type.
    const QString own = cls && cls->classStyleType ? cls->classStyleType() : QString();
    return own.isEmpty() ? className() : own;
}

QStringList Element::requiredStyleFragments()
{
    return ZVDodudModel::requiredStyleFragmentsOfClass(QStringLiteral("Element"));
}

// --- Style values

Value Element::valueForUndefinedKey(QStringView key) const
{
    // Lookup goes from the nearest source outward: the element's override, its style, then the
    // computed "isKindOf" keys. A key none of them knows reads as nil, without an error.
    const auto it = _styleOverrides.constFind(key.toString());
    if (it != _styleOverrides.cend())
        return it.value();
    if (_styleDef) {
        Value value = _styleDef->valueForKey(key);
        if (!value.isNil())
            return value;
    }
    static constexpr QStringView KindPrefix = u"isKindOf";
    if (key.startsWith(KindPrefix)) {
        // What follows the prefix is a class name: "isKindOfPanel" looks up "Panel" in the
        // registry. A name that is not registered answers false, not nil.
        const platform::ClassInfo* cls = platform::ClassRegistry::shared().classNamed(key.mid(KindPrefix.size()).toString());
        return Value(cls != nullptr && isKindOfClass(*cls));
    }
    return Value();
}

std::int32_t Element::intValueForKey(QStringView key) const
{
    return valueForKey(key).toInt();
}

float Element::floatValueForKey(QStringView key) const
{
    return valueForKey(key).toFloat();
}

bool Element::boolValueForKey(QStringView key) const
{
    return valueForKey(key).toBool();
}

void Element::setValueForUndefinedKey(const Value& value, QStringView key)
{
    // The part of the key before the separator picks the hooks: font and text values are stored
    // between their will and did hooks, other fragments directly. All of it happens inside the
    // change for the key, so the did-change is sent after the hooks are done.
    changeValueForKey(key, [&] {
        const QString fragment = _fragmentNameForKey(key);
        const QString k = key.toString();
        if (fragment == ZVDodudModel::FragmentFont) {
            fontStyleWillChangeForKey(k);
            _setValueForFontKey(value, key);
            fontStyleChangedForKey(k);
        } else if (fragment == ZVDodudModel::FragmentText) {
            // Text values take the font setter too, so that whoever passes font values on
            // (a balloon's bubbles) passes these along as well.
            textStyleWillChangeForKey(k);
            _setValueForFontKey(value, key);
            textStyleChangedForKey(k);
        } else {
            _doSetValue(value, key);
        }
    });
}

void Element::setIntValue(std::int32_t value, QStringView key)
{
    setValueForKey(Value(value), key);
}

void Element::setFloatValue(float value, QStringView key)
{
    setValueForKey(Value(value), key);
}

void Element::setBoolValue(bool value, QStringView key)
{
    setValueForKey(Value(value), key);
}

void Element::setNilValueForKey(QStringView key)
{
    // Nil cannot be held by a number or a structure, so it becomes the zero of the kind the key
    // has at the moment: a key holding a size gets 0 by 0. A key of any other kind, also one
    // without a value, is set to the number 0.
    switch (valueForKey(key).kind()) {
    case Value::Kind::Point: setValueForKey(Value(Point()), key); break;
    case Value::Kind::Size: setValueForKey(Value(Size()), key); break;
    case Value::Kind::Rect: setValueForKey(Value(Rect()), key); break;
    case Value::Kind::Range: setValueForKey(Value(platform::Range()), key); break;
    default: setValueForKey(Value(0), key); break;
    }
}

void Element::_setValueForFontKey(const Value& value, QStringView key)
{
    _doSetValue(value, key);
}

void Element::_setValueForTextKey(const Value& value, QStringView key)
{
    _doSetValue(value, key);
}

void Element::_doSetValue(const Value& value, QStringView key)
{
    // A key without a separator belongs to no fragment. It is refused with a warning, so a
    // misspelled property name does not end up among the overrides.
    if (_fragmentNameForKey(key).isNull()) {
        ZV_WARN(QStringLiteral("unknown %1 key from unknown fragment").arg(key));
        return;
    }
    // The two picture keys each have a path key that depends on them, so observers of the path are
    // told when the picture is replaced.
    const QStringView pathKey = key == StyleFillImageID      ? QStringView(u"fillImagePath")
                                : key == StyleTextureImageID ? QStringView(u"textureImagePath")
                                                             : QStringView();
    if (!pathKey.isNull())
        willChangeValueForKey(pathKey);
    // The null placeholder counts as none: no override ever holds it.
    const Value styleValue = _styleDef ? _styleDef->valueForKey(key) : Value();
    // Overrides hold only what differs from the style. With 2 in the style, setting 3 stores 3,
    // and setting 2 removes the entry, after which the element follows later changes of the style.
    // Setting nil therefore means "as in the style" and cannot hide a style's value.
    if (value.isNilOrNull() || value == styleValue)
        _styleOverrides.remove(key.toString());
    else
        _styleOverrides.insert(key.toString(), value);
    if (!pathKey.isNull())
        didChangeValueForKey(pathKey);
}

QString Element::_fragmentNameForKey(QStringView key)
{
    // The text before the first separator; a null string when there is none, which _doSetValue
    // takes as an unknown key.
    const qsizetype at = key.indexOf(StyleFragmentSeparator);
    return at < 0 ? QString() : key.left(at).toString();
}

// --- Pictures held in style values

bool Element::isUsingImage(const ImageHandle& handle) const
{
    if (const std::shared_ptr<ImageHandle> fill = valueForKey(StyleFillImageID).objectAs<ImageHandle>();
        fill && fill->isEqual(handle))
        return true;
    return std::any_of(_elements.begin(), _elements.end(), [&](const auto& e) { return e->isUsingImage(handle); });
}

std::vector<std::shared_ptr<ImageHandle>> Element::imageHandles() const
{
    // Pictures of sub-elements come first, then the element's own fill and texture, including
    // those its style supplies. A picture used several times is listed several times.
    std::vector<std::shared_ptr<ImageHandle>> handles;
    for (const auto& element : _elements) {
        const auto below = element->imageHandles();
        handles.insert(handles.end(), below.begin(), below.end());
    }
    for (const QString* key : {&StyleFillImageID, &StyleTextureImageID})
        if (std::shared_ptr<ImageHandle> handle = valueForKey(*key).objectAs<ImageHandle>())
            handles.push_back(std::move(handle));
    return handles;
}

void Element::reconnectImagesFromDodud(Dodud& dodud)
{
    // The style reconnects its own pictures, so below only overridden keys are handled; without
    // the override test, valueForKey would also return the style's handles.
    if (_styleDef)
        _styleDef->reconnectImagesFromDodud(dodud);
    const std::shared_ptr<ImageManager> manager = dodud.imageManager();
    for (const QString* key : {&StyleFillImageID, &StyleTextureImageID}) {
        if (!hasOverrideForKey(*key))
            continue;
        std::shared_ptr<ImageHandle> handle = valueForKey(*key).objectAs<ImageHandle>();
        // A handle from another store is swapped for this comic's handle with the same image ID.
        // Handles that already belong here are kept, but use() is called for them too.
        if (handle && manager && handle->manager() != manager) {
            handle = manager->handleForID(handle->imageID());
            setValueForKey(Value(handle), *key);
        }
        if (handle)
            handle->use();
    }
    for (const auto& element : ElementList(_elements))
        element->reconnectImagesFromDodud(dodud);
}

// --- Sub-elements

void Element::insertObjectInElementsAtIndex(std::shared_ptr<Element> element, std::size_t index)
{
    // A null element or one already in the list is ignored without an error, and so without a
    // check of the index. Otherwise an index equal to the size appends and a larger one throws.
    if (!element || std::find(_elements.begin(), _elements.end(), element) != _elements.end())
        return;
    if (index > _elements.size())
        throw std::out_of_range("sub-element index beyond the list");
    changeValuesForKey(platform::KeyValueChangeKind::Insertion, {index}, u"elements", [&] {
        // The comic is looked up once, so the will and the did call go to the same comic whatever
        // observers do between them. Both calls lie inside the announced insertion and enclose the
        // actual edit.
        const std::shared_ptr<Dodud> comic = dodud();
        std::shared_ptr<Element> self = selfElement();
        if (comic)
            comic->elementWillAddSubelement(self, element, index);
        _elements.insert(_elements.begin() + std::ptrdiff_t(index), element);
        dirtyCachedStyledExtent();
        if (comic)
            comic->elementDidAddSubelement(self, element, index);
    });
}

void Element::removeObjectFromElementsAtIndex(std::size_t index)
{
    // Only the list changes here: the removed element's page, panel and group links are not
    // cleared by this method.
    if (index >= _elements.size())
        throw std::out_of_range("sub-element index beyond the list");
    changeValuesForKey(platform::KeyValueChangeKind::Removal, {index}, u"elements", [&] {
        const std::shared_ptr<Dodud> comic = dodud();
        std::shared_ptr<Element> self = selfElement();
        // Held until the comic has heard of the removal.
        const std::shared_ptr<Element> element = _elements[index];
        if (comic)
            comic->elementWillRemoveSubelement(self, element, index);
        _elements.erase(_elements.begin() + std::ptrdiff_t(index));
        dirtyCachedStyledExtent();
        if (comic)
            comic->elementDidRemoveSubelement(self, element, index);
    });
}

void Element::addElement(std::shared_ptr<Element> element, std::size_t index)
{
    insertObjectInElementsAtIndex(std::move(element), index);
}

void Element::deleteElement(const std::shared_ptr<Element>& element)
{
    if (!element)
        return;
    // Compared with isEqual, not by pointer, and the first match goes. An element not in the list
    // is no error.
    const auto it = std::find_if(_elements.begin(), _elements.end(),
                                 [&](const std::shared_ptr<Element>& e) { return e->isEqual(*element); });
    if (it != _elements.end())
        removeObjectFromElementsAtIndex(std::size_t(it - _elements.begin()));
}

void Element::moveElementSilently(const std::shared_ptr<Element>& element, std::size_t index)
{
    // Nothing is announced and the comic is not called. The index counts after the removal: moving
    // A to 1 in A, B, C first leaves B, C and then gives B, A, C. An index at or past the end
    // appends, and an element that was not in the list is simply added.
    std::erase(_elements, element);
    if (index < _elements.size())
        _elements.insert(_elements.begin() + std::ptrdiff_t(index), element);
    else
        _elements.push_back(element);
    dirtyCachedStyledExtent();
}

void Element::deleteElementSilently(const std::shared_ptr<Element>& element)
{
    std::erase(_elements, element);
    dirtyCachedStyledExtent();
}

void Element::addElementSilently(std::shared_ptr<Element> element)
{
    // Neither null nor duplicates are tested here, unlike in insertObjectInElementsAtIndex; the
    // caller has to rule them out.
    _elements.push_back(std::move(element));
    dirtyCachedStyledExtent();
}

void Element::deleteElementAtIndex(std::size_t index)
{
    deleteElement(_elements.at(index));
}

bool Element::containsElement(const Element& element) const
{
    // Searches the whole tree below by identity. The element does not count as containing itself.
    for (const auto& e : _elements)
        if (e.get() == &element || e->containsElement(element))
            return true;
    return false;
}

std::vector<std::shared_ptr<Panel>> Element::panels() const
{
    std::vector<std::shared_ptr<Panel>> result;
    for (const auto& element : _elements) {
        const std::vector<std::shared_ptr<Panel>> found = element->panels();
        result.insert(result.end(), found.begin(), found.end());
    }
    return result;
}

std::shared_ptr<Element> Element::subelementAtPoint(Point point) const
{
    // Direct sub-elements only, in list order: where several overlap at the point, the first in
    // the list is returned.
    for (const auto& element : _elements)
        if (element->containsPoint(point))
            return element;
    return nullptr;
}

Element::ElementList Element::subelementsAtPoint(Point point, const platform::ClassInfo* ofClass) const
{
    ElementList hits;
    // A null class accepts elements of every kind. The class is tested first because it costs less
    // than the hit test.
    for (const auto& element : _elements)
        if ((!ofClass || element->isKindOfClass(*ofClass)) && element->containsPoint(point))
            hits.push_back(element);
    return hits;
}

// --- Hit testing

bool Element::containsPoint(Point point, bool withinClipPath) const
{
    // A quick rejection before any outline is built. It also sets the limit: a wide stroke
    // reaching beyond the extent is not hit out there.
    if (!extent().contains(point))
        return false;
    const Point inFrame = convertPointToElement(point);
    const std::shared_ptr<ZVBezierPath> outline = outlinePathSimple(true);
    // The stroke counts as well as the inside, so a thin or open outline can still be hit along
    // its line.
    const bool hit = outline && (outline->containsPoint(inFrame) || ZVGraphicsKit::isStrokeHitByPoint(*outline, inFrame));
    if (!withinClipPath || !hit)
        return hit;
    if (!isClipped())
        return true;
    const std::shared_ptr<Panel> clip = panel();
    const std::shared_ptr<ZVBezierPath> clipOutline = clip->outlinePath();
    // The panel may have an angle of its own, so the original page point is converted by the
    // panel; inFrame belongs to this element's coordinates only.
    return clipOutline && clipOutline->containsPoint(clip->convertPointToElement(point));
}

// --- Transforms

void Element::moveToPoint(Point point, bool withSubElements)
{
    // Computed before setCenter; afterwards the difference would be zero and the sub-elements
    // would stay behind.
    const Point delta = ZVDeltaBetweenPoints(point, center());
    setCenter(point);
    if (!withSubElements)
        return;
    for (const auto& element : ElementList(_elements))
        element->moveToPoint(ZVOffsetPointByPoint(element->center(), delta), true);
}

void Element::rotateByDegrees(float degrees, bool withSubElements)
{
    // Despite the name, degrees is the new absolute angle. The difference to the old one is what
    // sub-elements are turned by: going from 30 to 50 turns them by 20, so one at 10 degrees ends
    // at 30.
    const float old = angle();
    setAngle(degrees);
    if (!withSubElements || _elements.empty())
        return;
    const float turn = degrees - old;
    const ZVAffineTransform rotation = ZVAffineTransform::transformToRotateByDegrees(turn, center());
    for (const auto& element : ElementList(_elements)) {
        // The new place is worked out from the old center before the sub-element is changed.
        // Turning comes first and moving second, so that its own sub-elements are first swung
        // around it and then carried along.
        const Point turned = rotation.transformPoint(element->center());
        element->rotateByDegrees(element->angle() + turn, true);
        element->moveToPoint(turned);
    }
}

void Element::applyTransform(const ZVAffineTransform& transform, bool toSubElements)
{
    // Only the frame is transformed and then split into center and size; the angle is left as it
    // is.
    const Rect r = transform.transformRect(frame());
    const Point newCenter = ZVCenterOfRect(r);
    // Center and size are set only if they differ, so a pure move announces no change of size and
    // a scaling around the center none of position.
    if (newCenter != center())
        setCenter(newCenter);
    if (r.size != size())
        setSize(r.size);
    if (!toSubElements)
        return;
    for (const auto& element : ElementList(_elements)) {
        // Taken before the sub-element changes, as its center is needed in the old coordinates;
        // the last step then puts it exactly there.
        const Point moved = transform.transformPoint(element->center());
        element->applyTransform(transform);
        element->moveToPoint(moved);
    }
}

void Element::resizeToSize(Size size, bool withSubElements)
{
    // From a zero width or height no scale leads to the new size (it would make the
    // geometry of the whole tree infinite): such an element just takes the size.
    if (withSubElements && hasSubElements() && width() != 0 && height() != 0) {
        // Scales the tree around the element's own center, which therefore stays put. From 100 by
        // 40 to 200 by 40 the factors are 2 and 1: an unturned sub-element 10 to the right of the
        // center ends 20 to the right and twice as wide.
        const float sx = float(size.width / width());
        const float sy = float(size.height / height());
        applyTransform(ZVAffineTransform::transformToScaleXBy(sx, sy, center()), true);
    } else {
        setSize(size);
    }
}

// --- Comparisons

int Element::zIndexCompare(const Element& other) const
{
    // The index counts on each element's own page, so the result tells about stacking only for
    // elements of one page. Two elements without a page compare as equal.
    const auto indexOnPage = [](const Element& e) -> std::uint64_t {
        const std::shared_ptr<Page> p = e.page();
        return p ? p->zOrderIndexOfElement(e) : Page::NotFound;
    };
    const std::uint64_t a = indexOnPage(*this), b = indexOnPage(other);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int Element::compareCenterX(const Element& other) const
{
    // Narrowed to float first, so centers differing by mere rounding compare as equal, such as 100
    // and 100.0000001.
    return ordering(float(center().x), float(other.center().x));
}

int Element::compareCenterY(const Element& other) const
{
    return ordering(float(center().y), float(other.center().y));
}

namespace {

// The part of the element's extent that lies on its page (the zero rect without a page).
Rect visiblePart(const Element& e)
{
    const std::shared_ptr<Page> page = e.page();
    return e.extent().intersection(page ? page->extent() : platform::RectZero);
}

}  // namespace

int Element::compareElementVisibleX(const Element& other) const
{
    return ordering(visiblePart(*this).origin.x, visiblePart(other).origin.x);
}

int Element::compareElementVisibleY(const Element& other) const
{
    return ordering(visiblePart(*this).origin.y, visiblePart(other).origin.y);
}

Rect Element::extentOfElementsInArray(const ElementList& elements)
{
    if (elements.empty())
        return platform::RectZero;
    // Starts from a real extent instead of the zero rectangle, so that the page's origin does not
    // become part of the union.
    Rect r = elements.front()->extent();
    for (const auto& element : elements)
        r = r.unionWith(element->extent());
    return r;
}

Rect Element::styledExtentOfElementsInArray(const ElementList& elements)
{
    // The null rectangle is the neutral start for a union. For an empty list it is also the
    // result, whereas extentOfElementsInArray answers the zero rectangle.
    Rect r = Rect::null();
    for (const auto& element : elements) {
        Rect extent = element->styledExtent();
        // A clipped element paints nothing outside its panel, so its area is cut to the panel's
        // extent, which is the panel's upright box and not its exact outline.
        if (element->isClipped())
            extent = extent.intersection(element->panel()->extent());
        r = r.unionWith(extent);
    }
    return r;
}

// --- Change announcements

void Element::willChangeValueForKey(QStringView key)
{
    // The element's own notification goes out before the observers' will-change here and after
    // their did-change in the counterpart, so the posted pair encloses the observed one.
    countWillChange(key);
    platform::Object::willChangeValueForKey(key);
}

void Element::didChangeValueForKey(QStringView key)
{
    platform::Object::didChangeValueForKey(key);
    countDidChange(key);
}

void Element::willChange(platform::KeyValueChangeKind kind, const platform::IndexList& indexes, QStringView key)
{
    countWillChange(key);
    platform::Object::willChange(kind, indexes, key);
}

void Element::didChange(platform::KeyValueChangeKind kind, const platform::IndexList& indexes, QStringView key)
{
    platform::Object::didChange(kind, indexes, key);
    countDidChange(key);
}

void Element::countWillChange(QStringView key)
{
    if (!page() || !keyIsModelProperty(key))
        return;
    int& open = _changesNotifications[key.toString()];
    // Only the outermost will-change of a key posts. Setting a key inside a change of the same key
    // raises the count from 1 to 2, and listeners hear one will-change and one change instead of
    // two of each.
    if (open++ == 0)
        postNotificationName(ElementWillChangeNotification, Value(key.toString()));
}

void Element::countDidChange(QStringView key)
{
    // Raised for any did-change, also nested ones and keys that are not model properties, so an
    // unchanged revision means that none was announced in between.
    ++_revision;
    const bool model = keyIsModelProperty(key);
    // Whatever can move an edge is a model key (geometry, stroke, shadow, outline): the
    // area painted is computed anew, once the transaction around the edit has ended.
    if (model && !isInTransaction()) {
        // mainElement needs the element to be owned by a shared pointer. One that is not yet, as
        // during construction, drops only its own cache.
        if (weak_from_this().expired())
            dirtyCachedStyledExtent();
        else if (const std::shared_ptr<Element> main = mainElement())
            main->dirtyCachedStyledExtent();
    }
    // A change opened while the element lay on a page is closed even when the change
    // took it off the page (setPage), so the count never stays open.
    const auto it = _changesNotifications.find(key.toString());
    if (it != _changesNotifications.end()) {
        if (--it.value() > 0)
            return;
        // Erased before the notification is posted, so an observer that changes the same key again
        // starts with a count of its own.
        _changesNotifications.erase(it);
    } else if (!model || !page()) {
        // No count is open when the will-change came while the element was off a page. If the
        // change itself put it on a page, the notification is still posted; otherwise it ends
        // here.
        return;
    }
    postNotificationName(ElementChangedNotification, Value(key.toString()));
}

void Element::postNotificationName(const QString& name, const Value& details)
{
    // The details hold the changed key; styleChanged passes none, and then the dictionary stays
    // empty.
    platform::ValueMap info;
    if (!details.isNil())
        info.insert(ElementChangedNotificationDetails, details);
    ZVNotificationCenter::defaultCenter().postNotificationName(name, weak_from_this().lock(), std::move(info));
}

namespace {

// A registered class's undoable keys, sorted. They never change, and every change of
// every element asks for them: each class's list is made once.
const std::vector<QString>* sortedUndoableKeysOfClass(const ZVDodudModel::ElementClass& cls)
{
    static std::mutex lock;
    static std::unordered_map<const platform::ClassInfo*, std::vector<QString>> lists;
    std::lock_guard guard(lock);
    auto it = lists.find(cls.info);
    if (it == lists.end()) {
        const QStringList keys = cls.otherUndoableProperties();
        std::vector<QString> sorted(keys.begin(), keys.end());
        std::sort(sorted.begin(), sorted.end());
        it = lists.emplace(cls.info, std::move(sorted)).first;
    }
    // Stays valid after the lock is released: entries of an unordered_map keep their address when
    // others are added, and none is ever removed or changed.
    return &it->second;
}

}  // namespace

bool Element::keyIsModelProperty(QStringView key) const
{
    // The name is in the undoable list but is no model change: it neither posts notifications nor
    // drops the cached extent.
    if (key == TransactionNameKey)
        return false;
    if (_styleDef && !_styleDef->valueForUndefinedKey(key).isNil())
        return true;
    // Named separately because a style without a picture gives nil for these keys, and the test
    // above would miss them.
    if (key == StyleTextureImageID || key == StyleFillImageID)
        return true;
    const ZVDodudModel::ElementClass* cls = ZVDodudModel::elementClassOf(classInfo());
    if (!cls || !cls->otherUndoableProperties)
        return Element::otherUndoableProperties().contains(key);
    const std::vector<QString>& keys = *sortedUndoableKeysOfClass(*cls);
    // The comparison has to match the order the list was sorted in. Comparing views saves making a
    // string of the key for a call that happens at every change.
    return std::binary_search(keys.begin(), keys.end(), key,
                              [](QStringView a, QStringView b) { return a < b; });
}

const QStringList& Element::geometryProperties()
{
    // Width, height, extentX and extentY are missing on purpose: they are derived, and restoring
    // center and size restores them.
    static const QStringList keys{QStringLiteral("center"), QStringLiteral("size")};
    return keys;
}

QStringList Element::undoablePropertiesWithGeometry(const QStringList& geometry)
{
    // A class passes its own geometry keys and gets the common ones in front. Owner links are
    // among them, so taking an element off a page can be undone too.
    QStringList keys{QStringLiteral("angle"),      QStringLiteral("dodud"),           QStringLiteral("locked"),
                     QStringLiteral("page"),       QStringLiteral("panel"),           QStringLiteral("group"),
                     QStringLiteral("shouldClip"), QStringLiteral("styleDef"),        TransactionLevelKey.toString(),
                     TransactionNameKey.toString()};
    keys << geometry;
    return keys;
}

const QStringList& Element::lockableKeyPaths()
{
    static const QStringList keys{QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("boundsX"),
                                  QStringLiteral("boundsY")};
    return keys;
}

void Element::styleChanged()
{
    postNotificationName(ElementChangedNotification);
}

void Element::styleChangedWithInfo(const platform::ValueMap&)
{
    if (const std::shared_ptr<Element> main = mainElement())
        main->dirtyCachedStyledExtent();
}

// --- Undo hooks

void Element::keyPathChangedFromValue(const QString& keyPath, const Value&, const Value&)
{
    if (keyPath == TransactionNameKey || isInTransaction())
        return;
    if (const std::shared_ptr<Element> main = mainElement())
        main->dirtyCachedStyledExtent();
}

bool Element::canCoalesceChangesForKeyPath(const QString& keyPath) const
{
    // Every step of level and name has to be kept: merged into one change, a begin and its end
    // would read as level 0 to 0, and replaying it would open and close nothing.
    return keyPath != TransactionLevelKey && keyPath != TransactionNameKey;
}

bool Element::isLockableKeyPath(const QString& keyPath) const
{
    return lockableKeyPaths().contains(keyPath);
}

// --- Transactions

void Element::beginTransaction(const QString& name)
{
    // The name must be set before the level, because setTransactionLevel takes the current name
    // and pushes it on the stack when the level rises.
    setTransactionName(name);
    setTransactionLevel(_transactionLevel + 1);
}

void Element::endTransaction()
{
    if (_transactionLevel <= 0) {
        ZV_WARN(QStringLiteral("no transaction to end"));
        return;
    }
    // Here the level goes first: lowering it pops the finished name, and the last one left becomes
    // current again. After begin A and begin B the stack is A, B; the first end leaves A with the
    // name A, the second an empty stack and no name.
    setTransactionLevel(_transactionLevel - 1);
    setTransactionName(_transactionsNames.isEmpty() ? QString() : _transactionsNames.last());
}

void Element::setTransactionLevel(std::int32_t level)
{
    changeValueForKey(TransactionLevelKey, [&] {
        // The level is an undoable property, so this setter alone must keep level and name stack
        // in step. It pushes or pops one name whatever the size of the step, so the level should
        // move by one at a time.
        if (level <= _transactionLevel) {
            _transactionLevel = level;
            const QString name = _transactionsNames.isEmpty() ? QString() : _transactionsNames.last();
            transactionDidEnd(name);
            if (!_transactionsNames.isEmpty())
                _transactionsNames.removeLast();
        } else {
            _transactionsNames.append(transactionName());
            transactionWillBegin(_transactionsNames.last());
            _transactionLevel = level;
        }
    });
}

QString Element::transactionName() const
{
    std::lock_guard guard(_transactionNameLock);
    return _transactionName;
}

void Element::setTransactionName(const QString& name)
{
    changeValueForKey(TransactionNameKey, [&] {
        // Locked only around the assignment: observers called before and after may ask for
        // transactionName(), which takes the same lock.
        std::lock_guard guard(_transactionNameLock);
        _transactionName = name;
    });
}

void Element::transactionWillBegin(const QString& name)
{
    ZV_DEBUG(QStringLiteral("Transaction '%1' will begins").arg(name));
}

void Element::transactionDidEnd(const QString& name)
{
    ZV_DEBUG(QStringLiteral("Transaction '%1' did end").arg(name));
    // Applies as soon as a transaction of this name closes, even when an outer one is still open
    // and the change hooks still hold back.
    if (name == kHVElementTransactionExtent)
        dirtyCachedStyledExtent();
}

// --- Extents

namespace {

// The stroke width the outline count widens: every outline adds the width unless they
// are packed inside it.
double outlinesWidth(const Element& e)
{
    // A stroke 2 wide with 3 outlines covers 6, or just 2 when the outlines are compact.
    double width = e.floatValueForKey(StyleStrokeWidth);
    if (!e.boolValueForKey(StyleStrokeOutlineCompact))
        width *= e.floatValueForKey(StyleStrokeOutlineCount);
    return width;
}

// Join and cap as the style has them; a style without them leaves the path's own.
void applyJoinAndCap(const Element& e, ZVBezierPath& path)
{
    // Read as a value and not with intValueForKey, which could not tell a missing style from the
    // style numbered 0.
    if (const Value join = e.valueForUndefinedKey(StyleStrokeJoinStyle); !join.isNil())
        path.setLineJoinStyle(join.toInt());
    if (const Value cap = e.valueForUndefinedKey(StyleStrokeCapStyle); !cap.isNil())
        path.setLineCapStyle(cap.toInt());
}

void appendEndPoints(const Element& e, ZVBezierPath& path)
{
    if (std::shared_ptr<ZVBezierPath> left = e.leftEndPointPathOfType(e.intValueForKey(StyleStrokeLeftEndPoint)))
        path.appendBezierPath(*left);
    if (std::shared_ptr<ZVBezierPath> right = e.rightEndPointPathOfType(e.intValueForKey(StyleStrokeRightEndPoint)))
        path.appendBezierPath(*right);
}

}  // namespace

std::shared_ptr<ZVBezierPath> Element::strokedPathForPath(std::shared_ptr<ZVBezierPath> path) const
{
    if (!path || !boolValueForKey(StyleStrokeEnabled))
        return path;
    const double width = outlinesWidth(*this);
    // Width, join and cap are set on the path passed in, so the caller sees them changed. End
    // points are added to a copy, so its shape stays the caller's.
    path->setLineWidth(width);
    applyJoinAndCap(*this, *path);
    if (hasEndpoints()) {
        path = platform::copyOf(*path);
        appendEndPoints(*this, *path);
    }
    // Only strokes wider than 1 are turned into the outline of their stroke. A thinner one, or one
    // for which no stroked path comes back, is returned as the path itself with the width set.
    if (width > 1)
        if (std::shared_ptr<ZVBezierPath> stroked = ZVGraphicsKit::strokedPath(*path))
            return stroked;
    return path;
}

Rect Element::strokedExtent() const
{
    const std::shared_ptr<ZVBezierPath> path = outlinePathSimple(true);
    if (!path)
        return extent();
    // A hairline for elements without a stroke: a straight level line would otherwise have bounds
    // of zero height and count as empty below.
    path->setLineWidth(0.1);
    if (boolValueForKey(StyleStrokeEnabled)) {
        path->setLineWidth(outlinesWidth(*this));
        applyJoinAndCap(*this, *path);
        if (hasEndpoints())
            appendEndPoints(*this, *path);
    }
    const Rect stroked = ZVGraphicsKit::strokedBounds(*path);
    // The extent is turned already; only the outline's own bounds are turned here.
    if (stroked.isEmpty())
        return extent();
    // Turned around the element's center and not around the middle of the stroked bounds: end
    // points can stick out on one side only, and the two middles then differ.
    const float a = angle();
    return a == 0 ? stroked : ZVBoundsOfRotatedRectAroundPoint(a, center(), stroked);
}

Rect Element::styledExtent() const
{
    // The cached area is used only while the element's comic tracks undo; without that, or without
    // a comic, it is computed on every call. An empty rectangle means nothing is cached.
    if (!_cachedStyledExtent.isEmpty())
        if (const std::shared_ptr<Dodud> comic = dodud(); comic && comic->undoTrackingIsActive())
            return _cachedStyledExtent;
    Rect r = strokedExtent();
    if (boolValueForKey(StyleShadowEnabled)) {
        const double blur = floatValueForKey(StyleShadowBlurRadius);
        // The y offset is negated, so a positive one casts the shadow towards smaller y; the
        // negative inset widens it by the blur. Extent (0, 0) with 100 by 40, offsets 5 and 5,
        // blur 3: the shadow starts at (2, -8) with 106 by 46, and the union is (0, -8) with 108
        // by 48.
        const Rect shadow = r.offsetBy(floatValueForKey(StyleShadowXOffset), -floatValueForKey(StyleShadowYOffset))
                                .insetBy(-blur, -blur);
        r = r.unionWith(shadow);
    }
    _cachedStyledExtent = r;
    return r;
}

// --- Capabilities and hooks

std::shared_ptr<Element> Element::mainElement() const
{
    // The change hooks drop the cached extent of whatever this answers; here that is the element
    // itself.
    return std::const_pointer_cast<Element>(selfElement());
}

bool Element::hasNumberOfPagesToken() const
{
    return std::any_of(_elements.begin(), _elements.end(), [](const auto& e) { return e->hasNumberOfPagesToken(); });
}

bool Element::hasPageNumberToken() const
{
    return std::any_of(_elements.begin(), _elements.end(), [](const auto& e) { return e->hasPageNumberToken(); });
}

void Element::updateAllTokensForPage(const std::shared_ptr<Page>& page)
{
    for (const auto& element : ElementList(_elements))
        element->updateAllTokensForPage(page);
}

void Element::dodudWillClose()
{
    for (const auto& element : ElementList(_elements))
        element->dodudWillClose();
}

void Element::recache()
{
    for (const auto& element : ElementList(_elements))
        element->recache();
}

void Element::purge()
{
    {
        // The inner block releases the lock before the walk, so the locks of an element and its
        // sub-elements are not held at once by this method.
        DrawingCache& cache = *_drawingCache;
        std::lock_guard guard(cache.lock);
        cache.valid = false;
        cache.outline.reset();
        cache.brushStrokes.clear();
    }
    for (const auto& element : ElementList(_elements))
        element->purge();
}

namespace {
// One count shared by all elements: two equal readings mean that no write was noted on any of them
// in between.
std::atomic<std::uint64_t> drawnFieldWriteCount{0};
}  // namespace

std::uint64_t Element::drawnFieldWrites()
{
    // Relaxed order is enough for a number that is only compared. It does not make the written
    // fields themselves visible to another thread.
    return drawnFieldWriteCount.load(std::memory_order_relaxed);
}

void Element::noteDrawnFieldWrite()
{
    drawnFieldWriteCount.fetch_add(1, std::memory_order_relaxed);
}
