// The three-page sample of the standard comic as a book and as a comic archive, left in
// the build folder (test-output/export/) with a contact sheet of their page pictures
// (contact-sheets/export-books.png) for a person to look at.

#include <Application/Exporters/CBZ/CBZ_Exporter.h>
#include <Application/Exporters/EPUB/ePub_Exporter.h>

#include <bench/support/StandardComic/StandardComic.h>

#include <tests/Application/Exporters/Support/BookTestSupport.h>
#include <tests/support/Files.h>
#include <tests/support/Printers.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace booktest;

namespace {

// The golden copies hold this identifier, so a book can match them only after its own identifier
// has been replaced by it.
const QString fixedIdentifier = QStringLiteral("6F1C0B9E-3A52-4D7B-9E21-7C4B2A9D5E13");

// Reads from the source tree, so changed book texts show up as a difference against the fixture
// kept there.
QByteArray golden(const QString& name)
{
    return tftest::readFile(tftest::sourcePath(QStringLiteral("tests/fixtures/epub/") + name));
}

}  // namespace

TEST(BookSamples, TheSampleBookAndArchiveOfTheStandardComic)
{
    tfbench::StandardComicOptions options;
    options.pageCount = 3;
    auto comic = tfbench::makeStandardComic(options);
    const QString book = tftest::testOutputPath(QStringLiteral("export/sample.epub"));
    auto epub = Exporter::exporterForDodud<ePub_Exporter>(comic, QStringLiteral("Sample"));
    // The ampersand, apostrophe and angle brackets here, and the quotes in the author's name, have
    // to be escaped in the book's XML. A missed escape would show in content.opf or toc.ncx, or
    // make epubcheck fail.
    epub->setTitle(QStringLiteral("Tom & Jerry's <Sample>"));
    epub->setAuthor(QStringLiteral("Ann \"Inky\" Artist"));
    epub->setGenre(QStringLiteral("Comics"));
    // An export reports its failures as alerts, so an empty list stands for success.
    EXPECT_TRUE(runExport(*epub, book)->alerts.empty());
    const QString archive = tftest::testOutputPath(QStringLiteral("export/sample.cbz"));
    EXPECT_TRUE(runExport(*Exporter::exporterForDodud<CBZ_Exporter>(comic, QStringLiteral("Sample")), archive)->alerts.empty());

    // The book's texts are their golden copies, once its identifier is the fixed one.
    const tftest::ZipContents bookZip = zipEntries(book);
    const QByteArray opf = entryData(bookZip, QStringLiteral("content.opf"));
    // Captures the text between the URI scheme attribute and the next tag, which is the identifier
    // this export wrote.
    const QString identifier =
        QRegularExpression(QStringLiteral("opf:scheme=\"URI\">([^<]*)<")).match(QString::fromUtf8(opf)).captured(1);
    // Without an identifier the replacement below would have nothing to look for, and the
    // comparisons would fail for a misleading reason.
    ASSERT_FALSE(identifier.isEmpty());
    // Takes the text by value and replaces each occurrence, so a file that doesn't contain the
    // identifier passes through unchanged.
    const auto withFixedIdentifier = [&](QByteArray text) { return text.replace(identifier.toUtf8(), fixedIdentifier.toUtf8()); };
    for (const char* name : {"META-INF/container.xml", "META-INF/com.apple.ibooks.display-options.xml", "toc.ncx", "Page_1.xhtml",
                             "content.opf"}) {
        const QString entry = QLatin1String(name);
        // The fixtures lie in one flat folder, so just the last part of the entry name is used:
        // META-INF/container.xml is compared with container.xml.
        EXPECT_EQ(withFixedIdentifier(entryData(bookZip, entry)), golden(entry.section(u'/', -1))) << name;
    }
    EXPECT_TRUE(passesEpubcheck(book));

    // Both hold the same three pages: the book at 72 dpi, the archive at 132 (595 × 842 points).
    const tftest::ZipContents archiveZip = zipEntries(archive);
    // The order matters below: indexes 0 to 2 are the book's pictures and 3 to 5 the archive's.
    QList<LabelledPicture> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.append({QStringLiteral("sample.epub Page_%1.jpg").arg(i), entryData(bookZip, QStringLiteral("Page_%1.jpg").arg(i))});
    for (int i = 0; i < 3; ++i) {
        // The book counts its pictures from zero and the archive from one with three digits, so
        // Page_0.jpg and Page-001.jpg are the same page.
        const QString name = QStringLiteral("Page-%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0'));
        pictures.append({QStringLiteral("sample.cbz ") + name, entryData(archiveZip, name)});
    }
    for (const LabelledPicture& p : pictures)
        EXPECT_FALSE(QImage::fromData(p.encoded).isNull()) << p.label.toStdString();
    EXPECT_EQ(QImage::fromData(pictures[0].encoded).size(), QSize(595, 842));
    // 595 × 132 ÷ 72 is 1090.8 and 842 × 132 ÷ 72 is 1543.7, both rounded up here.
    EXPECT_EQ(QImage::fromData(pictures[3].encoded).size(), QSize(1091, 1544));

    EXPECT_TRUE(contactSheet(pictures, 3, 300).save(tftest::contactSheetPath(QStringLiteral("export-books.png"))));
}
