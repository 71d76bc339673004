/*
 * Exercises the free functions that read and change font aspects, underlines, paragraph
 * attributes, text and tokens of an attributed string. The cases build a short string run by run,
 * call a function on a range or a list of ranges, and read the attributes back at chosen indexes,
 * so the expected values depend on where the runs begin. A nil value is the answer for a mixed
 * range, and also where there is nothing to read. Cases about messages create a log capture before
 * the call and search it afterwards. The fonts named in the strings must be installed, since
 * expectations compare their names and sizes.
 */
#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>
#include <tests/support/LogCapture.h>
#include <ZVGraphicsKit/Type/ZVStringDrawing.h>

#include <Platform/Core/SystemLog.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>

#include <gtest/gtest.h>

using namespace ZVGraphicsKit;

using namespace platform;

namespace {

Value font(const char* name, double size)
{
    // A font that is not installed is reported here by name, but EXPECT lets the test go on, so
    // later mismatches may only follow from this one.
    const Font f = Font::fontWithName(QString::fromLatin1(name), size);
    EXPECT_FALSE(f.isNull()) << name;
    return f.toValue();
}

QString fontName(const AttributedString& s, std::uint64_t index)
{
    // Reads the font of a single character; the index must lie in the run under test, since a
    // neighbouring run can hold another font.
    return Font::fromValue(s.attribute(NSFontAttributeName, index)).fontName();
}

double fontSize(const AttributedString& s, std::uint64_t index)
{
    return Font::fromValue(s.attribute(NSFontAttributeName, index)).pointSize();
}

const Value red = Value(QStringLiteral("red"));   // any value stands for a colour here

// A string of runs: (text, font name, size).
AttributedString runs(std::initializer_list<std::tuple<const char*, const char*, double>> parts)
{
    // Parts are appended in order, so indexes follow from the text lengths: after "ab" and "cd"
    // the third part starts at index 4.
    AttributedString s;
    for (const auto& [text, name, size] : parts)
        s.appendAttributedString(AttributedString(QString::fromUtf8(text), ValueMap{{NSFontAttributeName, font(name, size)}}));
    return s;
}

}  // namespace

TEST(ZVAttributedStringAdditions, AspectsReadOverARange)
{
    // Indexes 0 and 1 are bold at 12 points, 2 and 3 regular at 12, 4 and 5 another family at 14.
    // Range(0, 4) therefore mixes weights but shares family and size, while Range(3, 2) covers the
    // indexes 3 and 4 and so two families.
    AttributedString s = runs({{"ab", "ComicNeue-Bold", 12}, {"cd", "ComicNeue-Regular", 12}, {"ef", "DejaVuSans", 14}});
    // Ranges are location and length. The size step reads as the size itself, 14 for the last run,
    // although setting it adds to the size.
    struct Case {
        ZVFontAspect aspect;
        Range range;
        Value expected;
    } cases[] = {
        {ZVFontAspectBold, Range(0, 2), Value(true)},
        {ZVFontAspectBold, Range(0, 3), Value()},            // mixed
        {ZVFontAspectBold, Range(2, 4), Value(false)},
        {ZVFontAspectFamily, Range(0, 4), Value(QStringLiteral("Comic Neue"))},
        {ZVFontAspectFamily, Range(3, 2), Value()},
        {ZVFontAspectPointSize, Range(0, 4), Value(12.0f)},
        {ZVFontAspectSizeStep, Range(4, 2), Value(14.0f)},
        {ZVFontAspectStyle, Range(2, 2), Value(QStringLiteral("Regular"))},
        {ZVFontAspectStyle, Range(0, 6), Value()},
        {ZVFontAspectFont, Range(4, 2), font("DejaVuSans", 14)},
        {ZVFontAspectItalic, Range(0, 6), Value(false)},
        {ZVFontAspectUnderline, Range(0, 6), Value(false)},  // no underline reads NO, not nil
        // A caret reads the character before it, the first one at 0.
        {ZVFontAspectBold, Range(3, 0), Value(false)},
        {ZVFontAspectBold, Range(2, 0), Value(true)},
        {ZVFontAspectBold, Range(0, 0), Value(true)},
        {ZVFontAspectPointSize, Range(6, 0), Value(14.0f)},
        {ZVFontAspectPointSize, Range(7, 0), Value()},       // caret beyond the end
        {ZVFontAspectPointSize, Range(6, 2), Value()},       // range beyond the end
        {ZVFontAspectPointSize, Range(4, 10), Value(14.0f)}, // only the characters inside count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueForFontAspect(s, c.aspect, c.range), c.expected)
            << "aspect " << c.aspect << " at " << c.range.location << "," << c.range.length;
    }
    // A caret at 0 reads the first character, and an empty string has none, so the answer is nil.
    EXPECT_TRUE(valueForFontAspect(AttributedString(), ZVFontAspectFont, Range(0, 0)).isNil());
}

