/*
 * Implements a photo element whose picture work is delegated to one or two ImageHelper objects: a
 * main one that is present from construction on, and an edited one that comes and goes with the
 * edited handle. Setters wrap their change in changeValueForKey so that observers hear it, then
 * pass the value to the helpers; drawing, hit testing and image() read from whichever helper
 * currentImageHelper() picks. Style changes reach the helpers as a refilter mark, set from the
 * style setters or from a notification that a separate observer object forwards. The helpers point
 * back at the photo, so that link has to be made when a helper is created or decoded, and cut
 * before the photo goes away.
 */
#include <ZVDodudKit/Model/Images/Image.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Elements/detail/PictureElementDrawing.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/StyleNotifications.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Coder.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <cmath>
#include <mutex>

using platform::GraphicsContext;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// These strings are stored in documents, so renaming one makes existing files lose that value. The
// last three before "hasFilterParameter" also serve as the keys announced to observers;
// "hasFilterParameter" itself is announced but not written.
constexpr char16_t ImageInfoKey[] = u"imageInfo";
constexpr char16_t EditedImageInfoKey[] = u"editedImageInfo";
constexpr char16_t MaintainAspectRatioKey[] = u"maintainAspectRatio";
constexpr char16_t AspectRatioKey[] = u"aspectRatio";
constexpr char16_t AlreadyAutoSizedKey[] = u"alreadyAutoSized";
constexpr char16_t HasFilterParameterKey[] = u"hasFilterParameter";

// The category of the photo's notification registrations.
const QString ImageCategory = QStringLiteral("Image");
// A hit on a picture with alpha needs more than this much coverage.
constexpr double kHitAlpha = 0.05;

// Width over height, so 300 by 200 gives 1.5. A zero height gives 1 instead of dividing by zero,
// while a zero width gives 0, the value aspectRatio() takes as not yet known.
float sizeRatio(Size size)
{
    return size.height == 0 ? 1.0f : float(size.width / size.height);
}

// Rejects NaN, infinity, zero and negative numbers, so that callers can both multiply and divide
// by the ratio.
bool usableRatio(float ratio)
{
    return std::isfinite(ratio) && ratio > 0;
}

}  // namespace

// Hears of filter-style changes for the photo. The notification centre needs an observer
// that is owned already, which a photo is not while it is being made; this one is, and the
// photo detaches it before it dies, so a notification never reaches a photo that is gone.
class Image::FilterStyleObserver : public platform::Object {
public:
    explicit FilterStyleObserver(Image* image) : _image(image) {}
    void filterStyleChanged(const platform::Notification& notification)
    {
        // The lock is held while the photo handles the change, so a detach() from another thread
        // waits until the handling is over. It is recursive because a detach() reached from inside
        // that handling, on the same thread, would otherwise block on itself.
        std::lock_guard guard(_lock);
        if (_image)
            _image->filterStyleChanged(notification);
    }
    void detach()
    {
        std::lock_guard guard(_lock);
        _image = nullptr;
    }

private:
    std::recursive_mutex _lock;
    Image* _image;
};

// --- Creation

Image::Image() : _imageHelper(newImageHelper())
{
    startObservingFilterStyles();
}

// The helper is made in the body, after Element has been given the size, because newImageHelper()
// copies size() into it. The observer is registered last, when there is a helper to mark.
Image::Image(Size size, std::shared_ptr<StyleDef> style) : Element(size, std::move(style))
{
    setShouldClip(true);
    _imageHelper = newImageHelper();
    _maintainAspectRatio = true;
    _aspectRatio = sizeRatio(size);
    startObservingFilterStyles();
}

