/*
 * Implements a page as an element that holds its subelements in one list ordered back to front, so
 * an element's index is its z-order: drawing walks the list forwards and the point tests walk it
 * backwards. An element may also refer to a panel on the page, and much of the code keeps that
 * link right when elements are copied, reordered, grouped or moved to the master page. Numbering,
 * margins, the master page and undo come from the comic returned by dodud(), and the methods have
 * a fallback for a page without one. Drawing is split into background, elements and foreground,
 * with _drawElements as the shared path for element lists.
 */
#include <ZVDodudKit/Model/Pages/Page.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Coder.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/TextAttributes.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// These strings are the names stored in documents. Changing one makes existing documents read as
// if the value were absent, and initWithCoder then falls back to its defaults.
constexpr char16_t PhysicalSizeKey[] = u"physicalSize";
constexpr char16_t SizeKey[] = u"size";
constexpr char16_t RestartPageNumberKey[] = u"restartPageNumber";
constexpr char16_t NewPageNumberKey[] = u"newPageNumber";
constexpr char16_t UseMasterPageKey[] = u"useMasterPage";

// Classes built above the element core, asked after by name.
const QString BalloonClassName = QStringLiteral("Balloon");
const QString BubbleClassName = QStringLiteral("Bubble");
const QString TextElementClassName = QStringLiteral("TextElement");

bool isKindOf(const Element& element, const QString& name)
{
    return ZVDodudModel::isKindOfClassNamed(element, name);
}

}  // namespace

// Members not named here start at their defaults. copy() adds the thumbnail and the panel links
// afterwards, because the links can be set only when the copied elements exist.
Page::Page(const Page& other)
    : Element(other),
      _restartPageNumber(other._restartPageNumber),
      _newPageNumber(other._newPageNumber),
      _useMasterPage(other._useMasterPage)
{
}

Page::~Page()
{
    // The image has to be taken off the page before its last owner lets go. Here it is merely
    // reported, not saved.
    if (_unsavedPageImage)
        ZV_WARN(QStringLiteral("deallocating Page with non-nil page image"));
}

const platform::ClassInfo& Page::staticClassInfo()
{
    // currentPageNumber is registered without a setter because it is computed from the restart
    // flag or the comic.
    static const platform::ClassInfo info = platform::ClassBuilder<Page, Element>("Page")
        .property("restartPageNumber", &Page::restartPageNumber, &Page::setRestartPageNumber)
        .property("newPageNumber", &Page::newPageNumber, &Page::setNewPageNumber)
        .property("useMasterPage", &Page::useMasterPage, &Page::setUseMasterPage)
        .property("currentPageNumber", &Page::currentPageNumber)
        .build();
    return info;
}

// --- Coding

void Page::encodeWithCoder(platform::Coder& coder) const
{
    // Two sizes are written: the page's own under "physicalSize" and the comic's usable size under
    // "size", which is an empty size when there is no comic. initWithCoder sets the page's size
    // from the first one alone, so the keys must not be swapped.
    ZVGraphicsKit::encodeZVSize(coder, size(), PhysicalSizeKey);
    const std::shared_ptr<Dodud> comic = dodud();
    ZVGraphicsKit::encodeZVSize(coder, comic ? comic->usableSize() : Size(), SizeKey);
    coder.encodeBool(_restartPageNumber, RestartPageNumberKey);
    coder.encodeInt32(_newPageNumber, NewPageNumberKey);
    coder.encodeBool(_useMasterPage, UseMasterPageKey);
    Element::encodeWithCoder(coder);
}

