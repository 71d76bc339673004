/*
 * Produces the bitmaps an element shows for its photo, from the stored original to the pixels that
 * reach the page. A source picture is first shrunk to the wanted size, then passed through the
 * filter factory when styles or adjustments ask for it, and finally drawn flipped into the page.
 * Unfiltered scaled pictures go into one locked table shared by the process, while filtered ones
 * are made again on each request. Setters mark the state for rescaling or refiltering, and the
 * cache checks combine those marks with size and source comparisons. A decoded state holds a
 * provisional handle until reconnectImagesFromDodud swaps in the store's counted one.
 */
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Filters/FilterFactory.h>
#include <ZVDodudKit/Model/Filters/FilterOptions.h>
#include <ZVDodudKit/Model/Pictures/ImageFile.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVLRUTable.h>
#include <ZVFoundation/Services/ZVObjectIdentityKey.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <Platform/Core/Coder.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// These strings are the archive format, shared by encodeWithCoder and initWithCoder. Changing one
// leaves its value in existing documents unfound.
constexpr char16_t ImageHandleKey[] = u"imageHandle";
constexpr char16_t ImageRectKey[] = u"imageRect";
constexpr char16_t FlipVerticalKey[] = u"flipVertical";
constexpr char16_t FlipHorizontalKey[] = u"flipHorizontal";
constexpr char16_t BrightnessKey[] = u"brightness";
constexpr char16_t SaturationKey[] = u"saturation";
constexpr char16_t ContrastKey[] = u"contrast";
constexpr char16_t ExposureKey[] = u"exposure";
constexpr char16_t SharpnessKey[] = u"sharpness";
constexpr char16_t BlurKey[] = u"blur";

// No picture is kept larger than this, a side.
constexpr double kMaxScaledSide = 4096;
// What autosharpening uses when the photo has no sharpness of its own.
constexpr float kAutosharpness = 0.4f;
// The platform's copy blend mode.
constexpr int CopyBlendMode = 17;

// An adjustment counts as changed when it is not its neutral value (a NaN included).
bool changed(float value, float neutral)
{
    return !(value == neutral);
}

QString threadText()
{
    return QStringLiteral("0x%1").arg(quintptr(QThread::currentThreadId()), 0, 16);
}

// The class-wide scaled-picture table and its lock.
struct ScaledImageCache {
    // Taken for lookups as well as for inserts and removals, since picture states on several
    // threads share the table.
    std::mutex lock;
    // One entry per picture state. With ten slots, eleven pictures drawn in rotation each lose
    // their entry before they come round again.
    std::shared_ptr<ZVLRUTable> table = ZVLRUTable::LRUTableWithCapacity(ImageHelper::ScaledImageCacheCapacity);
};

ScaledImageCache& scaledImageCache()
{
    // Allocated and not deleted, so a picture state destroyed while the process shuts down can
    // still reach the lock and the table in its destructor.
    static ScaledImageCache* cache = new ScaledImageCache;   // lives until the process ends
    return *cache;
}

// The lock of a source picture while it is read and drawn for scaling: pictures are
// shared by an element and its copies on other threads. One of a fixed set of locks by
// the picture's address; two pictures that share one merely wait for each other, as no
// one holds two of them.
std::mutex& sourcePictureLock(const ZVImage& image)
{
    // These mutexes are not recursive: code running under one of them must not start scaling
    // another picture, which might map to the same slot. Hash values 62 and 93, for example, both
    // give slot 0.
    static std::array<std::mutex, 31> locks;
    return locks[std::hash<const void*>()(&image) % locks.size()];
}

// Rounds each side to whole pixels, then lifts it to 1: 0.3 rounds to 0 and becomes 1, 2.5 becomes
// 3. With 1.0 as the first argument of std::max, a NaN side also comes out as 1.
Size atLeastOnePixel(Size size)
{
    return Size(std::max(1.0, std::round(size.width)), std::max(1.0, std::round(size.height)));
}

const platform::ValueMap& highQualityDrawing()
{
    static const platform::ValueMap options{{ZVImageDrawingAutoFlipKey, Value(false)},
                                            {ZVImageDrawingHighQualityKey, Value(true)}};
    return options;
}

}  // namespace

