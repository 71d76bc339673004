#pragma once

// The interface files of the gradient panel and of the colour and gradient palettes:
// "ZVGradientPanel", "GradientsPalette", "ZVGradientComboPalette" and
// "ZVColorPaletteController".

namespace ZVAppKit {

void registerGradientInterfaces();

}  // namespace ZVAppKit
