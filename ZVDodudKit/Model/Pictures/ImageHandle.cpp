/*
 * Ties an image identifier to a store held weakly, and passes each question about the picture on
 * to that store. Every such method first locks the weak pointer into a local, which keeps the
 * store alive until the call returns; a store that is gone gives the same null answer as one that
 * was not set. Only the identifier is archived.
 */
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>

#include <ZVDodudKit/Model/Pictures/ImageFile.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>

#include <Platform/Core/Coder.h>

#include <QHash>

ImageHandle::ImageHandle(const std::shared_ptr<ImageManager>& manager, const QString& imageID)
    : _imageID(imageID), _manager(manager)
{
}

// The use count and the bundled mark are left to their defaults: holders counted on the source
// have not called use on the copy.
ImageHandle::ImageHandle(const ImageHandle& other)
    : platform::Object(other), _imageID(other._imageID), _manager(other._manager)
{
}

const platform::ClassInfo& ImageHandle::staticClassInfo()
{
    // The property has a getter and no setter, so the identifier cannot be changed through the
    // class info.
    static const platform::ClassInfo info = platform::ClassBuilder<ImageHandle, platform::Object>("ImageHandle")
        .property("imageID", &ImageHandle::imageID)
        .build();
    return info;
}

std::shared_ptr<platform::Object> ImageHandle::copy() const
{
    return std::make_shared<ImageHandle>(*this);
}

void ImageHandle::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeObject(_imageID.isNull() ? platform::Value() : platform::Value(_imageID), u"imageID");
}

bool ImageHandle::initWithCoder(platform::Coder& coder)
{
    const platform::Value imageID = coder.decodeObjectForKey(u"imageID");
    if (!imageID.isNil() && !imageID.isString())
        throw platform::DecodingError("the identifier of a picture is not a string");
    // The store is not touched here, so a newly decoded handle answers null to path, name and
    // image.
    _imageID = imageID.toString();
    return true;
}

bool ImageHandle::isEqual(const platform::Object& other) const
{
    const auto* handle = dynamic_cast<const ImageHandle*>(&other);
    if (!handle)
        return false;
    const std::shared_ptr<ImageManager> mine = manager();
    const std::shared_ptr<ImageManager> theirs = handle->manager();
    // The stores decide only when both are alive. A handle for "a" without a store equals the
    // handles for "a" of two different stores, though those two are unequal to each other.
    if (mine && theirs && mine != theirs)
        return false;
    return _imageID == handle->_imageID;
}

std::size_t ImageHandle::hash() const
{
    // The store must stay out of the hash, because a handle without one can equal a handle that
    // has one.
    return qHash(_imageID);
}

QString ImageHandle::description() const
{
    const std::shared_ptr<ImageManager> store = manager();
    const std::shared_ptr<ImageFile> file = store ? store->imageFileForID(_imageID) : nullptr;
    // The qualified Object::description() call bypasses any override in the store, so just the
    // inherited text is inserted for it.
    return QStringLiteral("<%1: 0x%2 imageID: %3 manager: %4 users: %5\n\timageFile: %6\n>")
        .arg(className(), QString::number(identity(), 16), _imageID,
             store ? store->Object::description() : QStringLiteral("(null)"), QString::number(_users.load()),
             file ? file->description() : QStringLiteral("(null)"));
}

QString ImageHandle::path() const
{
    const std::shared_ptr<ImageManager> store = manager();
    return store ? store->pathForID(_imageID) : QString();
}

QString ImageHandle::originalPath() const
{
    const std::shared_ptr<ImageManager> store = manager();
    return store ? store->originalPathForID(_imageID) : QString();
}

QString ImageHandle::name() const
{
    const std::shared_ptr<ImageManager> store = manager();
    return store ? store->nameForID(_imageID) : QString();
}

QString ImageHandle::imagePath() const
{
    const std::shared_ptr<ImageManager> store = manager();
    return store ? store->imagePathForID(_imageID) : QString();
}

std::shared_ptr<ZVImage> ImageHandle::image() const
{
    const std::shared_ptr<ImageManager> store = manager();
    // Without a store the result is null, not the substitute picture, so callers have to allow for
    // null.
    return store ? store->imageForID(_imageID) : nullptr;
}
