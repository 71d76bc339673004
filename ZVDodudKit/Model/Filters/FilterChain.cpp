/*
 * Loads a list of GPU filters from a property list and runs pictures through it. Loading fills
 * _chain and _fileParameters side by side, the second holding the values each filter starts from.
 * filterImage ties the steps together: it uploads the picture, resets and sets the shared filters'
 * parameters, gathers the filters to run and passes the picture through them in turn. Parameters
 * must be applied before the run, because the filters in _chain keep their state from one picture
 * to the next.
 */
#include <ZVDodudKit/Model/Filters/FilterChain.h>

#include <ZVDodudKit/Model/Filters/FilterOptions.h>
#include <ZVDodudKit/Model/Filters/PenFilter.h>
#include <ZVDodudKit/Model/Filters/RetroFilter.h>
#include <ZVDodudKit/Model/Filters/RotoscopeFilter.h>

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUColor.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>
#include <ZVGraphicsKit/ZVGPUKit/ZVGPUKitInitialize.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Graphics/Color.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Resources/NSDictionary+ZVCategory.h>

#include <QFileInfo>

#include <exception>
#include <typeinfo>
#include <mutex>

using platform::Value;
using platform::ValueMap;

namespace {

const QString kFiltersKey = QStringLiteral("Filters");
const QString kParametersKey = QStringLiteral("Parameters");
const QString kFilterNameKey = QStringLiteral("CIAttributeFilterName");
const QString kImageOptionsKey = QStringLiteral("ImageOptions");
const QString kDontUseKey = QStringLiteral("dontUse");

// The file name without its last extension.
QString withoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

// A chain file's parameter value as the filter takes it: colours from their text,
// numbers as floats, vectors from their bracketed text, any other text as a float.
Value convertedValue(const Value& value, const QString& key, const ValueMap& attributes)
{
    // A key the filter does not describe gives an empty kind and falls through to the rules by
    // value type. Colours are tested first, as their text would otherwise be read as a vector or a
    // float; the text "0.5" for a plain parameter becomes the number 0.5.
    const QString kind = attributes.value(key).toMap().value(QStringLiteral("CIAttributeClass")).toString();
    if (kind == u"ZVCIColor" || kind == u"CIColor" || kind == u"GPUColor")
        return Value(ZVGPUColor::colorWithString(value.toString()));
    if (!value.isString())
        return Value(value.toFloat());
    const QString text = value.toString();
    if (text.startsWith(u'['))
        return Value(ZVGPUVector::vectorWithString(text));
    return Value(value.toFloat());
}

// A filter exists when a class is registered for its name or a description describes
// it: for any other name the GPU kit makes a plain pass-through filter, which in a chain
// file is a misspelt or missing filter.
bool isMadeFilter(const ZVGPUFilter& filter)
{
    // typeid looks at the object's actual class, so a subclass passes at once; a plain ZVGPUFilter
    // passes only when a resource named after it with ".filter" is found.
    return typeid(filter) != typeid(ZVGPUFilter) || !filter.pathForResource(filter.name() + QStringLiteral(".filter")).isEmpty();
}

// A new filter of the name after its defaults; null when it cannot be made.
std::shared_ptr<ZVGPUFilter> newFilter(const QString& name)
{
    std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(name);
    if (!filter || !isMadeFilter(*filter))
        return nullptr;
    filter->setDefaults();
    return filter;
}

}  // namespace

const platform::ClassInfo& FilterChain::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<FilterChain, platform::Object>("FilterChain").build();
    return info;
}

void FilterChain::initialize()
{
    // call_once makes threads that build their first chains together wait for one registration;
    // both constructors come here before a filter is looked up by name.
    static std::once_flag once;
    std::call_once(once, [] {
        // The blur, sharpen, gloom and rotoscope classes register with the GPU kit.
        ZVGPUKitInitialize();
        PenFilter::initialize();
        RotoscopeFilter::initialize();
        RetroFilter::initialize();
    });
}

FilterChain::FilterChain()
    : _name(QStringLiteral("None"))
{
    initialize();
    _chain.reserve(10);
}

// A property list that is not a map leaves _dict nil, and lookups in it then find no filters and
// no parameters. The name comes from the path alone, so it is set either way.
FilterChain::FilterChain(const QString& path)
    : _name(nameForChainFile(path))
{
    initialize();
    const Value plist = ZVCategory::ZVMetaData(path);
    if (plist.isMap())
        _dict = plist;
    _chain.reserve(10);
    initChain();
}

FilterChain::~FilterChain() = default;

std::shared_ptr<FilterChain> FilterChain::filterChainWithContentsOfFile(const QString& path)
{
    return std::make_shared<FilterChain>(path);
}

