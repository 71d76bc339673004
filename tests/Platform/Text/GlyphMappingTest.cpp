// Glyphs and characters: slots of ligatures and surrogate pairs, points and rects of
// characters, bidirectional levels and order, font fallback, the kerning attribute.

#include "TextLayoutTestSupport.h"

#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>

#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace platform;
using namespace layouttest;

namespace {

std::vector<std::uint32_t> glyphsOf(LayoutManager& lm)
{
    std::vector<std::uint32_t> glyphs;
    lm.getGlyphsInRange(Range(0, lm.numberOfGlyphs()), &glyphs, nullptr, nullptr);
    return glyphs;
}

std::uint32_t glyphOf(const Font& font, char32_t c)
{
    const QString s = QString::fromUcs4(&c, 1);
    const QList<quint32> glyphs = font.rawFont().glyphIndexesForString(s);
    return glyphs.isEmpty() ? 0 : glyphs.front();
}

}  // namespace

TEST(GlyphMapping, LigaturesAndSurrogatePairsFillTheirSlots)
{
    const Font font = dejaVu();
    // "ffi" is one ligature glyph for three characters.
    {
        TextSystem system = makeTextSystem(text(QStringLiteral("office")), Size(500, 100));
        LayoutManager& lm = *system.layoutManager;
        const std::vector<std::uint32_t> glyphs = glyphsOf(lm);
        ASSERT_EQ(glyphs.size(), 6u);
        EXPECT_EQ(glyphs[0], glyphOf(font, U'o'));
        EXPECT_NE(glyphs[1], glyphOf(font, U'f'));   // the ligature
        EXPECT_NE(glyphs[1], NSNullGlyph);
        EXPECT_EQ(glyphs[2], NSNullGlyph);
        EXPECT_EQ(glyphs[3], NSNullGlyph);
        EXPECT_EQ(glyphs[4], glyphOf(font, U'c'));
        Range actual;
        EXPECT_EQ(lm.glyphRangeForCharacterRange(Range(2, 1), &actual), Range(1, 3));
        EXPECT_EQ(actual, Range(1, 3));
        EXPECT_EQ(lm.characterRangeForGlyphRange(Range(0, 2)), Range(0, 4));
        EXPECT_EQ(lm.glyphRangeForCharacterRange(Range(4, 2)), Range(4, 2));
        // The ligature's characters share its place.
        EXPECT_EQ(lm.locationForGlyphAtIndex(3).x, lm.locationForGlyphAtIndex(1).x);
    }
    // Ligatures off: one glyph per character.
    {
        AttributedString s = text(QStringLiteral("office"));
        s.addAttribute(NSLigatureAttributeName, Value(0), Range(0, 6));
        TextSystem system = makeTextSystem(s, Size(500, 100));
        const std::vector<std::uint32_t> glyphs = glyphsOf(*system.layoutManager);
        EXPECT_EQ(glyphs[1], glyphOf(font, U'f'));
        EXPECT_EQ(glyphs[2], glyphOf(font, U'f'));
        EXPECT_EQ(glyphs[3], glyphOf(font, U'i'));
    }
    // A character beyond the basic plane: its glyph in the first slot, null in the second.
    {
        const char32_t mathA = 0x1D538;   // double-struck A
        ASSERT_TRUE(font.rawFont().supportsCharacter(mathA)) << "DejaVu Sans lacks U+1D538";
        const QString string = QStringLiteral("a") + QString::fromUcs4(&mathA, 1) + QStringLiteral("b");
        TextSystem system = makeTextSystem(text(string), Size(500, 100));
        LayoutManager& lm = *system.layoutManager;
        const std::vector<std::uint32_t> glyphs = glyphsOf(lm);
        ASSERT_EQ(glyphs.size(), 4u);
        EXPECT_EQ(glyphs[1], glyphOf(font, mathA));
        EXPECT_EQ(glyphs[2], NSNullGlyph);
        EXPECT_EQ(lm.glyphRangeForCharacterRange(Range(2, 1)), Range(1, 2));
        EXPECT_EQ(lm.glyphRangeForCharacterRange(Range(1, 0)), Range(1, 0));
    }
    // Separators hold the control glyph; a line separator breaks the line.
    {
        TextSystem system = makeTextSystem(text(QStringLiteral("a\nb\u2028c")), Size(500, 100));
        const std::vector<std::uint32_t> glyphs = glyphsOf(*system.layoutManager);
        EXPECT_EQ(glyphs[1], NSControlGlyph);
        EXPECT_EQ(glyphs[3], NSControlGlyph);
        EXPECT_EQ(lineRanges(*system.layoutManager, system.container.get()),
                  (std::vector<Range>{Range(0, 2), Range(2, 2), Range(4, 1)}));
    }
}

