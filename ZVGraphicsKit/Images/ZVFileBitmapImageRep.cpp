/*
 * Supplies the bitmap base class with a file's content in two stages: imageSource() makes the
 * decoder and takes type, resolution, orientation and pixel size from it, and CGImage() has that
 * decoder produce the pixels. Both look in the shared cache first, under URL(). Size and type
 * queries that find nothing stored go through _loadImageProperties(), which drops the cache entry
 * so that the header is read again. The fields are guarded by lock(), which has to be recursive,
 * because these methods call one another while holding it.
 */
#include <ZVGraphicsKit/Images/ZVFileBitmapImageRep.h>

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/detail/ZVImageRepCacheValue.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>

#include <QFile>
#include <QFileInfo>

namespace {

using ImageValue = ZVImageRepCacheValue<QImage>;
using SourceValue = ZVImageRepCacheValue<std::shared_ptr<platform::ImageSource>>;

// Orientations 5 to 8 are the ones stored on their side; 0 and values out of range leave the size
// as it is.
platform::Size orientedSize(double width, double height, std::int64_t orientation)
{
    return orientation >= 5 && orientation <= 8 ? platform::Size(height, width) : platform::Size(width, height);
}

}  // namespace

const platform::ClassInfo& ZVFileBitmapImageRep::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVFileBitmapImageRep, ZVBitmapImageRep>("ZVFileBitmapImageRep").build();
    return info;
}

std::shared_ptr<ZVFileBitmapImageRep> ZVFileBitmapImageRep::initByReferencingURL(const QUrl& url)
{
    auto rep = std::make_shared<ZVFileBitmapImageRep>();
    return rep->referenceURL(url) ? rep : nullptr;
}

std::shared_ptr<ZVFileBitmapImageRep> ZVFileBitmapImageRep::initWithContentsOfURL(const QUrl& url)
{
    // The outcome of _loadImage() is not looked at: only an empty URL gives null, while a file
    // that cannot be decoded still gets a representation.
    std::shared_ptr<ZVFileBitmapImageRep> rep = initByReferencingURL(url);
    if (rep)
        rep->_loadImage();
    return rep;
}

bool ZVFileBitmapImageRep::referenceURL(const QUrl& url)
{
    if (url.isEmpty())
        return false;
    setDefaultResolution();
    std::lock_guard guard(lock());
    m_URL = url;
    return true;
}

QUrl ZVFileBitmapImageRep::URL() const
{
    std::lock_guard guard(lock());
    return m_URL;
}

QUrl ZVFileBitmapImageRep::imageURL() const
{
    return URL();
}

QString ZVFileBitmapImageRep::type() const
{
    std::lock_guard guard(lock());
    return m_type;
}

std::shared_ptr<platform::ImageSource> ZVFileBitmapImageRep::imageSource()
{
    if (const auto cached = SourceValue::payloadOf(cachedValue(ZVImageRepCacheImageSourceKey, URL())))
        return *cached;
    // The file to decode may differ from URL() in a subclass, but the cache entry stays under
    // URL(), where purge() and the other lookups expect it.
    const QUrl url = imageURL();
    // A URL that is not local is not opened; it ends in the error below like an unreadable file.
    std::shared_ptr<platform::ImageSource> source =
        url.isLocalFile() ? platform::ImageSource::createWithFile(url.toLocalFile()) : nullptr;
    if (!source) {
        ZV_ERROR(QStringLiteral("unable to create image source for %1").arg(URL().toString()));
        return nullptr;
    }
    {
        std::lock_guard guard(lock());
        m_type = source->type();
        // Whoever makes the first decoder learns the orientation from it, so that a
        // bitmap drawn before any size query still draws upright.
        if (!m_headerRead)
            _setDPIFromSource(*source);
        // Follows the header step because it needs the orientation: 4000 × 3000 stored with
        // orientation 6 is kept as 3000 × 4000. A size already known is left alone.
        if (storedPixelSize() == platform::Size()) {
            const QSize stored = source->properties().pixelSize;
            setPixelSize(orientedSize(stored.width(), stored.height(), orientation()));
        }
    }
    _cacheValue(SourceValue::valueWith(source), ZVImageRepCacheImageSourceKey);
    return source;
}

void ZVFileBitmapImageRep::_setDPIFromSource(const platform::ImageSource& source)
{
    const platform::ImageSource::Properties& properties = source.properties();
    std::lock_guard guard(lock());
    // imageSource() calls this method only while the flag is false, so a resolution set by hand
    // afterwards survives a later reading of the file.
    m_headerRead = true;
    // A header with only one of the two values counts as having none, and both axes get 72.
    const bool hasResolution = properties.dpiWidth && properties.dpiHeight;
    // Rounded to single precision, as encodeWithCoder() stores it, so the number is the same after
    // decoding.
    const double x = hasResolution ? float(*properties.dpiWidth) : 72;
    const double y = hasResolution ? float(*properties.dpiHeight) : 72;
    // 0 means that no orientation is known yet. The resolutions are stored first because
    // updateOrientation() exchanges what is stored.
    if (orientation() == 0) {
        // A turned orientation exchanges the resolutions just read.
        setResolution(x, y);
        updateOrientation(properties.orientation);
    } else {
        // Read again (the file afresh): stored as the known orientation has them.
        const bool turned = orientation() >= 5 && orientation() <= 8;
        // With orientation 6 already known, a header of 300 × 150 dpi is stored as 150 × 300.
        setResolution(turned ? y : x, turned ? x : y);
    }
}

