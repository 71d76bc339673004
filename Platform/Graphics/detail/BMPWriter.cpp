// BMP with alpha. Qt's own BMP writer writes 24-bit BI_RGB and drops the alpha, so the
// file is written here: the 14-byte file header, a 108-byte BITMAPV4HEADER, then the
// pixels as 32-bit words B, G, R, A from the bottom row up.

#include <Platform/Graphics/detail/ImageWriters.h>

#include <Platform/Graphics/ImageHeader.h>

#include <QIODevice>
#include <QtEndian>

#include <cstdint>
#include <limits>
#include <vector>

namespace platform::detail {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 108;   // BITMAPV4HEADER
constexpr std::uint32_t kBitFields = 3;          // BI_BITFIELDS
constexpr std::uint32_t kColorSpaceSRGB = 0x73524742;   // LCS_sRGB, 'sRGB'

class HeaderBytes {
public:
    void u16(std::uint16_t v)
    {
        const auto le = qToLittleEndian(v);
        m_bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
    }
    void u32(std::uint32_t v)
    {
        const auto le = qToLittleEndian(v);
        m_bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
    }
    void zeros(int count) { m_bytes.append(count, '\0'); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

}  // namespace

bool writeBMP(const QImage& image, const ImageDestination::Properties& properties, QIODevice& device,
              QString* failure)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull()) {
        *failure = QStringLiteral("the picture cannot be converted for BMP");
        return false;
    }
    const std::uint64_t rowBytes = std::uint64_t(pixels.width()) * 4;
    const std::uint64_t imageBytes = rowBytes * std::uint64_t(pixels.height());
    if (kFileHeaderSize + kInfoHeaderSize + imageBytes > std::numeric_limits<std::uint32_t>::max()) {
        *failure = QStringLiteral("a picture of %1 × %2 pixels is too large for BMP").arg(pixels.width()).arg(pixels.height());
        return false;
    }

    HeaderBytes header;
    // BITMAPFILEHEADER
    header.u16(0x4d42);   // "BM"
    header.u32(std::uint32_t(kFileHeaderSize + kInfoHeaderSize + imageBytes));
    header.u32(0);        // reserved
    header.u32(kFileHeaderSize + kInfoHeaderSize);
    // BITMAPV4HEADER
    header.u32(kInfoHeaderSize);
    header.u32(std::uint32_t(pixels.width()));
    header.u32(std::uint32_t(pixels.height()));   // positive: bottom-up rows
    header.u16(1);                                 // planes
    header.u16(32);                                // bits per pixel
    header.u32(kBitFields);
    header.u32(std::uint32_t(imageBytes));
    header.u32(std::uint32_t(dotsPerMetreFromDPI(writtenDPI(properties.dpiWidth))));
    header.u32(std::uint32_t(dotsPerMetreFromDPI(writtenDPI(properties.dpiHeight))));
    header.u32(0);             // colours used
    header.u32(0);             // important colours
    header.u32(0x00ff0000);    // red mask
    header.u32(0x0000ff00);    // green mask
    header.u32(0x000000ff);    // blue mask
    header.u32(0xff000000);    // alpha mask
    header.u32(kColorSpaceSRGB);
    header.zeros(36 + 12);     // end points and gamma: unused for sRGB
    Q_ASSERT(header.bytes().size() == qsizetype(kFileHeaderSize + kInfoHeaderSize));
    if (device.write(header.bytes()) != header.bytes().size()) {
        *failure = device.errorString();
        return false;
    }

    // An ARGB32 pixel is the word 0xAARRGGBB: little-endian, exactly the masks above.
    std::vector<std::uint32_t> row(std::size_t(pixels.width()));
    for (int y = pixels.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            row[std::size_t(x)] = qToLittleEndian(std::uint32_t(line[x]));
        if (device.write(reinterpret_cast<const char*>(row.data()), qint64(rowBytes)) != qint64(rowBytes)) {
            *failure = device.errorString();
            return false;
        }
    }
    return true;
}

}  // namespace platform::detail
