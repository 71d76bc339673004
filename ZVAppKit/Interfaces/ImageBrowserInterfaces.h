#pragma once

// The interface file of the collection palette: "ZVImageCollectionPalette".

namespace ZVAppKit {

void registerImageBrowserInterfaces();

}  // namespace ZVAppKit
