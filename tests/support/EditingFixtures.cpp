/*
 * Supplies the surroundings that tools and element editors need in tests. PageStrip does the
 * arithmetic between view and page coordinates, and the tool delegate and the editor interface
 * both answer from one such strip, so they agree on where a page lies. Along the way they and
 * TestAffordance record the calls they get for a test to check. makeEditor joins an editor from
 * the factory to a test interface, and AffordanceRegistryScope controls which affordance classes
 * are registered meanwhile.
 */
#include <tests/support/EditingFixtures.h>

#include <tests/support/ComicWithEveryElementKind.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorFactory.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Text/TextElement.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Graphics/GraphicsContext.h>

namespace editingtest {

using platform::Point;
using platform::Rect;
using platform::Size;

// --- PageStrip

PageStrip::PageStrip(std::vector<std::shared_ptr<Page>> pages, Size pageSize, double gap)
    : m_pages(std::move(pages)), m_pageSize(pageSize), m_gap(gap)
{
}

// Pages stand side by side from x = 0, all with the same size. With a width of 600 and a gap of 20
// the second page starts at 620 and the third at 1240. A page that isn't in the strip gets (0, 0),
// the same as the first.
Point PageStrip::offsetOfPage(const std::shared_ptr<Page>& page) const
{
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page)
            return Point(double(i) * (m_pageSize.width + m_gap), 0);
    return Point();
}

// Returns null for a point in a gap or outside the strip: with pages 600 wide and a gap of 20, x =
// 610 hits no page.
std::shared_ptr<Page> PageStrip::pageAtPoint(Point viewPoint) const
{
    for (const auto& page : m_pages)
        if (Rect(offsetOfPage(page), m_pageSize).contains(viewPoint))
            return page;
    return nullptr;
}

// Takes away the page's offset. If the second page starts at 620, the view point (650, 30) becomes
// (30, 30) on it; on a page outside the strip the point stays as it is.
Point PageStrip::toPage(Point viewPoint, const std::shared_ptr<Page>& page) const
{
    const Point o = offsetOfPage(page);
    return Point(viewPoint.x - o.x, viewPoint.y - o.y);
}

// The exact inverse of toPage for the same page.
Point PageStrip::fromPage(Point pagePoint, const std::shared_ptr<Page>& page) const
{
    const Point o = offsetOfPage(page);
    return Point(pagePoint.x + o.x, pagePoint.y + o.y);
}

// Only the origin moves. The strip has no zoom, so the size is the same in both systems.
Rect PageStrip::toPage(Rect viewRect, const std::shared_ptr<Page>& page) const
{
    return Rect(toPage(viewRect.origin, page), viewRect.size);
}

Rect PageStrip::fromPage(Rect pageRect, const std::shared_ptr<Page>& page) const
{
    return Rect(fromPage(pageRect.origin, page), pageRect.size);
}

// --- EditingComic

EditingComic::EditingComic()
{
    comic = modeltest::comicWithEveryElementKind();
    undo = std::make_shared<ZVCoalescingUndoManager>();
    // Leaves the grouping of undo steps to the test instead of the event loop.
    undo->setGroupsByEvent(false);
    // Set after the comic is complete, so the steps that built it are not registered with this
    // manager.
    comic->setUndoManager(undo);
    // Takes the first two pages, the ordinary one and the art page; at() throws if either is
    // missing.
    strip = std::make_shared<PageStrip>(std::vector<std::shared_ptr<Page>>{comic->pages().at(0), comic->pages().at(1)},
                                        comic->pageRect().size);
}

// Searches depth first: an element is tested before its children, and its children before its next
// sibling. The root itself is not tested. Returns null when nothing below it matches.
std::shared_ptr<Element> EditingComic::firstOfClass(const Element& root, const platform::ClassInfo& cls)
{
    for (const auto& element : root.elements()) {
        if (element->isKindOfClass(cls))
            return element;
        if (auto below = firstOfClass(*element, cls))
            return below;
    }
    return nullptr;
}

