#pragma once

// The print job of a print view, written as a PDF file: what the platform's print
// operation with the "save job" disposition did. It paginates the view, opens for each
// sheet of the range a PDF page of the paper size, lets the view draw the sheet, draws
// the view's header and footer itself (no print system does that here) and ends the
// page, so that the view can purge what the sheet used. Everything stays vector and
// text stays text in its embedded fonts. The document window's printing will send the
// same PDF to the printer.
//
// Header and footer lie inside the 54-point band around the script text: each is one
// line, centred vertically in the top (bottom) band, laid out from the band's left edge
// at x = 54, its tab stop (given from the sheet's left edge) moved to that line start.
//
// The file is written beside the destination and swapped in only when it is complete:
// a failed job reports an error, leaves no new file and keeps the previous one.

#include <Platform/Core/Error.h>
#include <Platform/Core/Geometry.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class RVPrintView;

namespace platform {
class GraphicsContext;
}

namespace tfexport {

class PDFPrintOperation {
public:
    PDFPrintOperation(std::shared_ptr<RVPrintView> view, platform::Size paperSize);
    ~PDFPrintOperation();
    PDFPrintOperation(const PDFPrintOperation&) = delete;
    PDFPrintOperation& operator=(const PDFPrintOperation&) = delete;

    // The operation running on this thread (its view paginates and draws), or null.
    static PDFPrintOperation* currentOperation();

    const std::shared_ptr<RVPrintView>& view() const { return m_view; }
    platform::Size paperSize() const { return m_paperSize; }
    // The sheets to write, one-based and inclusive, limited to the view's sheets; all
    // of them unless set.
    void setPageRange(std::int64_t firstPage, std::int64_t lastPage);
    // Headers and footers are drawn unless switched off.
    void setDrawsHeaderAndFooter(bool draws) { m_drawsHeaderAndFooter = draws; }
    bool drawsHeaderAndFooter() const { return m_drawsHeaderAndFooter; }

    // The sheet being drawn (one-based); 0 outside a sheet.
    std::int64_t currentPage() const { return m_currentPage; }
    // How many sheets the last run wrote.
    int pagesWritten() const { return m_pagesWritten; }

    // Called before each sheet is drawn, with its one-based number (where an export
    // shows its progress and lets Cancel through); answering false stops the run, which
    // then leaves no file (cancelled()).
    using SheetCallback = std::function<bool(std::int64_t sheet)>;
    void setWillDrawSheet(SheetCallback callback) { m_willDrawSheet = std::move(callback); }
    bool cancelled() const { return m_cancelled; }

    // Runs the job into the file. False with the reason when there is no sheet to
    // write, the file cannot be written or swapped in, or the run was stopped.
    bool runToFile(const QString& destination, platform::Error* error = nullptr);

private:
    class Scope;
    void drawHeaderAndFooter(platform::GraphicsContext& context);

    std::shared_ptr<RVPrintView> m_view;
    platform::Size m_paperSize;
    std::int64_t m_firstPage = 1;
    std::int64_t m_lastPage = INT64_MAX;
    bool m_drawsHeaderAndFooter = true;
    std::int64_t m_currentPage = 0;
    int m_pagesWritten = 0;
    SheetCallback m_willDrawSheet;
    bool m_cancelled = false;
};

}  // namespace tfexport
