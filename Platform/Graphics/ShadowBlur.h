#pragma once

// Blurs an 8-bit alpha mask in place, as a shadow's blur radius asks: three box blurs
// in each direction, which come within a few percent of a Gaussian of standard
// deviation radius / 2 at a cost independent of the radius.

#include <cstdint>

namespace platform {

class ShadowBlur {
public:
    // The margin (in pixels) a mask needs around its content so the blur is not cut.
    static int margin(double radiusInPixels);
    static void blurAlpha(std::uint8_t* pixels, int width, int height, int stride, double radiusInPixels);
};

}  // namespace platform
