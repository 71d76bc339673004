/*
 * Chooses between a blurred copy and the plain input as the second picture, then runs this
 * filter's own program over both.
 */
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIUnsharpMaskFilter.h>

#include <ZVGraphicsKit/ZVGPUKit/Blur/detail/BlurredPass.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

const platform::ClassInfo& ZVCIUnsharpMaskFilter::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVCIUnsharpMaskFilter, ZVGPUFilter>("ZVCIUnsharpMaskFilter").build();
    return info;
}

void ZVCIUnsharpMaskFilter::initialize()
{
    registerFilterName(
        QStringLiteral("CIUnsharpMask"),
        [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return initWithName<ZVCIUnsharpMaskFilter>(name); }, {});
}

std::shared_ptr<ZVGPUImage> ZVCIUnsharpMaskFilter::outputImage()
{
    const std::shared_ptr<ZVGPUImage> input = inputImage();
    const float radius = valueForKey(u"inputRadius").toFloat();
    // A radius of 0 makes no blur filter at all. One of 0.3 does make it, but that filter returns
    // the input below 0.5, so the result is the same.
    const std::shared_ptr<ZVGPUImage> blurred = radius > 0 ? zvgpu::blurredInput(input, radius) : input;
    return zvgpu::renderWithBlurred(*this, blurred);
}
