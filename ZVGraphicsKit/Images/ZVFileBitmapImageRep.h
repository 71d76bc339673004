#pragma once

// A bitmap read lazily from a file. The representation holds the URL and a few
// numbers; the decoder (platform::ImageSource) and the decoded bitmap live in the
// shared decoded-picture cache under the URL. Referencing decodes nothing; the size,
// resolution, orientation and type come from the file's header when first asked for;
// the pixels are decoded when the bitmap is first needed (drawing, encoding) and again
// after the cache let go of them.

#include <ZVGraphicsKit/Images/ZVBitmapImageRep.h>

#include <Platform/Graphics/ImageSource.h>

#include <memory>

class ZVFileBitmapImageRep : public ZVBitmapImageRep {
public:
    ZVFileBitmapImageRep() = default;   // what decoding starts from

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Keeps the URL, 72 dpi; decodes nothing. Null for an empty URL.
    static std::shared_ptr<ZVFileBitmapImageRep> initByReferencingURL(const QUrl& url);
    // The same, then _loadImage.
    static std::shared_ptr<ZVFileBitmapImageRep> initWithContentsOfURL(const QUrl& url);

    QUrl URL() const override;
    // The file to decode: URL() (the layered package answers its composite file).
    virtual QUrl imageURL() const;
    // The type identifier the decoder reports for the content; null until it was made.
    QString type() const;

    // The decoder from the cache entry, or a new one (which reads the type, resolution,
    // orientation and, while it is unknown, the pixel size from the header and is
    // cached). Null after an ERROR line when the file cannot be read.
    std::shared_ptr<platform::ImageSource> imageSource();
    // The bitmap from the cache entry, or the first picture decoded now and cached.
    QImage CGImage() override;
    void _cacheValue(const platform::Value& value, const QString& key);

    bool _isType(const QString& type);
    bool isJPEG() override;
    bool isPNG() override;
    platform::Size pixelSize() override;
    platform::Size pointSize() override;

    // Reads the file afresh: drops the cache entry, reads the header, decodes. The bitmap
    // or null.
    virtual QImage _loadImage();
    // The header part of _loadImage, which the size and type queries use: drops the
    // cache entry and makes a new decoder. False when the file cannot be read.
    virtual bool _loadImageProperties();

    // The file's own bytes when JPEG is asked of a JPEG file or PNG of a PNG file;
    // otherwise the encoding of the bitmap.
    QByteArray representationWithType(const QString& type) override;

    void purge() override;
    // A new representation by reference to the same URL; nothing else is carried over.
    std::shared_ptr<platform::Object> copy() const override;
    QString description() const override;

    // The bitmap file extensions Qt reads, lower and upper case.
    static QStringList supportedExtensions();
    // A lower-cased extension of those, or a file whose content Qt can read.
    static bool canInitWithURL(const QUrl& url);

    // The base keys, then "_URL" (the URL's text; only file URLs are read back).
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

protected:
    // Keeps the URL, 72 dpi. Representations derived from this one extend it.
    virtual bool referenceURL(const QUrl& url);
    // Resolution and orientation from the decoder's header (the orientation only while
    // it is still 0); 72 × 72 when the header has no resolution.
    void _setDPIFromSource(const platform::ImageSource& source);
    QImage heldCGImage() const override;

private:
    QString m_type;
    QUrl m_URL;
    bool m_headerRead = false;   // resolution and orientation taken from a decoder
};
