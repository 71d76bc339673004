#pragma once

// The one place the comic view gets its Qt tools from: each answer is a new tool made
// with the view, which becomes its delegate.

#include <memory>

class HVDodudViewServices;
class HVPanAppKitTool;
class HVSelectionAppKitTool;

class HVToolAppKitFactory {
public:
    HVToolAppKitFactory() = delete;

    // Asked once, when the view is set up; the view keeps it for its life.
    static std::shared_ptr<HVSelectionAppKitTool> selectionToolForDodudView(HVDodudViewServices* view);
    // Asked at every space-bar press while another tool is active.
    static std::shared_ptr<HVPanAppKitTool> panToolForDodudView(HVDodudViewServices* view);
};