TEST(ZVAttributedStringAdditions, MixedAnswersStartAtTheFirstValue)
{
    AttributedString s(QStringLiteral("xy"), ValueMap{{NSFontAttributeName, font("DejaVuSans", 12)}});
    // The first character gives red and the second has no colour, which disagrees with the value
    // already found: the answer is nil.
    s.addAttribute(NSForegroundColorAttributeName, red, Range(0, 1));
    EXPECT_TRUE(valueForFontAspect(s, ZVFontAspectColor, Range(0, 2)).isNil());
    AttributedString t(QStringLiteral("xy"), ValueMap{{NSFontAttributeName, font("DejaVuSans", 12)}});
    // Here the colour starts at the second character. The missing colour before it is passed over
    // because no value has been found yet, so the answer is red and not mixed.
    t.addAttribute(NSForegroundColorAttributeName, red, Range(1, 1));
    EXPECT_EQ(valueForFontAspect(t, ZVFontAspectColor, Range(0, 2)), red);

    // Over several ranges: the same rule between the ranges' answers.
    AttributedString u = runs({{"ab", "ComicNeue-Bold", 12}, {"cd", "ComicNeue-Regular", 12}, {"ef", "ComicNeue-Bold", 12}});
    // Both ranges lie on bold runs; the regular run between them belongs to neither and does not
    // count.
    EXPECT_EQ(valueForFontAspect(u, ZVFontAspectBold, {Range(0, 2), Range(4, 2)}), Value(true));
    // Range(3, 2) covers a regular and a bold character, so it is mixed by itself, and that nil
    // after a found value makes the whole answer nil.
    EXPECT_TRUE(valueForFontAspect(u, ZVFontAspectBold, {Range(0, 2), Range(3, 2)}).isNil());
    // The first range lies beyond the six characters and answers nil. As it comes before the first
    // value it is passed over, and the second range decides.
    EXPECT_EQ(valueForFontAspect(u, ZVFontAspectBold, {Range(9, 2), Range(0, 1)}), Value(true));
    EXPECT_TRUE(valueForFontAspect(u, ZVFontAspectBold, std::vector<Range>{}).isNil());
}

TEST(ZVAttributedStringAdditions, KerningReadsAsAFractionOfTheSize)
{
    AttributedString s = runs({{"abcd", "DejaVuSans", 12}});
    s.addAttribute(NSKernAttributeName, 1.2, Range(0, 4));
    // The attribute holds points and the aspect a fraction of the font size: 1.2 / 12 = 0.1.
    EXPECT_EQ(valueForFontAspect(s, ZVFontAspectKerning, Range(0, 4)), Value(0.1f));
    // A kerning that changes inside one font's run is mixed.
    s.addAttribute(NSKernAttributeName, 2.4, Range(2, 2));
    // There is a single font run but two kerning values, 1.2 and 2.4, so stepping by font runs and
    // reading the kerning at their start would miss the change at index 2.
    EXPECT_TRUE(valueForFontAspect(s, ZVFontAspectKerning, Range(0, 4)).isNil());
    EXPECT_EQ(valueForFontAspect(s, ZVFontAspectKerning, Range(2, 2)), Value(0.2f));
    // No kerning counts as 0.
    EXPECT_EQ(valueForFontAspect(runs({{"a", "DejaVuSans", 12}}), ZVFontAspectKerning, Range(0, 1)), Value(0.0f));
}

