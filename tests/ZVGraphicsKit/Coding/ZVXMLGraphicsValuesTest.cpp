/*
 * Checks how fonts, shadows, tab stops, paragraph styles and paths are written as XML elements and
 * read back. Some tests send values through a file and compare the result, others look for the
 * exact element text in the written file, and others feed hand-written elements to readBody to pin
 * down defaults, fallbacks and warnings. Expected values are mostly built with the two helpers
 * below, which need the named fonts to be installed. The locale test changes state of the whole
 * process and puts it back before it compares anything.
 */
#include "CodingTestSupport.h"

#include <tests/support/Files.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/ShadowValue.h>
#include <Platform/Text/TextTab.h>

#include <clocale>

using namespace platform;
using codingtest::CodingTest;

namespace {

// A font that cannot be found is reported by name here, at its cause. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value, so the null font is still
// returned and the calling test goes on.
Font font(const char* name, double size)
{
    Font f = Font::fontWithName(QString::fromLatin1(name), size);
    EXPECT_FALSE(f.isNull()) << name;
    return f;
}

// Starts from a default style, so a case names just the properties that differ from it. The
// parameter is a plain function pointer, which means that only lambdas without captures can be
// passed.
ParagraphStyle styleWith(void (*change)(ParagraphStyle&))
{
    ParagraphStyle style;
    change(style);
    return style;
}

class ZVXMLGraphicsValuesTest : public CodingTest {};

}  // namespace

TEST_F(ZVXMLGraphicsValuesTest, ValuesRoundTripThroughAFile)
{
    // Each value must come back equal and without a warning. The fractional sizes and offsets
    // would expose rounding to whole numbers, and the family with blanks has to survive the
    // percent escapes used in attributes.
    const struct {
        const char* what;
        Value value;
    } cases[] = {
        {"regular font", font("DejaVuSans", 12).toValue()},
        {"bold italic font at a fractional size", font("DejaVuSans-BoldOblique", 14.5).toValue()},
        {"font with blanks in its family", font("LintMcCreeIntlBB-Italic", 30).toValue()},
        {"shadow without colour", ShadowValue(Size(2.5, -3), 1.5).toValue()},
        {"left tab", TextTab(NSLeftTabStopType, 10).toValue()},
        {"right tab", TextTab(NSRightTabStopType, 20.25).toValue()},
        {"centre tab", TextTab(NSCenterTabStopType, 30).toValue()},
        {"decimal tab", TextTab(NSDecimalTabStopType, 144).toValue()},
        {"default paragraph style", ParagraphStyle().toValue()},
        {"tail indent", styleWith([](ParagraphStyle& s) { s.tailIndent = 20; }).toValue()},
        {"left", styleWith([](ParagraphStyle& s) { s.alignment = NSLeftTextAlignment; }).toValue()},
        {"every property", styleWith([](ParagraphStyle& s) {
             // The numbers all differ from one another, so two properties swapped while writing or
             // reading would fail the comparison.
             s.alignment = NSJustifiedTextAlignment;
             s.headIndent = 1.5;
             s.tailIndent = -2;
             s.lineSpacing = 3;
             s.paragraphSpacing = 4;
             s.firstLineHeadIndent = 5;
             s.lineHeightMultiple = 1.25;
             s.paragraphSpacingBefore = 7;
             s.tabStops = {TextTab(NSCenterTabStopType, 50), TextTab(NSDecimalTabStopType, 99.5)};
         }).toValue()},
        {"centred", styleWith([](ParagraphStyle& s) { s.alignment = NSCenterTextAlignment; }).toValue()},
        {"right", styleWith([](ParagraphStyle& s) { s.alignment = NSRightTextAlignment; }).toValue()},
    };
    for (const auto& c : cases) {
        QList<ZVXMLUnarchiver::Warning> warnings;
        EXPECT_EQ(roundTrip(c.value, &warnings), c.value) << c.what;
        EXPECT_TRUE(warnings.isEmpty()) << c.what;
    }
}

