#pragma once

// The tool the user works with most: a click selects, a drag moves the selection, and
// every selected element has an element editor whose handles take the drags that land
// on them. This is the platform-neutral part: it classifies a mouse-down (rubber band,
// ruler guide, select only, move, or an editor's handle), keeps one editor per selected
// element, performs each step of a move with snapping and panel membership, and is the
// delegate of all its editors (HVOperatorDelegate and the element editor answers).
//
// Its delegate is the comic view (HVSelectionToolDelegate). The Qt subclass turns events
// into these calls, runs the tracking loops, rebuilds the editors whenever the selection
// changes and overrides the hooks below; tests use a subclass too.
//
// Coordinates: hit and the tool's points are comic view coordinates, converted into a
// page's through the delegate; elements and editors work in page coordinates.
//
// It opens no undo group: the model records every change it makes within whatever group
// the gesture runs in. Main thread only. Make it with std::make_shared.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDelegate.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorDelegate.h>
#include <ZVDodudKit/Subsystems/Tools/HVCoreGraphicsTool.h>
#include <ZVDodudKit/Subsystems/Tools/HVSelectionToolDelegate.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Balloon;
class HVBubbleEditor;
class Page;
class Panel;

class HVSelectionTool : public HVCoreGraphicsTool, public HVOperatorDelegate, public HVElementEditorDelegate {
public:
    using EditorList = std::vector<std::shared_ptr<HVElementEditor>>;

    // The tool's states.
    enum : std::int64_t {
        HVSelectionToolStateIdle = 0,
        HVSelectionToolStateRubberBand = 1,
        HVSelectionToolStateDraggingGuide = 2,
        HVSelectionToolStateSelected = 3,
        HVSelectionToolStateMoving = 4,
        HVSelectionToolStateEditorGesture = 5,
    };

    HVSelectionTool() = default;
    ~HVSelectionTool() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The delegate as the selection tool's delegate, or null.
    std::shared_ptr<HVSelectionToolDelegate> selectionDelegate() const;
    // The tool as the delegate its editors are made with.
    std::shared_ptr<HVOperatorDelegate> asEditorDelegate();

    // --- State and points

    std::int64_t state() const { return _state; }
    // Observable under "state".
    void setState(std::int64_t state);
    std::shared_ptr<HVElementEditor> activeEditor() const { return _activeEditor.load(); }
    void setActiveEditor(const std::shared_ptr<HVElementEditor>& editor) { _activeEditor.store(editor); }
    // The pointer now, at mouse-down and at the previous move step (view coordinates);
    // the Qt move loop sets them.
    platform::Point currPoint() const { return _currPoint; }
    void setCurrPoint(platform::Point point) { _currPoint = point; }
    platform::Point downPoint() const { return _downPoint; }
    void setDownPoint(platform::Point point) { _downPoint = point; }
    platform::Point lastPoint() const { return _lastPoint; }
    void setLastPoint(platform::Point point) { _lastPoint = point; }
    // The origin of the moved elements' extent after the last move step (page
    // coordinates).
    platform::Point centerOfMovement() const { return _movingOrigin; }

    // --- Editors

    const EditorList& editors() const { return _editors; }
    // Retires the old editors, installs the new ones and activates them.
    void setEditors(EditorList editors);
    // wasDeactivated to every current editor.
    void willReplaceEditors();
    // wasActivated to every new editor; state 3 with editors, else 0.
    void didReplaceEditors();
    void redisplayEditors();
    void zoomLevelChanged() override;
    // The enabled decorations' extents united with every editor's extent in view
    // coordinates.
    platform::Rect extent() const override;
    platform::Rect adjustRedisplayExtent(platform::Rect rect, const std::shared_ptr<Element>& element) const override;
    // The first bubble editor, or null.
    std::shared_ptr<HVBubbleEditor> activeBubbleEditor() const;
    // Every editor's reshape handles ("RSHP") enabled.
    void revealReshapeAffordances();

    // --- Queries

