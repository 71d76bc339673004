/*
 * Reads and edits an attributed string by range: fonts, kerning, underline, colour, paragraph
 * styles and tokens. Readers of font aspects walk the attribute runs of a range and fold their
 * values into one, nil when the runs disagree. Writers that convert what is already there, a font
 * or a paragraph style, also go run by run, while the others put one value over the whole range.
 * Edits are grouped between beginEditing and endEditing, and attributes are fixed once that group
 * is closed. The forms that take a list of ranges call the single-range forms one range after
 * another.
 */
#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>

#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/TextAttributes.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Type/ZVFontAssistant.h>

#include <QChar>

#include <cmath>

using namespace ZVGraphicsKit;

using platform::AttributedString;
using platform::Font;
using platform::FontManager;
using platform::ParagraphStyle;
using platform::Range;
using platform::Value;
using platform::ValueMap;

namespace {

constexpr std::int64_t ThickUnderline = platform::NSUnderlineStyleThick;

// The part of a range that lies in the string.
Range clipped(const AttributedString& string, Range range)
{
    // Tested before the subtraction below, which is unsigned and would wrap for a location past
    // the end. In a string of 10, a range of 5 at 7 becomes 3 at 7, and a range at 12 becomes an
    // empty one at 10.
    if (range.location >= string.length())
        return Range(string.length(), 0);
    return Range(range.location, std::min(range.length, string.length() - range.location));
}

// The characters an aspect is read from: the character before a caret (the first one
// for a caret at 0), or the range's characters inside the string. Empty when none.
Range examinedCharacters(const AttributedString& string, Range range)
{
    const std::uint64_t length = string.length();
    if (range.length == 0) {
        if (range.location > length)
            return Range(0, 0);
        // A caret at 5 reads character 4, and a caret at the end reads the last character. An
        // empty string would also get one character here, so the caller has to rule it out first.
        return Range(range.location > 0 ? range.location - 1 : 0, 1);
    }
    if (range.location >= length)
        return Range(0, 0);
    return clipped(string, range);
}

bool isFontAspect(ZVFontAspect aspect)
{
    // Kerning counts as a font aspect because it is read as a fraction of the font's size.
    return aspect == ZVFontAspectFamily || aspect == ZVFontAspectPointSize || aspect == ZVFontAspectStyle
           || aspect == ZVFontAspectKerning || aspect == ZVFontAspectSizeStep || aspect == ZVFontAspectItalic
           || aspect == ZVFontAspectBold;
}

// The aspect's value at `position` and the run over which it holds, cut to `limit`.
Value aspectValueAt(const AttributedString& string, ZVFontAspect aspect, std::uint64_t position, Range limit, Range* run)
{
    ZVFontAssistant& assistant = *ZVFontAssistant::sharedFontAssistant();
    switch (aspect) {
    case ZVFontAspectColor:
        return string.attribute(platform::NSForegroundColorAttributeName, position, run, limit);
    // The answer is a bool, not the style: two runs with different non-zero styles both read as
    // underlined and do not count as mixed.
    case ZVFontAspectUnderline:
        return Value(string.attribute(platform::NSUnderlineStyleAttributeName, position, run, limit).toInt64() != 0);
    case ZVFontAspectFont:
        return string.attribute(platform::NSFontAttributeName, position, run, limit);
    default:
        break;
    }
    if (!isFontAspect(aspect)) {
        ZV_ERROR(QStringLiteral("unhandled case"));
        // Read just to fill `run`, which the caller needs to move on to the next position.
        string.attributesAtIndex(position, run, limit);
        return Value();
    }
    const Font font = Font::fromValue(string.attribute(platform::NSFontAttributeName, position, run, limit));
    if (aspect == ZVFontAspectKerning) {
        // Kerning may change inside a font's run: the run is where both hold.
        Range kernRun;
        const Value kern = string.attribute(platform::NSKernAttributeName, position, &kernRun, limit);
        *run = run->intersection(kernRun);
        // Without a size there is nothing to take a fraction of, and the division below needs one
        // that is not 0.
        if (font.isNull() || font.pointSize() == 0)
            return Value();
        // Stored kerning is in points, the answer a fraction of the size rounded to hundredths:
        // 0.6 points at size 12 gives 0.05. Runs of different sizes with the same relative kerning
        // therefore read as equal.
        const float fraction = std::round(float(kern.toDouble() * 100.0 / font.pointSize())) / 100.0f;
        return Value(fraction);
    }
    if (font.isNull())
        return Value();
    switch (aspect) {
    case ZVFontAspectFamily: return Value(font.familyName());
    case ZVFontAspectPointSize:
    // A step is a difference and cannot be read back from a font, so the current size is the
    // answer; setValueForFontAspect adds the step to that size.
    case ZVFontAspectSizeStep: return Value(float(font.pointSize()));
    case ZVFontAspectStyle: return Value(assistant.localizedStyleNameOfFont(font));
    case ZVFontAspectItalic: return Value(assistant.isItalic(font));
    case ZVFontAspectBold: return Value(assistant.isBold(font));
    default: return Value();
    }
}

// The common value of answers read one after the other: the first non-nil one, unless
// a later answer differs from it (nil included).
class CommonValue {
public:
    // False once the answers are mixed.
    bool add(const Value& value)
    {
        // Nils before the first value are passed over: nil, 12, 12 has the common value 12, while
        // 12, nil is mixed.
        if (!m_have) {
            if (!value.isNil()) {
                m_value = value;
                m_have = true;
            }
            return true;
        }
        if (!(value == m_value)) {
            // m_have stays set, so a nil added after this would count as equal; callers stop at
            // the first false.
            m_value = Value();
            return false;
        }
        return true;
    }
    const Value& value() const { return m_value; }

private:
    Value m_value;
    bool m_have = false;
};

// Begin and end editing around a scope.
class Editing {
public:
    // Ending in the destructor closes the group on early returns too, such as the one for an
    // unknown style in setValueForFontAspect. The string is held by reference and must outlive
    // this object.
    explicit Editing(AttributedString& string) : m_string(string) { m_string.beginEditing(); }
    ~Editing() { m_string.endEditing(); }
    // A copy would end the same editing twice.
    Editing(const Editing&) = delete;
    Editing& operator=(const Editing&) = delete;

private:
    AttributedString& m_string;
};

QString valueText(const Value& value)
{
    return value.isString() ? value.toString() : value.description();
}

// The next code point at `i` of a UTF-16 string and its width in units.
char32_t codePointAt(const QString& s, qsizetype i, int* units)
{
    const QChar c = s.at(i);
    // A surrogate without its partner comes back as it is with a width of 1, so a walk by `units`
    // moves on even in malformed text.
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

}  // namespace

bool zvIsWhitespaceOrNewline(char32_t c)
{
    // This also takes in tabs, line and paragraph separators and the no-break space.
    return QChar::isSpace(c);
}

namespace ZVGraphicsKit {

Value valueForFontAspect(const AttributedString& string, ZVFontAspect aspect, Range range)
{
    // Has to come before examinedCharacters, which gives a caret at 0 one character even in an
    // empty string.
    if (string.length() == 0)
        return Value();
    const Range examined = examinedCharacters(string, range);
    if (examined.length == 0)
        return Value();
    CommonValue common;
    std::uint64_t position = examined.location;
    while (position < examined.max()) {
        Range run;
        if (!common.add(aspectValueAt(string, aspect, position, examined, &run)))
            return Value();
        // At least one character forward, so that an empty run cannot stall the loop.
        position = std::max(run.max(), position + 1);
    }
    return common.value();
}

Value valueForFontAspect(const AttributedString& string, ZVFontAspect aspect, const std::vector<Range>& ranges)
{
    // Each range answers with its own common value; an empty list gives nil.
    CommonValue common;
    for (const Range& range : ranges) {
        if (!common.add(valueForFontAspect(string, aspect, range)))
            return Value();
    }
    return common.value();
}

// The bound for loops that run while position <= last. For a range of 3 at 2 in a string of 10 it
// is 5, the position just after the range; a range that reaches or passes the end gives 9, and an
// empty string gives -1. Callers have to cope with the position after the range.
std::int64_t safeMaxIndexInRange(const AttributedString& string, Range range)
{
    const std::uint64_t length = string.length();
    // Comparing with the length that remains avoids adding location and length before the sum is
    // known to fit.
    if (range.location < length && range.length < length - range.location)
        return std::int64_t(range.location + range.length);
    return std::int64_t(length) - 1;
}

// Goes through the range in parts that have one font and one kerning value, so that each part is
// converted from its own font and size. A caret changes nothing, since it shares no characters
// with a run.
void setValueForFontAspect(AttributedString& string, const Value& value, ZVFontAspect aspect, Range range)
{
    if (value.isNil()) {
        ZV_WARN(QStringLiteral("nil value for font aspect %1").arg(aspect));
        return;
    }
    ZVFontAssistant& assistant = *ZVFontAssistant::sharedFontAssistant();
    const FontManager& manager = FontManager::sharedFontManager();
    {
        Editing editing(string);
        const std::int64_t last = safeMaxIndexInRange(string, range);
        std::uint64_t position = range.location;
        // Compared as signed numbers: an empty string has a last index of -1, which would be huge
        // as an unsigned one.
        while (std::int64_t(position) <= last) {
            Range fontRun, kernRun;
            const Value fontValue = string.attribute(platform::NSFontAttributeName, position, &fontRun);
            const Font font = Font::fromValue(fontValue);
            const Value kern = string.attribute(platform::NSKernAttributeName, position, &kernRun);
            // The run ends where either attribute changes, because the kerning written below
            // depends on both the old kerning and the font.
            const Range run = fontRun.intersection(kernRun);
            const double oldSize = font.pointSize();

            Value newFont = fontValue;
            switch (aspect) {
            case ZVFontAspectFont:
                newFont = value;
                break;
            case ZVFontAspectFamily:
                newFont = manager.convertFontToFamily(font, value.toString()).toValue();
                break;
            case ZVFontAspectPointSize:
                newFont = manager.convertFontToSize(font, value.toFloat()).toValue();
                break;
            case ZVFontAspectStyle: {
                // The value is a style name as shown to the user; the font manager wants the face,
                // which depends on the font's family.
                const QString face = font ? assistant.faceOfFontWithFamily(font.familyName(), value.toString()) : QString();
                if (face.isEmpty()) {
                    ZV_WARN(QStringLiteral("unable to determine face for style %1 (%2)").arg(valueText(value), font.description()));
                    return;   // without fixing: the runs from here on stay as they were
                }
                newFont = manager.convertFontToFace(font, face).toValue();
                break;
            }
            case ZVFontAspectSizeStep:
                // Relative to each run's own size: a step of 2 turns runs of 12 and 20 into 14 and
                // 22.
                newFont = manager.convertFontToSize(font, oldSize + value.toInt()).toValue();
                break;
            case ZVFontAspectItalic:
                newFont = (value.toBool() ? assistant.convertFontToHaveTrait(font, platform::ItalicFontMask)
                                          : assistant.convertFontToNotHaveTrait(font, platform::ItalicFontMask))
                              .toValue();
                break;
            case ZVFontAspectBold:
                newFont = (value.toBool() ? assistant.convertFontToHaveTrait(font, platform::BoldFontMask)
                                          : assistant.convertFontToNotHaveTrait(font, platform::BoldFontMask))
                              .toValue();
                break;
            default:
                break;
            }
            const Font converted = Font::fromValue(newFont);
            // For aspects that leave the font alone newFont is still the run's font, so this is
            // its present size, which the kerning case multiplies by.
            const double newSize = converted ? converted.pointSize() : oldSize;

            // A run can start before the range or end after it; cutting it keeps the change
            // inside. At the position just after the range there may be nothing in common, which
            // ends the loop.
            const Range part = range.intersection(run);
            if (part.length == 0)
                break;
            switch (aspect) {
            case ZVFontAspectUnderline:
                if (value.toBool())
                    string.addAttribute(platform::NSUnderlineStyleAttributeName, Value(ThickUnderline), part);
                else
                    string.removeAttribute(platform::NSUnderlineStyleAttributeName, part);
                break;
            case ZVFontAspectColor:
                string.addAttribute(platform::NSForegroundColorAttributeName, value, part);
                break;
            case ZVFontAspectKerning:
                // The reverse of reading: a fraction of 0.05 at size 12 is stored as 0.6 points.
                string.addAttribute(platform::NSKernAttributeName, Value(value.toDouble() * newSize), part);
                break;
            // The break for a missing font leaves the switch but not the loop, so later runs are
            // still converted.
            default:
                // A run without a font has nothing to convert: it keeps its characters' font.
                if (newFont.isNil())
                    break;
                // When a run goes from size 12 to 24, its kerning of 0.6 points becomes 1.2.
                string.addAttribute(platform::NSFontAttributeName, newFont, part);
                // Kerning stays the same fraction of the size.
                if (!kern.isNil() && float(newSize) != float(oldSize) && oldSize != 0)
                    string.addAttribute(platform::NSKernAttributeName, Value(kern.toDouble() * newSize / oldSize), part);
                break;
            }
            // Colour and underline do not split the font run. With a range of 3 at 2 inside a
            // longer run, the second round starts at 5 and gets the same part, 2 to 5, again;
            // without this test the loop would not end.
            if (part.max() <= position)
                break;
            position = part.max();
        }
    }
    // Outside the inner scope, so editing has ended by now; cut to the string because the range
    // may reach past its end.
    const Range fix = clipped(string, range);
    string.fixAttributesInRange(fix);
}

void setValueForFontAspect(AttributedString& string, const Value& value, ZVFontAspect aspect, const std::vector<Range>& ranges)
{
    for (const Range& range : ranges)
        setValueForFontAspect(string, value, aspect, range);
}

platform::TextAlignment textAlignmentOfFirstParagraph(const AttributedString& string)
{
    if (string.length() == 0)
        return platform::NSLeftTextAlignment;
    const auto style = ParagraphStyle::fromValue(string.attribute(platform::NSParagraphStyleAttributeName, 0));
    return style ? style->alignment : platform::NSLeftTextAlignment;
}

void setTextAlignment(AttributedString& string, platform::TextAlignment alignment, Range range)
{
    setParagraphAttribute(string, u"alignment", Value(static_cast<unsigned long>(alignment)), range);
    // The single-range setParagraphAttribute does not fix attributes, so it is done here.
    string.fixAttributesInRange(clipped(string, range));
}

Value valueForParagraphAttribute(const AttributedString& string, QStringView key, Range range)
{
    const ParagraphStyle* style = nullptr;
    Value held;
    if (string.length() > 0) {
        // The style at the start of the range decides, whatever follows it. A caret at the end of
        // the string has no character of its own and uses the last one; an empty string or a
        // character without a style falls back to the default style.
        const std::uint64_t index = std::min(range.location, string.length() - 1);
        held = string.attribute(platform::NSParagraphStyleAttributeName, index);
        style = ParagraphStyle::fromValue(held);
    }
    return (style ? *style : ParagraphStyle::defaultParagraphStyle()).valueForKey(key);
}

void setParagraphAttribute(AttributedString& string, QStringView key, const Value& value, Range range)
{
    Editing editing(string);
    // Returns before length - 1 below could wrap around.
    if (string.length() == 0)
        return;
    // A range at or past the end is moved to the last character, so a caret behind the text still
    // changes the last paragraph.
    std::uint64_t position = std::min(range.location, string.length() - 1);
    const std::int64_t last = safeMaxIndexInRange(string, Range(position, range.length));
    // Whole style runs, but only within the paragraphs from the first through the last
    // position: neighbouring paragraphs with an equal style are not touched.
    const Range paragraphs = string.paragraphRangeForRange(Range(position, std::uint64_t(last) - position + 1));
    while (std::int64_t(position) <= last) {
        Range run;
        const auto held =
            ParagraphStyle::fromValue(string.attribute(platform::NSParagraphStyleAttributeName, position, &run, paragraphs));
        // Works on a copy, so the run's other paragraph settings are kept and just the one key
        // changes.
        ParagraphStyle style = held ? *held : ParagraphStyle::defaultParagraphStyle();
        // A refusal is logged and does not stop the loop; the style is still written to the run.
        if (!style.setValueForKey(value, key))
            ZV_WARN(QStringLiteral("paragraph styles have no attribute %1 for %2").arg(key.toString(), valueText(value)));
        // The run may begin before `position`, as far back as the start of the paragraph: a caret
        // in the middle of a paragraph with one style changes that whole paragraph.
        string.addAttribute(platform::NSParagraphStyleAttributeName, style.toValue(), run);
        position = run.max();
    }
}

void setParagraphAttribute(AttributedString& string, QStringView key, const Value& value, const std::vector<Range>& ranges)
{
    for (const Range& range : ranges)
        setParagraphAttribute(string, key, value, range);
    // The runs changed can reach beyond the given ranges, so the whole string is fixed, once after
    // the last range.
    string.fixAttributesInRange(Range(0, string.length()));
}

void setUnderline(AttributedString& string, bool underline, const Value& color, Range range)
{
    const Range part = clipped(string, range);
    {
        Editing editing(string);
        // Style and colour are both taken away first; otherwise an earlier underline colour would
        // stay when the new underline comes without one.
        string.removeAttribute(platform::NSUnderlineStyleAttributeName, part);
        string.removeAttribute(platform::NSUnderlineColorAttributeName, part);
        if (underline) {
            string.addAttribute(platform::NSUnderlineStyleAttributeName, Value(ThickUnderline), part);
            if (!color.isNil())
                string.addAttribute(platform::NSUnderlineColorAttributeName, color, part);
        }
    }
    string.fixAttributesInRange(part);
}

void setUnderline(AttributedString& string, bool underline, const Value& color, const std::vector<Range>& ranges)
{
    for (const Range& range : ranges)
        setUnderline(string, underline, color, range);
}

void setAttribute(AttributedString& string, const QString& name, const Value& value, Range range)
{
    const Range part = clipped(string, range);
    {
        Editing editing(string);
        // Nil stands for "no such attribute" and removes it instead of being stored.
        if (value.isNil())
            string.removeAttribute(name, part);
        else
            string.addAttribute(name, value, part);
    }
    string.fixAttributesInRange(part);
}

void setAttribute(AttributedString& string, const QString& name, const Value& value, const std::vector<Range>& ranges)
{
    for (const Range& range : ranges)
        setAttribute(string, name, value, range);
}

void stripTrailingWhitespace(AttributedString& string)
{
    Editing editing(string);
    // A string of nothing but whitespace ends up empty, and the length test stops the loop there.
    while (string.length() > 0) {
        // Fetched anew in each round, since the deletion below changes the string.
        const QString& s = string.string();
        const qsizetype last = s.size() - 1;
        // One UTF-16 unit is enough here: whitespace characters take a single unit, and half of a
        // surrogate pair is not whitespace.
        if (!zvIsWhitespaceOrNewline(s.at(last).unicode()))
            break;
        string.deleteCharactersInRange(Range(std::uint64_t(last), 1));
    }
}

// Asks the delegate for the current text of each token and replaces the token's run where the
// answer differs. True if at least one run was replaced, so a caller can tell whether the string
// changed.
bool updateAllTokenValuesUsingDelegate(AttributedString& string, ZVTokenDelegate* delegate, const ValueMap& defaultAttributes)
{
    if (string.length() == 0 || !delegate)
        return false;
    Editing editing(string);
    bool changed = false;
    std::uint64_t position = 0;
    while (position < string.length()) {
        Range run;
        const Value token = string.attribute(ZVTokenAttributeName, position, &run);
        if (token.isNil() || !token.isMap()) {
            // Characters without a token are stepped over singly; a token value that is not a map
            // is skipped with its whole run.
            position = token.isNil() ? position + 1 : run.max();
            continue;
        }
        ValueMap properties = token.toMap();
        const QString kind = properties.value(ZVTokenKindKey).toString();
        std::optional<AttributedString> answer = delegate->tokenValueForKind(kind, properties, defaultAttributes);
        // No answer leaves the token's text alone, unlike an empty answer, which replaces it with
        // nothing.
        if (!answer) {
            position = run.max();
            continue;
        }
        // Marks the new text as the same token, so that a later update finds it again. It must
        // come before the comparison: the run in the string carries this attribute, and an answer
        // without it would differ.
        answer->addAttribute(ZVTokenAttributeName, Value(properties), Range(0, answer->length()));
        if (*answer == string.attributedSubstringFromRange(run)) {
            position = run.max();
            continue;
        }
        string.replaceCharactersInRange(run, *answer);
        changed = true;
        // Continues after the new text, whose length may differ: a token of 3 at 4 replaced by 10
        // characters goes on at 14. The text just put in is not asked about again in this call.
        position = run.location + answer->length();
    }
    return changed;
}

std::optional<AttributedString> attributedStringByTrimmingCharactersInSet(const AttributedString& string, const ZVCharacterSet& set)
{
    const QString& s = string.string();
    // The first kept character and the position after the last one. Trimming spaces from "  a b "
    // gives 2 and 5, so "a b" is left with its inner space.
    qsizetype first = -1, end = -1;
    for (qsizetype i = 0; i < s.size();) {
        int units = 1;
        // Whole code points go to the set, so characters outside the basic plane are tested as one
        // and a pair is not cut in half.
        const char32_t c = codePointAt(s, i, &units);
        if (!set(c)) {
            if (first < 0)
                first = i;
            end = i + units;
        }
        i += units;
    }
    // Nothing kept, in an empty string too, is answered with nullopt and not with an empty string.
    if (first < 0)
        return std::nullopt;
    return string.attributedSubstringFromRange(Range(std::uint64_t(first), std::uint64_t(end - first)));
}

AttributedString attributedStringByReplacingOccurrencesOfString(const AttributedString& string, const QString& target,
                                                                const QString& replacement, std::uint64_t* count)
{
    // Set even when the target is empty, so the caller's number is valid on each return.
    if (count)
        *count = 0;
    AttributedString copy(string);
    if (target.isEmpty())
        return copy;   // an empty string occurs nowhere
    qsizetype from = 0;
    for (;;) {
        // Searches the copy, not the original, because earlier replacements shift the positions;
        // upper and lower case match each other.
        const qsizetype found = copy.string().indexOf(target, from, Qt::CaseInsensitive);
        if (found < 0)
            break;
        copy.replaceCharactersInRange(Range(std::uint64_t(found), std::uint64_t(target.size())), replacement);
        if (count)
            ++*count;
        // Goes on behind the replacement, so replacing "a" with "aa" does not find its own result
        // and run for ever.
        from = found + replacement.size();
    }
    return copy;
}

}  // namespace ZVGraphicsKit
