#pragma once

// Where a pop-up palette goes beside a rectangle, in screen coordinates (points, y up).
// The screen's visible frame is passed in, so the rule is the same on every machine
// and in tests.

#include <Platform/Core/Geometry.h>

#include <vector>

namespace ZVAppKit {

// The origin of a window of the size next to `target`: hanging under it (its top 2
// above the target's bottom edge, its left edge 2 right of the target's); above it
// instead when it would reach below the visible frame and fits above; moved right by
// the target's width when it would start left of the visible frame, or left so that
// its right edge lies 4 right of the target's when it would end right of it.
platform::Point windowOriginNextToRect(const platform::Rect& target, platform::Size windowSize,
                                       const platform::Rect& visibleFrame);

// A restored window frame that meets none of the visible frames (a screen that is gone,
// a smaller desktop) moved onto the first of them, as close to where it was as fits;
// a frame that meets one of them, or no screens at all, unchanged. The size stays.
platform::Rect windowFrameOnScreens(const platform::Rect& frame, const std::vector<platform::Rect>& visibleFrames);

}  // namespace ZVAppKit
