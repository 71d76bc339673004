#pragma once

// The abstract representation of a picture: one kind of source (a bitmap file, a
// bitmap in memory, a layered package, a PDF page) that knows how to decode, draw and
// encode itself. A ZVImage holds exactly one.
//
// ZVImageRep also owns the process-wide decoded-picture cache: 20 entries keyed by file
// URL, each a map holding what a file-backed representation decoded (the picture under
// ZVImageRepCacheImageRefKey, the decoder under ZVImageRepCacheImageSourceKey, or a PDF
// document). Representations keep only their URL and a few numbers; whatever the cache
// drops is decoded again on the next request. The cache may be used from any thread.
//
// Drawing options (a map that may be empty) are described in ZVImage.h.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

inline const QString ZVImageRepCacheImageRefKey = QStringLiteral("image");
inline const QString ZVImageRepCacheImageSourceKey = QStringLiteral("imageSource");

// A size as descriptions write it: "{width, height}".
QString ZVStringFromSize(platform::Size size);

class ZVImageRep : public platform::Object {
public:
    // Every field zero, as decoding starts; the subclasses' creation functions set the
    // defaults of their kind.
    ZVImageRep() = default;
    ~ZVImageRep() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    virtual bool isEmpty();
    virtual bool isJPEG();
    virtual bool isPNG();
    // Whether the pixel size (which may load the source) is not zero.
    virtual bool isValid();
    virtual bool isVector() const;
    virtual platform::Size pointSize();
    virtual QUrl URL() const;

    // "_flipped" and "_pixelSize"; the orientation is not stored.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    // Rects in the current context's coordinates; fromRect in the source's pixels,
    // origin at the top-left corner. The base draws nothing.
    virtual void drawInRect(const platform::Rect& rect, const platform::ValueMap& options);
    virtual void tileWithRect(const platform::Rect& rect, const platform::ValueMap& options);
    virtual void drawInRect(const platform::Rect& rect, const platform::Rect& fromRect, const platform::ValueMap& options);

    // Stores the EXIF orientation; moving between 0 to 4 and 5 to 8 exchanges the
    // pixel width and height.
    virtual void updateOrientation(std::int64_t orientation);

    // Encoded data; null when the representation cannot give it.
    virtual QByteArray JPEGRepresentation();
    virtual QByteArray PNGRepresentation();
    virtual QByteArray TIFFRepresentation();
    // The picture as one-page PDF data (vector representations); null here.
    virtual QByteArray PDFRepresentation();
    // The decoded bitmap (bitmap representations); null here.
    virtual QImage CGImage();

    // A new representation of the same source; null for the base (and a kind that
    // cannot be copied).
    std::shared_ptr<platform::Object> copy() const override;
    virtual std::shared_ptr<ZVImageRep> compressedCopy();
    // Lets go of the decoded data of URL() in the cache.
    virtual void purge();

    QString description() const override;

    bool isFlipped() const;
    void setFlipped(bool flipped);
    std::int64_t orientation() const;
    void setOrientation(std::int64_t orientation);
    // The size in pixels (points for a PDF page) of the upright picture.
    virtual platform::Size pixelSize();

    static bool canInitWithURL(const QUrl& url);
    // Null list for the base.
    static QStringList supportedExtensions();

    // ---- The decoded-picture cache
    static void cacheImage(const platform::ValueMap& entry, const QUrl& key);
    static void uncacheImageWithKey(const QUrl& key);
    // The entry, or none; a hit becomes the most recently used entry.
    static std::optional<platform::ValueMap> cachedImageWithKey(const QUrl& key);
    static void clearImageRepCache();
    static std::uint64_t imageRepCacheCount();
    // The bytes of the decoded pictures the cache holds (decoders and PDF documents not
    // counted).
    static std::uint64_t imageRepCacheDecodedBytes();
    // Empties the cache when its decoded pictures take more than `maxBytes`, so that a
    // long job can keep pictures its next steps draw again without holding more.
    static void trimImageRepCacheToBytes(std::uint64_t maxBytes);
    static constexpr std::uint64_t imageRepCacheCapacity = 20;

protected:
    ZVImageRep(const ZVImageRep& other);

    // Adds one value to the cache entry of `url`: a copy of the entry with the value set
    // is stored again.
    static void cacheValue(const platform::Value& value, const QString& entryKey, const QUrl& url);
    // The value stored under `entryKey` in the entry of `url`; nil when absent.
    static platform::Value cachedValue(const QString& entryKey, const QUrl& url);

    // The stored pixel size, without loading anything.
    platform::Size storedPixelSize() const;
    void setPixelSize(platform::Size size);
    // The representation's own lock: its fields, and loading its source.
    std::recursive_mutex& lock() const { return m_lock; }

    // Whether a change of orientation moves between the upright group (0 to 4) and the
    // turned group (5 to 8), which exchanges width and height.
    static bool crossesAxisGroups(std::int64_t from, std::int64_t to);

private:
    mutable std::recursive_mutex m_lock;
    bool m_flipped = false;
    std::int64_t m_orientation = 0;
    platform::Size m_pixelSize;
};
