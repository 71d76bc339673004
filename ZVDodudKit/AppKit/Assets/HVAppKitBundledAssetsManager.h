#pragma once

// The asset catalogue with pictures: thumbnails are platform pictures, kept on disk as
// TIFF files. A texture's or fill's thumbnail is its picture, a filter's the sample photo
// ("DefaultImage.jpg", at most 256 points wide) through that filter chain; both fitted
// into the largest size asked for, proportions kept.
//
// The application asks this class for the shared catalogue first, so that the process's
// one catalogue is of this class.

#include <ZVDodudKit/Model/Assets/HVBundledAssetsManager.h>

namespace platform {
class Image;
}

class HVAppKitBundledAssetsManager : public HVBundledAssetsManager {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The process's catalogue, made as this class when no class asked before.
    static std::shared_ptr<HVBundledAssetsManager> sharedBundledAssetsManager();

    // The sample photo through the named chain ("None": unchanged); null for a null name.
    std::shared_ptr<platform::Image> _thumbForFilter(const QString& name);

    // "tiff".
    QString extensionForCachedImage() const override;
    std::shared_ptr<platform::Object> thumbnailForAssetOfType(int type, const QString& path, platform::Size maxSize) override;
    // The picture's TIFF data, written beside the path and swapped in.
    void writeImage(const std::shared_ptr<platform::Object>& image, const QString& path) override;
    // The picture of the file; null when it holds none.
    std::shared_ptr<platform::Object> imageAtPath(const QString& path) override;

protected:
    HVAppKitBundledAssetsManager() = default;
};
