/*
 * Keeps a picture's rotoscope drawing cached and, when the level is not 0, lays a halftone over it
 * at each output request. outputImage builds the drawing on demand; setInputImage discards it when
 * a different picture arrives. Level, dot size and resolution affect the halftone alone, so
 * changing them does not rebuild the drawing.
 */
#include <ZVDodudKit/Model/Filters/RotoscopeFilter.h>

#include <ZVDodudKit/Model/Filters/detail/CachedRotoscope.h>

#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

using platform::Value;

RotoscopeFilter::~RotoscopeFilter()
{
    clearCache();
}

const platform::ClassInfo& RotoscopeFilter::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<RotoscopeFilter, ZVGPUFilter>("RotoscopeFilter").build();
    return info;
}

void RotoscopeFilter::initialize()
{
    registerFilterName(
        QStringLiteral("Rotoscope"),
        [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return initWithName<RotoscopeFilter>(name); }, {});
}

void RotoscopeFilter::setDefaults()
{
    setValueForKey(Value(0.0f), u"inputLevel");
    setValueForKey(Value(4.0f), u"inputDotSize");
    setValueForKey(Value(72.0f), u"inputDPI");
}

void RotoscopeFilter::setInputImage(std::shared_ptr<ZVGPUImage> image)
{
    if (image == inputImage())
        return;
    clearCache();
    ZVGPUFilter::setInputImage(std::move(image));
}

void RotoscopeFilter::buildCachedImage()
{
    setCachedImage(ZVDodudModel::detail::rotoscopeOf(inputImage()));
}

std::shared_ptr<ZVGPUImage> RotoscopeFilter::outputImage()
{
    // A rotoscope that came back null is not remembered as a failure: the next request tries
    // again.
    if (!cachedImage())
        buildCachedImage();
    const float inputLevel = valueForKey(u"inputLevel").toFloat();
    // At exactly 0 the drawing is returned without a halftone pass; above it the level is halved,
    // so 0.5 runs at 0.25 and 1 at 0.5.
    if (inputLevel == 0.0f)
        return cachedImage();
    return ZVDodudModel::detail::halftoneOf(cachedImage(), inputLevel * 0.5f, ZVDodudModel::detail::halftoneDotWidth(*this),
                                            true);
}

void RotoscopeFilter::clearCache()
{
    setCachedImage(nullptr);
}

std::shared_ptr<ZVGPUImage> RotoscopeFilter::cachedImage() const
{
    std::lock_guard guard(_cacheLock);
    return _cachedImage;
}

void RotoscopeFilter::setCachedImage(std::shared_ptr<ZVGPUImage> image)
{
    std::lock_guard guard(_cacheLock);
    _cachedImage = std::move(image);
}
