/*
 * Writes a PDF through a cairo surface whose output arrives in pieces at writeChunk, which passes
 * them to a QSaveFile or appends them to a byte array. Both factories go through create, which
 * checks the box and ties the surface to the new context. Pages then run as beginPage, drawing,
 * endPage, and each beginPage resets the drawing state for its own box. Closing ends an open page,
 * finishes the surface so that cairo writes what remains, and only then commits the file.
 */
#include <Platform/Graphics/PDFContext.h>
#include <Platform/Graphics/GraphicsError.h>

#include <Platform/Core/SystemLog.h>

#include <QSaveFile>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

namespace platform {

namespace {

// PDF viewers handle pages up to 200 inches a side; cairo takes larger ones, but
// nothing the system makes comes near this.
constexpr double kMaxPageSide = 14400;

bool usableBox(const Rect& r)
{
    return !r.isNull() && std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width)
        && std::isfinite(r.size.height) && r.width() > 0 && r.height() > 0 && r.width() <= kMaxPageSide
        && r.height() <= kMaxPageSide;
}

// Maps the box to a base space that starts at (0, 0). For a box at (10, 20) of 100 by 200, y 20
// goes to 0 and y 220 to 200; flipped, y becomes 220 - y, so y 20 goes to 200, the top edge.
AffineTransform pageCTM(const Rect& box, bool flipped)
{
    return flipped ? AffineTransform(1, 0, 0, -1, -box.minX(), box.height() + box.minY())
                   : AffineTransform::translation(-box.minX(), -box.minY());
}

// cairo counts y down from the top edge, so base y 0 lands at the page's height.
AffineTransform deviceFromBase(const Rect& box) { return AffineTransform(1, 0, 0, -1, 0, box.height()); }

std::unique_ptr<PDFContext> fail(Error* error, int code, const QString& reason)
{
    setError(error, Error(GraphicsErrorDomain, code, {{NSLocalizedFailureReasonErrorKey, reason}}));
    return nullptr;
}

}  // namespace

PDFContext::PDFContext(cairo_surface_t* surface, const Rect& mediaBox, bool flipped)
    : GraphicsContext(surface, pageCTM(mediaBox, flipped), deviceFromBase(mediaBox), flipped),
      m_defaultMediaBox(mediaBox.standardized()), m_pageBox(m_defaultMediaBox)
{
    setKeepsTextAsText(true);
}

PDFContext::~PDFContext()
{
    // An error found here reaches nobody; callers who need the result call close themselves. The
    // cairo objects go now because the surface's callback writes to m_file and m_data, which no
    // longer exist when the base class destructor runs.
    close();
    releaseCairo();
}

std::unique_ptr<PDFContext> PDFContext::createForFile(const QString& path, const Rect& mediaBox, bool flipped,
                                                      Error* error)
{
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return fail(error, GraphicsErrorCannotWrite,
                    QStringLiteral("cannot write %1: %2").arg(path, file->errorString()));
    return create(std::move(file), mediaBox, flipped, error);
}

std::unique_ptr<PDFContext> PDFContext::createForData(const Rect& mediaBox, bool flipped, Error* error)
{
    return create(nullptr, mediaBox, flipped, error);
}