bool Page::initWithCoder(platform::Coder& coder)
{
    // Element's part comes first: the loop at the end checks the elements it has read, and the
    // size set below replaces whatever it may have set.
    if (!Element::initWithCoder(coder))
        return false;
    if (coder.containsValueForKey(PhysicalSizeKey)) {
        const Size physical = ZVGraphicsKit::decodeZVSizeForKey(coder, PhysicalSizeKey);
        // NaN and infinity are refused before they reach the size and the centre, from which
        // margins, hit tests and drawing are worked out.
        if (!std::isfinite(physical.width) || !std::isfinite(physical.height))
            throw platform::DecodingError("a page's size is not a finite number");
        setSize(physical);
        // The centre is put at half the size so that the page's frame starts at the origin: 600 by
        // 800 gives a centre of (300, 400). marginRect() relies on this when it uses the margins
        // directly as coordinates.
        setCenter(Point(physical.width / 2, physical.height / 2));
    } else {
        setSize(Size());
    }
    // The presence of the restart key decides for both values. Without it the flag and the number
    // keep what they had.
    if (coder.containsValueForKey(RestartPageNumberKey)) {
        _restartPageNumber = coder.decodeBoolForKey(RestartPageNumberKey);
        _newPageNumber = coder.decodeInt32ForKey(NewPageNumberKey);
    }
    // A document without this key gets a page that uses the master page.
    _useMasterPage = coder.containsValueForKey(UseMasterPageKey) ? coder.decodeBoolForKey(UseMasterPageKey) : true;
    // Bubbles, tails and group members stand in their balloon or group, never on a page.
    for (std::size_t i = elements().size(); i-- > 0;) {
        // The loop runs from the end so that a removal does not shift the indices still to be
        // visited: after removing index 2, the next one checked is 1.
        const std::shared_ptr<Element> element = elements()[i];
        if (element->mainElement() != element) {
            ZV_WARN(QStringLiteral("Element of type '%1' on a page - fixing").arg(element->className()));
            removeObjectFromElementsAtIndex(i);
        }
    }
    return true;
}

std::shared_ptr<platform::Object> Page::copy() const
{
    std::shared_ptr<Page> copy = copyElement(*this);
    // A copied element must refer to the copied panel, not to the panel of the source page. This
    // has to wait until the copied elements are in place, since they are matched by index.
    copy->_updateElementsCopiedFromPage(*this);
    copy->setThumbnail(thumbnail());
    return copy;
}

std::shared_ptr<Page> Page::newPageOfSameClass(Size size, std::shared_ptr<StyleDef> style) const
{
    // deepCopy() builds its page through this method. A subclass overrides it to return its own
    // type and to bring its extra content; otherwise its deep copy would be a plain Page.
    return std::make_shared<Page>(size, std::move(style));
}

std::shared_ptr<Page> Page::deepCopy() const
{
    // One copy per style: what shares a style here shares its copy there.
    std::unordered_map<const StyleDef*, std::shared_ptr<StyleDef>> copies;
    // The map is keyed by the style's address and filled at the first request, so three elements
    // with one style get one copy between them. A null style stays null and makes no entry.
    const auto copyOfStyle = [&](const std::shared_ptr<StyleDef>& style) -> std::shared_ptr<StyleDef> {
        if (!style)
            return nullptr;
        std::shared_ptr<StyleDef>& copy = copies[style.get()];
        if (!copy)
            copy = platform::copyOf(*style);
        return copy;
    };
    // The recursion reaches nested subelements, such as the members of a group, whose styles must
    // be switched too. It is a std::function because the lambda calls itself.
    const std::function<void(Element&)> switchTree = [&](Element& element) {
        element.switchToStyle(copyOfStyle(element.styleDef()));
        for (const auto& sub : element.elements())
            switchTree(*sub);
    };

    // The copy belongs to no comic: building it records nothing, and drawing it reads
    // nothing the comic's editing changes (no master page, no page number of the comic;
    // a renderer that needs the number gives the copy its own).
    std::shared_ptr<Page> page = newPageOfSameClass(size(), copyOfStyle(styleDef()));
    page->setUseMasterPage(_useMasterPage);
    for (const auto& element : elements()) {
        std::shared_ptr<Element> copy = platform::copyOf(*element);
        switchTree(*copy);
        page->addElement(copy);
    }
    for (auto it = styleOverrides().cbegin(); it != styleOverrides().cend(); ++it) {
        const Value& value = it.value();
        // Override values that are objects are copied, so that the two pages do not share them;
        // other values are set as they are.
        page->setValueForKey(value.isObject() ? Value(value.toObject()->copy()) : value, it.key());
    }
    page->_updateElementsCopiedFromPage(*this);
    page->setThumbnail(thumbnail());
    return page;
}

