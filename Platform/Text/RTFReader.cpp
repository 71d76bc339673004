/*
 * Turns the bytes of an RTF document into an attributed string in one forward pass. Control words
 * are looked up in a table and change the current group state, which an opening brace saves and a
 * closing one restores. The state's destination decides where text goes: the document, the font
 * table, the colour table or nowhere. Formatting is kept beside the plain text as character runs
 * and paragraph ends, and merged at the end. Eight-bit characters wait undecoded in a buffer,
 * which must be flushed before a change of font, code page or group.
 */
#include <Platform/Text/RTFReader.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr int MaximumControlWordLength = 32;
// Ten digits give at most 9999999999, which a 64-bit parameter holds, so the digit loop needs no
// overflow check.
constexpr int MaximumNumberLength = 10;
constexpr char16_t ReplacementCharacter = 0xFFFD;

enum class Destination : std::uint8_t { Text, Skip, FontTable, ColorTable };

// What \pard resets: the paragraph formatting this reader keeps. Shared between the
// group states that have not changed it.
struct ParagraphProperties {
    TextAlignment alignment = NSNaturalTextAlignment;
    std::vector<TextTab> tabs;
};
using ParagraphRef = std::shared_ptr<const ParagraphProperties>;

// One shared object, so that paragraphs after \pard hold the same pointer and styleOf can
// recognise them by it.
const ParagraphRef& plainParagraph()
{
    static const ParagraphRef plain = std::make_shared<const ParagraphProperties>();
    return plain;
}

// The formatting that a group saves and its closing brace restores.
struct GroupState {
    Destination destination = Destination::Text;
    int font = -1;           // font table number; -1: none
    // Font size in half points: 24 is 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    std::int64_t underline = 0;
    int color = 0;           // colour table index; 0: auto
    int unicodeSkip = 1;     // \uc
    TextTabType tabType = NSLeftTabStopType;   // of the next \tx
    ParagraphRef paragraph = plainParagraph();
};

// The character formatting that decides a run's attributes.
struct CharacterKey {
    // Holds the same fields as GroupState, with the same defaults. Two keys are compared before
    // any attribute is built, which is much cheaper than comparing attribute maps.
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    std::int64_t underline = 0;
    int color = 0;
    friend bool operator==(const CharacterKey&, const CharacterKey&) = default;
};

struct FontEntry {
    QString name;
    // -1 until \fcharset is read; codePageOfCharset then answers the document's code page.
    int charset = -1;
    // Set by the semicolon that ends the name; later text in the entry is ignored.
    bool nameDone = false;
};

enum class Op : std::uint8_t {
    Par, Line, Tab, Unicode, UnicodeSkip, Font, FontSize, Bold, Italic,
    Underline, UnderlineDouble, UnderlineThick, UnderlineNone, Color, Plain, Pard,
    AlignLeft, AlignRight, AlignCenter, AlignJustified, AlignNatural,
    TabPosition, TabRight, TabCenter, TabDecimal,
    DefaultFont, CodePage, Ansi, Mac, Pc, Pca, FontCharset, Red, Green, Blue,
    FontTable, ColorTable, SkipDestination, Binary, Symbol,
};

// The symbol is read for Op::Symbol alone; it is the character that the word stands for.
struct WordInfo {
    Op op;
    char16_t symbol = 0;
};

