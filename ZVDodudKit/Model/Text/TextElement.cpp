// TextElement: the text, its layout inside the outline, growth to fit, tokens, drawing and
// find. The style side (font, colour, underline, alignment, text attributes) is in
// TextElementStyles.cpp.

#include <ZVDodudKit/Model/Text/TextElement.h>
#include <ZVDodudKit/Model/Dodud/DodudClock.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Additions/NSDate+ZVAdditions.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathBoolean.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>
#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <Platform/Core/Coder.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextStorage.h>

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

using platform::AttributedString;
using platform::Point;
using platform::Range;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// Archive key, change key and undoable property name in one; markLayoutDirtyForKeyPath compares
// against it as well.
constexpr char16_t StringKey[] = u"string";
constexpr char16_t MarginKey[] = u"margin";
// Sent as the details of the notifications before and after the switch, so that a listener can
// tell it from other changes of the element.
const QString TextIsBeingEditedDetail = QStringLiteral("textIsBeingEdited");

// The text container starts unbounded; the shape sets its real size.
constexpr double kUnboundedContainer = 3.4028234663852886e38;
// A font larger than this share of the text area's height does not fit.
constexpr float kTooSmallFontShare = 0.7f;

// The smallest rect with whole-number origin and size that holds the rect.
Rect integralRect(const Rect& r)
{
    // Origin is rounded down and far edge up: x from 1.2 to 4.2 becomes 1 to 5. A rect without
    // area yields the zero rect.
    if (r.width() <= 0 || r.height() <= 0)
        return Rect();
    const double minX = std::floor(r.minX()), minY = std::floor(r.minY());
    const double maxX = std::ceil(r.maxX()), maxY = std::ceil(r.maxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Size boundsSize(const std::shared_ptr<ZVBezierPath>& path)
{
    // A missing or empty shape counts as 0 x 0, which lets resizeToFitLayout compare sizes without
    // a special case for text that lies outside its panel.
    return path && !path->isEmpty() ? path->bounds().size : Size();
}

// Counts the glyph drawings built by drawStringWithContext, not the times one is painted. Atomic
// because it is shared by the elements of the whole process.
std::atomic<std::uint64_t> g_textDrawingCount{0};

// Whether segment a-b meets the rect (Liang-Barsky clipping of the segment).
bool segmentMeetsRect(Point a, Point b, const Rect& r)
{
    // t0 and t1 bound the part of the segment still inside, as shares of its length; each of the
    // four sides narrows it. For (0, 5) to (10, 5) and a rect from 4 to 6 both ways, the left side
    // raises t0 to 0.4 and the right lowers t1 to 0.6, so they meet.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.minX(), r.maxX() - a.x, a.y - r.minY(), r.maxY() - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either outside for its whole length or not
        // limited by it. This also keeps the division below from dividing by zero.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // The comparison is strict, so a segment that merely touches the rect counts as meeting
        // it, which errs towards clipping.
        if (t0 > t1)
            return false;
    }
    return true;
}

// Whether the rect lies wholly inside the shape: a corner inside and no edge of the
// shape crossing it. Glyphs that do need no clip, which costs as much as their fill.
bool rectLiesInsideShape(const Rect& rect, const ZVBezierPath& shape, const platform::Path& flattened)
{
    // One corner is enough: if it is inside and no edge meets the rect, the other corners cannot
    // be on the other side.
    if (!shape.containsPoint(rect.origin))
        return false;
    Point start, last;
    bool open = false;
    // The path must come flattened, because each segment is tested as a straight line from the
    // last point to points[0].
    for (const platform::Path::Element& e : flattened.elements()) {
        switch (e.type) {
        case platform::Path::ElementType::MoveTo:
            // A new subpath begins while the previous one is still open. Filling closes it
            // implicitly, so that closing edge is tested too.
            if (open && segmentMeetsRect(last, start, rect))
                return false;
            start = last = e.points[0];
            open = true;
            break;
        case platform::Path::ElementType::LineTo:
        case platform::Path::ElementType::CurveTo:
            if (segmentMeetsRect(last, e.points[0], rect))
                return false;
            last = e.points[0];
            break;
        case platform::Path::ElementType::Close:
            if (open && segmentMeetsRect(last, start, rect))
                return false;
            last = start;
            open = false;
            break;
        }
    }
    // The last subpath may also have been left open; its implicit closing edge is the final one to
    // test.
    return !(open && segmentMeetsRect(last, start, rect));
}

bool startsWithAny(QStringView keyPath, std::initializer_list<const char*> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char* p) { return keyPath.startsWith(QLatin1String(p)); });
}

}  // namespace

// --- Creation

TextElement::TextElement() = default;

TextElement::TextElement(Size size, std::shared_ptr<StyleDef> style) : Element(size, std::move(style)) {}

TextElement::TextElement(const TextElement& other)
    : Element(other), platform::LayoutManagerDelegate(), ZVTokenDelegate(), ScriptFragmentText()
{
    // The copy gets its own string. Storage, layout manager and container are not taken over: the
    // copy builds its own when first needed, with itself as delegate.
    if (other._string)
        _string = std::make_shared<AttributedString>(*other._string);
}

