/*
 * Supplies the neutral base of a picture representation and the process-wide cache of decoded
 * pictures. Content queries, drawing calls and conversions answer with false, nothing, empty data
 * or null, so a concrete kind has to supply what it supports. The flipped flag, orientation and
 * pixel size are read and written under the object's own lock. Cache entries are maps stored by
 * URL in one shared table; the value helpers read or extend a single entry, while trimming and
 * clearing act on the whole table.
 */
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Images/detail/ZVImageRepCacheValue.h>

#include <ZVFoundation/Services/ZVLRUTable.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/ClassInfo.h>

using namespace ZVGraphicsKit;

namespace {

// The local static is set up once, even when several threads arrive together. It is a plain
// pointer to a shared_ptr on the heap, so no destructor runs for the table at exit.
ZVLRUTable& imageCache()
{
    // Never freed: pictures may still be decoded while the program ends.
    static auto* table = new std::shared_ptr<ZVLRUTable>(ZVLRUTable::LRUTableWithCapacity(ZVImageRep::imageRepCacheCapacity));
    return **table;
}

platform::Value cacheKey(const QUrl& url)
{
    return platform::Value(url.toString(QUrl::FullyEncoded));
}

}  // namespace

QString ZVStringFromSize(platform::Size size)
{
    return QStringLiteral("{%1, %2}").arg(size.width).arg(size.height);
}

ZVImageRep::~ZVImageRep() = default;

// Only the source is locked, as no other thread can know the new object yet. The fields are
// assigned in the body because an initialiser list would read them before the guard is taken.
ZVImageRep::ZVImageRep(const ZVImageRep& other) : platform::Object(other)
{
    std::lock_guard guard(other.m_lock);
    m_flipped = other.m_flipped;
    m_orientation = other.m_orientation;
    m_pixelSize = other.m_pixelSize;
}

const platform::ClassInfo& ZVImageRep::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVImageRep, platform::Object>("ZVImageRep").build();
    return info;
}

bool ZVImageRep::isEmpty()
{
    return false;
}

bool ZVImageRep::isJPEG()
{
    return false;
}

bool ZVImageRep::isPNG()
{
    return false;
}

// Asks pixelSize() and not the field, which for a file may mean reading its header. The answer is
// NO only when both sides are 0.
bool ZVImageRep::isValid()
{
    const platform::Size size = pixelSize();
    return size.width != 0 || size.height != 0;
}

bool ZVImageRep::isVector() const
{
    return false;
}

platform::Size ZVImageRep::pointSize()
{
    return {};
}

QUrl ZVImageRep::URL() const
{
    return {};
}

void ZVImageRep::encodeWithCoder(platform::Coder& coder) const
{
    std::lock_guard guard(m_lock);
    coder.encodeBool(m_flipped, u"_flipped");
    encodeZVSize(coder, m_pixelSize, u"_pixelSize");
}

bool ZVImageRep::initWithCoder(platform::Coder& coder)
{
    std::lock_guard guard(m_lock);
    m_flipped = coder.decodeBoolForKey(u"_flipped");
    m_pixelSize = decodeZVSizeForKey(coder, u"_pixelSize");
    // The archive carries no orientation, so a decoded object starts again at 0.
    m_orientation = 0;
    return true;
}

void ZVImageRep::drawInRect(const platform::Rect&, const platform::ValueMap&)
{
}

void ZVImageRep::tileWithRect(const platform::Rect&, const platform::ValueMap&)
{
}

void ZVImageRep::drawInRect(const platform::Rect&, const platform::Rect&, const platform::ValueMap&)
{
}

// Orientations 5 to 8 exchange width and height, 4 and below (0 included) do not. From 1 to 6
// gives true, from 6 to 8 or 1 to 3 false.
bool ZVImageRep::crossesAxisGroups(std::int64_t from, std::int64_t to)
{
    return (from > 4) != (to > 4);
}

void ZVImageRep::updateOrientation(std::int64_t orientation)
{
    std::lock_guard guard(m_lock);
    // Compares with the old orientation, so this must come before the assignment below. A 400 x
    // 300 size going from 1 to 6 becomes 300 x 400; going on to 8 leaves it as it is.
    if (crossesAxisGroups(m_orientation, orientation))
        m_pixelSize = platform::Size(m_pixelSize.height, m_pixelSize.width);
    m_orientation = orientation;
}

QByteArray ZVImageRep::JPEGRepresentation()
{
    return {};
}

QByteArray ZVImageRep::PNGRepresentation()
{
    return {};
}

QByteArray ZVImageRep::TIFFRepresentation()
{
    return {};
}

QByteArray ZVImageRep::PDFRepresentation()
{
    return {};
}

QImage ZVImageRep::CGImage()
{
    return {};
}

std::shared_ptr<platform::Object> ZVImageRep::copy() const
{
    return nullptr;
}

