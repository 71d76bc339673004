/*
 * Builds the rotoscope and halftone filters by name for the presets, with a new filter for each
 * run so that no filter state is shared between them.
 */
#include <ZVDodudKit/Model/Filters/detail/CachedRotoscope.h>

#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

using platform::Value;

namespace ZVDodudModel::detail {

std::shared_ptr<ZVGPUFilter> newRotoscope(const std::shared_ptr<ZVGPUImage>& input, int type)
{
    std::shared_ptr<ZVGPUFilter> rotoscope = ZVGPUFilter::filterWithName(QStringLiteral("CIRotoscope"));
    if (!rotoscope)
        return nullptr;
    rotoscope->setInputImage(input);
    // Defaults go in before the type, as they could otherwise overwrite it.
    rotoscope->setDefaults();
    rotoscope->setValueForKey(Value(type), u"inputType");
    return rotoscope;
}

std::shared_ptr<ZVGPUImage> rotoscopeOf(const std::shared_ptr<ZVGPUImage>& input)
{
    if (!input)
        return nullptr;
    const std::shared_ptr<ZVGPUFilter> rotoscope = newRotoscope(input, 0);
    return rotoscope ? rotoscope->outputImage() : nullptr;
}

float halftoneDotWidth(const ZVGPUFilter& preset)
{
    const float dotSize = preset.valueForKey(u"inputDotSize").toFloat();
    const float dpi = preset.valueForKey(u"inputDPI").toFloat();
    // A dot size of 5 at 144 dpi gives 2.5 * 2 = 5; at 72 dpi the width is simply half the dot
    // size.
    return float(double(dotSize * 0.5f) * (double(dpi) / 72.0));
}

std::shared_ptr<ZVGPUImage> halftoneOf(const std::shared_ptr<ZVGPUImage>& input, float level, float dotWidth,
                                       bool withDefaults)
{
    if (!input)
        return nullptr;
    const std::shared_ptr<ZVGPUFilter> halftone = ZVGPUFilter::filterWithName(QStringLiteral("CIHalftone"));
    if (!halftone)
        return nullptr;
    // The level and dot width are set afterwards, so they hold over any default.
    if (withDefaults)
        halftone->setDefaults();
    halftone->setInputImage(input);
    halftone->setValueForKey(Value(level), u"level");
    halftone->setValueForKey(Value(dotWidth), u"dotWidth");
    std::shared_ptr<ZVGPUImage> output = halftone->outputImage();
    // The filter lets go of the picture once the output has been made.
    halftone->setInputImage(nullptr);
    return output;
}

}  // namespace ZVDodudModel::detail