ImageHelper::ImageHelper() = default;

ImageHelper::~ImageHelper()
{
    // A decoded handle was never counted with use(), so it must not be given back here;
    // _countsHandle tells the two cases apart.
    if (_imageHandle && _countsHandle)
        _imageHandle->unuse();
    // A picture state made later must never find this one's picture: the table's key
    // would not match it anyway, but the entry would hold its slot until evicted.
    try {
        // The catch is needed because an exception that leaves a destructor ends the process.
        removeScaledImageFromCache();
    } catch (const std::logic_error&) {
        // Not owned by a shared_ptr: it never had an entry.
    }
}

const platform::ClassInfo& ImageHelper::staticClassInfo()
{
    // Writes by property name run the same setters as direct calls, so they set the same marks and
    // notify the element too. scaledImageSize has no setter because it is a result of scaling.
    static const platform::ClassInfo info = platform::ClassBuilder<ImageHelper, platform::Object>("ImageHelper")
        .property("imageHandle", &ImageHelper::imageHandle, &ImageHelper::setImageHandle)
        .property("imageSize", &ImageHelper::imageSize, &ImageHelper::setImageSize)
        .property("actualSize", &ImageHelper::actualSize, &ImageHelper::setActualSize)
        .property("flippedVerticalAxis", &ImageHelper::flippedVerticalAxis, &ImageHelper::setFlippedVerticalAxis)
        .property("flippedHorizontalAxis", &ImageHelper::flippedHorizontalAxis, &ImageHelper::setFlippedHorizontalAxis)
        .property("brightness", &ImageHelper::brightness, &ImageHelper::setBrightness)
        .property("saturation", &ImageHelper::saturation, &ImageHelper::setSaturation)
        .property("contrast", &ImageHelper::contrast, &ImageHelper::setContrast)
        .property("exposure", &ImageHelper::exposure, &ImageHelper::setExposure)
        .property("sharpness", &ImageHelper::sharpness, &ImageHelper::setSharpness)
        .property("blur", &ImageHelper::blur, &ImageHelper::setBlur)
        .property("needsRefiltering", &ImageHelper::needsRefiltering, &ImageHelper::setNeedsRefiltering)
        .property("needsRescaling", &ImageHelper::needsRescaling, &ImageHelper::setNeedsRescaling)
        .property("scaledImageSize", &ImageHelper::scaledImageSize)
        .build();
    return info;
}

// --- Coding

void ImageHelper::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(Value(_imageHandle), ImageHandleKey);
    // The size travels as a rect at the origin; initWithCoder takes back just the size.
    ZVGraphicsKit::encodeZVRect(coder, Rect(platform::Point(0, 0), _imageSize), ImageRectKey);
    coder.encodeBool(_flipVertical, FlipVerticalKey);
    coder.encodeBool(_flipHorizontal, FlipHorizontalKey);
    coder.encodeFloat(_brightness, BrightnessKey);
    coder.encodeFloat(_saturation, SaturationKey);
    coder.encodeFloat(_contrast, ContrastKey);
    coder.encodeFloat(_exposure, ExposureKey);
    coder.encodeFloat(_sharpness, SharpnessKey);
    coder.encodeFloat(_blur, BlurKey);
}

bool ImageHelper::initWithCoder(platform::Coder& coder)
{
    // Held uncounted: the owner's reconnection to its comic hands out the store's handle.
    _imageHandle = ZVDodudModel::decodeOptionalObject<ImageHandle>(coder, ImageHandleKey, "picture");
    // With true here, the first setImageHandle after decoding would call unuse() for a use() that
    // never took place.
    _countsHandle = false;
    _imageSize = ZVGraphicsKit::decodeZVRectForKey(coder, ImageRectKey).size;
    _flipVertical = coder.decodeBoolForKey(FlipVerticalKey);
    _flipHorizontal = coder.decodeBoolForKey(FlipHorizontalKey);
    _brightness = coder.decodeFloatForKey(BrightnessKey);
    // Saturation and contrast are factors: a document without them shows the photo as it
    // is (1), not grey and flat (0).
    _saturation = coder.containsValueForKey(SaturationKey) ? coder.decodeFloatForKey(SaturationKey) : NeutralSaturation;
    _contrast = coder.containsValueForKey(ContrastKey) ? coder.decodeFloatForKey(ContrastKey) : NeutralContrast;
    _exposure = coder.decodeFloatForKey(ExposureKey);
    _sharpness = coder.decodeFloatForKey(SharpnessKey);
    // Without the key the blur keeps the value it had, which is 0 in a newly made object.
    if (coder.containsValueForKey(BlurKey))
        _blur = coder.decodeFloatForKey(BlurKey);
    // Nothing has been scaled for the decoded state yet, so the first request must not accept a
    // table entry.
    _needsRescaling = true;
    _needsRefiltering = true;
    return true;
}

