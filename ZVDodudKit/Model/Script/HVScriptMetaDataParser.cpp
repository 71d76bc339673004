/*
 * Turns the script text into an ordered list of stanzas and a list of page starts. A parse walks
 * the text by _index: cookStanza reads a line, classifies it, joins the lines that belong to it
 * and leaves _index at the next start, then keep decides whether the result enters the list. While
 * lines are read, _readExtent notes how far the decision looked, and that record lets
 * dirtyFromLocation find the first stanza an edit can change. What it takes off waits in the aside
 * lists until parseFromLocation moves it back with takeOver or drops it. Set the text and the
 * keyword tables before parsing, because the lookups answer from the lists the last parse left.
 */
#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>

#include <ZVDodudKit/Model/Script/BalloonMetaDataTag.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVNotificationCategory.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <algorithm>
#include <charconv>
#include <cstring>

using platform::Range;

namespace {

constexpr std::uint64_t NotFound = HVScriptStanza::NotFound;

// The platform's newline set: line feed to carriage return, next line, line and
// paragraph separators.
inline bool isNewline(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Blanks and tabs: the tab and the space separators (Zs).
inline bool isWhiteSpace(QChar c)
{
    // Below 0x80 only the blank and the tab count, so the Unicode category is looked up for other
    // characters alone. The no-break space (0xA0) is a space separator and counts too.
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'\t')
        return true;
    return u >= 0x80 && c.category() == QChar::Separator_Space;
}

// The full-width form counts as well, so a script typed with East Asian punctuation splits the
// same way. The parentheses and the slash below follow the same rule.
inline bool isColon(char16_t c)
{
    return c == u':' || c == 0xFF1A;
}

inline bool isOpeningParenthesis(char16_t c)
{
    return c == u'(' || c == 0xFF08;
}

inline bool isClosingParenthesis(char16_t c)
{
    return c == u')' || c == 0xFF09;
}

inline bool isDelimiter(char16_t c)
{
    return isColon(c) || isOpeningParenthesis(c) || isClosingParenthesis(c) || c == u'/' || c == 0xFF0F;
}

// A period directly followed by a decimal digit.
inline bool isDecimalPoint(QStringView line, qsizetype i)
{
    // "2.5" holds a decimal point, while the period in "Panel 2." or "2. 5" ends a sentence.
    return line[i] == u'.' && i + 1 < line.size() && line[i + 1].isDigit();
}

// The position of the first period of the line that is no decimal point, or -1.
qsizetype firstSentenceEnd(QStringView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'.' && !isDecimalPoint(line, i))
            return i;
    }
    return -1;
}

// `leading` receives the number of characters cut at the front, which callers add to turn the
// result's start into a position in the script. A string of blanks gives an empty result with
// `leading` equal to its whole length.
QStringView trimmedWhiteSpace(QStringView s, qsizetype* leading = nullptr)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isWhiteSpace(s[begin]))
        ++begin;
    while (end > begin && isWhiteSpace(s[end - 1]))
        --end;
    if (leading)
        *leading = begin;
    return s.mid(begin, end - begin);
}

// Each delimiter becomes exactly one blank, so the length does not change. "MARY (whispering):"
// splits into the words "MARY" and "whispering" afterwards.
QString withDelimitersAsBlanks(QStringView s)
{
    QString result = s.toString();
    for (QChar& c : result) {
        if (isDelimiter(c.unicode()))
            c = u' ';
    }
    return result;
}

