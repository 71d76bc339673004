/*
 * Blurs the input by a constant amount through the shared helper, then lets this filter's own
 * program combine the input with the result.
 */
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCISharpenLuminanceFilter.h>

#include <ZVGraphicsKit/ZVGPUKit/Blur/detail/BlurredPass.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

const platform::ClassInfo& ZVCISharpenLuminanceFilter::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVCISharpenLuminanceFilter, ZVGPUFilter>("ZVCISharpenLuminanceFilter").build();
    return info;
}

void ZVCISharpenLuminanceFilter::initialize()
{
    registerFilterName(
        QStringLiteral("CISharpenLuminance"),
        [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return initWithName<ZVCISharpenLuminanceFilter>(name); }, {});
}

std::shared_ptr<ZVGPUImage> ZVCISharpenLuminanceFilter::outputImage()
{
    const std::shared_ptr<ZVGPUImage> blurred = zvgpu::blurredInput(inputImage(), 2.0f);
    // A null blurred picture is passed on as it is: the pass still runs, with no texture on unit
    // 1.
    return zvgpu::renderWithBlurred(*this, blurred);
}