// Element i here must be the copy of element i in the source, so call this after the elements have
// been added in the same order. If the source is a panel at 0 and an image at 1 that refers to it,
// the copied image at 1 is given the copied panel at 0. A panel that is not in the source's list
// has no counterpart, and the link becomes null.
void Page::_updateElementsCopiedFromPage(const Page& source)
{
    const std::shared_ptr<Page> self = page();
    changePage(self);
    const ElementList& mine = elements();
    const ElementList& theirs = source.elements();
    for (std::size_t i = 0; i < theirs.size() && i < mine.size(); ++i) {
        const std::shared_ptr<Panel> panel = theirs[i]->panel();
        if (!panel)
            continue;
        const std::uint64_t k = source.zOrderIndexOfElement(*panel);
        mine[i]->setPanel(k < mine.size() ? std::dynamic_pointer_cast<Panel>(mine[std::size_t(k)]) : nullptr);
    }
}

QString Page::description() const
{
    // weak_from_this() reads the reference count without adding an owner, so asking does not raise
    // the number shown.
    return QStringLiteral("class: %1 address: <0x%2> rc: %3 elements: %4 pageNumber: %5")
        .arg(className(), QString::number(identity(), 16), QString::number(weak_from_this().use_count()),
             QString::number(elements().size()), QString::number(currentPageNumber()));
}

// --- Class operations

QStringList Page::requiredStyleFragments()
{
    return ZVDodudModel::requiredStyleFragmentsOfClass(QStringLiteral("Page"));
}

void Page::adjustDefaultValuesInStyle(StyleDef& style)
{
    // The default fill is opaque white, wrapped in a single-colour gradient because the style key
    // holds a gradient.
    style.changeValue(
        Value(ZVGradient::gradientWithSingleColor(platform::Color::colorWithCalibratedRed(1.0, 1.0, 1.0, 1.0))),
        StyleFillGradient);
}

QStringList Page::otherUndoableProperties()
{
    QStringList keys = Element::otherUndoableProperties();
    keys << QStringLiteral("useMasterPage") << QStringLiteral("restartPageNumber") << QStringLiteral("newPageNumber");
    return keys;
}

// --- Element answers

std::shared_ptr<Page> Page::page() const
{
    // A page answers with itself. The const cast lets const methods hand out a page that can be
    // changed, which the undo registration needs.
    return std::const_pointer_cast<Page>(std::static_pointer_cast<const Page>(selfElement()));
}

Rect Page::styledExtent() const
{
    return frame();
}

// --- Numbering

std::int32_t Page::currentPageNumber() const
{
    // The page's own number wins over the comic's count: with restart set and a new number of 5
    // the answer is 5 wherever the page stands. A page in no comic is number 1.
    if (_restartPageNumber)
        return _newPageNumber;
    const std::shared_ptr<Dodud> comic = dodud();
    return comic ? comic->pageNumberForPage(*this) : 1;
}

void Page::setRestartPageNumber(bool restart)
{
    // The field is written inside changeValueForKey, under the same name that
    // otherUndoableProperties() lists. Writing it directly would leave the change unannounced, and
    // the two names must stay equal.
    changeValueForKey(u"restartPageNumber", [&] { _restartPageNumber = restart; });
}

void Page::setNewPageNumber(std::int32_t number)
{
    changeValueForKey(u"newPageNumber", [&] { _newPageNumber = number; });
}

// --- State

void Page::setUseMasterPage(bool use)
{
    changeValueForKey(u"useMasterPage", [&] { _useMasterPage = use; });
}

// A page of 600 by 800 with margins left 20, right 30, top 40 and bottom 50 gives the origin (20,
// 40) and the size 550 by 710. Without a comic there are no margins and the whole frame is
// returned.
Rect Page::marginRect() const
{
    const std::shared_ptr<Dodud> comic = dodud();
    const Rect f = frame();
    if (!comic)
        return f;
    const double left = comic->leftMargin(), top = comic->topMargin();
    return Rect(Point(left, top), Size(f.size.width - left - comic->rightMargin(), f.size.height - top - comic->bottomMargin()));
}

