/*
 * Picks the form that keeps a picture best, redraws pictures at another size or opacity, and makes
 * upright thumbnails of local files. New pictures are drawn between lockFocus and unlockFocus,
 * which must pair up. For a thumbnail, the orientation in the file's properties selects a
 * transform, and the picture is then drawn through it.
 */
#include <ZVAppKit/Additions/NSImage+ZVAdditions.h>

#include <ZVAppKit/Additions/NSAffineTransform+ZVAdditions.h>
#include <ZVAppKit/Additions/NSImageRep+ZVAdditions.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/ImageSource.h>
#include <Platform/UI/Images/Image.h>

#include <cmath>

using platform::AffineTransform;

namespace ZVAppKit {

std::shared_ptr<platform::ImageRep> vectorImageRep(const platform::Image& image)
{
    for (const auto& rep : image.representations())
        if (isVector(*rep))
            return rep;
    return nullptr;
}

bool hasVectorRepresentation(const platform::Image& image)
{
    return vectorImageRep(image) != nullptr;
}

QByteArray bestRepresentation(const platform::Image& image)
{
    if (const auto rep = vectorImageRep(image))
        return vectorRepresentation(*rep);
    return image.TIFFRepresentation();
}

std::shared_ptr<platform::Image> scaledImageWithSize(const platform::Image& image, platform::Size size, float alpha)
{
    auto scaled = std::make_shared<platform::Image>(size);
    scaled->lockFocus();
    // The empty source rectangle stands for the whole picture, which is stretched to the new size
    // without regard to its proportions.
    image.drawInRect(platform::Rect(platform::Point(), size), platform::Rect(), platform::BlendMode::Normal, alpha);
    scaled->unlockFocus();
    return scaled;
}

std::shared_ptr<platform::Image> imageWithAlpha(const platform::Image& image, float alpha)
{
    return scaledImageWithSize(image, image.size(), alpha);
}

std::optional<AffineTransform> _transformForOrientation(int orientation)
{
    const AffineTransform mirrorLeftRight = AffineTransform::scale(-1, 1);
    const AffineTransform mirrorTopBottom = AffineTransform::scale(1, -1);
    const AffineTransform half = AffineTransform::rotation(M_PI);
    const AffineTransform quarterLeft = AffineTransform::rotation(M_PI / 2);     // counter-clockwise
    const AffineTransform quarterRight = AffineTransform::rotation(-M_PI / 2);   // clockwise
    switch (orientation) {
    case 2: return mirrorLeftRight;
    case 3: return half;
    // Both steps only change signs: (x, y) becomes (-x, -y) and then (x, -y), a flip from top to
    // bottom.
    case 4: return half.concat(mirrorLeftRight);
    // Cases 5 and 7 must send (x, y) to (-y, -x) and to (y, x), so the order of turn and mirror
    // counts: swapped, each would give the other's result.
    case 5: return quarterLeft.concat(mirrorTopBottom);
    case 6: return quarterRight;
    case 7: return quarterRight.concat(mirrorTopBottom);
    case 8: return quarterLeft;
    default: return std::nullopt;
    }
}

std::shared_ptr<platform::Image> thumbnailForImageAtURL(const QUrl& url, platform::Size size)
{
    if (!url.isLocalFile())
        return nullptr;
    const QString path = url.toLocalFile();
    const std::shared_ptr<platform::ImageSource> source = platform::ImageSource::createWithFile(path);
    if (!source)
        return nullptr;
    const AffineTransform orientation =
        _transformForOrientation(source->properties().orientation).value_or(AffineTransform::identity());
    const std::shared_ptr<platform::Image> picture = platform::Image::imageWithContentsOfFile(path);
    if (!picture || !(picture->size().width > 0 && picture->size().height > 0))
        return nullptr;
    const platform::Rect fitted = ZVFitRectInRect(platform::Rect(platform::Point(), picture->size()),
                                                  platform::Rect(platform::Point(), size), false);
    // A quarter turn exchanges the sides and can make one negative: 100 by 75 with orientation 6
    // becomes 75 by -100, hence the absolute values below.
    const platform::Size turned = orientation.applyToSize(fitted.size);
    const platform::Size thumbSize(std::abs(turned.width), std::abs(turned.height));
    auto thumbnail = std::make_shared<platform::Image>(thumbSize);
    thumbnail->lockFocus();
    if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
        context->concatCTM(orientation);
        // The transform works about the origin and would carry the picture off the thumbnail. The
        // target is therefore the thumbnail's rectangle taken back through the inverse: for
        // orientation 6, 75 by 100 goes back to x from -100 to 0 and y from 0 to 75, which the
        // context turns onto the thumbnail.
        const AffineTransform back = orientation.inverted().value_or(AffineTransform::identity());
        picture->drawInRect(transformRect(back, platform::Rect(platform::Point(), thumbSize)), platform::Rect(),
                            platform::BlendMode::Normal, 1);
    }
    thumbnail->unlockFocus();
    return thumbnail;
}

}  // namespace ZVAppKit
