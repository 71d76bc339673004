/*
 * Turns an attributed string, or a range of one, into a complete RTF document made of ASCII bytes.
 * A first pass cuts the string into attribute runs and numbers their fonts and colours; the tables
 * are then written from those lists, and the body refers to the entries by index. The body goes
 * paragraph by paragraph and, inside each, run by run, putting out a control word only where the
 * formatting differs from what was last set. That last state, the run cursor and the flag for an
 * owed space are shared by the writing methods, so the text has to be handled strictly front to
 * back.
 */
#include <Platform/Text/RTFWriter.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextColorReader.h>

#include <QHash>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

namespace {

// The character formatting RTF holds, as the writer last set it.
struct CharacterState {
    int font = -1;         // font table index; -1: no font
    // 24 half-points is 12 points, the size RTF assumes until \fs says otherwise, so text at that
    // size needs no \fs at the start or after \plain.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    std::int64_t underline = 0;
    int color = 0;         // colour table index; 0: auto
};

// \fs counts half-points: 12 points gives 24, and 10.25 gives 20.5, which rounds to 21. The result
// is held between 1 and 32767, so a tiny or negative size still gives 1.
int halfPointsOf(double pointSize)
{
    const double half = std::round(pointSize * 2);
    return half < 1 ? 1 : half > 32767 ? 32767 : int(half);
}

// A twip is a twentieth of a point, so a tab at 72 points becomes 1440. Negative positions become
// 0, and the upper limit is tested while still a double, before the conversion to int could
// overflow.
int twipsOf(double points)
{
    const double twips = std::round(points * 20);
    return twips < 0 ? 0 : twips > 2147483647.0 ? 2147483647 : int(twips);
}

std::uint32_t packedRGB(const RGBAColor& color)
{
    const auto channel = [](double c) {
        // NaN is replaced first because std::clamp would let it through, and converting it to an
        // integer is undefined. A component of 0.5 gives 127.5, which rounds to 128.
        const double v = std::round(std::clamp(std::isnan(c) ? 0.0 : c, 0.0, 1.0) * 255);
        return std::uint32_t(v);
    };
    // Red sits in the high byte: components 1, 0.5, 0 pack to 0xFF8000. Only r, g and b enter the
    // key, so colours that differ in nothing else share one table entry.
    return (channel(color.r) << 16) | (channel(color.g) << 8) | channel(color.b);
}

// AttributedString::isParagraphSeparator, in line: it is asked for every character.
inline bool isParagraphEnd(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2029;
}

// Good for one write() only: the runs, the tables and the output pile up in the members, and the
// run cursor is never set back.
class Writer {
public:
    explicit Writer(const AttributedString& string) : m_string(string) {}

    QByteArray write()
    {
        // Has to come first, since it fills the font and colour lists that the tables are written
        // from and the indexes that the body uses.
        collectRuns();
        // Only a starting size to save reallocations: 8000 characters reserve 8000 + 1000 + 256 =
        // 9256 bytes, and the buffer still grows if the control words need more.
        m_out.reserve(std::size_t(m_string.length() + m_string.length() / 8 + 256));
        m_out += "{\\rtf1\\ansi\\ansicpg1252\\uc1\n";
        writeFontTable();
        writeColorTable();
        writeBody();
        m_out += "}";
        return QByteArray(m_out.data(), qsizetype(m_out.size()));
    }

private:
    // One attribute run, with what the writer needs of it.
    struct Run {
        std::uint64_t end;
        CharacterState state;
        Value paragraphStyle;
    };

    // The runs in order, and every font and colour in the order of first use. Runs
    // whose attribute map is shared are worked out once.
    void collectRuns()
    {
        const std::uint64_t length = m_string.length();
        std::uint64_t i = 0;
        ValueMap last;
        CharacterState lastState;
        Value lastStyle;
        bool first = true;
        while (i < length) {
            Range run;
            const ValueMap attributes = m_string.attributesAtIndex(i, &run);
            if (first || !attributes.isSharedWith(last)) {
                lastState = stateOf(attributes);
                lastStyle = attributes.value(NSParagraphStyleAttributeName);
                last = attributes;
                first = false;
            }
            m_runs.push_back({run.max(), lastState, lastStyle});
            i = run.max();
        }
    }

