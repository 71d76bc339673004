#include <Platform/Text/ParagraphLayout.h>

#include <Platform/Text/TextAttributes.h>

#include <QTextOption>

#include <unicode/ubidi.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

// Qt scales tab positions by the device's resolution against 96 dpi; layouts made on
// the 72-dpi point device therefore get them in points multiplied by this.
constexpr double kQtTabScale = 96.0 / 72.0;

// The attributes that change how glyphs look; runs are shaped apart where one changes.
const std::array<const QString*, 9> kDrawingAttributes = {
    &NSFontAttributeName,          &NSForegroundColorAttributeName, &NSKernAttributeName,
    &NSLigatureAttributeName,      &NSUnderlineStyleAttributeName,  &NSUnderlineColorAttributeName,
    &NSStrikethroughStyleAttributeName, &NSStrikethroughColorAttributeName, &NSBackgroundColorAttributeName,
};

bool sameDrawing(const ValueMap& a, const ValueMap& b)
{
    for (const QString* name : kDrawingAttributes)
        if (!(a.value(*name) == b.value(*name)))
            return false;
    return true;
}

int separatorLength(const QString& s, Range range)
{
    if (range.length == 0)
        return 0;
    const qsizetype last = qsizetype(range.max()) - 1;
    if (!AttributedString::isParagraphSeparator(s[last]))
        return 0;
    return (s[last] == u'\n' && range.length >= 2 && s[last - 1] == u'\r') ? 2 : 1;
}

// Qt aligns by the option's alignment as it stands (left is left in a right-to-left
// paragraph too); natural alignment is the paragraph's leading edge.
Qt::Alignment qtAlignment(TextAlignment alignment, bool rightToLeft)
{
    switch (alignment) {
    case NSLeftTextAlignment:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case NSRightTextAlignment:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case NSCenterTextAlignment:
        return Qt::AlignHCenter;
    case NSJustifiedTextAlignment:
        return Qt::AlignJustify;
    case NSNaturalTextAlignment:
        break;
    }
    return rightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft | Qt::AlignAbsolute;
}

QTextOption::WrapMode qtWrapMode(LineBreakMode mode)
{
    switch (mode) {
    case NSLineBreakByWordWrapping:
        return QTextOption::WrapAtWordBoundaryOrAnywhere;
    case NSLineBreakByCharWrapping:
        return QTextOption::WrapAnywhere;
    default:
        // Clipping and the truncating modes keep each paragraph on one line.
        return QTextOption::NoWrap;
    }
}

QList<QTextOption::Tab> qtTabs(const std::vector<TextTab>& stops)
{
    QList<QTextOption::Tab> tabs;
    for (const TextTab& stop : stops) {
        const double position = stop.location() * kQtTabScale;
        switch (stop.tabStopType()) {
        case NSLeftTabStopType:
            tabs.append(QTextOption::Tab(position, QTextOption::LeftTab));
            break;
        case NSRightTabStopType:
            tabs.append(QTextOption::Tab(position, QTextOption::RightTab));
            break;
        case NSCenterTabStopType:
            tabs.append(QTextOption::Tab(position, QTextOption::CenterTab));
            break;
        case NSDecimalTabStopType:
            tabs.append(QTextOption::Tab(position, QTextOption::DelimiterTab, QChar(u'.')));
            break;
        }
    }
    return tabs;
}

QFont qtFontForRun(const Font& font, const ValueMap& attributes)
{
    QFont qfont = font.qfont();
    // A ligature attribute of 0 turns ligatures off; Qt shapes without them when the
    // font has a letter spacing, and 100 % spacing changes nothing else.
    const Value ligature = attributes.value(NSLigatureAttributeName);
    if (!ligature.isNilOrNull() && ligature.toInt() == 0)
        qfont.setLetterSpacing(QFont::PercentageSpacing, 100);
    return qfont;
}

}  // namespace

const Font& ParagraphLayout::defaultFont()
{
    static const Font font = Font::userFontOfSize(Font::DefaultPointSize);
    return font;
}