TEST(ZVAttributedStringAdditions, UnknownAspectsReadNilAndLog)
{
    // The capture has to exist before the call, or the message would be gone by the time it is
    // looked for.
    tftest::LogCapture log;
    // Aspects are plain numbers, so 10 compiles; it lies just past the 0 to 9 that
    // EmptyRangesAndNilValuesChangeNothing walks through.
    EXPECT_TRUE(valueForFontAspect(runs({{"ab", "DejaVuSans", 12}}), 10, Range(0, 2)).isNil());
    EXPECT_TRUE(log.contains(QStringLiteral("unhandled case")));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR")));
}

TEST(ZVAttributedStringAdditions, SettingSizeAndKerningKeepsTheRest)
{
    // Size step 2 on runs of 10 and 14 points; kerning stays the same fraction.
    AttributedString s = runs({{"ab", "ComicNeue-Bold", 10}, {"cd", "ComicNeue-Italic", 14}});
    s.addAttribute(NSKernAttributeName, 1.0, Range(0, 2));
    s.addAttribute(NSForegroundColorAttributeName, red, Range(0, 4));
    // The step is added to the size of each run, 10 + 2 = 12 and 14 + 2 = 16, where setting a
    // point size would level them.
    setValueForFontAspect(s, Value(2), ZVFontAspectSizeStep, Range(0, 4));
    EXPECT_EQ(fontName(s, 0), QStringLiteral("ComicNeue-Bold"));
    EXPECT_EQ(fontSize(s, 0), 12);
    EXPECT_EQ(fontName(s, 2), QStringLiteral("ComicNeue-Italic"));
    EXPECT_EQ(fontSize(s, 2), 16);
    // Kerning of 1.0 at 10 points is a fraction of 0.1, and 0.1 of the new 12 points is 1.2. The
    // tolerance allows for rounding on the way through the fraction.
    EXPECT_NEAR(s.attribute(NSKernAttributeName, 0).toDouble(), 1.2, 1e-9);
    // A run without kerning stays without the attribute; it does not get an explicit 0.
    EXPECT_TRUE(s.attribute(NSKernAttributeName, 2).isNil());
    EXPECT_EQ(s.attribute(NSForegroundColorAttributeName, 3), red);

    // Kerning 0.25 on a 20-point run stores 5.
    AttributedString k = runs({{"abc", "DejaVuSans", 20}});
    // The range covers "b" and "c", and 0.25 * 20 = 5 points is stored there; "a" before it stays
    // without kerning.
    setValueForFontAspect(k, Value(0.25), ZVFontAspectKerning, Range(1, 2));
    EXPECT_TRUE(k.attribute(NSKernAttributeName, 0).isNil());
    EXPECT_EQ(k.attribute(NSKernAttributeName, 1), Value(5.0));

    // Resizing "a" alone splits the font run: the rest keeps its 20 points, and its kerning is not
    // scaled along.
    setValueForFontAspect(k, Value(9.5), ZVFontAspectPointSize, Range(0, 1));
    EXPECT_EQ(fontSize(k, 0), 9.5);
    EXPECT_EQ(fontSize(k, 1), 20);
    EXPECT_EQ(k.attribute(NSKernAttributeName, 1), Value(5.0));
}

