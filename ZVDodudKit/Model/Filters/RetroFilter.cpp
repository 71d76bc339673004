/*
 * Turns a picture into halftone dots in two steps: a rotoscope pass whose result is cached, then a
 * halftone pass run at every output request. A new input picture clears the cache, and the next
 * outputImage fills it again. Parameter changes leave the cache alone, as only the halftone step
 * reads them.
 */
#include <ZVDodudKit/Model/Filters/RetroFilter.h>

#include <ZVDodudKit/Model/Filters/detail/CachedRotoscope.h>

#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

using platform::Value;

RetroFilter::~RetroFilter()
{
    clearCache();
}

const platform::ClassInfo& RetroFilter::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<RetroFilter, ZVGPUFilter>("RetroFilter").build();
    return info;
}

void RetroFilter::initialize()
{
    registerFilterName(
        QStringLiteral("Retro"),
        [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return initWithName<RetroFilter>(name); }, {});
}

void RetroFilter::setDefaults()
{
    setValueForKey(Value(0.0f), u"inputLevel");
    setValueForKey(Value(5.0f), u"inputDotSize");
    setValueForKey(Value(72.0f), u"inputDPI");
}

void RetroFilter::setInputImage(std::shared_ptr<ZVGPUImage> image)
{
    // Compares pointers, not pixels: setting the same image object again keeps the cached result.
    if (image == inputImage())
        return;
    clearCache();
    ZVGPUFilter::setInputImage(std::move(image));
}

void RetroFilter::buildCachedImage()
{
    setCachedImage(ZVDodudModel::detail::rotoscopeOf(inputImage()));
}

std::shared_ptr<ZVGPUImage> RetroFilter::outputImage()
{
    if (!cachedImage())
        buildCachedImage();
    const float inputLevel = valueForKey(u"inputLevel").toFloat();
    // Level 0 gives 0.5, 0.5 gives 0.75 and 1 gives 1.0.
    const float level = float(double(inputLevel) * 0.5 + 0.5);
    return ZVDodudModel::detail::halftoneOf(cachedImage(), level, ZVDodudModel::detail::halftoneDotWidth(*this), false);
}

void RetroFilter::clearCache()
{
    setCachedImage(nullptr);
}

std::shared_ptr<ZVGPUImage> RetroFilter::cachedImage() const
{
    // The lock covers just the pointer's copy; the returned share keeps the image alive if the
    // cache is cleared afterwards.
    std::lock_guard guard(_cacheLock);
    return _cachedImage;
}

void RetroFilter::setCachedImage(std::shared_ptr<ZVGPUImage> image)
{
    std::lock_guard guard(_cacheLock);
    _cachedImage = std::move(image);
}