QString ImageHelper::description() const
{
    // Asking through the weak pointer adds no owner to the count. It reads 0 for an object not
    // held by a shared_ptr, and also when the destructor's cache removal logs this text.
    const auto owners = weak_from_this().use_count();
    return QStringLiteral("class: ImageHelper address: <%1> rc: %2 scaledSize: %3 imageSize: %4 imageName: %5")
        .arg(QStringLiteral("0x%1").arg(quintptr(this), 0, 16))
        .arg(owners)
        .arg(ZVStringFromSize(_scaledImageSize), ZVStringFromSize(_imageSize),
             _imageHandle ? _imageHandle->name() : QStringLiteral("(null)"));
}

// --- State

Size ImageHelper::actualSize() const
{
    // Runs inside a const getter and stores the result. While there is no picture the size stays 0
    // x 0, so the next call tries again; setting 0 x 0 likewise makes the next call ask the
    // picture.
    if (_actualSize.width == 0 && _actualSize.height == 0 && _imageHandle)
        if (const std::shared_ptr<ZVImage> picture = _imageHandle->image())
            _actualSize = picture->size();
    return _actualSize;
}

void ImageHelper::setActualSize(Size size)
{
    _actualSize = size;
}

Element* ImageHelper::element() const
{
    // The lock has to be recursive: _makeFilterImage holds it while filtering, and the style
    // lookups made there come back through this method. It covers reading the pointer, not the
    // lifetime of the element behind it.
    std::lock_guard guard(_lock);
    return _element;
}

void ImageHelper::setElement(Element* element)
{
    std::lock_guard guard(_lock);
    _element = element;
}

Value ImageHelper::elementValue(QStringView key) const
{
    // A picture state without an element answers with a nil Value, so callers can look up styles
    // without checking for an owner first.
    const Element* e = element();
    return e ? e->valueForKey(key) : Value();
}

bool ImageHelper::isFiltered() const
{
    if (elementValue(StyleImageColorize).toBool() || elementValue(StyleImageInvert).toBool())
        return true;
    // An absent filter and the name "None" mean the same thing: no filter chain.
    const Value filter = elementValue(StyleImageFilterID);
    if (!filter.isNilOrNull() && filter.toString() != QLatin1String("None"))
        return true;
    // A newly constructed state has saturation 0 and contrast 0, while their neutral value is 1,
    // so it counts as filtered until its owner sets both to 1.
    return changed(_brightness, NeutralBrightness) || changed(_saturation, NeutralSaturation)
           || changed(_contrast, NeutralContrast) || changed(_exposure, NeutralExposure)
           || changed(_sharpness, NeutralSharpness) || changed(_blur, NeutralBlur);
}

bool ImageHelper::hasFilterParameter() const
{
    const Value filter = elementValue(StyleImageFilterID);
    return !filter.isNilOrNull()
           && FilterFactory::filterNamedHasParameter(filter.toString(), ZVDodudModel::FilterInputParameterOption);
}

std::shared_ptr<ZVImage> ImageHelper::image()
{
    // The two branches differ in size as well as in look: a filtered picture comes at the computed
    // scaled size, an unfiltered one is the handle's own picture, untouched.
    if (isFiltered())
        return _makeFilterImage();
    return _imageHandle ? _imageHandle->image() : nullptr;
}

