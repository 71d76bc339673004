#pragma once

// The catalogue's pictures as platform pictures (the AppKitSupprt additions).

#include <memory>

class HVBundledAssetsManager;

namespace platform {
class Image;
}

namespace ZVDodudKit {

std::shared_ptr<platform::Image> nsImageForCollectionOfType(HVBundledAssetsManager& manager, int type, long collection);
std::shared_ptr<platform::Image> nsImageForAssetOfType(HVBundledAssetsManager& manager, int type, long collection, long item);

}  // namespace ZVDodudKit