    // Besides returning the state, this adds a font or colour not met before to the tables. Fonts
    // are keyed by name alone, so two sizes of one font share an entry and differ only in \fs.
    CharacterState stateOf(const ValueMap& attributes)
    {
        CharacterState state;
        const Font font = Font::fromValue(attributes.value(NSFontAttributeName));
        if (!font.isNull()) {
            const QString name = font.fontName();
            auto found = m_fontIndexes.constFind(name);
            if (found == m_fontIndexes.constEnd()) {
                found = m_fontIndexes.insert(name, int(m_fonts.size()));
                m_fonts.push_back(name);
            }
            state.font = *found;
            state.halfPoints = halfPointsOf(font.pointSize());
            state.bold = (font.traits() & BoldFontMask) != 0;
            state.italic = (font.traits() & ItalicFontMask) != 0;
        }
        // Underline styles RTF cannot tell apart from a single line are written as one.
        const std::int64_t underline = attributes.value(NSUnderlineStyleAttributeName).toInt64();
        state.underline = (underline == 0 || underline == NSUnderlineStyleThick || underline == NSUnderlineStyleDouble)
                              ? underline
                              : std::int64_t(NSUnderlineStyleSingle);
        const Value color = attributes.value(NSForegroundColorAttributeName);
        if (isTextColor(color)) {
            const std::uint32_t rgb = packedRGB(textColorFromValue(color, RGBAColor::black()));
            auto found = m_colorIndexes.constFind(rgb);
            if (found == m_colorIndexes.constEnd()) {
                // Indexes start at 1 because entry 0 is the automatic colour. The first colour
                // found gets 1 and is stored at position 0 of m_colors.
                found = m_colorIndexes.insert(rgb, int(m_colors.size()) + 1);
                m_colors.push_back(rgb);
            }
            state.color = *found;
        }
        return state;
    }

    // The run at the index; the string is written front to back.
    const Run& runAt(std::uint64_t index)
    {
        // The cursor only moves forward, so callers must ask for indexes that never decrease and
        // lie below the string's length; past the last run the loop would have nothing to stop it.
        while (m_runs[m_run].end <= index)
            ++m_run;
        return m_runs[m_run];
    }

    void writeFontTable()
    {
        m_out += "{\\fonttbl";
        for (std::size_t i = 0; i < m_fonts.size(); ++i) {
            m_out += "{\\f";
            m_out += std::to_string(i);
            m_out += "\\fnil\\fcharset0 ";
            // The space that ends \fcharset0 is already in the literal, so the name must not get
            // another one in front.
            m_pendingDelimiter = false;
            // A ";" ends the name, so one inside it is written as a hexadecimal byte.
            for (const QChar c : m_fonts[i]) {
                if (c == u';')
                    m_out += "\\'3b";
                else
                    writeCharacter(c.unicode());
            }
            m_out += ";}";
        }
        m_out += "}\n";
    }

    void writeColorTable()
    {
        // The lone ";" closes an empty entry 0, the automatic colour, which puts the first real
        // colour at index 1.
        m_out += "{\\colortbl;";
        for (const std::uint32_t rgb : m_colors) {
            m_out += "\\red";
            m_out += std::to_string(rgb >> 16);
            m_out += "\\green";
            m_out += std::to_string((rgb >> 8) & 0xFF);
            m_out += "\\blue";
            m_out += std::to_string(rgb & 0xFF);
            m_out += ';';
        }
        m_out += "}\n";
    }

    void writeBody()
    {
        const QChar* characters = m_string.string().constData();
        const std::uint64_t length = m_string.length();
        bool firstParagraph = true;
        Value lastStyle;
        std::uint64_t start = 0;
        while (start < length) {
            std::uint64_t end = start;
            while (end < length && !isParagraphEnd(characters[end].unicode()))
                ++end;
            std::uint64_t separatorLength = 0;
            // A CR followed by LF counts as one separator, so "a\r\nb" gives a single \par rather
            // than an extra empty paragraph.
            if (end < length)
                separatorLength = (characters[end] == u'\r' && end + 1 < length && characters[end + 1] == u'\n') ? 2 : 1;
            // The run at the paragraph's first character decides the style for the whole
            // paragraph; a different style starting further in is not looked at. For an empty
            // paragraph, that character is the separator itself.
            const Value& style = runAt(start).paragraphStyle;
            if (firstParagraph || !(style == lastStyle)) {
                writeParagraphStyle(style);
                lastStyle = style;
                firstParagraph = false;
            }
            writeRuns(characters, start, end);
            if (separatorLength > 0) {
                // The paragraph mark carries character formatting of its own, so the separator's
                // state is set before \par. This is also what gives an empty paragraph its font
                // and size.
                setCharacterState(runAt(end).state);
                word("par");
                m_out += '\n';
                // The line break just written already ends \par, and readers ignore it as text, so
                // no space is owed.
                m_pendingDelimiter = false;
            }
            start = end + separatorLength;
        }
    }

    void writeParagraphStyle(const Value& value)
    {
        // \pard clears the earlier paragraph's tabs and alignment, which would otherwise carry
        // over. Without a style, nothing more is needed.
        word("pard");
        const ParagraphStyle* style = ParagraphStyle::fromValue(value);
        if (!style)
            return;
        for (const TextTab& tab : style->tabStops) {
            switch (tab.tabStopType()) {
            case NSRightTabStopType: word("tqr"); break;
            case NSCenterTabStopType: word("tqc"); break;
            case NSDecimalTabStopType: word("tqdec"); break;
            case NSLeftTabStopType: break;
            }
            // The kind word applies to the next \tx, so it has to come before the position. A \tx
            // with no kind word is a left tab.
            word("tx", twipsOf(tab.location()));
        }
        switch (style->alignment) {
        case NSLeftTextAlignment: word("ql"); break;
        case NSRightTextAlignment: word("qr"); break;
        case NSCenterTextAlignment: word("qc"); break;
        case NSJustifiedTextAlignment: word("qj"); break;
        case NSNaturalTextAlignment: break;
        }
    }