TEST(ZVAttributedStringAdditions, SettingFamilyStyleBoldItalic)
{
    // A family change carries bold and italic over to the new family, and a style change stays in
    // the family. In LintMcCreeIntlBB, bold takes the place of italic, and turning italic off
    // leaves its bold face as it is.
    struct Case {
        const char* from;
        ZVFontAspect aspect;
        Value value;
        const char* to;
    } cases[] = {
        {"ComicNeue-BoldItalic", ZVFontAspectFamily, Value(QStringLiteral("DejaVu Serif")), "DejaVuSerif-BoldItalic"},
        {"ComicNeue-Bold", ZVFontAspectStyle, Value(QStringLiteral("Light Italic")), "ComicNeue-LightItalic"},
        {"LintMcCreeIntlBB-Italic", ZVFontAspectBold, Value(true), "LintMcCreeIntlBB-Bold"},
        {"LintMcCreeIntlBB-Bold", ZVFontAspectItalic, Value(false), "LintMcCreeIntlBB-Bold"},
        {"DigitalStrip", ZVFontAspectItalic, Value(true), "DigitalStripItalic"},
        {"ComicNeue-Italic", ZVFontAspectItalic, Value(false), "ComicNeue-Regular"},
        {"ComicNeue-Italic", ZVFontAspectFont, font("DejaVuSans", 12), "DejaVuSans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " aspect " + std::to_string(c.aspect));
        AttributedString s = runs({{"word", c.from, 11}});
        setValueForFontAspect(s, c.value, c.aspect, Range(0, 4));
        EXPECT_EQ(fontName(s, 0), QString::fromLatin1(c.to));
        // The name is read at index 0 alone, so the run is checked too: a change that reached just
        // part of the word would leave a shorter run.
        Range run;
        s.attributesAtIndex(0, &run);
        EXPECT_EQ(run, Range(0, 4));
    }
}

TEST(ZVAttributedStringAdditions, AMissingStyleStopsTheChangeThere)
{
    tftest::LogCapture log;
    AttributedString s = runs({{"ab", "ComicNeue-Bold", 12}, {"cd", "LintMcCreeIntlBB", 12}, {"ef", "ComicNeue-Regular", 12}});
    // Runs are changed from the start of the range onwards. "ab" gets its Light face, the family
    // of "cd" has none and the change ends there, so "ef" stays regular although its family has a
    // Light face. What was changed before the stop is not undone.
    setValueForFontAspect(s, Value(QStringLiteral("Light")), ZVFontAspectStyle, Range(0, 6));
    EXPECT_EQ(fontName(s, 0), QStringLiteral("ComicNeue-Light"));
    EXPECT_EQ(fontName(s, 2), QStringLiteral("LintMcCreeIntlBB"));
    EXPECT_EQ(fontName(s, 4), QStringLiteral("ComicNeue-Regular"));
    // The message names the style asked for and the font it could not be found for, with its size.
    EXPECT_TRUE(log.contains(QStringLiteral("unable to determine face for style Light (LintMcCreeIntlBB 12pt)")));
    // Stopping midway must still balance the begin and end of editing; a depth above 0 would mean
    // that an edit was left open.
    EXPECT_EQ(s.editingDepth(), 0);
}

TEST(ZVAttributedStringAdditions, EmptyRangesAndNilValuesChangeNothing)
{
    const AttributedString original = runs({{"ab", "ComicNeue-Bold", 12}, {"cd", "DejaVuSans", 14}});
    // The aspects are numbered 0 to 9 without gaps, so a counter reaches them; a new aspect needs
    // a new upper bound here.
    for (ZVFontAspect aspect = 0; aspect <= 9; ++aspect) {
        // A fresh copy for each aspect, so that a change made by one cannot show up under the
        // next.
        AttributedString s = original;
        // The value is of a kind that suits the aspect: a font, a name, or a number that also
        // serves as true. The empty range is then what prevents the change, not an unusable value.
        const Value value = aspect == ZVFontAspectFont ? font("DejaVuSans", 30)
                            : aspect == ZVFontAspectFamily || aspect == ZVFontAspectStyle ? Value(QStringLiteral("Light"))
                                                                                          : Value(1);
        // Carets at the start, inside the first run, on the border between the runs and at the end
        // of the four characters.
        for (std::uint64_t caret : {0u, 1u, 2u, 4u})
            setValueForFontAspect(s, value, aspect, Range(caret, 0));
        EXPECT_EQ(s, original) << "aspect " << aspect;
    }
    tftest::LogCapture log;
    AttributedString s = original;
    setValueForFontAspect(s, Value(), ZVFontAspectBold, Range(0, 4));
    EXPECT_EQ(s, original);
    // The message gives the aspect as a number; 8 is the bold aspect passed above.
    EXPECT_TRUE(log.contains(QStringLiteral("nil value for font aspect 8")));
}

TEST(ZVAttributedStringAdditions, UnderlineColourAndRangesBeyondTheEnd)
{
    AttributedString s = runs({{"abcd", "DejaVuSans", 12}});
    setValueForFontAspect(s, Value(true), ZVFontAspectUnderline, Range(1, 10));   // cut at the end
    EXPECT_TRUE(s.attribute(NSUnderlineStyleAttributeName, 0).isNil());
    // Switching the underline on stores the style number 2, not a boolean. valueForFontAspect
    // turns it back into true, as the next line shows.
    EXPECT_EQ(s.attribute(NSUnderlineStyleAttributeName, 3), Value(2));
    EXPECT_EQ(valueForFontAspect(s, ZVFontAspectUnderline, Range(1, 3)), Value(true));
    // The ranges are handled one by one: the characters at 1 and 3 lose the underline, and the one
    // between them at 2 keeps it.
    setValueForFontAspect(s, Value(false), ZVFontAspectUnderline, {Range(1, 1), Range(3, 1)});
    EXPECT_EQ(valueForFontAspect(s, ZVFontAspectUnderline, Range(2, 1)), Value(true));
    EXPECT_EQ(valueForFontAspect(s, ZVFontAspectUnderline, Range(3, 1)), Value(false));

    setValueForFontAspect(s, red, ZVFontAspectColor, Range(0, 2));
    EXPECT_EQ(valueForFontAspect(s, ZVFontAspectColor, Range(0, 2)), red);

    // Style and colour are set together, and the range is cut to the four characters.
    setUnderline(s, true, red, Range(0, 99));
    EXPECT_EQ(s.attribute(NSUnderlineStyleAttributeName, 0), Value(2));
    EXPECT_EQ(s.attribute(NSUnderlineColorAttributeName, 3), red);
    // Switching off removes the colour along with the style, even though a colour is passed; index
    // 2 lies outside the range and keeps both.
    setUnderline(s, false, red, {Range(0, 2)});
    EXPECT_TRUE(s.attribute(NSUnderlineStyleAttributeName, 1).isNil());
    EXPECT_TRUE(s.attribute(NSUnderlineColorAttributeName, 1).isNil());
    EXPECT_EQ(s.attribute(NSUnderlineColorAttributeName, 2), red);

    // Range(2, 5) would end at 7; the link lands on the indexes 2 and 3.
    setAttribute(s, NSLinkAttributeName, Value(QStringLiteral("https://example.org")), Range(2, 5));
    EXPECT_EQ(s.attribute(NSLinkAttributeName, 3), Value(QStringLiteral("https://example.org")));
    // A nil value removes the attribute instead of storing nil. Range(0, 3) ends before index 3,
    // which keeps its link.
    setAttribute(s, NSLinkAttributeName, Value(), {Range(0, 3)});
    EXPECT_TRUE(s.attribute(NSLinkAttributeName, 2).isNil());
    EXPECT_FALSE(s.attribute(NSLinkAttributeName, 3).isNil());
}

TEST(ZVAttributedStringAdditions, ParagraphAttributes)
{
    // The paragraphs take the indexes 0 to 3, 4 to 7 and 8 to 12, each newline belonging to the
    // paragraph it ends. The locations below are chosen by these borders.
    AttributedString s = runs({{"one\ntwo\nthree", "DejaVuSans", 12}});
    // Without a paragraph style the two readers differ: this one falls back to 0, while
    // valueForParagraphAttribute answers from the default style, where the alignment is 4.
    EXPECT_EQ(textAlignmentOfFirstParagraph(s), NSLeftTextAlignment);   // no style: 0
    EXPECT_EQ(textAlignmentOfFirstParagraph(AttributedString()), NSLeftTextAlignment);
    EXPECT_EQ(valueForParagraphAttribute(s, u"alignment", Range(0, 0)), Value(4ul));   // the default style's
    EXPECT_EQ(valueForParagraphAttribute(AttributedString(), u"lineHeightMultiple", Range(0, 0)), Value(0.0));

    // A range of one character inside the paragraph is enough; the expected run of 0 to 3 shows
    // that the whole paragraph gets the style.
    setTextAlignment(s, NSCenterTextAlignment, Range(1, 1));
    EXPECT_EQ(textAlignmentOfFirstParagraph(s), NSCenterTextAlignment);
    // Fixing carried the style over the first paragraph only.
    Range run;
    s.attribute(NSParagraphStyleAttributeName, 0, &run);
    EXPECT_EQ(run, Range(0, 4));
    EXPECT_EQ(valueForParagraphAttribute(s, u"alignment", Range(5, 0)), Value(4ul));

    // A new value covers whole paragraph-style runs from the range's start to its end,
    // and no paragraph outside them.
    setParagraphAttribute(s, u"paragraphSpacing", Value(6.0), Range(2, 3));
    // The range covers the indexes 2 to 4 and so touches the first two paragraphs. Both get the
    // spacing of 6, yet each keeps its own alignment, 2 and 4, because one attribute is replaced
    // and not the whole style. The third paragraph still reads 0.
    EXPECT_EQ(valueForParagraphAttribute(s, u"paragraphSpacing", Range(0, 0)), Value(6.0));
    EXPECT_EQ(valueForParagraphAttribute(s, u"alignment", Range(0, 0)), Value(2ul));
    EXPECT_EQ(valueForParagraphAttribute(s, u"paragraphSpacing", Range(6, 0)), Value(6.0));
    EXPECT_EQ(valueForParagraphAttribute(s, u"alignment", Range(6, 0)), Value(4ul));
    EXPECT_EQ(valueForParagraphAttribute(s, u"paragraphSpacing", Range(12, 0)), Value(0.0));
    // A location at or beyond the end reads the last character.
    setParagraphAttribute(s, u"paragraphSpacing", Value(3.0), Range(40, 0));
    // Location 40 stands for index 12 both when setting and when reading. The whole last paragraph
    // changes, seen at 9, while index 7, the newline of the second one, keeps 6.
    EXPECT_EQ(valueForParagraphAttribute(s, u"paragraphSpacing", Range(40, 0)), Value(3.0));
    EXPECT_EQ(valueForParagraphAttribute(s, u"paragraphSpacing", Range(9, 0)), Value(3.0));
    EXPECT_EQ(valueForParagraphAttribute(s, u"paragraphSpacing", Range(7, 0)), Value(6.0));

    AttributedString t = runs({{"one\ntwo", "DejaVuSans", 12}});
    // Index 5 lies in the second paragraph, which starts at 4; the first one keeps the default
    // multiple of 0.
    setParagraphAttribute(t, u"lineHeightMultiple", Value(1.5), {Range(5, 1)});
    EXPECT_EQ(valueForParagraphAttribute(t, u"lineHeightMultiple", Range(4, 0)), Value(1.5));
    EXPECT_EQ(valueForParagraphAttribute(t, u"lineHeightMultiple", Range(0, 0)), Value(0.0));
    AttributedString empty;
    // There is no character that could carry a style, so the call has to return without adding
    // anything.
    setParagraphAttribute(empty, u"alignment", Value(1ul), Range(0, 0));
    EXPECT_EQ(empty.length(), 0u);
}

TEST(ZVAttributedStringAdditions, SafeMaxIndex)
{
    const AttributedString six(QStringLiteral("abcdef"));
    // The answer is location plus length, held to the last index: (0, 3) gives 3, while (3, 3)
    // would give 6 and is held to 5. It is thus one past the range where the string goes on, and
    // the last character where it does not.
    struct Case {
        Range range;
        std::int64_t expected;
    } cases[] = {{Range(0, 3), 3}, {Range(2, 0), 2}, {Range(3, 3), 5}, {Range(4, 9), 5}, {Range(Range::NotFound, 2), 5}};
    for (const Case& c : cases)
        EXPECT_EQ(safeMaxIndexInRange(six, c.range), c.expected) << c.range.location << "," << c.range.length;
    // The last index of an empty string is 0 - 1 = -1, which is why the result is signed; a caller
    // must check for it before using it as an index.
    EXPECT_EQ(safeMaxIndexInRange(AttributedString(), Range(0, 0)), -1);
}

TEST(ZVAttributedStringAdditions, TrimmingAndTrailingWhitespace)
{
    const ValueMap bold{{NSFontAttributeName, font("ComicNeue-Bold", 12)}};
    // When nothing is left the result is an empty optional, not an empty string, and an empty
    // input gives the same.
    EXPECT_FALSE(attributedStringByTrimmingCharactersInSet(AttributedString(QStringLiteral("  "), bold), zvIsWhitespaceOrNewline));
    EXPECT_FALSE(attributedStringByTrimmingCharactersInSet(AttributedString(), zvIsWhitespaceOrNewline));
    const auto trimmed = attributedStringByTrimmingCharactersInSet(AttributedString(QStringLiteral(" a "), bold), zvIsWhitespaceOrNewline);
    // ASSERT and not EXPECT, because the optional is dereferenced next and an empty one must end
    // the test first.
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(*trimmed, AttributedString(QStringLiteral("a"), bold));
    // The no-break space U+00A0 counts as whitespace at the ends, and the space between the words
    // is kept.
    const auto inner = attributedStringByTrimmingCharactersInSet(AttributedString(QStringLiteral("\n\tto be\u00a0")),
                                                                 zvIsWhitespaceOrNewline);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->string(), QStringLiteral("to be"));

    AttributedString s(QStringLiteral("ab c \n\t "), bold);
    // Works in place and on the end alone. Blanks, tabs and newlines go until the "c", and the
    // space inside stays. A string of nothing else becomes empty, where trimming would give no
    // string.
    stripTrailingWhitespace(s);
    EXPECT_EQ(s, AttributedString(QStringLiteral("ab c"), bold));
    AttributedString blank(QStringLiteral(" \n"));
    stripTrailingWhitespace(blank);
    EXPECT_EQ(blank.length(), 0u);
}

