#pragma once

// The interface files of the inspector panel and of the document warnings panel:
// "ZVInspectorPanel" and "ZVDocumentWarningsController".

namespace ZVAppKit {

void registerPanelInterfaces();

}  // namespace ZVAppKit
