/*
 * Keeps a square picture element working through one ImageHelper, which holds the picture and its
 * adjustments and points back to the stamp as its element. The constructors create that helper,
 * decoding may replace it, and the destructor and dodudWillClose cut the back pointer. A new
 * picture comes in through setImageHandle, which announces the change; drawing, caching and
 * reconnecting are passed on to the helper. The helper is used without a null test, so
 * _imageHelper must point to one at all times.
 */
#include <ZVDodudKit/Model/Stamps/Stamp.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Elements/detail/PictureElementDrawing.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageHelper.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/Coder.h>
#include <Platform/Graphics/Color.h>

using platform::Size;
using platform::Value;

namespace {

// Both encodeWithCoder and initWithCoder use this key, and documents hold it, so changing it would
// leave the picture state of existing ones unread.
constexpr char16_t ImageInfoKey[] = u"imageInfo";

// The owner is handed over as a plain pointer that keeps nothing alive, so a stamp has to clear it
// before it goes away.
std::shared_ptr<ImageHelper> newImageHelper(Element* owner, Size size)
{
    auto helper = std::make_shared<ImageHelper>();
    helper->setElement(owner);
    helper->setImageSize(size);
    return helper;
}

}  // namespace

// The size is not known yet; initWithCoder passes the decoded one to the helper.
Stamp::Stamp() : _imageHelper(newImageHelper(this, Size()))
{
    initImageCorrection();
}

Stamp::Stamp(Size size, std::shared_ptr<StyleDef> style)
    : Element(size, std::move(style)), _imageHelper(newImageHelper(this, size))
{
    initImageCorrection();
}

// Delegating first means the helper already exists when setImageHandle writes to it.
Stamp::Stamp(const std::shared_ptr<ImageHandle>& handle, Size size, std::shared_ptr<StyleDef> style)
    : Stamp(size, std::move(style))
{
    setImageHandle(handle);
}

// A helper has a single element pointer, so the copy needs one of its own. The handle goes
// straight to that helper, not through setImageHandle, so copying announces no change.
Stamp::Stamp(const Stamp& other) : Element(other), _imageHelper(newImageHelper(this, other.size()))
{
    initImageCorrection();
    _imageHelper->setImageHandle(other.imageHandle());
}

// imageHelper() hands out shared pointers, so the helper can outlive the stamp and must not keep a
// pointer to it.
Stamp::~Stamp()
{
    _imageHelper->setElement(nullptr);
}

const platform::ClassInfo& Stamp::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Stamp, Element>("Stamp")
        .property("imageHandle", &Stamp::imageHandle, &Stamp::setImageHandle)
        .build();
    return info;
}

void Stamp::encodeWithCoder(platform::Coder& coder) const
{
    Element::encodeWithCoder(coder);
    coder.encodeObject(Value(_imageHelper), ImageInfoKey);
}

bool Stamp::initWithCoder(platform::Coder& coder)
{
    if (!Element::initWithCoder(coder))
        return false;
    // Without a stored picture state the helper made by the constructor stays in place.
    if (std::shared_ptr<ImageHelper> helper =
            ZVDodudModel::decodeOptionalObject<ImageHelper>(coder, ImageInfoKey, "picture state"))
        _imageHelper = std::move(helper);
    // Owner and size are set on whichever helper is now in use, after Element has decoded the
    // size.
    _imageHelper->setElement(this);
    _imageHelper->setImageSize(size());
    return true;
}

QString Stamp::description() const
{
    const std::shared_ptr<ImageHandle> handle = imageHandle();
    return QStringLiteral("%1 name: %2").arg(Element::description(), handle ? handle->name() : QStringLiteral("(null)"));
}

QStringList Stamp::requiredStyleFragments()
{
    using namespace ZVDodudModel;
    return {FragmentComposite, FragmentFill, FragmentTexture, FragmentStroke, FragmentShadow};
}

