#pragma once

// The bezel of the kit's wells (colour wells, gradient wells, the halftone preview):
// an outer rect with a shading that depends on whether the window is main, an inner
// rect with the well's content, frames, and a white veil over a disabled well.

#include <Platform/Core/Geometry.h>

#include <memory>

class QWidget;
class ZVGradient;

namespace ZVAppKit::detail {

// The bounds inset by 1, moved by (0.5, 0.5).
platform::Rect wellOuterRect(const platform::Rect& bounds);
// The bounds inset by 3, moved by (0.5, 0.5).
platform::Rect wellInnerRect(const platform::Rect& bounds);
// Whether the view's window is the main window.
bool wellWindowIsMain(const QWidget& view);

// Linear B0B0B0 to AAAAAA at 90 degrees (main window) and F3F3F3 to CBCBCB at -90.
std::shared_ptr<ZVGradient> makeWellShadingDark();
std::shared_ptr<ZVGradient> makeWellShadingLight();

// Inner frame in white 0.6, the veil of a disabled well, the outer frame in white 0.4
// (main window) or 0.6.
void drawWellFrames(const platform::Rect& bounds, bool enabled, bool windowIsMain);

}  // namespace ZVAppKit::detail
