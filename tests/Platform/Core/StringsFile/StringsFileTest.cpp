/*
 * Checks the parser and writer for tables of key and value strings. Text cases go straight to
 * tableWithText(), while byte cases go through tableWithData(), which must settle the encoding
 * before the same syntax can be read. Broken input has to give no table at all, and for text also
 * an error that names the line. The last test joins both directions by writing a table and reading
 * it back.
 */
#include <Platform/Core/StringsFile.h>

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace {

using platform::StringsFile;
using Table = StringsFile::Table;

// The encoder is created without flags and so writes no byte-order mark. It is put in front by
// hand: FF FE for little-endian, FE FF for big-endian.
QByteArray utf16(const QString& text, bool littleEndian)
{
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    QByteArray data = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    data += QByteArray(encoder(text));
    return data;
}

// A text and the table it must give. The name only labels failures.
struct ReadCase {
    const char* name;
    QString text;
    Table expected;
};

// What translators and the platform's tools write.
TEST(StringsFileTest, ReadsTheFormsTheFormatAllows)
{
    const ReadCase cases[] = {
        {"quoted", QStringLiteral("\"Page\" = \"Seite\";"), {{u"Page"_qs, u"Seite"_qs}}},
        {"bare key and value", QStringLiteral("title_1 = Hallo;"), {{u"title_1"_qs, u"Hallo"_qs}}},
        {"key alone maps to itself", QStringLiteral("\"OK\";"), {{u"OK"_qs, u"OK"_qs}}},
        {"comments of both kinds", QStringLiteral("/* a\n * block */ \"a\" = \"b\"; // line \"x\" = \"y\";\n\"c\" /* in */ = /* between */ \"d\" ;"),
         {{u"a"_qs, u"b"_qs}, {u"c"_qs, u"d"_qs}}},
        {"escapes", QStringLiteral(R"("q\"b\\" = "1\n2\t3\r\U00e9\u20AC\UD83D\UDE00\x";)"),
         {{QStringLiteral("q\"b\\"), QStringLiteral("1\n2\t3\r\u00e9\u20ac\U0001F600x")}}},
        {"literal non-ASCII", QStringLiteral("\"Gr\u00fc\u00dfe\" = \"\u3053\u3093\u306b\u3061\u306f\";"),
         {{QStringLiteral("Gr\u00fc\u00dfe"), QStringLiteral("\u3053\u3093\u306b\u3061\u306f")}}},
        {"last of a repeated key wins", QStringLiteral("a = 1; a = 2;"), {{u"a"_qs, u"2"_qs}}},
        {"empty file", QString(), {}},
        {"only a comment", QStringLiteral("// nothing\n/* here */"), {}},
        {"empty strings", QStringLiteral("\"\" = \"\";"), {{QString(), QString()}}},
    };
    for (const ReadCase& c : cases) {
        platform::Error error;
        const std::optional<Table> table = StringsFile::tableWithText(c.text, &error);
        // Fatal on purpose: the next line dereferences the optional, which is undefined when it is
        // empty.
        ASSERT_TRUE(table) << c.name << ": " << error.localizedFailureReason().toStdString();
        EXPECT_EQ(*table, c.expected) << c.name;
    }
}

// A broken table is refused as a whole (the template then stays untranslated) and the
// error says where.
TEST(StringsFileTest, RefusesBrokenText)
{
    // Each text breaks one rule. \U12 has two hex digits instead of four, and \UD800 is the first
    // half of a surrogate pair with no second half after it.
    const std::pair<const char*, QString> cases[] = {
        {"no semicolon", QStringLiteral("\"a\" = \"b\"")},
        {"unclosed string", QStringLiteral("\"a\" = \"b;")},
        {"unclosed comment", QStringLiteral("\"a\" = \"b\"; /* open")},
        {"no value after =", QStringLiteral("\"a\" = ;")},
        {"short \\U", QStringLiteral("\"a\" = \"\\U12\";")},
        {"lone surrogate", QStringLiteral("\"a\" = \"\\UD800\";")},
        {"a property list, not a strings file", QStringLiteral("<?xml version=\"1.0\"?>\n<plist><dict/></plist>")},
        {"a brace table", QStringLiteral("{ a = b; }")},
        {"trailing backslash", QStringLiteral("\"a\\")},
    };
    for (const auto& [name, text] : cases) {
        platform::Error error;
        EXPECT_FALSE(StringsFile::tableWithText(text, &error)) << name;
        // Checks the domain as well, so a failure reported by some other layer would not pass for
        // a syntax error.
        EXPECT_EQ(error.domain(), platform::StringsFileErrorDomain) << name;
        EXPECT_TRUE(error.localizedFailureReason().contains(u"line")) << name;
    }
    platform::Error error;
    StringsFile::tableWithText(QStringLiteral("a = b;\n\nc = ;"), &error);
    EXPECT_TRUE(error.localizedFailureReason().contains(u"line 3")) << error.localizedFailureReason().toStdString();
}

// A byte-order mark means UTF-16 in its order; anything else is UTF-8, so a template's
// table saved as UTF-8 reads too. Bytes that are not text in that encoding are refused.
TEST(StringsFileTest, TellsTheEncodingByTheByteOrderMark)
{
    // The accented letters take two bytes in UTF-8 and the emoji takes two units in UTF-16, so a
    // wrong guess at the encoding cannot give the expected table.
    const QString text = QStringLiteral("\"Title\" = \"Titre \u00e9t\u00e9 \U0001F600\";");
    const Table expected{{u"Title"_qs, QStringLiteral("Titre \u00e9t\u00e9 \U0001F600")}};
    const std::pair<const char*, QByteArray> readable[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 little-endian", utf16(text, true)},
        {"UTF-16 big-endian", utf16(text, false)},
    };
    for (const auto& [name, data] : readable) {
        platform::Error error;
        const auto table = StringsFile::tableWithData(data, &error);
        ASSERT_TRUE(table) << name << ": " << error.localizedFailureReason().toStdString();
        EXPECT_EQ(*table, expected) << name;
    }
    // In UTF-8 the byte E9 opens a three-byte sequence, but a quote follows it. In the last row
    // the mark makes the parser pair up single-byte text: the quote and "a", 22 61, become the one
    // unit 6122, and the 11 bytes leave one over.
    const std::pair<const char*, QByteArray> broken[] = {
        {"Latin-1 bytes", QByteArray("\"a\" = \"caf\xE9\";")},
        {"UTF-16 of odd length", utf16(text, true) + QByteArray(1, 'x')},
        {"UTF-8 without its mark read as UTF-16", QByteArray("\xFF\xFE") + QByteArray("\"a\" = \"b\";\n")},
    };
    for (const auto& [name, data] : broken) {
        EXPECT_FALSE(StringsFile::tableWithData(data)) << name;
    }
}

// What the writer writes reads back as the same table, awkward texts included.
TEST(StringsFileTest, WrittenTablesReadBack)
{
    // Picks texts that could be mistaken for syntax when read back: quotes, backslashes, comment
    // signs, a semicolon and an equals sign. Control characters, non-ASCII text and an empty key
    // with an empty value are there too.
    const Table table{
        {u"plain"_qs, u"text"_qs},
        {QStringLiteral("with \"quotes\" and \\"), QStringLiteral("line\nbreak\ttab\r")},
        {QStringLiteral("control"), QStringLiteral("bell\u0007 del\u007f")},
        {QStringLiteral("comment-like"), QStringLiteral("/* not */ // a comment ; = ")},
        {QStringLiteral("\u00fc\U0001F600"), QStringLiteral("\u65e5\u672c")},
        {QString(), QString()},
    };
    const QByteArray data = StringsFile::dataWithTable(table);
    EXPECT_FALSE(data.startsWith("\xEF\xBB\xBF"));
    // The bell character has to be written as an escape. Finding the escape as consecutive ASCII
    // bytes also shows that the output is not UTF-16, where zero bytes would stand between them.
    EXPECT_TRUE(data.contains("\\U0007")) << data.constData();
    platform::Error error;
    const auto back = StringsFile::tableWithData(data, &error);
    ASSERT_TRUE(back) << error.localizedFailureReason().toStdString() << "\n" << data.constData();
    EXPECT_EQ(*back, table);
}

}  // namespace
