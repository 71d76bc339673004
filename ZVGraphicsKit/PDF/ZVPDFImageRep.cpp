/*
 * Draws and exports the first page of a PDF whose source is either a file URL or bytes held in
 * memory. The object keeps that source and a size; a request for the document looks in the shared
 * cache under cacheKeyURL() and, on a miss, _loadImage parses the source and stores the result
 * again. Drawing, the emptiness test and the PDF, PNG and JPEG exports take that route, so a call
 * that looks like a plain query may parse a file. The lock covers the source fields only and is
 * released before loading or drawing starts.
 */
#include <ZVGraphicsKit/PDF/ZVPDFImageRep.h>

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/detail/ZVImageRepCacheValue.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Coder.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/PDFContext.h>

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

using DocumentValue = ZVImageRepCacheValue<std::shared_ptr<platform::PDFDocument>>;

// A cache key of its own for each set of PDF bytes: no file stands behind them.
QUrl newDataKey()
{
    // Atomic, so representations created on several threads still get different keys: the first is
    // "x-zvpdfdata:1", the next "x-zvpdfdata:2". The same bytes loaded twice therefore have two
    // cache entries.
    static std::atomic<quint64> counter{0};
    return QUrl(QStringLiteral("x-zvpdfdata:%1").arg(++counter));
}

}  // namespace

ZVPDFImageRep::~ZVPDFImageRep()
{
    // The key is empty when no source was ever set, as after default construction; there is no
    // entry to remove then.
    const QUrl key = cacheKeyURL();
    if (!key.isEmpty())
        uncacheImageWithKey(key);
}

const platform::ClassInfo& ZVPDFImageRep::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVPDFImageRep, ZVImageRep>("ZVPDFImageRep").build();
    return info;
}

std::shared_ptr<ZVPDFImageRep> ZVPDFImageRep::initByReferencingURL(const QUrl& url)
{
    if (url.isEmpty())
        return nullptr;
    auto rep = std::make_shared<ZVPDFImageRep>();
    rep->setURL(url);
    return rep;
}

std::shared_ptr<ZVPDFImageRep> ZVPDFImageRep::initWithContentsOfURL(const QUrl& url)
{
    // The result of loading is not passed on: a file that cannot be read still yields a
    // representation, and isEmpty() is how a caller finds out. Null comes back only for an empty
    // URL.
    std::shared_ptr<ZVPDFImageRep> rep = initByReferencingURL(url);
    if (rep)
        rep->_loadImage();
    return rep;
}

std::shared_ptr<ZVPDFImageRep> ZVPDFImageRep::initWithData(const QByteArray& data)
{
    if (data.isEmpty())
        return nullptr;
    auto rep = std::make_shared<ZVPDFImageRep>();
    {
        // The inner block ends the lock before _loadImage runs, because that takes the same lock
        // again through PDFData() and URL().
        std::lock_guard guard(rep->lock());
        rep->m_data = data;
        rep->m_dataKey = newDataKey();
    }
    rep->_loadImage();
    return rep;
}

QUrl ZVPDFImageRep::URL() const
{
    std::lock_guard guard(lock());
    return m_URL;
}

void ZVPDFImageRep::setURL(const QUrl& url)
{
    std::lock_guard guard(lock());
    m_URL = url;
}

QByteArray ZVPDFImageRep::PDFData() const
{
    std::lock_guard guard(lock());
    return m_data;
}

QUrl ZVPDFImageRep::cacheKeyURL() const
{
    std::lock_guard guard(lock());
    // The data key wins over the URL, just as _loadImage prefers the bytes, so the entry belongs
    // to the source that was really parsed.
    return m_dataKey.isEmpty() ? m_URL : m_dataKey;
}

// ---- The document

std::shared_ptr<platform::PDFDocument> ZVPDFImageRep::PDFDocument()
{
    // Returning a shared pointer by value keeps the document alive for the caller even if the
    // cache drops its entry in the meantime.
    if (const auto cached = DocumentValue::payloadOf(cachedValue(ZVImageRepCacheImageRefKey, cacheKeyURL())))
        return *cached;
    return _loadImage();
}