// Case-sensitive, built at the first call. The keys are views of string literals, so they stay
// valid as long as the program runs. A word that is not listed is ignored, but the text of its
// group is still read: \fldinst is skipped here, while the text of an unlisted group such as
// \fldrslt reaches the document.
const std::unordered_map<std::string_view, WordInfo>& words()
{
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t = {
            {"par", {Op::Par}}, {"sect", {Op::Par}}, {"page", {Op::Par}}, {"row", {Op::Par}},
            {"line", {Op::Line}}, {"tab", {Op::Tab}}, {"cell", {Op::Tab}}, {"nestcell", {Op::Tab}},
            {"u", {Op::Unicode}}, {"uc", {Op::UnicodeSkip}},
            {"f", {Op::Font}}, {"fs", {Op::FontSize}}, {"b", {Op::Bold}}, {"i", {Op::Italic}},
            {"ul", {Op::Underline}}, {"uldb", {Op::UnderlineDouble}}, {"ulth", {Op::UnderlineThick}},
            {"ulnone", {Op::UnderlineNone}}, {"cf", {Op::Color}}, {"plain", {Op::Plain}}, {"pard", {Op::Pard}},
            {"ql", {Op::AlignLeft}}, {"qr", {Op::AlignRight}}, {"qc", {Op::AlignCenter}},
            {"qj", {Op::AlignJustified}}, {"qnatural", {Op::AlignNatural}},
            {"tx", {Op::TabPosition}}, {"tqr", {Op::TabRight}}, {"tqc", {Op::TabCenter}}, {"tqdec", {Op::TabDecimal}},
            {"deff", {Op::DefaultFont}}, {"ansicpg", {Op::CodePage}}, {"ansi", {Op::Ansi}}, {"mac", {Op::Mac}},
            {"pc", {Op::Pc}}, {"pca", {Op::Pca}}, {"fcharset", {Op::FontCharset}},
            {"red", {Op::Red}}, {"green", {Op::Green}}, {"blue", {Op::Blue}},
            {"fonttbl", {Op::FontTable}}, {"colortbl", {Op::ColorTable}}, {"bin", {Op::Binary}},
            {"emdash", {Op::Symbol, 0x2014}}, {"endash", {Op::Symbol, 0x2013}}, {"lquote", {Op::Symbol, 0x2018}},
            {"rquote", {Op::Symbol, 0x2019}}, {"ldblquote", {Op::Symbol, 0x201C}}, {"rdblquote", {Op::Symbol, 0x201D}},
            {"bullet", {Op::Symbol, 0x2022}}, {"emspace", {Op::Symbol, 0x2003}}, {"enspace", {Op::Symbol, 0x2002}},
            {"qmspace", {Op::Symbol, 0x2005}}, {"zwj", {Op::Symbol, 0x200D}}, {"zwnj", {Op::Symbol, 0x200C}},
            {"ltrmark", {Op::Symbol, 0x200E}}, {"rtlmark", {Op::Symbol, 0x200F}},
        };
        // Underline variants this reader draws as a single line.
        for (const char* w : {"ulw", "uld", "uldash", "uldashd", "uldashdd", "ulwave", "ulhwave", "ululdbwave", "ulthd",
                              "ulthdash", "ulldash", "ulthldash", "ulthdashd", "ulthdashdd"})
            t.emplace(w, WordInfo{Op::Underline});
        // Destinations that hold no text of the document.
        for (const char* w : {"pict", "object", "fldinst", "stylesheet", "info", "header", "headerl", "headerr", "headerf",
                              "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor",
                              "bkmkstart", "bkmkend", "themedata", "colorschememapping", "latentstyles", "listtable",
                              "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "mmathPr", "datastore", "filetbl",
                              "revtbl", "pgdsctbl", "shp", "shpinst", "nonshppict", "shppict", "comment", "txe", "xe", "tc",
                              "template", "userprops", "private", "docvar", "datafield", "objdata", "ftnsep", "ftnsepc",
                              "aftnsep", "aftnsepc", "ftncn", "aftncn", "expandedcolortbl", "panose", "falt"})
            t.emplace(w, WordInfo{Op::SkipDestination});
        return t;
    }();
    return table;
}

// Maps the \fcharset number of a font to the Windows, Mac or DOS code page its bytes are written
// in: 204 gives 1251, 128 gives 932. Other numbers leave the choice to the document.
int codePageOfCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 77: return 10000;
    case 78: case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return documentCodePage;   // 0 ANSI, 1 default, 2 symbol, unknown
    }
}

// Null when Qt knows none of the names; flushBytes then falls back to another decoder.
std::unique_ptr<QStringDecoder> decoderForCodePage(int codePage)
{
    QList<QByteArray> names;
    switch (codePage) {
    case 932: names = {"Shift_JIS"}; break;
    case 936: names = {"GBK"}; break;
    case 949: names = {"windows-949"}; break;
    case 950: names = {"Big5"}; break;
    case 10000: names = {"macintosh"}; break;
    case 437: names = {"IBM437"}; break;
    case 65001: names = {"UTF-8"}; break;
    default:
        // Spellings differ between the converters Qt may be built on, so several are tried in
        // order: 1251 gives "windows-1251", "cp1251", "ibm-1251".
        names = {"windows-" + QByteArray::number(codePage), "cp" + QByteArray::number(codePage),
                 "ibm-" + QByteArray::number(codePage)};
        break;
    }
    for (const QByteArray& name : names) {
        auto decoder = std::make_unique<QStringDecoder>(name.constData());
        if (decoder->isValid())
            return decoder;
    }
    return nullptr;
}

// ASCII letters, whatever the locale: the end of a control word depends on it.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Narrows a parsed parameter without wrapping: 9999999999 with an upper bound of 255 becomes 255.
int clampedInt(std::int64_t v, int low, int high)
{
    return v < low ? low : v > high ? high : int(v);
}

// Reads one document and is then used up, since position, text and tables are not reset. It keeps
// pointers into the caller's bytes, which must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_p(data.constData()), m_end(data.constData() + data.size()) {}

    std::optional<AttributedString> read(Error* error, QStringList* warnings)
    {
        const std::optional<AttributedString> result = parse(error);
        // The caller's list is replaced, also when parsing failed, so warnings gathered before an
        // error are not lost.
        if (warnings)
            *warnings = m_warnings;
        return result;
    }

