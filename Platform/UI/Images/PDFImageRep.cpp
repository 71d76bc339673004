/*
 * Presents the first page of a PDF as a picture. The factory parses the bytes once and takes the
 * page's display size as the default size; drawing then paints page 0 from the kept document into
 * the current graphics context.
 */
#include <Platform/UI/Images/PDFImageRep.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/PDFDocument.h>

namespace platform {

PDFImageRep::PDFImageRep(QByteArray data, std::shared_ptr<PDFDocument> document, Size size)
    : ImageRep(size), m_data(std::move(data)), m_document(std::move(document))
{
}

std::shared_ptr<PDFImageRep> PDFImageRep::imageRepWithData(const QByteArray& data)
{
    std::shared_ptr<PDFDocument> document = PDFDocument::createWithData(data);
    if (!document || document->pageCount() < 1)
        return nullptr;
    // Page 0 exists here, since a document without pages was turned away above.
    return std::make_shared<PDFImageRep>(data, document, document->displaySize(0));
}

bool PDFImageRep::drawInRect(const Rect& rect) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context)
        return false;
    context->drawPDFPage(*m_document, 0, rect);
    return true;
}

}  // namespace platform