TEST_F(ZVXMLGraphicsValuesTest, PathsReadBackThroughTheirTextForm)
{
    // Two subpaths, the first closed and the second left open, so that the text form has to carry
    // moves, lines, a curve and a close.
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(1.5, -2));
    // 1234.5678 has no exact single-precision form: the nearest such number prints as 1234.567749
    // with six decimals, which is what the check further down looks for.
    path->curveToPoint(Point(10, 20), Point(3, 4), Point(1234.5678, 0.1));
    path->lineToPoint(Point(-7, 8));
    path->closePath();
    path->moveToPoint(Point(100, 100));
    path->lineToPoint(Point(110, 90));

    const Value read = roundTrip(Value(path));
    const auto back = read.objectAs<ZVBezierPath>();
    ASSERT_TRUE(back);
    // The text form reads coordinates in single precision.
    const QString expected = NSStringFromZVBezierPath(*ZVBezierPathFromString(NSStringFromZVBezierPath(*path)));
    EXPECT_EQ(NSStringFromZVBezierPath(*back).toStdString(), expected.toStdString());
    EXPECT_TRUE(expected.contains(QLatin1String("1234.567749")));
    // The text comparison would not notice an element that the text form itself drops, so the
    // count is compared with the original path.
    EXPECT_EQ(back->elementCount(), path->elementCount());
    // A path is a value: written in full each time, never as a reference.
    const QByteArray text = tftest::readFile(write(Value(ValueList{Value(path), Value(path)})));
    EXPECT_EQ(text.count("<zv:path zva:path=\""), 2);
    EXPECT_FALSE(text.contains("zv:object-ref"));
}

TEST_F(ZVXMLGraphicsValuesTest, ElementsCarryTheFormatsAttributes)
{
    // Numbers are written with at most six significant digits, so an offset of 1234.5678 becomes
    // 1234.57. A shadow without colour still gets a colour element, white level 0 at alpha
    // 0.333333. Properties at their default are left out, and a style with its tab stops cleared
    // produces the same text as the default style, so the two cannot be told apart on reading.
    const struct {
        const char* what;
        Value value;
        const char* element;
    } cases[] = {
        {"shadow", ShadowValue(Size(2.5, -3), 1.5).toValue(),
         R"(<zv:shadow zva:x-offset="2.5" zva:y-offset="-3" zva:blur-radius="1.5"><zv:color>)"
         R"(<zv:calibrated-white-color-type zva:w="0" zva:a="0.333333"/></zv:color></zv:shadow>)"},
        {"shadow with a colour", ShadowValue(Size(1, 1), 0, Color::colorWithCalibratedRed(1, 0, 0, 0.5).toValue()).toValue(),
         R"(<zv:shadow zva:x-offset="1" zva:y-offset="1" zva:blur-radius="0"><zv:color>)"
         R"(<zv:calibrated-rgb-color-type zva:r="1" zva:g="0" zva:b="0" zva:a="0.5"/></zv:color></zv:shadow>)"},
        {"tab", TextTab(NSDecimalTabStopType, 1234.5678).toValue(), R"(<zv:tab-stop zva:align="decimal" zva:offset="1234.57"/>)"},
        {"default style", ParagraphStyle().toValue(), R"(<zv:paragraph-style><zv:tab-stops/></zv:paragraph-style>)"},
        {"tail indent", styleWith([](ParagraphStyle& s) { s.tailIndent = 20; }).toValue(),
         R"(<zv:paragraph-style zva:tail-indent="20"><zv:tab-stops/></zv:paragraph-style>)"},
        {"no tab stops", styleWith([](ParagraphStyle& s) { s.tabStops.clear(); }).toValue(),
         R"(<zv:paragraph-style><zv:tab-stops/></zv:paragraph-style>)"},
        {"own tab stops", styleWith([](ParagraphStyle& s) { s.tabStops = {TextTab(NSRightTabStopType, 8)}; }).toValue(),
         R"(<zv:paragraph-style><zv:tab-stops><zv:array><zv:tab-stop zva:align="right" zva:offset="8"/></zv:array></zv:tab-stops></zv:paragraph-style>)"},
        {"bold italic font", font("DejaVuSans-BoldOblique", 14.5).toValue(),
         R"(<zv:font zva:name="DejaVuSans-BoldOblique" zva:family="DejaVu%20Sans" zva:size="14.5" zva:style="italic" zva:weight="bold"/>)"},
    };
    // Only a part of the file is compared, so the header and the enclosing list may change without
    // touching these cases.
    for (const auto& c : cases)
        EXPECT_TRUE(tftest::readFile(write(Value(ValueList{c.value}))).contains(c.element)) << c.what;
}

