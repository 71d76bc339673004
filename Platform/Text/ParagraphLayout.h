#pragma once

// One paragraph of a text storage as the layout manager lays it out: its characters
// without the separator, shaped and broken into lines by a QTextLayout whose formats
// follow the runs of the attributes that change how glyphs look. Runs that differ in
// any such attribute are shaped apart, so that no ligature or kerning pair spans a
// change of colour, underline or kerning.
//
// Qt's letter spacing is not used for the kerning attribute (it is lost where a font's
// own kerning pairs apply): the layout manager widens lines and moves glyphs itself
// (kernedLength, LineKerning).
//
// Internal to the layout manager.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>

#include <QGlyphRun>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class ParagraphLayout {
public:
    // A run of characters (paragraph-relative, over the text without separator) with the
    // same drawing attributes.
    struct StyleRun {
        int start = 0;
        int length = 0;
        ValueMap attributes;
        Font font;          // the run's font, the default font when it has none
        double kern = 0;    // points added after each character
    };

    // `range` is the paragraph with its separator.
    ParagraphLayout(const AttributedString& text, Range range);
    ParagraphLayout(const ParagraphLayout&) = delete;
    ParagraphLayout& operator=(const ParagraphLayout&) = delete;

    // The font of characters without one.
    static const Font& defaultFont();

    Range range() const { return m_range; }
    void moveBy(std::int64_t delta) { m_range.location = std::uint64_t(std::int64_t(m_range.location) + delta); }
    // Characters laid out by Qt (without the separator).
    int textLength() const { return int(m_text.size()); }
    const QString& text() const { return m_text; }
    const ParagraphStyle& style() const { return m_style; }
    bool isRightToLeft() const { return m_rightToLeft; }
    WritingDirection writingDirection() const
    {
        return m_rightToLeft ? NSWritingDirectionRightToLeft : NSWritingDirectionLeftToRight;
    }
    const std::vector<StyleRun>& styleRuns() const { return m_runs; }
    bool hasKerning() const { return m_hasKerning; }
    // The run holding a paragraph-relative character (the last run for the end).
    const StyleRun& runAt(int position) const;

    // The Qt layout. Lines are made between beginLineLayout and endLineLayout: the
    // first pass shapes the text, later ones break the kept glyphs into new lines.
    QTextLayout& textLayout() { return *m_layout; }
    void beginLineLayout();
    void endLineLayout() { m_layout->endLayout(); }
    // The height of an empty line in a font, as Qt makes it.
    static double emptyLineHeight(const Font& font);

    // Kerning added by the characters of [start, start + length), trailing white space
    // and the second halves of surrogate pairs not counted.
    double kernedLength(int start, int length) const;

    // Whether the line breaking rules allow a break before the character at `position`
    // (paragraph-relative, 0 < position < textLength()): Qt's own break opportunities,
    // found over the whole paragraph at the first question and kept.
    bool isLineBreakOpportunity(int position) const;

    // The bidirectional embedding level of each character of the line (the paragraph
    // level for the separator), by the Unicode algorithm with rule L1 applied at the
    // line's end.
    std::vector<std::uint8_t> bidiLevels(int lineStart, int lineLength) const;

private:
    Range m_range;
    QString m_text;
    ParagraphStyle m_style;
    bool m_rightToLeft = false;
    bool m_hasKerning = false;
    std::vector<StyleRun> m_runs;
    std::unique_ptr<QTextLayout> m_layout;
    bool m_shaped = false;
    mutable std::unique_ptr<QTextBoundaryFinder> m_lineBreaks;
};

}  // namespace platform