// The copy gets helpers of its own, so later adjustments to one photo do not reach the other. The
// ratio is worked out from the original's present size and not from its stored ratio: a 300 by 200
// original gives 1.5 even if its own ratio is still 0.
Image::Image(const Image& other)
    : Element(other),
      _imageHelper(newImageHelper()),
      _maintainAspectRatio(other._maintainAspectRatio),
      _aspectRatio(sizeRatio(other.size())),
      _alreadyAutoSized(other._alreadyAutoSized)
{
    _imageHelper->setImageHandle(other.imageHandle());
    if (const std::shared_ptr<ImageHandle> edited = other.editedImageHandle())
        setEditedImageHandle(edited);
    // Runs after the edited handle is set, since that call creates the second helper with neutral
    // values. Both helpers take the original's main values, and they are set directly on the
    // helpers, so these changes are not announced.
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper}) {
        if (!helper)
            continue;
        helper->setBrightness(other.brightness());
        helper->setContrast(other.contrast());
        helper->setExposure(other.exposure());
        helper->setSaturation(other.saturation());
        helper->setSharpness(other.sharpness());
        helper->setBlur(other.blur());
        // A copy is flipped like its original.
        helper->setFlippedHorizontalAxis(other.flippedHorizontalAxis());
        helper->setFlippedVerticalAxis(other.flippedVerticalAxis());
    }
    startObservingFilterStyles();
}

Image::~Image()
{
    // Detaching comes before unregistering: a notification delivered between the two steps then
    // finds a null photo and does nothing.
    if (_filterStyleObserver) {
        _filterStyleObserver->detach();
        ZVNotificationCenter::defaultCenter().removeObserver(_filterStyleObserver.get(), ImageCategory);
    }
    // Helpers are shared and can outlive the photo if someone else holds one, so their pointer
    // back to it is cleared here.
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper})
        if (helper)
            helper->setElement(nullptr);
}

// Registers for the notification from any sender; filterStyleChanged() compares the sender with
// the current style. That is why giving the photo another style needs no new registration. The
// photo keeps the observer alive through its shared pointer.
void Image::startObservingFilterStyles()
{
    _filterStyleObserver = std::make_shared<FilterStyleObserver>(this);
    ZVNotificationCenter::defaultCenter().addObserver(_filterStyleObserver.get(), &FilterStyleObserver::filterStyleChanged,
                                                      FilterStyleChangedNotification, ImageCategory, nullptr);
}

// Makes a helper tied to this photo, with its present size and neutral adjustments. The pointer it
// receives does not keep the photo alive, so whoever drops or outlives the link must clear it, as
// the destructor, setEditedImageHandle() and dodudWillClose() do. It is called from constructors,
// so it may rely only on Element being complete.
std::shared_ptr<ImageHelper> Image::newImageHelper() const
{
    auto helper = std::make_shared<ImageHelper>();
    helper->setElement(const_cast<Image*>(this));
    helper->setImageSize(size());
    helper->setBrightness(ImageHelper::NeutralBrightness);
    helper->setSaturation(ImageHelper::NeutralSaturation);
    helper->setContrast(ImageHelper::NeutralContrast);
    helper->setExposure(ImageHelper::NeutralExposure);
    helper->setSharpness(ImageHelper::NeutralSharpness);
    helper->setBlur(ImageHelper::NeutralBlur);
    return helper;
}

const platform::ClassInfo& Image::staticClassInfo()
{
    // Built once, at the first call. The names here must match the keys the setters announce and
    // those listed in otherUndoableProperties(). The last three have no setter and are therefore
    // read-only.
    static const platform::ClassInfo info = platform::ClassBuilder<Image, Element>("Image")
        .property("flippedVerticalAxis", &Image::flippedVerticalAxis, &Image::setFlippedVerticalAxis)
        .property("flippedHorizontalAxis", &Image::flippedHorizontalAxis, &Image::setFlippedHorizontalAxis)
        .property("actualSize", &Image::actualSize, &Image::setActualSize)
        .property("aspectRatio", &Image::aspectRatio, &Image::setAspectRatio)
        .property("brightness", &Image::brightness, &Image::setBrightness)
        .property("contrast", &Image::contrast, &Image::setContrast)
        .property("exposure", &Image::exposure, &Image::setExposure)
        .property("imageHandle", &Image::imageHandle, &Image::setImageHandle)
        .property("saturation", &Image::saturation, &Image::setSaturation)
        .property("sharpness", &Image::sharpness, &Image::setSharpness)
        .property("blur", &Image::blur, &Image::setBlur)
        .property("editedImageHandle", &Image::editedImageHandle, &Image::setEditedImageHandle)
        .property("maintainAspectRatio", &Image::maintainAspectRatio, &Image::setMaintainAspectRatio)
        .property("alreadyAutoSized", &Image::alreadyAutoSized, &Image::setAlreadyAutoSized)
        .property("hasFilterParameter", &Image::hasFilterParameter)
        .property("isFiltered", &Image::isFiltered)
        .property("fileInfo", &Image::fileInfo)
        .build();
    return info;
}

