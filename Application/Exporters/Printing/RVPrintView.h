#pragma once

// What a print or PDF job paginates and draws: comic pages, each drawn one to one by the
// page's own drawing with the view as the drawing context, and script pages, the script
// laid out in the sheet less a 54-point band on every side, with a running header made
// from the script's metadata and a copyright footer. The print mode decides which sheets
// a job holds (comic pages, script pages, or the two alternating).
//
// The view is an object, not a widget: a job (PDFPrintOperation) asks it for its sheets
// (knowsPageRange), then for each sheet begins the page, draws it into the current
// graphics context (drawRect), asks for the header and footer and ends the page. Its
// coordinates are flipped: y grows downwards from the sheet's top-left corner, as the
// comic's pages are laid out. Main thread only.

#include <Application/Exporters/Printing/PrintablePage.h>

#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/AttributedString.h>

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Dodud;
class HVScriptMetaDataParser;
class Page;
class ScriptMetaData;

namespace platform {
class LayoutManager;
class TextContainer;
class TextStorage;
}

namespace tfexport {

// The print panel's accessory as the view sees it: the print mode the user chose. The
// document window's accessory implements it; a job without one prints the view's own mode.
class PrintModeSource {
public:
    virtual ~PrintModeSource() = default;
    virtual std::int64_t printMode() const = 0;
};

}  // namespace tfexport

class RVPrintView : public platform::Object, public DodudDrawingContext {
public:
    // The print modes.
    enum PrintMode : std::int64_t { DodudOnly = 0, ScriptOnly = 1, Alternate = 2 };
    // The inset of script text on every side of a sheet.
    static constexpr double ScriptInset = 54;
    // Decoded pictures are kept from sheet to sheet while they take at most this much:
    // pages of a comic share photos, and decoding them again for every sheet was a tenth
    // of an export.
    static constexpr std::uint64_t DefaultKeptPictureBytes = 64u << 20;

    // initWithDodud:size:text:metaData: — a comic (or null for a script alone), the
    // sheet size in points, the script text (null for none) and its metadata. No fixed
    // picture resolution.
    RVPrintView(std::shared_ptr<Dodud> dodud, platform::Size size, const platform::AttributedString* text,
                std::shared_ptr<ScriptMetaData> metaData);
    // initWithDodud:size:imageDPI:text:metaData: — pictures rendered at the resolution.
    RVPrintView(std::shared_ptr<Dodud> dodud, platform::Size size, std::int32_t imageDPI,
                const platform::AttributedString* text, std::shared_ptr<ScriptMetaData> metaData);
    ~RVPrintView() override;

    const std::shared_ptr<Dodud>& dodud() const { return m_dodud; }
    platform::Rect frame() const { return m_frame; }
    void setFrame(const platform::Rect& frame) { m_frame = frame; }
    std::int64_t printMode() const { return _printMode; }
    const std::vector<std::shared_ptr<PrintablePage>>& pagesToPrint() const { return _pagesToPrint; }

    // The accessory that decides the mode at each pagination (not retained).
    void setPrintAccessoryViewController(std::weak_ptr<const tfexport::PrintModeSource> accessory)
    {
        _printAccessoryViewController = std::move(accessory);
    }
    std::shared_ptr<const tfexport::PrintModeSource> printAccessoryViewController() const
    {
        return _printAccessoryViewController.lock();
    }

    void setCurrentPage(std::shared_ptr<Page> page) { _currentPage = std::move(page); }
    // Kept alive until the current comic sheet has been printed.
    void addObjectToUsedObjectsPool(std::shared_ptr<void> object);

    // --- Pagination and drawing, as a job calls them