std::unique_ptr<PDFContext> PDFContext::create(std::unique_ptr<QSaveFile> file, const Rect& mediaBox, bool flipped,
                                               Error* error)
{
    if (!usableBox(mediaBox)) {
        if (file)
            file->cancelWriting();
        return fail(error, GraphicsErrorInvalidSize, QStringLiteral("unusable media box"));
    }
    const Rect box = mediaBox.standardized();
    // The surface writes through the context, which must exist first: the closure is
    // set once the object is made.
    struct Closure {
        PDFContext* context = nullptr;
    };
    auto* closure = new Closure;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* c, const unsigned char* data, unsigned int length) -> cairo_status_t {
            // Until the context is set below, a write is answered with an error and touches no
            // object.
            auto* self = static_cast<Closure*>(c)->context;
            return self && writeChunk(self, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
        },
        closure, box.width(), box.height());
    static const cairo_user_data_key_t closureKey{};
    // The surface owns the closure, since finishing it still writes through the callback. The key
    // is static because cairo tells keys apart by address.
    cairo_surface_set_user_data(surface, &closureKey, closure, [](void* c) { delete static_cast<Closure*>(c); });
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        if (file)
            file->cancelWriting();
        return fail(error, GraphicsErrorCannotWrite, QStringLiteral("cairo refused the PDF surface"));
    }
    std::unique_ptr<PDFContext> context(new PDFContext(surface, box, flipped));
    context->m_file = std::move(file);
    closure->context = context.get();
    return context;
}

int PDFContext::writeChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* self = static_cast<PDFContext*>(closure);
    const auto* bytes = reinterpret_cast<const char*>(data);
    if (self->m_file) {
        // A short write counts as failed. cairo learns it from the returned 0, and m_writeFailed
        // keeps it for close.
        if (self->m_file->write(bytes, length) != qint64(length)) {
            self->m_writeFailed = true;
            return 0;
        }
        return 1;
    }
    self->m_data.append(bytes, length);
    return 1;
}

void PDFContext::beginPage()
{
    beginPage(m_defaultMediaBox);
}

void PDFContext::beginPage(const Rect& mediaBox)
{
    if (m_closed)
        return;
    if (m_inPage)
        endPage();
    Rect box = m_defaultMediaBox;
    if (usableBox(mediaBox))
        box = mediaBox.standardized();
    else
        systemLog(QStringLiteral("PDFContext: unusable media box; the default one is used"));
    m_pageBox = box;
    // cairo lets the size change only before anything is drawn on the page, so this follows the
    // endPage above, which has shown the previous one.
    cairo_pdf_surface_set_size(surface(), box.width(), box.height());
    resetState(pageCTM(box, isFlipped()), deviceFromBase(box));
    m_inPage = true;
}

void PDFContext::endPage()
{
    if (!m_inPage)
        return;
    unwindState();   // layers and saves left open end with the page
    m_inPage = false;
    cairo_surface_show_page(surface());
    releaseHeldSources();
    ++m_pageCount;
}

bool PDFContext::close(Error* error)
{
    // A repeated close gives the first one's outcome again, without filling in the error.
    if (m_closed)
        return !m_writeFailed;
    endPage();
    m_closed = true;
    // Finishing writes the end of the document, so the status and m_writeFailed are read after it.
    cairo_surface_finish(surface());
    const bool ok = cairo_surface_status(surface()) == CAIRO_STATUS_SUCCESS && !m_writeFailed;
    if (m_file) {
        const QString path = m_file->fileName();
        const QString reason = m_file->errorString();
        if (!ok || !m_file->flush() || !m_file->commit()) {   // commit alone misses a failed flush
            m_file->cancelWriting();
            m_writeFailed = true;
            setError(error, Error(GraphicsErrorDomain, GraphicsErrorCannotWrite,
                                  {{NSLocalizedFailureReasonErrorKey, QStringLiteral("cannot write %1: %2").arg(path, reason)},
                                   {NSFilePathErrorKey, path}}));
            m_file.reset();
            return false;
        }
        m_file.reset();
    } else if (!ok) {
        m_writeFailed = true;
        setError(error, Error(GraphicsErrorDomain, GraphicsErrorCannotWrite,
                              {{NSLocalizedFailureReasonErrorKey, QStringLiteral("the PDF document could not be completed")}}));
        return false;
    }
    return true;
}

std::optional<Rect> PDFContext::deviceBounds() const
{
    // The page's origin is already taken off in device space: a box at (10, 20) of 100 by 200
    // gives (0, 0, 100, 200).
    return Rect(0, 0, m_pageBox.width(), m_pageBox.height());
}

}  // namespace platform
