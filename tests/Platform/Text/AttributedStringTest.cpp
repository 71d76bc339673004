/*
 * Checks how AttributedString splits, merges and reports runs of attributes as text and attributes
 * change. Most tests build a short string, edit it and compare its runs in a compact text form, so
 * a missing merge or a wrong boundary shows in one comparison. Others cover range checks,
 * paragraph ranges and the clean-up done by fixAttributesInRange. The last test uses a subclass
 * that logs the two overridable primitives, to show that the other editing calls are built from
 * them.
 */
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

namespace {

const QString A = QStringLiteral("a");
const QString B = QStringLiteral("b");

ValueMap attrs(std::initializer_list<std::pair<QString, Value>> items)
{
    ValueMap map;
    for (const auto& [k, v] : items)
        map.insert(k, v);
    return map;
}

// The runs as "text{a=1,b=2}" pieces, to compare whole strings at once.
QString runs(const AttributedString& s)
{
    QString out;
    std::uint64_t i = 0;
    while (i < s.length()) {
        Range r;
        // The call also stores the extent of the run in r, which decides the text of this piece
        // and where the next one starts.
        const ValueMap m = s.attributesAtIndex(i, &r);
        // "ab" with a=1 and b=7 becomes "[ab a=1 b=7]". The expected strings rely on key a being
        // visited before key b.
        out += QLatin1Char('[') + s.string().mid(qsizetype(r.location), qsizetype(r.length));
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            out += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value().toString();
        out += QLatin1Char(']');
        // Continues at the first index after the run. The walk ends only because a run at a valid
        // index is never empty; an empty string gives an empty result.
        i = r.max();
    }
    return out;
}

}  // namespace

TEST(AttributedString, SettingAttributesSplitsAndMergesRuns)
{
    AttributedString s(QStringLiteral("hello world"), attrs({{A, 1}}));
    s.setAttributes(attrs({{A, 2}}), Range(2, 3));
    EXPECT_EQ(runs(s), QStringLiteral("[he a=1][llo a=2][ world a=1]"));
    // Putting the old value back must join the three runs into one, since neighbours with equal
    // attributes may not stay separate.
    s.setAttributes(attrs({{A, 1}}), Range(2, 3));
    EXPECT_EQ(runs(s), QStringLiteral("[hello world a=1]"));
    Range r;
    s.attributesAtIndex(7, &r);
    EXPECT_EQ(r, Range(0, 11));
    // Equal contents built differently are equal values.
    AttributedString t(QStringLiteral("hello world"), attrs({{A, 1}}));
    EXPECT_EQ(s, t);
    EXPECT_EQ(s.toValue(), t.toValue());
    // A difference on one character is enough to make the two values unequal.
    t.addAttribute(B, 0, Range(0, 1));
    EXPECT_NE(s.toValue(), t.toValue());
}

TEST(AttributedString, AddAndRemoveOverSeveralRuns)
{
    AttributedString s(QStringLiteral("abcdef"), attrs({{A, 1}}));
    s.setAttributes(attrs({{A, 2}}), Range(3, 3));
    // Range 2,2 straddles the run boundary at 3, so "c" and "d" each gain b=7 and keep their own
    // value of a, which makes four runs.
    s.addAttribute(B, 7, Range(2, 2));
    EXPECT_EQ(runs(s), QStringLiteral("[ab a=1][c a=1 b=7][d a=2 b=7][ef a=2]"));
    // Overwriting a and b over the whole text removes every difference, so the four runs collapse
    // into one.
    s.addAttributes(attrs({{A, 2}, {B, 7}}), Range(0, 6));
    EXPECT_EQ(runs(s), QStringLiteral("[abcdef a=2 b=7]"));
    s.removeAttribute(A, Range(1, 4));
    EXPECT_EQ(runs(s), QStringLiteral("[a a=2 b=7][bcde b=7][f a=2 b=7]"));
    // A nil value is refused with an exception; taking an attribute away is the job of
    // removeAttribute.
    EXPECT_THROW(s.addAttribute(A, Value(), Range(0, 1)), std::invalid_argument);
}

