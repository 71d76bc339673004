// Attributed strings written as RTF and read back: the same string, and the same bytes
// when written again, whatever the process locale; other programs read our output.

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/RTFReader.h>
#include <Platform/Text/RTFWriter.h>
#include <Platform/Text/TextAttributes.h>

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <clocale>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// Switches the locale of the whole process for one scope. The destructor also runs when an ASSERT
// leaves the test early, so a failure under one locale does not carry over into later tests.
struct LocaleScope {
    // setlocale returns null and changes nothing when the named locale is not available, so ok
    // must be checked before relying on the scope.
    explicit LocaleScope(const char* name) { ok = std::setlocale(LC_ALL, name) != nullptr; }
    // Goes back to "C", not to whatever locale was set before.
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
    bool ok = false;
};

// A missing font is recorded as a failure by name here, so a later mismatch can be traced to it.
Value font(const char* name, double size = 12)
{
    const Font f = Font::fontWithName(QString::fromLatin1(name), size);
    EXPECT_FALSE(f.isNull()) << name;
    return f.toValue();
}

ValueMap plain(double size = 12)
{
    return {{NSFontAttributeName, font("DejaVuSans", size)}};
}

// Takes the map by value, so the caller's map stays as it was and one base can serve several
// variants.
ValueMap with(ValueMap map, const QString& key, const Value& value)
{
    map.insert(key, value);
    return map;
}

// The tabs are assigned even when none are given, so such a style has an empty list instead of the
// twelve stops a new ParagraphStyle starts with.
Value paragraph(TextAlignment alignment, std::vector<TextTab> tabs = {})
{
    ParagraphStyle style;
    style.alignment = alignment;
    style.tabStops = std::move(tabs);
    return style.toValue();
}

using Pieces = std::vector<std::pair<QString, ValueMap>>;

// Neighbouring pieces become attribute runs of one string, in the order given.
AttributedString make(const Pieces& pieces)
{
    AttributedString s;
    for (const auto& [text, attributes] : pieces)
        s.appendAttributedString(AttributedString(text, attributes));
    return s;
}

struct Case {
    const char* name;
    AttributedString string;
};