TEST(ZVAttributedStringAdditions, ReplacingOccurrences)
{
    AttributedString s(QStringLiteral("cat, Cat and CAT"));
    s.addAttribute(NSForegroundColorAttributeName, red, Range(5, 1));   // the "C" of "Cat"
    // A start value that no case expects, so a count that is not written shows up.
    std::uint64_t count = 99;
    // Matching ignores case: the three spellings at 0, 5 and 13 are replaced alike, and the new
    // text is put in as given, without copying their capitals.
    const AttributedString dogs = attributedStringByReplacingOccurrencesOfString(s, QStringLiteral("cat"), QStringLiteral("dog"), &count);
    EXPECT_EQ(dogs.string(), QStringLiteral("dog, dog and dog"));
    EXPECT_EQ(count, 3u);
    // The replacement takes the attributes of the first replaced character.
    Range run;
    EXPECT_EQ(dogs.attribute(NSForegroundColorAttributeName, 5, &run), red);
    // Red was on the "C" alone and now covers the three characters of the new word.
    EXPECT_EQ(run, Range(5, 3));
    // The result is a new string; the one passed in keeps its text.
    EXPECT_EQ(s.string(), QStringLiteral("cat, Cat and CAT"));

    // The inserted text is not searched again.
    EXPECT_EQ(attributedStringByReplacingOccurrencesOfString(AttributedString(QStringLiteral("aaa")), QStringLiteral("a"),
                                                             QStringLiteral("aa"), &count).string(),
              QStringLiteral("aaaaaa"));
    // The count is of matches, three, and not of the six letters put in.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(attributedStringByReplacingOccurrencesOfString(s, QStringLiteral("dog"), QStringLiteral("x"), &count), s);
    EXPECT_EQ(count, 0u);
    // An empty search string counts as no match: the string comes back unchanged and the count is
    // 0.
    EXPECT_EQ(attributedStringByReplacingOccurrencesOfString(s, QString(), QStringLiteral("x"), &count), s);
    EXPECT_EQ(count, 0u);
    // A null replacement deletes the matches, leaving the spaces around them, and the count may be
    // left out.
    EXPECT_EQ(attributedStringByReplacingOccurrencesOfString(s, QStringLiteral("CAT"), QString()).string(),
              QStringLiteral(",  and "));
}