QString ImageHelper::fileInfo() const
{
    if (!_imageHandle)
        return QString();
    const QString original = _imageHandle->originalPath();
    return QFileInfo(original.isEmpty() ? _imageHandle->path() : original).fileName();
}

void ImageHelper::setImageHandle(const std::shared_ptr<ImageHandle>& handle)
{
    // Order matters when the same handle is passed again: a count of 1 goes to 2 and back to 1,
    // whereas releasing first would take it through 0.
    if (handle)
        handle->use();
    if (_imageHandle && _countsHandle)
        _imageHandle->unuse();
    _imageHandle = handle;
    _countsHandle = bool(handle);
    // Clearing the handle leaves both marks as they were.
    if (handle) {
        _needsRescaling = true;
        _needsRefiltering = true;
    }
}

Size ImageHelper::imageSize() const
{
    // The correction is stored, so it affects later comparisons: after 0 x 50 has been read as 1 x
    // 50, setting 0 x 50 again counts as a change and sets both marks.
    if (_imageSize.width == 0)
        _imageSize.width = 1;
    if (_imageSize.height == 0)
        _imageSize.height = 1;
    return _imageSize;
}

void ImageHelper::setImageSize(Size size)
{
    // drawImageInRect calls this on each draw outside the fast path. Returning early for an
    // unchanged size keeps the rescaling mark clear, which lets the kept scaled picture be used
    // again.
    if (size == _imageSize)
        return;
    _imageSize = size;
    Element::noteDrawnFieldWrite();
    _needsRescaling = true;
    _needsRefiltering = true;
}

bool ImageHelper::setAdjustment(float& field, float value)
{
    // Compared as stored: a NaN is never "the current value", so it is always taken.
    if (field == value)
        return false;
    // Stored before the element is told, so whatever it reads back in response is the new value.
    // Rescaling is not marked, because adjustments are applied after scaling; if the change
    // switches filtering on or off and so alters the wanted size, _cachedScaledImageIfValid sees
    // that by comparing sizes.
    field = value;
    _needsRefiltering = true;
    if (Element* e = element())
        e->elementImageChanged();
    return true;
}

void ImageHelper::setBrightness(float value)
{
    setAdjustment(_brightness, value);
}

void ImageHelper::setSaturation(float value)
{
    setAdjustment(_saturation, value);
}

void ImageHelper::setContrast(float value)
{
    setAdjustment(_contrast, value);
}

void ImageHelper::setExposure(float value)
{
    setAdjustment(_exposure, value);
}

void ImageHelper::setSharpness(float value)
{
    setAdjustment(_sharpness, value);
}

void ImageHelper::setBlur(float value)
{
    setAdjustment(_blur, value);
}

// --- The scaled-picture table

std::shared_ptr<ZVImage> ImageHelper::scaledImageFromCache() const
{
    ScaledImageCache& cache = scaledImageCache();
    const Value key = ZVObjectIdentityKey::keyForObject(*this);
    std::shared_ptr<ZVImage> picture;
    {
        std::lock_guard guard(cache.lock);
        // The shared pointer is taken while the lock is held, so the picture stays alive even if
        // another thread evicts the entry a moment later.
        picture = cache.table->objectForKey(key).objectAs<ZVImage>();
    }
    // Logged outside the lock: the description asks the picture store.
    if (!picture)
        ZV_DEBUG(QStringLiteral("cache miss - %1 (thread %2)").arg(description(), threadText()));
    return picture;
}

void ImageHelper::addScaledImageToCache(const std::shared_ptr<ZVImage>& image) const
{
    // A null picture is not entered, so a failed scaling leaves the table as it was.
    if (!image)
        return;
    ZV_DEBUG(QStringLiteral("caching image %1 - %2 (thread %3) ").arg(image->description(), description(), threadText()));
    ScaledImageCache& cache = scaledImageCache();
    const Value key = ZVObjectIdentityKey::keyForObject(*this);
    std::lock_guard guard(cache.lock);
    cache.table->setObject(Value(image), key);
}

