/*
 * Checks the text pieces of an EPUB book without building an archive: the builders' output is
 * compared with fixture files, then come the escaping of text, the well-formedness of the package
 * and navigation files when the metadata holds control characters, and the reading of a user's
 * full name. The package object gathers its pages through addPage before its text is asked for,
 * while the other pieces come from free functions that get what they need as arguments.
 */
#include <Application/Exporters/EPUB/EPubBookFiles.h>
#include <Application/Exporters/EPUB/EPubPackageFile.h>

#include <Platform/Core/UserNames.h>

#include <tests/support/Files.h>
#include <tests/support/Printers.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <gtest/gtest.h>

using namespace ToonfoldExporters;
using namespace tftest;

namespace {

// A constant identifier makes the output repeatable, so that whole files can be compared byte for
// byte.
const QString fixedIdentifier = QStringLiteral("6F1C0B9E-3A52-4D7B-9E21-7C4B2A9D5E13");

QByteArray golden(const char* name)
{
    const QByteArray bytes = readFile(sourcePath(QStringLiteral("tests/fixtures/epub/") + QLatin1String(name)));
    // An empty fixture is reported by name, but the test goes on and compares with it all the
    // same.
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return bytes;
}

EPubPackageFile::Metadata sampleMetadata()
{
    // The ampersand, angle brackets and both kinds of quote make the golden files cover escaping
    // too. The last member matches the index of the first page the tests add: 0 with pages 0 to 2,
    // and 4 with page 4 alone.
    return {QStringLiteral("Tom & Jerry's <Sample>"), QStringLiteral("Ann \"Inky\" Artist"), QStringLiteral("Comics"),
            fixedIdentifier, 0};
}

}  // namespace

// The golden copies were typed from the book's description, not made by this code.
TEST(EPubBookFiles, TextsEqualTheirGoldenCopies)
{
    EXPECT_EQ(epubMimetype(), QByteArray("application/epub+zip"));
    EXPECT_EQ(epubContainerFile(), golden("container.xml"));
    EXPECT_EQ(epubDisplayOptionsFile(), golden("com.apple.ibooks.display-options.xml"));
    EXPECT_EQ(epubNavigationFile(fixedIdentifier, sampleMetadata().title, 0), golden("toc.ncx"));
    EXPECT_EQ(epubPageDocument(1, 595, 842), golden("Page_1.xhtml"));
    EPubPackageFile package(sampleMetadata());
    for (int i = 0; i < 3; ++i)
        package.addPage(i);
    EXPECT_EQ(package.pageCount(), 3);
    EXPECT_EQ(package.text(), golden("content.opf"));
}

TEST(EPubBookFiles, TextIsFilteredToXMLCharactersAndEscaped)
{
    struct Case {
        QString raw;
        QString written;
    };
    // Dropped are the characters XML 1.0 forbids: controls other than tab, line feed and carriage
    // return, lone surrogates, U+FFFE and U+FFFF. Nothing takes their place, so both spaces around
    // the lone low surrogate remain. The literal is split before "end" because the hexadecimal
    // escape would otherwise take in the letter e.
    const Case cases[] = {
        {QStringLiteral("Tom & Jerry"), QStringLiteral("Tom &amp; Jerry")},
        {QStringLiteral("&lt; is not unescaped"), QStringLiteral("&amp;lt; is not unescaped")},
        {QStringLiteral("a<b>\"c\"'d'"), QStringLiteral("a&lt;b&gt;&quot;c&quot;&apos;d&apos;")},
        {QStringLiteral("bell\athere\x01\x1f" "end"), QStringLiteral("bellthereend")},
        {QStringLiteral("tab\tline\ncr\r"), QStringLiteral("tab\tline\ncr\r")},
        {QStringLiteral("no") + QChar(0) + QStringLiteral("nul"), QStringLiteral("nonul")},
        {QString(QChar(0xFFFE)) + QChar(0xFFFF) + QStringLiteral("ok") + QChar(0xFFFD), QStringLiteral("ok") + QChar(0xFFFD)},
        {QString::fromUtf16(u"lone\xD800 high, lone \xDC00 low"), QStringLiteral("lone high, lone  low")},
        {QString::fromUtf16(u"pair \U0001F4A5 kept"), QString::fromUtf16(u"pair \U0001F4A5 kept")},
        {QStringLiteral("Bande dessinée"), QStringLiteral("Bande dessinée")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(epubXMLText(c.raw), c.written) << c.raw.toStdString();
}

// A title or author holding control characters still makes files an XML parser accepts.
TEST(EPubBookFiles, ControlCharactersInTheMetadataLeaveWellFormedFiles)
{
    const QString title = QStringLiteral("Vol.\x01 1 \x0b& \x1b[1mbold");
    EPubPackageFile package({title, QStringLiteral("Ann\x08"), QStringLiteral("\x7f" "Comics\x0c"), fixedIdentifier, 4});
    package.addPage(4);
    const QString opf = writeTemporaryFile(QStringLiteral("content.opf"), package.text());
    const QString ncx = writeTemporaryFile(QStringLiteral("toc.ncx"), epubNavigationFile(fixedIdentifier, title, 4));
    // xmllint only parses here: --noout suppresses the printed document and --nonet keeps it from
    // fetching anything.
    EXPECT_TRUE(ranSuccessfully(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), opf, ncx})));
    // Only the escape character itself goes; the printable rest of the terminal sequence, [1m,
    // stays as text.
    EXPECT_TRUE(package.text().contains("<dc:title>Vol. 1 &amp; [1mbold</dc:title>"));
    // XML 1.0 allows U+007F, so it survives while the form feed after the word is dropped.
    EXPECT_TRUE(package.text().contains("<dc:subject>\x7f" "Comics</dc:subject>"));
}

// The author field starts with the account's full name: GECOS's first field.
TEST(EPubBookFiles, FullUserNameIsTheFirstGECOSField)
{
    struct Case {
        const char* gecos;
        QString name;
    };
    // The name ends at the first comma, and text without a comma is all name. An empty first
    // field, an empty string and a null pointer all give an empty name.
    const Case cases[] = {
        {"Ann Artist,Studio 4,555-0100,555-0199,ann@example.org", QStringLiteral("Ann Artist")},
        {"Ann Artist", QStringLiteral("Ann Artist")},
        {"Zoë Ørsted,,,", QStringLiteral("Zoë Ørsted")},
        {",Studio 4", QString()},
        {"", QString()},
        {nullptr, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::fullNameFromGECOS(c.gecos), c.name) << (c.gecos ? c.gecos : "(null)");
}