// The cast is unchecked: an override of copy() must return a ZVImageRep. A null copy stays null.
std::shared_ptr<ZVImageRep> ZVImageRep::compressedCopy()
{
    return std::static_pointer_cast<ZVImageRep>(copy());
}

// Drops the whole cache entry for the URL; the object's own fields stay.
void ZVImageRep::purge()
{
    uncacheImageWithKey(URL());
}

QString ZVImageRep::description() const
{
    std::lock_guard guard(m_lock);
    return QStringLiteral("%1 - pixelSize: %2 flipped: %3")
        .arg(platform::Object::description(), ZVStringFromSize(m_pixelSize))
        .arg(int(m_flipped));
}

bool ZVImageRep::isFlipped() const
{
    std::lock_guard guard(m_lock);
    return m_flipped;
}

void ZVImageRep::setFlipped(bool flipped)
{
    std::lock_guard guard(m_lock);
    m_flipped = flipped;
}

std::int64_t ZVImageRep::orientation() const
{
    std::lock_guard guard(m_lock);
    return m_orientation;
}

// Stores the number alone; updateOrientation is the call that also turns the pixel size.
void ZVImageRep::setOrientation(std::int64_t orientation)
{
    std::lock_guard guard(m_lock);
    m_orientation = orientation;
}

platform::Size ZVImageRep::pixelSize()
{
    return storedPixelSize();
}

platform::Size ZVImageRep::storedPixelSize() const
{
    std::lock_guard guard(m_lock);
    return m_pixelSize;
}

void ZVImageRep::setPixelSize(platform::Size size)
{
    std::lock_guard guard(m_lock);
    m_pixelSize = size;
}

bool ZVImageRep::canInitWithURL(const QUrl&)
{
    return false;
}

QStringList ZVImageRep::supportedExtensions()
{
    return {};
}

// ---- The decoded-picture cache

void ZVImageRep::cacheImage(const platform::ValueMap& entry, const QUrl& key)
{
    ZV_DEBUG(QStringLiteral("caching image dict %1 with key: %2")
                 .arg(quintptr(&entry), 0, 16)
                 .arg(key.toString()));
    imageCache().setObject(platform::Value(entry), cacheKey(key));
}

void ZVImageRep::uncacheImageWithKey(const QUrl& key)
{
    ZV_DEBUG(QStringLiteral("uncaching image dict with key: %1").arg(key.toString()));
    imageCache().removeObjectForKey(cacheKey(key));
}

// The caller gets its own map, so changes reach the cache only when handed back through
// cacheImage.
std::optional<platform::ValueMap> ZVImageRep::cachedImageWithKey(const QUrl& key)
{
    const platform::Value entry = imageCache().objectForKey(cacheKey(key));
    if (entry.isMap()) {
        ZV_DEBUG(QStringLiteral("found image dict %1 with key: %2")
                     .arg(quintptr(&entry.toMap()), 0, 16)
                     .arg(key.toString()));
        return entry.toMap();
    }
    ZV_DEBUG(QStringLiteral("didn't find image dict 0x0 with key: %1").arg(key.toString()));
    return std::nullopt;
}

void ZVImageRep::clearImageRepCache()
{
    ZV_DEBUG(QStringLiteral("clearing image rep cache"));
    imageCache().clear();
}

// Adds up the pixel memory of the entries holding a decoded picture: 1000 x 500 at 4 bytes a pixel
// counts 2,000,000. Other entries add nothing.
std::uint64_t ZVImageRep::imageRepCacheDecodedBytes()
{
    std::uint64_t bytes = 0;
    for (const platform::Value& entry : imageCache().allValues())
        if (entry.isMap())
            if (const auto picture = ZVImageRepCacheValue<QImage>::payloadOf(entry.toMap().value(ZVImageRepCacheImageRefKey)))
                bytes += std::uint64_t(picture->sizeInBytes());
    return bytes;
}

// All or nothing: a total equal to the limit keeps everything, one byte more empties the table,
// including entries that hold no picture.
void ZVImageRep::trimImageRepCacheToBytes(std::uint64_t maxBytes)
{
    if (imageRepCacheDecodedBytes() > maxBytes)
        clearImageRepCache();
}

std::uint64_t ZVImageRep::imageRepCacheCount()
{
    const std::uint64_t count = imageCache().count();
    ZV_DEBUG(QStringLiteral("%1 image reps cached").arg(count));
    return count;
}

void ZVImageRep::cacheValue(const platform::Value& value, const QString& entryKey, const QUrl& url)
{
    // Starts from the existing entry so that values under other keys survive, or from an empty map
    // when the URL has none.
    platform::ValueMap entry = cachedImageWithKey(url).value_or(platform::ValueMap());
    entry.insert(entryKey, value);
    cacheImage(entry, url);
}

platform::Value ZVImageRep::cachedValue(const QString& entryKey, const QUrl& url)
{
    const std::optional<platform::ValueMap> entry = cachedImageWithKey(url);
    return entry ? entry->value(entryKey) : platform::Value();
}