void ZVPDFImageRep::setPDFDocument(std::shared_ptr<platform::PDFDocument> document)
{
    const QUrl key = cacheKeyURL();
    if (document)
        cacheImage({{ZVImageRepCacheImageRefKey, DocumentValue::valueWith(std::move(document))}}, key);
    else
        uncacheImageWithKey(key);
}

// Bytes in memory take precedence and the URL is then ignored. The fields are copied out through
// the locking getters, so parsing happens without the lock.
std::shared_ptr<platform::PDFDocument> ZVPDFImageRep::_loadImage()
{
    const QByteArray data = PDFData();
    const QUrl url = URL();
    std::shared_ptr<platform::PDFDocument> document;
    if (!data.isEmpty()) {
        document = platform::PDFDocument::createWithData(data);
    } else {
        // A URL that is not a local file gives an empty path and ends in the same error as an
        // unreadable file; nothing is fetched over a network.
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (path.isEmpty() || !QFileInfo(path).isReadable()) {
            ZV_ERROR(QStringLiteral("Couldn't create data provider"));
            return nullptr;
        }
        document = platform::PDFDocument::createWithFile(path);
    }
    if (!document) {
        ZV_ERROR(QStringLiteral("Couldn't create PDF document from data provider"));
        return nullptr;
    }
    // The crop box (never beyond the media box), unturned: the smaller of the two boxes
    // on each axis.
    if (document->pageCount() > 0 && storedPixelSize() == platform::Size())
        setPixelSize(document->cropBox(0).size);
    // The size above is filled in only while it is zero, so parsing again after the cache let go
    // never overwrites a size that was already set.
    setPDFDocument(document);
    return document;
}

// ---- Queries

bool ZVPDFImageRep::isVector() const
{
    return true;
}

bool ZVPDFImageRep::isEmpty()
{
    return PDFDocument() == nullptr;
}

platform::Size ZVPDFImageRep::pixelSize()
{
    // Calls _loadImage rather than PDFDocument(), since a cache hit there returns early without
    // setting the size. That matters for a copy(), which shares the cache entry but is not given
    // the size. If loading fails or there is no page, the size stays zero and the next call tries
    // again.
    if (storedPixelSize() == platform::Size())
        _loadImage();
    return storedPixelSize();
}

platform::Size ZVPDFImageRep::pointSize()
{
    return pixelSize();
}

// ---- Drawing

void ZVPDFImageRep::drawInRect(const platform::Rect& rect, const platform::ValueMap& options)
{
    if (platform::GraphicsContext* context = platform::GraphicsContext::current())
        _drawInRect(rect, options, *context);
}

void ZVPDFImageRep::_drawInRect(const platform::Rect& rect, const platform::ValueMap& options,
                                platform::GraphicsContext& context)
{
    const std::shared_ptr<platform::PDFDocument> document = PDFDocument();
    if (!document || document->pageCount() < 1)
        return;
    // Keeps the flip below from reaching whatever is drawn after this page.
    context.saveGState();
    if (ZVImage::autoFlip(options)) {
        // Upside down about the rect's horizontal centre line.
        const platform::Rect r = rect.standardized();
        // Together the two steps map y to minY + maxY - y. For a rect from y = 10 to y = 30 that
        // is 40 - y, so 10 and 30 change places and the page stays inside the rect.
        context.translateCTM(0, r.minY() + r.maxY());
        context.scaleCTM(1, -1);
    }
    // The page as it shows (crop box, turned by its rotation) fills the rect.
    context.drawPDFPage(*document, 0, rect);
    context.restoreGState();
}

void ZVPDFImageRep::tileWithRect(const platform::Rect&, const platform::ValueMap&)
{
}

// ---- Other forms

std::shared_ptr<ZVImage> ZVPDFImageRep::_bitmapRepresentation()
{
    const platform::Size size = pixelSize();
    const platform::Rect bounds(0, 0, size.width, size.height);
    std::shared_ptr<ZVImage> image = ZVImage::initWithCGSize(size);
    image->lockFocus();
    if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
        // A PDF page paints only its own marks, so without this fill the untouched areas would
        // have no defined paper colour.
        context->setFillColor(platform::RGBAColor::white());
        context->fillRect(bounds);
        _drawInRect(bounds, {{ZVImageDrawingAutoFlipKey, platform::Value(false)}}, *context);
    }
    image->unlockFocus();
    return image;
}

