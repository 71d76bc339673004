/*
 * Builds the surroundings in which the selection tool is tested without a real view.
 * SelectionWorld joins a comic, a view and a tool; the view acts as the tool's delegate and
 * answers from its own selection and the page strip. Changes of the selection, whether from a test
 * or from the tool's callbacks, end in SelectionView::select, which stores the list and gives the
 * tool a new set of editors. The view holds the tool only weakly, so the world has to stay alive
 * while either is used.
 */
#include <tests/ZVDodudKit/Subsystems/Tools/Selection/SelectionFixtures.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorFactory.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorInterface.h>

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <algorithm>

namespace selectiontest {

using platform::Point;
using platform::Rect;

// --- CornerHandle

const platform::ClassInfo& CornerHandle::staticClassInfo()
{
    // Built on the first call and kept, so the address that CornerHandleRegistry registers stays
    // valid and the same.
    static const platform::ClassInfo info = platform::ClassBuilder<CornerHandle, HVOperatorAffordance>("SelectionTestCornerHandle").build();
    return info;
}

// Centres a 12-point square on the frame's origin: an origin at (460, 460) gives a square from 454
// to 466 both ways. Without an operator the rect is empty. Drawing extent and hit test both use
// this result, so they can't disagree.
Rect CornerHandle::handleRect() const
{
    const std::shared_ptr<HVOperator> owner = operator_();
    if (!owner)
        return platform::RectZero;
    const Point corner = owner->frame().origin;
    return Rect(corner.x - 6, corner.y - 6, 12, 12);
}

CornerHandleRegistry::CornerHandleRegistry()
{
    // The reset comes first, so that no other affordance class stays registered beside the corner
    // handle.
    HVElementEditorInterface::resetAffordanceClasses();
    HVElementEditorInterface::setResizeAffordanceClass(&CornerHandle::staticClassInfo());
}

CornerHandleRegistry::~CornerHandleRegistry()
{
    // Classes registered before this object was made are not saved, so they don't come back here.
    HVElementEditorInterface::resetAffordanceClasses();
}

// --- RecordingInterface

const platform::ClassInfo& RecordingInterface::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<RecordingInterface, editingtest::TestEditorInterface>("SelectionTestRecordingInterface").build();
    return info;
}

// --- SelectionView

SelectionView::SelectionView(std::shared_ptr<editingtest::PageStrip> pageStrip) : strip(std::move(pageStrip))
{
    // Reads the member, as the parameter is empty after the move. The strip must have at least one
    // page.
    editingPage = strip->pages().front();
}

void SelectionView::select(const Element::ElementList& elements)
{
    // Stored before the tool is looked up, so a view without a tool still keeps its selection.
    selection = elements;
    const std::shared_ptr<TestSelectionTool> owner = tool.lock();
    if (!owner)
        return;
    // Editors are made anew even for elements that stay selected. A test that holds an editor from
    // before the call must fetch the current one, for instance with editorOf.
    HVSelectionTool::EditorList editors;
    for (const auto& element : elements) {
        std::shared_ptr<HVElementEditor> editor = HVElementEditorFactory::editorForElement(element, owner->asEditorDelegate());
        auto interface = std::make_shared<RecordingInterface>();
        interface->strip = strip;
        interface->initWithOperator(editor);
        ZVReferrerCenter::defaultCenter().addReferrer(interface.get(), editor.get(), QStringLiteral("operator"));
        editor->setPlatformInterface(interface);
        editors.push_back(editor);
    }
    // Handed over as one finished list, in the order of the selection.
    owner->setEditors(std::move(editors));
}

std::shared_ptr<HVElementEditor> SelectionView::editorOf(const std::shared_ptr<Element>& element) const
{
    const std::shared_ptr<TestSelectionTool> owner = tool.lock();
    if (!owner)
        return nullptr;
    // Matches the element by identity, so an equal copy would not be found.
    for (const auto& editor : owner->editors())
        if (editor->element() == element)
            return editor;
    return nullptr;
}

