#pragma once

// A PDF document read with poppler, whose pages the drawing context draws as vectors.
// Pages are drawn as a viewer shows them: the crop box (which poppler already limits to
// the media box), turned by the page's rotation.

#include <Platform/Core/Error.h>
#include <Platform/Core/Geometry.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

typedef struct _PopplerDocument PopplerDocument;
typedef struct _cairo cairo_t;

namespace platform {

class PDFDocument {
public:
    // Null with GraphicsErrorInvalidDocument when the file or data is not a readable PDF.
    static std::shared_ptr<PDFDocument> createWithFile(const QString& path, Error* error = nullptr);
    // The bytes are shared, not copied, and stay alive as long as the document.
    static std::shared_ptr<PDFDocument> createWithData(const QByteArray& data, Error* error = nullptr);

    ~PDFDocument();
    PDFDocument(const PDFDocument&) = delete;
    PDFDocument& operator=(const PDFDocument&) = delete;

    int pageCount() const;
    // The crop box in the page's own coordinates (y up), before rotation; null for a
    // page index that does not exist.
    Rect cropBox(int pageIndex) const;
    // The size the page shows at: the crop box's, with width and height exchanged for a
    // quarter or three-quarter turn; zero for a page index that does not exist.
    Size displaySize(int pageIndex) const;

    // Draws the page into `cr` in the page's display space: origin at the top-left
    // corner, y down, one unit per point. Pages of one document are drawn one at a time
    // (poppler shares one output device per document).
    bool renderPage(int pageIndex, cairo_t* cr) const;

private:
    explicit PDFDocument(PopplerDocument* document);

    PopplerDocument* m_document;
    mutable std::mutex m_mutex;
};

}  // namespace platform
