#pragma once

// What a picture file's header says about its resolution and orientation, read without
// decoding any pixels: JFIF density and EXIF tags of JPEG files, the first directory of
// TIFF files, the pHYs chunk of PNG files and the pixels-per-metre fields of BMP files.
// Other formats report neither.

#include <QByteArray>

#include <optional>

class QIODevice;

namespace platform {

struct ImageHeader {
    // Dots per inch, both or neither.
    std::optional<double> dpiWidth;
    std::optional<double> dpiHeight;
    // The EXIF orientation 1 to 8; 0 when the file has none (or an invalid one).
    int orientation = 0;

    // Reads from the start of a seekable device; `format` is the Qt format name.
    static ImageHeader read(QIODevice& device, const QByteArray& format);
};

// Dots per inch for a resolution stored in whole dots per metre (PNG, BMP) or derived
// from centimetres: the simplest number with at most two decimals that the stored value
// stands for, so that 11811 dots per metre read as 300 dpi and 2835 as 72 dpi.
double dpiFromDotsPerMetre(double dotsPerMetre);

// The whole dots per metre that a writer stores for a resolution; 0 for a resolution
// that is not positive.
int dotsPerMetreFromDPI(double dpi);

}  // namespace platform
