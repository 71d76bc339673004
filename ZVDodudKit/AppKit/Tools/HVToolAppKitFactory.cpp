/*
 * Creates the tools through make_shared, which their mouseDown needs for shared_from_this, and
 * stores the view before returning, so the first press already finds the view given here.
 */
#include <ZVDodudKit/AppKit/Tools/HVToolAppKitFactory.h>

#include <ZVDodudKit/AppKit/Tools/HVPanAppKitTool.h>
#include <ZVDodudKit/AppKit/Tools/HVSelectionAppKitTool.h>

std::shared_ptr<HVSelectionAppKitTool> HVToolAppKitFactory::selectionToolForDodudView(HVDodudViewServices* view)
{
    auto tool = std::make_shared<HVSelectionAppKitTool>();
    tool->initWithDodudView(view);
    return tool;
}

std::shared_ptr<HVPanAppKitTool> HVToolAppKitFactory::panToolForDodudView(HVDodudViewServices* view)
{
    auto tool = std::make_shared<HVPanAppKitTool>();
    tool->initWithDodudView(view);
    return tool;
}