TextElement::~TextElement()
{
    // The storage owns the layout manager, which owns the container; the container's and
    // the layout manager's back links are weak.
    if (_layoutManager)
        _layoutManager->setDelegate({});
}

const platform::ClassInfo& TextElement::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<TextElement, Element>("TextElement")
            .property(
                "string", [](const TextElement& t) { return t._string ? t._string->toValue() : Value(); },
                [](TextElement& t, const Value& v) {
                    // A value that holds no attributed string, nil included, clears the text
                    // instead of failing.
                    if (const AttributedString* s = AttributedString::fromValue(v))
                        t.setString(*s);
                    else
                        t.clearString();
                })
            .property("textIsBeingEdited", &TextElement::textIsBeingEdited, &TextElement::setTextIsBeingEdited)
            .property("bold", &TextElement::bold, &TextElement::setBold)
            .property("italic", &TextElement::italic, &TextElement::setItalic)
            .property("underlined", &TextElement::underlined, &TextElement::setUnderlined)
            .property(
                "textColor", [](const TextElement& t) { return t.textColor(); },
                [](TextElement& t, const Value& v) { t.setTextColor(v); })
            .property("kerning", &TextElement::kerning, &TextElement::setKerning)
            .property("textAlignment", &TextElement::textAlignment, &TextElement::setTextAlignment)
            .property("lineSpacing", &TextElement::lineSpacing, &TextElement::setLineSpacing)
            .property("paragraphSpacing", &TextElement::paragraphSpacing, &TextElement::setParagraphSpacing)
            .property("paragraphSpacingBefore", &TextElement::paragraphSpacingBefore,
                      &TextElement::setParagraphSpacingBefore)
            .property(
                "selectedFontFamily", [](const TextElement& t) { return t.selectedFontFamily(); },
                [](TextElement& t, const Value& v) { t.setSelectedFontFamily(v); })
            .property(
                "selectedFontStyle", [](const TextElement& t) { return t.selectedFontStyle(); },
                [](TextElement& t, const Value& v) { t.setSelectedFontStyle(v); })
            .property(
                "selectedFontSize", [](const TextElement& t) { return t.selectedFontSize(); },
                [](TextElement& t, const Value& v) { t.setSelectedFontSize(v); })
            .build();
    return info;
}

QStringList TextElement::otherUndoableProperties()
{
    return Element::otherUndoableProperties() + QStringList{QString::fromUtf16(StringKey)};
}

// --- Coding

void TextElement::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    // Nil is written for an element without text, so decoding can tell "no text" from an empty
    // string.
    coder.encodeObject(_string ? _string->toValue() : Value(), StringKey);
    // The margin lives in the style but is also stored here as a size with two equal sides;
    // decoding reads back the width.
    const float m = floatValueForKey(StyleTextMargin);
    ZVGraphicsKit::encodeZVSize(coder, Size(m, m), MarginKey);
}

bool TextElement::initWithCoder(platform::Coder& coder)
{
    // Must come first: the margin comparison further down asks for the style's value, which has to
    // be in place by then.
    if (!Element::initWithCoder(coder))
        return false;
    const Value string = coder.decodeObjectForKey(StringKey);
    // Three outcomes: an attributed string is copied, nil leaves the element without text, and any
    // other object makes the document unreadable with a DecodingError.
    if (const AttributedString* s = AttributedString::fromValue(string))
        _string = std::make_shared<AttributedString>(*s);
    else if (!string.isNilOrNull())
        throw platform::DecodingError("a text element's text is no attributed string");
    else
        _string.reset();
    if (coder.containsValueForKey(MarginKey)) {
        // Equal values set nothing, so an element that agrees with its style gains no override and
        // keeps following it.
        const float m = float(ZVGraphicsKit::decodeZVSizeForKey(coder, MarginKey).width);
        // Older documents kept the margin beside the style; it becomes an override, quietly.
        if (m != floatValueForKey(StyleTextMargin))
            _doSetValue(Value(m), StyleTextMargin);
    }
    // The layout is not archived; it has to be made anew from the text and the outline.
    _needsToRelayout = true;
    return true;
}

// --- Text

AttributedString TextElement::string() const
{
    return _string ? *_string : AttributedString();
}

void TextElement::setString(const AttributedString& string)
{
    // The string is replaced inside the announced change, which also marks the layout dirty
    // through didChangeValueForKey; the storage is refilled after it.
    changeValueForKey(StringKey, [&] { _string = std::make_shared<AttributedString>(string); });
    loadStringIntoStorage();
}

void TextElement::clearString()
{
    // Leaves no string at all, so the "string" property then reads nil, whereas setString with an
    // empty text keeps an empty string.
    changeValueForKey(StringKey, [&] { _string.reset(); });
    loadStringIntoStorage();
}

namespace {

// One cap for the whole process. Relaxed access suffices because no other data is published along
// with the number.
std::atomic<std::uint64_t> maximumLaidOut{TextElement::DefaultMaximumLaidOutLength};

// The length of the string's part that is laid out: up to the cap, never ending between
// the two halves of a surrogate pair.
std::uint64_t laidOutLength(const AttributedString& string)
{
    const std::uint64_t cap = TextElement::maximumLaidOutLength();
    if (string.length() <= cap)
        return string.length();
    std::uint64_t length = cap;
    // Example: with a cap of 5 and a high surrogate at index 4, the pair would be split, so 4
    // characters are laid out.
    if (length > 0 && string.string().at(qsizetype(length - 1)).isHighSurrogate())
        --length;
    return length;
}

}  // namespace

