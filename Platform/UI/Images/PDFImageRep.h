#pragma once

// A picture representation of the first page of a PDF document, drawn as vectors. It
// keeps the document's bytes, which are what a pasteboard or a file gets of it.

#include <Platform/UI/Images/ImageRep.h>

#include <memory>

namespace platform {

class PDFDocument;

class PDFImageRep : public ImageRep {
public:
    // Null when the bytes are not a readable PDF with at least one page.
    static std::shared_ptr<PDFImageRep> imageRepWithData(const QByteArray& data);

    // The page's box as displayed, origin (0, 0).
    Rect bounds() const { return Rect(Point(), size()); }
    const QByteArray& PDFRepresentation() const { return m_data; }
    bool drawInRect(const Rect& rect) const override;

    PDFImageRep(QByteArray data, std::shared_ptr<PDFDocument> document, Size size);

private:
    QByteArray m_data;
    std::shared_ptr<PDFDocument> m_document;
};

}  // namespace platform