TEST(GlyphMapping, PointsAndRectsOfCharacters)
{
    const QString string = QStringLiteral("Hello there, general Kenobi");
    TextSystem system = makeTextSystem(text(string), Size(90, 500), 5);
    LayoutManager& lm = *system.layoutManager;
    TextContainer* c = system.container.get();
    auto glyphX = [&](std::uint64_t g) { return lm.lineFragmentRectForGlyphAtIndex(g).minX() + lm.locationForGlyphAtIndex(g).x; };
    auto glyphY = [&](std::uint64_t g) { return lm.lineFragmentRectForGlyphAtIndex(g).midY(); };

    // The point a third and two thirds across glyph 2.
    const double x2 = glyphX(2), x3 = glyphX(3);
    double fraction = -1;
    EXPECT_EQ(lm.characterIndexForPoint(Point(x2 + (x3 - x2) / 3, glyphY(2)), c, &fraction), 2u);
    EXPECT_NEAR(fraction, 1.0 / 3, 1e-6);
    EXPECT_EQ(lm.characterIndexForInsertionAtPoint(Point(x2 + (x3 - x2) / 3, glyphY(2)), c), 2u);
    EXPECT_EQ(lm.characterIndexForInsertionAtPoint(Point(x2 + 2 * (x3 - x2) / 3, glyphY(2)), c), 3u);
    // Left of a line: its first character; right of it: its end (before a wrapped line's
    // last space), and on the next line the next line's characters.
    Range first, second;
    lm.lineFragmentRectForGlyphAtIndex(0, &first);
    lm.lineFragmentRectForGlyphAtIndex(first.max(), &second);
    ASSERT_EQ(string[qsizetype(first.max()) - 1], u' ');
    EXPECT_EQ(lm.characterIndexForPoint(Point(-50, glyphY(second.location)), c), second.location);
    EXPECT_EQ(lm.characterIndexForInsertionAtPoint(Point(500, glyphY(0)), c), second.location - 1);
    EXPECT_EQ(lm.glyphIndexForPoint(Point(glyphX(second.location + 1) + 0.5, glyphY(second.location)), c),
              second.location + 1);

    // Rects: one per line for a range across a line end; a zero-width rect for a caret.
    const std::vector<Rect> one = lm.rectArrayForCharacterRange(Range(1, 3), c);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].minX(), glyphX(1), 1e-9);
    EXPECT_NEAR(one[0].maxX(), glyphX(4), 1e-9);
    EXPECT_EQ(one[0].size.height, lm.lineFragmentRectForGlyphAtIndex(1).size.height);
    EXPECT_EQ(lm.rectArrayForCharacterRange(Range(3, second.location), c).size(), 2u);
    const std::vector<Rect> caret = lm.rectArrayForCharacterRange(Range(2, 0), c);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_NEAR(caret[0].minX(), x2, 1e-9);
    EXPECT_EQ(caret[0].size.width, 0);

    // The glyphs in a rect around glyph 2 only, and that glyph's box.
    const Rect box = lm.boundingRectForGlyphRange(Range(2, 1), c);
    EXPECT_NEAR(box.minX(), x2, 1e-9);
    EXPECT_NEAR(box.maxX(), x3, 1e-9);
    EXPECT_EQ(lm.glyphRangeForBoundingRect(box.insetBy(1, 1), c), Range(2, 1));
    // A wide rect across two lines takes both whole.
    const Rect lines = Rect(-100, 1, 10000, lm.lineFragmentRectForGlyphAtIndex(second.location).maxY() - 2);
    EXPECT_EQ(lm.glyphRangeForBoundingRect(lines, c), Range(0, second.max()));
}