std::uint64_t TextElement::maximumLaidOutLength()
{
    return maximumLaidOut.load(std::memory_order_relaxed);
}

void TextElement::setMaximumLaidOutLength(std::uint64_t length)
{
    // Zero restores the default. Texts already in a storage are not touched here; drawing notices
    // through storageHoldsString when the storage no longer matches the new cap.
    maximumLaidOut.store(length ? length : DefaultMaximumLaidOutLength, std::memory_order_relaxed);
}

AttributedString TextElement::laidOutString() const
{
    if (!_string)
        return AttributedString();
    const std::uint64_t length = laidOutLength(*_string);
    // The usual case: the text fits under the cap and is returned whole, without a warning.
    if (length == _string->length())
        return *_string;
    // Named by class, address and beginning: the description would carry the whole text.
    ZV_WARN(QStringLiteral("the text of %1 <0x%2> \"%3...\" has %4 characters: only the first %5 are laid out")
                .arg(className(), QString::number(quintptr(this), 16), _string->string().left(40))
                .arg(_string->length())
                .arg(length));
    return _string->attributedSubstringFromRange(Range(0, length));
}

// Compares text and attributes with what would be laid out now. It finds strings changed in place,
// such as renewed tokens, which never went through setString.
bool TextElement::storageHoldsString() const
{
    if (!_textStorage)
        return false;
    const AttributedString& stored = *_textStorage;
    if (!_string)
        return stored.length() == 0;
    const std::uint64_t length = laidOutLength(*_string);
    if (length == _string->length())
        return *_string == stored;
    // The lengths are compared first, so the long text is cut for comparison only when the storage
    // could match.
    return stored.length() == length && stored == _string->attributedSubstringFromRange(Range(0, length));
}

void TextElement::loadStringIntoStorage()
{
    // Nothing to fill yet: _configureLayoutManager creates the storage from the current text
    // itself.
    if (!_textStorage)
        return;
    _textStorage->setAttributedString(laidOutString());
}

bool TextElement::isMultipleFont() const
{
    if (!_string || _string->length() == 0)
        return false;
    Range run;
    // Looks at the first font run alone: if it ends before the text does, something else follows.
    // A first run of 4 characters in a text of 10 means several fonts.
    _string->attribute(platform::NSFontAttributeName, 0, &run);
    return run.location + run.length < _string->length();
}

Rect TextElement::textFrame() const
{
    const std::shared_ptr<ZVBezierPath> outline = outlinePath();
    return outline && !outline->isEmpty() ? outline->bounds() : Rect();
}

// --- Editing hooks

void TextElement::setTextIsBeingEdited(bool edited)
{
    const Value details(TextIsBeingEditedDetail);
    // Order matters: listeners hear of the change before it, then the flag is switched and the
    // cached drawing dropped, and only then are they told it is done. One that redraws at once
    // must not find the old glyphs.
    postNotificationName(ElementWillChangeNotification, details);
    changeValueForKey(u"textIsBeingEdited", [&] { _textIsBeingEdited = edited; });
    // The editor lays the shared layout out as it types.
    dropTextDrawing();
    postNotificationName(ElementChangedNotification, details);
}

std::shared_ptr<ZVBezierPath> TextElement::textOutline() const
{
    // The outline is turned by the element's angle so that it can be cut with the panel as both
    // appear on the page.
    std::shared_ptr<ZVBezierPath> outline = outlinePath();
    if (!outline)
        return nullptr;
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
        outline->transformUsingAffineTransform(*rotation);
    return outline;
}

bool TextElement::shouldResizeWidthWhenEditing() const
{
    const std::shared_ptr<Panel> p = panel();
    if (!shouldClip() || !p)
        return false;
    // Width grows only for text clipped to a panel that still reaches past it on some side. With a
    // panel from 0 to 100, text from 10 to 90 may widen, text from -5 to 110 may not. Unclipped
    // text grows in height alone.
    const Rect pf = p->frame(), f = frame();
    return pf.minX() < f.minX() || pf.maxX() > f.maxX();
}

bool TextElement::shouldResizeHeightWhenEditing() const
{
    const std::shared_ptr<Panel> p = panel();
    if (!shouldClip() || !p)
        return true;
    const Rect pf = p->frame(), f = frame();
    // Height may grow until the text passes the panel at both ends; beyond that, more height would
    // show nothing. Text sticking out at one end may still grow.
    return !(pf.minY() > f.minY() && f.maxY() > pf.maxY());
}

// --- Layout