// Builds the text from the stylesheet's default caption style, sizes the caption to the target,
// places it in a corner and then adds it to the page. Corner 0 is the target's origin and 1 the
// opposite corner; other values are logged and treated as 0. Returns null without a target.
std::shared_ptr<Caption> Page::addCaption(const QString& text, const std::shared_ptr<Element>& target,
                                        const Stylesheet& stylesheet, unsigned corner, bool shouldClip)
{
    if (!target)
        return nullptr;
    std::shared_ptr<StyleDef> style =
        stylesheet.styleWithName(StyleNameDefault, ZVDodudModel::styleTypeOfClass<Caption>());
    // Values the style lacks are left out of the attributes instead of being inserted as nil.
    // Without a style the text gets no attributes.
    platform::ValueMap attributes;
    if (style) {
        if (const Value font = style->valueForKey(StyleFontFont); !font.isNilOrNull())
            attributes.insert(platform::NSFontAttributeName, font);
        if (const Value color = style->valueForKey(StyleFontColor); !color.isNilOrNull())
            attributes.insert(platform::NSForegroundColorAttributeName, color);
    }
    // The style is moved into the caption here, so its font and colour have to be read before this
    // line.
    auto caption = std::make_shared<Caption>(Size(0, 0), std::move(style));
    caption->setString(platform::AttributedString(text, attributes));
    // The margin is at least 3: a style margin of 1 becomes 3, while 8 stays 8. The text must be
    // set first because the caption is sized around it, and the placement below uses the resulting
    // size.
    caption->resizeToFitElement(*target, std::max(caption->floatValueForKey(StyleTextMargin), 3.0f));
    caption->setPage(std::static_pointer_cast<Page>(selfElement()));
    caption->setVirgin(false);

    const Rect t = target->frame();
    const Size s = caption->size();
    Rect r(t.minX(), t.minY(), s.width, s.height);
    // For a target at (100, 100) of 300 by 200 and a caption of 80 by 20, the origin becomes (320,
    // 280), so that the far corners of both coincide.
    if (corner == 1)
        r.origin = Point(t.minX() + t.width() - s.width, t.minY() + t.height() - s.height);
    else if (corner != 0)
        ZV_WARN(QStringLiteral("unknown element corner type used"));
    caption->setCenter(Point(r.midX(), r.midY()));

    if (shouldClip)
        caption->setShouldClip(true);
    if (auto panel = std::dynamic_pointer_cast<Panel>(target))
        caption->setPanel(panel);
    if (const std::shared_ptr<Dodud> comic = dodud())
        comic->addElementToElement(caption, selfElement());
    else
        addElement(caption);
    return caption;
}

// A rectangle already inside the page comes back unchanged. Otherwise the axes are treated
// separately, and a centre beyond an edge is brought back to half the rectangle's size inside it:
// on a page 600 wide, a rectangle 100 wide centred at x = 640 is recentred at 550. The size is
// kept.
Rect Page::ensureRectFitsOnPage(const Rect& rect) const
{
    const Rect page = frame();
    if (page.contains(rect))
        return rect;
    Point c(rect.midX(), rect.midY());
    const double halfWidth = rect.size.width / 2, halfHeight = rect.size.height / 2;
    if (c.x > page.maxX())
        c.x = page.maxX() - halfWidth;
    else if (c.x < page.minX())
        c.x = page.minX() + halfWidth;
    if (c.y > page.maxY())
        c.y = page.maxY() - halfHeight;
    else if (c.y < page.minY())
        c.y = page.minY() + halfHeight;
    return ZVMakeRectFromCenterAndSize(c, rect.size);
}

// --- Queries

Element::ElementList Page::elementsReferencingPanel(const std::shared_ptr<Panel>& panel) const
{
    ElementList found;
    // Without this check a null panel would match the elements that have no panel.
    if (!panel)
        return found;
    for (const auto& element : elements())
        if (element != panel && element->panel() == panel)
            found.push_back(element);
    return found;
}

Element::ElementList Page::imagesClippedByPanel(const std::shared_ptr<Panel>& panel) const
{
    ElementList found;
    for (const auto& element : elementsReferencingPanel(panel))
        if (element->isClipped() && element->isImage())
            found.push_back(element);
    return found;
}

