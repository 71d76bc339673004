#pragma once

// The interface files of the kit's shared panels: "ZVFindPanel" and
// "ZVDateEditorPanelController".

namespace ZVAppKit {

void registerSharedPanelInterfaces();

}  // namespace ZVAppKit