// Whether the word begins with a decimal number that is not zero in single precision,
// as the platform's strings read their float value (sign, digits, fraction, exponent;
// no "inf" or "nan", so that a speaker called Nancy stays a speaker).
bool hasNonZeroFloatValue(QStringView word)
{
    char buffer[64];
    int length = 0;
    qsizetype i = 0;
    const qsizetype n = word.size();
    if (i < n && (word[i] == u'+' || word[i] == u'-'))
        ++i;   // the sign does not make a number zero
    bool digits = false;
    bool negativeExponent = false;
    auto take = [&](char16_t c) {
        // Digits beyond the buffer are dropped. The conversion gets an end pointer, so the buffer
        // needs no terminator.
        if (length < int(sizeof buffer) - 1)
            buffer[length++] = char(c);
    };
    for (; i < n && word[i] >= u'0' && word[i] <= u'9'; ++i, digits = true)
        take(word[i].unicode());
    if (i < n && word[i] == u'.') {
        take(u'.');
        for (++i; i < n && word[i] >= u'0' && word[i] <= u'9'; ++i, digits = true)
            take(word[i].unicode());
    }
    // A word such as "." or "e5" has no digit before an exponent and stays an ordinary word.
    if (!digits)
        return false;
    // The exponent is taken only when a digit follows it, so "3e" reads as 3. Whatever comes after
    // the number is ignored: "3RD" also counts as a number.
    if (i + 1 < n && (word[i] == u'e' || word[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (word[j] == u'+' || word[j] == u'-'))
            ++j;
        if (j < n && word[j] >= u'0' && word[j] <= u'9') {
            take(u'e');
            negativeExponent = word[i + 1] == u'-';
            if (negativeExponent)
                take(u'-');
            for (; j < n && word[j] >= u'0' && word[j] <= u'9'; ++j)
                take(word[j].unicode());
        }
    }
    double value = 0;
    const std::from_chars_result result = std::from_chars(buffer, buffer + length, value);
    // "1e400" does not fit a double and counts as non-zero, while "1e-400" counts as zero. The
    // sign of the exponent tells the two apart, since the error code is the same for both.
    if (result.ec == std::errc::result_out_of_range)
        return !negativeExponent;   // infinite, or so small that it is zero
    // The narrowing matters: "1e-50" is a valid double but becomes zero as a float.
    return float(value) != 0.0f;
}

// Only the two ends are cut: "3," gives "3" and "-5" gives "5", but "3/4" stays whole.
QString trimmedPunctuation(const QString& word)
{
    qsizetype begin = 0;
    qsizetype end = word.size();
    while (begin < end && word[begin].isPunct())
        ++begin;
    while (end > begin && word[end - 1].isPunct())
        --end;
    return word.mid(begin, end - begin);
}

// The letter is required because "12 - 3" also equals its own upper case. Letters of a script
// without case are unchanged by toUpper, so a line made of them passes as capitals.
bool isUpperCaseWithLetter(QStringView line)
{
    bool letter = false;
    for (QChar c : line) {
        if (c.isLetter()) {
            letter = true;
            break;
        }
    }
    return letter && line == line.toString().toUpper();
}

// The length of the longest common end of the two texts.
qsizetype commonSuffixLength(const QString& a, const QString& b)
{
    const qsizetype limit = std::min(a.size(), b.size());
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.constData()) + a.size();
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.constData()) + b.size();
    // The same end address means both strings share one buffer, as after a parse whose text was
    // not changed since, so no comparison is needed.
    if (pa == pb)
        return limit;
    constexpr qsizetype Block = 512;
    qsizetype same = 0;
    // Whole blocks are compared first, for speed on long texts. The first block that differs, or
    // the short rest, is left to the loop below, which then finds the exact position in fewer than
    // 512 matching steps.
    while (limit - same >= Block && std::memcmp(pa - same - Block, pb - same - Block, Block * sizeof(char16_t)) == 0)
        same += Block;
    while (same < limit && pa[-same - 1] == pb[-same - 1])
        ++same;
    return same;
}

}  // namespace

HVScriptMetaDataParser::HVScriptMetaDataParser()
{
    _stanzas.reserve(10);
}

HVScriptMetaDataParser::~HVScriptMetaDataParser()
{
    ZVNotificationCenter::defaultCenter().removeObserver(this, metaDataCategory());
}

QString HVScriptMetaDataParser::metaDataCategory()
{
    return ZVNotificationCategory(__PRETTY_FUNCTION__, QStringLiteral("MetaDataCategory"));
}

void HVScriptMetaDataParser::setStanzas(StanzaList stanzas)
{
    _stanzas = std::move(stanzas);
    // The records of what was read no longer describe the list.
    _cooks.clear();
    _asideCooks.clear();
    _asideStanzas.clear();
    _asidePageOffsets.clear();
    _hasParsed = false;
}

// ---- Keywords