namespace {

// Shows "page N" for a page-number token and keeps when a date token was first shown.
class Element : public ZVTokenDelegate {
public:
    // The properties are passed by reference, and what is inserted here is found in the token
    // afterwards. Returning nullopt means there is no text for this kind.
    std::optional<AttributedString> tokenValueForKind(const QString& kind, ValueMap& properties,
                                                      const ValueMap& defaultAttributes) override
    {
        // Recorded before the kind is looked at, so requests that end without a text are kept as
        // well.
        kinds << kind;
        if (kind == QLatin1String("pageNumber"))
            return AttributedString(QString::number(page), defaultAttributes);
        if (kind == QLatin1String("date")) {
            // The date is written at the first request and read back later, which keeps it the
            // same over repeated updates.
            if (!properties.contains(QStringLiteral("opened")))
                properties.insert(QStringLiteral("opened"), QStringLiteral("2026-12-16"));
            return AttributedString(properties.value(QStringLiteral("opened")).toString(), defaultAttributes);
        }
        return std::nullopt;
    }
    int page = 7;
    QStringList kinds;
};

ValueMap token(const char* kind, const char* uuid)
{
    return ValueMap{{ZVTokenKindKey, QString::fromLatin1(kind)}, {ZVTokenUUIDKey, QString::fromLatin1(uuid)}};
}

}  // namespace