    void writeRuns(const QChar* characters, std::uint64_t start, std::uint64_t end)
    {
        std::uint64_t i = start;
        while (i < end) {
            const Run& run = runAt(i);
            setCharacterState(run.state);
            // A run may reach past this paragraph, so it is cut at the paragraph's end; the next
            // paragraph picks up the same run again.
            const std::uint64_t runEnd = std::min<std::uint64_t>(run.end, end);
            while (i < runEnd) {
                if (!isPlain(characters[i].unicode())) {
                    writeCharacter(characters[i].unicode());
                    ++i;
                    continue;
                }
                // Plain ASCII goes out as it stands, a span at a time.
                std::uint64_t spanEnd = i + 1;
                while (spanEnd < runEnd && isPlain(characters[spanEnd].unicode()))
                    ++spanEnd;
                if (m_pendingDelimiter) {
                    m_out += ' ';
                    m_pendingDelimiter = false;
                }
                for (; i < spanEnd; ++i)
                    m_out += char(characters[i].unicode());
            }
        }
    }

    static bool isPlain(char16_t c)
    {
        return c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}';
    }

    void setCharacterState(const CharacterState& want)
    {
        // RTF has no "no font": \plain goes back to the document's default font, which
        // this writer never names.
        if (want.font < 0 && m_state.font >= 0) {
            word("plain");
            // \plain resets size, bold, italic, underline and colour along with the font, so the
            // record goes back to the defaults too. The comparisons below then write again
            // whatever is still wanted: a red run without a font, after one with a font, gives
            // \plain\cf1.
            m_state = CharacterState();
        }
        if (want.font != m_state.font)
            word("f", want.font);
        if (want.halfPoints != m_state.halfPoints)
            word("fs", want.halfPoints);
        if (want.bold != m_state.bold)
            want.bold ? word("b") : word("b", 0);
        if (want.italic != m_state.italic)
            want.italic ? word("i") : word("i", 0);
        if (want.underline != m_state.underline) {
            switch (want.underline) {
            case 0: word("ulnone"); break;
            case NSUnderlineStyleThick: word("ulth"); break;
            case NSUnderlineStyleDouble: word("uldb"); break;
            default: word("ul"); break;
            }
        }
        if (want.color != m_state.color)
            word("cf", want.color);
        m_state = want;
    }

    void word(const char* name)
    {
        m_out += '\\';
        m_out += name;
        // The space is only owed, not written, because another control word ends this one by its
        // backslash. Before plain text it is needed: \b and "Hi" must give "\b Hi", as "\bHi"
        // would read as a different word.
        m_pendingDelimiter = true;
    }

    void word(const char* name, int parameter)
    {
        m_out += '\\';
        m_out += name;
        m_out += std::to_string(parameter);
        // Here the space also keeps digits apart: \fs24 followed by the text "5" would otherwise
        // read as \fs245.
        m_pendingDelimiter = true;
    }

    void writeCharacter(char16_t c)
    {
        if (c == u'\t') {
            word("tab");
            return;
        }
        if (c == 0x2028) {
            word("line");
            return;
        }
        if (c >= 0x20 && c < 0x7F) {
            if (m_pendingDelimiter) {
                m_out += ' ';
                m_pendingDelimiter = false;
            }
            if (c == u'\\' || c == u'{' || c == u'}')
                m_out += '\\';
            m_out += char(c);
            return;
        }
        // Everything else as a signed 16-bit \u with the one-byte fallback "?".
        m_out += "\\u";
        m_out += std::to_string(int(std::int16_t(c)));
        m_out += '?';
        // The "?" has ended the control word, so a space here would show up as text.
        m_pendingDelimiter = false;
    }

    // Held by reference, so the string must outlive the Writer.
    const AttributedString& m_string;
    std::string m_out;
    bool m_pendingDelimiter = false;
    CharacterState m_state;
    std::vector<Run> m_runs;
    std::size_t m_run = 0;
    std::vector<QString> m_fonts;
    QHash<QString, int> m_fontIndexes;
    std::vector<std::uint32_t> m_colors;
    QHash<std::uint32_t, int> m_colorIndexes;
};

}  // namespace

QByteArray RTFWriter::RTFFromAttributedString(const AttributedString& string)
{
    return Writer(string).write();
}

QByteArray RTFWriter::RTFFromRange(const AttributedString& string, Range range)
{
    // The temporary substring lives until the end of this full expression, so the Writer's
    // reference to it holds throughout write(). Splitting the statement would need a named copy of
    // the substring.
    return Writer(string.attributedSubstringFromRange(range)).write();
}

}  // namespace platform