HVScriptMetaDataParser::Keywords HVScriptMetaDataParser::keywordsOfMetaData() const
{
    Keywords keywords;
    if (!_metaData)
        return keywords;
    const platform::ValueMap& tables = _metaData->metaDataDictionary();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        const auto table = it.value().objectAs<ScriptElementTypeMetaData>();
        if (!table)
            continue;
        for (const platform::Value& tag : table->tags()) {
            const QString keyword = ScriptElementTypeMetaData::keywordOfTag(tag).toUpper();
            // An empty keyword is left out, and a keyword already present keeps its first element
            // type.
            if (!keyword.isEmpty() && !keywords.types.contains(keyword))
                keywords.types.insert(keyword, it.key());
        }
    }
    if (const auto balloons = _metaData->metaDataForElementType(ScriptElementTypeBalloon)) {
        for (const platform::Value& tag : balloons->tags()) {
            const auto balloonTag = tag.objectAs<BalloonMetaDataTag>();
            if (!balloonTag)
                continue;
            // The tag is normalised like the metadata of a line, where delimiters are blanks too.
            // A tag written "(whisper)" is stored as "WHISPER" and so matches the word from "MARY
            // (whisper):".
            const QString keyword = trimmedWhiteSpace(withDelimitersAsBlanks(balloonTag->keywordTag())).toString().toUpper();
            if (!keywords.subtypes.contains(keyword))
                keywords.subtypes.insert(keyword, balloonTag->type());
        }
    }
    return keywords;
}

// A word in no table gives a null string, which is what the callers test for.
QString HVScriptMetaDataParser::typeForWord(const QString& upperWord) const
{
    return _keywords.types.value(upperWord);
}

std::int32_t HVScriptMetaDataParser::subtypeForWord(const QString& upperWord) const
{
    return _keywords.subtypes.value(upperWord, kHVScriptStanzaSubTypeNotFound);
}

// ---- Lines and their metadata

QStringView HVScriptMetaDataParser::lineFromIndex(std::uint64_t index)
{
    const qsizetype length = _text.size();
    const char16_t* chars = reinterpret_cast<const char16_t*>(_text.constData());
    // An index at or past the end gives an empty line at the end of the text. This occurs in a
    // normal parse: after a final line break the last stanza starts at the text's length.
    qsizetype end = qsizetype(std::min<std::uint64_t>(index, std::uint64_t(length)));
    const qsizetype start = end;
    while (end < length && !isNewline(chars[end]))
        ++end;
    _endIndex = std::uint64_t(end);
    // The line break was looked at; a line that runs to the end of the text depends on it.
    _readExtent = std::max(_readExtent, end < length ? std::uint64_t(end) + 1 : EndOfText);
    // The view points into _text, so it must not be used after the text is replaced.
    return QStringView(chars + start, end - start);
}

// Finds where the metadata of a line ends, with a small state machine that skips blanks. State 0
// has seen no mark, 1 has seen a colon, 2 an opening parenthesis after that colon, 3 a closing
// parenthesis before any colon. "JOHN: Hello" ends at the colon (4), "JOHN: (softly) Hi" at the
// closing parenthesis (13), and "MARY (whispering): Hi" at the colon after it (17). The outputs
// are written only when the result is true.
bool HVScriptMetaDataParser::extractMetaData(QStringView line, QString* metaData, qsizetype* metaDataEnd) const
{
    int state = 0;
    qsizetype candidate = 0;
    qsizetype end = -1;
    bool open = false;
    bool unbalanced = false;
    qsizetype i = 0;
    for (; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        // A sentence that ends before the metadata is settled rules it out: "He left. Then:
        // silence" has none. "Panel 2.5: Night" passes, because its period is a decimal point.
        if (c == u'.' && !isDecimalPoint(line, i))
            return false;
        if (isWhiteSpace(line[i]))
            continue;
        if (isOpeningParenthesis(c)) {
            open = true;
        } else if (isClosingParenthesis(c)) {
            // A closing parenthesis without an opening one is remembered, since state 3 treats "1)
            // Night" differently from "(softly) Night".
            if (!open)
                unbalanced = true;
            open = false;
        }
        if (state == 0) {
            if (isColon(c)) {
                candidate = i;
                state = 1;
            } else if (isClosingParenthesis(c)) {
                candidate = i;
                state = 3;
            }
        } else if (state == 1) {
            if (isOpeningParenthesis(c)) {
                state = 2;
            } else {
                // Text follows the colon directly, so the metadata ends at the colon, not at the
                // character just read.
                end = candidate;
                break;
            }
        } else if (state == 2) {
            if (isClosingParenthesis(c)) {
                end = i;
                break;
            }
        } else {
            // After a closing parenthesis a colon extends the metadata to itself. Without one, "1)
            // Night" ends at the parenthesis, but "(softly) Night" is plain text.
            if (isColon(c))
                end = i;
            else if (unbalanced)
                end = candidate;
            else
                return false;
            break;
        }
    }
    // The line ran out before a decision, so the last mark noted counts. "JOHN:" ends at its
    // colon, and so does "JOHN: (softly", whose parenthesis never closes. A line without marks
    // still has candidate 0.
    if (i == line.size())
        end = candidate;
    // Position 0 means that no mark was found or that the line starts with one; neither leaves any
    // word in front of it.
    if (end <= 0)
        return false;
    *metaData = withDelimitersAsBlanks(line.left(end + 1));
    *metaDataEnd = end;
    return true;
}

