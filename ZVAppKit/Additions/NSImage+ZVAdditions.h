#pragma once

// Additions to pictures: their vector representation, the data that best keeps them,
// copies at another size or opacity, and upright thumbnails of picture files.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/AffineTransform.h>

#include <QByteArray>
#include <QUrl>

#include <memory>
#include <optional>

namespace platform {
class Image;
class ImageRep;
}

namespace ZVAppKit {

// The first representation that is vector data; null when there is none.
std::shared_ptr<platform::ImageRep> vectorImageRep(const platform::Image& image);
bool hasVectorRepresentation(const platform::Image& image);
// The vector representation's PDF data, otherwise the picture's TIFF data.
QByteArray bestRepresentation(const platform::Image& image);

// A new picture of the size with the whole picture drawn into it, source over, at the
// opacity.
std::shared_ptr<platform::Image> scaledImageWithSize(const platform::Image& image, platform::Size size, float alpha);
// The same at the picture's own size.
std::shared_ptr<platform::Image> imageWithAlpha(const platform::Image& image, float alpha);

// The transform that turns a picture stored with the EXIF orientation (1 to 8) upright,
// about the origin, y up; nothing for 1 and for every other value.
std::optional<platform::AffineTransform> _transformForOrientation(int orientation);

// An upright thumbnail of the picture file, fitted into `size` with its proportions
// (a picture turned by a quarter has width and height exchanged); null when the file
// holds no picture or the picture has no area.
std::shared_ptr<platform::Image> thumbnailForImageAtURL(const QUrl& url, platform::Size size);

}  // namespace ZVAppKit
