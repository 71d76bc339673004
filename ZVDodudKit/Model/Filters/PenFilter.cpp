/*
 * Draws a picture's edge lines by handing the work to a rotoscope filter built anew for each
 * output request, so nothing is cached between requests.
 */
#include <ZVDodudKit/Model/Filters/PenFilter.h>

#include <ZVDodudKit/Model/Filters/detail/CachedRotoscope.h>

#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

const platform::ClassInfo& PenFilter::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<PenFilter, ZVGPUFilter>("PenFilter").build();
    return info;
}

void PenFilter::initialize()
{
    registerFilterName(
        QStringLiteral("Pen"), [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return initWithName<PenFilter>(name); },
        {});
}

std::shared_ptr<ZVGPUImage> PenFilter::outputImage()
{
    // newRotoscope has already set the defaults, so the values copied below take their place.
    const std::shared_ptr<ZVGPUFilter> rotoscope = ZVDodudModel::detail::newRotoscope(inputImage(), 1);
    if (!rotoscope)
        return nullptr;
    // A value this filter lacks is removed from the rotoscope too (its default goes).
    for (const char16_t* key : {u"inputLevel", u"inputDPI"})
        rotoscope->setValueForKey(valueForKey(key), key);
    std::shared_ptr<ZVGPUImage> output = rotoscope->outputImage();
    // The rotoscope lets go of the picture only after its output has been taken.
    rotoscope->setInputImage(nullptr);
    return output;
}
