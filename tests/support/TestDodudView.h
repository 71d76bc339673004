/*
 * Declares a view and the two helpers through which tools see it. The view shares ownership of the
 * strip, both helpers and the tools, while the links back do not own: the view object holds a
 * plain reference to the view, and the delegate a weak pointer to the view object. Geometry,
 * scrolling and drag sessions go through the view object; pages, selection and scale go through
 * the delegate. The selection is stored in the delegate alone, and its setSelection is the path
 * that announces a change.
 */
#pragma once

// A comic view for the Qt tools' tests: the fixture comic's two pages as a strip on a
// ZVZoomView (flipped, y down), answering the view services from the strip. The space
// bar switches to the pan tool while held and back to the selection tool on its
// release; mouse events go to the active tool. Every change of the selection rebuilds
// the selection tool's editors.

#include <ZVDodudKit/AppKit/Tools/HVDodudViewServices.h>
#include <ZVAppKit/Views/ZVZoomView.h>

#include <tests/support/EditingFixtures.h>

#include <ZVDodudKit/Subsystems/Tools/HVSelectionToolDelegate.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorDelegate.h>

#include <functional>

#include <memory>

class HVSelectionAppKitTool;
class HVTool;
class HVToolAppKitInterface;

namespace editingtest {

class TestDodudView;

// The view's stand-in object: what dodudViewForOperator answers, forwarding to the view.
class TestDodudViewObject : public platform::Object, public HVDodudViewServices {
public:
    // Keeps a plain reference, so the forwarding methods may be called only while the view lives,
    // even if someone still holds a shared pointer to this object.
    explicit TestDodudViewObject(TestDodudView& view) : m_view(view) {}

    float currentScale() const override;
    platform::Rect visibleRect() const override;
    // Has to agree with the view's own isFlipped(), or tools would read its y coordinates upside
    // down.
    bool isFlipped() const override { return true; }
    void scrollPoint(platform::Point point) override;
    void setNeedsDisplay() override;
    void setNeedsDisplayInRect(platform::Rect rect) override;
    bool autoscroll(const platform::Event& event) override;
    void deselectAll() override;
    // Replaces the selection, or adds to it when byExtendingSelection is true; elements already
    // present are not added twice.
    void selectElements(const Element::ElementList& elements, bool byExtendingSelection) override;
    // Works only on an object that a shared pointer already owns, which is why the view creates
    // this one with make_shared.
    std::shared_ptr<platform::Object> dodudViewObject() override { return shared_from_this(); }
    platform::Point convertEventToPointInView(const platform::Event& event) const override;
    platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) const override;
    platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) const override;
    platform::Rect convertRectToPage(platform::Rect rect, const std::shared_ptr<Page>& page) const override;
    platform::Rect convertRectFromPage(platform::Rect rect, const std::shared_ptr<Page>& page) const override;
    std::shared_ptr<Page> pageAtPoint(platform::Point point) const override;
    void setDocumentCursor(const QCursor* cursor) override;
    void beginDragSession(std::shared_ptr<platform::DragSession> session, const platform::Event& press) override;
    std::shared_ptr<HVOperatorDelegate> toolOperatorDelegate() override;

private:
    TestDodudView& m_view;
};

// The tool delegate of the test view: answers from the strip, holds the selection.
class TestDodudViewDelegate : public platform::Object, public HVSelectionToolDelegate, public HVElementEditorDelegate {
public:
    // In the initialiser, the name inside std::move is the parameter, which is moved into the
    // member of the same name.
    TestDodudViewDelegate(std::shared_ptr<PageStrip> strip, std::weak_ptr<TestDodudViewObject> view)
        : strip(std::move(strip)), m_view(std::move(view)) {}

    std::shared_ptr<PageStrip> strip;
    // The view's constructor sets this to the strip's first page. It does not follow the
    // selection; a test that edits the second page has to assign it.
    std::shared_ptr<Page> editingPage;
    // Kept in the order of selecting. Assigning to this field directly skips selectionChanged and
    // leaves the editors as they were, so changes should go through setSelection.
    Element::ElementList selection;
    // Told after every change of the selection (the view rebuilds the editors).
    std::function<void()> selectionChanged;
    // Takes the list by value, so a caller can pass a modified copy of the current selection and
    // have it moved into place.
    void setSelection(Element::ElementList elements);

    // HVOperatorDelegate
    bool operatorShouldProvideAffordanceOfClass(HVOperator&, const platform::ClassInfo*) override { return true; }
    bool operatorShouldProvideDecorationOfClass(HVOperator&, const platform::ClassInfo*) override { return true; }
    bool operatorShouldProvideExtendedAction(HVOperator&, const QString&) override { return true; }
    // Both grouping calls do nothing, so this delegate opens no undo group around an operator's
    // edits.
    void beginUndoGroupingForOperator(HVOperator&) override {}
    void endUndoGroupingForOperator(HVOperator&) override {}
    // Null here, and in the tool versions below, means that the delegate offers no smart guides
    // and no grid to snap to.
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForOperator(HVOperator&) override { return nullptr; }
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForOperator(HVOperator&) override { return nullptr; }
    float scaleForOperator(HVOperator&) override;
    bool isOperatorRespondingToUserInput(HVOperator&) override { return false; }
    // Null once the view object is gone. Otherwise the returned pointer keeps that object alive
    // for as long as the caller holds it, but not the view behind it.
    std::shared_ptr<platform::Object> dodudViewForOperator(HVOperator&) override { return m_view.lock(); }

