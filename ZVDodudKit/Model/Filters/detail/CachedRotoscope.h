#pragma once

// What the rotoscope-based presets share: a new "CIRotoscope" filter run once on a
// picture, and the halftone's dot width.

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

#include <memory>

class ZVGPUImage;

namespace ZVDodudModel::detail {

// A new "CIRotoscope" filter given the input picture, then its defaults, then the type
// (0 colours and lines, 1 lines only); null when the filter cannot be made.
std::shared_ptr<ZVGPUFilter> newRotoscope(const std::shared_ptr<ZVGPUImage>& input, int type);
// The rotoscope of the picture with the colours and lines (null without a picture).
std::shared_ptr<ZVGPUImage> rotoscopeOf(const std::shared_ptr<ZVGPUImage>& input);
// The halftone's "dotWidth" for the preset's dot size at the resolution, in single
// precision: the dot size halved, scaled by dpi / 72.
float halftoneDotWidth(const ZVGPUFilter& preset);
// Runs a new "CIHalftone" filter with the level and dot width over the picture
// (optionally after its defaults); null when either is missing.
std::shared_ptr<ZVGPUImage> halftoneOf(const std::shared_ptr<ZVGPUImage>& input, float level, float dotWidth,
                                       bool withDefaults);

}  // namespace ZVDodudModel::detail