Point SelectionView::convertPointToPage(Point point, const std::shared_ptr<Page>& page)
{
    return strip->toPage(point, page);
}

Point SelectionView::convertPointFromPage(Point point, const std::shared_ptr<Page>& page)
{
    return strip->fromPage(point, page);
}

Rect SelectionView::pageRectForTool(HVTool&)
{
    // Page coordinates start at zero, so the same rect serves whichever page is being edited.
    return Rect(Point(), strip->pageSize());
}

std::shared_ptr<Page> SelectionView::toolPageUnderPoint(HVTool&, Point point)
{
    return strip->pageAtPoint(point);
}

Element::ElementList SelectionView::selectedMainElementsForSelectionTool(HVSelectionTool&)
{
    // Several selected elements can share one main element, which is listed once, at its first
    // place: parts of A, B and A again give A, B. The linear search keeps that order.
    Element::ElementList mains;
    for (const auto& element : selection) {
        std::shared_ptr<Element> main = element->mainElement();
        if (std::find(mains.begin(), mains.end(), main) == mains.end())
            mains.push_back(main);
    }
    return mains;
}

Element::ElementList SelectionView::unlockedSelectedElementsForSelectionToolOnPage(HVSelectionTool&, const std::shared_ptr<Page>& page)
{
    Element::ElementList unlocked;
    for (const auto& element : selection)
        if (!element->locked() && element->page() == page)
            unlocked.push_back(element);
    return unlocked;
}

void SelectionView::selectionToolDeselectedElement(HVSelectionTool&, const std::shared_ptr<Element>& element)
{
    // Works on a copy and passes it through select, so the editors are rebuilt together with the
    // selection.
    Element::ElementList rest = selection;
    std::erase(rest, element);
    select(rest);
}

void SelectionView::selectionToolExtendedSelectionWithElement(HVSelectionTool&, const std::shared_ptr<Element>& element)
{
    Element::ElementList more = selection;
    // Appended without a look for duplicates: an element already selected would be listed twice
    // and get two editors.
    more.push_back(element);
    select(more);
}

// --- SelectionWorld

SelectionWorld::SelectionWorld()
{
    view = std::make_shared<SelectionView>(comic.strip);
    tool = std::make_shared<TestSelectionTool>();
    tool->setDelegate(view);
    // Registers the tool's reference to its delegate, in the same way as the interfaces'
    // references to their editors.
    ZVReferrerCenter::defaultCenter().addReferrer(tool.get(), view.get(), QStringLiteral("delegate"));
    // Set last; until then select would store a selection but build no editors.
    view->tool = tool;
}

Point SelectionWorld::inView(Point pagePoint, int pageIndex) const
{
    return comic.strip->fromPage(pagePoint, page(pageIndex));
}

Point SelectionWorld::findPoint(Rect area, const std::function<bool(Point)>& test, double step)
{
    // Scans row by row from the rounded-down corner, up to and including the far edges. From 10.4
    // to 12 with a step of 1 it tries 10, 11 and 12, so the first point may lie just outside the
    // area. The step must be above zero or the loops would not end.
    for (double y = std::floor(area.minY()); y <= area.maxY(); y += step)
        for (double x = std::floor(area.minX()); x <= area.maxX(); x += step)
            if (test(Point(x, y)))
                return Point(x, y);
    return ZVPointInvalid;
}

void SelectionWorld::stepTo(const std::shared_ptr<HVElementEditor>& primary, Point to, const HVSelectionTool::EditorList& moving)
{
    tool->setCurrPoint(to);
    // An empty list stands for the primary editor moving alone. A list that is given is passed as
    // it is, so it should name the primary editor too if that is to move.
    tool->movePrimaryEditor(primary, moving.empty() ? HVSelectionTool::EditorList{primary} : moving);
}

}  // namespace selectiontest
