#include <ZVDodudKit/AppKit/Tools/HVToolAppKitFactory.h>

#include <ZVDodudKit/AppKit/Tools/HVPanAppKitTool.h>

std::shared_ptr<HVPanAppKitTool> HVToolAppKitFactory::panToolForDodudView(HVDodudViewServices* view)
{
    auto tool = std::make_shared<HVPanAppKitTool>();
    tool->initWithDodudView(view);
    return tool;
}
