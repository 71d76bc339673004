#pragma once

// A drawing context that writes a PDF document, to a file or to memory, page by page.
// Everything stays vector: transparency layers and the PDF blend modes become
// transparency groups and blend modes of the document. (cairo rasterises the regions
// drawn with the Porter-Duff modes that PDF lacks, and blurred shadows are pictures.)
// Each page's user space is its media box in points, y up (y down from the top when
// made flipped). Drawing outside a page is ignored. Text is kept as text in its embedded
// fonts (keepsTextAsText).

#include <Platform/Core/Error.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSaveFile;

namespace platform {

class PDFContext final : public GraphicsContext {
public:
    // The file is written beside the target and takes its place only when `close`
    // succeeds, so a failed write leaves an earlier file as it was.
    static std::unique_ptr<PDFContext> createForFile(const QString& path, const Rect& mediaBox, bool flipped = false,
                                                     Error* error = nullptr);
    static std::unique_ptr<PDFContext> createForData(const Rect& mediaBox, bool flipped = false,
                                                     Error* error = nullptr);
    ~PDFContext() override;   // closes the document if that has not been done

    void beginPage();                          // with the default media box
    void beginPage(const Rect& mediaBox);      // an unusable box gives the default one
    void endPage();
    int pageCount() const { return m_pageCount; }
    bool isInPage() const { return m_inPage; }

    // Ends an open page and completes the document. False (with GraphicsErrorCannotWrite)
    // when it could not be written.
    bool close(Error* error = nullptr);
    bool isClosed() const { return m_closed; }
    // The document written to memory; complete after close.
    QByteArray data() const { return m_data; }

    bool isDrawingToScreen() const override { return false; }

protected:
    bool canDraw() const override { return m_inPage; }
    std::optional<Rect> deviceBounds() const override;
    double effectRasterScale() const override { return 2; }

private:
    PDFContext(cairo_surface_t* surface, const Rect& mediaBox, bool flipped);
    static std::unique_ptr<PDFContext> create(std::unique_ptr<QSaveFile> file, const Rect& mediaBox, bool flipped,
                                              Error* error);
    static int writeChunk(void* closure, const unsigned char* data, unsigned int length);

    Rect m_defaultMediaBox;
    Rect m_pageBox;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_data;
    bool m_writeFailed = false;
    bool m_inPage = false;
    bool m_closed = false;
    int m_pageCount = 0;
};

}  // namespace platform