// Sorts the words into type, subtype, number and speaker name, tried in that order. "PAGE 3" gives
// a page with number "3", given a page keyword "PAGE". Words that fit nothing else are joined with
// blanks into the name.
void HVScriptMetaDataParser::parseMetaData(QStringView metaData, HVScriptStanza& stanza) const
{
    bool speakerMode = false;
    qsizetype i = 0;
    const qsizetype n = metaData.size();
    while (i < n) {
        while (i < n && isWhiteSpace(metaData[i]))
            ++i;
        qsizetype j = i;
        while (j < n && !isWhiteSpace(metaData[j]))
            ++j;
        if (j == i)
            break;
        const QStringView word = metaData.mid(i, j - i);
        i = j;
        const QString upper = word.toString().toUpper();
        // Once a word has gone into the name, no later word can set the type. This keeps a keyword
        // in the middle of a sentence from making the line a heading. Subtypes and numbers are
        // still recognised after the name.
        if (!speakerMode && stanza.type.isNull()) {
            const QString type = typeForWord(upper);
            if (!type.isNull()) {
                stanza.type = type;
                // A balloon keyword falls through, because the same word may also name the
                // balloon's subtype. For any other type the word is used up.
                if (type != ScriptElementTypeBalloon)
                    continue;
            }
        }
        if (stanza.subtype == kHVScriptStanzaSubTypeNotFound) {
            const std::int32_t subtype = subtypeForWord(upper);
            if (subtype != kHVScriptStanzaSubTypeNotFound) {
                stanza.subtype = subtype;
                continue;
            }
        }
        if (hasNonZeroFloatValue(word)) {
            // A later number replaces an earlier one. A word worth zero, such as "0", does not get
            // here and becomes part of the name.
            stanza.number = trimmedPunctuation(word.toString());
            continue;
        }
        stanza.character = stanza.character.isNull() ? word.toString() : stanza.character + u' ' + word.toString();
        speakerMode = true;
    }
    if (!stanza.hasMetaData())
        stanza.textStartIndex = 0;
}

// Classifies one line by its punctuation alone and changes no parser state, so cookStanza can also
// use it to look ahead. Headings without punctuation and lines in capitals are tried only in
// cookStanza.
std::shared_ptr<HVScriptStanza> HVScriptMetaDataParser::rawStanzaFromLine(QStringView line, std::uint64_t lineStart) const
{
    auto stanza = std::make_shared<HVScriptStanza>();
    stanza->stanzaStartIndex = lineStart;
    QString metaData;
    qsizetype metaDataEnd = -1;
    if (extractMetaData(line, &metaData, &metaDataEnd))
        parseMetaData(metaData, *stanza);
    // When no word gave metadata, the whole line is text, even if a mark was found in it.
    const qsizetype textOffset = stanza->hasMetaData() ? metaDataEnd + 1 : 0;
    // If the metadata fills the line, as in "JOHN:", the text stays null. The checks below and in
    // keep rely on null meaning that no text was found.
    if (textOffset < line.size()) {
        qsizetype leading = 0;
        stanza->text = trimmedWhiteSpace(line.mid(textOffset), &leading).toString();
        stanza->textStartIndex = lineStart + std::uint64_t(textOffset + leading);
    }
    // The order of these defaults matters. A name with text makes a balloon first, so "JOHN 2: Hi"
    // is a balloon that carries a number, and only a number without a type, as in "3: Night",
    // makes a panel.
    if (stanza->type.isNull() && !stanza->character.isNull() && !stanza->text.isNull())
        stanza->type = ScriptElementTypeBalloon;
    if (!stanza->number.isNull() && stanza->type.isNull())
        stanza->type = ScriptElementTypePanel;
    if (stanza->isBalloon() && stanza->subtype == kHVScriptStanzaSubTypeNotFound)
        stanza->subtype = 0;
    if (!stanza->isBalloon() && !stanza->isCaption())
        stanza->character = QString();
    if (stanza->text.isNull())
        stanza->textStartIndex = NotFound;
    stanza->stanzaEndIndex = lineStart + std::uint64_t(line.size());
    return stanza;
}

// ---- Stanzas