TEST(GlyphMapping, BidirectionalTextKeepsLogicalSlotsAndVisualPlaces)
{
    // Hebrew inside a left-to-right paragraph: levels 1, drawn right to left.
    const QString string = QString::fromUtf8("abc \u05D0\u05D1\u05D2 def");
    TextSystem system = makeTextSystem(text(string), Size(500, 100));
    LayoutManager& lm = *system.layoutManager;
    std::vector<std::uint8_t> levels;
    std::vector<std::uint64_t> characters;
    std::vector<std::uint32_t> glyphs;
    EXPECT_EQ(lm.getGlyphsInRange(Range(0, lm.numberOfGlyphs()), &glyphs, &characters, &levels), 11u);
    EXPECT_EQ(levels, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(characters[5], 5u);
    EXPECT_EQ(glyphs[4], glyphOf(dejaVu(), U'\u05D0'));
    EXPECT_GT(lm.locationForGlyphAtIndex(4).x, lm.locationForGlyphAtIndex(5).x);
    EXPECT_GT(lm.locationForGlyphAtIndex(5).x, lm.locationForGlyphAtIndex(6).x);
    EXPECT_GT(lm.locationForGlyphAtIndex(8).x, lm.locationForGlyphAtIndex(4).x);
    // "c", the space and the first two Hebrew letters are apart on screen (the third
    // letter lies between them): two rects. The whole word with " d" is one stretch.
    EXPECT_EQ(lm.rectArrayForCharacterRange(Range(2, 4), system.container.get()).size(), 2u);
    EXPECT_EQ(lm.rectArrayForCharacterRange(Range(4, 5), system.container.get()).size(), 1u);

    // A right-to-left paragraph: numbers inside it rise to level 2, and the natural
    // alignment puts the line at the right edge.
    const QString rtl = QString::fromUtf8("\u05D0\u05D1 12 \u05D2");
    TextSystem right = makeTextSystem(text(rtl), Size(300, 100), 5);
    right.layoutManager->getGlyphsInRange(Range(0, 7), nullptr, nullptr, &levels);
    EXPECT_EQ(levels, (std::vector<std::uint8_t>{1, 1, 1, 2, 2, 1, 1}));
    EXPECT_NEAR(right.layoutManager->usedRectForTextContainer(right.container.get()).maxX(), 300, 1e-6);
    EXPECT_LT(right.layoutManager->locationForGlyphAtIndex(3).x, right.layoutManager->locationForGlyphAtIndex(4).x);
}

TEST(GlyphMapping, MissingCharactersFallBackToAnotherFont)
{
    // Comic Neue has no Hebrew: Qt takes it from DejaVu; the runs say so.
    const QString string = QString::fromUtf8("Hi \u05E9\u05DC\u05D5\u05DD!");
    ASSERT_FALSE(comicNeue().rawFont().supportsCharacter(QChar(0x05E9)));
    TextSystem system = makeTextSystem(text(string, comicNeue()), Size(500, 100));
    QStringList families;
    std::size_t glyphCount = 0;
    for (const DrawnRun& run : drawnRuns(*system.layoutManager, Range(0, std::uint64_t(string.size())))) {
        families << run.family;
        glyphCount += run.glyphs.size();
        for (quint32 glyph : run.glyphs)
            EXPECT_NE(glyph, 0u) << "a missing glyph in " << run.family.toStdString();
    }
    EXPECT_TRUE(families.contains(QStringLiteral("Comic Neue")));
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(glyphCount, std::size_t(string.size()));
    // Each glyph names the font it was shaped in, for drawing it on its own.
    LayoutManager& lm = *system.layoutManager;
    EXPECT_NE(lm.glyphAtIndex(3), 0u);
    EXPECT_EQ(lm.rawFontForGlyphAtIndex(0).familyName(), QStringLiteral("Comic Neue"));
    const QRawFont hebrew = lm.rawFontForGlyphAtIndex(3);
    EXPECT_EQ(hebrew.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(hebrew.pathForGlyph(lm.glyphAtIndex(3)).isEmpty());
    EXPECT_FALSE(lm.rawFontForGlyphAtIndex(100).isValid());
}

TEST(GlyphMapping, KerningAttributeSpacesGlyphsAndWidensLines)
{
    const QString string = QStringLiteral("AVAVA To");
    auto kerned = [&](double kern, TextAlignment alignment = NSNaturalTextAlignment) {
        AttributedString s = text(string);
        if (kern != 0)
            s.addAttribute(NSKernAttributeName, Value(kern), Range(0, s.length()));
        ParagraphStyle style;
        style.alignment = alignment;
        s.addAttribute(NSParagraphStyleAttributeName, style.toValue(), Range(0, s.length()));
        return makeTextSystem(s, Size(300, 100), 0);
    };
    TextSystem plain = kerned(0), wide = kerned(2.5);
    for (std::uint64_t g = 0; g < std::uint64_t(string.size()); ++g) {
        // Each glyph moves by the kerning of every character before it; the font's own
        // pairs (A V, T o) still apply.
        EXPECT_NEAR(wide.layoutManager->locationForGlyphAtIndex(g).x - plain.layoutManager->locationForGlyphAtIndex(g).x,
                    2.5 * double(g), 1e-6)
            << "glyph " << g;
    }
    const Rect plainUsed = plain.layoutManager->usedRectForTextContainer(plain.container.get());
    const Rect wideUsed = wide.layoutManager->usedRectForTextContainer(wide.container.get());
    EXPECT_NEAR(wideUsed.size.width - plainUsed.size.width, 2.5 * double(string.size()), 1e-6);
    // Centred, the wider line stays centred.
    TextSystem centred = kerned(2.5, NSCenterTextAlignment);
    const Rect used = centred.layoutManager->usedRectForTextContainer(centred.container.get());
    EXPECT_NEAR(used.midX(), 150, 1.0 / 64);   // Qt centres on its 1/64 grid

    // Lines break earlier: no line with its kerning is wider than the container.
    const QString sentence = QStringLiteral("Kerned words take more room than the same words set tight");
    AttributedString s = text(sentence);
    s.addAttribute(NSKernAttributeName, Value(3.0), Range(0, s.length()));
    TextSystem narrow = makeTextSystem(s, Size(150, 1000), 0);
    TextSystem tight = makeTextSystem(text(sentence), Size(150, 1000), 0);
    const auto kernedLines = lineRanges(*narrow.layoutManager, narrow.container.get());
    EXPECT_GT(kernedLines.size(), lineRanges(*tight.layoutManager, tight.container.get()).size());
    for (const Range& line : kernedLines)
        EXPECT_LE(narrow.layoutManager->lineFragmentUsedRectForGlyphAtIndex(line.location).maxX(), 150 + 1e-6);
}