QString FilterChain::nameForChainFile(const QString& path)
{
    // The trailing slash keeps a sibling folder such as "FiltersOld" from matching, and the size
    // test makes sure that some name is left after the prefix.
    const QString filters = platform::Bundle::mainBundle().resourcePath() + QStringLiteral("/Filters/");
    if (path.startsWith(filters) && path.size() > filters.size())
        return withoutExtension(path.mid(filters.size()));
    return withoutExtension(QFileInfo(path).fileName());
}

// Entries marked dontUse or naming an unknown filter get no place in _chain, so later filters move
// up: with the second of three left out, the third has index 1, and the indices in "Parameters"
// are looked up in this shortened list.
void FilterChain::initChain()
{
    for (const Value& item : _dict.toMap().value(kFiltersKey).toList()) {
        const ValueMap entry = item.toMap();
        const Value imageOptions = entry.value(kImageOptionsKey);
        if (!imageOptions.isNil() && imageOptions.toMap().value(kDontUseKey).toInt() == 1)
            continue;
        const QString filterName = entry.value(kFilterNameKey).toString();
        const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(filterName);
        if (!filter || !isMadeFilter(*filter)) {
            ZV_WARN(QStringLiteral("unable to load filter: %1").arg(filterName));
            continue;
        }
        const ValueMap attributes = filter->attributes();
        filter->setDefaults();
        for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
            if (it.key() == kFilterNameKey || it.key() == kImageOptionsKey)
                continue;
            filter->setValueForKey(convertedValue(it.value(), it.key(), attributes), it.key());
        }
        _chain.push_back(filter);
        // Taken after the defaults and the file's values are set, and pushed together with the
        // filter, so both vectors share their indices; applyParameters relies on this to restore
        // each filter.
        _fileParameters.push_back(filter->parameters());
    }
}

QStringList FilterChain::parameters() const
{
    return _dict.toMap().value(kParametersKey).toMap().keys();
}

bool FilterChain::hasParameter(const QString& option) const
{
    return _dict.toMap().value(kParametersKey).toMap().contains(option);
}

std::shared_ptr<ZVGPUImage> FilterChain::zvimageToZVGPUImage(ZVImage& image)
{
    const std::shared_ptr<ZVImage> upright = image.normalizedImage();
    const QImage bitmap = upright ? upright->CGImage() : QImage();
    if (bitmap.isNull()) {
        ZV_ERROR(QStringLiteral("no image ref for ZVGPUImage"));
        return nullptr;
    }
    return ZVGPUImage::initWithCGImage(bitmap);
}

void FilterChain::applyParameters(const ValueMap& options, float scale)
{
    // Back to the file's values first: the filters are shared by every picture.
    for (std::size_t i = 0; i < _chain.size(); ++i) {
        ZVGPUFilter& filter = *_chain[i];
        const ValueMap& loaded = _fileParameters[i];
        // A parameter that an earlier picture's options added is absent from the loaded values and
        // would survive a mere write-back, so it is set to nil first.
        for (const QString& key : filter.parameters().keys())
            if (!loaded.contains(key))
                filter.setValueForKey(Value(), key);
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
            filter.setValueForKey(it.value(), it.key());
    }

    const ValueMap mapping = _dict.toMap().value(kParametersKey).toMap();
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        Value value = options.value(it.key());
        if (value.isNil())
            continue;
        // "2.inputDPI" means the parameter inputDPI of the filter at index 2. Text without exactly
        // one dot is skipped, and so is an index outside the chain.
        const QStringList parts = it.value().toString().split(u'.');
        if (parts.size() != 2)
            continue;
        const std::int64_t index = Value(parts[0]).toInt64();
        if (index < 0 || std::uint64_t(index) >= _chain.size())
            continue;
        const QString& key = parts[1];
        // The test is on the filter's parameter, not on the option's name in the file. With a
        // scale of 2, an option of 72 is set as 144.
        if (key == ZVDodudModel::FilterInputDPIOption)
            value = Value(value.toFloat() * scale);
        _chain[std::size_t(index)]->setValueForKey(value, key);
    }
}

