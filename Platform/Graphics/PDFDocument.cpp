// glib names a struct field "signals", which Qt's keyword macro would replace: glib's
// headers come before any of Qt's.
#include <poppler.h>

#include <Platform/Graphics/PDFDocument.h>
#include <Platform/Graphics/GraphicsError.h>

#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

std::shared_ptr<PDFDocument> fail(Error* error, const QString& reason)
{
    setError(error, Error(GraphicsErrorDomain, GraphicsErrorInvalidDocument,
                          {{NSLocalizedFailureReasonErrorKey, reason}}));
    return nullptr;
}

// Takes over the error and frees it, so the caller must not use the pointer afterwards. A null
// error gives a general message.
QString takeMessage(GError* gerror)
{
    if (!gerror)
        return QStringLiteral("not a readable PDF document");
    const QString message = QString::fromUtf8(gerror->message);
    g_error_free(gerror);
    return message;
}

}  // namespace

// Takes over the caller's reference without adding one; the destructor gives it back.
PDFDocument::PDFDocument(PopplerDocument* document) : m_document(document) {}

PDFDocument::~PDFDocument()
{
    g_object_unref(m_document);
}

std::shared_ptr<PDFDocument> PDFDocument::createWithFile(const QString& path, Error* error)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(error, QStringLiteral("no such file: %1").arg(path));
    GError* gerror = nullptr;
    // glib makes URIs only from absolute paths, in the file system's own encoding. On success
    // gerror is still null, as the next call requires.
    gchar* uri = g_filename_to_uri(QFile::encodeName(info.absoluteFilePath()).constData(), nullptr, &gerror);
    if (!uri)
        return fail(error, takeMessage(gerror));
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, &gerror);
    g_free(uri);
    if (!document)
        return fail(error, takeMessage(gerror));
    return std::shared_ptr<PDFDocument>(new PDFDocument(document));
}

std::shared_ptr<PDFDocument> PDFDocument::createWithData(const QByteArray& data, Error* error)
{
    if (data.isEmpty())
        return fail(error, QStringLiteral("no data"));
    // GBytes over the array's own buffer; the copy of the QByteArray keeps it alive.
    auto* keeper = new QByteArray(data);
    // constData does not detach, so the keeper goes on sharing the caller's buffer. The keeper is
    // deleted when the last reference to the GBytes goes.
    GBytes* bytes = g_bytes_new_with_free_func(keeper->constData(), gsize(keeper->size()),
                                               [](gpointer p) { delete static_cast<QByteArray*>(p); }, keeper);
    GError* gerror = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, &gerror);
    // Drops only the reference made here; a document that was opened holds its own. After a
    // failure nothing else needs the bytes, and they are freed with the keeper.
    g_bytes_unref(bytes);
    if (!document)
        return fail(error, takeMessage(gerror));
    return std::shared_ptr<PDFDocument>(new PDFDocument(document));
}

int PDFDocument::pageCount() const
{
    std::lock_guard lock(m_mutex);
    return poppler_document_get_n_pages(m_document);
}

Rect PDFDocument::cropBox(int pageIndex) const
{
    std::lock_guard lock(m_mutex);
    // The count is asked of poppler directly: pageCount would lock m_mutex a second time, and a
    // std::mutex must not be locked twice by one thread.
    if (pageIndex < 0 || pageIndex >= poppler_document_get_n_pages(m_document))
        return Rect::null();
    PopplerPage* page = poppler_document_get_page(m_document, pageIndex);
    if (!page)
        return Rect::null();
    PopplerRectangle box;
    poppler_page_get_crop_box(page, &box);
    g_object_unref(page);
    // poppler gives two corners: (10, 20) and (110, 220) make a box at (10, 20) of 100 by 200.
    return Rect(box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1).standardized();
}

Size PDFDocument::displaySize(int pageIndex) const
{
    std::lock_guard lock(m_mutex);
    if (pageIndex < 0 || pageIndex >= poppler_document_get_n_pages(m_document))
        return Size();
    PopplerPage* page = poppler_document_get_page(m_document, pageIndex);
    if (!page)
        return Size();
    double width = 0, height = 0;
    // poppler has already applied the rotation here: a 612 by 792 page with a quarter turn reports
    // 792 by 612.
    poppler_page_get_size(page, &width, &height);
    g_object_unref(page);
    return Size(width, height);
}

// False means that nothing was drawn. True says only that poppler was asked to draw; cairo keeps
// drawing errors in the status of `cr`. The lock is held for the whole rendering, so size queries
// from other threads wait for it.
bool PDFDocument::renderPage(int pageIndex, cairo_t* cr) const
{
    std::lock_guard lock(m_mutex);
    if (pageIndex < 0 || pageIndex >= poppler_document_get_n_pages(m_document))
        return false;
    PopplerPage* page = poppler_document_get_page(m_document, pageIndex);
    if (!page)
        return false;
    poppler_page_render(page, cr);
    g_object_unref(page);
    return true;
}

}  // namespace platform