    // HVToolDelegate
    platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) override;
    platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) override;
    // In the page's own coordinates, so it starts at the origin whichever page is meant, and has
    // the strip's common page size.
    platform::Rect pageRectForTool(HVTool&) override;
    std::shared_ptr<Page> toolPageUnderPoint(HVTool&, platform::Point point) override;
    std::shared_ptr<Page> editingPageForTool(HVTool&) override { return editingPage; }
    float drawingScaleForTool(HVTool&) override;
    Element::ElementList selectedElementsForTool(HVTool&) override { return selection; }
    // A created element is not selected here; a test that wants it selected does so itself.
    void toolDidCreateElement(HVTool&, const std::shared_ptr<Element>&) override {}
    void toolNeedsRedisplayInRect(HVTool&, platform::Rect) override {}
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForTool(HVTool&) override { return nullptr; }
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForTool(HVTool&) override { return nullptr; }

    // HVSelectionToolDelegate
    std::vector<std::shared_ptr<Page>> pagesForSelectionTool(HVSelectionTool&) override { return strip->pages(); }
    Element::ElementList selectedElementsForSelectionTool(HVSelectionTool&) override { return selection; }
    // The same unfiltered list as above, locked elements included. The per-page query that follows
    // is the one that leaves them out.
    Element::ElementList selectedMainElementsForSelectionTool(HVSelectionTool&) override { return selection; }
    Element::ElementList unlockedSelectedElementsForSelectionToolOnPage(HVSelectionTool&, const std::shared_ptr<Page>& page) override;
    void selectionToolDidClearSelection(HVSelectionTool&) override { setSelection({}); }
    // Replaces the whole selection with this one element; the extending call further down adds to
    // it instead.
    void selectionToolSelectedElement(HVSelectionTool&, const std::shared_ptr<Element>& element) override { setSelection({element}); }
    void selectionToolDeselectedElement(HVSelectionTool&, const std::shared_ptr<Element>& element) override;
    void selectionToolExtendedSelectionWithElement(HVSelectionTool&, const std::shared_ptr<Element>& element) override;
    void selectionToolDidRemoveHorizontalGuideAtIndex(HVSelectionTool&, std::int64_t) override {}
    void selectionToolDidRemoveVerticalGuideAtIndex(HVSelectionTool&, std::int64_t) override {}
    bool selectionToolShouldPresentVarietyAffordanceForElement(HVSelectionTool&, const std::shared_ptr<Element>&) override { return false; }

    // HVElementEditorDelegate
    std::shared_ptr<Page> pageForElementEditor(HVElementEditor& editor) override;

private:
    // Weak, so that a delegate still held by a tool does not prolong the life of an object whose
    // reference to the view would then dangle.
    std::weak_ptr<TestDodudViewObject> m_view;
};

class TestDodudView : public ZVZoomView {
public:
    explicit TestDodudView(const EditingComic& comic);
    ~TestDodudView() override;

    bool isFlipped() const override { return true; }

    const std::shared_ptr<TestDodudViewObject>& services() const { return m_services; }
    const std::shared_ptr<TestDodudViewDelegate>& toolDelegate() const { return m_delegate; }
    const std::shared_ptr<PageStrip>& strip() const { return m_strip; }

    // The active tool; the selection tool unless another is active.
    const std::shared_ptr<HVTool>& activeTool() const { return m_activeTool; }
    const std::shared_ptr<HVSelectionAppKitTool>& selectionTool() const { return m_selectionTool; }
    // Deselects the old tool before selecting the new one. Passing the tool that is already active
    // runs both steps on it.
    void setActiveTool(std::shared_ptr<HVTool> tool);
    // The pointer last given to setDocumentCursor, so a test can check which cursor a tool asked
    // for; null when none is set.
    const QCursor* documentCursor() const { return m_documentCursor; }
    void setDocumentCursor(const QCursor* cursor);

    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;
    void keyUp(const platform::Event& event) override;

private:
    HVToolAppKitInterface* activeInterface() const;

    // Members are destroyed in reverse order, so the view lets go of its tools before the
    // delegate, the view object and the strip that they work with.
    std::shared_ptr<PageStrip> m_strip;
    std::shared_ptr<TestDodudViewObject> m_services;
    std::shared_ptr<TestDodudViewDelegate> m_delegate;
    std::shared_ptr<HVSelectionAppKitTool> m_selectionTool;
    std::shared_ptr<HVTool> m_activeTool;
    // Not owned: the cursor must outlive its use here.
    const QCursor* m_documentCursor = nullptr;
};

}  // namespace editingtest
