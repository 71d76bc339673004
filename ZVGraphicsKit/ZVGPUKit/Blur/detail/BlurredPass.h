#pragma once

// What gloom, unsharp mask and sharpen luminance share: a Gaussian blur of the input
// ("CIGaussianBlur", so the registered blur class), and the filter's own pass over the
// unblurred input with the blurred picture as a second texture ("blurredSampler", unit 1).

#include <memory>

class ZVGPUFilter;
class ZVGPUImage;

namespace zvgpu {

// The input blurred with the radius by a new "CIGaussianBlur" filter after its defaults
// (a radius below 0.5 gives the input itself); null when the blur filter cannot be made.
std::shared_ptr<ZVGPUImage> blurredInput(const std::shared_ptr<ZVGPUImage>& input, float radius);

// The filter's pass over its input with `blurred` bound to unit 1 for "blurredSampler"
// (nothing bound there when it is null). Units 1 and 0 have no texture afterwards and
// unit 0 is active.
std::shared_ptr<ZVGPUImage> renderWithBlurred(ZVGPUFilter& filter, const std::shared_ptr<ZVGPUImage>& blurred);

}  // namespace zvgpu
