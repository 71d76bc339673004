#pragma once

// The class-wide shading gradients of the cells and views, filled into platform paths
// at an angle (set on the shared gradient before each use).

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/UI/Drawing/BezierPath.h>

#include <memory>
#include <utility>
#include <vector>

namespace ZVAppKit::detail {

// Stops of white (true) or black with their alphas, at their locations.
struct ShadeStop {
    bool white;
    double alpha;
    double location;
};
std::shared_ptr<ZVGradient> makeShading(const std::vector<ShadeStop>& stops);

void fillPath(ZVGradient& gradient, const platform::BezierPath& path, float angle);
// Fills the path with a colour (the colour's own alpha).
void fillPath(const platform::BezierPath& path, const platform::Color& color);

}  // namespace ZVAppKit::detail
