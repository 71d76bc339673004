#pragma once

// The window addition that places pop-up palettes and floating windows.

#include <Platform/Core/Geometry.h>

namespace platform {
class Window;
}

namespace ZVAppKit {

// The point (window coordinates: y up from the frame's bottom left) on the screen;
// (0, 0) for no window.
platform::Point zvConvertBaseToScreen(const platform::Window* window, platform::Point point);

}  // namespace ZVAppKit
