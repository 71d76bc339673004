/*
 * Runs a print view as a job that writes a PDF. runToFile registers the job as the thread's
 * current one, has the view paginate, then takes each sheet through beginPageInRect, drawRect, the
 * optional header and footer, and endPage. The view reads the paper size and sheet number back
 * through currentOperation(), so both must be set before it is called. The PDF goes to a
 * replacement path and reaches the destination only through the final commit, so an earlier return
 * leaves the destination as it was.
 */
#include <Application/Exporters/Printing/PDFPrintOperation.h>

#include <Application/Exporters/Printing/RVPrintView.h>

#include <Platform/Core/SafeReplacement.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/PDFContext.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>

#include <QVariantMap>

#include <algorithm>
#include <optional>

using platform::Range;
using platform::Rect;
using platform::Size;

namespace tfexport {

namespace {

thread_local PDFPrintOperation* t_currentOperation = nullptr;

const QString PrintErrorDomain = QStringLiteral("ToonfoldPrintErrorDomain");

// One line of header or footer text from the band's left edge: the tab stops, given from
// the sheet's left edge, move by the inset to the line's start.
void drawBandLine(platform::AttributedString line, double sheetWidth, double bandTop)
{
    const double inset = RVPrintView::ScriptInset;
    if (line.length() == 0)
        return;
    // Only the first run of paragraph style is adjusted. On a 612-point sheet with a 54-point
    // inset, a right tab at 558 moves to 504, which is the container's right edge, and a centre
    // tab at 306 moves to 252, its middle.
    Range styleRange;
    const platform::Value styleValue = line.attribute(platform::NSParagraphStyleAttributeName, 0, &styleRange);
    if (const platform::ParagraphStyle* style = platform::ParagraphStyle::fromValue(styleValue)) {
        platform::ParagraphStyle moved = *style;
        for (platform::TextTab& tab : moved.tabStops)
            tab = platform::TextTab(tab.tabStopType(), tab.location() - inset);
        line.addAttribute(platform::NSParagraphStyleAttributeName, moved.toValue(), styleRange);
    }
    auto storage = std::make_shared<platform::TextStorage>(line);
    auto layoutManager = std::make_shared<platform::LayoutManager>();
    auto container = std::make_shared<platform::TextContainer>(Size(std::max(sheetWidth - 2 * inset, 1.0), 10000000));
    // Padding would push the text right of the inset, from which the moved tab stops are counted.
    container->setLineFragmentPadding(0);
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);
    const Range glyphs = layoutManager->glyphRangeForTextContainer(container.get());
    const double height = layoutManager->usedRectForTextContainer(container.get()).height();
    // Centres the line in the band: a 14-point line in a 54-point band starts 20 points below the
    // band's top.
    layoutManager->drawGlyphsForGlyphRange(glyphs, platform::Point(inset, bandTop + (inset - height) / 2));
}

}  // namespace

// Makes the operation the thread's current one for its lifetime.
class PDFPrintOperation::Scope {
public:
    // The previous operation is kept and restored, so a job started inside another one hands back
    // to it, on error returns too.
    explicit Scope(PDFPrintOperation* operation) : m_previous(t_currentOperation) { t_currentOperation = operation; }
    ~Scope() { t_currentOperation = m_previous; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    PDFPrintOperation* m_previous;
};

PDFPrintOperation::PDFPrintOperation(std::shared_ptr<RVPrintView> view, Size paperSize)
    : m_view(std::move(view)), m_paperSize(paperSize)
{
}

PDFPrintOperation::~PDFPrintOperation() = default;

PDFPrintOperation* PDFPrintOperation::currentOperation()
{
    return t_currentOperation;
}

void PDFPrintOperation::setPageRange(std::int64_t firstPage, std::int64_t lastPage)
{
    m_firstPage = firstPage;
    m_lastPage = lastPage;
}

void PDFPrintOperation::drawHeaderAndFooter(platform::GraphicsContext& context)
{
    // pageHeader() asks the current context whether it draws to the screen, so the context must be
    // current before the text is fetched.
    platform::GraphicsContext::CurrentScope scope(&context);
    const double inset = RVPrintView::ScriptInset;
    if (const std::optional<platform::AttributedString> header = m_view->pageHeader())
        drawBandLine(*header, m_paperSize.width, 0);
    if (const std::optional<platform::AttributedString> footer = m_view->pageFooter())
        drawBandLine(*footer, m_paperSize.width, m_paperSize.height - inset);
}

bool PDFPrintOperation::runToFile(const QString& destination, platform::Error* error)
{
    m_pagesWritten = 0;
    m_cancelled = false;
    if (!m_view) {
        platform::setError(error, platform::Error(PrintErrorDomain, 1,
                                                  {{platform::NSLocalizedDescriptionKey, QStringLiteral("Nothing to print.")}}));
        return false;
    }
    Scope scope(this);
    Range sheets;
    // Has to follow the Scope: a view without a comic takes its paper size from the current
    // operation here. The sheet list is rebuilt, so the count is that of this run.
    m_view->knowsPageRange(&sheets);
    const std::int64_t count = std::int64_t(sheets.length);
    // With 5 sheets a range of 3 to 10 writes 3 to 5, while 7 to 10 leaves first at 7 above last
    // at 5 and fails. A view with no sheets ends the same way, since last is then 0.
    const std::int64_t first = std::max<std::int64_t>(m_firstPage, 1);
    const std::int64_t last = std::min<std::int64_t>(m_lastPage, count);
    if (first > last) {
        platform::setError(error, platform::Error(PrintErrorDomain, 1,
                                                  {{platform::NSLocalizedDescriptionKey, QStringLiteral("Nothing to print.")},
                                                   {platform::NSLocalizedFailureReasonErrorKey,
                                                    QStringLiteral("The range holds no page.")}}));
        return false;
    }

    std::optional<platform::SafeReplacement> replacement =
        platform::SafeReplacement::begin(destination, platform::SafeReplacement::Kind::File, error);
    if (!replacement)
        return false;
    const Rect paper(0, 0, m_paperSize.width, m_paperSize.height);
    std::unique_ptr<platform::PDFContext> pdf = platform::PDFContext::createForFile(replacement->path(), paper, true, error);
    if (!pdf)
        return false;
    for (std::int64_t sheet = first; sheet <= last; ++sheet) {
        if (m_willDrawSheet && !m_willDrawSheet(sheet)) {
            // The unfinished file goes with the replacement; the previous one stays.
            m_cancelled = true;
            platform::setError(error, platform::Error(PrintErrorDomain, 2,
                                                      {{platform::NSLocalizedDescriptionKey,
                                                        QStringLiteral("The print job was cancelled.")}}));
            return false;
        }
        // Set before beginPageInRect because the view reads the number there, in drawRect and in
        // pageHeader().
        m_currentPage = sheet;
        pdf->beginPage(paper);
        const Rect rect = m_view->rectForPage(sheet);
        m_view->beginPageInRect(rect, platform::Point(0, 0));
        {
            // The view draws into whatever context is current, so the PDF context is made current
            // just while the sheet is drawn.
            platform::GraphicsContext::CurrentScope current(pdf.get());
            m_view->drawRect(rect);
            if (m_drawsHeaderAndFooter)
                drawHeaderAndFooter(*pdf);
        }
        m_view->endPage();
        pdf->endPage();
        m_currentPage = 0;
        ++m_pagesWritten;
    }
    // The document must be finished and the context released before the commit puts the file in
    // the destination's place.
    if (!pdf->close(error))
        return false;
    pdf.reset();
    return replacement->commit(error);
}

}  // namespace tfexport