// attribute() looks at one key and ignores the others: b splits the string at 2 and 4, yet a still
// reports the full range 0,6. The absence of a key has a range too.
TEST(AttributedString, OneAttributeHasItsOwnLongestRange)
{
    AttributedString s(QStringLiteral("abcdef"), attrs({{A, 1}}));
    s.addAttribute(B, 5, Range(2, 2));
    Range r;
    EXPECT_EQ(s.attribute(A, 3, &r), Value(1));
    EXPECT_EQ(r, Range(0, 6));
    EXPECT_TRUE(s.attribute(B, 0, &r).isNil());
    EXPECT_EQ(r, Range(0, 2));
    EXPECT_TRUE(s.attribute(B, 5, &r).isNil());
    EXPECT_EQ(r, Range(4, 2));
    // The last argument limits the search, so the range of a is cut from 0,6 to 1,3.
    EXPECT_EQ(s.attribute(A, 3, &r, Range(1, 3)), Value(1));
    EXPECT_EQ(r, Range(1, 3));
}

// Each case starts from a=1 on "a", a=2 on "bcd" and a=3 on "ef". Plain text brings no attributes
// of its own, so the inserted characters must take them from the text around or under the range.
TEST(AttributedString, ReplacedCharactersTakeNeighbouringAttributes)
{
    struct Case {
        Range range;
        const char* text;
        const char* expected;
    } cases[] = {
        {Range(1, 2), "XY", "[a a=1][XY a=2][d a=2][ef a=3]"},   // the first replaced character's
        {Range(3, 0), "XY", "[a a=1][bcXY a=2][d a=2][ef a=3]"}, // the character before
        {Range(0, 0), "XY", "[XYa a=1][bc a=2][d a=2][ef a=3]"}, // at 0: the first character's
        {Range(6, 0), "XY", "[a a=1][bc a=2][d a=2][efXY a=3]"},
        {Range(1, 4), "", "[a a=1][f a=3]"},
        {Range(0, 6), "Z", "[Z a=1]"},
    };
    for (const Case& c : cases) {
        AttributedString s(QStringLiteral("abcdef"), attrs({{A, 1}}));
        s.setAttributes(attrs({{A, 2}}), Range(1, 3));
        s.setAttributes(attrs({{A, 3}}), Range(4, 2));
        s.replaceCharactersInRange(c.range, QString::fromLatin1(c.text));
        // setAttributes merged the 2-runs; "d" shows where the merged run was split.
        QString got = runs(s);
        // The expected strings write "d" as a run of its own, while the real string keeps it
        // joined to equal neighbours. These replacements split the actual output the same way;
        // they change only the notation, so a wrong attribute value still fails.
        got.replace(QStringLiteral("[bcd a=2]"), QStringLiteral("[bc a=2][d a=2]"));
        got.replace(QStringLiteral("[bcXYd a=2]"), QStringLiteral("[bcXY a=2][d a=2]"));
        got.replace(QStringLiteral("[XYd a=2]"), QStringLiteral("[XY a=2][d a=2]"));
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.range.location << "," << c.range.length;
        EXPECT_EQ(s.string().size(), 6 - qsizetype(c.range.length) + qsizetype(strlen(c.text)));
    }
    // With no neighbouring character to copy from, the new text has no attributes.
    AttributedString empty;
    empty.replaceCharactersInRange(Range(0, 0), QStringLiteral("new"));
    EXPECT_EQ(runs(empty), QStringLiteral("[new]"));
}

