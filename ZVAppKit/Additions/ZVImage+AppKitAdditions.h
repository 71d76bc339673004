#pragma once

// Between the system's picture type and the platform's picture.

#include <memory>

class ZVImage;

namespace platform {
class Image;
}

namespace ZVAppKit {

// A new picture of the platform picture's size with the whole platform picture copied
// into it at full opacity.
std::shared_ptr<ZVImage> imageFromNSImage(const platform::Image& image);
// A platform picture of the picture's size from its bitmap; a flipped picture is first
// replaced by its upright copy.
std::shared_ptr<platform::Image> nsImage(ZVImage& image);

}  // namespace ZVAppKit
