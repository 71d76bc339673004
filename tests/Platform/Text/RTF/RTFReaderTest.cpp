// RTF as other programs write it, and damaged RTF: the text with its bold and italic, or
// a clear error, never a crash.

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/FontTraits.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/RTFReader.h>
#include <Platform/Text/TextAttributes.h>

#include <tests/support/Files.h>
#include <tests/support/TestPaths.h>

#include <gtest/gtest.h>

#include <optional>

using namespace platform;

namespace {

// An empty result is recorded as a failure but still returned, so the test goes on and the message
// names the fixture.
QByteArray fixture(const char* name)
{
    const QByteArray data = tftest::readFile(tftest::sourcePath(QStringLiteral("tests/fixtures/rtf/")) + QString::fromLatin1(name));
    EXPECT_FALSE(data.isEmpty()) << name;
    return data;
}

// A failed read is recorded with the reader's own message and gives an empty string, so callers
// can use the result without checking it. Where the error itself matters, the damage test calls
// the reader directly.
AttributedString readOrFail(const QByteArray& data)
{
    Error error;
    const std::optional<AttributedString> s = RTFReader::attributedStringWithRTF(data, &error);
    EXPECT_TRUE(s) << error.localizedDescription().toStdString();
    return s ? *s : AttributedString();
}

// Looks at the first character of the first occurrence of the word. A missing word fails the test
// and gives a default Font, so a negative index never reaches attribute().
Font fontAt(const AttributedString& s, const QString& word)
{
    const qsizetype at = s.string().indexOf(word);
    EXPECT_GE(at, 0) << word.toStdString();
    return at < 0 ? Font() : Font::fromValue(s.attribute(NSFontAttributeName, std::uint64_t(at)));
}

// Bold and italic of every character of the word.
std::pair<bool, bool> traitsOf(const AttributedString& s, const QString& word)
{
    const qsizetype at = s.string().indexOf(word);
    // A missing word counts as neither bold nor italic, which fails an expectation of either.
    if (at < 0)
        return {false, false};
    bool bold = true, italic = true;
    for (qsizetype i = at; i < at + word.size(); ++i) {
        const Font f = Font::fromValue(s.attribute(NSFontAttributeName, std::uint64_t(i)));
        // Each flag starts true and one character without the trait clears it for good, so "JOHN:"
        // counts as bold only if its colon is bold too.
        bold = bold && (f.traits() & BoldFontMask);
        italic = italic && (f.traits() & ItalicFontMask);
    }
    return {bold, italic};
}

}  // namespace

TEST(RTFReader, ReadsWhatOtherProgramsWriteWithBoldAndItalicKept)
{
    struct Expectation {
        const char* file;
        QString text;
        QStringList bold, italic, plain;
    };
    // The words mark where a style starts or stops. In textedit.rtf "MARY" is bold and ": It’s" is
    // plain, so the bold must end before the colon; in word-cp1252.rtf the colon belongs to the
    // bold "JOHN:". Words are looked up by first occurrence, so a new entry should be a string
    // whose first match is the one meant.
    const Expectation expectations[] = {
        {"word-cp1252.rtf", QStringLiteral("PAGE ONE\nCaf\u00E9 cr\u00E8me, na\u00EFve d\u00E9j\u00E0 vu.\nJOHN: It\u2019s red \u201Chere\u201D. Don\u2019t.\n"),
         {"PAGE ONE", "JOHN:"}, {"d\u00E9j\u00E0 vu"}, {"Caf\u00E9", "It\u2019s", "red"}},
        {"textedit.rtf", QStringLiteral("PAGE 1\nPanel 1: The city at night.\n\nMARY: It\u2019s late, isn\u2019t it?"),
         {"MARY"}, {"isn\u2019t it?"}, {"PAGE 1", ": It\u2019s"}},
        {"libreoffice-nested.rtf", QStringLiteral("CAPTION: Meanwhile, far away.\nBefore the picture after it.\nA link and \u65E5\u672C.\n"),
         {"CAPTION:"}, {", far away"}, {"Meanwhile", "Before", "after it.", "link"}},
    };
    for (const Expectation& e : expectations) {
        SCOPED_TRACE(e.file);
        const AttributedString s = readOrFail(fixture(e.file));
        EXPECT_EQ(s.string().toStdString(), e.text.toStdString());
        for (const QString& w : e.bold)
            EXPECT_TRUE(traitsOf(s, w).first) << "bold: " << w.toStdString();
        for (const QString& w : e.italic)
            EXPECT_TRUE(traitsOf(s, w).second) << "italic: " << w.toStdString();
        for (const QString& w : e.plain)
            EXPECT_EQ(traitsOf(s, w), std::make_pair(false, false)) << "plain: " << w.toStdString();
    }
}