    // Rebuilds the sheet list; the range of sheets is 1 … count (length 0 for none).
    bool knowsPageRange(platform::Range* range);
    // Every sheet shows the whole view.
    platform::Rect rectForPage(std::int64_t sheetNumber) const;
    void beginPageInRect(const platform::Rect& rect, platform::Point placement);
    // Into the current graphics context: sheet n − 1 of the running job, or the current
    // page when no job runs (or the context is a screen's).
    void drawRect(const platform::Rect& rect);
    // Purges the comic page just printed and empties the decoded-picture cache once it
    // holds more than keptPictureBytes().
    void endPage();
    std::uint64_t keptPictureBytes() const { return m_keptPictureBytes; }
    void setKeptPictureBytes(std::uint64_t bytes) { m_keptPictureBytes = bytes; }
    // The running header of a script sheet and the copyright footer of every sheet;
    // none where there is nothing to show.
    std::optional<platform::AttributedString> pageHeader() const;
    std::optional<platform::AttributedString> pageFooter() const;
    platform::ValueMap headerAttributes() const;
    platform::ValueMap footerAttributes() const;

    // Draws comic page into the rect, with the view as the context.
    void printPage(const std::shared_ptr<Page>& page, const platform::Rect& rect);
    // Draws the sheet of that index (zero-based) into the rect.
    void printPageAtIndex(std::uint64_t index, const platform::Rect& rect);

    // The list builders.
    void addDodudPageAtIndex(std::uint64_t index);
    void buildArrayOfDodudPages();
    void addScriptPagesAtIndex(std::uint64_t index);
    void buildArrayOfScriptPages();
    void buildArrayOfAlternatingPages();

    // dataWithPDFInsideRect: — a one-page PDF of the rect, drawn as outside a job (the
    // current page).
    QByteArray dataWithPDFInsideRect(const platform::Rect& rect);

    // --- DodudDrawingContext
    platform::GraphicsContext* currentContext() const override;
    bool highQuality() const override { return true; }
    bool isPrinting() const override { return true; }
    bool isInteractive() const override { return false; }
    bool isRespondingToUserInput() const override { return false; }
    float scale() const override { return 1.0f; }
    bool isULO() const override { return false; }
    bool useFastDrawPathForElement(const Element&) const override { return false; }
    std::shared_ptr<ZVImage> cachedImageToUseWhenDrawingElement(const Element&) const override { return nullptr; }
    bool shouldClipToPanel() const override { return true; }
    bool shouldEmitPanelpop2Mask() const override { return false; }
    std::shared_ptr<Page> currentPage() const override { return _currentPage; }
    bool useCustomImageDPI() const override { return _useCustomDPI; }
    std::int32_t customImageDPI() const override { return _customDPI; }
    bool shouldDrawMasterPage() const override { return true; }

private:
    void _commonInitWithDodud(std::shared_ptr<Dodud> dodud, platform::Size size, const platform::AttributedString* text,
                              std::shared_ptr<ScriptMetaData> metaData);
    void setTextContainerSize(platform::Size sheetSize);
    // Puts the text into the working storage and lays it out: the characters (of that
    // text) that fit into the container. Never nothing for a text that is not empty: a
    // first line that fits nowhere (a very large font) is taken as it is, overflowing.
    platform::Range layOutWorkingText(const platform::AttributedString& text);

    bool _useCustomDPI = false;
    std::int32_t _customDPI = 0;
    std::shared_ptr<Dodud> m_dodud;
    std::vector<std::shared_ptr<PrintablePage>> _pagesToPrint;
    std::unique_ptr<platform::AttributedString> _text;
    std::shared_ptr<platform::TextStorage> _workingStorage;
    std::shared_ptr<HVScriptMetaDataParser> _parser;
    std::shared_ptr<ScriptMetaData> _metaData;
    std::shared_ptr<platform::LayoutManager> _layoutManager;
    std::shared_ptr<platform::TextContainer> _textContainer;
    platform::Size _textContainerSize;
    std::vector<std::shared_ptr<void>> m_usedObjectsPool;
    std::shared_ptr<Page> _currentPage;
    std::int64_t _printMode = DodudOnly;
    std::weak_ptr<const tfexport::PrintModeSource> _printAccessoryViewController;
    platform::Rect m_frame;
    // The sheet being printed (zero-based), from its beginning to its end.
    std::optional<std::uint64_t> m_sheetInProgress;
    std::uint64_t m_keptPictureBytes = DefaultKeptPictureBytes;
    // The heap is trimmed after every SheetsPerTrim comic sheets.
    static constexpr int SheetsPerTrim = 8;
    int m_sheetsSinceTrim = 0;
};
