/*
 * Connects editing tools to a page strip and a selection, so that tests can drive them with
 * events. The view's mouse and key handlers offer an event to the active tool first and pass it to
 * ZVZoomView when the tool declines it. Tools reach back through two helpers: the view object
 * forwards to the view and its strip, and the delegate answers from the strip and the selection it
 * holds. Selection changes made through setSelection run a callback that has the selection tool
 * renew its editors.
 */
#include <tests/support/TestDodudView.h>

#include <ZVDodudKit/AppKit/Tools/HVPanAppKitTool.h>
#include <ZVDodudKit/AppKit/Tools/HVSelectionAppKitTool.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/AppKit/Tools/HVToolAppKitFactory.h>
#include <ZVDodudKit/AppKit/Tools/HVToolAppKitInterface.h>

#include <Platform/UI/Events/DragSession.h>

#include <QCursor>

#include <algorithm>

namespace editingtest {

using platform::Point;
using platform::Rect;

namespace {

// The strip's size with its gap: two pages side by side.
Rect stripFrame(const PageStrip& strip)
{
    // The last page's offset plus one page width spans the whole strip: with pages 100 wide and a
    // gap of 20, the second page starts at 120 and the frame is 220 wide. The strip must hold at
    // least one page, because back() is undefined on an empty list.
    const Point second = strip.offsetOfPage(strip.pages().back());
    return Rect(Point(), platform::Size(second.x + strip.pageSize().width, strip.pageSize().height));
}

}  // namespace

float TestDodudViewObject::currentScale() const { return m_view.currentScale(); }
Rect TestDodudViewObject::visibleRect() const { return m_view.documentVisibleRect(); }
void TestDodudViewObject::scrollPoint(Point point) { m_view.scrollPoint(point); }
void TestDodudViewObject::setNeedsDisplay() { m_view.setNeedsDisplay(true); }
void TestDodudViewObject::setNeedsDisplayInRect(Rect rect) { m_view.setNeedsDisplayInRect(rect); }
bool TestDodudViewObject::autoscroll(const platform::Event& event) { return m_view.autoscroll(event); }
void TestDodudViewObject::deselectAll() { m_view.toolDelegate()->setSelection({}); }

void TestDodudViewObject::selectElements(const Element::ElementList& elements, bool byExtendingSelection)
{
    // The list is built completely and set once, so the callback runs once however many elements
    // come in. With A and B selected, passing B and C gives A, B, C when extending, and B, C when
    // not.
    Element::ElementList selection = byExtendingSelection ? m_view.toolDelegate()->selection : Element::ElementList();
    for (const auto& element : elements)
        if (std::find(selection.begin(), selection.end(), element) == selection.end())
            selection.push_back(element);
    m_view.toolDelegate()->setSelection(std::move(selection));
}

Point TestDodudViewObject::convertEventToPointInView(const platform::Event& event) const
{
    return m_view.convertPointFromWindow(event.locationInWindow());
}

Point TestDodudViewObject::convertPointToPage(Point point, const std::shared_ptr<Page>& page) const
{
    return m_view.strip()->toPage(point, page);
}

Point TestDodudViewObject::convertPointFromPage(Point point, const std::shared_ptr<Page>& page) const
{
    return m_view.strip()->fromPage(point, page);
}

Rect TestDodudViewObject::convertRectToPage(Rect rect, const std::shared_ptr<Page>& page) const
{
    return m_view.strip()->toPage(rect, page);
}

Rect TestDodudViewObject::convertRectFromPage(Rect rect, const std::shared_ptr<Page>& page) const
{
    return m_view.strip()->fromPage(rect, page);
}

std::shared_ptr<Page> TestDodudViewObject::pageAtPoint(Point point) const { return m_view.strip()->pageAtPoint(point); }
void TestDodudViewObject::setDocumentCursor(const QCursor* cursor) { m_view.setDocumentCursor(cursor); }

void TestDodudViewObject::beginDragSession(std::shared_ptr<platform::DragSession> session, const platform::Event& press)
{
    m_view.eventRouter().beginDragSession(std::move(session), press);
}

std::shared_ptr<HVOperatorDelegate> TestDodudViewObject::toolOperatorDelegate() { return m_view.toolDelegate(); }

// --- TestDodudViewDelegate

void TestDodudViewDelegate::setSelection(Element::ElementList elements)
{
    // The new list is in place before the callback runs, so code called from there already reads
    // the new selection. The callback also runs when the list has not changed.
    selection = std::move(elements);
    if (selectionChanged)
        selectionChanged();
}

float TestDodudViewDelegate::scaleForOperator(HVOperator&)
{
    // The view object is held weakly; once it is gone, the scale falls back to 1 instead of
    // reaching a view that no longer exists.
    const auto view = m_view.lock();
    return view ? view->currentScale() : 1.0f;
}

float TestDodudViewDelegate::drawingScaleForTool(HVTool&)
{
    const auto view = m_view.lock();
    return view ? view->currentScale() : 1.0f;
}

Point TestDodudViewDelegate::convertPointToPage(Point point, const std::shared_ptr<Page>& page) { return strip->toPage(point, page); }
Point TestDodudViewDelegate::convertPointFromPage(Point point, const std::shared_ptr<Page>& page) { return strip->fromPage(point, page); }
Rect TestDodudViewDelegate::pageRectForTool(HVTool&) { return Rect(Point(), strip->pageSize()); }

std::shared_ptr<Page> TestDodudViewDelegate::toolPageUnderPoint(HVTool&, Point point) { return strip->pageAtPoint(point); }

Element::ElementList TestDodudViewDelegate::unlockedSelectedElementsForSelectionToolOnPage(HVSelectionTool&,
                                                                                          const std::shared_ptr<Page>& page)
{
    // Keeps the order of the selection. Locked elements and those on other pages are left out, so
    // the result can be empty while something is selected.
    Element::ElementList result;
    for (const auto& element : selection)
        if (!element->locked() && element->page() == page)
            result.push_back(element);
    return result;
}

void TestDodudViewDelegate::selectionToolDeselectedElement(HVSelectionTool&, const std::shared_ptr<Element>& element)
{
    // Edits a copy and hands it to setSelection, so that the editors are renewed. An element that
    // was not selected leaves the list as it was, but the callback still runs.
    Element::ElementList rest = selection;
    std::erase(rest, element);
    setSelection(std::move(rest));
}

void TestDodudViewDelegate::selectionToolExtendedSelectionWithElement(HVSelectionTool&, const std::shared_ptr<Element>& element)
{
    Element::ElementList more = selection;
    // Adding an element twice would make a single later removal look different from what was
    // selected, so a present element is not appended again.
    if (std::find(more.begin(), more.end(), element) == more.end())
        more.push_back(element);
    setSelection(std::move(more));
}

std::shared_ptr<Page> TestDodudViewDelegate::pageForElementEditor(HVElementEditor& editor)
{
    return editor.element() ? editor.element()->page() : nullptr;
}

// --- TestDodudView

TestDodudView::TestDodudView(const EditingComic& comic) : ZVZoomView(stripFrame(*comic.strip)), m_strip(comic.strip)
{
    // The order matters: the delegate takes the view object, and the callback uses
    // m_selectionTool, so it is installed once that tool exists. The tool is activated last, when
    // the delegate already has its editing page and callback.
    m_services = std::make_shared<TestDodudViewObject>(*this);
    m_delegate = std::make_shared<TestDodudViewDelegate>(m_strip, m_services);
    m_delegate->editingPage = m_strip->pages().front();
    m_selectionTool = HVToolAppKitFactory::selectionToolForDodudView(m_services.get());
    m_delegate->selectionChanged = [this] { m_selectionTool->activateEditorForSelection(); };
    setActiveTool(m_selectionTool);
}

TestDodudView::~TestDodudView()
{
    // A gesture still tracking ends before its tool's view goes.
    eventRouter().endDragSessionAtLastLocation();
    // This runs in the destructor's body, while the strip, the view object and the delegate are
    // still members, so the tool can still use them as it is deselected.
    if (m_activeTool)
        m_activeTool->willBeDeselected();
}

void TestDodudView::setActiveTool(std::shared_ptr<HVTool> tool)
{
    // The old tool stays alive until this call returns, even when it asked for the switch.
    const std::shared_ptr<HVTool> old = m_activeTool;
    if (old)
        old->willBeDeselected();
    // During willBeDeselected the old tool is still the active one, and during willBeSelected the
    // new one already is. A null tool leaves none active, and events then go to ZVZoomView.
    m_activeTool = std::move(tool);
    if (m_activeTool)
        m_activeTool->willBeSelected();
}

void TestDodudView::setDocumentCursor(const QCursor* cursor)
{
    // Stores the caller's pointer without owning it, for documentCursor() to report, while the
    // viewport gets its own copy of the cursor.
    m_documentCursor = cursor;
    if (cursor)
        viewport()->setCursor(*cursor);
    else
        viewport()->unsetCursor();
}

HVToolAppKitInterface* TestDodudView::activeInterface() const
{
    // Null both when no tool is active and when the active tool lacks this interface; the event
    // handlers treat the two cases alike.
    return dynamic_cast<HVToolAppKitInterface*>(m_activeTool.get());
}

void TestDodudView::mouseDown(const platform::Event& event)
{
    // The tool may call setActiveTool while it handles the event, which could drop the last
    // reference to it. This copy keeps it alive until the handler returns; the other handlers do
    // the same.
    const std::shared_ptr<HVTool> keep = m_activeTool;
    if (HVToolAppKitInterface* tool = activeInterface(); !tool || !tool->mouseDown(event))
        ZVZoomView::mouseDown(event);
}

void TestDodudView::mouseDragged(const platform::Event& event)
{
    const std::shared_ptr<HVTool> keep = m_activeTool;
    if (HVToolAppKitInterface* tool = activeInterface(); !tool || !tool->mouseDragged(event))
        ZVZoomView::mouseDragged(event);
}

void TestDodudView::mouseUp(const platform::Event& event)
{
    const std::shared_ptr<HVTool> keep = m_activeTool;
    if (HVToolAppKitInterface* tool = activeInterface(); !tool || !tool->mouseUp(event))
        ZVZoomView::mouseUp(event);
}

void TestDodudView::keyDown(const platform::Event& event)
{
    const std::shared_ptr<HVTool> keep = m_activeTool;
    if (HVToolAppKitInterface* tool = activeInterface(); tool && tool->keyDown(event))
        return;
    if (event.characters() == QStringLiteral(" ")) {
        // A held key repeats its press. While the pan tool is active, further spaces are swallowed
        // without building another tool, which would interrupt a pan in progress.
        if (!std::dynamic_pointer_cast<HVPanAppKitTool>(m_activeTool))
            setActiveTool(HVToolAppKitFactory::panToolForDodudView(m_services.get()));
        return;
    }
    ZVZoomView::keyDown(event);
}

void TestDodudView::keyUp(const platform::Event& event)
{
    const std::shared_ptr<HVTool> keep = m_activeTool;
    // The tool sees the release first. If it handles a space itself, the view does not switch
    // tools.
    if (HVToolAppKitInterface* tool = activeInterface(); tool && tool->keyUp(event))
        return;
    if (event.characters() == QStringLiteral(" ")) {
        // Back to the selection tool, never to a tool that was active before the space.
        setActiveTool(m_selectionTool);
        return;
    }
    ZVZoomView::keyUp(event);
}

}  // namespace editingtest
