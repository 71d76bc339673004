/*
 * Extracts resolution and orientation from the headers of JPEG, PNG, TIFF and BMP files without
 * decoding pixels. ImageHeader::read rewinds the device and picks a parser by format name. The
 * TIFF parser works through a ReadAt function instead of a device, so it serves both a TIFF file
 * and the EXIF block held in a JPEG segment. Damaged or short input raises no error: a parser
 * stops and returns what it has found so far. Resolutions stored per metre or per centimetre pass
 * through dpiFromDotsPerMetre, and setResolution keeps the two axes set together or not at all.
 */
#include <Platform/Graphics/ImageHeader.h>

#include <QIODevice>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

namespace platform {

namespace {

constexpr double kMetresPerInch = 0.0254;
// These caps bound the work on damaged files. A JPEG or PNG scan that reaches its cap keeps what
// it has found, while a TIFF directory claiming more entries than its cap is ignored as a whole.
constexpr int kMaxJPEGSegments = 256;
constexpr int kMaxPNGChunks = 1024;
constexpr int kMaxTIFFEntries = 4096;

// Reads `length` bytes at `offset`; fewer (or none) at the end or on failure.
using ReadAt = std::function<QByteArray(qint64 offset, qint64 length)>;

// The caller must have checked that the bytes exist, and at most 4 fit the result. Bytes 01 2C
// give 300. The cast to an unsigned byte matters where char is signed: 0xFF would otherwise extend
// to 32 set bits and overwrite the higher digits.
std::uint32_t bigEndian(const QByteArray& b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}

// Same preconditions as bigEndian, but walks from the last byte down, so 2C 01 gives 300.
std::uint32_t littleEndian(const QByteArray& b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}

void setResolution(ImageHeader& header, double x, double y)
{
    // One bad axis rejects both, and whatever the header held before stays.
    if (std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0) {
        header.dpiWidth = x;
        header.dpiHeight = y;
    }
}

// The first directory of a TIFF structure (a TIFF file, or the EXIF block of a JPEG).
struct TIFFTags {
    std::optional<double> xResolution, yResolution;
    int resolutionUnit = 2;   // inches unless the file says otherwise
    int orientation = 0;
};

// Checks the byte-order mark and the number 42, then follows the offset at byte 4 to the first
// directory. Offsets count from the start of the TIFF structure, which is why reading goes through
// readAt. An unusable header gives the defaults: no resolution, orientation 0.
TIFFTags readTIFFTags(const ReadAt& readAt)
{
    TIFFTags tags;
    const QByteArray head = readAt(0, 8);
    if (head.size() < 8)
        return tags;
    bool little;
    if (head.startsWith("II"))
        little = true;
    else if (head.startsWith("MM"))
        little = false;
    else
        return tags;
    auto number = [little](const QByteArray& b, qsizetype at, int bytes) {
        return little ? littleEndian(b, at, bytes) : bigEndian(b, at, bytes);
    };
    if (number(head, 2, 2) != 42)
        return tags;
    const qint64 directory = number(head, 4, 4);
    const QByteArray countBytes = readAt(directory, 2);
    if (countBytes.size() < 2)
        return tags;
    const int count = int(number(countBytes, 0, 2));
    if (count > kMaxTIFFEntries)
        return tags;
    // An entry takes 12 bytes: tag (2), type (2), count (4), then a value or its offset (4). Three
    // entries need 36 bytes; if fewer arrive, the loop below handles the complete ones and drops
    // the remainder.
    const QByteArray entries = readAt(directory + 2, qint64(count) * 12);
    auto rational = [&](qsizetype entry) -> std::optional<double> {
        constexpr int kRational = 5;
        if (number(entries, entry + 2, 2) != kRational || number(entries, entry + 4, 4) < 1)
            return std::nullopt;
        // A rational is two 4-byte numbers and does not fit the value field, so the field holds an
        // offset to them. 720000 over 10000 reads as 72; a zero denominator counts as no
        // resolution.
        const QByteArray value = readAt(number(entries, entry + 8, 4), 8);
        if (value.size() < 8 || number(value, 4, 4) == 0)
            return std::nullopt;
        return double(number(value, 0, 4)) / double(number(value, 4, 4));
    };
    // A SHORT value sits in the first two bytes of the value field.
    auto shortValue = [&](qsizetype entry) { return int(number(entries, entry + 8, 2)); };
    for (qsizetype e = 0; e + 12 <= entries.size(); e += 12) {
        switch (number(entries, e, 2)) {
        case 0x011A: tags.xResolution = rational(e); break;
        case 0x011B: tags.yResolution = rational(e); break;
        case 0x0128: tags.resolutionUnit = shortValue(e); break;
        case 0x0112: {
            const int o = shortValue(e);
            tags.orientation = (o >= 1 && o <= 8) ? o : 0;
            break;
        }
        default: break;
        }
    }
    return tags;
}

void applyTIFFTags(ImageHeader& header, const TIFFTags& tags)
{
    // Orientation is taken even when the resolution is missing or has an unusable unit.
    header.orientation = tags.orientation;
    if (!tags.xResolution || !tags.yResolution)
        return;
    // Unit 2 is the inch and 3 the centimetre: 118.11 per centimetre is 11811 per metre, hence 300
    // dpi. Other units give no physical size, so the resolution stays empty.
    if (tags.resolutionUnit == 2)
        setResolution(header, *tags.xResolution, *tags.yResolution);
    else if (tags.resolutionUnit == 3)
        setResolution(header, dpiFromDotsPerMetre(*tags.xResolution * 100), dpiFromDotsPerMetre(*tags.yResolution * 100));
}

// The returned function keeps a reference to the device, so it must not outlive it. Each call
// moves the device's position.
ReadAt deviceReader(QIODevice& device)
{
    return [&device](qint64 offset, qint64 length) -> QByteArray {
        if (offset < 0 || length < 0 || !device.seek(offset))
            return {};
        return device.read(length);
    };
}

// Walks the marker segments from the start of the file up to the image data, collecting the JFIF
// density and the first EXIF block.
ImageHeader readJPEG(QIODevice& device)
{
    ImageHeader header;
    std::optional<TIFFTags> exif;
    if (device.read(2) != QByteArrayLiteral("\xFF\xD8"))
        return header;
    for (int segment = 0; segment < kMaxJPEGSegments; ++segment) {
        char c = 0;
        if (!device.getChar(&c) || std::uint8_t(c) != 0xFF)
            break;
        while (device.getChar(&c) && std::uint8_t(c) == 0xFF) {   // fill bytes
        }
        const std::uint8_t marker = std::uint8_t(c);
        if (marker == 0xD9 || marker == 0xDA)   // end of image, start of scan
            break;
        // These markers stand alone, with no length after them; reading one would put the walk out
        // of step.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const QByteArray lengthBytes = device.read(2);
        if (lengthBytes.size() < 2)
            break;
        const qint64 length = bigEndian(lengthBytes, 0, 2);
        // The length counts its own two bytes, so 16 means 14 bytes of payload, and a value below
        // 2 would ask for a negative number.
        if (length < 2)
            break;
        const QByteArray payload = device.read(length - 2);
        if (payload.size() < length - 2)
            break;
        if (marker == 0xE0 && payload.size() >= 12 && payload.startsWith(QByteArrayLiteral("JFIF\0"))) {
            // After the 5-byte identifier and 2-byte version come the unit at 7 and the densities
            // at 8 and 10. Unit 0 states just an aspect ratio and sets nothing.
            const int units = std::uint8_t(payload[7]);
            const double x = bigEndian(payload, 8, 2), y = bigEndian(payload, 10, 2);
            if (units == 1)
                setResolution(header, x, y);
            else if (units == 2)
                setResolution(header, dpiFromDotsPerMetre(x * 100), dpiFromDotsPerMetre(y * 100));
        } else if (marker == 0xE1 && !exif && payload.startsWith(QByteArrayLiteral("Exif\0\0"))) {
            // EXIF offsets count from the byte after the 6-byte identifier, so that is cut off
            // first.
            const QByteArray tiff = payload.mid(6);
            exif = readTIFFTags([&tiff](qint64 offset, qint64 length) {
                return (offset < 0 || offset > tiff.size()) ? QByteArray() : tiff.mid(offset, length);
            });
        }
    }
    if (exif) {
        // JFIF density wins over the EXIF resolution when it has units.
        const auto jfif = std::pair(header.dpiWidth, header.dpiHeight);
        // This may overwrite the JFIF values, so they were saved above and are put back below. The
        // orientation still comes from EXIF. Testing the width is enough, since both axes are set
        // together.
        applyTIFFTags(header, *exif);
        if (jfif.first) {
            header.dpiWidth = jfif.first;
            header.dpiHeight = jfif.second;
        }
    }
    return header;
}

ImageHeader readPNG(QIODevice& device)
{
    ImageHeader header;
    if (device.read(8) != QByteArrayLiteral("\x89PNG\r\n\x1A\n"))
        return header;
    for (int chunk = 0; chunk < kMaxPNGChunks; ++chunk) {
        const QByteArray head = device.read(8);
        if (head.size() < 8)
            break;
        const qint64 length = bigEndian(head, 0, 4);
        const QByteArray type = head.mid(4, 4);
        // The pHYs chunk has to precede the image data, so there is nothing more to look for.
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "pHYs" && length == 9) {
            const QByteArray data = device.read(9);
            if (data.size() == 9 && data[8] == 1)   // unit: the metre
                setResolution(header, dpiFromDotsPerMetre(bigEndian(data, 0, 4)),
                              dpiFromDotsPerMetre(bigEndian(data, 4, 4)));
            break;
        }
        // The 8-byte head is already consumed, so the next chunk starts after the data and a
        // 4-byte CRC.
        if (!device.seek(device.pos() + length + 4))   // data and CRC
            break;
    }
    return header;
}

ImageHeader readBMP(QIODevice& device)
{
    ImageHeader header;
    const QByteArray head = device.read(46);
    // The size field at 14 must be at least 40: the older, shorter header has no resolution fields
    // at 38 and 42.
    if (head.size() < 46 || !head.startsWith("BM") || littleEndian(head, 14, 4) < 40)
        return header;
    const auto x = std::int32_t(littleEndian(head, 38, 4)), y = std::int32_t(littleEndian(head, 42, 4));
    if (x > 0 && y > 0)
        setResolution(header, dpiFromDotsPerMetre(x), dpiFromDotsPerMetre(y));
    return header;
}

}  // namespace