std::shared_ptr<HVScriptStanza> HVScriptMetaDataParser::cookStanza()
{
    const std::uint64_t lineStart = _index;
    const QStringView line = lineFromIndex(_index);
    std::shared_ptr<HVScriptStanza> stanza = rawStanzaFromLine(line, lineStart);
    stanza->stanzaEndIndex = _endIndex;
    bool speakerLine = false;

    // A heading without text ("PAGE 3", "WHISPER JOHN"), or a speaker line in capitals
    // whose words follow on the next lines.
    if (!stanza->hasMetaData() && !line.isEmpty()) {
        // The scratch stanza keeps a failed attempt from leaving a half-filled result in the real
        // one.
        HVScriptStanza scratch;
        if (!stanza->text.isNull())
            parseMetaData(stanza->text, scratch);
        // The whole line becomes the heading, so no text remains. Words that were neither keyword
        // nor number are dropped with the scratch name.
        if (!scratch.type.isNull()) {
            stanza->type = scratch.type;
            stanza->subtype = scratch.subtype;
            stanza->number = scratch.number;
            stanza->character = QString();
            stanza->text = QString();
            stanza->textStartIndex = NotFound;
        } else if (isUpperCaseWithLetter(line)) {
            stanza->type = ScriptElementTypeBalloon;
            stanza->subtype = 0;
            stanza->character = line.toString();
            stanza->text = QString();
            stanza->textStartIndex = NotFound;
            speakerLine = true;
        }
    }
    // The first sentence as a heading ("Page. Wide shot").
    if (!stanza->hasMetaData()) {
        const qsizetype period = firstSentenceEnd(line);
        if (period >= 0) {
            HVScriptStanza scratch;
            // This catches "Page. Wide shot": above, the word was "Page." with its period and
            // matched no keyword, while here only "Page" is read.
            parseMetaData(line.left(period), scratch);
            // A leftover name means the sentence held ordinary words, so it is no heading.
            if (!scratch.type.isNull() && scratch.character.isNull()) {
                stanza->type = scratch.type;
                stanza->subtype = scratch.subtype;
                stanza->number = scratch.number;
                const QStringView rest = line.mid(period + 1);
                if (rest.isEmpty()) {
                    stanza->text = QString();
                    stanza->textStartIndex = NotFound;
                } else {
                    qsizetype leading = 0;
                    stanza->text = trimmedWhiteSpace(rest, &leading).toString();
                    // For "Page. Wide shot" the period is at 4 and one blank is cut, so the text
                    // starts at 4 + 1 + 1 = 6 from the start of the line.
                    stanza->textStartIndex = lineStart + std::uint64_t(period + 1 + leading);
                }
            }
        }
    }

    const std::uint64_t length = std::uint64_t(_text.size());
    if (!stanza->hasMetaData()) {
        // One line.
        _index = stanza->stanzaEndIndex + 1;
        return stanza;
    }
    // The following lines, up to an empty line or a line that has a type of its own.
    std::uint64_t next = _endIndex + 1;
    for (;;) {
        if (next >= length) {
            // The stanza stopped only because the text ended, so text added there could extend it.
            // This extent makes a later edit at the end cook it again.
            _readExtent = EndOfText;
            _index = length + 1;
            // A line in capitals with nothing after it is no speaker. Without a type, keep leaves
            // it out.
            if (speakerLine && stanza->text.isNull())
                stanza->type = QString();
            break;
        }
        const QStringView following = lineFromIndex(next);
        // The empty line is used up here. A line holding only blanks is not empty and is joined to
        // the stanza.
        if (following.isEmpty()) {
            _index = next + 1;
            break;
        }
        // Only punctuation ends the stanza here. "JOHN: Hi" followed directly by "PAGE 3" takes
        // that line as text; with an empty line between them, "PAGE 3" is cooked by itself and
        // becomes a heading.
        if (!rawStanzaFromLine(following, next)->type.isNull()) {
            // The line is not used up: the next cookStanza reads it again as its first line. It
            // still counts in this stanza's extent, since changing it could change where this one
            // ends.
            _index = next;
            break;
        }
        stanza->appendLine(following.toString());
        stanza->stanzaEndIndex = _endIndex;
        if (stanza->textStartIndex == NotFound)
            stanza->textStartIndex = next;
        next = _endIndex + 1;
    }
    return stanza;
}

