/*
 * Turns a comic, a script or both into a list of sheets and draws them into the current graphics
 * context. A running print operation first calls knowsPageRange, which rebuilds the list, then for
 * each sheet beginPageInRect, drawRect and endPage; the sheet numbers come from that operation.
 * Script text is measured and drawn with one shared storage, layout manager and container, so each
 * layout replaces the one before. Outside an operation drawRect draws the current page, which is
 * how dataWithPDFInsideRect gets the PDF of a single page.
 */
#include <Application/Exporters/Printing/RVPrintView.h>

#include <Application/Exporters/Printing/PDFPrintOperation.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/PDFContext.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/Text/TextTab.h>

#include <QString>

#include <malloc.h>

using platform::AttributedString;
using platform::Range;
using platform::Rect;
using platform::Size;

namespace {

// Container heights are large but finite (the layout limits widths to ten million points).
constexpr double UnboundedHeight = 10000000;

bool isBlank(QChar c)
{
    // White space and every line or paragraph break.
    return c.isSpace();
}

platform::ValueMap attributesWithTabStop(platform::TextTabType type, double location)
{
    platform::ParagraphStyle style = platform::ParagraphStyle::defaultParagraphStyle();
    style.tabStops = {platform::TextTab(type, location)};
    platform::ValueMap attributes;
    attributes.insert(platform::NSParagraphStyleAttributeName, style.toValue());
    const platform::ValueMap& script = Script::defaultScriptTypingAttributes();
    const auto font = script.find(platform::NSFontAttributeName);
    if (font != script.end())
        attributes.insert(platform::NSFontAttributeName, font.value());
    return attributes;
}

}  // namespace

RVPrintView::RVPrintView(std::shared_ptr<Dodud> dodud, Size size, const AttributedString* text,
                         std::shared_ptr<ScriptMetaData> metaData)
{
    m_frame = Rect(0, 0, size.width, size.height);
    _commonInitWithDodud(std::move(dodud), size, text, std::move(metaData));
}

RVPrintView::RVPrintView(std::shared_ptr<Dodud> dodud, Size size, std::int32_t imageDPI, const AttributedString* text,
                         std::shared_ptr<ScriptMetaData> metaData)
    : _useCustomDPI(true), _customDPI(imageDPI)
{
    m_frame = Rect(0, 0, size.width, size.height);
    _commonInitWithDodud(std::move(dodud), size, text, std::move(metaData));
}

RVPrintView::~RVPrintView() = default;

void RVPrintView::_commonInitWithDodud(std::shared_ptr<Dodud> dodud, Size size, const AttributedString* text,
                                       std::shared_ptr<ScriptMetaData> metaData)
{
    _pagesToPrint.clear();
    _printMode = dodud ? DodudOnly : ScriptOnly;
    m_dodud = std::move(dodud);
    if (!text)
        return;
    _text = std::make_unique<AttributedString>(*text);
    _parser = std::make_shared<HVScriptMetaDataParser>();
    _parser->setMetaData(metaData);
    _parser->setText(_text->string());
    _metaData = std::move(metaData);
    _workingStorage = std::make_shared<platform::TextStorage>();
    _layoutManager = std::make_shared<platform::LayoutManager>();
    _textContainer = std::make_shared<platform::TextContainer>();
    _layoutManager->addTextContainer(_textContainer);
    _workingStorage->addLayoutManager(_layoutManager);
    setTextContainerSize(size);
}

// Takes the size of the sheet, not of the text: 612 by 792 with a 54-point inset on each side
// leaves 504 by 684.
void RVPrintView::setTextContainerSize(Size sheetSize)
{
    _textContainerSize = Size(sheetSize.width - 2 * ScriptInset, sheetSize.height - 2 * ScriptInset);
    if (_textContainer)
        _textContainer->setContainerSize(_textContainerSize);
}

void RVPrintView::addObjectToUsedObjectsPool(std::shared_ptr<void> object)
{
    m_usedObjectsPool.push_back(std::move(object));
}

platform::GraphicsContext* RVPrintView::currentContext() const
{
    return platform::GraphicsContext::current();
}

// --- Pagination