void TextElement::_configureLayoutManager()
{
    // Built once, on first need, and again after purge has dropped it. Methods that touch the
    // storage or the container call this first.
    if (_layoutManager)
        return;
    _textStorage = std::make_shared<platform::TextStorage>(laidOutString());
    _layoutManager = std::make_shared<ZVVerticalLayoutManager>();
    // An element that no shared_ptr owns cannot be a delegate; the layout then has nobody to tell
    // whether the text fitted, and _tooSmall is not updated. A factory must therefore create the
    // element as shared before laying out.
    if (auto self = std::dynamic_pointer_cast<TextElement>(weak_from_this().lock()))
        _layoutManager->setDelegate(std::static_pointer_cast<platform::LayoutManagerDelegate>(self));
    _textStorage->addLayoutManager(_layoutManager);
    _textContainer = std::make_shared<ZVShapeTextContainer>(Size(kUnboundedContainer, kUnboundedContainer));
    _textContainer->setWidthTracksTextView(true);
    _textContainer->setHeightTracksTextView(true);
    _layoutManager->addTextContainer(_textContainer);
}

void TextElement::relayoutText()
{
    // The flag forces the work: without it doLayoutWithShape ignores the shape it is given and
    // returns the glyph range of the existing layout.
    _needsToRelayout = true;
    relayoutTextIfNeeded();
}

void TextElement::relayoutTextIfNeeded()
{
    doLayoutWithShape(shapeForText());
}

// Gives the region the text may fill, in the axes of the unturned frame. The outline is turned as
// on the page, cut with the panel there, and turned back. Null means there is no room, for
// instance when the text lies wholly outside its panel.
std::shared_ptr<ZVBezierPath> TextElement::shapeForText() const
{
    std::shared_ptr<ZVBezierPath> t = textOutline();
    if (!t)
        return nullptr;
    if (isClipped()) {
        std::shared_ptr<ZVBezierPath> c = panel()->clippingPath();
        if (!c)
            return nullptr;
        // Both paths are brought to the same direction before the boolean operation.
        if (!ZVGraphicsKit::isClockwise(*t))
            t = t->bezierPathByReversingPath();
        if (!ZVGraphicsKit::isClockwise(*c))
            c = c->bezierPathByReversingPath();
        t = ZVGraphicsKit::bezierPathWithBooleanOperation(c, ZVBooleanOperationIntersection, t);
        if (!t || t->isEmpty())
            return nullptr;
    }
    // The shape returns to the unturned axes because the layout runs in upright lines; drawing
    // turns the whole context by the angle afterwards.
    if (const std::optional<ZVAffineTransform> back = rotationTransformWithAngle(-angle()))
        t->transformUsingAffineTransform(*back);
    return t;
}

float TextElement::effectiveTextMargin() const
{
    float margin = floatValueForKey(StyleTextMargin);
    if (boolValueForKey(StyleStrokeEnabled)) {
        // Half of the stroke lies inside the outline, so text must stay clear of it: margin 4 with
        // a stroke of width 2 gives 5. The half is left out when the outlines are compact and
        // there is more than one of them.
        if (!boolValueForKey(StyleStrokeOutlineCompact) || intValueForKey(StyleStrokeOutlineCount) <= 1)
            margin += 0.5f * floatValueForKey(StyleStrokeWidth);
    }
    return margin;
}

int TextElement::verticalJustification() const
{
    const Value v = valueForKey(StyleTextVerticalJustification);
    // Values other than 0 and 2 fall back to 1, the same as an unset key, so the layout manager is
    // given 0, 1 or 2.
    if (v.isNilOrNull())
        return 1;
    const int j = v.toInt();
    return j == 0 || j == 2 ? j : 1;
}

Range TextElement::doLayoutWithShape(const std::shared_ptr<ZVBezierPath>& shape)
{
    _configureLayoutManager();
    // Without a shape there is nothing to flow the text in. The flag is cleared all the same, so
    // the next layout waits for another change.
    if (!shape || shape->isEmpty()) {
        _needsToRelayout = false;
        return Range(0, 0);
    }
    if (_needsToRelayout) {
        const Rect f = frame();
        const std::shared_ptr<Panel> p = panel();
        // Remembers whether the panel cut the frame at this layout. When the element later moves
        // to where it is not cut, markLayoutDirtyForKeyPath needs this to see that the old layout
        // no longer holds.
        _wasClipped = isClipped() && p && !p->frame().contains(f);
        std::shared_ptr<ZVBezierPath> inContainer = platform::copyOf(*shape);
        ZVAffineTransform toOrigin;
        // The container starts at the frame's origin: with a frame at (100, 50), the shape's point
        // (110, 60) becomes (10, 10). Drawing adds the origin again, which is why a plain move
        // needs no new layout. The caller's shape stays unchanged because a copy is shifted.
        toOrigin.translateXBy(-f.minX(), -f.minY());
        inContainer->transformUsingAffineTransform(toOrigin);
        _textContainer->setShape(inContainer);
        _textContainer->setMargin(effectiveTextMargin());
        // The layout manager has to hear of the new shape and margin, or it would go on using the
        // glyph positions of the old one.
        _layoutManager->textContainerChangedGeometry(_textContainer.get());
        _layoutManager->setJustification(verticalJustification());
        _needsToRelayout = false;
    }
    // Asking for the range makes the layout manager finish the layout, and that calls the delegate
    // method which sets _tooSmall. Callers such as resizeToFitLayout read the result right after.
    return _layoutManager->glyphRangeForTextContainer(_textContainer.get());
}

float TextElement::textPointSize() const
{
    return valueForFontAspect(ZVFontAspectPointSize).toFloat();
}

