#pragma once

// A colour in device RGB with alpha, components 0 to 1, not premultiplied. The colour
// kit adds colour spaces on top of it; the drawing context only ever sees device RGB.

#include <algorithm>
#include <cmath>

namespace platform {

struct RGBAColor {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    constexpr RGBAColor() = default;
    constexpr RGBAColor(double red, double green, double blue, double alpha = 1)
        : r(red), g(green), b(blue), a(alpha) {}

    static constexpr RGBAColor black() { return {0, 0, 0, 1}; }
    static constexpr RGBAColor white() { return {1, 1, 1, 1}; }
    static constexpr RGBAColor clear() { return {0, 0, 0, 0}; }

    // Components limited to 0..1; a NaN component reads as 0, so a bad colour can never
    // put the cairo context into an error state.
    RGBAColor clamped() const { return {clampComponent(r), clampComponent(g), clampComponent(b), clampComponent(a)}; }
    RGBAColor withAlpha(double alpha) const { return {r, g, b, alpha}; }

    friend constexpr bool operator==(const RGBAColor&, const RGBAColor&) = default;

private:
    static double clampComponent(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
};

}  // namespace platform