bool RVPrintView::knowsPageRange(Range* range)
{
    const tfexport::PDFPrintOperation* operation = tfexport::PDFPrintOperation::currentOperation();
    // Only a view without a comic takes over the operation's paper; with a comic the frame keeps
    // the size it has.
    if (!m_dodud && operation) {
        const Size paper = operation->paperSize();
        m_frame = Rect(0, 0, paper.width, paper.height);
        setTextContainerSize(paper);
    }
    _pagesToPrint.clear();
    const std::shared_ptr<const tfexport::PrintModeSource> accessory = printAccessoryViewController();
    if (accessory)
        _printMode = accessory->printMode();
    // Alternating needs the accessory; without one that mode falls through to the comic pages.
    if (_printMode == Alternate && accessory)
        buildArrayOfAlternatingPages();
    else if (_printMode == ScriptOnly)
        buildArrayOfScriptPages();
    else
        buildArrayOfDodudPages();
    // The location is the first sheet's number and the length the count: 12 sheets give (1, 12),
    // an empty list a length of 0.
    if (range)
        *range = Range(1, _pagesToPrint.size());
    return true;
}

Rect RVPrintView::rectForPage(std::int64_t) const
{
    return m_frame;
}

// An index past the last page, or a view without a comic, adds nothing;
// buildArrayOfAlternatingPages depends on that.
void RVPrintView::addDodudPageAtIndex(std::uint64_t index)
{
    if (m_dodud && index < m_dodud->pages().size())
        _pagesToPrint.push_back(std::make_shared<PrintablePage>(index, PrintablePage::DodudPage));
}

void RVPrintView::buildArrayOfDodudPages()
{
    if (!m_dodud)
        return;
    for (std::uint64_t i = 0; i < m_dodud->pages().size(); ++i)
        addDodudPageAtIndex(i);
}

void RVPrintView::buildArrayOfScriptPages()
{
    if (!_parser)
        return;
    const std::uint64_t count = _parser->countOfPages();
    for (std::uint64_t i = 0; i < count; ++i)
        addScriptPagesAtIndex(i);
}

void RVPrintView::buildArrayOfAlternatingPages()
{
    const std::uint64_t scriptPages = _parser ? _parser->countOfPages() : 0;
    const std::uint64_t comicPages = m_dodud ? m_dodud->pages().size() : 0;
    // The longer side sets the count. With 3 comic and 5 script pages the comic pages stop after
    // the third round and the script pages go on alone.
    const std::uint64_t n = std::max(scriptPages, comicPages);
    for (std::uint64_t i = 0; i < n; ++i) {
        addDodudPageAtIndex(i);
        addScriptPagesAtIndex(i);
    }
}

// Lays the text out in the sheet's text area and returns the part that fits, counted from the
// start of the given text rather than of the whole script. For text that is not empty the range
// has at least one character; the loop in addScriptPagesAtIndex relies on that to end.
Range RVPrintView::layOutWorkingText(const AttributedString& text)
{
    // An earlier call may have left the container at the unbounded height, so the size is set back
    // each time.
    _textContainer->setContainerSize(_textContainerSize);
    _workingStorage->setAttributedString(text);
    if (text.length() == 0)
        return Range(0, 0);
    Range fits = _layoutManager->characterRangeForGlyphRange(
        _layoutManager->glyphRangeForTextContainer(_textContainer.get()));
    if (fits.length > 0)
        return fits;
    // Not one line fits (a font taller than the sheet): the first line goes on the sheet
    // all the same, overflowing its band, so that every sheet takes some text and
    // pagination ends.
    _textContainer->setContainerSize(Size(_textContainerSize.width, UnboundedHeight));
    Range line;
    _layoutManager->lineFragmentRectForGlyphAtIndex(0, &line);
    fits = _layoutManager->characterRangeForGlyphRange(line);
    if (fits.length == 0)
        fits = Range(0, 1);
    return fits;
}

