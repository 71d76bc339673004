#pragma once

// "CISharpenLuminance": sharpens the luminance only, against a blur of fixed radius 2
// ("inputRadius" is not used for it); its own program gets the unblurred picture on
// "sampler2d" and the blurred one on "blurredSampler".

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

class ZVCISharpenLuminanceFilter : public ZVGPUFilter {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Registers the class under "CISharpenLuminance" (the kit's start-up calls it).
    static void initialize();

    std::shared_ptr<ZVGPUImage> outputImage() override;
};