Element::ElementList Page::elementsClippedByPanel(const std::shared_ptr<Panel>& panel) const
{
    return panel ? panel->clippedElements() : ElementList();
}

// What a panel clips is reported through its main element, and once only: two clipped bubbles of
// one balloon give that balloon a single entry, where it was first met. Elements that are not
// panels contribute nothing.
Element::ElementList Page::elementsClippedByElements(const ElementList& elements) const
{
    ElementList found;
    std::unordered_set<const Element*> seen;
    for (const auto& element : elements)
        if (const auto panel = std::dynamic_pointer_cast<Panel>(element))
            for (const auto& clipped : panel->clippedElements())
                if (const std::shared_ptr<Element> main = clipped->mainElement(); main && seen.insert(main.get()).second)
                    found.push_back(main);
    return found;
}

bool Page::hasFilteredImage() const
{
    return std::any_of(elements().begin(), elements().end(), [](const auto& e) { return e->isImage() && e->isFiltered(); });
}

bool Page::pageContainsLowDPIImages(double dpi) const
{
    return std::any_of(elements().begin(), elements().end(),
                       [&](const auto& e) { return e->isImage() && e->isLessThanDPI(dpi, e->size()); });
}

// A group is replaced by its members at its own place, to any depth: A, G(B, C), D becomes A, B,
// C, D. The order back to front is therefore kept.
void Page::_gatherElementsToDraw(ElementList& into, const ElementList& elements)
{
    for (const auto& element : elements) {
        if (element->isKindOfClass(GroupElement::staticClassInfo()))
            _gatherElementsToDraw(into, element->elements());
        else
            into.push_back(element);
    }
}

Element::ElementList Page::elementsToDraw() const
{
    ElementList list;
    list.reserve(elements().size());
    _gatherElementsToDraw(list, elements());
    return list;
}

namespace {

Element::ElementList bubblesOf(const Element& balloon)
{
    return ZVDodudModel::subelementsOfClassNamed(balloon, BubbleClassName);
}

}  // namespace

// Lists the text that follows an element in z-order, with balloons opened into their bubbles. For
// T1, B(b1, b2, b3), T2 the text after b1 is b2, b3, T2. A null element starts at the beginning of
// the page; one whose main element is not on the page gets nothing from the page's list.
Element::ElementList Page::textElementsAfterElement(const std::shared_ptr<Element>& element) const
{
    ElementList found;
    std::shared_ptr<Element> main = element ? element->mainElement() : nullptr;
    if (element && main && isKindOf(*element, BubbleClassName)) {
        const ElementList bubbles = bubblesOf(*main);
        const auto at = std::find(bubbles.begin(), bubbles.end(), element);
        if (at != bubbles.end())
            found.insert(found.end(), at + 1, bubbles.end());
    }
    const ElementList& list = elements();
    std::size_t start = 0;
    if (main) {
        const std::uint64_t index = zOrderIndexOfElement(*main);
        start = index == NotFound ? list.size() : std::size_t(index) + 1;
    }
    for (std::size_t i = start; i < list.size(); ++i) {
        if (isKindOf(*list[i], TextElementClassName)) {
            found.push_back(list[i]);
        } else if (isKindOf(*list[i], BalloonClassName)) {
            const ElementList bubbles = bubblesOf(*list[i]);
            found.insert(found.end(), bubbles.begin(), bubbles.end());
        }
    }
    return found;
}

// The mirror image of textElementsAfterElement, with the nearest text first: in T1, B(b1, b2, b3),
// T2 the text before b3 is b2, b1, T1. A null element starts from the end of the page.
Element::ElementList Page::textElementsBeforeElement(const std::shared_ptr<Element>& element) const
{
    ElementList found;
    std::shared_ptr<Element> main = element ? element->mainElement() : nullptr;
    if (element && main && isKindOf(*element, BubbleClassName)) {
        const ElementList bubbles = bubblesOf(*main);
        const auto at = std::find(bubbles.begin(), bubbles.end(), element);
        // A reverse iterator made from a position refers to the item before it, so the element
        // itself is left out.
        if (at != bubbles.end())
            found.insert(found.end(), std::make_reverse_iterator(at), bubbles.rend());
    }
    const ElementList& list = elements();
    std::size_t end = list.size();
    if (main) {
        const std::uint64_t index = zOrderIndexOfElement(*main);
        end = index == NotFound ? 0 : std::size_t(index);
    }
    for (std::size_t i = end; i-- > 0;) {
        if (isKindOf(*list[i], TextElementClassName)) {
            found.push_back(list[i]);
        } else if (isKindOf(*list[i], BalloonClassName)) {
            const ElementList bubbles = bubblesOf(*list[i]);
            found.insert(found.end(), bubbles.rbegin(), bubbles.rend());
        }
    }
    return found;
}