QImage ZVFileBitmapImageRep::CGImage()
{
    if (const auto cached = ImageValue::payloadOf(cachedValue(ZVImageRepCacheImageRefKey, URL())))
        return *cached;
    const std::shared_ptr<platform::ImageSource> source = imageSource();
    const QImage image = source ? source->createImage() : QImage();
    // A failure is not cached, so the next call tries the file again.
    if (image.isNull()) {
        ZV_WARN(QStringLiteral("unable to create CGImage from %1").arg(URL().toString()));
        return {};
    }
    _cacheValue(ImageValue::valueWith(image), ZVImageRepCacheImageRefKey);
    return image;
}

QImage ZVFileBitmapImageRep::heldCGImage() const
{
    // Looks in the cache and goes no further, so asking neither opens nor decodes the file.
    return ImageValue::payloadOf(cachedValue(ZVImageRepCacheImageRefKey, URL())).value_or(QImage());
}

void ZVFileBitmapImageRep::_cacheValue(const platform::Value& value, const QString& key)
{
    cacheValue(value, key, URL());
}

bool ZVFileBitmapImageRep::_isType(const QString& type)
{
    // The type is unknown until a decoder has been made. If the file cannot be read it stays null,
    // and the comparison below fails.
    if (this->type().isNull())
        _loadImageProperties();
    return this->type() == type;
}

bool ZVFileBitmapImageRep::isJPEG()
{
    return _isType(ZVUTTypeJPEG);
}

bool ZVFileBitmapImageRep::isPNG()
{
    return _isType(ZVUTTypePNG);
}

platform::Size ZVFileBitmapImageRep::pixelSize()
{
    // An unreadable file leaves the size at (0, 0), so every further query tries to read it again.
    if (storedPixelSize() == platform::Size())
        _loadImageProperties();
    return storedPixelSize();
}

platform::Size ZVFileBitmapImageRep::pointSize()
{
    pixelSize();
    return ZVBitmapImageRep::pointSize();
}

bool ZVFileBitmapImageRep::_loadImageProperties()
{
    std::lock_guard guard(lock());
    const QUrl url = URL();
    if (url.isEmpty()) {
        ZV_ERROR(QStringLiteral("_loadImage called, but no URL"));
        return false;
    }
    // Read afresh: the file may have changed since it was cached.
    uncacheImageWithKey(url);
    // With the entry dropped, this makes a new decoder instead of finding the old one.
    return imageSource() != nullptr;
}

QImage ZVFileBitmapImageRep::_loadImage()
{
    std::lock_guard guard(lock());
    // Has to come before CGImage(): it drops the cache entry, and with it a bitmap decoded
    // earlier.
    if (!_loadImageProperties())
        return {};
    const QImage image = CGImage();
    // The size of the decoded pixels replaces the one the header gave, turned by the orientation
    // known by now.
    if (!image.isNull())
        setPixelSize(orientedSize(image.width(), image.height(), orientation()));
    return image;
}

QByteArray ZVFileBitmapImageRep::representationWithType(const QString& type)
{
    if ((type == ZVUTTypeJPEG && isJPEG()) || (type == ZVUTTypePNG && isPNG())) {
        // The file's own bytes: never re-encoded.
        QFile file(imageURL().toLocalFile());
        // A file that cannot be opened gives empty data; there is no falling back to encoding the
        // bitmap.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return ZVBitmapImageRep::representationWithType(type);
}

void ZVFileBitmapImageRep::purge()
{
    // Lets go of the cached decoder and pixels only. URL, size and orientation stay, so the next
    // drawing decodes again.
    uncacheImageWithKey(URL());
}

std::shared_ptr<platform::Object> ZVFileBitmapImageRep::copy() const
{
    // Null when there is no URL, for instance after decoding a form whose URL was dropped.
    return initByReferencingURL(URL());
}

QString ZVFileBitmapImageRep::description() const
{
    return QStringLiteral("%1 - orientation: %2 type: %3 URL: %4")
        .arg(ZVBitmapImageRep::description())
        .arg(orientation())
        .arg(type().isNull() ? QStringLiteral("(null)") : type(), URL().toString());
}

QStringList ZVFileBitmapImageRep::supportedExtensions()
{
    return platform::ImageSource::fileExtensions();
}

bool ZVFileBitmapImageRep::canInitWithURL(const QUrl& url)
{
    // The extension is tried first because it needs no file access, so a name such as photo.JPG is
    // accepted even if no such file exists. Other local files are opened and judged by content.
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (!extension.isEmpty() && supportedExtensions().contains(extension))
        return true;
    return url.isLocalFile() && platform::ImageSource::createWithFile(url.toLocalFile()) != nullptr;
}

void ZVFileBitmapImageRep::encodeWithCoder(platform::Coder& coder) const
{
    ZVBitmapImageRep::encodeWithCoder(coder);
    // Fully encoded text is what the strict parsing in initWithCoder() accepts, also for paths
    // with spaces.
    coder.encodeObject(platform::Value(URL().toString(QUrl::FullyEncoded)), u"_URL");
}

bool ZVFileBitmapImageRep::initWithCoder(platform::Coder& coder)
{
    if (!ZVBitmapImageRep::initWithCoder(coder))
        return false;
    // A stored URL names a file to read; anything but a file URL is dropped.
    const QUrl url(coder.decodeObjectForKey(u"_URL").toString(), QUrl::StrictMode);
    std::lock_guard guard(lock());
    // Decoding still succeeds with a dropped URL; the representation is then empty and reports an
    // error when its size is asked for.
    m_URL = url.isLocalFile() ? url : QUrl();
    return true;
}