// Stroke and fill start switched off but carry values, so switching the stroke on gives a white
// line of width 4.
void Stamp::adjustDefaultValuesInStyle(StyleDef& style)
{
    using platform::Color;
    style.changeValue(Color::colorWithCalibratedRed(1, 1, 1, 1).toValue(), StyleStrokeColor);
    style.changeValue(Value(4.0f), StyleStrokeWidth);
    style.changeValue(Value(false), StyleStrokeEnabled);
    style.changeValue(Value(std::int32_t(0)), StyleShapeType);
    style.changeValue(Value(false), StyleFillEnabled);
    style.changeValue(Value(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(1, 1, 1, 1))), StyleFillGradient);
}

// The name has to match the key announced in setImageHandle and the property in staticClassInfo,
// or undo would not find the picture change.
QStringList Stamp::otherUndoableProperties()
{
    QStringList keys = Element::otherUndoableProperties();
    keys << QStringLiteral("imageHandle");
    return keys;
}

void Stamp::initImageCorrection()
{
    _imageHelper->setBlur(ImageHelper::NeutralBlur);
    _imageHelper->setBrightness(ImageHelper::NeutralBrightness);
    _imageHelper->setSaturation(ImageHelper::NeutralSaturation);
    _imageHelper->setContrast(ImageHelper::NeutralContrast);
    _imageHelper->setExposure(ImageHelper::NeutralExposure);
    _imageHelper->setSharpness(ImageHelper::NeutralSharpness);
}

std::shared_ptr<ImageHandle> Stamp::imageHandle() const
{
    return _imageHelper->imageHandle();
}

// The write runs inside changeValueForKey so that observers of "imageHandle" hear of it.
void Stamp::setImageHandle(const std::shared_ptr<ImageHandle>& handle)
{
    changeValueForKey(u"imageHandle", [&] { _imageHelper->setImageHandle(handle); });
}

std::shared_ptr<ZVImage> Stamp::image() const
{
    const std::shared_ptr<ImageHandle> handle = imageHandle();
    return handle ? handle->image() : nullptr;
}

// Element's setters are called by name so that each side is set once: setWidth(80) passes 80 to
// both.
void Stamp::setWidth(double width)
{
    Element::setWidth(width);
    Element::setHeight(width);
}

void Stamp::setHeight(double height)
{
    Element::setWidth(height);
    Element::setHeight(height);
}

// The stamp's own picture comes first, then Element's; a stamp without a picture adds no null
// entry.
std::vector<std::shared_ptr<ImageHandle>> Stamp::imageHandles() const
{
    std::vector<std::shared_ptr<ImageHandle>> handles;
    if (std::shared_ptr<ImageHandle> handle = imageHandle())
        handles.push_back(std::move(handle));
    const auto rest = Element::imageHandles();
    handles.insert(handles.end(), rest.begin(), rest.end());
    return handles;
}

void Stamp::reconnectImagesFromDodud(Dodud& dodud)
{
    _imageHelper->reconnectImagesFromDodud(dodud);
    Element::reconnectImagesFromDodud(dodud);
}

void Stamp::drawCachableAspectsWithContext(const DodudDrawingContext& context)
{
    drawWithContext(context, {});
}

void Stamp::drawWithContext(const DodudDrawingContext& context, const platform::ValueMap& options)
{
    // A stamp is never flipped.
    ZVDodudModel::drawPictureElement(*this, *_imageHelper, context, options, false, false);
}

// The purge comes first, while the helper still knows its element; after that the helper is
// detached but stays allocated, so imageHandle() can still be called.
void Stamp::dodudWillClose()
{
    purge();
    _imageHelper->setElement(nullptr);
    Element::dodudWillClose();
}

void Stamp::recache()
{
    _imageHelper->recache();
    Element::recache();
}

void Stamp::purge()
{
    _imageHelper->purge();
    Element::purge();
}
