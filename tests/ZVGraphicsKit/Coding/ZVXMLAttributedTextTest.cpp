/*
 * Writes attributed strings to the XML format and checks that text, runs and attributes come back
 * equal. Some tests go through a file written by the archiver and also look at its raw bytes;
 * others read bodies written by hand to fix how the reader treats split sections and incomplete
 * spans. Values are turned back into strings by textOf(), which hides the difference between an
 * empty string and no string at all.
 */
#include "CodingTestSupport.h"

#include <tests/support/Files.h>

#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/ShadowValue.h>
#include <Platform/Text/TextAttributes.h>

#include <QFile>

using namespace platform;
using codingtest::CodingTest;

namespace {

class ZVXMLAttributedTextTest : public CodingTest {};

// The attributed string a value holds, or an empty one.
AttributedString textOf(const Value& value)
{
    // A value that holds no attributed string gives an empty one, so a test that expects empty
    // text has to check fromValue() itself.
    const AttributedString* string = AttributedString::fromValue(value);
    return string ? *string : AttributedString();
}

// Four runs with every kind of attribute value the model stores.
AttributedString mixedRuns()
{
    // Neighbouring runs differ in their attributes, so they stay four separate runs and the file
    // can be checked for four spans. The two blanks after "Plain," and the line break after "BOLD"
    // show whether white space survives.
    ParagraphStyle centred;
    centred.alignment = NSCenterTextAlignment;
    centred.paragraphSpacing = 6;
    const Font plain = Font::fontWithName(QStringLiteral("DejaVuSans"), 12);
    const Font bold = Font::fontWithName(QStringLiteral("DejaVuSans-Bold"), 18);
    AttributedString text;
    text.appendAttributedString(AttributedString(QStringLiteral("Plain,  "), {{NSFontAttributeName, plain.toValue()}}));
    text.appendAttributedString(AttributedString(QStringLiteral("BOLD\n"), {
        {NSFontAttributeName, bold.toValue()},
        {NSParagraphStyleAttributeName, centred.toValue()},
        {NSKernAttributeName, Value(1.5)},
        {NSUnderlineStyleAttributeName, Value(long(NSUnderlineStyleThick))},
        {NSShadowAttributeName, ShadowValue(Size(1, -1), 2).toValue()},
    }));
    text.appendAttributedString(AttributedString(QStringLiteral("linked"), {
        {NSFontAttributeName, plain.toValue()},
        {NSLinkAttributeName, Value("https://example.com/a b")},
        {NSToolTipAttributeName, Value("tip")},
    }));
    text.appendAttributedString(AttributedString(QStringLiteral("\u00AB#\u00BB"), {
        {NSFontAttributeName, plain.toValue()},
        {QStringLiteral("Token"), Value(ValueMap{{QStringLiteral("kind"), Value("page-number")}, {QStringLiteral("uuid"), Value("1234")}})},
    }));
    return text;
}

}  // namespace

TEST_F(ZVXMLAttributedTextTest, MixedRunsRoundTripThroughAFile)
{
    const AttributedString text = mixedRuns();
    const QString file = write(Value(ValueList{text.toValue()}));
    QList<ZVXMLUnarchiver::Warning> warnings;
    EXPECT_EQ(textOf(read(file, &warnings).toList().value(0)), text);
    EXPECT_TRUE(warnings.isEmpty());
    // The platform's names travel as the format's keys, other names as they are.
    const QByteArray xml = tftest::readFile(file);
    for (const char* key : {"zv:font-name", "zv:paragraph-style", "zv:kerning", "zv:underline-style", "zv:shadow", "zv:url", "zv:tooltip", "Token"})
        EXPECT_TRUE(xml.contains(QByteArray("<zv:property-key zva:value=\"") + key + '"')) << key;
    // No quoted value may start with NS, so a platform name that was not translated to a key of
    // the format is noticed.
    EXPECT_FALSE(xml.contains("\"NS"));
    EXPECT_EQ(xml.count("<zv:tspan>"), 4);
    // Both trailing blanks must be in the section exactly as they were given.
    EXPECT_TRUE(xml.contains("<![CDATA[Plain,  ]]>"));
    EXPECT_EQ(xmllintProblems(file), QString());
}

