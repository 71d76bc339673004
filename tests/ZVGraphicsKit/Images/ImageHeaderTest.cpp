// Resolution and orientation read from file headers without decoding, and the rounding
// of resolutions stored in dots per metre.

#include <tests/support/ImageTestSupport.h>

#include <Platform/Graphics/ImageHeader.h>

#include <QBuffer>

#include <gtest/gtest.h>

using namespace imagetest;
using platform::ImageHeader;

namespace {

// Wraps the bytes in an in-memory device, so the cases need no files on disk. The buffer has to be
// open before the read; the format name tells the reader which layout to expect.
ImageHeader readHeader(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ImageHeader::read(buffer, format);
}

const QByteArray kSOI("\xFF\xD8", 2);
// A start-of-scan marker with length 2. The length counts its own two bytes, so the segment is
// empty. The explicit size 4 keeps the zero byte, at which a plain C string would end.
const QByteArray kSOS("\xFF\xDA\x00\x02", 4);

QByteArray exifSegment(const std::vector<TIFFTag>& tags)
{
    // APP1 holds EXIF data when its payload begins with "Exif" and two zero bytes; the TIFF
    // directory follows at once.
    return jpegSegment(0xE1, QByteArray("Exif\0\0", 6) + tiffDirectory(tags));
}

// Builds just enough PNG for a header read: signature, a zero-filled IHDR, pHYs and the start of
// an empty IDAT. The checksum fields are zero filler, so the expected values rely on a reader that
// does not check them.
QByteArray pngWithPhys(std::uint32_t x, std::uint32_t y, char unit)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    png += QByteArray("\x00\x00\x00\x0DIHDR", 8) + QByteArray(13, '\0') + QByteArray(4, '\0');
    QByteArray phys("\x00\x00\x00\x09pHYs", 8);
    // PNG numbers are big-endian: 11811 is 0x2E23 and is appended as 00 00 2E 23.
    for (std::uint32_t v : {x, y})
        for (int i = 3; i >= 0; --i)
            phys.append(char((v >> (8 * i)) & 0xFF));
    phys.append(unit);
    return png + phys + QByteArray(4, '\0') + QByteArray("\x00\x00\x00\x00IDAT", 8);
}

// The directory's last rational is its last eight bytes.
QByteArray zeroLastDenominator(QByteArray tiff)
{
    // The denominator is the second half of a rational, so swapping these four bytes for zeros
    // turns the last 300/1 into 300/0 and keeps the length.
    tiff.chop(4);
    return tiff + QByteArray(4, '\0');
}

}  // namespace

TEST(ImageHeader, ResolutionAndOrientationOfEachFormat)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* format;
        // Empty means that no resolution is reported. It comes as a pair: one missing or unusable
        // axis leaves both empty.
        std::optional<double> dpiX, dpiY;
        // 0 stands for no orientation, and also for a stored value outside 1 to 8, such as 9.
        int orientation;
    } cases[] = {
        {"JFIF in inches", kSOI + jpegSegment(0xE0, jfifPayload(1, 300, 150)) + kSOS, "jpeg", 300, 150, 0},
        {"JFIF in centimetres", kSOI + jpegSegment(0xE0, jfifPayload(2, 118, 118)) + kSOS, "jpeg", 299.72, 299.72, 0},
        {"JFIF without units gives way to EXIF",
         kSOI + jpegSegment(0xE0, jfifPayload(0, 1, 1)) +
             exifSegment({{0x011A, 240, 1}, {0x011B, 240, 1}, {0x0128, 2}, {0x0112, 6}}) + kSOS,
         "jpeg", 240, 240, 6},
        {"JFIF in inches wins over EXIF",
         kSOI + jpegSegment(0xE0, jfifPayload(1, 300, 300)) + exifSegment({{0x011A, 72, 1}, {0x011B, 72, 1}, {0x0112, 8}}) + kSOS,
         "jpeg", 300, 300, 8},
        {"EXIF with only a horizontal resolution", kSOI + exifSegment({{0x011A, 300, 1}, {0x0112, 3}}) + kSOS, "jpeg",
         std::nullopt, std::nullopt, 3},
        {"EXIF orientation out of range", kSOI + exifSegment({{0x0112, 9}}) + kSOS, "jpeg", std::nullopt, std::nullopt, 0},
        {"EXIF after the scan is not read", kSOI + kSOS + exifSegment({{0x0112, 6}}), "jpeg", std::nullopt, std::nullopt, 0},
        {"TIFF in centimetres", tiffDirectory({{0x011A, 11811, 100}, {0x011B, 11811, 100}, {0x0128, 3}, {0x0112, 5}}),
         "tiff", 300, 300, 5},
        {"TIFF without a unit", tiffDirectory({{0x011A, 300, 1}, {0x011B, 300, 1}, {0x0128, 1}}), "tiff", std::nullopt,
         std::nullopt, 0},
        {"TIFF with a zero denominator", zeroLastDenominator(tiffDirectory({{0x011A, 300, 1}, {0x011B, 300, 1}})), "tiff",
         std::nullopt, std::nullopt, 0},
        {"PNG in metres", pngWithPhys(11811, 2835, 1), "png", 300, 72, 0},
        {"PNG aspect ratio only", pngWithPhys(1, 1, 0), "png", std::nullopt, std::nullopt, 0},
        {"truncated JPEG", kSOI + QByteArray("\xFF\xE1\x40\x00Exif", 8), "jpeg", std::nullopt, std::nullopt, 0},
        {"truncated TIFF", QByteArray("II*\0\xFF\xFF\xFF\x7F", 8), "tiff", std::nullopt, std::nullopt, 0},
        {"not a picture", QByteArray("hello"), "png", std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const ImageHeader header = readHeader(c.bytes, c.format);
        // Exact comparison works because the reader rounds: 118 dots per centimetre × 2.54 is
        // 299.72, and 11811 per metre × 0.0254 is 299.9994, expected as 300.
        EXPECT_EQ(header.dpiWidth, c.dpiX) << c.name;
        EXPECT_EQ(header.dpiHeight, c.dpiY) << c.name;
        EXPECT_EQ(header.orientation, c.orientation) << c.name;
    }
}

TEST(ImageHeader, BMPPixelsPerMetre)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    // BMP stores whole pixels per metre, so 300 dpi is kept as 11811 and has to be rounded back.
    const ImageHeader header = readHeader(encode(image, "bmp", 300), "bmp");
    EXPECT_EQ(header.dpiWidth, 300.0);
    EXPECT_EQ(header.dpiHeight, 300.0);
}

TEST(ImageHeader, DotsPerMetreRoundToTheResolutionTheyStandFor)
{
    // 2835 × 0.0254 is 72.009, yet 72 is expected, because 72 dpi (2834.6 per metre) is stored as
    // 2835. 300 dpi is stored as 11811, so 11810 does not stand for it and stays 299.97.
    const struct {
        double dpm;
        double dpi;
    } cases[] = {
        {11811, 300}, {2835, 72}, {3780, 96}, {5925, 150.5}, {11810, 299.97}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::dpiFromDotsPerMetre(c.dpm), c.dpi) << c.dpm;
    // Every whole resolution survives the trip through whole dots per metre.
    for (int dpi = 1; dpi <= 2400; ++dpi)
        ASSERT_EQ(platform::dpiFromDotsPerMetre(platform::dotsPerMetreFromDPI(dpi)), dpi);
}