void TextElement::layoutManagerDidCompleteLayoutForTextContainer(platform::LayoutManager&,
                                                                 platform::TextContainer* textContainer, bool atEnd)
{
    const bool own = textContainer && textContainer == _textContainer.get();
    // The text fits only if the layout reached its end in this element's own container; a null
    // container or leftover glyphs mean it did not.
    _tooSmall = !(atEnd && own);
    if (own && atEnd) {
        // A font taller than most of the text area counts as not fitting even when
        // every glyph was placed: the letterer would not read it as fitting.
        const bool nonEmpty = _string && _string->length() > 0;
        // With an area 20 high the limit is about 14: a font of 12 passes, one of 15 counts as too
        // large even though its glyphs were placed. Empty text fits whatever the font size.
        _tooSmall = nonEmpty && textPointSize() > kTooSmallFontShare * float(_textContainer->containerSize().height);
    }
}

// Enlarges the box step by step until the text fits. True means the box was enlarged, not that the
// text fits now, since the loop also stops at the panel or page limit. False means nothing
// changed: no text, no direction to grow in, or a fit from the start.
bool TextElement::resizeToFitLayout()
{
    _configureLayoutManager();
    if (_textStorage->length() == 0)
        return false;
    if (!shouldResizeWidthWhenEditing() && !shouldResizeHeightWhenEditing())
        return false;
    relayoutTextIfNeeded();
    // The visible shape is measured rather than the frame, as the panel may cut away whatever the
    // frame gains.
    Size previous = boundsSize(shapeForText());
    if (!_tooSmall)
        return false;

    // The bracket spans the whole loop and is closed after it on each way out; a return from
    // inside would leave both changes open.
    willChangeValueForKey(u"size");
    willChangeValueForKey(u"center");
    for (;;) {
        Rect r = frame();
        if (shouldResizeWidthWhenEditing()) {
            // A tenth of the width per step: 200 grows by 20, and a centred box moves 10 to the
            // left so that both sides gain alike.
            const float dw = float(r.width() * 0.1);
            r.size.width += dw;
            if (shouldKeepCenteredWhenEditing())
                r.origin.x -= dw / 2;
        }
        if (shouldResizeHeightWhenEditing()) {
            // A tenth of the height but at most 5 per step: 30 grows by 3, 80 by 5. Small steps
            // keep the finished box close to the text.
            const float dh = std::min(5.0f, float(r.height() * 0.1));
            r.size.height += dh;
            // Moving the origin by the full step leaves the edge at maxY in place. A centred box
            // gets half of it back below, so both edges move.
            r.origin.y -= dh;
            if (shouldKeepCenteredWhenEditing())
                r.origin.y += dh / 2;
        }
        // Rounding outwards turns a step of a fraction into a whole unit, so small boxes do not
        // creep.
        r = integralRect(r);
        // The new centre is set first, because resizing is meant to happen around it; afterwards
        // the frame equals r.
        moveToPoint(Point(r.midX(), r.midY()));
        resizeToSize(r.size);

        const Size grown = boundsSize(shapeForText());
        // The shape gained in neither direction, as when the panel cuts off the growth. More steps
        // would change nothing and the loop would not end.
        if (grown.width <= previous.width && grown.height <= previous.height)
            break;
        if (const std::shared_ptr<Dodud> comic = dodud()) {
            const Rect page = comic->pageRect();
            // Second stop: a shape larger than the page means the text cannot be made to fit
            // sensibly. Without a comic there is no page to compare with.
            if (grown.width > page.width() || grown.height > page.height()) {
                ZV_WARN(QStringLiteral("unexpected huge frame while trying to layout the text"));
                break;
            }
        }
        relayoutText();
        if (!_tooSmall)
            break;
        // The next step is measured against this one, not against the size at the start.
        previous = grown;
    }
    didChangeValueForKey(u"size");
    didChangeValueForKey(u"center");
    return true;
}

void TextElement::resizeToFitElement(const Element& other, float margin, float maxHeight, float maxWidth)
{
    setFloatValue(margin, StyleTextMargin);
    const Size os = other.size();
    // maxWidth and maxHeight are shares of the other element's size, not lengths. With maxWidth
    // 0.5 an element 300 wide gives 150, while one of 100 or less gives its full width.
    const float w = os.width > 100 ? float(maxWidth * os.width) : float(os.width);
    willChangeValueForKey(u"size");
    resizeToSize(Size(w, 0));
    didChangeValueForKey(u"size");
    relayoutText();
    const float limit = float(os.height) * maxHeight;
    if (!isTooSmall() || !(limit > 0))
        return;
    float h = 0;
    // The width stays fixed and the height rises by one unit per layout until the text fits or the
    // limit is reached; another element 200 high with maxHeight 0.5 allows up to 100 layouts. A
    // fractional limit may be passed by less than one unit.
    do {
        h += 1;
        willChangeValueForKey(u"size");
        resizeToSize(Size(w, h));
        didChangeValueForKey(u"size");
        relayoutText();
    } while (isTooSmall() && h < limit);
}

void TextElement::expandToFitUsingSelectedFont()
{
    if (_string)
        resizeToFitLayout();
}

// --- Reactions to changes