// --- TestToolDelegate

TestToolDelegate::TestToolDelegate(std::shared_ptr<PageStrip> pageStrip) : strip(std::move(pageStrip))
{
    // Reads the member, since the parameter has been moved from. Without a strip, or with an empty
    // one, editingPage keeps its initial value.
    if (strip && !strip->pages().empty())
        editingPage = strip->pages().front();
}

bool TestToolDelegate::operatorShouldProvideAffordanceOfClass(HVOperator&, const platform::ClassInfo* cls)
{
    // Noted before the decision, so refused classes appear in the list too. Classes are compared
    // by address: refusing a class does not refuse those derived from it.
    askedClasses.push_back(cls);
    return !refusedClasses.contains(cls);
}

Point TestToolDelegate::convertPointToPage(Point point, const std::shared_ptr<Page>& page)
{
    // Without a strip, view and page coordinates are taken to be the same.
    return strip ? strip->toPage(point, page) : point;
}

Point TestToolDelegate::convertPointFromPage(Point point, const std::shared_ptr<Page>& page)
{
    return strip ? strip->fromPage(point, page) : point;
}

Rect TestToolDelegate::pageRectForTool(HVTool&)
{
    // Starts at (0, 0), so it is in page coordinates and the same for all pages of the strip.
    return strip ? Rect(Point(), strip->pageSize()) : platform::RectZero;
}

std::shared_ptr<Page> TestToolDelegate::toolPageUnderPoint(HVTool&, Point point)
{
    // Null means either that there is no strip or that the point lies on no page.
    return strip ? strip->pageAtPoint(point) : nullptr;
}

void TestToolDelegate::toolDidCreateElement(HVTool&, const std::shared_ptr<Element>& element)
{
    createdElements.push_back(element);
}

// --- TestEditorInterface

const platform::ClassInfo& TestEditorInterface::staticClassInfo()
{
    // Built at the first call and kept, so every caller gets the same address. The second type
    // names the base class.
    static const platform::ClassInfo info =
        platform::ClassBuilder<TestEditorInterface, HVElementEditorInterface>("TestEditorInterface").build();
    return info;
}

void TestEditorInterface::reset()
{
    // Counts the call and still lets the base class do its own reset.
    ++resets;
    HVElementEditorInterface::reset();
}

Rect TestEditorInterface::convertRectToPage(Rect rect, const std::shared_ptr<Page>& page) const
{
    return strip ? strip->toPage(rect, page) : rect;
}

Point TestEditorInterface::convertPointToPage(Point point, const std::shared_ptr<Page>& page) const
{
    return strip ? strip->toPage(point, page) : point;
}

Rect TestEditorInterface::convertRectFromPage(Rect rect, const std::shared_ptr<Page>& page) const
{
    return strip ? strip->fromPage(rect, page) : rect;
}

Point TestEditorInterface::convertPointFromPage(Point point, const std::shared_ptr<Page>& page) const
{
    return strip ? strip->fromPage(point, page) : point;
}

std::shared_ptr<Page> TestEditorInterface::pageAtPoint(Point point) const
{
    return strip ? strip->pageAtPoint(point) : nullptr;
}

void TestEditorInterface::presentTextEditorForElement(const std::shared_ptr<TextElement>& element)
{
    // Only records the element; no text editor opens.
    presentedTextElements.push_back(element);
}

// Order matters here. The interface gets its strip and its operator first, then the test's
// configure function, and only then does the editor receive it, so anything the editor asks on
// receiving it meets the configured state.
std::shared_ptr<TestEditorInterface> installTestInterface(const std::shared_ptr<HVElementEditor>& editor,
                                                          const std::shared_ptr<PageStrip>& strip,
                                                          const std::function<void(TestEditorInterface&)>& configure)
{
    auto interface = std::make_shared<TestEditorInterface>();
    interface->strip = strip;
    interface->initWithOperator(editor);
    ZVReferrerCenter::defaultCenter().addReferrer(interface.get(), editor.get(), QStringLiteral("operator"));
    // Calling an empty std::function throws, so configure may be left out.
    if (configure)
        configure(*interface);
    editor->setPlatformInterface(interface);
    return interface;
}

