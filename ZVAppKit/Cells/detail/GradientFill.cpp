/*
 * Builds gradients from white and black stops, and fills paths with a gradient or a plain colour.
 */
#include <ZVAppKit/Cells/detail/GradientFill.h>

#include <Platform/UI/Drawing/ColorDrawing.h>

namespace ZVAppKit::detail {

std::shared_ptr<ZVGradient> makeShading(const std::vector<ShadeStop>& stops)
{
    std::vector<std::pair<platform::Color, double>> colours;
    // The stop {true, 0.2, 0} becomes white at alpha 0.2 at location 0.
    for (const ShadeStop& s : stops)
        colours.emplace_back(platform::Color::colorWithCalibratedWhite(s.white ? 1.0 : 0.0, s.alpha), s.location);
    return ZVGradient::gradientWithColorsAndLocations(colours);
}

void fillPath(ZVGradient& gradient, const platform::BezierPath& path, float angle)
{
    // An empty path has no area to fill and no useful bounds to hand on.
    if (path.isEmpty())
        return;
    gradient.setAngle(angle);
    gradient.fillPlatformPath(path.path(), path.windingRule(), path.bounds());
}

void fillPath(const platform::BezierPath& path, const platform::Color& color)
{
    // The colour remains the current fill colour after the call.
    platform::setFillColor(color);
    path.fill();
}

}  // namespace ZVAppKit::detail
