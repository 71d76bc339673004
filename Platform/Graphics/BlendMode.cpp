/*
 * Turns stored blend numbers into modes and modes into cairo operators, and composes plus darker
 * on raw pixels. The number is range-checked before it becomes a mode. The operator lookup and the
 * pixel routine are independent: a caller picks the routine for plus darker where it has both
 * pixel buffers, and the operator otherwise.
 */
#include <Platform/Graphics/BlendMode.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace platform {

std::optional<BlendMode> blendModeFromNumber(int number)
{
    // The enumerators run from 0 to 27 without gaps, so this range check is enough to make the
    // cast yield a named mode.
    if (number < 0 || number > 27)
        return std::nullopt;
    return static_cast<BlendMode>(number);
}

cairo_operator_t cairoOperatorForBlendMode(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR: return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusDarker: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    }
    // Reached only by a value that is not an enumerator, such as one cast from an unchecked
    // number.
    return CAIRO_OPERATOR_OVER;
}

bool isUnboundedOperator(cairo_operator_t op)
{
    // Clear and source are left out because cairo confines those two to the drawn shape.
    return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN
        || op == CAIRO_OPERATOR_DEST_ATOP;
}

// Strides are in bytes and may exceed 4 * width. Alpha is the top byte of each native-endian word.
void composePlusDarker(const std::uint8_t* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                       int width, int height)
{
    for (int y = 0; y < height; ++y) {
        // Widened before multiplying, so a large buffer does not overflow int.
        const std::uint8_t* s = source + std::ptrdiff_t(y) * sourceStride;
        std::uint8_t* d = destination + std::ptrdiff_t(y) * destinationStride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t sp, dp;
            // memcpy reads the word without requiring the byte pointer to be aligned.
            std::memcpy(&sp, s + 4 * x, 4);
            const int sa = int(sp >> 24);
            // With source alpha and colour at 0 the formula gives back the destination, so
            // skipping the pixel changes nothing.
            if (sa == 0)
                continue;
            std::memcpy(&dp, d + 4 * x, 4);
            const int da = int(dp >> 24);
            const int alpha = std::min(255, sa + da);
            std::uint32_t out = std::uint32_t(alpha) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const int sc = int((sp >> shift) & 0xff);
                const int dc = int((dp >> shift) & 0xff);
                // Adds up how far each colour falls short of its alpha. For opaque pixels with 200
                // over 100 this is 255 - 55 - 155 = 45; a white source, 255, leaves the 100 as it
                // is.
                const int c = std::max(0, alpha - (sa - sc) - (da - dc));
                // A component larger than its own alpha would push the result above alpha; the cap
                // keeps the output validly premultiplied.
                out |= std::uint32_t(std::min(c, alpha)) << shift;
            }
            std::memcpy(d + 4 * x, &out, 4);
        }
    }
}

}  // namespace platform
