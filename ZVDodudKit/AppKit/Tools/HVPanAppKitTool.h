#pragma once

// The hand: while the user drags, the document follows the pointer. A drag of n screen
// points moves the visible area n / scale document units the other way. The tool has no
// handles and draws nothing; every event but the mouse's is the view's (the space bar's
// release switches back to the selection tool there).
//
// The drag is a platform::DragSession whose client owns the tool, so the tool lives as
// long as its gesture even when the view switches tools meanwhile.

#include <ZVDodudKit/AppKit/Tools/HVToolAppKitInterface.h>
#include <ZVDodudKit/Subsystems/Tools/HVTool.h>

class HVDodudViewServices;

class HVPanAppKitTool : public HVTool, public HVToolAppKitInterface {
public:
    HVPanAppKitTool() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Stores the view (not retained: it owns its tools) and makes it the delegate.
    void initWithDodudView(HVDodudViewServices* view);
    HVDodudViewServices* dodudView() const { return _dodudView; }

    // The view's document cursor becomes the open hand, and the arrow again.
    void willBeSelected() override;
    void willBeDeselected() override;

    // Starts the pan loop: the closed hand is pushed until the gesture ends however it
    // ends (release, lost release, Escape).
    bool mouseDown(const platform::Event& event) override;
    bool mouseDragged(const platform::Event&) override { return true; }
    bool mouseUp(const platform::Event&) override { return true; }
    bool mouseMoved(const platform::Event&) override { return false; }
    bool keyDown(const platform::Event&) override { return false; }
    bool keyUp(const platform::Event&) override { return false; }
    bool flagsChanged(const platform::Event&) override { return false; }
    bool magnifyWithEvent(const platform::Event&) override { return false; }
    bool rotateWithEvent(const platform::Event&) override { return false; }
    void resetCursorRects() override {}

    // One step of the loop: the window-point delta since the last location, scrolled.
    void panByWindowDelta(platform::Point delta);

private:
    HVDodudViewServices* _dodudView = nullptr;
};
