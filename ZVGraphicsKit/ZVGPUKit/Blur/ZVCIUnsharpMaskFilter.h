#pragma once

// "CIUnsharpMask": sharpens against a blurred copy. The input is blurred with
// "inputRadius" only when it is positive (else the "blurred" picture is the input
// itself); its own program gets the unblurred picture on "sampler2d" and the blurred
// one on "blurredSampler".

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

class ZVCIUnsharpMaskFilter : public ZVGPUFilter {
public:
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Registers the class under "CIUnsharpMask" (the kit's start-up calls it).
    static void initialize();

    std::shared_ptr<ZVGPUImage> outputImage() override;
};
