#pragma once

// The write functions of the image destination's own encoders (the Qt writers are in
// ImageDestination.cpp), one source per format. Each takes any picture format, writes
// colours not premultiplied, and fails with a reason instead of writing a damaged file.

#include <Platform/Graphics/ImageDestination.h>

namespace platform::detail {

// 32-bit BMP with a BITMAPV4HEADER: BI_BITFIELDS with an alpha mask, sRGB, bottom-up
// rows, the resolution in pixels per metre.
bool writeBMP(const QImage& image, const ImageDestination::Properties& properties, QIODevice& device,
              QString* failure);
// GIF89a through giflib: at most 255 colours (PaletteQuantizer) and one transparent
// index for the pixels under half alpha. GIF has no resolution field: none is written.
bool writeGIF(const QImage& image, const ImageDestination::Properties& properties, QIODevice& device,
              QString* failure);
// JPEG 2000 (.jp2) through OpenJPEG: red, green, blue and an opacity channel marked in
// the cdef box; quality 1 (or none) reversible and lossless, lower qualities lossy; the
// resolution in a capture resolution box.
bool writeJPEG2000(const QImage& image, const ImageDestination::Properties& properties, QIODevice& device,
                   QString* failure);

// The resolution a writer records: the given one, or 72 dpi when it is absent or not
// positive.
double writtenDPI(const std::optional<double>& dpi);

}  // namespace platform::detail