Element::ElementList Page::_unpanelizedElements() const
{
    // This is a copy, so the erasing below does not touch the page's own list.
    ElementList rest = elements();
    for (const auto& panel : panels()) {
        std::erase(rest, std::static_pointer_cast<Element>(panel));
        for (const auto& referring : elementsReferencingPanel(panel))
            std::erase(rest, referring);
    }
    return rest;
}

// Panels come first, then what neither is a panel nor refers to one. With a panel, an image that
// refers to it and a free text, the result is the panel and the text; the image is found through
// its panel.
Element::ElementList Page::topLevelElements() const
{
    ElementList top;
    for (const auto& panel : panels())
        top.push_back(panel);
    const ElementList rest = _unpanelizedElements();
    top.insert(top.end(), rest.begin(), rest.end());
    return top;
}

// --- Hit tests

std::shared_ptr<Panel> Page::panelAtPoint(Point point) const
{
    // The class filter passed here is what makes the static cast to Panel below valid.
    const ElementList hits = subelementsAtPoint(point, &Panel::staticClassInfo());
    return hits.empty() ? nullptr : std::static_pointer_cast<Panel>(hits.back());
}

std::shared_ptr<Element> Page::elementAtPoint(Point point) const
{
    const ElementList& list = elements();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->containsPoint(point))
            return *it;
    return nullptr;
}

// Balloons are searched from the front, and other elements are passed over, so an image lying
// above a bubble does not hide it from this test.
std::shared_ptr<Element> Page::bubbleAtPoint(Point point) const
{
    const ElementList& list = elements();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (isKindOf(**it, BalloonClassName))
            for (const auto& bubble : bubblesOf(**it))
                if (bubble->containsPoint(point))
                    return bubble;
    return nullptr;
}

// --- Z-order

std::uint64_t Page::zOrderIndexOfElement(const Element& element) const
{
    // Elements are compared by address, so a copy with equal content is not found. Callers have to
    // check for NotFound before they use the result as an index.
    const ElementList& list = elements();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &element)
            return i;
    return NotFound;
}

// Taking the panel's own index also breaks the link, since the panel is then pushed above the
// element. With the panel at 3, a move to 4 keeps the link, while a move to 3 or 2 clears it
// first.
void Page::moveElement(const std::shared_ptr<Element>& element, std::uint64_t index)
{
    // A clipped element stays above its panel.
    if (const std::shared_ptr<Panel> panel = element->panel())
        if (const std::uint64_t at = zOrderIndexOfElement(*panel); at != NotFound && at >= index)
            element->setPanel(nullptr);
    setElement(element, index);
}

void Page::setElement(const std::shared_ptr<Element>& element, std::uint64_t index)
{
    const std::uint64_t from = zOrderIndexOfElement(*element);
    if (from == NotFound)
        return;
    // Registered before the move, with the index the element still has. Undo calls moveElement,
    // which comes through here again and so registers the way back in turn.
    registerUndoOfElement(element, from);
    changeValueForKey(u"elements", [&] { moveElementSilently(element, std::size_t(std::min<std::uint64_t>(index, NotFound))); });
}

void Page::registerUndoOfElement(const std::shared_ptr<Element>& element, std::uint64_t movedFromIndex)
{
    const std::shared_ptr<Dodud> comic = dodud();
    if (!comic || comic->_shouldNotRegisterUndo())
        return;
    // The step captures the element by shared pointer, which keeps it alive as long as the step
    // exists.
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = comic->undoManager())
        manager->registerUndo(page(), [element, movedFromIndex](Page& p) { p.moveElement(element, movedFromIndex); });
    comic->updateUndoStatus();
}

