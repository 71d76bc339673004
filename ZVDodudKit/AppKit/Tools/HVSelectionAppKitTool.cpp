/*
 * Runs rubber-band selection and keeps editors in step with what is selected. A press goes to the
 * inherited hit, and if that leaves the rubber-band state, a drag session drives the begin,
 * continue and end or cancel steps. Each move works out the covered elements afresh and gives them
 * temporary editors, apart from those activateEditorForSelection makes for the settled selection.
 * The view receives the chosen list when the gesture ends. A cancel puts the saved selection in
 * that list's place and finishes through the same path.
 */
#include <ZVDodudKit/AppKit/Tools/HVSelectionAppKitTool.h>

#include <ZVDodudKit/AppKit/DodudEditing/HVEditorAppKitFactory.h>
#include <ZVDodudKit/AppKit/Tools/HVDodudViewServices.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/Tools/HVSelectionToolDelegate.h>
#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Events/DragSessionClient.h>

#include <algorithm>

using platform::Point;
using platform::Rect;

namespace {

bool contains(const Element::ElementList& list, const Element* element)
{
    return std::any_of(list.begin(), list.end(), [element](const auto& e) { return e.get() == element; });
}

// The rubber-band gesture: owns its tool and its session (the router holds the session
// through an aliasing pointer into this object).
class RubberBandLoop : public platform::DragSessionClient {
public:
    explicit RubberBandLoop(std::shared_ptr<HVSelectionAppKitTool> tool)
        : m_tool(std::move(tool)), m_session(*this, nullptr) {}

    platform::DragSession& session() { return m_session; }

    void dragSessionBegan(const platform::Event& press) override
    {
        if (HVDodudViewServices* view = m_tool->dodudView())
            m_tool->beginDragSelection(view->convertEventToPointInView(press));
    }
    void dragSessionMoved(const platform::Event& event) override
    {
        HVDodudViewServices* view = m_tool->dodudView();
        if (!view)
            return;
        // Scrolling comes first because it changes which document point lies under the pointer;
        // converting before it would leave the band's corner behind.
        view->autoscroll(event);
        m_tool->continueDragSelection(view->convertEventToPointInView(event));
    }
    void dragSessionEnded(const platform::Event& release) override
    {
        if (HVDodudViewServices* view = m_tool->dodudView())
            view->autoscroll(release);
        m_tool->endDragSelection();
    }
    void dragSessionCancelled() override { m_tool->cancelDragSelection(); }

private:
    std::shared_ptr<HVSelectionAppKitTool> m_tool;
    platform::DragSession m_session;
};

}  // namespace

const platform::ClassInfo& HVSelectionAppKitTool::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVSelectionAppKitTool, HVSelectionTool>("HVSelectionAppKitTool").build();
    return info;
}

void HVSelectionAppKitTool::initWithDodudView(HVDodudViewServices* view)
{
    _dodudView = view;
    if (view)
        setDelegate(view->toolOperatorDelegate());
}

void HVSelectionAppKitTool::activateEditorForSelection()
{
    const auto d = selectionDelegate();
    const Element::ElementList selected = d ? d->selectedElementsForSelectionTool(*this) : Element::ElementList();
    // With no delegate or nothing selected the factory is not asked, and the empty list clears the
    // editors of the previous selection.
    setEditors(selected.empty() ? EditorList() : HVEditorAppKitFactory::editorsForElements(selected, asEditorDelegate()));
    redisplayEditors();
}

bool HVSelectionAppKitTool::mouseDown(const platform::Event& event)
{
    if (!_dodudView)
        return false;
    // The outcome of hit is read back through state(), so it must run before the test below.
    hit(_dodudView->convertEventToPointInView(event));
    if (state() != HVSelectionToolStateRubberBand)
        return false;   // the other gestures are not built yet
    auto self = std::dynamic_pointer_cast<HVSelectionAppKitTool>(shared_from_this());
    auto loop = std::make_shared<RubberBandLoop>(std::move(self));
    // Shares the loop's reference count while pointing at its member, so the loop and the tool
    // outlive this method for as long as the session is held.
    std::shared_ptr<platform::DragSession> session(loop, &loop->session());
    _dodudView->beginDragSession(std::move(session), event);
    return true;
}

bool HVSelectionAppKitTool::modifyingSelection() const { return ZVAppKit::shiftKeyIsDown(); }
bool HVSelectionAppKitTool::shouldSnapDrag() const { return !ZVAppKit::commandKeyIsDown(); }

std::shared_ptr<platform::Object> HVSelectionAppKitTool::dodudViewForOperator(HVOperator&)
{
    return _dodudView ? _dodudView->dodudViewObject() : nullptr;
}

// Without a view, document and screen units count as equal.
float HVSelectionAppKitTool::scaleForOperator(HVOperator&) { return _dodudView ? _dodudView->currentScale() : 1.0f; }

void HVSelectionAppKitTool::beginDragSelection(Point downPoint)
{
    const auto d = selectionDelegate();
    // Taken before the deselection below, which would leave cancelDragSelection nothing to bring
    // back.
    _selectionBeforeBand = d ? d->selectedElementsForSelectionTool(*this) : Element::ElementList();
    // With Shift the view's selection stays as it is, because selectElementsInRect reads it again
    // at each step to toggle against it.
    if (!ZVAppKit::shiftKeyIsDown() && _dodudView)
        _dodudView->deselectAll();
    // Set after the deselection, since a change of selection can bring new editors and with them
    // another state.
    setState(HVSelectionToolStateRubberBand);
    _dragSelectedElements.clear();
    setDownPoint(downPoint);
    _dragSelectionArea = platform::RectZero;
}