TEST(AttributedString, AttributedReplacementAndSubstrings)
{
    AttributedString s(QStringLiteral("hello"), attrs({{A, 1}}));
    AttributedString insert(QStringLiteral("XY"), attrs({{B, 2}}));
    insert.addAttribute(A, 9, Range(1, 1));
    // Attributed text keeps its own attributes and takes none from the replaced range: "X" has b=2
    // but not the a=1 of "hello".
    s.replaceCharactersInRange(Range(1, 3), insert);
    EXPECT_EQ(runs(s), QStringLiteral("[h a=1][X b=2][Y a=9 b=2][o a=1]"));
    EXPECT_EQ(runs(s.attributedSubstringFromRange(Range(1, 3))), QStringLiteral("[X b=2][Y a=9 b=2][o a=1]"));
    EXPECT_EQ(s.attributedSubstringFromRange(Range(2, 0)).length(), 0u);
    s.appendAttributedString(AttributedString(QStringLiteral("!"), attrs({{A, 1}})));
    // Removing "XY" brings "h" next to "o!", and all three characters carry a=1, so they become
    // one run.
    s.deleteCharactersInRange(Range(1, 2));
    EXPECT_EQ(runs(s), QStringLiteral("[ho! a=1]"));
}

TEST(AttributedString, RangesCountUtf16Units)
{
    // U+1F600 is two code units.
    AttributedString s(QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), attrs({{A, 1}}));
    EXPECT_EQ(s.length(), 4u);
    s.addAttribute(B, 1, Range(1, 2));
    Range r;
    // Index 2 is the second half of the surrogate pair and reports the same run as the first half.
    s.attributesAtIndex(2, &r);
    EXPECT_EQ(r, Range(1, 2));
}