// --- Panels, the master page, groups

void Page::updatePanelMembershipOfElement(const std::shared_ptr<Element>& element, Point point)
{
    if (element->isKindOfClass(Panel::staticClassInfo()))
        return;
    std::shared_ptr<Panel> panel = panelAtPoint(point);
    // A panel lying above the element does not take it in, the same rule that moveElement keeps.
    if (panel && zOrderIndexOfElement(*element) < zOrderIndexOfElement(*panel))
        panel = nullptr;
    if (panel != element->panel())
        element->setPanel(panel);
}

// Moves an element, and with a panel also what it clips, to the comic's master page. Nothing
// happens without a master page or when this page is the master page itself.
void Page::moveElementToMasterPage(const std::shared_ptr<Element>& element)
{
    const std::shared_ptr<Dodud> comic = dodud();
    const std::shared_ptr<Page> master = comic ? comic->masterPage() : nullptr;
    if (!master || master.get() == this)
        return;
    const std::shared_ptr<Element> held = element;   // alive between the two pages
    // The panel stays behind on this page, and a link must not reach from one page to another.
    if (held->panel())
        held->setPanel(nullptr);
    ElementList clipped;
    if (const auto panel = std::dynamic_pointer_cast<Panel>(held)) {
        // The list is taken before the links are cut, because it is needed again below to restore
        // them on the master page.
        clipped = panel->clippedElements();
        for (const auto& e : clipped)
            e->setPanel(nullptr);
    }
    deleteElement(held);
    master->addElement(held);
    held->changePage(master);
    // The panel has already arrived, so its elements are added after it. Their links were cleared
    // above and are set again once each has moved. The cast is valid because the list is filled
    // only when the moved element is a panel.
    for (const auto& e : clipped) {
        moveElementToMasterPage(e);
        e->setPanel(std::static_pointer_cast<Panel>(held));
    }
}

std::shared_ptr<GroupElement> Page::groupElements(const ElementList& elements)
{
    const std::shared_ptr<Page> self = page();
    const std::shared_ptr<Dodud> comic = dodud();
    auto group = std::make_shared<GroupElement>(Size(), nullptr);
    group->setPage(self);
    group->setDodud(comic);

    // The elements, then what their panels clip, back to front.
    ElementList members;
    std::unordered_set<const Element*> taken;
    const auto take = [&](const std::shared_ptr<Element>& e) {
        if (taken.insert(e.get()).second)
            members.push_back(e);
    };
    for (const auto& e : elements)
        take(e);
    for (const auto& e : elements)
        if (const auto panel = std::dynamic_pointer_cast<Panel>(e))
            for (const auto& clipped : panel->clippedElements())
                take(clipped);
    // Members were gathered in the caller's order with clipped elements at the end, so they are
    // sorted back into z-order. The first one is then the rearmost, which decides the group's
    // place.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a->zIndexCompare(*b) < 0; });
    // With nothing to group, the returned group is empty and has not been added to the page.
    if (members.empty())
        return group;

    // The index is read while the members are still on the page: members at 2 and 5 put the group
    // at 2. If the rearmost member is not in the page's list, the group goes to the end.
    const std::uint64_t at = zOrderIndexOfElement(*members.front());
    const std::size_t index = at == NotFound ? this->elements().size() : std::size_t(at);
    if (comic)
        comic->addElement(group, self, index);
    else
        addElement(group, index);

    Rect bounds = Rect::null();
    for (const auto& member : members) {
        // What a member panel clips does not widen the group.
        const std::shared_ptr<Panel> panel = member->panel();
        // An image reaching far beyond a panel that is grouped with it does not show there, so the
        // panel's extent counts instead. If the clipping panel is not a member, the image's full
        // extent is used.
        if (!(member->isClipped() && panel && taken.count(panel.get())))
            bounds = bounds.unionWith(member->extent());
        group->addElement(member);
        // Looked up again for each member, as one that is not in the page's list has nothing to be
        // deleted from.
        if (zOrderIndexOfElement(*member) != NotFound)
            deleteElement(member);
    }
    group->setCenter(Point(bounds.midX(), bounds.midY()));
    return group;
}