TEST(RTFReader, KeepsSizesColoursUnderlinesAndTabStopsOfOtherPrograms)
{
    const AttributedString textEdit = readOrFail(fixture("textedit.rtf"));
    // Helvetica is not installed: the user font's family stands in, at the size asked.
    EXPECT_EQ(fontAt(textEdit, QStringLiteral("PAGE")).pointSize(), 18);
    // Only the families are compared, so the 12 here need not match the 18 points above.
    EXPECT_EQ(fontAt(textEdit, QStringLiteral("PAGE")).familyName(), Font::userFontOfSize(12).familyName());
    const auto style = ParagraphStyle::fromValue(textEdit.attribute(NSParagraphStyleAttributeName, 0));
    // These two checks stop the test on failure because the lines below dereference the style and
    // index its stops.
    ASSERT_TRUE(style);
    ASSERT_EQ(style->tabStops.size(), 3u);
    // RTF gives tab positions in twips, twenty to a point, so 1133 becomes 56.65 points. Dividing
    // by 20.0 keeps the fraction.
    EXPECT_DOUBLE_EQ(style->tabStops[1].location(), 1133 / 20.0);
    EXPECT_EQ(style->alignment, NSNaturalTextAlignment);

    const AttributedString word = readOrFail(fixture("word-cp1252.rtf"));
    const qsizetype red = word.string().indexOf(QStringLiteral("red"));
    EXPECT_EQ(word.attribute(NSForegroundColorAttributeName, std::uint64_t(red)), Color::colorWithCalibratedRed(192 / 255.0, 0, 0).toValue());
    // Text at the start has no colour attribute at all, which is different from holding an
    // explicit black.
    EXPECT_TRUE(word.attribute(NSForegroundColorAttributeName, 0).isNil());
    // Left and natural alignment are kept apart: here the reader must report left, where
    // textedit.rtf gave natural.
    EXPECT_EQ(ParagraphStyle::fromValue(word.attribute(NSParagraphStyleAttributeName, 0))->alignment, NSLeftTextAlignment);

    // A table inside a skipped group is skipped with it.
    const AttributedString skipped = readOrFail("{\\rtf1{\\*\\x{\\colortbl;\\red255\\green0\\blue0;}}{\\cf1 a}}");
    EXPECT_EQ(skipped.string(), QStringLiteral("a"));
    // If the table in the skipped group were still read, \cf1 would find its red entry and colour
    // the "a".
    EXPECT_TRUE(skipped.attribute(NSForegroundColorAttributeName, 0).isNil());

    const AttributedString office = readOrFail(fixture("libreoffice-nested.rtf"));
    const qsizetype link = office.string().indexOf(QStringLiteral("link"));
    EXPECT_EQ(office.attribute(NSUnderlineStyleAttributeName, std::uint64_t(link)).toInt64(), NSUnderlineStyleSingle);
    // "link" has four letters, so this is the character just after it: the underline must end with
    // the word.
    EXPECT_TRUE(office.attribute(NSUnderlineStyleAttributeName, std::uint64_t(link) + 4).isNil());
}

TEST(RTFReader, DecodesCodePagesCharsetsAndUnicodeFallbacks)
{
    const struct {
        const char* rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1 caf\\'e9 \\'80}", QStringLiteral("caf\u00E9 \u20AC")},                  // cp1252 when none is named
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'e0}", QStringLiteral("\u0414\u0430")},        // Cyrillic code page
        {"{\\rtf1\\mac caf\\'8e}", QStringLiteral("caf\u00E9")},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset161 Greek;}{\\f1\\fcharset0 Latin;}}\\f0 \\'e1{\\f1 \\'e1}}", QStringLiteral("\u03B1\u00E1")},
        {"{\\rtf1\\uc2 \\u8364\\'80\\'80x}", QStringLiteral("\u20ACx")},                  // two fallback bytes
        {"{\\rtf1\\uc0 \\u8364 x}", QStringLiteral("\u20ACx")},
        {"{\\rtf1 {\\uc3 \\u8364}x}", QStringLiteral("\u20ACx")},                          // a group end stops skipping
        {"{\\rtf1 \\u-10179?\\u-8704?}", QString::fromUtf8("\xF0\x9F\x98\x80")},           // a surrogate pair, signed
        {"{\\rtf1 \\u55357?\\u56832?}", QString::fromUtf8("\xF0\x9F\x98\x80")},            // and unsigned
        {"{\\rtf1 a\\~b\\-c\\_d\\emdash\\lquote\\{\\}\\\\}", QStringLiteral("a\u00A0b\u00ADc\u2011d\u2014\u2018{}\\")},
        {"{\\rtf1 a\\\nb\\line c\\tab d\\cell e\\row}", QStringLiteral("a\nb\u2028c\td\te\n")},
        {"{\\rtf1 lit\ter\r\nal}", QStringLiteral("lit\teral")},
        {"{\\rtf1 x{\\*\\fldinst HYPERLINK}{\\fldrslt y}{\\pict\\bin3 }}}}z}", QStringLiteral("xyz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(readOrFail(QByteArray(c.rtf)).string().toStdString(), c.text.toStdString());
    }
}