    // Moving or an editor gesture.
    bool isRespondingToUserInput() override;
    bool isMoving() const override { return _state == HVSelectionToolStateMoving; }
    bool isResizing() const override;
    bool isReshaping() const override;
    bool isResizingWhileKeepingAspectRatio() const override;
    // While moving: YES unless the first bubble editor drags a bubble by itself; else
    // whether any editor is moving.
    bool editorsAreMoving() const;
    // NO only while the balloon is carried whole by its primary bubble's editor.
    bool isMovingBubbleForBalloon(const Balloon& balloon) const;

    // --- Hooks (neutral answers; the Qt tool reads the modifier keys and the view)

    // Shift: a click adds to or removes from the selection.
    virtual bool modifyingSelection() const { return false; }
    // A click on an unselected element selects it and starts moving it at once.
    virtual bool allowDraggingOfUnselectedElements() const { return false; }
    virtual bool shouldLockDragDirection() const { return false; }
    virtual bool shouldSnapDrag() const { return true; }
    // The panel a dragged element would join (for the view to highlight).
    virtual void updateDroppingContext(const std::shared_ptr<Panel>&) {}

    // --- Gestures

    // Decides the state for a mouse-down at the view point; always YES.
    bool hit(platform::Point point) override;
    // The elements under the page point, backmost first: one level into the frontmost
    // element (a balloon's bubbles and tails) unless it is a group; with nothing on the
    // page, the first page of the comic that has something under the point.
    Element::ElementList subelementsAtPoint(platform::Point point, const std::shared_ptr<Page>& page);
    // The editor to carry a move from the view point, or null.
    std::shared_ptr<HVElementEditor> draggableEditorAtPoint(platform::Point point) const;
    // The editors that move together on the page.
    EditorList editorsToDragOnPage(const std::shared_ptr<Page>& page);
    // One step of a move, from the last point to the current one.
    void movePrimaryEditor(const std::shared_ptr<HVElementEditor>& primary, const EditorList& moving);
    bool doubleHit(platform::Point point) override;
    bool align(std::int64_t kind) override;
    bool delete_() override;
    void willBeSelected() override {}
    void willBeDeselected() override;

    // --- HVOperatorDelegate, for the editors

    bool operatorShouldProvideAffordanceOfClass(HVOperator& anOperator, const platform::ClassInfo* affordanceClass) override;
    bool operatorShouldProvideDecorationOfClass(HVOperator& anOperator, const platform::ClassInfo* decorationClass) override;
    bool operatorShouldProvideExtendedAction(HVOperator& anOperator, const QString& action) override;
    void beginUndoGroupingForOperator(HVOperator&) override {}
    void endUndoGroupingForOperator(HVOperator&) override {}
    std::shared_ptr<platform::Object> dodudViewForOperator(HVOperator&) override { return nullptr; }
    std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForOperator(HVOperator&) override { return nullptr; }
    std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForOperator(HVOperator&) override { return nullptr; }
    float scaleForOperator(HVOperator&) override { return 1.0f; }
    bool isOperatorRespondingToUserInput(HVOperator&) override { return false; }

    // --- The element editors' questions

    std::shared_ptr<Page> pageForElementEditor(HVElementEditor& editor) override;
    bool isMultipleSelectionForElementEditor(HVElementEditor& editor) override;
    bool elementEditorSelectionIncludesAnyOfElements(HVElementEditor& editor, const Element::ElementList& elements) override;
    bool bubbleEditorShouldMoveBalloon(HVElementEditor&) override { return true; }
    bool isSelectionTemporaryForElementEditor(HVElementEditor&) override { return _state == HVSelectionToolStateRubberBand; }
    bool elementEditorShouldReplaceExistingImageInPanel(HVElementEditor&, const std::shared_ptr<Panel>&, bool*, bool) override
    {
        return true;
    }
    bool elementEditorShouldKeepImageTopmostDuringDrag(HVElementEditor&) override { return true; }
    bool elementEditorShouldShowMidpointHandles(HVElementEditor&) override { return true; }
    bool elementEditorShouldPresentVarietyAffordanceForElement(HVElementEditor& editor, const std::shared_ptr<Element>& element) override;

private:
    std::int64_t _state = HVSelectionToolStateIdle;
    EditorList _editors;
    std::atomic<std::shared_ptr<HVElementEditor>> _activeEditor;
    platform::Point _currPoint;
    platform::Point _downPoint;
    platform::Point _lastPoint;
    platform::Point _movingOrigin;
};
