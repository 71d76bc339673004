#pragma once

// The comic view's default tool: the neutral selection tool's decisions, driven by Qt
// input. A press asks the neutral hit and runs the gesture it chose as a
// platform::DragSession whose client owns the tool. The editors follow the view's
// selection: the view calls activateEditorForSelection whenever it changes.

#include <ZVDodudKit/AppKit/Tools/HVToolAppKitInterface.h>
#include <ZVDodudKit/Subsystems/Tools/HVSelectionTool.h>

class HVDodudViewServices;

class HVSelectionAppKitTool : public HVSelectionTool, public HVToolAppKitInterface {
public:
    HVSelectionAppKitTool() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    void initWithDodudView(HVDodudViewServices* view);
    HVDodudViewServices* dodudView() const { return _dodudView; }

    // One editor per selected element, each with its Qt interface.
    void activateEditorForSelection();

    bool mouseDown(const platform::Event& event) override;
    bool mouseDragged(const platform::Event&) override { return false; }
    bool mouseUp(const platform::Event&) override { return true; }
    bool mouseMoved(const platform::Event&) override { return true; }
    // The editors' Qt key and gesture handling is not there yet: nothing takes them.
    bool keyDown(const platform::Event&) override { return false; }
    bool keyUp(const platform::Event&) override { return false; }
    bool flagsChanged(const platform::Event&) override { return true; }
    bool magnifyWithEvent(const platform::Event&) override { return false; }
    bool rotateWithEvent(const platform::Event&) override { return false; }
    void resetCursorRects() override {}

    // --- Answers to the neutral tool
    bool modifyingSelection() const override;
    bool shouldSnapDrag() const override;
    bool shouldLockDragDirection() const override { return false; }
    bool allowDraggingOfUnselectedElements() const override { return true; }

    // --- Answers to the editors
    std::shared_ptr<platform::Object> dodudViewForOperator(HVOperator&) override;
    float scaleForOperator(HVOperator&) override;

    // --- The rubber band (view coordinates)
    platform::Rect dragSelectionArea() const { return _dragSelectionArea; }
    const Element::ElementList& dragSelectedElements() const { return _dragSelectedElements; }
    const EditorList& dragSelectedEditors() const { return _dragSelectedEditors; }
    // The rubber band's steps, for its loop.
    void beginDragSelection(platform::Point downPoint);
    void continueDragSelection(platform::Point point);
    void endDragSelection();
    void cancelDragSelection();

private:
    // The elements the band would select: toggled against the selection with Shift.
    void selectElementsInRect(platform::Rect rect);

    HVDodudViewServices* _dodudView = nullptr;
    EditorList _dragSelectedEditors;
    Element::ElementList _dragSelectedElements;
    Element::ElementList _selectionBeforeBand;
    platform::Rect _dragSelectionArea;
};
