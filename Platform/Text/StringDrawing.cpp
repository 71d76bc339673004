/*
 * Measures attributed strings and paints them into the current graphics context. Measuring runs
 * Qt's text layout over one paragraph at a time, adds kerning by hand, and takes the widest line
 * and the sum of the heights. Painting builds a short-lived text storage, layout manager and
 * container and lets them draw. drawAtPoint joins the two: it measures first and draws into a box
 * of that size.
 */
#include <Platform/Text/StringDrawing.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>

#include <QTextLayout>

#include <algorithm>

namespace platform {

namespace {

QTextCharFormat formatOf(const ValueMap& attributes, const Font& defaultFont)
{
    const Font font = Font::fromValue(attributes.value(NSFontAttributeName));
    QTextCharFormat format;
    format.setFont(font ? font.qfont() : defaultFont.qfont());
    return format;
}

// Kerning widens each character after it. Qt's letter spacing is not used: it is lost
// where the font's own kerning pairs apply.
double kerningOf(const AttributedString& string, Range range)
{
    double total = 0;
    for (std::uint64_t i = range.location; i < range.max();) {
        Range run;
        const double kern = string.attribute(NSKernAttributeName, i, &run, range).toDouble();
        if (kern != 0) {
            // A surrogate pair counts once, through its high half, and line separators add
            // nothing: a kern of 2 over "a", one emoji pair and "b" adds 6, not 8.
            for (std::uint64_t j = run.location; j < run.max(); ++j) {
                const QChar c = string.string().at(qsizetype(j));
                if (!c.isLowSurrogate() && c != QChar::LineSeparator)
                    total += kern;
            }
        }
        i = run.max();
    }
    return total;
}

}  // namespace

Size drawingSize(const AttributedString& string)
{
    if (string.length() == 0)
        return Size();
    const Font defaultFont = Font::userFontOfSize(Font::DefaultPointSize);
    double width = 0, height = 0;
    std::uint64_t position = 0;
    while (position < string.length()) {
        const Range paragraph = string.paragraphRangeForRange(Range(position, 0));
        QString text = string.string().mid(qsizetype(paragraph.location), qsizetype(paragraph.length));
        while (!text.isEmpty() && AttributedString::isParagraphSeparator(text.back()))
            text.chop(1);
        text.replace(QChar(0x2028), QChar::LineSeparator);

        // An empty paragraph is as high as the font of its separator.
        const QTextCharFormat first = formatOf(string.attributesAtIndex(paragraph.location), defaultFont);
        QTextLayout layout(text, first.font(), Font::pointPaintDevice());
        QList<QTextLayout::FormatRange> formats;
        for (std::uint64_t i = paragraph.location; i < paragraph.location + std::uint64_t(text.size());) {
            Range run;
            const ValueMap attributes = string.attributesAtIndex(i, &run);
            // A run may reach beyond this paragraph or into the separators cut off above, while Qt
            // wants positions relative to the layout's text. For a paragraph at 10 with 5
            // characters, a run covering 8 to 13 becomes start 0, length 3.
            const Range part = run.intersection(Range(paragraph.location, std::uint64_t(text.size())));
            formats.append({int(part.location - paragraph.location), int(part.length), formatOf(attributes, defaultFont)});
            i = part.max();
        }
        layout.setFormats(formats);
        QTextOption option;
        // Together with the huge line width below, this leaves line separators as the one cause of
        // a new line.
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(1e6);
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const Range characters(paragraph.location + std::uint64_t(line.textStart()), std::uint64_t(line.textLength()));
            width = std::max(width, line.naturalTextWidth() + kerningOf(string, characters));
            height += line.height();
        }
        // The paragraph range includes its separator, so the loop moves on even when the trimmed
        // text was empty.
        position = paragraph.max();
    }
    // A final separator opens one more, empty line.
    if (AttributedString::isParagraphSeparator(string.string().back())) {
        // The extra line has no characters of its own and takes its font from the separator that
        // opened it.
        const Font font = Font::fromValue(string.attribute(NSFontAttributeName, string.length() - 1));
        QTextLayout layout(QString(), (font ? font : defaultFont).qfont(), Font::pointPaintDevice());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLeadingIncluded(true);
        layout.endLayout();
        height += line.height();
    }
    return Size(width, height);
}

namespace {

// Lays the string out afresh at the box's width and draws it from the box's top edge. The storage,
// layout manager and container last for this one call.
void drawLaidOut(const AttributedString& string, const Rect& box, bool clip)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || string.length() == 0 || box.isEmpty())
        return;
    auto storage = std::make_shared<TextStorage>(string);
    auto layoutManager = std::make_shared<LayoutManager>();
    auto container = std::make_shared<TextContainer>(box.size);
    // drawingSize knows no padding. The default of 5 at each end would take 10 points from the
    // box, and text measured by drawAtPoint would wrap.
    container->setLineFragmentPadding(0);
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);
    // The text system lays out from the top, y down: an unflipped context is turned
    // over the rectangle for the drawing.
    context->saveGState();
    if (clip)
        context->clipToRect(box);
    if (context->isFlipped()) {
        context->translateCTM(box.minX(), box.minY());
    } else {
        // The origin moves to the box's top edge and y is turned downward: for a box from y 100 to
        // 120, a layout y of 5 lands at 115.
        context->translateCTM(box.minX(), box.maxY());
        context->scaleCTM(1, -1);
    }
    layoutManager->drawGlyphsForGlyphRange(layoutManager->glyphRangeForTextContainer(container.get()), Point());
    // Takes back the clip and the flip, so the caller's later drawing is unaffected.
    context->restoreGState();
}

}  // namespace

void drawInRect(const AttributedString& string, const Rect& rect)
{
    // A rect given with negative width or height is turned into its positive form first, as the
    // emptiness test and the container size need it.
    drawLaidOut(string, rect.standardized(), true);
}

void drawAtPoint(const AttributedString& string, Point point)
{
    // A box a little wider than the text, so that no line breaks.
    const Size size = drawingSize(string);
    drawLaidOut(string, Rect(point, Size(size.width + 1, size.height)), false);
}

}  // namespace platform