bool ImageHelper::removeScaledImageFromCache() const
{
    ScaledImageCache& cache = scaledImageCache();
    const Value key = ZVObjectIdentityKey::keyForObject(*this);
    // Declared outside the locked block so that the last reference to the picture, if this is it,
    // is released after the lock is dropped.
    Value removed;
    {
        std::lock_guard guard(cache.lock);
        removed = cache.table->objectForKey(key);
        if (!removed.isNil())
            cache.table->removeObjectForKey(key);
    }
    if (removed.isNil())
        return false;
    ZV_DEBUG(QStringLiteral("removing image from cache - %1 (thread %2)").arg(description(), threadText()));
    return true;
}

// --- Pictures

std::shared_ptr<ImageManager> ImageHelper::_imageManager() const
{
    const Element* e = element();
    const std::shared_ptr<Dodud> dodud = e ? e->dodud() : nullptr;
    return dodud ? dodud->imageManager() : nullptr;
}

void ImageHelper::updateImageInfo()
{
    if (!_imageHandle)
        return;
    const QString imageID = _imageHandle->imageID();
    std::shared_ptr<ImageManager> manager = _imageHandle->manager();
    // A handle without a store of its own falls back to the store of the element's comic.
    if (!manager)
        manager = _imageManager();
    if (manager) {
        if (const std::shared_ptr<ImageFile> file = manager->imageFileForID(imageID)) {
            // Both the record's picture and the decoded entries must go before the handle is asked
            // for its picture below, or it could hand back the old one. Entries are dropped under
            // the store's path for the identifier and under the record's own path, as the two may
            // differ.
            file->setImage(nullptr);
            for (const QString& path : {manager->imagePathForID(imageID), file->path()})
                if (!path.isEmpty())
                    ZVImageRep::uncacheImageWithKey(QUrl::fromLocalFile(path));
        }
    }
    const std::shared_ptr<ZVImage> picture = _imageHandle->image();
    // A picture that cannot be read leaves the natural size and the image size as they were.
    if (!picture)
        return;
    // The representation's pixel size is preferred; the picture's own size stands in when there is
    // no representation or it reports 0 x 0.
    Size pixels = picture->imageRep() ? picture->imageRep()->pixelSize() : Size();
    if (pixels.width == 0 && pixels.height == 0)
        pixels = picture->size();
    setActualSize(pixels);
    // This marks rescaling just when the size differs. A replaced file with the same pixel size is
    // caught in _keptScaledImage, which compares the source picture itself.
    setImageSize(pixels);
}

Size ImageHelper::_computeScaledImageSize() const
{
    Size size = imageSize();
    if (isFiltered()) {
        const Element* e = element();
        if (const std::shared_ptr<Dodud> dodud = e ? e->dodud() : nullptr)
            size = dodud->convertSizeUsingFilterDPI(size);
    }
    // The other side is divided before this one is overwritten, since the ratio needs the old
    // value. 8192 x 16384 becomes 4096 x 8192 here, and the height step then makes it 2048 x 4096.
    // A very thin picture may shrink below one pixel, which the final rounding lifts to 1.
    if (size.width > kMaxScaledSide) {
        size.height /= size.width / kMaxScaledSide;
        size.width = kMaxScaledSide;
    }
    if (size.height > kMaxScaledSide) {
        size.width /= size.height / kMaxScaledSide;
        size.height = kMaxScaledSide;
    }
    return atLeastOnePixel(size);
}

std::shared_ptr<ZVImage> ImageHelper::_coreScaleImage(const std::shared_ptr<ZVImage>& image, Size size)
{
    if (!image)
        return nullptr;
    // Held to the end of the method, since both the shared representation and the drawing read the
    // source.
    std::lock_guard sourceGuard(sourcePictureLock(*image));
    std::shared_ptr<ZVImage> scaled = ZVImage::initWithCGSize(size);
    // Width alone decides: a source 1000 wide asked for at 1200 shares its representation, while
    // one asked for at exactly 1000 is drawn anew.
    if (image->isVector() || size.width > image->size().width) {
        // Never enlarged: the original's representation is shared, not copied.
        ZV_DEBUG(QStringLiteral("no scaling required - %1 (thread %2)").arg(description(), threadText()));
        scaled->setImageRep(image->imageRep());
        // Replaces the computed size the caller stored just before. The size parameter is a copy,
        // so the picture being returned keeps the size that was asked for.
        _scaledImageSize = _imageSize;
        return scaled;
    }
    ZV_DEBUG(QStringLiteral("scaling - %1 (thread %2)").arg(description(), threadText()));
    // Between lockFocus and unlockFocus drawing goes into the new picture, so the two calls must
    // stay paired around the draw.
    scaled->lockFocus();
    image->drawInRect(Rect(platform::Point(0, 0), size), highQualityDrawing());
    scaled->unlockFocus();
    return scaled;
}

