/*
 * Measures attributed strings with drawingSize and compares the results with sizes worked out from
 * the font's metrics. The width is that of the widest line and the height is the sum of the lines,
 * so the tests vary line breaks, font size and kerning in turn.
 */
#include <Platform/Text/Font.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>

#include <gtest/gtest.h>

using namespace platform;

// The fixture face "LintMcCreeIntlBB-Bold" has one glyph, "A", 600 units wide, and
// ascent 800 + descent 200 units per 1000, no line gap.
TEST(StringDrawing, SizeOfLinesAndParagraphs)
{
    const Value bold = Font::fontWithName(QStringLiteral("LintMcCreeIntlBB-Bold"), 10).toValue();
    const Value italic = Font::fontWithName(QStringLiteral("LintMcCreeIntlBB-Italic"), 20).toValue();
    struct Case {
        QString text;
        double kern;
        Size expected;
    } cases[] = {
        {QStringLiteral("AAA"), 0, Size(18, 10)},
        {QStringLiteral("AAA\nA"), 0, Size(18, 20)},
        {QStringLiteral("A\nAAAA"), 0, Size(24, 20)},
        {QStringLiteral("AA") + QChar(0x2028) + QStringLiteral("A"), 0, Size(12, 20)},
        {QStringLiteral("AAA\n"), 0, Size(18, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ValueMap attributes{{NSFontAttributeName, bold}};
        if (c.kern)
            attributes.insert(NSKernAttributeName, c.kern);
        const Size size = drawingSize(AttributedString(c.text, attributes));
        EXPECT_NEAR(size.width, c.expected.width, 1e-6);
        EXPECT_NEAR(size.height, c.expected.height, 1e-6);
    }
    // A larger face on one character makes its line taller and wider.
    AttributedString mixed(QStringLiteral("AAA"), ValueMap{{NSFontAttributeName, bold}});
    // Only the middle letter changes. Its 10.4 is 0.52 of its size 20, and the line takes that
    // font's full height.
    mixed.addAttribute(NSFontAttributeName, italic, Range(1, 1));
    const Size size = drawingSize(mixed);
    // Qt places glyphs on a 1/64 point grid.
    EXPECT_NEAR(size.width, 6 + 10.4 + 6, 1.0 / 64);
    EXPECT_NEAR(size.height, 20, 1e-6);
    EXPECT_EQ(drawingSize(AttributedString()), Size());
}

TEST(StringDrawing, KerningWidensEveryCharacter)
{
    ValueMap attributes{{NSFontAttributeName, Font::fontWithName(QStringLiteral("DejaVuSans"), 10).toValue()}};
    const double plain = drawingSize(AttributedString(QStringLiteral("AVA"), attributes)).width;
    attributes.insert(NSKernAttributeName, 1.5);
    // Three characters at 1.5 each add 4.5, so the last one is widened too.
    EXPECT_NEAR(drawingSize(AttributedString(QStringLiteral("AVA"), attributes)).width, plain + 4.5, 1.0 / 64);
}
