/*
 * Hands the input and "inputRadius" to the shared blur helper, then runs this filter's own program
 * over the input with that blurred picture beside it.
 */
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIGloomFilter.h>

#include <ZVGraphicsKit/ZVGPUKit/Blur/detail/BlurredPass.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

const platform::ClassInfo& ZVCIGloomFilter::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVCIGloomFilter, ZVGPUFilter>("ZVCIGloomFilter").build();
    return info;
}

void ZVCIGloomFilter::initialize()
{
    registerFilterName(
        QStringLiteral("CIGloom"),
        [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return initWithName<ZVCIGloomFilter>(name); }, {});
}

std::shared_ptr<ZVGPUImage> ZVCIGloomFilter::outputImage()
{
    const std::shared_ptr<ZVGPUImage> input = inputImage();
    const std::shared_ptr<ZVGPUImage> blurred = zvgpu::blurredInput(input, valueForKey(u"inputRadius").toFloat());
    // Only the blurred picture is passed, as the helper fetches the unblurred one from this
    // filter's inputImage().
    return zvgpu::renderWithBlurred(*this, blurred);
}