std::shared_ptr<ZVImage> ImageHelper::_cachedScaledImageIfValid()
{
    // The mark overrules the table: after a new handle or image size, an entry is not even looked
    // up.
    if (_needsRescaling)
        return nullptr;
    std::shared_ptr<ZVImage> cached = scaledImageFromCache();
    if (!cached)
        return nullptr;
    const Size computed = _computeScaledImageSize();
    if (computed == _scaledImageSize)
        return cached;
    const std::shared_ptr<ZVImage> source = _imageHandle ? _imageHandle->image() : nullptr;
    // The wanted size can move without the mark, for instance when a filter brings in the comic's
    // filter resolution. The entry is still accepted for a vector source or once the wanted width
    // reaches the natural width. With a natural width of 1000, an entry made at 400 and a wanted
    // width of 600, the answer is null and the caller scales again.
    if (computed.width >= actualSize().width || (source && source->isVector()))
        return cached;
    return nullptr;
}

std::shared_ptr<ZVImage> ImageHelper::_scaledImage()
{
    if (std::shared_ptr<ZVImage> cached = _cachedScaledImageIfValid()) {
        ZV_DEBUG(QStringLiteral("found a scaled image in the cache!"));
        return cached;
    }
    // Must come before scaling, because _coreScaleImage may overwrite this field when it shares
    // the representation.
    _scaledImageSize = _computeScaledImageSize();
    const std::shared_ptr<ZVImage> source = _imageHandle ? _imageHandle->image() : nullptr;
    std::shared_ptr<ZVImage> scaled = _coreScaleImage(source, _scaledImageSize);
    // Remembered weakly, so the record of what was scaled does not keep a large original in
    // memory.
    _scaledFrom = source;
    _scaledFromRep = source ? source->imageRep() : nullptr;
    // Clearing the mark does not by itself make the next call a hit: the caller still has to enter
    // the picture with addScaledImageToCache.
    _needsRescaling = false;
    return scaled;
}

std::shared_ptr<ZVImage> ImageHelper::_keptScaledImage()
{
    // The table's picture may have been entered before its source changed under the
    // same handle (the fast path does not look); output checks the source too.
    const std::shared_ptr<ZVImage> source = _imageHandle ? _imageHandle->image() : nullptr;
    // An expired weak pointer locks to null, which cannot equal a source that is present. Testing
    // source first keeps "no picture then, no picture now" from counting as a match.
    const bool sameSource = source && _scaledFrom.lock() == source && _scaledFromRep.lock() == source->imageRep();
    if (sameSource)
        if (std::shared_ptr<ZVImage> cached = _cachedScaledImageIfValid())
            return cached;
    // Forces _scaledImage past its own table check, which could otherwise return the very entry
    // rejected here.
    _needsRescaling = true;
    std::shared_ptr<ZVImage> scaled = _scaledImage();
    addScaledImageToCache(scaled);
    return scaled;
}

std::shared_ptr<ZVImage> ImageHelper::_makeFilterImage()
{
    // Held through scaling and filtering, so the source picture's lock is taken inside this one
    // and not the other way round. Filtering runs on the scaled picture, which bounds its work to
    // the scaled size, and the result is not put in the table.
    std::lock_guard guard(_lock);
    _scaledImageSize = _computeScaledImageSize();
    const std::shared_ptr<ZVImage> scaled =
        _coreScaleImage(_imageHandle ? _imageHandle->image() : nullptr, _scaledImageSize);
    return scaled ? filterImage(scaled) : nullptr;
}

