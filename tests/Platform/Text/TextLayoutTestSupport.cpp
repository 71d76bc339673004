/*
 * Sets up text systems and flattens their layout into plain lists, so that tests can compare the
 * layout manager's lines and glyph positions with those of a bare QTextLayout. One path runs a
 * string through storage and layout manager and reads back line ranges or drawn glyphs; the other
 * breaks the same string with Qt alone. Capturing drawn glyphs swaps the glyph drawer shared by
 * GraphicsContext for the length of one call.
 */
#include "TextLayoutTestSupport.h"

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/GlyphOutlineCache.h>
#include <Platform/Text/TextAttributes.h>

#include <QGlyphRun>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace platform;

namespace layouttest {

Font dejaVu(double size)
{
    const Font font = Font::fontWithName(QStringLiteral("DejaVuSans"), size);
    // A missing font marks the test as failed but doesn't stop it, so the caller still gets the
    // font object.
    EXPECT_TRUE(font) << "DejaVu Sans is not installed";
    return font;
}

Font comicNeue(double size)
{
    const Font font = Font::fontWithName(QStringLiteral("ComicNeue-Regular"), size);
    EXPECT_TRUE(font) << "Comic Neue is not installed";
    return font;
}

AttributedString text(const QString& string, const Font& font)
{
    return AttributedString(string, {{NSFontAttributeName, font.toValue()}});
}

TextSystem makeTextSystem(const AttributedString& string, Size size, double padding,
                          std::shared_ptr<TextContainer> container)
{
    TextSystem system;
    system.storage = std::make_shared<TextStorage>(string);
    system.layoutManager = std::make_shared<LayoutManager>();
    // A container passed in takes precedence and `size` is then ignored, though its padding is
    // still overwritten below.
    system.container = container ? std::move(container) : std::make_shared<TextContainer>(size);
    system.container->setLineFragmentPadding(padding);
    system.layoutManager->addTextContainer(system.container);
    system.storage->addLayoutManager(system.layoutManager);
    return system;
}

std::vector<QtLine> qtLines(const QString& string, const Font& font, double width)
{
    QTextLayout layout(string, font.qfont(), Font::pointPaintDevice());
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<QtLine> lines;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        QtLine out{line.textStart(), line.textLength(), line.y(), line.height(), {}};
        for (const QGlyphRun& run : line.glyphRuns())
            for (const QPointF& p : run.positions())
                out.positions.push_back(p);
        lines.push_back(out);
    }
    return lines;
}

std::vector<DrawnRun> drawnRuns(LayoutManager& layoutManager, Range glyphRange)
{
    std::vector<DrawnRun> runs;
    // The lambda holds `runs` by reference, so it must be replaced before this function returns.
    GraphicsContext::setGlyphRunDrawer([&](GraphicsContext&, const GlyphRun& run) {
        runs.push_back({run.font.familyName(), run.glyphs, run.positions});
    });
    auto bitmap = BitmapContext::create(4, 4, 1, true);
    {
        // The draw call takes no context, so the small bitmap's is made current for it.
        GraphicsContext::CurrentScope scope(bitmap.get());
        layoutManager.drawGlyphsForGlyphRange(glyphRange, Point(0, 0));
    }
    GraphicsContext::setGlyphRunDrawer(&GlyphOutlineCache::drawGlyphRun);
    return runs;
}

std::vector<Range> lineRanges(LayoutManager& layoutManager, TextContainer* container)
{
    std::vector<Range> ranges;
    const Range all = layoutManager.glyphRangeForTextContainer(container);
    for (std::uint64_t g = all.location; g < all.max();) {
        Range line;
        layoutManager.lineFragmentRectForGlyphAtIndex(g, &line);
        // An empty range would not move `g` forward, and the loop would never end. Otherwise lines
        // {0, 5} and {5, 3} take `g` from 0 to 5 to 8.
        if (line.length == 0)
            break;
        ranges.push_back(line);
        g = line.max();
    }
    return ranges;
}

}  // namespace layouttest
