/*
 * Converts between the two picture types, one way by drawing and the other through the bitmap.
 */
#include <ZVAppKit/Additions/ZVImage+AppKitAdditions.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/UI/Images/Image.h>

namespace ZVAppKit {

std::shared_ptr<ZVImage> imageFromNSImage(const platform::Image& image)
{
    std::shared_ptr<ZVImage> picture = ZVImage::initWithCGSize(image.size());
    if (!picture)
        return nullptr;
    picture->lockFocus();
    // Copy mode replaces the new picture's pixels, transparency included, instead of blending with
    // them.
    image.drawInRect(platform::Rect(platform::Point(), image.size()), platform::Rect(), platform::BlendMode::Copy, 1);
    picture->unlockFocus();
    return picture;
}

std::shared_ptr<platform::Image> nsImage(ZVImage& image)
{
    // Held until the end of the function because source may refer to it; without an upright copy
    // the picture itself is used.
    std::shared_ptr<ZVImage> upright = image.isFlipped() ? image.normalizedImage() : nullptr;
    ZVImage& source = upright ? *upright : image;
    return platform::Image::imageWithCGImage(source.CGImage(), source.size());
}

}  // namespace ZVAppKit