void ImageHelper::addImageCorrectionOptions(platform::ValueMap& options, bool autosharp) const
{
    // Neutral adjustments are left out of the options, so the filter factory receives just the
    // values that change the picture.
    if (changed(_brightness, NeutralBrightness))
        options.insert(FilterBrightnessOption, Value(_brightness));
    if (changed(_saturation, NeutralSaturation))
        options.insert(FilterSaturationOption, Value(_saturation));
    if (changed(_contrast, NeutralContrast))
        options.insert(FilterContrastOption, Value(_contrast));
    if (changed(_exposure, NeutralExposure))
        options.insert(FilterExposureOption, Value(_exposure));
    // With autosharp, a sharpness of 0 goes in as 0.4 and one of 0.7 stays 0.7; without it, 0 adds
    // no option.
    if (changed(_sharpness, NeutralSharpness) || autosharp)
        options.insert(FilterSharpnessOption, Value(_sharpness == 0 ? kAutosharpness : _sharpness));
    if (changed(_blur, NeutralBlur))
        options.insert(FilterBlurOption, Value(_blur));
}

std::shared_ptr<ZVImage> ImageHelper::_applyFilterToScaledImage(const std::shared_ptr<ZVImage>& image) const
{
    if (!image)
        return nullptr;
    // The resolution option is derived from widths: a picture 600 wide on an element 144 wide
    // gives 600 * 72 / 144 = 300.
    platform::ValueMap options;
    const Value parameter = elementValue(StyleImageFilterParameter);
    if (!parameter.isNilOrNull())
        options.insert(ZVDodudModel::FilterInputParameterOption, parameter);
    // The picture's pixels per point of the element, as a resolution; an element without
    // width has none.
    if (const Element* e = element(); e && e->width() > 0)
        options.insert(ZVDodudModel::FilterInputDPIOption, Value(float(image->size().width * 72.0 / e->width())));
    addImageCorrectionOptions(options, false);
    if (elementValue(StyleImageColorize).toBool())
        options.insert(FilterColorizeOption, elementValue(StyleImageColor));
    if (elementValue(StyleImageInvert).toBool())
        options.insert(FilterInvertOption, Value(true));
    const Value filter = elementValue(StyleImageFilterID);
    // With no filter set, the call is still made under the name "None", so adjustments, tint and
    // inversion reach the factory all the same.
    const QString name = filter.isNilOrNull() ? QStringLiteral("None") : filter.toString();
    return FilterFactory::applyFilterNamed(name, image, options);
}

std::shared_ptr<ZVImage> ImageHelper::imageWithContext(const DodudDrawingContext& context)
{
    const Element* e = element();
    const bool fast = e && context.useFastDrawPathForElement(*e);
    // On this path the table receives the picture before any filter is applied, so a changed
    // adjustment needs only the filter step again. The fast path skips that step to stay quick,
    // and enters its picture itself because scaledImage does not.
    if (!context.highQuality()) {
        std::shared_ptr<ZVImage> picture = fast ? scaledImage() : _keptScaledImage();
        if (fast)
            addScaledImageToCache(picture);
        if (isFiltered() && !fast)
            picture = filterImage(picture);
        return picture;
    }

    std::shared_ptr<ZVImage> picture = image();
    const platform::GraphicsContext* g = context.currentContext();
    // Vector pictures and on-screen contexts need no fixed output resolution, so the picture is
    // returned without resampling.
    if (!picture || picture->isVector() || !g || g->isDrawingToScreen())
        return picture;
    // Read now because picture may be replaced by a freshly drawn bitmap before the answer is
    // needed.
    const bool jpeg = picture->isJPEG();
    const bool spool = context.isSpoolingPrintJob();
    const std::shared_ptr<Dodud> dodud = e ? e->dodud() : nullptr;
    double resolution = dodud ? dodud->filterDPI() : 0;
    bool resample = false;
    if (context.useCustomImageDPI()) {
        resolution = context.customImageDPI();
        resample = true;
    }
    // Sizes are in points, 72 to the inch. At a resolution of 300, an image size of 144 x 72 gives
    // a target of 600 x 300; a resolution of 0 keeps the image size.
    const double factor = resolution == 0 ? 1.0 : resolution / 72.0;
    const Size target = atLeastOnePixel(Size(imageSize().width * factor, imageSize().height * factor));
    // For a filtered picture this overrides the choice made for a custom resolution: it is
    // resampled when it covers the target on both sides. A 600 x 300 picture is redrawn for a 600
    // x 300 target but kept for 800 x 400, unless the job is spooled.
    if (isFiltered()) {
        const Size have = picture->size();
        resample = have.width >= target.width && have.height >= target.height;
    }
    if (resample || spool) {
        std::shared_ptr<ZVImage> resampled = ZVImage::initWithCGSize(target);
        resampled->lockFocus();
        if (platform::GraphicsContext* into = platform::GraphicsContext::current()) {
            into->setInterpolationQuality(platform::InterpolationQuality::High);
            // Copy blending writes the source pixels, transparency included, in place of what the
            // bitmap held instead of compositing over it.
            picture->drawInRect(Rect(platform::Point(0, 0), target),
                                platform::ValueMap{{ZVImageDrawingAutoFlipKey, Value(false)},
                                                   {ZVImageDrawingBlendModeKey, Value(CopyBlendMode)},
                                                   {ZVImageDrawingHighQualityKey, Value(true)}});
        }
        resampled->unlockFocus();
        // A size the bitmap could not be made at keeps the picture as it was.
        if (resampled->isValid())
            picture = resampled;
    }
    if (!spool && jpeg && resample)
        picture = picture->compressedCopy();
    return picture;
}

