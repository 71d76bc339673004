#pragma once

// Glyph coverage masks for bitmap targets. Filling every glyph's outline again on each
// paint costs some microseconds a glyph; a screenful of text is thousands of glyphs. A
// mask is the glyph's outline filled by cairo once, at the device scale and at a
// quarter-pixel position, and then only copied into place.
//
// Masks are keyed by the font (its size included), the glyph, the device scale of each
// axis, the quarter-pixel phase of the glyph's origin on each axis, antialiasing and the
// flattening tolerance. The outline is the caller's (the text system's cached outlines),
// so a mask holds exactly the shape an outline fill would draw, placed within an eighth
// of a pixel.
//
// Each thread keeps its own cache (Qt's font engines belong to a thread); a cache that
// grows beyond a bound is emptied.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/Path.h>

#include <QRawFont>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class GlyphMaskCache {
public:
    // A glyph's coverage: `width` × `height` bytes, rows one after the other, its top
    // left pixel `left`, `top` device pixels from the pixel that holds the glyph's origin.
    struct Mask {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };

    // Where masks of one font at one device scale and drawing quality are kept.
    struct Face;
    // The face of the font at device scales `sx`, `sy` (device units per glyph unit, the
    // sign flipping the axis); looked up once per run of glyphs.
    static Face& face(const QRawFont& font, double sx, double sy, bool antialias, double tolerance);

    // The mask of `glyph` whose origin falls at the fractional device position given in
    // quarter pixels (0 to 3 on each axis); `outline` gives the glyph's outline in glyph
    // space when it must be made.
    static const Mask& mask(Face& face, std::uint32_t glyph, int quarterX, int quarterY,
                            const std::function<const Path&(std::uint32_t)>& outline);

    // Splits a device coordinate into the pixel that holds it and a quarter-pixel phase.
    static void split(double device, int& pixel, int& quarter);

    // The calling thread's cache.
    static std::size_t cachedMaskCount();
    static void clear();
    static constexpr std::size_t MaximumCachedBytes = 16u << 20;
};

}  // namespace platform