void TextElement::markLayoutDirtyForKeyPath(QStringView keyPath)
{
    // Already dirty, so no key can add anything; the flag is cleared by the next layout.
    if (_needsToRelayout)
        return;
    if (keyPath == u"center" || keyPath == u"angle") {
        // Moving or turning an element its panel does not cut keeps the layout: the shape
        // is held relative to the frame's origin.
        const std::shared_ptr<Panel> p = panel();
        // A new layout is needed if the panel cuts the frame now or did at the last layout.
        // Checking the present alone would miss text moved back fully into its panel, which would
        // keep its cut lines.
        if (isClipped() && p && (!p->frame().contains(frame()) || _wasClipped))
            _needsToRelayout = true;
    } else if (keyPath == u"frame" || keyPath == u"size" || keyPath == StringKey || keyPath == u"shouldClip"
               || keyPath == u"styleDef" || keyPath == u"panel") {
        // These change the room or the content itself, so they count whether or not a panel cuts
        // the element.
        _needsToRelayout = true;
    } else if (startsWithAny(keyPath, {"text", "font", "shape", "stroke"})) {
        // Matches by prefix, so element properties such as "textAlignment" or "textIsBeingEdited"
        // count as well as style keys.
        _needsToRelayout = true;
    }
}

void TextElement::keyPathChangedFromValue(const QString& keyPath, const Value& oldValue, const Value& newValue)
{
    // Marked before the base class passes the change on, so that a reaction which asks for the
    // layout finds it dirty.
    markLayoutDirtyForKeyPath(keyPath);
    Element::keyPathChangedFromValue(keyPath, oldValue, newValue);
}

void TextElement::didChangeValueForKey(QStringView key)
{
    // The same rules at every change, so that an element the comic's undo tracking does
    // not observe (a new one, a copy being drawn) lays out for its current frame too.
    markLayoutDirtyForKeyPath(key);
    Element::didChangeValueForKey(key);
}

void TextElement::styleChangedWithInfo(const platform::ValueMap& info)
{
    Element::styleChangedWithInfo(info);
    // The info is not examined: a changed style means a new layout, whichever keys it concerns.
    _needsToRelayout = true;
}

// --- Tokens

bool TextElement::hasTokenOfKind(const QString& kind) const
{
    if (!_string)
        return false;
    const std::uint64_t n = _string->length();
    std::uint64_t i = 0;
    while (i < n) {
        Range run;
        const Value token = _string->attribute(ZVTokenAttributeName, i, &run);
        if (token.toMap().value(ZVTokenKindKey).toString() == kind && !token.isNilOrNull())
            return true;
        // Jumps from run to run; the i + 1 guarantees progress even if a run is reported as empty.
        i = std::max(run.location + run.length, i + 1);
    }
    return false;
}

void TextElement::updateAllTokensForPage(const std::shared_ptr<Page>& page)
{
    if (_string && _string->length() > 0) {
        bool found = false;
        // Looks for a first token before starting the update. This runs at each drawing of the
        // text, and most of the work can be skipped for text without tokens.
        for (std::uint64_t i = 0; i < _string->length() && !found; ++i)
            found = !_string->attribute(ZVTokenAttributeName, i).isNilOrNull();
        _currentPageLink = page;
        // The new values are written straight into _string, without an announced change of
        // "string", so noteDrawnFieldWrite is called instead. Drawing then sees through
        // storageHoldsString that the storage is behind. The attributes of the first character
        // serve as defaults for token text.
        if (found && ZVGraphicsKit::updateAllTokenValuesUsingDelegate(*_string, this, _string->attributesAtIndex(0)))
            noteDrawnFieldWrite();
    } else {
        _currentPageLink = page;
    }
    Element::updateAllTokensForPage(page);
    // The page is held just for this call; the link must not outlast it, as the element may next
    // be drawn for another page.
    _currentPageLink.reset();
}

std::optional<AttributedString> TextElement::tokenValueForKind(const QString& kind, platform::ValueMap& properties,
                                                               const platform::ValueMap& defaultAttributes)
{
    QString text;
    if (kind == TFTokenDateKindKey) {
        const Value update = properties.value(TFTokenDateUpdateOnOpenPropertyKey);
        // A token that does not say otherwise is updated on opening.
        const bool updateOnOpen = update.isNilOrNull() ? true : update.toBool();
        const Value stored = properties.value(TFTokenDateDateValuePropertyKey);
        // The date is stored in seconds and read in milliseconds: 1.5 becomes 1500. A token
        // without a stored date shows the present time.
        QDateTime date = stored.isNilOrNull()
                             ? ZVDodudModel::DodudClock::now()
                             : QDateTime::fromMSecsSinceEpoch(qint64(std::llround(stored.toDouble() * 1000)));
        const std::shared_ptr<Dodud> comic = dodud();
        // Applies only while the comic is being opened. Later updates use the stored date, so the
        // text does not change from one drawing to the next.
        if (updateOnOpen && comic && comic->isOpening()) {
            // The token keeps the date the comic was last opened on.
            date = comic->openingDate();
            properties.insert(TFTokenDateDateValuePropertyKey, Value(double(date.toMSecsSinceEpoch()) / 1000.0));
        }
        const Value ds = properties.value(TFTokenDateDateStylePropertyKey);
        const Value ts = properties.value(TFTokenDateTimeStylePropertyKey);
        // Unset styles count as 3 for the date and 0 for the time; stored numbers are clamped to 0
        // to 4 before the cast to the enumeration.
        const int dateStyle = ds.isNilOrNull() ? 3 : ds.toInt();
        const int timeStyle = ts.isNilOrNull() ? 0 : ts.toInt();
        text = ZVAdditions::descriptionWithDateStyle(date, ZVAdditions::DateFormatterStyle(std::clamp(dateStyle, 0, 4)),
                                                     ZVAdditions::DateFormatterStyle(std::clamp(timeStyle, 0, 4)));
    } else if (kind == TFTokenPageNumberKindKey) {
        const std::shared_ptr<Page> page = _currentPage();
        // Without a page the number reads 0, as the page count does without a comic.
        text = QString::number(page ? page->currentPageNumber() : 0);
    } else if (kind == TFTokenPageCountKindKey) {
        const std::shared_ptr<Dodud> comic = dodud();
        text = QString::number(comic ? qulonglong(comic->pages().size()) : 0ULL);
    }
    // A kind not handled above yields empty text, not an absent value.
    return AttributedString(text, defaultAttributes);
}