// Returns null when the factory gives no editor, and configure is then not called. A null delegate
// is allowed: the interface then has no strip and leaves coordinates unchanged.
std::shared_ptr<HVElementEditor> makeEditor(const std::shared_ptr<Element>& element, const std::shared_ptr<TestToolDelegate>& delegate,
                                            const std::function<void(TestEditorInterface&)>& configure)
{
    std::shared_ptr<HVElementEditor> editor = HVElementEditorFactory::editorForElement(element, delegate);
    if (editor)
        installTestInterface(editor, delegate ? delegate->strip : nullptr, configure);
    return editor;
}

// --- TestAffordance

const platform::ClassInfo& TestAffordance::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<TestAffordance, HVOperatorAffordance>("TestAffordance").build();
    return info;
}

// Counts every call, but the removal action only once: starting from zero, three calls leave the
// counters at 3 and 1. A test can thus tell repeated notices from repeated work.
void TestAffordance::willBeRemoved()
{
    ++willBeRemovedCalls;
    if (removalActions == 0)
        ++removalActions;
}

bool TestAffordance::hitTest(Point point)
{
    // Noted before the test, so misses are recorded as well.
    hitPoints.push_back(point);
    return handleRect.contains(point);
}

void TestAffordance::continueDrag(Point point)
{
    // Records the point, then lets the base class carry on with the drag.
    dragPoints.push_back(point);
    HVOperatorAffordance::continueDrag(point);
}

bool TestAffordance::nudgeSelection(std::int64_t direction)
{
    nudges.push_back(direction);
    // The answer is set by the test, and the direction is recorded either way.
    return acceptsNudge;
}

void TestAffordance::draw()
{
    // Logged ahead of the context check, so the drawing order can be read even when there is no
    // graphics context. Affordances that share a log show their order relative to each other.
    if (drawLog)
        drawLog->append(name);
    if (platform::GraphicsContext* context = ZVGetCurrentGraphicsContext()) {
        context->setFillColor(color);
        context->fillRect(handleRect);
    }
}

// --- AffordanceRegistryScope

AffordanceRegistryScope::AffordanceRegistryScope(bool fill)
{
    // Clears what earlier code registered; without fill, the scope starts and stays in that reset
    // state.
    HVElementEditorInterface::resetAffordanceClasses();
    if (!fill)
        return;
    using Kind = HVElementEditorInterface::AffordanceKind;
    // Relies on the kinds being numbered from 0 without gaps, with Count after the last.
    for (int kind = 0; kind < int(Kind::Count); ++kind)
        HVElementEditorInterface::setAffordanceClass(Kind(kind), &TestAffordance::staticClassInfo());
}

// Goes back to the reset state, not to the classes registered before the scope. The end of an
// inner scope therefore also undoes what an outer one filled in.
AffordanceRegistryScope::~AffordanceRegistryScope()
{
    HVElementEditorInterface::resetAffordanceClasses();
}

// Turns the tags into readable text, in the order of the operator's affordances.
QStringList affordanceTags(HVOperator& anOperator)
{
    QStringList tags;
    for (const auto& affordance : anOperator.affordances()) {
        const std::int64_t tag = affordance->tag();
        QString letters;
        // A zero tag would give four null characters, so it is shown as a dash.
        if (tag == 0)
            letters = QStringLiteral("-");
        else
            for (int shift = 24; shift >= 0; shift -= 8)
                letters.append(QChar(char((tag >> shift) & 0xff)));
        // Marks a disabled affordance behind its letters. The low 32 bits of a tag are read as
        // four characters, highest byte first: 0x6D6F7665 gives "move", or "move(off)" when
        // disabled.
        if (!affordance->enabled())
            letters.append(QStringLiteral("(off)"));
        tags << letters;
    }
    return tags;
}

}  // namespace editingtest