void ImageHelper::drawImageInRect(const Rect& rect, const DodudDrawingContext& context, const platform::ValueMap& options)
{
    platform::GraphicsContext* g = context.currentContext();
    if (!g)
        return;
    // drawInRect is given no context of its own, so the target has to be the current one while
    // this method draws.
    platform::GraphicsContext::CurrentScope scope(g);
    const Element* e = element();
    // A picture the context already holds for the element wins, and then neither the image size
    // nor the table is touched.
    std::shared_ptr<ZVImage> picture = e ? context.cachedImageToUseWhenDrawingElement(*e) : nullptr;
    if (!picture) {
        // This branch leaves the image size alone, so a changing rect does not trigger a rescale;
        // the existing scaled picture is stretched into the rect.
        if (e && context.useFastDrawPathForElement(*e)) {
            picture = scaledImage();
            addScaledImageToCache(picture);
        } else {
            // Has to precede imageWithContext, which derives its scaled and target sizes from the
            // image size.
            setImageSize(rect.size);
            picture = imageWithContext(context);
        }
    }
    if (!picture)
        return;
    // Pictures are drawn best: without the option the picture kit would draw them with
    // low interpolation, which shows every pixel of a photo that is zoomed.
    platform::ValueMap drawing = options;
    // A quality setting passed by the caller is respected, even when it asks for low quality.
    if (!drawing.contains(ZVImageDrawingHighQualityKey))
        drawing.insert(ZVImageDrawingHighQualityKey, Value(true));
    // Paired with the restore at the end, so the flip and the interpolation setting do not carry
    // over into what the caller draws next.
    g->saveGState();
    // Pages are drawn y down; the picture is upright in y-up space.
    g->translateCTM(0, rect.midY());
    // Mirrors about the rect's middle, so the rect lands on itself: with y 100 and height 50 the
    // middle is 125, and the edge at 100 moves to 150.
    g->scaleCTM(1, -1);
    g->translateCTM(0, -rect.midY());
    g->setInterpolationQuality(platform::InterpolationQuality::High);
    picture->drawInRect(rect, drawing);
    g->restoreGState();
}

void ImageHelper::reconnectImagesFromDodud(Dodud& dodud)
{
    const std::shared_ptr<ImageManager> manager = dodud.imageManager();
    if (!manager || !_imageHandle)
        return;
    // When the store does not know the identifier, the current handle stays, still uncounted if it
    // was decoded. Otherwise setImageHandle counts the store's handle and sets both marks.
    if (const std::shared_ptr<ImageHandle> handle = manager->handleForID(_imageHandle->imageID()))
        setImageHandle(handle);
}