TEST_F(ZVXMLGraphicsValuesTest, ParagraphStylesReadWhatTheElementSets)
{
    // Alignment by its first letter; numbers that do not parse and empty tab lists
    // leave the default.
    const struct {
        const char* element;
        void (*expected)(ParagraphStyle&);
    } cases[] = {
        {R"(<zv:paragraph-style zva:align="justified"/>)", [](ParagraphStyle& s) { s.alignment = NSJustifiedTextAlignment; }},
        {R"(<zv:paragraph-style zva:align="lefty"/>)", [](ParagraphStyle& s) { s.alignment = NSLeftTextAlignment; }},
        {R"(<zv:paragraph-style zva:align="natural"/>)", [](ParagraphStyle&) {}},
        {R"(<zv:paragraph-style zva:head-indent="x" zva:line-spacing="2.5pt"/>)", [](ParagraphStyle& s) { s.lineSpacing = 2.5; }},
        {R"(<zv:paragraph-style><zv:tab-stops><zv:array/></zv:tab-stops></zv:paragraph-style>)", [](ParagraphStyle&) {}},
        {R"(<zv:paragraph-style><zv:tab-stops><zv:array><zv:tab-stop zva:align="c"/><zv:string zva:string="x"/></zv:array></zv:tab-stops></zv:paragraph-style>)",
         [](ParagraphStyle& s) { s.tabStops = {TextTab(NSCenterTabStopType, 0)}; }},
    };
    for (const auto& c : cases) {
        ParagraphStyle expected;
        // The change is applied to a fresh default style, so an empty function stands for an
        // element that sets nothing.
        c.expected(expected);
        EXPECT_EQ(readBody(c.element), expected.toValue()) << c.element;
    }
}

TEST_F(ZVXMLGraphicsValuesTest, TabStopsReadByTheFirstLetter)
{
    // The letter is matched with its case: "Right" is not recognised and falls back to a left tab,
    // though its offset of 5 is still read. Without an offset the tab stands at 0, and exponents
    // are accepted, so 1e2 is 100.
    const struct {
        const char* element;
        TextTab expected;
    } cases[] = {
        {R"(<zv:tab-stop zva:align="center" zva:offset="12"/>)", TextTab(NSCenterTabStopType, 12)},
        {R"(<zv:tab-stop zva:align="d" zva:offset="1e2"/>)", TextTab(NSDecimalTabStopType, 100)},
        {R"(<zv:tab-stop zva:align="right"/>)", TextTab(NSRightTabStopType, 0)},
        {R"(<zv:tab-stop zva:align="Right" zva:offset="5"/>)", TextTab(NSLeftTabStopType, 5)},
        {R"(<zv:tab-stop/>)", TextTab(NSLeftTabStopType, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readBody(c.element), c.expected.toValue()) << c.element;
}

TEST_F(ZVXMLGraphicsValuesTest, ShadowsReadTheirOffsetBlurAndColourKey)
{
    // A colour element that cannot be read leaves the shadow without colour.
    QList<ZVXMLUnarchiver::Warning> warnings;
    // The y offset is missing and reads as 0. The unknown element costs only the colour; the
    // offset and blur read from the same shadow are kept, and one warning reports the loss.
    const Value shadow = readBody(R"(<zv:shadow zva:x-offset="-1" zva:blur-radius="4"><zv:color><zv:mystery/></zv:color></zv:shadow>)", &warnings);
    EXPECT_EQ(shadow, ShadowValue(Size(-1, 0), 4).toValue());
    EXPECT_EQ(warningTypes(warnings), QStringList{QStringLiteral("Invalid object")});
    // Any value under the key becomes the colour, as stored.
    EXPECT_EQ(readBody(R"(<zv:shadow><zv:color><zv:string zva:string="red"/></zv:color></zv:shadow>)"),
              ShadowValue(Size(), 0, Value("red")).toValue());
    // The platform's default colour, as every shadow of the platform writes it, is the
    // default again; so is an empty key, and any other colour stays.
    const struct {
        const char* color;
        Value expected;
    } colors[] = {
        {R"(<zv:calibrated-white-color-type zva:w="0" zva:a="0.333333"/>)", Value()},
        {"", Value()},
        {R"(<zv:calibrated-white-color-type zva:w="0" zva:a="0.33"/>)", Color::colorWithCalibratedWhite(0, 0.33).toValue()},
        {R"(<zv:calibrated-white-color-type zva:w="0.5" zva:a="0.333333"/>)", Color::colorWithCalibratedWhite(0.5, 0.333333).toValue()},
    };
    for (const auto& c : colors) {
        const QByteArray element = QByteArray("<zv:shadow><zv:color>") + c.color + "</zv:color></zv:shadow>";
        EXPECT_EQ(readBody(element), ShadowValue(Size(), 0, c.expected).toValue()) << c.color;
    }
}

TEST_F(ZVXMLGraphicsValuesTest, MissingFontsFallBackToTheFamilyThenToTheUserFont)
{
    // The order of the fallbacks: the face name decides if it is installed, even when the family
    // is unknown; then the family is searched for a face with the wanted traits, giving up traits
    // it does not have; last comes the user font at the requested size.
    const struct {
        const char* what;
        const char* element;
        Font expected;
        bool warns;
    } cases[] = {
        {"face installed", R"(<zv:font zva:name="DejaVuSans-Bold" zva:family="Nowhere" zva:size="10"/>)", font("DejaVuSans-Bold", 10), false},
        {"face missing, family with the traits", R"(<zv:font zva:name="DejaVuSans-Gone" zva:family="DejaVu%20Sans" zva:size="11" zva:style="italic" zva:weight="bold"/>)",
         font("DejaVuSans-BoldOblique", 11), false},
        {"face missing, family without traits", R"(<zv:font zva:name="DejaVuSans-Gone" zva:family="DejaVu%20Sans" zva:size="9"/>)", font("DejaVuSans", 9), false},
        // The family has italic and bold faces but none that is both: italic wins.
        {"family lacks the pair of traits", R"(<zv:font zva:name="Gone" zva:family="Lint%20McCree%20Intl%20BB" zva:size="20" zva:style="italic" zva:weight="bold"/>)",
         font("LintMcCreeIntlBB-Italic", 20), false},
        {"family lacks the trait", R"(<zv:font zva:name="Gone" zva:family="DigitalStrip" zva:size="20" zva:weight="bold"/>)", font("DigitalStrip", 20), false},
        // Narrowed to single precision on the way.
        {"family missing", R"(<zv:font zva:name="Gone" zva:family="No%20Such%20Family" zva:size="13.1" zva:style="italic"/>)",
         Font::userFontOfSize(double(13.1f)), true},
    };
    for (const auto& c : cases) {
        QList<ZVXMLUnarchiver::Warning> warnings;
        EXPECT_EQ(readBody(c.element, &warnings), c.expected.toValue()) << c.what;
        // Replacing a face by another one of the same family is silent. Only the last step, where
        // the family itself is missing, gives a warning.
        EXPECT_EQ(warnings.size(), c.warns ? 1 : 0) << c.what;
    }
}

TEST_F(ZVXMLGraphicsValuesTest, AMissingFamilyWarnsOncePerDocument)
{
    QList<ZVXMLUnarchiver::Warning> warnings;
    const QByteArray missing = R"(<zv:font zva:name="Gone" zva:family="Lost%20Family" zva:size="8"/>)";
    // Two identical elements in one document, both of which fall back to the user font. The
    // warning names the family with its escapes decoded, not the face.
    readBody(missing + missing, &warnings);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].value(QStringLiteral("type")).toString(), QStringLiteral("Missing Font"));
    EXPECT_EQ(warnings[0].value(QStringLiteral("description")).toString(), QStringLiteral("Font 'Lost Family' is missing"));
}

