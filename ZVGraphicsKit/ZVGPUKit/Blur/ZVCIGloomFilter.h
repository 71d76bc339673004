#pragma once

// "CIGloom": dulls the highlights. The input is blurred with "inputRadius" (a radius
// below 0.5 leaves it as it is) and its own program gets the unblurred picture on
// "sampler2d" and the blurred one on "blurredSampler".

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

class ZVCIGloomFilter : public ZVGPUFilter {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Registers the class under "CIGloom" (the kit's start-up calls it).
    static void initialize();

    std::shared_ptr<ZVGPUImage> outputImage() override;
};