void HVScriptMetaDataParser::keep(const std::shared_ptr<HVScriptStanza>& stanza)
{
    // Dropped are lines without a type and speakers without words. Their cooks are recorded all
    // the same, so a later edit can turn them into stanzas.
    if (stanza->type.isNull() || (!stanza->character.isNull() && stanza->text.isNull()))
        return;
    _stanzas.push_back(stanza);
    if (stanza->isPage()) {
        const std::uint64_t offset = stanza->metaDataRange().location;
        // Offset 0 is already in the list from the start of the parse, so a heading there must not
        // add it twice.
        if (offset != 0 && offset != NotFound)
            _pageOffsets.push_back(offset);
    }
}

// ---- Parsing

std::uint64_t HVScriptMetaDataParser::paragraphStart(std::uint64_t location) const
{
    const qsizetype length = _text.size();
    if (length == 0)
        return 0;
    // A location at or past the end is moved to the last character, so an edit at the end marks
    // the last paragraph.
    const qsizetype at = qsizetype(std::min<std::uint64_t>(location, std::uint64_t(length - 1)));
    const char16_t* chars = reinterpret_cast<const char16_t*>(_text.constData());
    qsizetype i = at;
    // A "\r\n" ends one paragraph: its line feed belongs to the paragraph before it.
    if (i > 0 && chars[i] == u'\n' && chars[i - 1] == u'\r')
        --i;
    while (i > 0) {
        const char16_t c = chars[i - 1];
        if (c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2029)
            break;
        --i;
    }
    return std::uint64_t(i);
}

// Cooks, stanzas and page offsets are cut at the same script position, found by binary search
// because all three are in text order. _index moves back to that position, where the next parse
// goes on.
void HVScriptMetaDataParser::setAside(std::size_t first)
{
    // Nothing is taken off when an earlier marking already went back further. _index then keeps
    // the earlier start.
    if (first >= _cooks.size())
        return;
    const std::uint64_t start = _cooks[first].start;
    const auto firstStanza = std::lower_bound(_stanzas.begin(), _stanzas.end(), start,
                                              [](const auto& s, std::uint64_t at) { return s->stanzaStartIndex < at; });
    const auto firstOffset = std::lower_bound(_pageOffsets.begin(), _pageOffsets.end(), start);
    // What was set aside before lies after what is set aside now.
    _asideCooks.insert(_asideCooks.begin(), _cooks.begin() + std::ptrdiff_t(first), _cooks.end());
    _asideStanzas.insert(_asideStanzas.begin(), std::make_move_iterator(firstStanza), std::make_move_iterator(_stanzas.end()));
    _asidePageOffsets.insert(_asidePageOffsets.begin(), firstOffset, _pageOffsets.end());
    _cooks.resize(first);
    _stanzas.erase(firstStanza, _stanzas.end());
    _pageOffsets.erase(firstOffset, _pageOffsets.end());
    _index = start;
}

void HVScriptMetaDataParser::dirtyFromLocation(std::uint64_t location)
{
    const std::uint64_t paragraph = _text.isEmpty() ? 0 : paragraphStart(location);
    if (paragraph == 0 || _cooks.empty()) {
        setAside(0);
        // setAside does nothing when there are no cooks, as after setStanzas, so the lists are
        // emptied here as well.
        _pageOffsets.clear();
        _stanzas.clear();
        _cooks.clear();
        _index = 0;
        return;
    }
    // The first stanza that read into the paragraph, and everything after it. Each
    // stanza reads at least as far as the one before it.
    const auto first = std::upper_bound(_cooks.begin(), _cooks.end(), paragraph,
                                        [](std::uint64_t at, const Cook& c) { return at < c.extent; });
    setAside(std::size_t(first - _cooks.begin()));
}