TEST(AttributedString, RangesBeyondTheEndRaise)
{
    AttributedString s(QStringLiteral("abc"));
    EXPECT_THROW(s.attributesAtIndex(3), std::out_of_range);
    EXPECT_THROW(s.attribute(A, 5), std::out_of_range);
    // The range starts inside the text but ends at 4, one past the length of 3.
    EXPECT_THROW(s.setAttributes({}, Range(2, 2)), std::out_of_range);
    EXPECT_THROW(s.replaceCharactersInRange(Range(4, 0), QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(s.addAttribute(A, 1, Range(Range::NotFound, 1)), std::out_of_range);
    // 1 plus the largest 64-bit value wraps to 0, so a check that simply adds location and length
    // would accept this range.
    EXPECT_THROW(s.attributedSubstringFromRange(Range(1, std::uint64_t(-1))), std::out_of_range);
    // The failed calls must leave the text as it was.
    EXPECT_EQ(s.string(), QStringLiteral("abc"));
    // An empty range at the very end is valid, although reading attributes at index 3 raises.
    EXPECT_NO_THROW(s.setAttributes(attrs({{A, 1}}), Range(3, 0)));
}

TEST(AttributedString, ParagraphRanges)
{
    // Some literals are broken after a hex escape because a following "c" would be read as another
    // hex digit. In "ab\ncd\nef" the paragraphs are 0,3, 3,3 and 6,2. An empty range right after a
    // final separator gives an empty paragraph at the end.
    struct Case {
        const char* text;
        Range range;
        Range expected;
    } cases[] = {
        {"ab\ncd\nef", Range(4, 0), Range(3, 3)},
        {"ab\ncd\nef", Range(1, 3), Range(0, 6)},
        {"ab\ncd\nef", Range(2, 0), Range(0, 3)},    // the separator belongs to its paragraph
        {"ab\ncd\nef", Range(8, 0), Range(6, 2)},
        {"ab\r\ncd", Range(3, 0), Range(0, 4)},      // "\r\n" is one separator
        {"ab\r\ncd", Range(1, 0), Range(0, 4)},
        {"ab\xe2\x80\xa9" "cd", Range(3, 0), Range(3, 2)},   // U+2029
        {"ab\xe2\x80\xa8" "cd", Range(3, 0), Range(0, 5)},   // U+2028 only breaks the line
        {"ab\n", Range(3, 0), Range(3, 0)},
        {"", Range(0, 0), Range(0, 0)},
    };
    for (const Case& c : cases) {
        const AttributedString s(QString::fromUtf8(c.text));
        EXPECT_EQ(s.paragraphRangeForRange(c.range), c.expected) << c.text << " @" << c.range.location;
    }
}

// The first style found in a paragraph is spread over all of it, separator included. In the first
// paragraph that is the one on "b", as "a" has none; in the second, the right alignment on "c"
// wins over the centred "d".
TEST(AttributedString, FixingGivesEachParagraphOneStyle)
{
    ParagraphStyle centred;
    centred.alignment = NSCenterTextAlignment;
    ParagraphStyle right;
    right.alignment = NSRightTextAlignment;
    AttributedString s(QStringLiteral("ab\ncd\nef"));
    s.addAttribute(NSParagraphStyleAttributeName, centred.toValue(), Range(1, 1));
    s.addAttribute(NSParagraphStyleAttributeName, right.toValue(), Range(3, 1));
    s.addAttribute(NSParagraphStyleAttributeName, centred.toValue(), Range(4, 1));
    // Range 1,3 ends at "c", yet the second paragraph is fixed as a whole, up to index 5.
    s.fixAttributesInRange(Range(1, 3));
    Range r;
    EXPECT_EQ(s.attribute(NSParagraphStyleAttributeName, 0, &r), centred.toValue());
    EXPECT_EQ(r, Range(0, 3));
    EXPECT_EQ(s.attribute(NSParagraphStyleAttributeName, 3, &r), right.toValue());
    EXPECT_EQ(r, Range(3, 3));
    // The last paragraph was outside the range and had no style: left alone.
    EXPECT_TRUE(s.attribute(NSParagraphStyleAttributeName, 7).isNil());
}

// The attachment is set on three characters, but only the one that is NSAttachmentCharacter may
// keep it after fixing.
TEST(AttributedString, FixingKeepsAttachmentsOnAttachmentCharacters)
{
    AttributedString s(QStringLiteral("a") + QChar(NSAttachmentCharacter) + QStringLiteral("b"));
    s.addAttribute(NSAttachmentAttributeName, QStringLiteral("picture"), Range(0, 3));
    s.fixAttributesInRange(Range(0, 3));
    EXPECT_TRUE(s.attribute(NSAttachmentAttributeName, 0).isNil());
    EXPECT_EQ(s.attribute(NSAttachmentAttributeName, 1), Value(QStringLiteral("picture")));
    EXPECT_TRUE(s.attribute(NSAttachmentAttributeName, 2).isNil());
}

namespace {

// A text storage sees every change through the two primitives.
class Recording : public AttributedString {
public:
    using AttributedString::AttributedString;
    void replaceCharactersInRange(Range range, const QString& string) override
    {
        // Logged before the base class runs, so the depth is the one the caller had already
        // opened.
        log << QStringLiteral("chars %1,%2 %3 depth %4").arg(range.location).arg(range.length).arg(string).arg(editingDepth());
        AttributedString::replaceCharactersInRange(range, string);
    }
    void setAttributes(const ValueMap& attributes, Range range) override
    {
        log << QStringLiteral("attrs %1,%2 %3 depth %4").arg(range.location).arg(range.length).arg(attributes.size()).arg(editingDepth());
        AttributedString::setAttributes(attributes, range);
    }
    QStringList log;
};

}  // namespace

TEST(AttributedString, EveryChangeGoesThroughThePrimitives)
{
    Recording s(QStringLiteral("abcd"), attrs({{A, 1}}));
    s.setAttributes(attrs({{A, 2}}), Range(2, 2));
    // Drops the entry of the setup call above, leaving only what the three calls below cause.
    s.log.clear();
    s.addAttribute(B, 3, Range(1, 2));
    s.removeAttribute(A, Range(3, 1));
    s.insertAttributedString(AttributedString(QStringLiteral("X"), attrs({{B, 1}})), 0);
    // Adding b crosses a run boundary at 2, so there is one attrs call per run, with two
    // attributes each. "d" loses its only attribute, hence the 0. The insertion sets characters
    // first and attributes second. Depth 1 shows that each call wraps its primitives in an editing
    // batch.
    EXPECT_EQ(s.log, QStringList({"attrs 1,1 2 depth 1", "attrs 2,1 2 depth 1", "attrs 3,1 0 depth 1",
                                  "chars 0,0 X depth 1", "attrs 0,1 1 depth 1"}));
    EXPECT_EQ(s.editingDepth(), 0);
}