TEST_F(ZVXMLGraphicsValuesTest, DamagedElementsReadAsInvalidObjects)
{
    QList<ZVXMLUnarchiver::Warning> warnings;
    // A path element without its path attribute yields nil and a warning rather than an empty
    // path.
    EXPECT_TRUE(readBody("<zv:path/>", &warnings).isNil());
    EXPECT_EQ(warningTypes(warnings), QStringList{QStringLiteral("Invalid object")});
}

TEST_F(ZVXMLGraphicsValuesTest, NumbersIgnoreACommaDecimalLocale)
{
    // This locale writes 2.5 as "2,5", so number formatting or parsing that follows the C locale
    // would show up. A failed setlocale returns null and changes nothing, so stopping here leaves
    // no locale behind.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
    const Value shadow = ShadowValue(Size(2.5, -0.25), 1.5).toValue();
    const Value style = styleWith([](ParagraphStyle& s) { s.lineHeightMultiple = 1.5; s.tabStops = {TextTab(NSLeftTabStopType, 7.5)}; }).toValue();
    const Value tiny = font("DejaVuSans", 9.5).toValue();
    // Both writing and reading take place under the comma locale. Reading alone would not be
    // enough: text written and read with commas would round-trip and hide the fault, which is why
    // the file text is checked for decimal points as well.
    const QString file = write(Value(ValueList{shadow, style, tiny}));
    const Value back = read(file);
    // The locale belongs to the whole process, so it is put back before the checks and does not
    // carry over into later tests.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(back, Value(ValueList{shadow, style, tiny}));
    EXPECT_TRUE(tftest::readFile(file).contains(R"(zva:x-offset="2.5" zva:y-offset="-0.25")"));
}

TEST_F(ZVXMLGraphicsValuesTest, WrittenFilesAreWellFormed)
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(0, 0));
    path->lineToPoint(Point(1, 1));
    // One value of each kind goes into a single document, with a tab stop set so that the nested
    // array is written too. An empty result from xmllintProblems means that nothing was reported.
    const Value all(ValueList{Value(path), font("DejaVuSans", 12).toValue(), ShadowValue(Size(1, 1), 2).toValue(),
                              styleWith([](ParagraphStyle& s) { s.tabStops = {TextTab(NSRightTabStopType, 8)}; }).toValue()});
    EXPECT_EQ(xmllintProblems(write(all)), QString());
}
