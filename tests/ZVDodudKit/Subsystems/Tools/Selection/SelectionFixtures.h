#pragma once

// The selection tool's tests: a comic view stand-in that keeps the selection, rebuilds
// the tool's editors at every change of it (as the Qt tool does) and answers from the
// shared editing comic's strip; a tool whose hooks the test sets; handle sets at fixed
// places (a 12-point square on the top-left corner of the element's unrotated frame);
// an editor interface that records read-outs and selections.

#include <tests/support/EditingFixtures.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorAffordance.h>
#include <ZVDodudKit/Subsystems/Tools/HVSelectionTool.h>
#include <ZVDodudKit/Subsystems/Tools/HVSelectionToolDelegate.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Panel;

namespace selectiontest {

// A handle square on the top-left corner of its operator's frame.
class CornerHandle : public HVOperatorAffordance {
public:
    CornerHandle() = default;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    platform::Rect handleRect() const;
    platform::Rect extent() const override { return handleRect(); }
    bool hitTest(platform::Point point) override { return handleRect().contains(point); }
};

// Installs CornerHandle as the resize handles alone while it lives.
class CornerHandleRegistry {
public:
    CornerHandleRegistry();
    ~CornerHandleRegistry();
    CornerHandleRegistry(const CornerHandleRegistry&) = delete;
    CornerHandleRegistry& operator=(const CornerHandleRegistry&) = delete;
};

// The tool with settable hooks; by default it answers as the Qt tool does without
// modifier keys (unselected elements can be dragged at once).
class TestSelectionTool : public HVSelectionTool {
public:
    bool modifying = false;
    bool allowDragging = true;
    bool lockDirection = false;
    bool snap = true;
    bool moveBalloon = true;
    bool keepTopmost = true;
    // The answer to a picture dropped into a filled panel; `cancel` is set when asked.
    bool replaceImage = false;
    bool cancelImage = false;
    std::vector<std::shared_ptr<Panel>> droppingContexts;

    bool modifyingSelection() const override { return modifying; }
    bool allowDraggingOfUnselectedElements() const override { return allowDragging; }
    bool shouldLockDragDirection() const override { return lockDirection; }
    bool shouldSnapDrag() const override { return snap; }
    void updateDroppingContext(const std::shared_ptr<Panel>& panel) override { droppingContexts.push_back(panel); }
    bool bubbleEditorShouldMoveBalloon(HVElementEditor&) override { return moveBalloon; }
    bool elementEditorShouldKeepImageTopmostDuringDrag(HVElementEditor&) override { return keepTopmost; }
    bool elementEditorShouldReplaceExistingImageInPanel(HVElementEditor&, const std::shared_ptr<Panel>&, bool* cancel, bool) override
    {
        if (cancel && cancelImage)
            *cancel = true;
        return replaceImage;
    }
};

// An editor interface that converts by the strip and records read-outs and selections.
class RecordingInterface : public editingtest::TestEditorInterface {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    QStringList drawnTexts;
    Element::ElementList selectedElements;

    platform::Rect displayRectForDecorationText(const QString& text, platform::Point point) const override
    {
        return platform::Rect(point, platform::Size(7.0 * double(text.size()), 14));
    }
    void displayDecorationText(const QString& text, platform::Point) override { drawnTexts << text; }
    void selectElement(const std::shared_ptr<Element>& element) override { selectedElements.push_back(element); }
};

// The comic view stand-in.
class SelectionView : public platform::Object, public HVSelectionToolDelegate {
public:
    explicit SelectionView(std::shared_ptr<editingtest::PageStrip> strip);

    std::shared_ptr<editingtest::PageStrip> strip;
    std::weak_ptr<TestSelectionTool> tool;
    std::shared_ptr<Page> editingPage;
    Element::ElementList selection;
    std::shared_ptr<HVSmartGuideLiner> liner;
    std::shared_ptr<HVSmartGridSnapper> snapper;
    bool presentVariety = false;
    std::vector<std::int64_t> removedHorizontalGuides;

    // The selection replaced and the tool's editors rebuilt for it.
    void select(const Element::ElementList& elements);
    // The tool's editor of the element, or null.
    std::shared_ptr<HVElementEditor> editorOf(const std::shared_ptr<Element>& element) const;