// --- Clip indicator and drawing

Size TextElement::clipIndicatorImageSizeAtScale(float scale)
{
    const std::shared_ptr<ZVImage> image = ZVImage::imageNamed(clipIndicatorImageName());
    if (!image || !(scale > 0))
        return Size();
    const Size s = image->size();
    // Dividing by the scale keeps the indicator equally large on screen: an image 16 wide at scale
    // 2 is drawn 8 wide in page units. A scale that is not positive gives a zero size, and
    // drawClipIndicatorAtPoint then draws nothing.
    return Size(s.width / scale, s.height / scale);
}

Point TextElement::clipIndicatorCenter() const
{
    const Rect f = frame();
    return Point(f.midX(), f.maxY());
}

void TextElement::drawClipIndicatorIfNeededAtScale(float scale)
{
    if (!isTooSmall())
        return;
    platform::GraphicsContext* g = platform::GraphicsContext::current();
    if (!g)
        return;
    g->saveGState();
    // The indicator's centre is computed on the unturned frame, so the context is turned to put it
    // on the edge of the turned text.
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
        g->concatCTM(rotation->transformStruct());
    drawClipIndicatorAtPoint(clipIndicatorCenter(), scale);
    g->restoreGState();
}

void TextElement::drawClipIndicatorAtPoint(Point point, float scale)
{
    const std::shared_ptr<ZVImage> image = ZVImage::imageNamed(clipIndicatorImageName());
    const Size s = clipIndicatorImageSizeAtScale(scale);
    if (!image || s.width <= 0)
        return;
    image->drawInRect(Rect(point.x - s.width / 2, point.y - s.height / 2, s.width, s.height), platform::ValueMap());
}

std::uint64_t TextElement::textDrawingCount()
{
    return g_textDrawingCount.load();
}

void TextElement::purge()
{
    _textDrawing.reset();
    // The layout is kept during editing, when the editor works on it, and while a highlight shows,
    // since that exists in the layout manager alone and could not be rebuilt from the text.
    if (_layoutManager && !_textIsBeingEdited && !_hasHighlight) {
        _layoutManager->setDelegate({});
        _textContainer.reset();
        _layoutManager.reset();
        _textStorage.reset();
        // The next container starts without a shape, so the layout must run in full.
        _needsToRelayout = true;
    }
    Element::purge();
}

// Lists what the glyph drawing depends on; a difference in one number makes the drawing stale.
// Objects enter with address and revision, so another style with an equal revision is noticed too.
// The order is fixed: drawStringWithContext compares entries 2 and 3 as the style's address and
// revision.
std::vector<std::uint64_t> TextElement::textDrawingKey() const
{
    std::vector<std::uint64_t> key;
    key.reserve(8);
    key.push_back(revision());
    key.push_back(_textDrawingGeneration);
    key.push_back(quintptr(styleDef().get()));
    key.push_back(styleDef() ? styleDef()->revision() : 0);
    // The outline of a part follows its main element (a bubble's balloon), the shape the
    // text flows in follows the panel that cuts it.
    const std::shared_ptr<Element> main = mainElement();
    key.push_back(quintptr(main.get()));
    // An element that is its own main element adds 0 here, as its revision is already the first
    // entry.
    key.push_back(main && main.get() != this ? main->revision() : 0);
    const std::shared_ptr<Panel> p = isClipped() ? panel() : nullptr;
    key.push_back(quintptr(p.get()));
    key.push_back(p ? p->revision() : 0);
    return key;
}