void RVPrintView::addScriptPagesAtIndex(std::uint64_t index)
{
    if (!_parser || !_text)
        return;
    const Range page = _parser->rangeOfPageAtIndex(index);
    if (page.location == Range::NotFound)
        return;
    const QString& string = _text->string();
    const Range fits = layOutWorkingText(_text->attributedSubstringFromRange(page));
    // An empty script page still gets its own sheet, with a range of length 0 for which
    // printPageAtIndex draws no text.
    if (page.length == 0 || fits.length >= page.length) {
        _pagesToPrint.push_back(std::make_shared<PrintablePage>(index, PrintablePage::ScriptPage, page));
        return;
    }

    // The page overflows: one sheet per container of text. A continuation begins at the
    // first character that is not blank; a rest of blanks gives no sheet.
    std::uint64_t start = page.location + fits.location;
    std::uint64_t fit = fits.length;
    const std::uint64_t end = page.max();
    // start and fit describe the sheet not yet added, in script positions. Take a page of 1000
    // characters at 100 where 400 fit: the first sheet is (100, 400) and first begins at 500. Two
    // blanks there and three at the end leave 502 to 1096, so 595 characters are laid out. If all
    // fit, (502, 595) is added in the next round, first reaches 1100 over the trailing blanks and
    // the method returns.
    while (start + fit < end) {
        _pagesToPrint.push_back(std::make_shared<PrintablePage>(index, PrintablePage::ScriptPage, Range(start, fit)));
        std::uint64_t first = start + fit;
        while (first < end && isBlank(string.at(qsizetype(first))))
            ++first;
        if (first == end)
            return;
        std::uint64_t last = end - 1;
        while (last > first && isBlank(string.at(qsizetype(last))))
            --last;
        const Range rest = layOutWorkingText(_text->attributedSubstringFromRange(Range(first, last + 1 - first)));
        start = first + rest.location;
        fit = rest.length;
    }
    // Reached when the last sheet's text runs right to the end of the page, with no trailing
    // blanks.
    _pagesToPrint.push_back(std::make_shared<PrintablePage>(index, PrintablePage::ScriptPage, Range(start, fit)));
}

// --- Drawing

void RVPrintView::beginPageInRect(const Rect&, platform::Point)
{
    const tfexport::PDFPrintOperation* operation = tfexport::PDFPrintOperation::currentOperation();
    m_sheetInProgress.reset();
    // Sheet numbers start at 1 and the list at 0. The index is kept so that endPage knows which
    // page to purge; outside a sheet it stays empty and endPage frees nothing.
    if (operation && operation->currentPage() > 0)
        m_sheetInProgress = std::uint64_t(operation->currentPage() - 1);
}

void RVPrintView::drawRect(const Rect& rect)
{
    platform::GraphicsContext* context = currentContext();
    if (!context)
        return;
    const tfexport::PDFPrintOperation* operation = tfexport::PDFPrintOperation::currentOperation();
    // In a print job the sheet list decides what is drawn; on the screen, or with no sheet in
    // progress, it is the current page, if there is one.
    if (!context->isDrawingToScreen() && operation && operation->currentPage() > 0)
        printPageAtIndex(std::uint64_t(operation->currentPage() - 1), rect);
    else if (_currentPage)
        printPage(_currentPage, rect);
}

void RVPrintView::printPageAtIndex(std::uint64_t index, const Rect& rect)
{
    if (index >= _pagesToPrint.size())
        return;
    const PrintablePage& sheet = *_pagesToPrint[index];
    if (sheet.isScriptPage()) {
        const Range characters = sheet.charRange();
        if (characters.location == Range::NotFound || characters.length == 0 || !_text)
            return;
        // The sheet's text is laid out again because the shared storage holds whatever was laid
        // out last, which after pagination may belong to another sheet.
        const Range fits = layOutWorkingText(_text->attributedSubstringFromRange(characters));
        platform::GraphicsContext* context = currentContext();
        if (!context)
            return;
        platform::GraphicsContext::CurrentScope scope(context);
        _layoutManager->drawGlyphsForGlyphRange(_layoutManager->glyphRangeForCharacterRange(fits),
                                                platform::Point(rect.origin.x + ScriptInset, rect.origin.y + ScriptInset));
        return;
    }
    if (m_dodud && sheet.index() < m_dodud->pages().size())
        printPage(m_dodud->pages()[sheet.index()], rect);
}

// Background, elements and foreground are drawn in this order because later drawing covers
// earlier. The page stays the view's current one afterwards.
void RVPrintView::printPage(const std::shared_ptr<Page>& page, const Rect& rect)
{
    if (!page)
        return;
    setCurrentPage(page);
    page->drawBackgroundInRect(rect, *this);
    page->drawElementsInRect(rect, *this);
    page->drawForegroundInRect(rect, *this);
}