    // HVOperatorDelegate
    bool operatorShouldProvideAffordanceOfClass(HVOperator&, const platform::ClassInfo*) override { return true; }
    bool operatorShouldProvideDecorationOfClass(HVOperator&, const platform::ClassInfo*) override { return true; }
    bool operatorShouldProvideExtendedAction(HVOperator&, const QString&) override { return true; }
    void beginUndoGroupingForOperator(HVOperator&) override {}
    void endUndoGroupingForOperator(HVOperator&) override {}
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForOperator(HVOperator&) override { return liner; }
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForOperator(HVOperator&) override { return snapper; }
    float scaleForOperator(HVOperator&) override { return 1; }
    bool isOperatorRespondingToUserInput(HVOperator&) override { return false; }
    std::shared_ptr<platform::Object> dodudViewForOperator(HVOperator&) override { return nullptr; }

    // HVToolDelegate
    platform::Point convertPointToPage(platform::Point point, const std::shared_ptr<Page>& page) override;
    platform::Point convertPointFromPage(platform::Point point, const std::shared_ptr<Page>& page) override;
    platform::Rect pageRectForTool(HVTool&) override;
    std::shared_ptr<Page> toolPageUnderPoint(HVTool&, platform::Point point) override;
    std::shared_ptr<Page> editingPageForTool(HVTool&) override { return editingPage; }
    float drawingScaleForTool(HVTool&) override { return 1; }
    Element::ElementList selectedElementsForTool(HVTool&) override { return selection; }
    void toolDidCreateElement(HVTool&, const std::shared_ptr<Element>&) override {}
    void toolNeedsRedisplayInRect(HVTool&, platform::Rect) override {}
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForTool(HVTool&) override { return snapper; }
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForTool(HVTool&) override { return liner; }

    // HVSelectionToolDelegate
    std::vector<std::shared_ptr<Page>> pagesForSelectionTool(HVSelectionTool&) override { return strip->pages(); }
    Element::ElementList selectedElementsForSelectionTool(HVSelectionTool&) override { return selection; }
    Element::ElementList selectedMainElementsForSelectionTool(HVSelectionTool&) override;
    Element::ElementList unlockedSelectedElementsForSelectionToolOnPage(HVSelectionTool&, const std::shared_ptr<Page>& page) override;
    void selectionToolDidClearSelection(HVSelectionTool&) override { select({}); }
    void selectionToolSelectedElement(HVSelectionTool&, const std::shared_ptr<Element>& element) override { select({element}); }
    void selectionToolDeselectedElement(HVSelectionTool&, const std::shared_ptr<Element>& element) override;
    void selectionToolExtendedSelectionWithElement(HVSelectionTool&, const std::shared_ptr<Element>& element) override;
    void selectionToolDidRemoveHorizontalGuideAtIndex(HVSelectionTool&, std::int64_t index) override
    {
        removedHorizontalGuides.push_back(index);
    }
    void selectionToolDidRemoveVerticalGuideAtIndex(HVSelectionTool&, std::int64_t) override {}
    bool selectionToolShouldPresentVarietyAffordanceForElement(HVSelectionTool&, const std::shared_ptr<Element>&) override
    {
        return presentVariety;
    }
};

// The editing comic with a view and a tool wired as the comic view wires them.
struct SelectionWorld {
    SelectionWorld();

    editingtest::EditingComic comic;
    std::shared_ptr<SelectionView> view;
    std::shared_ptr<TestSelectionTool> tool;

    std::shared_ptr<Page> page(int index) const { return comic.page(index); }
    // The page point in view coordinates.
    platform::Point inView(platform::Point pagePoint, int pageIndex = 0) const;
    // The first point of a grid of the step over the rect that passes the test, or
    // ZVPointInvalid.
    static platform::Point findPoint(platform::Rect area, const std::function<bool(platform::Point)>& test, double step = 1);
    // One move step of the tool from the last point to `to` (view coordinates), with the
    // editors of the primary editor's page that move together.
    void stepTo(const std::shared_ptr<HVElementEditor>& primary, platform::Point to,
                const HVSelectionTool::EditorList& moving = {});
};

}  // namespace selectiontest