// --- Coding

void Image::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    // The main state is written even when it holds no picture; the edited key is left out when
    // there is no edited state, and its absence is what decoding reads as none.
    coder.encodeObject(Value(_imageHelper), ImageInfoKey);
    if (_editedImageHelper)
        coder.encodeObject(Value(_editedImageHelper), EditedImageInfoKey);
    coder.encodeBool(_maintainAspectRatio, MaintainAspectRatioKey);
    coder.encodeFloat(_aspectRatio, AspectRatioKey);
    coder.encodeBool(_alreadyAutoSized, AlreadyAutoSizedKey);
}

bool Image::initWithCoder(platform::Coder& coder)
{
    if (!Element::initWithCoder(coder))
        return false;
    // A photo always has a main picture state: one that did not decode leaves the
    // photo without picture rather than without state.
    if (std::shared_ptr<ImageHelper> helper =
            ZVDodudModel::decodeOptionalObject<ImageHelper>(coder, ImageInfoKey, "picture state"))
        _imageHelper = std::move(helper);
    _editedImageHelper = ZVDodudModel::decodeOptionalObject<ImageHelper>(coder, EditedImageInfoKey, "edited picture state");
    // Ties the decoded helpers to this photo and gives them its size. This has to follow Element's
    // decoding, which restores the size, and it covers the helper from the constructor too when no
    // main state was decoded.
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper}) {
        if (!helper)
            continue;
        helper->setElement(this);
        helper->setImageSize(size());
    }
    _maintainAspectRatio = coder.decodeBoolForKey(MaintainAspectRatioKey);
    _aspectRatio = coder.decodeFloatForKey(AspectRatioKey);
    // Zero, negative, infinite and NaN ratios all become 0, the one value that makes aspectRatio()
    // ask the frame.
    if (!usableRatio(_aspectRatio))
        _aspectRatio = 0;   // worked out from the frame at first use
    _alreadyAutoSized = coder.decodeBoolForKey(AlreadyAutoSizedKey);
    return true;
}

QString Image::description() const
{
    const std::shared_ptr<ImageHandle> handle = imageHandle();
    // The last three texts go in through a single arg() call, which replaces its markers in one
    // pass, so a file name containing something like "%1" is printed as it is. The count is 0 for
    // a photo that no shared pointer owns.
    return QStringLiteral("class: %1 address: <0x%2> rc: %3 center: %4 size: %5 name: %6")
        .arg(className())
        .arg(quintptr(this), 0, 16)
        .arg(weak_from_this().use_count())
        .arg(QStringLiteral("{%1, %2}").arg(center().x).arg(center().y),
             QStringLiteral("{%1, %2}").arg(size().width).arg(size().height),
             handle ? handle->name() : QStringLiteral("(null)"));
}

// --- Class operations

QStringList Image::requiredStyleFragments()
{
    using namespace ZVDodudModel;
    return {FragmentComposite, FragmentFill, FragmentTexture, FragmentStroke, FragmentShadow, FragmentImage};
}

