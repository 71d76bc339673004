#pragma once

// Reduces a picture to at most 256 colours for an indexed format such as GIF.
//
// A picture with no more distinct colours than the palette holds keeps them exactly
// (flat line art, lettering and tints stay true). Otherwise a median cut over a
// histogram of 32 levels per channel picks the palette: each time the box of colours
// with the largest squared error is split along its widest channel at the median of its
// pixels, and each palette entry is the mean of the real colours of its box, so a box
// of pure white stays 255, 255, 255. There is no dithering.
//
// Pixels whose alpha is below a threshold do not count as colours: they all take one
// extra index, the transparent one.

#include <QImage>

#include <vector>

namespace platform::detail {

class PaletteQuantizer {
public:
    struct Result {
        std::vector<QRgb> palette;       // opaque colours; the transparent index comes after them
        std::vector<uchar> indices;      // one per pixel, rows top to bottom, no padding
        int transparentIndex = -1;       // -1 when no pixel is transparent
    };

    // `image` is Format_ARGB32 (not premultiplied); `maxColors` 2 to 256 counts the
    // transparent index when there is one.
    static Result quantize(const QImage& image, int maxColors, int alphaThreshold);
};

}  // namespace platform::detail