TEST(RTFReader, DamageGivesAnErrorOrTheTextReadSoFar)
{
    // With the outer group this opens 301 groups, and the string below opens 201. The first must
    // be refused and the second read, so the reader's nesting cap has to lie between them.
    const QByteArray deep = "{\\rtf1 " + QByteArray(300, '{') + "x" + QByteArray(300, '}') + "}";
    const QByteArray deepButAllowed = "{\\rtf1 " + QByteArray(200, '{') + "x" + QByteArray(200, '}') + "}";
    // The rows with NUL bytes pass an explicit length, since a QByteArray built from a bare
    // literal would end at the first NUL. Those lengths must be recounted when the text changes:
    // "{\rtf1 " is 7 bytes, "abc" makes 10, and four NULs make 14. The number rows straddle a
    // limit: the ten digits after \bin are accepted as a number and then run past the data, while
    // the eleven digits after \fs are an error.
    const struct {
        const char* name;
        QByteArray rtf;
        // Empty means that the read must succeed and give the text below.
        std::optional<qint64> error;   // else the text read so far
        QString text;
        bool warned;
    } cases[] = {
        {"not RTF", "Hello, world", RTFReaderNotRTFError, {}, false},
        {"empty data", "", RTFReaderNotRTFError, {}, false},
        {"groups left open", "{\\rtf1 abc{\\b def", {}, QStringLiteral("abcdef"), true},
        {"a brace too many", "{\\rtf1 abc}}xyz", {}, QStringLiteral("abc"), true},
        {"nested over the cap", deep, RTFReaderNestingTooDeepError, {}, false},
        {"nested deeply", deepButAllowed, {}, QStringLiteral("x"), false},
        {"\\bin longer than the data", "{\\rtf1 ab\\bin100 xyz}", {}, QStringLiteral("ab"), true},
        {"\\bin of a huge length", "{\\rtf1 ab\\bin9999999999 xyz}", {}, QStringLiteral("ab"), true},
        {"\\u out of range", "{\\rtf1 a\\u70000?b\\u-40000?c}", {}, QStringLiteral("a\uFFFDb\uFFFDc"), false},
        {"lone surrogates", "{\\rtf1 a\\u-10179?b\\u-8704?c\\u55357?}", {}, QStringLiteral("a\uFFFDb\uFFFDc\uFFFD"), false},
        {"truncated \\'h", "{\\rtf1 a\\'4}", {}, QStringLiteral("a"), true},
        {"\\' at the end", "{\\rtf1 a\\'", {}, QStringLiteral("a"), true},
        {"backslash at the end", "{\\rtf1 a\\", {}, QStringLiteral("a"), true},
        {"overlong control word", "{\\rtf1 a\\" + QByteArray(40, 'x') + " b}", RTFReaderControlWordTooLongError, {}, false},
        {"overlong number", "{\\rtf1 a\\fs12345678901 b}", RTFReaderNumberTooLongError, {}, false},
        {"NUL byte", QByteArray("{\\rtf1 abc\0def}", 15), {}, QStringLiteral("abc"), true},
        {"NUL padding after a cut", QByteArray("{\\rtf1 abc\0\0\0\0", 14), {}, QStringLiteral("abc"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        QStringList warnings;
        const std::optional<AttributedString> s = RTFReader::attributedStringWithRTF(c.rtf, &error, &warnings);
        if (c.error) {
            // A refused input gives no string at all, not even the text before the damage: the
            // overlong control word comes after a readable "a".
            ASSERT_FALSE(s);
            EXPECT_EQ(error.domain(), RTFReaderErrorDomain);
            EXPECT_EQ(error.code(), *c.error);
            EXPECT_FALSE(error.localizedDescription().isEmpty());
        } else {
            ASSERT_TRUE(s) << error.localizedDescription().toStdString();
            EXPECT_EQ(s->string().toStdString(), c.text.toStdString());
            // Checks only whether there are warnings, not their wording; the joined list is there
            // for the failure message.
            EXPECT_EQ(!warnings.isEmpty(), c.warned) << warnings.join(u'\n').toStdString();
        }
    }
}