void HVScriptMetaDataParser::takeOver(std::size_t cook, std::int64_t delta)
{
    const std::uint64_t start = _asideCooks[cook].start;
    const std::size_t firstCook = _cooks.size();
    _cooks.insert(_cooks.end(), _asideCooks.begin() + std::ptrdiff_t(cook), _asideCooks.end());
    const auto firstStanza = std::lower_bound(_asideStanzas.begin(), _asideStanzas.end(), start,
                                              [](const auto& s, std::uint64_t at) { return s->stanzaStartIndex < at; });
    const bool headingAtStart =
        firstStanza != _asideStanzas.end() && (*firstStanza)->isPage() && (*firstStanza)->metaDataRange().location == 0;
    const std::size_t stanzaFrom = _stanzas.size();
    _stanzas.insert(_stanzas.end(), std::make_move_iterator(firstStanza), std::make_move_iterator(_asideStanzas.end()));
    // Page offsets: those set aside, but not the start of the text (the parse has added
    // it anew); a page heading at the very start had none and gets one when it moves.
    const std::size_t offsetFrom = _pageOffsets.size();
    // Suppose the old text began with a page heading and "Intro\n" is put in front. The heading
    // had no offset of its own; the 0 added here is moved by 6 below, giving the page starts 0 and
    // 6.
    if (headingAtStart)
        _pageOffsets.push_back(0);
    for (auto it = std::lower_bound(_asidePageOffsets.begin(), _asidePageOffsets.end(), start); it != _asidePageOffsets.end(); ++it) {
        if (*it != 0)
            _pageOffsets.push_back(*it);
    }
    if (delta != 0) {
        const std::uint64_t shift = std::uint64_t(delta);   // modulo 2^64: adds a negative delta too
        for (std::size_t i = firstCook; i < _cooks.size(); ++i) {
            _cooks[i].start += shift;
            // EndOfText is a marker, not a position, and must stay as it is. The same goes for a
            // NotFound text start below.
            if (_cooks[i].extent != EndOfText)
                _cooks[i].extent += shift;
        }
        for (std::size_t i = stanzaFrom; i < _stanzas.size(); ++i) {
            // The stanza objects are moved in place, so a pointer held from before the edit shows
            // the new positions.
            HVScriptStanza& s = *_stanzas[i];
            s.stanzaStartIndex += shift;
            s.stanzaEndIndex += shift;
            if (s.textStartIndex != NotFound)
                s.textStartIndex += shift;
        }
        for (std::size_t i = offsetFrom; i < _pageOffsets.size(); ++i)
            _pageOffsets[i] += shift;
    }
    // A heading that moved to the very start has no offset of its own.
    if (offsetFrom < _pageOffsets.size() && _pageOffsets[offsetFrom] == 0)
        _pageOffsets.erase(_pageOffsets.begin() + std::ptrdiff_t(offsetFrom));
}

const HVScriptMetaDataParser::StanzaList& HVScriptMetaDataParser::parseFromLocation(std::uint64_t location)
{
    Keywords keywords = keywordsOfMetaData();
    if (!_hasParsed || !(keywords == _keywords)) {
        // Everything was read with other keywords.
        location = 0;
        _cooks.clear();
        _asideCooks.clear();
        _asideStanzas.clear();
        _asidePageOffsets.clear();
        _keywords = std::move(keywords);
    }
    dirtyFromLocation(location);
    // Every parse from the beginning starts the page list with 0. When resuming further on, the
    // offsets before the edit are still there.
    if (_index == 0)
        _pageOffsets.assign(1, 0);

    // Stanzas of the previous parse can be taken over from where the text is the same
    // to its end.
    const std::int64_t delta = std::int64_t(_text.size()) - std::int64_t(_parsedText.size());
    // A position in the old text. With 100 characters before and the last 40 unchanged it is 60,
    // and only cooks that started at 60 or later can be reused.
    const std::uint64_t unchangedFrom =
        _asideCooks.empty() ? 0 : std::uint64_t(_parsedText.size() - commonSuffixLength(_parsedText, _text));
    std::size_t aside = 0;
    const std::uint64_t length = std::uint64_t(_text.size());
    while (_index <= length) {
        // Both sequences run forward, so cooks that started before the current position, once
        // moved by delta, can never match again and are skipped for good.
        while (aside < _asideCooks.size() && std::int64_t(_asideCooks[aside].start) + delta < std::int64_t(_index))
            ++aside;
        // A cook depends only on the keywords and on the text from its start onwards. The same
        // start with the same text to the end therefore gives the same stanzas for all that
        // follow, and the parse can stop.
        if (aside < _asideCooks.size() && std::int64_t(_asideCooks[aside].start) + delta == std::int64_t(_index)
            && _asideCooks[aside].start >= unchangedFrom) {
            takeOver(aside, delta);
            // Leaves the value a full parse would have left: the end of the line read last, moved
            // with the text.
            _endIndex = std::uint64_t(std::int64_t(_parsedEndIndex) + delta);
            _index = length + 1;
            break;
        }
        const std::uint64_t start = _index;
        // lineFromIndex only ever raises the extent, so it has to be reset for each stanza.
        _readExtent = start;
        const std::shared_ptr<HVScriptStanza> stanza = cookStanza();
        _cooks.push_back({start, _readExtent});
        keep(stanza);
    }
    _asideCooks.clear();
    _asideStanzas.clear();
    _asidePageOffsets.clear();
    // The aside lists of the next parse will be in the coordinates of this text, so it has to be
    // the text that was just parsed.
    _parsedText = _text;
    _parsedEndIndex = _endIndex;
    _hasParsed = true;
    return _stanzas;
}