// Stroke and fill are switched off but still get values, so switching the stroke on shows a white
// line of width 4 at once. In the same way blue is ready for colorizing, which starts switched
// off.
void Image::adjustDefaultValuesInStyle(StyleDef& style)
{
    using platform::Color;
    style.changeValue(Color::colorWithCalibratedRed(1, 1, 1, 1).toValue(), StyleStrokeColor);
    style.changeValue(Value(4.0f), StyleStrokeWidth);
    style.changeValue(Value(false), StyleStrokeEnabled);
    style.changeValue(Value(std::int32_t(0)), StyleShapeType);
    style.changeValue(Value(false), StyleFillEnabled);
    style.changeValue(Value(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(1, 1, 1, 1))), StyleFillGradient);
    style.changeValue(Value(QStringLiteral("None")), StyleImageFilterID);
    style.changeValue(Value(false), StyleImageInvert);
    style.changeValue(Value(false), StyleImageColorize);
    style.changeValue(Color::colorWithCalibratedRed(0, 0, 1, 1).toValue(), StyleImageColor);
}

const QStringList& Image::geometryProperties()
{
    static const QStringList keys = [] {
        QStringList k = Element::geometryProperties();
        k << QStringLiteral("actualSize");
        return k;
    }();
    return keys;
}

// Starts from the undoable keys that go with this class's geometry keys and adds the photo's own.
// Each name must be a registered property, since a key is all that undo has to read and restore a
// value by.
QStringList Image::otherUndoableProperties()
{
    QStringList keys = undoablePropertiesWithGeometry(geometryProperties());
    keys << QStringLiteral("flippedVerticalAxis") << QStringLiteral("flippedHorizontalAxis") << QStringLiteral("actualSize")
         << QStringLiteral("aspectRatio") << QStringLiteral("brightness") << QStringLiteral("contrast")
         << QStringLiteral("exposure") << QStringLiteral("imageHandle") << QStringLiteral("saturation")
         << QStringLiteral("sharpness") << QStringLiteral("blur") << QStringLiteral("editedImageHandle");
    return keys;
}

// --- Picture states

void Image::initImageCorrection()
{
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper}) {
        if (!helper)
            continue;
        helper->setBrightness(ImageHelper::NeutralBrightness);
        helper->setSaturation(ImageHelper::NeutralSaturation);
        helper->setContrast(ImageHelper::NeutralContrast);
        helper->setExposure(ImageHelper::NeutralExposure);
        helper->setSharpness(ImageHelper::NeutralSharpness);
        helper->setBlur(ImageHelper::NeutralBlur);
    }
}

// An edited helper without a picture, which a decoded document can contain, does not count and the
// main one is used. The result refers to a member: after setEditedImageHandle(nullptr) a reference
// to the edited helper is empty, so copy the pointer to keep it across such a call.
const std::shared_ptr<ImageHelper>& Image::currentImageHelper() const
{
    return _editedImageHelper && _editedImageHelper->imageHandle() ? _editedImageHelper : _imageHelper;
}

// The main helper is used without a null check here and throughout: the constructors create it and
// decoding replaces it only with another one that exists.
std::shared_ptr<ImageHandle> Image::imageHandle() const
{
    return _imageHelper->imageHandle();
}

void Image::setImageHandle(const std::shared_ptr<ImageHandle>& handle)
{
    changeValueForKey(u"imageHandle", [&] { _imageHelper->setImageHandle(handle); });
}

std::shared_ptr<ImageHandle> Image::editedImageHandle() const
{
    return _editedImageHelper ? _editedImageHelper->imageHandle() : nullptr;
}

void Image::setEditedImageHandle(const std::shared_ptr<ImageHandle>& handle)
{
    // Creating or releasing the helper happens inside the announcement, so observers see the old
    // handle before it and the new one after it. A released helper first loses its pointer to the
    // photo, as others may still hold it. An edited helper that already exists is kept with its
    // adjustments and only gets the new handle.
    changeValueForKey(u"editedImageHandle", [&] {
        if (!handle) {
            if (_editedImageHelper)
                _editedImageHelper->setElement(nullptr);
            _editedImageHelper.reset();
            return;
        }
        if (!_editedImageHelper)
            _editedImageHelper = newImageHelper();
        _editedImageHelper->setImageHandle(handle);
    });
}