// The values are ones RTF can hold exactly, because the round trip compares for equality. Sizes
// are stored in half points, so 12.5 becomes 25; tab stops in twips, so 288.5 becomes 5770 and
// 400.05 becomes 8001. A size such as 12.3 could not come back the same.
std::vector<Case> cases()
{
    const ValueMap bold = {{NSFontAttributeName, font("DejaVuSans-Bold")}};
    const ValueMap italic = {{NSFontAttributeName, font("DejaVuSans-Oblique")}};
    const ValueMap boldItalic = {{NSFontAttributeName, font("DejaVuSans-BoldOblique")}};
    const Value red = Color::colorWithCalibratedRed(1, 0, 0).toValue();
    // Colour components are stored as whole numbers from 0 to 255, so each one here is an exact
    // fraction of 255.
    const Value slate = Color::colorWithCalibratedRed(51 / 255.0, 102 / 255.0, 153 / 255.0).toValue();
    const ValueMap left = with(plain(), NSParagraphStyleAttributeName, paragraph(NSLeftTextAlignment));
    const ValueMap centre = with(plain(), NSParagraphStyleAttributeName, paragraph(NSCenterTextAlignment));
    const ValueMap right = with(plain(), NSParagraphStyleAttributeName, paragraph(NSRightTextAlignment));
    const ValueMap justified = with(plain(), NSParagraphStyleAttributeName, paragraph(NSJustifiedTextAlignment));
    const ValueMap tabbed = with(plain(), NSParagraphStyleAttributeName,
                                 paragraph(NSNaturalTextAlignment, {TextTab(NSLeftTabStopType, 36), TextTab(NSCenterTabStopType, 144),
                                                                    TextTab(NSRightTabStopType, 288.5),
                                                                    TextTab(NSDecimalTabStopType, 400.05)}));
    // Some cases check that what is absent stays absent: "no style" must not gain a paragraph
    // style from the tabbed line before it, and text without a font must not be given one even
    // when a bold run stands next to it.
    return {
        {"empty", AttributedString()},
        {"plain", make({{"PAGE 1\nPanel 1: A rainy street at night.", plain()}})},
        {"bold, italic, both", make({{"JOHN: ", bold}, {"I ", plain()}, {"never", italic}, {" said ", plain()}, {"that", boldItalic}})},
        {"underline styles",
         make({{"single", with(plain(), NSUnderlineStyleAttributeName, Value(qint64(NSUnderlineStyleSingle)))},
               {" thick", with(plain(), NSUnderlineStyleAttributeName, Value(qint64(NSUnderlineStyleThick)))},
               {" double", with(plain(), NSUnderlineStyleAttributeName, Value(qint64(NSUnderlineStyleDouble)))},
               {" none", plain()}})},
        {"sizes", make({{"nine ", plain(9)}, {"twelve and a half ", plain(12.5)}, {"eighteen ", plain(18)}, {"seventy-two", plain(72)}})},
        {"colours", make({{"red", with(plain(), NSForegroundColorAttributeName, red)},
                          {" slate", with(bold, NSForegroundColorAttributeName, slate)},
                          {" red again", with(italic, NSForegroundColorAttributeName, red)},
                          {" auto", plain()}})},
        {"alignments", make({{"left\n", left}, {"centre\n", centre}, {"right\n", right}, {"justified text", justified}})},
        {"tab stops", make({{"a\tb\tc\td 1.5\n", tabbed}, {"no style", plain()}})},
        {"tabs and line breaks", make({{"JOHN\tHello\u2028there\n\nMARY\tHi", plain()}})},
        {"Greek", make({{"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5", plain()}})},
        {"CJK", make({{"\u6F2B\u753B\u306E\u53F0\u672C\uFF1A\u30DA\u30FC\u30B8", plain()}})},
        {"beyond the BMP", make({{QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E g-clef"), bold}})},
        {"braces and backslashes", make({{"a {b} c\\d \\par {\\rtf1} ;", plain()}})},
        {"control characters", make({{QString(QChar(0)) + "x" + QChar(1) + "\u007F\u00A0\uFFFD", plain()}})},
        {"runs without a font", make({{"none ", {}}, {"font", bold}, {" none", {}},
                                      {" coloured", {{NSForegroundColorAttributeName, red}}}})},
    };
}

bool sevenBit(const QByteArray& bytes)
{
    for (const char c : bytes) {
        // char may be signed, in which case the byte E9 would compare as -23 and pass; the cast
        // makes it 233.
        if (std::uint8_t(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

TEST(RTFRoundTrip, ReadOfWriteIsTheStringAndWritesTheSameBytesUnderAnyLocale)
{
    // Holds the bytes written under the first locale, indexed by case, for the second pass to
    // compare with.
    std::vector<QByteArray> firstLocale;
    // German writes a decimal comma, so a number formatted through the C locale would come out
    // differently in the second pass.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        LocaleScope scope(locale);
        ASSERT_TRUE(scope.ok) << locale;
        // Counts the cases within one pass. It lines up with firstLocale because cases() gives the
        // same order on each call.
        std::size_t n = 0;
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + " under " + locale);
            const QByteArray rtf = RTFWriter::RTFFromAttributedString(c.string);
            EXPECT_TRUE(sevenBit(rtf));
            EXPECT_FALSE(rtf.contains("\\info") || rtf.contains("\\paperw") || rtf.contains("\\deff")) << rtf.constData();
            Error error;
            QStringList warnings;
            const std::optional<AttributedString> back = RTFReader::attributedStringWithRTF(rtf, &error, &warnings);
            ASSERT_TRUE(back) << error.localizedDescription().toStdString();
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
            // Compares attributes as well as characters; both descriptions are printed since equal
            // text can still differ in its runs.
            EXPECT_EQ(*back, c.string) << "wrote: " << rtf.constData() << "\nread: " << back->description().toStdString()
                                       << "\nwanted: " << c.string.description().toStdString();
            // Writing what was read must give the same bytes, so repeated saving does not slowly
            // change a document.
            EXPECT_EQ(RTFWriter::RTFFromAttributedString(*back), rtf);
            // On the first pass the list is only as long as the cases already done, so the bytes
            // are stored; on the second the entry exists and is compared.
            if (firstLocale.size() <= n)
                firstLocale.push_back(rtf);
            else
                EXPECT_EQ(rtf, firstLocale[n]) << "the bytes depend on the locale";
            ++n;
        }
    }
}

TEST(RTFRoundTrip, WritesTheFormWordProcessorsRead)
{
    const Value style = paragraph(NSCenterTextAlignment, {TextTab(NSRightTabStopType, 72)});
    const ValueMap bold = {{NSFontAttributeName, font("DejaVuSans-Bold", 18)}, {NSParagraphStyleAttributeName, style}};
    const AttributedString s = make({{"MARY", bold}, {"\t\u2019{x}\u00E9\n", with(plain(), NSParagraphStyleAttributeName, style)}});
    EXPECT_EQ(RTFWriter::RTFFromAttributedString(s).toStdString(),
              QByteArray("{\\rtf1\\ansi\\ansicpg1252\\uc1\n"
                         "{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVuSans-Bold;}{\\f1\\fnil\\fcharset0 DejaVuSans;}}\n"
                         "{\\colortbl;}\n"
                         "\\pard\\tqr\\tx1440\\qc\\f0\\fs36\\b MARY\\f1\\fs24\\b0\\tab\\u8217?\\{x\\}\\u233?\\par\n"
                         "}")
                  .toStdString());
    // A range on its own.
    const QByteArray part = RTFWriter::RTFFromRange(s, Range(1, 2));
    // The range is a location and a length: two characters from index 1 of "MARY".
    EXPECT_EQ(RTFReader::attributedStringWithRTF(part)->string(), QStringLiteral("AR"));
}

// \r\n must count as one separator, so the twelve characters written come back as eleven. U+2028
// is not among them: it is a line break inside a paragraph and is kept as it is in the round trip
// above.
TEST(RTFRoundTrip, EveryParagraphSeparatorReadsBackAsALineFeed)
{
    const AttributedString s(QStringLiteral("a\r\nb\rc\u2029d\u0085e\nf"), plain());
    const std::optional<AttributedString> back = RTFReader::attributedStringWithRTF(RTFWriter::RTFFromAttributedString(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), QStringLiteral("a\nb\nc\nd\ne\nf"));
    // The separators that were replaced must carry the same attributes as the text around them.
    EXPECT_EQ(*back, AttributedString(back->string(), plain()));
}

TEST(RTFRoundTrip, UnrtfReadsOurTextAsWeWroteIt)
{
    // The tool is optional, so its absence skips the test instead of failing it.
    if (tftest::installedTool(QStringLiteral("unrtf")).isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    for (const Case& c : cases()) {
        if (c.string.length() == 0 || QStringLiteral("control characters") == QLatin1String(c.name))
            continue;
        SCOPED_TRACE(c.name);
        const QString path = tftest::writeTemporaryFile(QStringLiteral("unrtf.rtf"), RTFWriter::RTFFromAttributedString(c.string));
        const auto result = tftest::runInstalledTool(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
        ASSERT_TRUE(result);
        QByteArray output;
        ASSERT_TRUE(tftest::ranSuccessfully(*result, &output));
        // unrtf opens with a comment block and a rule; its text output is ASCII, with "?"
        // for each \u it has no table entry for.
        QString text = QString::fromUtf8(output);
        const QString rule = QStringLiteral("-----------------\n");
        ASSERT_GE(text.indexOf(rule), 0) << output.constData();
        // Drops everything up to and including the first rule, leaving the converted text.
        text = text.mid(text.indexOf(rule) + rule.size());
        // It pads a tab with spaces to the next multiple of eight and breaks the line.
        text.replace(QRegularExpression(QStringLiteral(" +\n")), QStringLiteral("\t"));
        // Line feeds at the end are removed here and from the expected text below, so their number
        // is not compared.
        while (text.endsWith(u'\n'))
            text.chop(1);
        QString expected = c.string.string();
        // Must come before the loop, which would turn U+2028 into "?" as well.
        expected.replace(QChar(0x2028), u'\n');
        // Goes by UTF-16 unit, so a character beyond the BMP is expected as two question marks,
        // one for each surrogate.
        for (QChar& ch : expected) {
            if (ch.unicode() >= 0x80)
                ch = u'?';
        }
        while (expected.endsWith(u'\n'))
            expected.chop(1);
        EXPECT_EQ(text.toStdString(), expected.toStdString());
    }
}
