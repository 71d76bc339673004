#pragma once

// The interface files of the collection palette ("ZVImageCollectionPalette") and of
// the shared image palette ("ImagePalette").

namespace ZVAppKit {

void registerImageBrowserInterfaces();

}  // namespace ZVAppKit
