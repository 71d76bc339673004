// The values of the settings: numbers, strings, colours, fonts and styled text.

#include "LegacyTestSupport.h"

#include <Application/Model/Values/AttributedStringAdditions.h>
#include <Application/Model/Values/FontAdditions.h>
#include <Application/Model/Values/XMLValueAdditions.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>

#include <tests/support/LogCapture.h>

#include <tinyxml2.h>

using namespace ToonfoldModel;

namespace {

// The settings are parsed from XML text rather than built as nodes, so the tests see what the
// parser hands to the conversion.
class LegacyValuesTest : public legacytest::LegacyTest {
protected:
    // The value of the first child of `<setting>xml</setting>`.
    platform::Value settingValue(const QByteArray& inner)
    {
        // White space has to be preserved, or the test of " two  words " would see a text already
        // changed by the parser.
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        const QByteArray xml = "<setting name=\"s\">" + inner + "</setting>";
        EXPECT_EQ(document.Parse(xml.constData(), std::size_t(xml.size())), tinyxml2::XML_SUCCESS);
        // The node belongs to the document, so the conversion has to happen while the document is
        // still in scope; the returned value outlives both.
        return objectFromXMLNode(document.FirstChildElement()->FirstChild());
    }
};

// The spelling decides the type: "1.0" is a floating-point number and "1" an integer, though they
// are equal in value.
TEST_F(LegacyValuesTest, SettingTextsReadAsFloatsIntegersOrStrings)
{
    const platform::Value real = settingValue("1.0");
    ASSERT_TRUE(real.isNumber());
    EXPECT_TRUE(real.isFloatingPoint());
    EXPECT_DOUBLE_EQ(real.toDouble(), 1.0);
    const platform::Value integer = settingValue("1");
    ASSERT_TRUE(integer.isNumber());
    EXPECT_FALSE(integer.isFloatingPoint());
    EXPECT_EQ(integer.toInt64(), 1);
    EXPECT_EQ(settingValue("-12").toInt64(), -12);
    EXPECT_EQ(settingValue("red").toString(), QStringLiteral("red"));
    // Made of number characters but no number: a string, as written.
    EXPECT_EQ(settingValue("1-2-3").toString(), QStringLiteral("1-2-3"));
    // A text with white space kept as the document has it.
    EXPECT_EQ(settingValue(" two  words ").toString(), QStringLiteral(" two  words "));
    const platform::Value color = settingValue("<color r=\"1\" g=\"0.5\" b=\"0\"/>");
    ASSERT_TRUE(platform::Color::fromValue(color));
    // The element has no alpha, and the expected colour has 0 as its fourth component, so a
    // missing alpha reads as fully transparent and not as opaque.
    EXPECT_EQ(*platform::Color::fromValue(color), platform::Color::colorWithCalibratedRed(1, 0.5, 0, 0));
}

TEST_F(LegacyValuesTest, TheFourTabStopKindsAndTheOtherDeclarations)
{
    tftest::LogCapture log;
    // Seven declarations, two of them malformed: "nonsense" has no colon and "a: b: c" has one too
    // many. Of the five tab stops the last has no letter for its kind.
    const platform::ValueMap attributes =
        cssToAttributes("tab-stops: 36-L 72-C 108-R 144-D 200; text-align: center; letter-spacing: 1.5; "
                        "text-decoration: underline; color: 1 0 0 1; nonsense; a: b: c");
    const auto paragraph = platform::ParagraphStyle::fromValue(attributes.value(platform::NSParagraphStyleAttributeName));
    ASSERT_TRUE(paragraph);
    // The size must hold before the loop below indexes the list; it also shows that the stop
    // without a kind was dropped and not given a default one.
    ASSERT_EQ(paragraph->tabStops.size(), 4u);
    const std::pair<platform::TextTabType, double> expected[] = {{platform::NSLeftTabStopType, 36},
                                                                 {platform::NSCenterTabStopType, 72},
                                                                 {platform::NSRightTabStopType, 108},
                                                                 {platform::NSDecimalTabStopType, 144}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(paragraph->tabStops[i].tabStopType(), expected[i].first) << i;
        EXPECT_DOUBLE_EQ(paragraph->tabStops[i].location(), expected[i].second) << i;
    }
    // The stop is left out with a line in the log, and the four before it are kept.
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to read tab-stop: 200")));
    EXPECT_EQ(paragraph->alignment, platform::NSCenterTextAlignment);
    EXPECT_FLOAT_EQ(float(attributes.value(platform::NSKernAttributeName).toDouble()), 1.5f);
    EXPECT_EQ(attributes.value(platform::NSUnderlineStyleAttributeName).toInt64(), 1);
    EXPECT_EQ(*platform::Color::fromValue(attributes.value(platform::NSForegroundColorAttributeName)),
              platform::Color::colorWithCalibratedRed(1, 0, 0, 1));
    // The declarations that do not split in two are left out.
    EXPECT_EQ(attributes.size(), 4);
}

TEST_F(LegacyValuesTest, ATspanWithoutAStyleAddsItsTextWithoutAttributes)
{
    tinyxml2::XMLDocument document;
    // The three spans are styled, unstyled and empty. The space between the two words belongs to
    // the second span, so losing leading white space would give "Boldwords".
    const char* xml = "<text><tspan style=\"letter-spacing: 2.0\">Bold</tspan><tspan> words</tspan><tspan/></text>";
    ASSERT_EQ(document.Parse(xml), tinyxml2::XML_SUCCESS);
    const platform::AttributedString text = attributedStringFromXMLNode(document.FirstChildElement());
    EXPECT_EQ(text.string(), QStringLiteral("Bold words"));
    EXPECT_FALSE(text.attributesAtIndex(0).isEmpty());
    // "Bold" takes the indexes 0 to 3 and " words" 4 to 9, so 5 is the "w", inside the second
    // span. The letter spacing of the first must not reach it.
    EXPECT_TRUE(text.attributesAtIndex(5).isEmpty());
}

// A text is read as size, name, style, weight and family, the family running to the end because it
// may hold spaces. The name is tried first; the family with its traits comes next, then the system
// font.
TEST_F(LegacyValuesTest, FontsByNameByFamilyAndTheFallback)
{
    tftest::LogCapture log;
    // The name of the system font is asked for, not written down, as it depends on the machine.
    const QString system = platform::Font::systemFontOfSize(20).fontName();
    const struct {
        QByteArray text;
        QString fontName;
        double size;
    } cases[] = {
        {"14 DejaVuSans-Bold normal normal DejaVu Sans", QStringLiteral("DejaVuSans-Bold"), 14},
        // No font of that name: the family's member with the traits asked for.
        {"16 NoSuchName italic bold DejaVu Sans", QStringLiteral("DejaVuSans-BoldOblique"), 16},
        {"12 'DejaVuSerif' normal bold 'DejaVu Serif'", QStringLiteral("DejaVuSerif-Bold"), 12},
        {"20 NoSuchName normal normal No Such Family", system, 20},
        // "PlanetBenson2" is asked for as "PlanetBensonTwo-Regular" of "Planet Benson Two",
        // which the tests' fonts lack.
        {"20 PlanetBenson2 normal normal Planet Benson 2", system, 20},
        // A quoted text that cannot be matched falls back to 12 points.
        {"30 'NoSuchName' normal normal 'No Such Family'", platform::Font::systemFontOfSize(12).fontName(), 12},
        {"30 'broken", platform::Font::systemFontOfSize(12).fontName(), 12},
    };
    for (const auto& c : cases) {
        const platform::Font font = NSFontFromString(&c.text);
        ASSERT_TRUE(font) << c.text.constData();
        EXPECT_EQ(font.fontName(), c.fontName) << c.text.constData();
        EXPECT_DOUBLE_EQ(font.pointSize(), c.size) << c.text.constData();
    }
    // The log spells the number out although the text said "Planet Benson 2", which shows that the
    // name was rewritten before the family was looked up.
    EXPECT_TRUE(log.contains(QStringLiteral("unable to match family: Planet Benson Two")));
    EXPECT_TRUE(log.contains(QStringLiteral("unable to match family: No Such Family")));
    // The text is passed by pointer, and a null pointer gives a null font, not the fallback that
    // an unreadable text gets.
    EXPECT_EQ(NSFontFromString(nullptr).isNull(), true);
}

// Each field is longer than its width and made of one repeated ASCII letter, so characters and
// bytes count the same and the sizes can be compared directly.
TEST_F(LegacyValuesTest, OverlongFontFieldsAreCutAtTheirWidths)
{
    const QByteArray name(300, 'n');
    const QByteArray style(100, 's');
    const QByteArray weight(100, 'w');
    // The family is the last field and has no closing mark when unquoted; the line break and what
    // follows it must not show up in it.
    const QByteArray family = QByteArray(200, 'f') + "\nsecond line";
    const auto plain = tokenizePlainFontText("12 " + name + " " + style + " " + weight + " " + family);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->fontName.size(), LegacyFontNameWidth);
    EXPECT_EQ(plain->style.size(), LegacyFontStyleWidth);
    EXPECT_EQ(plain->weight.size(), LegacyFontWeightWidth);
    EXPECT_EQ(plain->family, QString(LegacyFontFamilyWidth, QLatin1Char('f')));
    // The same lengths in the quoted form, where the marks and not the spaces bound the name and
    // the family.
    const auto quoted = tokenizeQuotedFontText("12 '" + name + "' " + style + " " + weight + " '" + QByteArray(200, 'f') + "'");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->fontName.size(), LegacyFontNameWidth);
    EXPECT_EQ(quoted->family.size(), LegacyFontFamilyWidth);
    // A cut never splits a character.
    const auto accented = tokenizePlainFontText("12 " + QByteArray(127, 'a') + "\xC3\xA9 normal normal F");
    ASSERT_TRUE(accented);
    // The accented letter takes two bytes, the 128th and the 129th of the name. A cut between them
    // would leave half a letter, so it is dropped whole and the 127 before it remain.
    EXPECT_EQ(accented->fontName, QString(127, QLatin1Char('a')));
    EXPECT_FALSE(tokenizePlainFontText("Name"));
    // A size and a name are enough for a result, and the size may have a fraction; a name alone,
    // as above, gives none.
    EXPECT_EQ(tokenizePlainFontText("12.5 Name")->size, 12.5);
}

}  // namespace