std::shared_ptr<ZVImage> Image::image() const
{
    return currentImageHelper()->image();
}

std::shared_ptr<ZVImage> Image::originalImage() const
{
    const std::shared_ptr<ImageHandle> handle = imageHandle();
    return handle ? handle->image() : nullptr;
}

std::shared_ptr<ZVImage> Image::editedImage() const
{
    return _editedImageHelper ? _editedImageHelper->image() : nullptr;
}

QString Image::fileInfo() const
{
    return _imageHelper->fileInfo();
}

Size Image::imageSize() const
{
    const std::shared_ptr<Dodud> comic = dodud();
    // Without a comic there is no filter resolution to convert to, so the photo's own size is
    // returned unchanged.
    return comic ? comic->convertSizeUsingFilterDPI(size()) : size();
}

// --- Shape and proportions

Size Image::actualSize() const
{
    return _imageHelper->actualSize();
}

void Image::setActualSize(Size size)
{
    changeValueForKey(u"actualSize", [&] { _imageHelper->setActualSize(size); });
}

// Fills in a missing ratio from the frame and keeps it, which is why the field is mutable. Once
// filled in, it no longer follows the frame: only setAspectRatio() or decoding changes it. Nothing
// is announced when it is filled in.
float Image::aspectRatio() const
{
    if (_aspectRatio == 0)
        _aspectRatio = Element::aspectRatio();
    return _aspectRatio;
}

void Image::setAspectRatio(float ratio)
{
    changeValueForKey(AspectRatioKey, [&] { _aspectRatio = ratio; });
}

void Image::setMaintainAspectRatio(bool maintain)
{
    changeValueForKey(MaintainAspectRatioKey, [&] { _maintainAspectRatio = maintain; });
}

void Image::setAlreadyAutoSized(bool sized)
{
    changeValueForKey(AlreadyAutoSizedKey, [&] { _alreadyAutoSized = sized; });
}

void Image::setWidth(double width)
{
    // The ratio is read before the width changes because it may have to come from the frame. For a
    // 300 by 200 photo with no ratio yet, a width of 600 gives 1.5 and a height of 400; read
    // afterwards, it would be 600 / 200 = 3 and the height would stay 200.
    const float ratio = aspectRatio();
    if (!_maintainAspectRatio || !usableRatio(ratio)) {
        Element::setWidth(width);
        return;
    }
    // Element's setters are called on purpose: this class's setHeight() would set the width again
    // from the rounded float ratio.
    Element::setWidth(width);
    Element::setHeight(width / ratio);
}

void Image::setHeight(double height)
{
    // As in setWidth(), the ratio comes first. With a ratio of 1.5, a height of 200 gives a width
    // of 300; with an unusable ratio only the height changes.
    const float ratio = aspectRatio();
    if (!_maintainAspectRatio || !usableRatio(ratio)) {
        Element::setHeight(height);
        return;
    }
    Element::setWidth(height * ratio);
    Element::setHeight(height);
}

void Image::makeImageActualSize()
{
    const std::shared_ptr<ZVImage> picture = originalImage();
    Size natural = picture ? picture->pointSize() : Size();
    // If the picture is not available, or either side of its point size is zero, the recorded
    // actual size is used instead. The size is set in one step, so the kept proportions do not
    // interfere.
    if (natural.width == 0 || natural.height == 0)
        natural = actualSize();
    setSize(natural);
}