ParagraphLayout::ParagraphLayout(const AttributedString& text, Range range) : m_range(range)
{
    const QString& s = text.string();
    const int length = int(range.length) - separatorLength(s, range);
    m_text = s.mid(qsizetype(range.location), length);

    // The first paragraph style found in the paragraph rules all of it, as fixing the
    // attributes would make it.
    m_style = ParagraphStyle::defaultParagraphStyle();
    for (std::uint64_t i = range.location; i < range.max();) {
        Range effective;
        const Value style = text.attribute(NSParagraphStyleAttributeName, i, &effective, range);
        if (const ParagraphStyle* found = ParagraphStyle::fromValue(style)) {
            m_style = *found;
            break;
        }
        i = effective.max();
    }

    // Runs of equal drawing attributes over the text.
    for (std::uint64_t i = range.location; i < range.location + std::uint64_t(length);) {
        Range effective;
        const ValueMap attributes = text.attributesAtIndex(i, &effective, Range(range.location, std::uint64_t(length)));
        const int start = int(i - range.location);
        const int runLength = int(effective.max() - i);
        if (!m_runs.empty() && sameDrawing(m_runs.back().attributes, attributes)) {
            m_runs.back().length += runLength;
        } else {
            StyleRun run;
            run.start = start;
            run.length = runLength;
            run.attributes = attributes;
            const Font font = Font::fromValue(attributes.value(NSFontAttributeName));
            run.font = font ? font : defaultFont();
            run.kern = attributes.value(NSKernAttributeName).toDouble();
            m_hasKerning = m_hasKerning || run.kern != 0;
            m_runs.push_back(std::move(run));
        }
        i = effective.max();
    }

    switch (m_style.baseWritingDirection) {
    case NSWritingDirectionRightToLeft:
        m_rightToLeft = true;
        break;
    case NSWritingDirectionLeftToRight:
        m_rightToLeft = false;
        break;
    case NSWritingDirectionNatural:
        m_rightToLeft = m_text.isRightToLeft();
        break;
    }

    // The layout's own font is the first character's (the separator's for an empty
    // paragraph), which sets the height of an empty line.
    Font first = defaultFont();
    if (!m_runs.empty())
        first = m_runs.front().font;
    else if (range.length > 0)
        if (const Font font = Font::fromValue(text.attribute(NSFontAttributeName, range.location)))
            first = font;
    // One run (the common case of a balloon) needs no formats: its font is the layout's.
    const bool single = m_runs.size() == 1;
    m_layout = std::make_unique<QTextLayout>(m_text, single ? qtFontForRun(first, m_runs.front().attributes) : first.qfont(),
                                             Font::pointPaintDevice());
    if (!single) {
        QList<QTextLayout::FormatRange> formats;
        formats.reserve(qsizetype(m_runs.size()));
        for (std::size_t i = 0; i < m_runs.size(); ++i) {
            const StyleRun& run = m_runs[i];
            QTextCharFormat format;
            format.setFont(qtFontForRun(run.font, run.attributes), QTextCharFormat::FontPropertiesAll);
            // Distinct runs stay distinct formats, so Qt shapes them apart.
            format.setProperty(QTextFormat::UserProperty, int(i));
            formats.append({run.start, run.length, format});
        }
        m_layout->setFormats(formats);
    }

    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(qtWrapMode(m_style.lineBreakMode));
    option.setAlignment(qtAlignment(m_style.alignment, m_rightToLeft));
    option.setTextDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setTabs(qtTabs(m_style.tabStops));
    const double interval = m_style.defaultTabInterval > 0 ? m_style.defaultTabInterval : 28.0;
    option.setTabStopDistance(interval * kQtTabScale);
    m_layout->setTextOption(option);
    // Glyphs stay shaped between layout passes and for drawing.
    m_layout->setCacheEnabled(true);
}

void ParagraphLayout::beginLineLayout()
{
    // Qt shapes again at every beginLayout; clearing the lines keeps the shaped glyphs,
    // and a new pass only breaks lines.
    if (m_shaped) {
        m_layout->clearLayout();
        return;
    }
    m_layout->beginLayout();
    m_shaped = true;
}

double ParagraphLayout::emptyLineHeight(const Font& font)
{
    QTextLayout empty(QString(), (font ? font : defaultFont()).qfont(), Font::pointPaintDevice());
    empty.beginLayout();
    QTextLine line = empty.createLine();
    line.setLeadingIncluded(true);
    empty.endLayout();
    return line.height();
}

const ParagraphLayout::StyleRun& ParagraphLayout::runAt(int position) const
{
    static const StyleRun none = [] {
        StyleRun run;
        run.font = defaultFont();
        return run;
    }();
    if (m_runs.empty())
        return none;
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                               [](int p, const StyleRun& run) { return p < run.start; });
    return it == m_runs.begin() ? m_runs.front() : *(it - 1);
}

double ParagraphLayout::kernedLength(int start, int length) const
{
    if (!m_hasKerning || length <= 0)
        return 0;
    int end = std::min(start + length, textLength());
    while (end > start && m_text[end - 1].isSpace())
        --end;
    double total = 0;
    for (int i = start; i < end; ++i) {
        if (m_text[i].isLowSurrogate())
            continue;
        total += runAt(i).kern;
    }
    return total;
}

bool ParagraphLayout::isLineBreakOpportunity(int position) const
{
    if (!m_lineBreaks)
        m_lineBreaks = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Line, m_text);
    m_lineBreaks->setPosition(position);
    return m_lineBreaks->isAtBoundary();
}

std::vector<std::uint8_t> ParagraphLayout::bidiLevels(int lineStart, int lineLength) const
{
    const std::uint8_t paragraphLevel = m_rightToLeft ? 1 : 0;
    std::vector<std::uint8_t> levels(std::size_t(std::max(0, lineLength)), paragraphLevel);
    if (lineLength <= 0 || m_text.isEmpty())
        return levels;
    UErrorCode error = U_ZERO_ERROR;
    UBiDi* paragraph = ubidi_openSized(int32_t(m_text.size()), 0, &error);
    UBiDi* line = ubidi_openSized(int32_t(m_text.size()), 0, &error);
    if (U_SUCCESS(error))
        ubidi_setPara(paragraph, reinterpret_cast<const UChar*>(m_text.utf16()), int32_t(m_text.size()),
                      UBiDiLevel(paragraphLevel), nullptr, &error);
    const int end = std::min(lineStart + lineLength, textLength());
    if (U_SUCCESS(error) && end > lineStart)
        ubidi_setLine(paragraph, lineStart, end, line, &error);
    if (U_SUCCESS(error) && end > lineStart) {
        const UBiDiLevel* lineLevels = ubidi_getLevels(line, &error);
        if (U_SUCCESS(error) && lineLevels)
            std::copy(lineLevels, lineLevels + (end - lineStart), levels.begin());
    }
    ubidi_close(line);
    ubidi_close(paragraph);
    return levels;
}

}  // namespace platform
