#pragma once

// A picture representation of pixels. The pixels are kept as decoded (ARGB32
// premultiplied, RGB32 or greyscale, ready for the drawing context); the size in
// points follows the file's resolution (72 dots per inch when it has none) and may be
// set apart from the pixels, which changes the resolution and not the pixels.

#include <Platform/UI/Images/ImageRep.h>

#include <QImage>

namespace platform {

class BitmapImageRep : public ImageRep {
public:
    // Pixels at one pixel per point unless a size is given. Made with std::make_shared.
    explicit BitmapImageRep(QImage image);
    BitmapImageRep(QImage image, Size size);

    // The pixels of encoded picture data (any format Qt reads); null when undecodable.
    static std::shared_ptr<BitmapImageRep> imageRepWithData(const QByteArray& data);
    static std::shared_ptr<BitmapImageRep> imageRepWithContentsOfFile(const QString& path);

    int pixelsWide() const override { return m_image.width(); }
    int pixelsHigh() const override { return m_image.height(); }
    bool drawInRect(const Rect& rect) const override;

    // The pixels as the drawing context takes them.
    const QImage& CGImage() const { return m_image; }
    // The pixels encoded as TIFF (Qt's TIFF writer, with the resolution of the size).
    QByteArray TIFFRepresentation() const;
    // The pixels encoded in a format Qt writes ("png", "jpeg", "tiff"); empty on failure.
    QByteArray representationUsingType(const char* format) const;

private:
    QImage m_image;
};

}  // namespace platform