TEST_F(ZVXMLAttributedTextTest, EveryTextSurvives)
{
    // The rows hold text that XML cannot carry as it stands: "]]>" would end a CDATA section, most
    // control characters, lone surrogates and U+FFFE are not allowed in XML 1.0, and a parser
    // turns carriage returns into line feeds.
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"end marker", QStringLiteral("a]]>b")},
        {"end markers back to back", QStringLiteral("]]>]]]]>>]]>")},
        {"form feed", QStringLiteral("page\fbreak")},
        {"control characters at both ends", QString(QChar(1)) + QStringLiteral("mid") + QChar(0x1F)},
        {"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"carriage returns", QStringLiteral("one\r\ntwo\rthree\n")},
        {"tab, line break and blanks", QStringLiteral("\t two  blanks \n ")},
        {"non-characters", QString(QChar(0xFFFE)) + QChar(0xFFFF) + QStringLiteral("x")},
        {"lone surrogates", QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00)},
        {"astral characters", QStringLiteral("\U0001F600 \U0010FFFD")},
        {"only control characters", QString(QChar(7)) + QChar(8) + QChar(0x0B)},
        {"marker around a control character", QStringLiteral("]]") + QChar(0x0C) + QStringLiteral(">")},
    };
    for (const auto& c : cases) {
        // The first run contains markup characters and has a different attribute, so the text
        // under test forms a second run and does not start at the beginning of the string.
        AttributedString text(QStringLiteral("<&> "), {{QStringLiteral("Token"), Value("a")}});
        text.appendAttributedString(AttributedString(c.text, {{NSKernAttributeName, Value(2.0)}}));
        const QString file = write(Value(ValueList{text.toValue()}), QStringLiteral("text.xml"));
        // Checked apart from the round trip, because a reader and a writer that agree with each
        // other could still produce a document other parsers reject.
        EXPECT_EQ(xmllintProblems(file), QString()) << c.what;
        EXPECT_EQ(textOf(read(file).toList().value(0)), text) << c.what;
    }
}

TEST_F(ZVXMLAttributedTextTest, RunsWrittenAsOneOrSeveralSectionsRead)
{
    // Older documents hold each run in one CDATA section; a section split at "]]>"
    // continues in the next one.
    const Value read = readBody(
        "<zv:text>"
        "<zv:tspan><zv:property-map zva:version=\"3\"/><![CDATA[one\n  line]]></zv:tspan>"
        "<zv:tspan><zv:property-map zva:version=\"3\"><zv:property-key zva:value=\"zv:kerning\"><zv:number zva:number=\"2\" zva:type=\"d\"/></zv:property-key></zv:property-map>"
        "<![CDATA[a]]]]><![CDATA[>b]]></zv:tspan>"
        "</zv:text>");
    // In the second span the first section holds "a]]" and the next one ">b"; joined they give
    // "a]]>b" as a single run with a kerning of 2.
    AttributedString expected(QStringLiteral("one\n  line"));
    expected.appendAttributedString(AttributedString(QStringLiteral("a]]>b"), {{NSKernAttributeName, Value(2.0)}}));
    EXPECT_EQ(textOf(read), expected);
}

TEST_F(ZVXMLAttributedTextTest, ASpanWithoutAttributesOrTextEndsTheRuns)
{
    // The first span has text but no property map, the second a map but no text.
    const char* endings[] = {
        "<zv:tspan><![CDATA[lost]]></zv:tspan>",
        "<zv:tspan><zv:property-map zva:version=\"3\"/></zv:tspan>",
    };
    for (const char* ending : endings) {
        const Value read = readBody(QByteArray("<zv:text><zv:tspan><zv:property-map zva:version=\"3\"/><![CDATA[kept]]></zv:tspan>") + ending +
                                    "<zv:tspan><zv:property-map zva:version=\"3\"/><![CDATA[after]]></zv:tspan></zv:text>");
        // Reading stops at the incomplete span: the run before it is kept, while the complete span
        // after it is dropped too.
        EXPECT_EQ(textOf(read), AttributedString(QStringLiteral("kept"))) << ending;
    }
}

TEST_F(ZVXMLAttributedTextTest, EmptyTextStaysEmptyAndAttachmentsStayBehind)
{
    const QString empty = write(Value(ValueList{AttributedString().toValue()}), QStringLiteral("empty.xml"));
    EXPECT_TRUE(tftest::readFile(empty).contains("<zv:text/>"));
    const Value back = read(empty).toList().value(0);
    // Needed before the length check, since textOf() would also return an empty string for a value
    // that is not a string.
    ASSERT_TRUE(AttributedString::fromValue(back));
    EXPECT_EQ(textOf(back).length(), 0u);

    // An attachment value is a platform object without an encoder.
    struct Attachment final : CustomValue {
        QString typeName() const override { return QStringLiteral("NSTextAttachment"); }
        bool isEqual(const CustomValue&) const override { return true; }
        // Equal values need equal hashes; as isEqual() accepts everything, the hash has to be
        // constant.
        std::size_t hash() const override { return 0; }
    };
    const Value kern(1.0);
    // The string is a single attachment character. The attachment is lost on the way, while the
    // character and its kerning must come back.
    AttributedString withAttachment(QString(QChar(NSAttachmentCharacter)),
                                    {{NSAttachmentAttributeName, Value(std::make_shared<Attachment>())}, {NSKernAttributeName, kern}});
    EXPECT_EQ(textOf(roundTrip(withAttachment.toValue())), AttributedString(QString(QChar(NSAttachmentCharacter)), {{NSKernAttributeName, kern}}));
}