void TextElement::drawStringWithContext(const DodudDrawingContext& context)
{
    if (_textIsBeingEdited)
        return;
    _configureLayoutManager();
    if (!_string || _string->length() == 0)
        return;
    platform::GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    // Tokens come first because they may change the string; the storage is compared next, and only
    // then is it decided whether the cached drawing still holds.
    updateAllTokensForPage(context.currentPage());
    if (!storageHoldsString()) {
        _needsToRelayout = true;
        loadStringIntoStorage();
    }
    if (_needsToRelayout)
        dropTextDrawing();
    std::vector<std::uint64_t> key = textDrawingKey();
    if (!_textDrawing || _textDrawing->key != key) {
        // Laid out and turned into glyph outlines once for this revision. A style changed
        // where the element does not hear of it (no comic around) is laid out too.
        if (_textDrawing && _textDrawing->key[2] == key[2] && _textDrawing->key[3] != key[3])
            _needsToRelayout = true;
        auto drawing = std::make_unique<TextDrawing>();
        drawing->shape = shapeForText();
        // If the layout is still valid only the glyph outlines are made again, as after a plain
        // move.
        const Range glyphs = _needsToRelayout ? doLayoutWithShape(drawing->shape)
                                              : _layoutManager->glyphRangeForTextContainer(_textContainer.get());
        if (drawing->shape && !drawing->shape->isEmpty()) {
            // The frame's origin undoes the shift made in doLayoutWithShape and brings the glyphs
            // back to page coordinates.
            drawing->glyphs = _layoutManager->glyphFillsForGlyphRange(glyphs, frame().origin);
            // The layout keeps glyphs inside the shape; the clip is for those it lets out.
            constexpr double tolerance = 0.1;
            const platform::Path flattened = drawing->shape->quartzPath()->flattened(tolerance);
            drawing->needsClip = std::any_of(drawing->glyphs.begin(), drawing->glyphs.end(), [&](const auto& fill) {
                // The negative inset widens the glyph's box by 0.2 on each side, more than the 0.1
                // by which the flattened outline may stray from the curve: 10 to 20 is tested as
                // 9.8 to 20.2.
                const Rect ink = fill.path.boundingBox().insetBy(-2 * tolerance, -2 * tolerance);
                return !rectLiesInsideShape(ink, *drawing->shape, flattened);
            });
        }
        // The layout may have changed the element (a token, growth): key it afterwards.
        drawing->key = textDrawingKey();
        _textDrawing = std::move(drawing);
        ++g_textDrawingCount;
    }
    const TextDrawing& drawing = *_textDrawing;
    // Empty text areas are cached as well; they cost a key comparison and end here.
    if (drawing.glyphs.empty())
        return;

    platform::GraphicsContext::CurrentScope scope(g);
    g->saveGState();
    if (const std::optional<ZVAffineTransform> rotation = rotationTransformWithAngle(angle()))
        g->concatCTM(rotation->transformStruct());
    // A second saved state holds the clip, inside the one that holds the rotation.
    g->saveGState();
    if (drawing.needsClip)
        drawing.shape->addClip();
    for (const platform::LayoutManager::GlyphFill& fill : drawing.glyphs) {
        g->setFillColor(fill.color);
        // Glyphs without a run can be painted only as outlines; the others go out as a run, with
        // the outline passed along.
        if (fill.run.glyphs.empty())
            g->fillPath(fill.path, platform::FillRule::NonZero);
        else
            g->fillGlyphRun(fill.run, fill.path);
    }
    g->restoreGState();
    g->restoreGState();
}

// --- Find

Range TextElement::findText(const QString& text, std::int64_t location, std::uint32_t options) const
{
    // An empty search text would match everywhere, so it counts as not found.
    if (!_string || text.isEmpty())
        return Range::notFound();
    const QString& s = _string->string();
    const std::int64_t length = s.size();
    const bool backwards = (options & TextSearchBackwards) != 0;
    // A backwards search may start at the end: it then covers the whole text.
    if (location < 0 || location > length || (!backwards && location == length))
        return Range::notFound();
    const Qt::CaseSensitivity cs = (options & TextSearchCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype at = -1;
    if (backwards) {
        // Searching backwards finds matches that end at or before the location. In "abcabc", "abc"
        // is found at 3 from location 6, and at 0 from location 3.
        const QString before = s.left(qsizetype(location));
        at = before.lastIndexOf(text, -1, cs);
    } else {
        // A match may begin at the location itself, so a caller looking for the next one must
        // start beyond the last hit.
        at = s.indexOf(text, qsizetype(location), cs);
    }
    return at < 0 ? Range::notFound() : Range(std::uint64_t(at), std::uint64_t(text.size()));
}

bool TextElement::containsText(const QString& text) const
{
    return findText(text).location != Range::NotFound;
}

void TextElement::highlightRange(Range range)
{
    if (range.length == 0)
        return;
    _configureLayoutManager();
    dropTextDrawing();
    // Keeps purge from discarding the layout manager that carries the highlight.
    _hasHighlight = true;
    // Only what is laid out shows a highlight.
    range = range.intersection(Range(0, _textStorage->length()));
    if (range.length == 0)
        return;
    // A temporary attribute colours the display without entering the text, so a highlight is
    // neither archived nor undone.
    _layoutManager->addTemporaryAttribute(platform::NSBackgroundColorAttributeName,
                                          platform::Color::colorWithCalibratedRed(1, 1, 0, 1).toValue(), range);
}

void TextElement::unhighlightRange(Range range)
{
    // Without a layout manager there can be no highlight to remove, so none is built for it.
    if (range.length == 0 || !_layoutManager)
        return;
    dropTextDrawing();
    _hasHighlight = false;
    range = range.intersection(Range(0, _textStorage ? _textStorage->length() : 0));
    if (range.length == 0)
        return;
    _layoutManager->removeTemporaryAttribute(platform::NSBackgroundColorAttributeName, range);
}