QByteArray ZVPDFImageRep::PNGRepresentation()
{
    return _bitmapRepresentation()->PNGRepresentation();
}

QByteArray ZVPDFImageRep::JPEGRepresentation()
{
    return _bitmapRepresentation()->JPEGRepresentation();
}

QByteArray ZVPDFImageRep::PDFRepresentation()
{
    const std::shared_ptr<platform::PDFDocument> document = PDFDocument();
    if (!document || document->pageCount() < 1)
        return {};
    // The page's media box is not known here; the new page has the size the page shows
    // at, and the rotation is drawn into it.
    const platform::Size size = document->displaySize(0);
    const platform::Rect box(0, 0, size.width, size.height);
    std::unique_ptr<platform::PDFContext> pdf = platform::PDFContext::createForData(box);
    if (!pdf)
        return {};
    pdf->beginPage(box);
    pdf->drawPDFPage(*document, 0, box);
    pdf->endPage();
    // The context must be closed before its data is read, since closing is what completes the PDF.
    if (!pdf->close())
        return {};
    return pdf->data();
}

void ZVPDFImageRep::purge()
{
    // Only the parsed document goes; the source stays, so the next request parses it again.
    uncacheImageWithKey(cacheKeyURL());
}

std::shared_ptr<platform::Object> ZVPDFImageRep::copy() const
{
    auto rep = std::make_shared<ZVPDFImageRep>();
    // Guards the fields of this object; the new one is not yet visible to anyone else. Copying the
    // data key lets both share a single parsed document.
    std::lock_guard guard(lock());
    rep->m_URL = m_URL;
    rep->m_data = m_data;
    rep->m_dataKey = m_dataKey;
    return rep;
}

QString ZVPDFImageRep::description() const
{
    // The description shows the document, loading it when needed, as the system does.
    const std::shared_ptr<platform::PDFDocument> document = const_cast<ZVPDFImageRep*>(this)->PDFDocument();
    // The URL has to be the last argument: its text may hold escapes such as "%20", which a later
    // arg() call could take for a placeholder. A missing document shows as 0x0.
    return QStringLiteral("%1 - PDFDocument: 0x%2 URL: %3")
        .arg(ZVImageRep::description())
        .arg(quintptr(document.get()), 0, 16)
        .arg(URL().toString());
}

// ---- Class operations

QStringList ZVPDFImageRep::supportedExtensions()
{
    static const QStringList extensions = [] {
        QStringList all{QStringLiteral("pdf")};
        // The loop runs over a copy because it appends to the original list, which could
        // invalidate the iteration.
        const QStringList lower = all;
        for (const QString& e : lower)
            all.append(e.toUpper());
        return all;
    }();
    return extensions;
}

bool ZVPDFImageRep::canInitWithURL(const QUrl& url)
{
    // The extension exactly as written: "Pdf" is only accepted by content.
    const QString extension = QFileInfo(url.path()).suffix();
    // A matching extension is enough and the file is not opened, so remote or missing files named
    // .pdf are accepted here and fail only when loaded.
    if (!extension.isEmpty() && supportedExtensions().contains(extension))
        return true;
    if (!url.isLocalFile())
        return false;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4096);
    return head.size() > 4 && head.startsWith("%PDF");
}

// ---- Coding

void ZVPDFImageRep::encodeWithCoder(platform::Coder& coder) const
{
    // Fully encoded text is what the strict parsing in initWithCoder can read back, for instance a
    // space written as %20.
    coder.encodeObject(platform::Value(URL().toString(QUrl::FullyEncoded)), u"_URL");
}

bool ZVPDFImageRep::initWithCoder(platform::Coder& coder)
{
    if (!ZVImageRep::initWithCoder(coder))
        return false;
    // A stored URL names a file to read; anything but a file URL is dropped.
    const QUrl url(coder.decodeObjectForKey(u"_URL").toString(), QUrl::StrictMode);
    setURL(url.isLocalFile() ? url : QUrl());
    return true;
}
