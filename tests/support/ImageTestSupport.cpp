/*
 * Builds picture files and raw pixels with known resolution and orientation, and draws pictures
 * into bitmaps so that tests can check the result. Byte-level helpers assemble TIFF directories
 * and JPEG segments, which jpegWithOrientation splices into a JPEG that Qt has encoded. For TIFF,
 * storedForOrientation rearranges the upright pixels first and encode then adds the matching tag.
 * Numbers are little-endian inside the TIFF block but big-endian in JPEG segments, so the two
 * append helpers must not be swapped.
 */
#include <tests/support/ImageTestSupport.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Graphics/BitmapContext.h>

#include <QBuffer>
#include <QImageWriter>

#include <cmath>
#include <cstdlib>

namespace imagetest {

namespace {

void appendLE(QByteArray& b, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

void appendBE(QByteArray& b, std::uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

QByteArray tiffDirectory(const std::vector<TIFFTag>& tags)
{
    QByteArray b("II");
    appendLE(b, 42, 2);
    appendLE(b, 8, 4);
    appendLE(b, std::uint32_t(tags.size()), 2);
    // Rationals do not fit an entry's four value bytes, so the entry holds an offset counted from
    // the "II". With one tag they start at 8 + 2 + 12 + 4 = 26, and each takes 8 bytes.
    std::uint32_t rationalAt = 8 + 2 + 12 * std::uint32_t(tags.size()) + 4;
    QByteArray rationals;
    for (const TIFFTag& t : tags) {
        appendLE(b, t.tag, 2);
        if (t.denominator == 0) {
            appendLE(b, 3, 2);   // SHORT
            appendLE(b, 1, 4);
            appendLE(b, t.numerator, 2);
            // A SHORT fills only half of the value field; these two bytes keep the entry at 12.
            appendLE(b, 0, 2);
        } else {
            appendLE(b, 5, 2);   // RATIONAL
            appendLE(b, 1, 4);
            appendLE(b, rationalAt, 4);
            appendLE(rationals, t.numerator, 4);
            appendLE(rationals, t.denominator, 4);
            rationalAt += 8;
        }
    }
    appendLE(b, 0, 4);   // no next directory
    return b + rationals;
}

QByteArray jpegSegment(std::uint8_t marker, const QByteArray& payload)
{
    QByteArray b;
    b.append(char(0xFF));
    b.append(char(marker));
    // The length counts its own two bytes but not the marker: a 14-byte payload is stored as 16.
    appendBE(b, std::uint32_t(payload.size() + 2), 2);
    return b + payload;
}

QByteArray jfifPayload(int units, int x, int y)
{
    // The explicit length of 5 keeps the terminating zero, which is part of the identifier.
    QByteArray p("JFIF", 5);
    p.append(char(1));
    p.append(char(2));
    p.append(char(units));
    appendBE(p, std::uint32_t(x), 2);
    appendBE(p, std::uint32_t(y), 2);
    p.append(char(0));
    p.append(char(0));
    return p;
}

QByteArray encode(const QImage& image, const char* format, double dpi, QImageIOHandler::Transformations transformation)
{
    QImage copy = image;
    // Qt keeps resolution in dots per metre, so 72 dpi becomes 2834.6, rounded to 2835.
    copy.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    copy.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    if (transformation != QImageIOHandler::TransformationNone)
        writer.setTransformation(transformation);
    if (!writer.write(copy))
        std::abort();
    return bytes;
}

QByteArray jpegWithOrientation(const QImage& image, int orientation, double dpi)
{
    const QByteArray jpeg = encode(image, "jpeg", dpi);
    // After SOI and the JFIF segment Qt writes first.
    const int app0Length = (std::uint8_t(jpeg[4]) << 8) | std::uint8_t(jpeg[5]);
    // The length field sits at offset 4 and counts itself, so the segment ends at 4 + length. With
    // a length of 16 the EXIF block goes in at offset 20.
    const int insertAt = 4 + app0Length;
    const QByteArray exif = jpegSegment(0xE1, QByteArray("Exif\0\0", 6) + tiffDirectory({{0x0112, std::uint32_t(orientation)}}));
    return jpeg.left(insertAt) + exif + jpeg.mid(insertAt);
}

QImage storedForOrientation(const QImage& upright, int orientation)
{
    const int W = upright.width(), H = upright.height();
    // Orientations 5 to 8 swap rows and columns, so the stored picture has the upright one's width
    // as its height.
    const bool turned = orientation >= 5;
    // Stored size: w × h.
    const int w = turned ? H : W, h = turned ? W : H;
    QImage stored(w, h, upright.format());
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Where the displayed pixel (x, y) is kept: row 0 and column 0 of the stored
            // picture lie on the sides the orientation names.
            int sx = x, sy = y;
            // Each case maps the upright pixels one to one onto the stored ones, so the whole
            // stored picture gets written. For orientation 6 and an upright picture of 2 × 3, the
            // stored size is 3 × 2 and the displayed corner (0, 0) is kept at (0, 1), the bottom
            // left.
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            default: break;
            }
            stored.setPixel(sx, sy, upright.pixel(x, y));
        }
    }
    return stored;
}

QByteArray orientedTIFF(const QImage& upright, int orientation)
{
    // Qt's TIFF writer stores the transformation as the orientation tag and leaves the
    // pixels alone.
    static const QImageIOHandler::Transformations tags[] = {
        QImageIOHandler::TransformationNone,           QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,         QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,           QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,       QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270,
    };
    // The orientation is the index itself, with slot 0 as filler, so it must lie within the table.
    return encode(storedForOrientation(upright, orientation), "tiff", 72, tags[orientation]);
}

QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With an odd size the right and bottom quadrants get the extra pixel: a width of 5
            // splits into 2 and 3.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            image.setPixel(x, y, !bottom ? (right ? qRgb(0, 200, 0) : qRgb(220, 0, 0)) : (right ? qRgb(240, 240, 0) : qRgb(0, 0, 230)));
        }
    return image;
}

QImage render(ZVImage& image, platform::Size size, const platform::ValueMap& options)
{
    auto context = platform::BitmapContext::create(int(size.width), int(size.height));
    {
        // The context is current only within this block, so the previous state is back before the
        // pixels are read.
        platform::GraphicsContext::CurrentScope scope(context.get());
        image.drawInRect(platform::Rect(0, 0, size.width, size.height), options);
    }
    return context->image().copy();
}

}  // namespace imagetest