void Image::replaceImageHandle(const std::shared_ptr<ImageHandle>& handle)
{
    ZV_DEBUG(QStringLiteral("replacing with image handle: %1").arg(handle ? handle->description() : QStringLiteral("(null)")));
    // Frame and ratio are saved first, because the steps below overwrite the ratio and the fitting
    // needs both old values.
    Rect oldFrame = frame();
    const float oldRatio = aspectRatio();

    setImageHandle(handle);
    setEditedImageHandle(nullptr);
    // Must follow setImageHandle(), so that the actual size read next belongs to the new picture.
    // Passing that size back through setActualSize() announces it to observers.
    _imageHelper->updateImageInfo();
    const Size natural = _imageHelper->actualSize();
    setActualSize(natural);
    const float newRatio = sizeRatio(natural);
    setAspectRatio(newRatio);

    if (!_maintainAspectRatio)
        return;
    const Rect naturalRect = ZVMakeRectFromCenterAndSize(center(), natural);
    // Turns the old frame when one ratio is above 1 and the other below. An old frame of 300 by
    // 200 (1.5) and a picture of 1000 by 2000 (0.5) give a frame of 200 by 300, which the new
    // proportions cover at 200 by 400. A square on either side has ratio 1 and turns nothing.
    if ((oldRatio > 1 && newRatio < 1) || (oldRatio < 1 && newRatio > 1))
        oldFrame = ZVMakeRectFromCenterAndSize(center(), Size(oldFrame.height(), oldFrame.width()));
    const Size fitted = ZVFitRectInRect(naturalRect, oldFrame, true).size;
    setSize(fitted);
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper})
        if (helper)
            helper->setImageSize(fitted);
}

// --- Flips and adjustments

bool Image::flippedVerticalAxis() const
{
    return _imageHelper->flippedVerticalAxis();
}

void Image::setFlippedVerticalAxis(bool flip)
{
    changeValueForKey(u"flippedVerticalAxis", [&] { _imageHelper->setFlippedVerticalAxis(flip); });
}

bool Image::flippedHorizontalAxis() const
{
    return _imageHelper->flippedHorizontalAxis();
}

void Image::setFlippedHorizontalAxis(bool flip)
{
    changeValueForKey(u"flippedHorizontalAxis", [&] { _imageHelper->setFlippedHorizontalAxis(flip); });
}

// Shared by the six adjustment setters, which pass the helper's getter and setter. Only the main
// helper's value is compared, and an equal value returns without announcement or redraw. Otherwise
// both helpers are set inside the announcement, and the image change is reported once it has
// closed.
void Image::setAdjustment(QStringView key, float value, float (ImageHelper::*get)() const, void (ImageHelper::*set)(float))
{
    if (((*_imageHelper).*get)() == value)
        return;
    changeValueForKey(key, [&] {
        ((*_imageHelper).*set)(value);
        if (_editedImageHelper)
            ((*_editedImageHelper).*set)(value);
    });
    elementImageChanged();
}

float Image::brightness() const
{
    return _imageHelper->brightness();
}

void Image::setBrightness(float value)
{
    setAdjustment(u"brightness", value, &ImageHelper::brightness, &ImageHelper::setBrightness);
}

float Image::saturation() const
{
    return _imageHelper->saturation();
}

void Image::setSaturation(float value)
{
    setAdjustment(u"saturation", value, &ImageHelper::saturation, &ImageHelper::setSaturation);
}

float Image::contrast() const
{
    return _imageHelper->contrast();
}

void Image::setContrast(float value)
{
    setAdjustment(u"contrast", value, &ImageHelper::contrast, &ImageHelper::setContrast);
}

float Image::exposure() const
{
    return _imageHelper->exposure();
}

void Image::setExposure(float value)
{
    setAdjustment(u"exposure", value, &ImageHelper::exposure, &ImageHelper::setExposure);
}

float Image::sharpness() const
{
    return _imageHelper->sharpness();
}

void Image::setSharpness(float value)
{
    setAdjustment(u"sharpness", value, &ImageHelper::sharpness, &ImageHelper::setSharpness);
}

float Image::blur() const
{
    return _imageHelper->blur();
}

void Image::setBlur(float value)
{
    setAdjustment(u"blur", value, &ImageHelper::blur, &ImageHelper::setBlur);
}

