/*
 * Converts a window point to the screen by sending a rectangle of no size through the window's own
 * conversion.
 */
#include <ZVAppKit/Additions/NSWindow+ZVAdditions.h>

#include <Platform/UI/Windows/Window.h>

namespace ZVAppKit {

platform::Point zvConvertBaseToScreen(const platform::Window* window, platform::Point point)
{
    if (!window)
        return platform::Point();
    return window->convertRectToScreen(platform::Rect(point, platform::Size())).origin;
}

}  // namespace ZVAppKit