// ---- Lookups

std::shared_ptr<HVScriptStanza> HVScriptMetaDataParser::stanzaAtLocation(std::uint64_t location) const
{
    // The search needs the list in text order without overlaps. A location in an empty line or a
    // dropped line lies between two ranges and gives null.
    std::int64_t low = 0;
    std::int64_t high = std::int64_t(_stanzas.size()) - 1;
    while (low <= high) {
        const std::int64_t middle = (low + high) / 2;
        const std::shared_ptr<HVScriptStanza>& stanza = _stanzas[std::size_t(middle)];
        const Range range = stanza->stanzaRange();
        if (range.containsLocation(location))
            return stanza;
        if (location < range.location)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

HVScriptMetaDataParser::StanzaList HVScriptMetaDataParser::stanzaArrayForStanza(const std::shared_ptr<HVScriptStanza>& stanza) const
{
    if (!stanza)
        return {};
    if (!stanza->isBalloon())
        return {stanza};
    // Found by pointer, not by content: an equal copy of a stanza is not in the list.
    const auto found = std::find(_stanzas.begin(), _stanzas.end(), stanza);
    if (found == _stanzas.end()) {
        ZV_ERROR(QStringLiteral("internal error: stanza is not part of stanza list."));
        return {};
    }
    auto start = found;
    if (stanza->isContinuationBalloon()) {
        bool started = false;
        // Walks back over continuations to the balloon that opens the run. If another kind of
        // stanza or the start of the list comes first, the run begins at the given stanza itself.
        for (auto walk = found; walk != _stanzas.begin();) {
            --walk;
            if (!(*walk)->isBalloon())
                break;
            if (!(*walk)->isContinuationBalloon()) {
                start = walk;
                started = true;
                break;
            }
        }
        if (!started)
            ZV_INFO(QStringLiteral("continuation balloon with no starting balloon"));
    }
    StanzaList run = {*start};
    for (auto it = start + 1; it != _stanzas.end() && (*it)->isContinuationBalloon(); ++it)
        run.push_back(*it);
    return run;
}

std::uint64_t HVScriptMetaDataParser::countOfPages()
{
    // Only an empty list triggers the parse. After dirtyFromLocation the offsets before the edit
    // remain and would be counted alone, so parse before asking.
    if (_pageOffsets.empty())
        parse();
    return std::uint64_t(_pageOffsets.size());
}

Range HVScriptMetaDataParser::rangeOfPageAtIndex(std::uint64_t index) const
{
    if (index >= _pageOffsets.size())
        return Range::notFound();
    const std::uint64_t start = _pageOffsets[std::size_t(index)];
    // With page starts 0 and 40 in a text of 100 characters, page 0 is (0, 40) and page 1 is (40,
    // 60).
    const std::uint64_t end = index + 1 < _pageOffsets.size() ? _pageOffsets[std::size_t(index) + 1] : std::uint64_t(_text.size());
    // If the text was replaced by a shorter one and not parsed yet, a page start can lie past its
    // end; the length is then 0 instead of wrapping around.
    return Range(start, end > start ? end - start : 0);
}

std::shared_ptr<HVScriptStanza> HVScriptMetaDataParser::stanzaForPanelAtIndex(std::uint64_t panelIndex, std::uint64_t pageIndex)
{
    const Range page = rangeOfPageAtIndex(pageIndex);
    if (page.location == NotFound)
        return nullptr;
    bool started = false;
    std::uint64_t panels = 0;
    for (const auto& stanza : _stanzas) {
        const bool inside = page.containsLocation(stanza->metaDataRange().location);
        if (!started) {
            // Page 0 starts at its first stanza, whatever it is; the others at their heading.
            started = inside && (pageIndex == 0 || stanza->isPage());
            continue;
        }
        // Stanzas are in text order, so the first one outside the page means the panel was not
        // found.
        if (!inside)
            return nullptr;
        // The counter moves on panels only, whatever stands between them: index 1 is the second
        // panel counted, and the numbers written in the script play no part.
        if (stanza->isPanel() && panels++ == panelIndex)
            return stanza;
    }
    return nullptr;
}

Range HVScriptMetaDataParser::rangeOfPanelAtIndex(std::uint64_t panelIndex, std::uint64_t pageIndex)
{
    const auto stanza = stanzaForPanelAtIndex(panelIndex, pageIndex);
    return stanza ? stanza->metaDataRange() : Range::notFound();
}