// Goes through the public setters, so each adjustment that is not yet neutral announces its own
// key and reports an image change. The flips are left alone.
void Image::reset()
{
    setBrightness(ImageHelper::NeutralBrightness);
    setSaturation(ImageHelper::NeutralSaturation);
    setContrast(ImageHelper::NeutralContrast);
    setExposure(ImageHelper::NeutralExposure);
    setSharpness(ImageHelper::NeutralSharpness);
    setBlur(ImageHelper::NeutralBlur);
}

// --- Capabilities

bool Image::isFiltered() const
{
    return _imageHelper->isFiltered();
}

bool Image::hasFilterParameter() const
{
    return _imageHelper->hasFilterParameter();
}

bool Image::isLessThanDPI(double resolution, Size size) const
{
    // Vector pictures have no pixel resolution to fall short of, so they return before the
    // calculation.
    const std::shared_ptr<ZVImage> original = originalImage();
    if (original && original->isVector())
        return false;
    const Size actual = actualSize();
    // Pixels per inch at the given size, with 72 points to the inch. A picture of 1200 by 600
    // pixels shown at 288 by 144 points has 1200 / 288 * 72 = 300 both ways, so 350 is too much
    // for it and 300 is not. One side falling short is enough.
    const float x = float(actual.width / size.width * 72.0);
    const float y = float(actual.height / size.height * 72.0);
    return resolution > x || resolution > y;
}

bool Image::isLockableKeyPath(const QString& keyPath) const
{
    return keyPath == QLatin1String("maintainAspectRatio") || Element::isLockableKeyPath(keyPath);
}

// --- Element

std::shared_ptr<Page> Image::page() const
{
    if (std::shared_ptr<Page> own = Element::page())
        return own;
    const std::shared_ptr<Panel> clip = panel();
    return clip ? clip->page() : nullptr;
}

// Only sets a mark on the helpers. A caller that needs the photo redrawn must also call
// elementImageChanged(), as filterStyleChanged() does.
void Image::markForRefiltering()
{
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper})
        if (helper)
            helper->setNeedsRefiltering(true);
}

void Image::setStyleDef(const std::shared_ptr<StyleDef>& style)
{
    Element::setStyleDef(style);
    markForRefiltering();
}

void Image::setValueForUndefinedKey(const Value& value, QStringView key)
{
    // The prefix test catches every key of the image fragment. The mark is set before Element
    // stores the value, so anything that reacts while it is being stored already finds the helpers
    // marked.
    if (key.startsWith(ZVDodudModel::FragmentImage))
        markForRefiltering();
    Element::setValueForUndefinedKey(value, key);
}

void Image::willChangeValueForKey(QStringView key)
{
    // The filter decides whether there is a parameter, so the dependent key is announced along
    // with it. Its announcement opens first here and closes last in didChangeValueForKey(). Both
    // methods test the same condition, and the pairs balance only if the photo's page is not
    // gained or lost between the two calls.
    const bool filter = key == StyleImageFilterID && page();
    if (filter)
        Element::willChangeValueForKey(HasFilterParameterKey);
    Element::willChangeValueForKey(key);
}

void Image::didChangeValueForKey(QStringView key)
{
    const bool filter = key == StyleImageFilterID && page();
    Element::didChangeValueForKey(key);
    if (filter)
        Element::didChangeValueForKey(HasFilterParameterKey);
}