// Corrections and colour effects are new objects for each call, while the chain's own filters are
// the shared ones that applyParameters has set. With brightness and blur given and a chain of two,
// the run is colour controls, blur, then the two chain filters.
std::vector<std::shared_ptr<ZVGPUFilter>> FilterChain::filtersToRunWithOptions(const ValueMap& options) const
{
    std::vector<std::shared_ptr<ZVGPUFilter>> filters;
    auto add = [&](const QString& name, std::initializer_list<std::pair<const QString*, const char16_t*>> settings) {
        // A filter that cannot be made is passed over without a log entry and the other steps
        // still run. A setting whose option is missing keeps its default.
        std::shared_ptr<ZVGPUFilter> filter = newFilter(name);
        if (!filter)
            return;
        for (const auto& [option, key] : settings)
            if (options.contains(*option))
                filter->setValueForKey(options.value(*option), key);
        filters.push_back(std::move(filter));
    };
    if (options.contains(FilterBrightnessOption) || options.contains(FilterSaturationOption) ||
        options.contains(FilterContrastOption))
        add(QStringLiteral("CIColorControls"), {{&FilterBrightnessOption, u"inputBrightness"},
                                                {&FilterSaturationOption, u"inputSaturation"},
                                                {&FilterContrastOption, u"inputContrast"}});
    if (options.contains(FilterSharpnessOption))
        add(QStringLiteral("CISharpenLuminance"), {{&FilterSharpnessOption, u"inputSharpness"}});
    if (options.contains(FilterExposureOption))
        add(QStringLiteral("CIExposureAdjust"), {{&FilterExposureOption, u"inputEV"}});
    if (options.contains(FilterBlurOption))
        add(QStringLiteral("CIGaussianBlur"), {{&FilterBlurOption, u"inputRadius"}});
    filters.insert(filters.end(), _chain.begin(), _chain.end());
    // The corrections ask only whether their option is present; inversion needs it to be true.
    if (options.value(FilterInvertOption).toBool())
        add(QStringLiteral("CIColorInvert"), {});
    const Value colorize = options.value(FilterColorizeOption);
    if (const platform::Color* color = platform::Color::fromValue(colorize)) {
        if (std::shared_ptr<ZVGPUFilter> monochrome = newFilter(QStringLiteral("CIColorMonochrome"))) {
            monochrome->setValueForKey(Value(ZVGPUColor::initWithColor(*color)), u"inputColor");
            // The colour's alpha becomes the strength of the tint: 0.25 gives an intensity of
            // 0.25.
            monochrome->setValueForKey(Value(float(color->alphaComponent())), u"inputIntensity");
            filters.push_back(std::move(monochrome));
        }
    }
    return filters;
}

std::shared_ptr<ZVImage> FilterChain::processImage(const std::shared_ptr<ZVGPUImage>& image,
                                                   const std::vector<std::shared_ptr<ZVGPUFilter>>& filters,
                                                   const platform::Rect&)
{
    std::shared_ptr<ZVGPUImage> current = image;
    try {
        for (const std::shared_ptr<ZVGPUFilter>& filter : filters) {
            filter->setInputImage(current);
            std::shared_ptr<ZVGPUImage> output = filter->outputImage();
            // The chain's filters outlive this run, so the input is taken off once the output has
            // been made; otherwise they would hold on to the picture until their next use.
            filter->setInputImage(nullptr);
            current = std::move(output);
            if (!current)
                break;
        }
    } catch (const std::exception& exception) {
        ZV_ERROR(QStringLiteral("exeption occurred during filtering: %1").arg(QString::fromUtf8(exception.what())));
        // The exception may have skipped the release in the loop, so the inputs are cleared on the
        // whole list before giving up.
        for (const std::shared_ptr<ZVGPUFilter>& filter : filters)
            filter->setInputImage(nullptr);
        return nullptr;
    }
    return current ? current->ZVImage() : nullptr;
}

std::shared_ptr<ZVImage> FilterChain::filterImage(const std::shared_ptr<ZVImage>& image, const ValueMap& options)
{
    if (!image)
        return nullptr;
    ZV_DEBUG(QStringLiteral("Filtering image with: %1").arg(_name));
    const std::shared_ptr<ZVGPUImage> gpuImage = zvimageToZVGPUImage(*image);
    if (!gpuImage || !gpuImage->texture()) {
        ZV_ERROR(QStringLiteral("failed to convert image to ZVGPUImage - returning the original"));
        return image;
    }
    const platform::Rect extent = gpuImage->extent();
    const double pointWidth = image->size().width;
    // Pixels of the GPU copy per point of the picture: 1000 pixels for 500 points give 2. A point
    // width of 0 or less gives 1, which avoids a division by zero.
    const float scale = (extent.size.width == pointWidth || pointWidth <= 0) ? 1.0f : float(extent.size.width / pointWidth);
    applyParameters(options, scale);
    std::shared_ptr<ZVImage> result = processImage(gpuImage, filtersToRunWithOptions(options), extent);
    if (!result) {
        // The photo stays visible: unfiltered rather than nothing at all.
        ZV_ERROR(QStringLiteral("filter chain '%1' gave no picture - returning the original").arg(_name));
        return image;
    }
    return result;
}

// The count is of filters actually loaded, so it can be lower than the number of entries in the
// file.
QString FilterChain::description() const
{
    return QStringLiteral("<FilterChain:0x%1 %2, %3 filters>").arg(quintptr(this), 0, 16).arg(_name).arg(_chain.size());
}