Element::ElementList Page::ungroup(const std::shared_ptr<GroupElement>& group)
{
    const std::uint64_t at = zOrderIndexOfElement(*group);
    const std::size_t first = at == NotFound ? elements().size() : std::size_t(at);
    // A copy, because the loop removes members from the group while it walks them.
    const ElementList members = group->elements();
    for (std::size_t n = 0; n < members.size(); ++n) {
        // The members take the group's place in their order: a group at 3 with two members puts
        // them at 3 and 4 and is itself pushed to 5, then removed below. The index is capped at
        // the end of the list.
        addElement(members[n], std::min(first + n, elements().size()));
        group->deleteElement(members[n]);
    }
    if (const std::shared_ptr<Dodud> comic = dodud())
        comic->removeElement(group, page());
    else
        deleteElement(group);
    return members;
}

// --- Drawing

void Page::drawBackgroundInRect(const Rect& rect, const DodudDrawingContext& context)
{
    if (const std::shared_ptr<ZVBezierPath> background = ZVBezierPath::bezierPathWithRect(frame()))
        fillPath(*background, context);
    if (!context.shouldDrawMasterPage() || !_useMasterPage)
        return;
    const std::shared_ptr<Dodud> comic = dodud();
    const std::shared_ptr<Page> master = comic ? comic->masterPage() : nullptr;
    // The master page's elements are drawn, not its background, which would paint over the fill
    // above. The call is made on the master page because _drawElements takes the panels from the
    // page it runs on.
    if (master && master.get() != this)
        master->drawElements(master->elements(), rect, context);
}

void Page::drawElementsInRect(const Rect& rect, const DodudDrawingContext& context)
{
    _drawElements(elements(), rect, context);
}

void Page::drawElements(const ElementList& list, const Rect& rect, const DodudDrawingContext& context)
{
    _drawElements(list, rect, context);
}

void Page::_drawElements(const ElementList& list, const Rect& rect, const DodudDrawingContext& context)
{
    platform::GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    // Callers may pass the page's own list. The copy keeps the loop valid if that list changes
    // while an element draws.
    const ElementList toDraw = list;
    g->saveGState();
    // A panel's border lies above the pictures it clips: it is drawn right after the
    // frontmost of them.
    std::unordered_map<const Element*, std::shared_ptr<Panel>> borderAfter;
    // With panel P and images a and b clipped by it, the order drawn is P, a, b and then P's
    // border again. The last clipped element is taken as the frontmost. A panel that clips nothing
    // gets no entry, as its own drawing suffices.
    for (const auto& panel : panels()) {
        const ElementList clipped = elementsClippedByPanel(panel);
        if (!clipped.empty())
            borderAfter[clipped.back().get()] = panel;
    }
    for (const auto& element : toDraw) {
        if (!element->styledExtent().intersects(rect))
            continue;
        element->drawWithContext(context);
        const auto border = borderAfter.find(element.get());
        if (border == borderAfter.end())
            continue;
        const std::shared_ptr<Panel>& panel = border->second;
        g->saveGState();
        // The panel's rotation is applied to the context before its outline is stroked. The inner
        // save and restore keep it from turning the elements drawn next.
        if (const std::optional<ZVAffineTransform> rotation = panel->rotationTransformWithAngle(panel->angle()))
            g->concatCTM(rotation->transformStruct());
        if (const std::shared_ptr<ZVBezierPath> outline = panel->outlinePath())
            panel->strokePath(*outline, context);
        g->restoreGState();
    }
    g->restoreGState();
}

void Page::drawForegroundInRect(const Rect&, const DodudDrawingContext& context)
{
    // The texture overlay is left out when the context asks for the mask.
    if (!context.shouldEmitPanelpop2Mask())
        composeTextureOverlayWithContext(context);
}

void Page::drawCachableAspectsWithContext(const DodudDrawingContext& context)
{
    Element::drawCachableAspectsWithContext(context);
    platform::GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    g->saveGState();
    // The whole frame is passed, so the cached picture does not depend on which part is being
    // redrawn. Element's own aspects have been drawn before and lie beneath.
    _drawElements(elements(), frame(), context);
    g->restoreGState();
}