bool Image::containsPoint(Point point, bool withinClipPath) const
{
    if (!Element::containsPoint(point, withinClipPath))
        return false;
    const std::shared_ptr<ImageHelper>& helper = currentImageHelper();
    const std::shared_ptr<ImageHandle> handle = helper->imageHandle();
    const std::shared_ptr<ZVImage> picture = handle ? handle->image() : nullptr;
    // A JPEG has no transparent parts.
    if (!picture || picture->isJPEG())
        return true;
    // Samples the helper's scaled picture when there is one, else the picture as loaded. The
    // conversion below uses the size of whichever was chosen.
    std::shared_ptr<ZVImage> sampled = helper->scaledImage();
    if (!sampled)
        sampled = picture;
    const Size pixels = sampled->size();
    // An empty picture or frame leaves nothing to divide by, so Element's hit stands.
    const Rect f = frame();
    if (pixels.width <= 0 || pixels.height <= 0 || f.width() <= 0 || f.height() <= 0)
        return true;
    // Into the unturned frame first, so that a turned photo is sampled where it was hit.
    const Point p = convertPointToElement(point);
    // Divides by points per pixel. With a frame 200 wide and 400 pixels across, that is 0.5, so a
    // hit 50 points in lands on pixel 100; if the photo is flipped horizontally it reads 400 - 100
    // = 300, the pixel that is drawn there.
    double x = (p.x - f.minX()) / (f.width() / pixels.width);
    double y = (p.y - f.minY()) / (f.height() / pixels.height);
    if (flippedHorizontalAxis())
        x = pixels.width - x;
    if (flippedVerticalAxis())
        y = pixels.height - y;
    return sampled->colorAtX(x, y).a > kHitAlpha;
}

bool Image::isUsingImage(const ImageHandle& handle) const
{
    // Compares with isEqual() and not by address, so another handle object that counts as equal is
    // also reported as in use.
    for (const std::shared_ptr<ImageHandle>& own : {imageHandle(), editedImageHandle()})
        if (own && own->isEqual(handle))
            return true;
    return Element::isUsingImage(handle);
}

// Lists the main handle, then the edited one, then Element's; a missing main or edited handle is
// left out, not listed as null.
std::vector<std::shared_ptr<ImageHandle>> Image::imageHandles() const
{
    std::vector<std::shared_ptr<ImageHandle>> handles;
    if (std::shared_ptr<ImageHandle> main = imageHandle())
        handles.push_back(std::move(main));
    if (std::shared_ptr<ImageHandle> edited = editedImageHandle())
        handles.push_back(std::move(edited));
    const auto rest = Element::imageHandles();
    handles.insert(handles.end(), rest.begin(), rest.end());
    return handles;
}

void Image::reconnectImagesFromDodud(Dodud& dodud)
{
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper})
        if (helper)
            helper->reconnectImagesFromDodud(dodud);
    Element::reconnectImagesFromDodud(dodud);
}

void Image::drawCachableAspectsWithContext(const DodudDrawingContext& context)
{
    drawWithContext(context, {});
}

void Image::drawWithContext(const DodudDrawingContext& context, const platform::ValueMap& options)
{
    // The picture comes from the current helper but the flips from the main one, because the flip
    // setters change only the main helper.
    ZVDodudModel::drawPictureElement(*this, *currentImageHelper(), context, options, flippedHorizontalAxis(),
                                     flippedVerticalAxis());
}

void Image::updateElementInfo()
{
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper})
        if (helper)
            helper->updateImageInfo();
}

void Image::filterStyleChanged(const platform::Notification& notification)
{
    ZV_DEBUG(QStringLiteral("filterStyleChanged notification received"));
    // The null test matters: without it, a notification with no object would match a photo that
    // has no style. The comparison is by identity, so a change to another style is ignored.
    if (!notification.object() || notification.object() != styleDef())
        return;
    markForRefiltering();
    elementImageChanged();
}

void Image::dodudWillClose()
{
    // Purging comes first, while the helpers still know their photo; then the links are cut, and
    // Element closes last. The destructor clearing the links again does no harm.
    purge();
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper})
        if (helper)
            helper->setElement(nullptr);
    Element::dodudWillClose();
}

void Image::recache()
{
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper})
        if (helper)
            helper->recache();
    Element::recache();
}

void Image::purge()
{
    for (const std::shared_ptr<ImageHelper>& helper : {_imageHelper, _editedImageHelper})
        if (helper)
            helper->purge();
    Element::purge();
}