void HVSelectionAppKitTool::continueDragSelection(Point point)
{
    setCurrPoint(point);
    const Rect r = ZVMakeRectFromPoints(downPoint(), point);
    // The union covers the band's old and new place, so a shrinking band is repainted too: going
    // from 50 by 50 to 30 by 30 at the same origin still redraws 50 by 50.
    if (r != _dragSelectionArea && _dodudView)
        _dodudView->setNeedsDisplayInRect(r.unionWith(_dragSelectionArea));
    _dragSelectionArea = r;
    // Runs even when the rectangle is unchanged, since the Shift key is read anew at each step.
    selectElementsInRect(r);
}

void HVSelectionAppKitTool::endDragSelection()
{
    // Copied out because the band's lists are emptied before the view is called, and a selection
    // change comes back into this tool through activateEditorForSelection.
    const Element::ElementList chosen = _dragSelectedElements;
    for (const auto& editor : _dragSelectedEditors)
        editor->setNeedsDisplay();
    _dragSelectedEditors.clear();
    _dragSelectedElements.clear();
    _selectionBeforeBand.clear();
    if (_dodudView) {
        // The array already holds the old selection when Shift was down.
        _dodudView->selectElements(chosen, false);
        _dodudView->setNeedsDisplayInRect(_dragSelectionArea);
    }
    // After the selection, whose new editors would leave state 3: the gesture is over.
    setState(HVSelectionToolStateIdle);
}

void HVSelectionAppKitTool::cancelDragSelection()
{
    // Escape: the selection from before the press comes back.
    const Element::ElementList before = _selectionBeforeBand;
    // Posing as the band's result, the old selection goes through the normal end, which also drops
    // the temporary editors and returns the tool to idle.
    _dragSelectedElements = before;
    endDragSelection();
}

// Rebuilds the band's list from nothing, so elements the band has left drop out. With Shift it
// starts from the current selection and flips what the band covers: with A and B selected and the
// band over B and C, the result is A and C.
void HVSelectionAppKitTool::selectElementsInRect(Rect rect)
{
    // The old editors ask for a redraw before they are dropped, so the places of elements no
    // longer covered are repainted.
    for (const auto& editor : _dragSelectedEditors)
        editor->setNeedsDisplay();
    _dragSelectedEditors.clear();
    _dragSelectedElements.clear();
    const auto d = selectionDelegate();
    if (!d)
        return;
    const Element::ElementList selected = d->selectedElementsForSelectionTool(*this);
    if (ZVAppKit::shiftKeyIsDown())
        _dragSelectedElements = selected;

    const std::vector<std::shared_ptr<Page>> pages = d->pagesForSelectionTool(*this);
    if (pages.empty())
        return;
    const auto indexOf = [&pages](const std::shared_ptr<Page>& page, std::size_t none) {
        const auto it = std::find(pages.begin(), pages.end(), page);
        return it == pages.end() ? none : std::size_t(it - pages.begin());
    };
    // The band's two extreme corners bound the pages searched, which relies on the list following
    // the layout. A corner on no listed page widens the range: with three pages, a missing first
    // corner and a last corner on index 1 search pages 0 and 1.
    const std::size_t first = indexOf(d->toolPageUnderPoint(*this, Point(rect.minX(), rect.minY())), 0);
    const std::size_t last = indexOf(d->toolPageUnderPoint(*this, Point(rect.maxX(), rect.maxY())), pages.size() - 1);
    for (std::size_t i = first; i <= last && i < pages.size(); ++i) {
        for (const auto& element : pages[i]->elements()) {
            const std::shared_ptr<Panel> panel = element->panel();
            // A clipped photo is reached through its panel.
            if (element->isImage() && element->shouldClip() && panel)
                continue;
            // Extents are in page coordinates and the band in view coordinates. Only the origin is
            // converted, so the size is taken to be the same in both.
            Rect r = element->extent();
            r.origin = d->convertPointFromPage(r.origin, element->page());
            // A clipped element counts only where its panel shows it: if it spans x 0 to 100 and
            // the panel ends at 60, a band from 70 to 90 misses it.
            if (element->shouldClip() && panel) {
                Rect p = panel->extent();
                p.origin = d->convertPointFromPage(p.origin, element->page());
                r = r.intersection(p);
            }
            // The second test admits a band lying wholly inside the element, even one without
            // width or height should intersects refuse empty rectangles.
            if (!r.intersects(rect) && !r.contains(rect))
                continue;
            // Tested against the selection rather than the growing list, so only elements selected
            // beforehand are toggled off.
            if (contains(selected, element.get()))
                std::erase_if(_dragSelectedElements, [&element](const auto& e) { return e == element; });
            else
                _dragSelectedElements.push_back(element);
        }
    }
    _dragSelectedEditors = HVEditorAppKitFactory::editorsForElements(_dragSelectedElements, asEditorDelegate());
    for (const auto& editor : _dragSelectedEditors)
        editor->setNeedsDisplay();
}
