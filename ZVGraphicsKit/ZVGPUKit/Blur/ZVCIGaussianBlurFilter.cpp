/*
 * Renders the input through the filter's program twice, the second pass reading the first one's
 * result, and rewrites one shared "direction" value in between.
 */
#include <ZVGraphicsKit/ZVGPUKit/Blur/ZVCIGaussianBlurFilter.h>

#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>

const platform::ClassInfo& ZVCIGaussianBlurFilter::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVCIGaussianBlurFilter, ZVGPUFilter>("ZVCIGaussianBlurFilter").build();
    return info;
}

void ZVCIGaussianBlurFilter::initialize()
{
    registerFilterName(
        QStringLiteral("CIGaussianBlur"),
        [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return initWithName<ZVCIGaussianBlurFilter>(name); },
        {});
}

std::shared_ptr<ZVGPUImage> ZVCIGaussianBlurFilter::outputImage()
{
    const std::shared_ptr<ZVGPUImage> input = inputImage();
    const float radius = valueForKey(u"inputRadius").toFloat();
    // Zero and negative radii end here too, and the caller gets the same image object, not a copy.
    if (radius < 0.5f)
        return input;

    const platform::Size size = input ? input->textureSize() : platform::Size(0, 0);
    // One texel as a fraction of the side: 200 pixels give 1 / 200 = 0.005. A zero side, as with a
    // null input, gives 0 and avoids the division.
    auto step = [](double pixels) { return pixels > 0 ? float(1.0 / pixels) : 0.0f; };
    setValueForKey(platform::Value(ZVGPUVector::vectorWithArray({platform::Value(step(size.width)), platform::Value(0.0f)})), u"direction");
    const std::shared_ptr<ZVGPUImage> horizontal = _renderImage(input, program(), parameters(), nullptr, 1.0f);
    // Set only after the first pass, because both passes take their direction from this one key.
    setValueForKey(platform::Value(ZVGPUVector::vectorWithArray({platform::Value(0.0f), platform::Value(step(size.height))})), u"direction");
    return _renderImage(horizontal, program(), parameters(), nullptr, 1.0f);
}