ImageHeader ImageHeader::read(QIODevice& device, const QByteArray& format)
{
    ImageHeader header;
    // The parsers need to start at byte 0 and some of them seek, so a closed or sequential device
    // yields an empty header.
    if (!device.isOpen() || device.isSequential() || !device.seek(0))
        return header;
    const QByteArray f = format.toLower();
    if (f == "jpeg" || f == "jpg")
        header = readJPEG(device);
    else if (f == "png")
        header = readPNG(device);
    else if (f == "tiff" || f == "tif")
        applyTIFFTags(header, readTIFFTags(deviceReader(device)));
    else if (f == "bmp")
        header = readBMP(device);
    device.seek(0);
    return header;
}

double dpiFromDotsPerMetre(double dotsPerMetre)
{
    const double exact = dotsPerMetre * kMetresPerInch;
    // A stored whole number of dots per metre stands for every resolution within half a
    // dot per metre of it.
    const double tolerance = kMetresPerInch / 2;
    // Tries whole numbers, then tenths, then hundredths. 3780 dots per metre are 96.012 dpi,
    // within 0.0127 of 96, so 96 is returned; 11800 are 299.72, too far from 300 and from 299.7,
    // so the hundredths stand. NaN and infinity fail every comparison and reach the last return,
    // and setResolution then turns them away.
    for (double scale : {1.0, 10.0, 100.0}) {
        const double candidate = std::round(exact * scale) / scale;
        if (std::fabs(candidate - exact) <= tolerance)
            return candidate;
    }
    return exact;
}

int dotsPerMetreFromDPI(double dpi)
{
    const double dpm = dpi / kMetresPerInch;
    // Written as a negation so that NaN also gives 0.
    if (!(dpm > 0))
        return 0;
    // Converting a number beyond the range of int is undefined, hence the cap. 96 dpi is 3779.5
    // and rounds to 3780.
    return dpm >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(std::lround(dpm));
}

}  // namespace platform