TEST(ZVAttributedStringAdditions, TokensAreRefreshedThroughTheDelegate)
{
    // The placeholders stand at 5, 11 and 17, each two characters long, and the token ranges below
    // must match them.
    AttributedString s(QStringLiteral("Page ## of ?? on --."));
    s.addAttribute(ZVTokenAttributeName, token("pageNumber", "1"), Range(5, 2));
    s.addAttribute(ZVTokenAttributeName, token("pageCount", "2"), Range(11, 2));
    s.addAttribute(ZVTokenAttributeName, token("date", "3"), Range(17, 2));
    const ValueMap defaults{{NSFontAttributeName, font("ComicNeue-Bold", 12)}};
    Element element;
    // Two digits replace two characters, so the later tokens do not move in this update; the date
    // then grows from 2 to 10 characters.
    element.page = 12;
    updateAllTokenValuesUsingDelegate(s, &element, defaults);
    EXPECT_EQ(s.string(), QStringLiteral("Page 12 of ?? on 2026-12-16."));
    // One request for each token, in text order, including the one that gets no text.
    EXPECT_EQ(element.kinds, QStringList({"pageNumber", "pageCount", "date"}));

    // The new text carries the token (with the delegate's changes) and the given attributes.
    Range run;
    // Index 20 lies inside the new date, past the end of the old placeholder, so the token must
    // have been carried over to the longer text.
    const ValueMap date = s.attribute(ZVTokenAttributeName, 20, &run).toMap();
    EXPECT_EQ(run, Range(17, 10));
    EXPECT_EQ(date.value(QStringLiteral("opened")), Value(QStringLiteral("2026-12-16")));
    EXPECT_EQ(date.value(ZVTokenUUIDKey), Value(QStringLiteral("3")));
    EXPECT_EQ(s.attribute(NSFontAttributeName, 18), defaults.value(NSFontAttributeName));
    // A token the delegate has no text for stays as it was.
    EXPECT_EQ(s.attribute(ZVTokenAttributeName, 11).toMap(), token("pageCount", "2"));
    // The default attributes go to the replaced text; the space before it gets no font.
    EXPECT_TRUE(s.attribute(NSFontAttributeName, 4).isNil());

    // Again, on another page: the kept date stays.
    element.page = 3;
    // The page number shrinks from two characters to one, so the tokens behind it shift by one and
    // must still be found.
    updateAllTokenValuesUsingDelegate(s, &element, defaults);
    EXPECT_EQ(s.string(), QStringLiteral("Page 3 of ?? on 2026-12-16."));

    AttributedString plain(QStringLiteral("no tokens"));
    // With no token there is nothing to ask for, so even a null delegate must leave the text as it
    // is.
    updateAllTokenValuesUsingDelegate(plain, nullptr, defaults);
    updateAllTokenValuesUsingDelegate(plain, &element, defaults);
    EXPECT_EQ(plain.string(), QStringLiteral("no tokens"));
}

TEST(ZVAttributedStringAdditions, SizeForRectIsTheDrawingSize)
{
    const AttributedString s = runs({{"Hello", "ComicNeue-Regular", 18}});
    // The rectangle does not limit the result: 1 by 1 gives the full drawing size, and the empty
    // one below still gives a width.
    EXPECT_EQ(sizeForRect(s, Rect(0, 0, 1, 1)), drawingSize(s));
    EXPECT_GT(sizeForRect(s, Rect()).width, 0);
}
