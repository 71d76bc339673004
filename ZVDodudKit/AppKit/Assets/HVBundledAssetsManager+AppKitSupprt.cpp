/*
 * Asks the catalogue for the picture of a collection or of one item in it and narrows the general
 * object to a platform picture. The result is null both when the catalogue has no object and when
 * its object is of another class.
 */
#include <ZVDodudKit/AppKit/Assets/HVBundledAssetsManager+AppKitSupprt.h>

#include <ZVDodudKit/Model/Assets/HVBundledAssetsManager.h>

#include <Platform/UI/Images/Image.h>

namespace ZVDodudKit {

std::shared_ptr<platform::Image> nsImageForCollectionOfType(HVBundledAssetsManager& manager, int type, long collection)
{
    return std::dynamic_pointer_cast<platform::Image>(manager.imageForCollectionOfType(type, collection));
}

std::shared_ptr<platform::Image> nsImageForAssetOfType(HVBundledAssetsManager& manager, int type, long collection, long item)
{
    return std::dynamic_pointer_cast<platform::Image>(manager.imageForAssetOfType(type, collection, item));
}

}  // namespace ZVDodudKit