private:
    // ---- The pass over the bytes

    std::optional<AttributedString> parse(Error* error)
    {
        // The pointer stays on the brace, so the loop itself opens the outermost group. The word
        // \rtf is not in the table and is ignored like other unknown words.
        if (m_end - m_p < 5 || std::string_view(m_p, 5) != "{\\rtf")
            return fail(error, RTFReaderNotRTFError, QStringLiteral("The data is not RTF."));
        bool closed = false;
        while (m_p < m_end && !m_stop) {
            const char c = *m_p;
            if (c == '{') {
                // Waiting bytes belong to the group that ends or is interrupted here, and must be
                // decoded with its font.
                flushBytes();
                if (int(m_stack.size()) >= RTFReader::MaximumGroupDepth)
                    return fail(error, RTFReaderNestingTooDeepError,
                                QStringLiteral("The RTF groups are nested more than %1 deep.").arg(RTFReader::MaximumGroupDepth));
                m_stack.push_back(m_state);
                m_skip = 0;
                ++m_p;
            } else if (c == '}') {
                flushBytes();
                ++m_p;
                // The stack cannot be empty here: the first byte read is an opening brace, and the
                // loop ends as soon as the last group closes.
                m_state = m_stack.back();
                m_stack.pop_back();
                // The restored font, size or colour may differ from what the last text had, so the
                // next text has to compare again.
                m_characterDirty = true;
                m_skip = 0;
                if (m_stack.empty()) {
                    closed = true;
                    break;
                }
            } else if (c == '\\') {
                if (!controlWord(error))
                    return std::nullopt;
            } else if (c == '\r' || c == '\n') {
                // Line ends in the source are layout of the file, not text. They are tested before
                // m_skip, so they do not use up a fallback character either.
                ++m_p;
            } else if (c == '\0') {
                warn(QStringLiteral("The RTF data holds a NUL byte; what follows it was not read."));
                // Leaves the loop; what was read up to here is still assembled and returned.
                break;
            } else if (m_skip > 0) {
                --m_skip;
                ++m_p;
            } else if (std::uint8_t(c) >= 0x80) {
                // Kept undecoded, because a character of a double-byte code page may be spread
                // over several bytes, written raw or as \'xx.
                m_bytes += c;
                ++m_p;
            } else if (c == '\t') {
                flushBytes();
                appendCharacter(u'\t');
                ++m_p;
            } else if (std::uint8_t(c) < 0x20) {
                ++m_p;
            } else {
                // A stretch of ASCII is the same in the code pages handled here as far as this
                // reader is concerned, so it is appended in one piece without a decoder.
                flushBytes();
                const char* start = m_p;
                while (m_p < m_end && std::uint8_t(*m_p) >= 0x20 && std::uint8_t(*m_p) < 0x80 && *m_p != '\\' && *m_p != '{' &&
                       *m_p != '}')
                    ++m_p;
                appendText(QLatin1StringView(start, m_p - start));
            }
        }
        // Bytes first, then a high surrogate still waiting; if there are bytes, appending them has
        // already settled the surrogate in front of them.
        flushBytes();
        endSurrogate();
        // m_stop is set by \bin data that runs past the end, which has given its own warning.
        if (!closed && !m_stop)
            warn(QStringLiteral("The RTF data ends inside a group."));
        if (closed) {
            // Padding after the last brace is common and passes without a warning.
            while (m_p < m_end && (*m_p == '\r' || *m_p == '\n' || *m_p == ' ' || *m_p == '\t' || *m_p == '\0'))
                ++m_p;
            if (m_p < m_end)
                warn(QStringLiteral("Data after the end of the RTF document was not read."));
        }
        return assemble();
    }

    // Sets the error and gives an empty result, so that parse can return it directly; controlWord
    // ignores the result and answers false.
    std::optional<AttributedString> fail(Error* error, qint64 code, const QString& description)
    {
        setError(error, Error(RTFReaderErrorDomain, code, {{NSLocalizedDescriptionKey, description}}));
        return std::nullopt;
    }

    void warn(const QString& warning)
    {
        // The same text is reported once, however often its cause occurs in the document.
        if (!m_warnings.contains(warning))
            m_warnings.append(warning);
    }

    // At a backslash. False after an error.
    bool controlWord(Error* error)
    {
        ++m_p;
        // A lone backslash as the last byte is dropped.
        if (m_p >= m_end)
            return true;
        const char c = *m_p;
        if (!isLetter(c))
            return controlSymbol();
        const char* start = m_p;
        while (m_p < m_end && isLetter(*m_p)) {
            // A word of 32 letters passes, the 33rd is an error.
            if (m_p - start >= MaximumControlWordLength) {
                fail(error, RTFReaderControlWordTooLongError,
                     QStringLiteral("An RTF control word is longer than %1 letters.").arg(MaximumControlWordLength));
                return false;
            }
            ++m_p;
        }
        const std::string_view name(start, std::size_t(m_p - start));
        bool hasParameter = false;
        bool negative = false;
        std::int64_t parameter = 0;
        // A minus sign belongs to the number just when a digit follows; otherwise it stays in
        // place and is read as text.
        if (m_p + 1 < m_end && *m_p == '-' && isDigit(m_p[1])) {
            negative = true;
            ++m_p;
        }
        const char* digits = m_p;
        while (m_p < m_end && isDigit(*m_p)) {
            if (m_p - digits >= MaximumNumberLength) {
                fail(error, RTFReaderNumberTooLongError,
                     QStringLiteral("An RTF number is longer than %1 digits.").arg(MaximumNumberLength));
                return false;
            }
            parameter = parameter * 10 + (*m_p - '0');
            hasParameter = true;
            ++m_p;
        }
        if (negative)
            parameter = -parameter;
        // One space ends a control word and is part of it. Further ones are text: "\b  x" gives a
        // space and an x.
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        if (name == "bin") {
            // The data is skipped whatever else goes on: it is not RTF.
            flushBytes();
            if (hasParameter && parameter > 0) {
                // Compared with the bytes left before the pointer moves, so that it cannot pass
                // m_end.
                if (parameter > m_end - m_p) {
                    warn(QStringLiteral("RTF binary data runs past the end of the data."));
                    m_stop = true;
                    m_p = m_end;
                } else {
                    m_p += parameter;
                }
            }
            return true;
        }
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        // The word may change the font or the code page, and the bytes before it belong to the old
        // one.
        flushBytes();
        handleWord(name, hasParameter, parameter);
        return true;
    }

    // Handles a backslash followed by something other than a letter. It reports no errors: a
    // malformed \' gives a warning and reading goes on.
    bool controlSymbol()
    {
        const char c = *m_p++;
        if (c == '\'') {
            const int high = m_p < m_end ? hexValue(m_p[0]) : -1;
            const int low = m_p + 1 < m_end ? hexValue(m_p[1]) : -1;
            if (high < 0 || low < 0) {
                warn(QStringLiteral("An RTF hexadecimal character is cut short."));
                // Drops a single leftover digit: of "\'4z" the 4 goes and the z is read as text.
                while (m_p < m_end && hexValue(*m_p) >= 0)
                    ++m_p;
                return true;
            }
            m_p += 2;
            // The whole \'xx is one fallback character, and is tested only after both digits are
            // consumed.
            if (m_skip > 0) {
                --m_skip;
                return true;
            }
            // "\'e9" gives 14 * 16 + 9 = 233. The byte joins its neighbours in the buffer, since
            // it may be half of a character.
            m_bytes += char(high * 16 + low);
            return true;
        }
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        flushBytes();
        switch (c) {
        case '\\': case '{': case '}': appendCharacter(char16_t(c)); break;
        case '~': appendCharacter(0x00A0); break;
        case '-': appendCharacter(0x00AD); break;
        case '_': appendCharacter(0x2011); break;
        // Skips the rest of the group and the groups inside it: they start with a copy of this
        // state, and the table words leave Skip alone.
        case '*': m_state.destination = Destination::Skip; break;
        // A backslash before a line end means \par. With "\r\n" the first byte makes the paragraph
        // and the main loop drops the second.
        case '\n': case '\r': paragraph(); break;
        default: break;
        }
        return true;
    }

    void handleWord(std::string_view name, bool hasParameter, std::int64_t parameter)
    {
        const auto found = words().find(name);
        if (found == words().end())
            return;
        const WordInfo info = found->second;
        // "\b" and "\b1" switch on, "\b0" switches off; the underline words work alike.
        const bool on = !hasParameter || parameter != 0;
        GroupState& s = m_state;
        switch (info.op) {
        case Op::Par: paragraph(); break;
        case Op::Line: appendCharacter(0x2028); break;
        case Op::Tab: appendCharacter(u'\t'); break;
        case Op::Symbol: appendCharacter(info.symbol); break;
        case Op::Unicode: unicode(hasParameter, parameter); break;
        case Op::UnicodeSkip: s.unicodeSkip = clampedInt(parameter, 0, 1 << 20); break;
        case Op::Font:
            if (s.destination == Destination::FontTable) {
                // Inside the font table \f starts the definition of a font; elsewhere it selects
                // one. A number defined again starts afresh.
                m_fontEntry = clampedInt(parameter, 0, 1 << 30);
                m_fonts[m_fontEntry] = FontEntry();
            } else {
                s.font = hasParameter ? clampedInt(parameter, 0, 1 << 30) : -1;
                m_characterDirty = true;
            }
            break;
        case Op::FontSize:
            s.halfPoints = (hasParameter && parameter > 0) ? clampedInt(parameter, 1, 32767) : 24;
            m_characterDirty = true;
            break;
        case Op::Bold: s.bold = on; m_characterDirty = true; break;
        case Op::Italic: s.italic = on; m_characterDirty = true; break;
        case Op::Underline: s.underline = on ? NSUnderlineStyleSingle : NSUnderlineStyleNone; m_characterDirty = true; break;
        case Op::UnderlineDouble: s.underline = on ? NSUnderlineStyleDouble : NSUnderlineStyleNone; m_characterDirty = true; break;
        case Op::UnderlineThick: s.underline = on ? NSUnderlineStyleThick : NSUnderlineStyleNone; m_characterDirty = true; break;
        case Op::UnderlineNone: s.underline = NSUnderlineStyleNone; m_characterDirty = true; break;
        case Op::Color: s.color = clampedInt(parameter, 0, 1 << 30); m_characterDirty = true; break;
        case Op::Plain:
            // Back to the font of \deff, or to none when the document named none.
            s.font = m_defaultFont;
            s.halfPoints = 24;
            s.bold = s.italic = false;
            s.underline = 0;
            s.color = 0;
            m_characterDirty = true;
            break;
        case Op::Pard:
            s.paragraph = plainParagraph();
            s.tabType = NSLeftTabStopType;
            break;
        case Op::AlignLeft: setAlignment(NSLeftTextAlignment); break;
        case Op::AlignRight: setAlignment(NSRightTextAlignment); break;
        case Op::AlignCenter: setAlignment(NSCenterTextAlignment); break;
        case Op::AlignJustified: setAlignment(NSJustifiedTextAlignment); break;
        case Op::AlignNatural: setAlignment(NSNaturalTextAlignment); break;
        case Op::TabRight: s.tabType = NSRightTabStopType; break;
        case Op::TabCenter: s.tabType = NSCenterTabStopType; break;
        case Op::TabDecimal: s.tabType = NSDecimalTabStopType; break;
        case Op::TabPosition:
            // Positions are in twentieths of a point: \tx1440 is a tab at 72 points. The
            // properties are shared with the states saved on the stack, so the change goes to a
            // copy.
            if (hasParameter && parameter >= 0) {
                auto changed = std::make_shared<ParagraphProperties>(*s.paragraph);
                changed->tabs.emplace_back(s.tabType, double(clampedInt(parameter, 0, 2147483647)) / 20.0);
                s.paragraph = std::move(changed);
            }
            // \tqr, \tqc and \tqdec hold for a single \tx, even one whose position was refused.
            s.tabType = NSLeftTabStopType;
            break;
        case Op::DefaultFont:
            m_defaultFont = clampedInt(parameter, 0, 1 << 30);
            // Takes effect at once where no font was chosen yet; a font already selected stays.
            if (s.font < 0) {
                s.font = m_defaultFont;
                m_characterDirty = true;
            }
            break;
        case Op::CodePage: if (hasParameter && parameter > 0) m_codePage = clampedInt(parameter, 1, 65535); break;
        case Op::Ansi: m_codePage = 1252; break;
        case Op::Mac: m_codePage = 10000; break;
        case Op::Pc: m_codePage = 437; break;
        case Op::Pca: m_codePage = 850; break;
        case Op::FontCharset:
            if (s.destination == Destination::FontTable && m_fontEntry >= 0)
                m_fonts[m_fontEntry].charset = clampedInt(parameter, 0, 255);
            break;
        // m_colorSeen tells an entry with parts, even all zero (black), from an empty one, which
        // means the automatic colour.
        case Op::Red: m_colorParts[0] = clampedInt(parameter, 0, 255); m_colorSeen = true; break;
        case Op::Green: m_colorParts[1] = clampedInt(parameter, 0, 255); m_colorSeen = true; break;
        case Op::Blue: m_colorParts[2] = clampedInt(parameter, 0, 255); m_colorSeen = true; break;
        // What a skipped group holds stays skipped, tables included.
        case Op::FontTable:
            if (s.destination != Destination::Skip) {
                s.destination = Destination::FontTable;
                // No font is being defined yet, so text before the first \f has no entry to go to.
                m_fontEntry = -1;
            }
            break;
        case Op::ColorTable:
            if (s.destination != Destination::Skip)
                s.destination = Destination::ColorTable;
            break;
        case Op::SkipDestination: s.destination = Destination::Skip; break;
        // controlWord has dealt with \bin before the table is asked.
        case Op::Binary: break;
        }
    }

    void setAlignment(TextAlignment alignment)
    {
        // Keeping the shared object when nothing changes saves a copy and lets styleOf recognise
        // the paragraph by its pointer.
        if (m_state.paragraph->alignment == alignment)
            return;
        auto changed = std::make_shared<ParagraphProperties>(*m_state.paragraph);
        changed->alignment = alignment;
        m_state.paragraph = std::move(changed);
    }

    // ---- Characters

    void unicode(bool hasParameter, std::int64_t parameter)
    {
        // Set before the checks, so that the fallback is dropped even when the number is missing
        // or out of range.
        m_skip = m_state.unicodeSkip;
        if (!hasParameter)
            return;
        if (parameter < -32768 || parameter > 65535) {
            appendCharacter(ReplacementCharacter);
            return;
        }
        const char16_t unit = char16_t(parameter < 0 ? parameter + 65536 : parameter);
        if (QChar::isHighSurrogate(unit)) {
            // A high half still waiting has lost its partner and becomes U+FFFD before the new one
            // takes its place.
            endSurrogate();
            m_highSurrogate = unit;
            return;
        }
        if (QChar::isLowSurrogate(unit)) {
            if (m_highSurrogate) {
                const char16_t pair[2] = {m_highSurrogate, unit};
                // Cleared before the pair is appended: appendText calls endSurrogate, which would
                // otherwise put a U+FFFD in front of it.
                m_highSurrogate = 0;
                appendText(QStringView(pair, 2));
            } else {
                appendCharacter(ReplacementCharacter);
            }
            return;
        }
        appendCharacter(unit);
    }

    // A high surrogate not followed by its low half stands for U+FFFD.
    void endSurrogate()
    {
        if (!m_highSurrogate)
            return;
        // Cleared first, since appendText calls this method again.
        m_highSurrogate = 0;
        const char16_t replacement = ReplacementCharacter;
        appendText(QStringView(&replacement, 1));
    }

    // Decodes the waiting bytes and appends them under the current state, so it has to run before
    // that state changes.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = std::move(m_bytes);
        m_bytes.clear();
        int codePage = m_codePage;
        // Document text follows the charset of its font. Font names and text without a known font
        // use the document's code page.
        if (m_state.destination == Destination::Text && m_state.font >= 0) {
            const auto entry = m_fonts.constFind(m_state.font);
            if (entry != m_fonts.constEnd())
                codePage = codePageOfCharset(entry->charset, m_codePage);
        }
        QStringDecoder* decoder = this->decoder(codePage);
        // Windows-1252 stands in for a code page without a decoder, and Latin-1 for 1252 itself,
        // so bytes still give some text.
        if (!decoder)
            decoder = this->decoder(1252);
        if (!decoder) {
            appendText(QString::fromLatin1(bytes));
            return;
        }
        // Decoders are reused; an incomplete character at the end of earlier bytes must not run
        // into these.
        decoder->resetState();
        const QString text = decoder->decode(bytes);
        // In a font name a decoded ";" is part of the name, not its end.
        if (m_state.destination == Destination::FontTable)
            appendFontName(text, false);
        else
            appendText(text);
    }

    QStringDecoder* decoder(int codePage)
    {
        auto found = m_decoders.find(codePage);
        if (found == m_decoders.end())
            found = m_decoders.emplace(codePage, decoderForCodePage(codePage)).first;
        return found->second.get();
    }

    void appendCharacter(char16_t c)
    {
        appendText(QStringView(&c, 1));
    }

    void appendText(QLatin1StringView text)
    {
        // The short way for ASCII in document text. It does not look for paragraph separators, so
        // callers must not pass any; with a surrogate waiting, the general way is taken.
        if (m_state.destination == Destination::Text && !m_highSurrogate) {
            updateCharacterRun();
            m_text.append(text);
            m_lastParagraph = m_state.paragraph;
            return;
        }
        appendText(QString(text));
    }

    // Sends text to the destination of the current group. In document text it also settles a
    // waiting surrogate and splits at paragraph separators.
    void appendText(QStringView text)
    {
        if (text.isEmpty())
            return;
        switch (m_state.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            appendFontName(text, true);
            return;
        case Destination::ColorTable:
            // Each semicolon closes an entry and other characters are ignored:
            // "\red255\green128\blue0;" stores 0xFF8000. A table that begins with a bare semicolon
            // gets an empty entry 0.
            for (const QChar c : text) {
                if (c == u';') {
                    m_colors.push_back(m_colorSeen ? std::optional<std::uint32_t>((std::uint32_t(m_colorParts[0]) << 16) |
                                                                                  (std::uint32_t(m_colorParts[1]) << 8) |
                                                                                  std::uint32_t(m_colorParts[2]))
                                                   : std::nullopt);
                    // Reset so that a part left out of the next entry counts as 0.
                    m_colorParts[0] = m_colorParts[1] = m_colorParts[2] = 0;
                    m_colorSeen = false;
                }
            }
            return;
        case Destination::Text:
            break;
        }
        // Comes before the new text, so that the U+FFFD of an unpaired half stands where the half
        // was.
        endSurrogate();
        // A paragraph separator that comes as a character (\'0d, \u8233 ...) ends its
        // paragraph as \par does.
        qsizetype from = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (AttributedString::isParagraphSeparator(text[i])) {
                appendPlain(text.mid(from, i - from));
                paragraph();
                from = i + 1;
            }
        }
        appendPlain(text.mid(from));
    }

    // Appends text that holds no separator to split at. The run is updated first, because a new
    // run starts at the length the text has before the append.
    void appendPlain(QStringView text)
    {
        if (text.isEmpty())
            return;
        updateCharacterRun();
        m_text.append(text);
        // Remembered for a last paragraph that no \par ends.
        m_lastParagraph = m_state.paragraph;
    }

    // A name can arrive in several pieces, literal and decoded, and is put together here. It is
    // cut at 256 characters; `semicolonEnds` is false for decoded text.
    void appendFontName(QStringView text, bool semicolonEnds)
    {
        if (m_fontEntry < 0)
            return;
        FontEntry& entry = m_fonts[m_fontEntry];
        for (const QChar c : text) {
            if (entry.nameDone)
                break;
            if (c == u';' && semicolonEnds) {
                entry.name = entry.name.trimmed();
                entry.nameDone = true;
            } else if (entry.name.size() < 256) {
                entry.name += c;
            }
        }
    }

    // Ends the current paragraph with a newline, whichever word or character caused it. The style
    // is taken here, so the alignment and tabs in force at the end apply to the whole paragraph.
    void paragraph()
    {
        if (m_state.destination != Destination::Text)
            return;
        endSurrogate();
        // Goes through appendPlain, which does not split; the end recorded next therefore includes
        // the separator.
        appendPlain(u"\n");
        m_paragraphs.push_back({std::uint64_t(m_text.size()), styleOf(m_state.paragraph)});
    }

    // ---- Attributes

    void updateCharacterRun()
    {
        // m_characterDirty spares the comparison while no formatting word or closing brace has
        // come since the last text.
        if (!m_characterDirty && !m_runs.empty())
            return;
        m_characterDirty = false;
        const CharacterKey key{m_state.font, m_state.halfPoints, m_state.bold, m_state.italic, m_state.underline, m_state.color};
        // Formatting that was changed and changed back before any text continues the same run.
        if (!m_runs.empty() && key == m_lastKey)
            return;
        m_lastKey = key;
        ValueMap attributes = attributesOf(key);
        const std::uint64_t here = std::uint64_t(m_text.size());
        if (!m_runs.empty() && m_runs.back().start == here) {
            m_runs.back().attributes = std::move(attributes);
            if (m_runs.size() > 1 && m_runs[m_runs.size() - 2].attributes == m_runs.back().attributes)
                m_runs.pop_back();
        } else if (m_runs.empty() || !(m_runs.back().attributes == attributes)) {
            m_runs.push_back({here, std::move(attributes)});
        }
    }

    // Fonts and colours are looked up when text is appended, so the tables have to come before the
    // text that uses them.
    ValueMap attributesOf(const CharacterKey& key)
    {
        ValueMap attributes;
        const Value font = fontOf(key);
        if (!font.isNil())
            attributes.insert(NSFontAttributeName, font);
        if (key.underline != 0)
            attributes.insert(NSUnderlineStyleAttributeName, Value(key.underline));
        // Colour 0, a number outside the table and an empty entry leave the attribute out.
        if (key.color > 0 && std::size_t(key.color) < m_colors.size() && m_colors[std::size_t(key.color)]) {
            // 0xFF8000 is taken apart into 255, 128 and 0, each divided by 255.
            const std::uint32_t rgb = *m_colors[std::size_t(key.color)];
            attributes.insert(NSForegroundColorAttributeName,
                              Color::colorWithCalibratedRed(double(rgb >> 16) / 255.0, double((rgb >> 8) & 0xFF) / 255.0,
                                                            double(rgb & 0xFF) / 255.0)
                                  .toValue());
        }
        return attributes;
    }

    // Nil when no font is selected or the table lacks its number; the run then has no font
    // attribute.
    Value fontOf(const CharacterKey& key)
    {
        if (key.font < 0)
            return Value();
        const auto entry = m_fonts.constFind(key.font);
        if (entry == m_fonts.constEnd())
            return Value();
        // Font number in the upper half; size and traits below it. Size at most 32767, shifted by
        // two, stays clear of the font number: bold at 24 half points gives 96 + 2 = 98 in the
        // lower half.
        const std::uint64_t cacheKey = (std::uint64_t(std::uint32_t(key.font)) << 32) | (std::uint64_t(key.halfPoints) << 2) |
                                       (key.bold ? 2u : 0u) | (key.italic ? 1u : 0u);
        const auto cached = m_fontCache.constFind(cacheKey);
        if (cached != m_fontCache.constEnd())
            return *cached;
        const double size = key.halfPoints / 2.0;
        FontManager& manager = FontManager::sharedFontManager();
        Font font;
        // The name may be that of one font or of a family, and is tried in that order.
        if (!entry->name.isEmpty()) {
            font = Font::fontWithName(entry->name, size);
            if (font.isNull())
                font = manager.fontWithFamily(entry->name, 0, NormalFontWeight, size);
        }
        if (font.isNull()) {
            // A family that is not installed: the user font's family stands in, with the
            // size and traits asked for.
            font = Font::userFontOfSize(size);
        }
        // Converted just when the trait is missing, since a font found by name may already be bold
        // or italic.
        if (!font.isNull() && key.bold && !(font.traits() & BoldFontMask))
            font = manager.convertFontToHaveTrait(font, BoldFontMask);
        if (!font.isNull() && key.italic && !(font.traits() & ItalicFontMask))
            font = manager.convertFontToHaveTrait(font, ItalicFontMask);
        const Value value = font.isNull() ? Value() : font.toValue();
        // A nil result is cached as well, so a failed search is not repeated for each run.
        m_fontCache.insert(cacheKey, value);
        return value;
    }

    Value styleOf(const ParagraphRef& paragraph)
    {
        // A cache of one entry, compared by pointer. m_styledParagraph keeps the object alive, so
        // its address cannot be reused by different properties.
        if (paragraph == m_styledParagraph)
            return m_styleValue;
        m_styledParagraph = paragraph;
        // Plain paragraphs get no style attribute at all.
        if (paragraph->alignment == NSNaturalTextAlignment && paragraph->tabs.empty()) {
            m_styleValue = Value();
        } else {
            ParagraphStyle style;
            style.alignment = paragraph->alignment;
            // Replaces the default stops, also with an empty list: a centred paragraph without \tx
            // has no tab stops of its own.
            style.tabStops = paragraph->tabs;
            m_styleValue = style.toValue();
        }
        return m_styleValue;
    }

    // Walks the runs and the paragraphs side by side and sets attributes on each stretch where
    // both stay the same. Runs starting at 0 and 1 with paragraphs ending at 3 and 5 give the
    // ranges 0-1, 1-3 and 3-5.
    AttributedString assemble()
    {
        const std::uint64_t length = std::uint64_t(m_text.size());
        // Text after the last separator becomes a paragraph too. The last end then equals the
        // length, which keeps the search for the current paragraph inside the list.
        if (m_paragraphs.empty() || m_paragraphs.back().end < length)
            m_paragraphs.push_back({length, styleOf(m_lastParagraph ? m_lastParagraph : plainParagraph())});
        AttributedString result(m_text);
        std::size_t run = 0;
        std::size_t paragraph = 0;
        std::uint64_t position = 0;
        while (position < length) {
            while (run + 1 < m_runs.size() && m_runs[run + 1].start <= position)
                ++run;
            while (m_paragraphs[paragraph].end <= position)
                ++paragraph;
            // A run has no stored end: it reaches to the start of the next one, or to the end of
            // the text.
            const std::uint64_t runEnd = run + 1 < m_runs.size() ? m_runs[run + 1].start : length;
            const std::uint64_t end = std::min(runEnd, m_paragraphs[paragraph].end);
            ValueMap attributes = m_runs.empty() ? ValueMap() : m_runs[run].attributes;
            const Value& style = m_paragraphs[paragraph].style;
            if (!style.isNil())
                attributes.insert(NSParagraphStyleAttributeName, style);
            if (!attributes.isEmpty())
                result.setAttributes(attributes, Range(position, end - position));
            position = end;
        }
        return result;
    }

    // Kept in order of start; the first run begins with the first character.
    struct CharacterRun {
        std::uint64_t start;
        ValueMap attributes;
    };
    // `end` is one past the separator; a paragraph starts where the one before it ends.
    struct Paragraph {
        std::uint64_t end;
        Value style;
    };

    const char* m_p;
    const char* m_end;
    bool m_stop = false;
    // States of the enclosing groups; its size is the nesting depth.
    std::vector<GroupState> m_stack;
    GroupState m_state;
    int m_skip = 0;                 // fallback characters of a \u still to skip
    char16_t m_highSurrogate = 0;   // waiting for its low half
    QByteArray m_bytes;             // 8-bit characters waiting to be decoded
    // Used until the document names its own code page.
    int m_codePage = 1252;
    int m_defaultFont = -1;
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;

    QHash<int, FontEntry> m_fonts;
    // The font being defined, or -1 outside an entry.
    int m_fontEntry = -1;
    // Indexed by colour number; an empty entry is the automatic colour.
    std::vector<std::optional<std::uint32_t>> m_colors;
    int m_colorParts[3] = {0, 0, 0};
    bool m_colorSeen = false;

    QString m_text;
    std::vector<CharacterRun> m_runs;
    bool m_characterDirty = true;
    CharacterKey m_lastKey;
    QHash<std::uint64_t, Value> m_fontCache;
    std::vector<Paragraph> m_paragraphs;
    ParagraphRef m_lastParagraph;
    // With m_styleValue, the last answer of styleOf.
    ParagraphRef m_styledParagraph;
    Value m_styleValue;
    QStringList m_warnings;
};

}  // namespace

std::optional<AttributedString> RTFReader::attributedStringWithRTF(const QByteArray& data, Error* error, QStringList* warnings)
{
    // Each call has its own Reader, so no tables, decoders or warnings carry over from one
    // document to the next.
    return Reader(data).read(error, warnings);
}

}  // namespace platform
