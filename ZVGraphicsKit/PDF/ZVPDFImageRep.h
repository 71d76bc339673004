#pragma once

// The vector representation of a picture: the first page of a PDF, drawn as vectors
// and stretched to whatever rect it is drawn into, turned as the page asks.
//
// Like the file bitmap it holds only its source and its size; the parsed document
// (platform::PDFDocument) lives in the shared decoded-picture cache under the key
// "image" of the source's entry and is parsed again after the cache let go of it. The
// source is a file URL, or the PDF bytes themselves for a picture made from data (kept
// here, under a private cache key, so that the picture never depends on a file).
//
// The size is the page's crop box (which never reaches beyond its media box) in points,
// unturned. Bitmaps of the page (PNG, JPEG) are drawn on white at one pixel per point.

#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <Platform/Graphics/PDFDocument.h>

#include <memory>

class ZVImage;

namespace platform {
class GraphicsContext;
}

class ZVPDFImageRep : public ZVImageRep {
public:
    ZVPDFImageRep() = default;   // what decoding starts from
    // The parsed document of the source leaves the cache with the representation, so
    // other representations of the same file parse it again on their next request.
    ~ZVPDFImageRep() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Keeps the URL; nothing is read. Null for an empty URL.
    static std::shared_ptr<ZVPDFImageRep> initByReferencingURL(const QUrl& url);
    // The same, then _loadImage.
    static std::shared_ptr<ZVPDFImageRep> initWithContentsOfURL(const QUrl& url);
    // Over PDF bytes held in memory, loaded at once; null for empty data. A
    // representation whose bytes are no readable PDF is empty.
    static std::shared_ptr<ZVPDFImageRep> initWithData(const QByteArray& data);

    // The file's URL; empty for a representation over data.
    QUrl URL() const override;
    void setURL(const QUrl& url);
    // The bytes of a representation over data; null for one over a file.
    QByteArray PDFData() const;

    // The document in the cache entry of the source, else the result of _loadImage.
    std::shared_ptr<platform::PDFDocument> PDFDocument();
    // A document replaces the whole cache entry of the source; null removes the entry.
    void setPDFDocument(std::shared_ptr<platform::PDFDocument> document);
    // Parses the source, stores the document in the cache and sets the size while it is
    // zero. Null after an ERROR line when the source is no readable PDF.
    std::shared_ptr<platform::PDFDocument> _loadImage();

    bool isVector() const override;
    bool isEmpty() override;
    // Loads the page when the stored size is zero.
    platform::Size pixelSize() override;
    platform::Size pointSize() override;

    // Page 1 fitted to the rect of the current context (nothing without one).
    void drawInRect(const platform::Rect& rect, const platform::ValueMap& options) override;
    // Page 1, its crop box turned by the page's rotation and stretched to fill `rect`
    // exactly, as vectors; clipped to the crop box.
    void _drawInRect(const platform::Rect& rect, const platform::ValueMap& options, platform::GraphicsContext& context);
    // Draws nothing: pages are not tiled.
    void tileWithRect(const platform::Rect& rect, const platform::ValueMap& options) override;

    // A new picture of the pixel size holding the page drawn on white.
    std::shared_ptr<ZVImage> _bitmapRepresentation();
    QByteArray PNGRepresentation() override;
    QByteArray JPEGRepresentation() override;
    // A one-page PDF of the page as it shows (crop box, turned), as vectors; empty data
    // when there is no document or it has no page.
    QByteArray PDFRepresentation() override;

    void purge() override;
    // A new representation of the same source (same URL, or the same bytes).
    std::shared_ptr<platform::Object> copy() const override;
    QString description() const override;

    // "pdf" and "PDF".
    static QStringList supportedExtensions();
    // One of those extensions exactly as written, or a local file that begins with %PDF
    // (and has more than those four bytes).
    static bool canInitWithURL(const QUrl& url);

    // Encoding writes "_URL" (the URL's text) only; decoding reads the base keys and
    // "_URL" (file URLs only), so a decoded representation loads its size on first need.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

private:
    // What the cache entry is keyed by: the file URL, or the private key of the bytes.
    QUrl cacheKeyURL() const;

    QUrl m_URL;
    QByteArray m_data;
    QUrl m_dataKey;
};
