#pragma once

// "CIGaussianBlur": a Gaussian blur of standard deviation "inputRadius" (pixels) in two
// passes of its own program, horizontal then vertical. Each pass gets "direction", one
// texel of the input texture along the pass, in texture coordinates. A radius below 0.5
// gives the input picture itself.

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

class ZVCIGaussianBlurFilter : public ZVGPUFilter {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Registers the class under "CIGaussianBlur" (the kit's start-up calls it).
    static void initialize();

    std::shared_ptr<ZVGPUImage> outputImage() override;
};