void RVPrintView::endPage()
{
    const std::optional<std::uint64_t> sheet = m_sheetInProgress;
    m_sheetInProgress.reset();
    if (_printMode == ScriptOnly || !sheet || *sheet >= _pagesToPrint.size())
        return;
    const PrintablePage& printed = *_pagesToPrint[*sheet];
    if (!printed.isDodudPage())
        return;
    // The page is purged only after its sheet is drawn; cached pictures are then trimmed to the
    // kept amount, and the objects collected in the pool are released.
    if (m_dodud && printed.index() < m_dodud->pages().size())
        m_dodud->pages()[printed.index()]->purge();
    ZVImageRep::trimImageRepCacheToBytes(m_keptPictureBytes);
    m_usedObjectsPool.clear();
    // As the bitmap export does: what the pages freed goes back, so that a long export's
    // resident set does not keep the largest page's high-water mark. Not after every
    // sheet: a trim walks the whole heap (a twentieth of the export), and what one
    // sheet frees the next one reuses.
    if (++m_sheetsSinceTrim >= SheetsPerTrim) {
        m_sheetsSinceTrim = 0;
        ::malloc_trim(0);
    }
}

// --- Header and footer

platform::ValueMap RVPrintView::headerAttributes() const
{
    return attributesWithTabStop(platform::NSRightTabStopType, m_frame.width() - ScriptInset);
}

platform::ValueMap RVPrintView::footerAttributes() const
{
    const tfexport::PDFPrintOperation* operation = tfexport::PDFPrintOperation::currentOperation();
    // The footer is centred on the paper while an operation runs, otherwise on the frame.
    const double paperWidth = operation ? operation->paperSize().width : m_frame.width();
    return attributesWithTabStop(platform::NSCenterTabStopType, paperWidth / 2);
}

std::optional<AttributedString> RVPrintView::pageHeader() const
{
    const platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (context && context->isDrawingToScreen())
        return std::nullopt;
    const tfexport::PDFPrintOperation* operation = tfexport::PDFPrintOperation::currentOperation();
    QString number;
    if (operation) {
        const std::int64_t sheet = operation->currentPage();
        number = QString::number(sheet);
        // Under an operation only script sheets get a header. The number is the sheet's place in
        // the view's whole list, so with one comic page in front of it the first script sheet is
        // numbered 2.
        if (sheet < 1 || std::uint64_t(sheet) > _pagesToPrint.size() || !_pagesToPrint[std::size_t(sheet - 1)]->isScriptPage())
            return std::nullopt;
    }
    const QString title = _metaData ? _metaData->title() : QString();
    const QString issue = _metaData ? _metaData->issue() : QString();
    const QString author = _metaData ? _metaData->author() : QString();
    const QString series = _metaData ? _metaData->series() : QString();
    const bool t = !title.isEmpty(), i = !issue.isEmpty(), a = !author.isEmpty(), s = !series.isEmpty();
    // The author can stand alone, the issue needs title and author, and the series needs all
    // three; a title without an author leaves only the number. Title Dusk, issue 4, author Anon
    // and no series on sheet 2 give "Dusk, 4 - Anon", a tab and 2. The values go into one arg
    // call, so that a percent sign with a digit inside a title is not taken for a placeholder.
    QString header;
    if (!t && a)
        header = QStringLiteral("%1\t%2").arg(author, number);
    else if (t && a && !i)
        header = QStringLiteral("%1 - %2\t%3").arg(title, author, number);
    else if (t && i && a && !s)
        header = QStringLiteral("%1, %2 - %3\t%4").arg(title, issue, author, number);
    else if (t && i && a && s)
        header = QStringLiteral("%1, %2 | %3 - %4\t%5").arg(title, issue, series, author, number);
    else
        header = QStringLiteral("\t%1").arg(number);
    return AttributedString(header, headerAttributes());
}

std::optional<AttributedString> RVPrintView::pageFooter() const
{
    if (!_metaData || _metaData->copyright().isEmpty())
        return std::nullopt;
    return AttributedString(QStringLiteral("\t%1").arg(_metaData->copyright()), footerAttributes());
}

// --- PDF of a rect

QByteArray RVPrintView::dataWithPDFInsideRect(const Rect& rect)
{
    std::unique_ptr<platform::PDFContext> pdf =
        platform::PDFContext::createForData(Rect(0, 0, rect.width(), rect.height()), true);
    if (!pdf)
        return {};
    pdf->beginPage();
    {
        platform::GraphicsContext::CurrentScope scope(pdf.get());
        // The PDF page has the rectangle's size, and the shift brings the rectangle's corner to
        // the page's origin: one at (10, 20) is moved by (-10, -20).
        pdf->translateCTM(-rect.origin.x, -rect.origin.y);
        drawRect(rect);
    }
    pdf->endPage();
    // Empty data stands for failure; the bytes are read only after the document has been closed.
    if (!pdf->close())
        return {};
    return pdf->data();
}
