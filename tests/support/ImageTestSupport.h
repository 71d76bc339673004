#pragma once

// Fixtures for the picture tests: pictures written by the test, JPEG files with an EXIF
// block, hand-made headers, peer tools, and drawing a picture into a bitmap.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ZVImage;

namespace imagetest {

// One entry of a little-endian TIFF directory: a SHORT value, or a RATIONAL.
struct TIFFTag {
    std::uint16_t tag;
    std::uint32_t numerator;
    std::uint32_t denominator = 0;   // 0: a SHORT
};
// "II", 42, the directory at 8 with the tags, their rationals after it.
QByteArray tiffDirectory(const std::vector<TIFFTag>& tags);
// A JPEG segment: 0xFF, the marker, the length and the payload.
QByteArray jpegSegment(std::uint8_t marker, const QByteArray& payload);
// A JFIF APP0 payload with density units (0 none, 1 inch, 2 cm) and densities.
QByteArray jfifPayload(int units, int x, int y);

// Encodes the picture with Qt at the resolution (and, for TIFF, the orientation tag,
// which leaves the pixels as they are).
QByteArray encode(const QImage& image, const char* format, double dpi,
                  QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone);
// A JPEG of the picture with an EXIF block holding the orientation.
QByteArray jpegWithOrientation(const QImage& image, int orientation, double dpi);

// The stored (raw) pixels whose EXIF orientation shows `upright`.
QImage storedForOrientation(const QImage& upright, int orientation);
// A TIFF file of those pixels whose orientation tag (1 to 8) shows `upright`.
QByteArray orientedTIFF(const QImage& upright, int orientation);

// A picture of four coloured quadrants, opaque, w × h pixels.
QImage quadrants(int w, int h);

// Draws the picture into (0, 0, size) of a new transparent bitmap of that size and
// answers a copy of the pixels.
QImage render(ZVImage& image, platform::Size size, const platform::ValueMap& options = {});

}  // namespace imagetest
