// The book export: the archive's layout, the pages a range writes and where the book points,
// identifiers, escaping, Cancel, failures that keep the previous book, epubcheck.

#include <Application/Exporters/Archive/ZipWriter.h>
#include <Application/Exporters/EPUB/ePub_Exporter.h>

#include <tests/Application/Exporters/Support/BookTestSupport.h>
#include <tests/support/Files.h>
#include <tests/support/Printers.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/Core/UserNames.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace booktest;
using namespace ToonfoldExporters;

namespace {

// Sets the author and genre so that a book does not depend on the account that runs the tests: a
// new exporter starts with that user's full name.
std::shared_ptr<ePub_Exporter> exporterFor(std::shared_ptr<Dodud> comic, const QString& title = QStringLiteral("Sample"))
{
    auto exporter = Exporter::exporterForDodud<ePub_Exporter>(std::move(comic), title);
    exporter->setAuthor(QStringLiteral("Ann Artist"));
    exporter->setGenre(QStringLiteral("Comics"));
    return exporter;
}

// Gives the first group of the first match, or a null string when nothing matches, so a missing
// element fails a comparison with any expected name.
QString capture(const QByteArray& text, const char* pattern)
{
    const auto match = QRegularExpression(QLatin1String(pattern)).match(QString::fromUtf8(text));
    return match.hasMatch() ? match.captured(1) : QString();
}

// The filter keeps the archive's order, so its result also shows that each page's document comes
// before its picture.
QStringList pageEntries(const QStringList& names)
{
    return names.filter(QRegularExpression(QStringLiteral("^Page_")));
}

// Put at the output path before an export, so that a test can tell a kept file from a replaced
// one.
const QByteArray previousBook = "the book of yesterday";

// An exporter whose imager cannot make the third page's picture.
class ThirdPageFails : public ePub_Exporter {
public:
    using ePub_Exporter::ePub_Exporter;
    using ePub_Exporter::generateImageDataForPage;
    // Counts calls, not page numbers. In a three-page export the first two calls reach the real
    // rendering and the third returns no bytes, so the failure comes after two pages have gone
    // through.
    QByteArray generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality, int dpi, platform::Size size) override
    {
        return ++m_pages == 3 ? QByteArray() : ePub_Exporter::generateImageDataForPage(page, format, quality, dpi, size);
    }

private:
    int m_pages = 0;
};

}  // namespace

TEST(ePubExporter, SettingsStartFromTheUserAndTheStoredQuality)
{
    auto exporter = exporterFor(blankComic(1), QStringLiteral("My Comic"));
    // This second exporter gets no author, genre or quality, so it shows the starting values.
    auto fresh = Exporter::exporterForDodud<ePub_Exporter>(blankComic(1), QStringLiteral("My Comic"));
    EXPECT_EQ(fresh->title(), QStringLiteral("My Comic"));
    EXPECT_EQ(fresh->author(), platform::fullUserName());
    EXPECT_TRUE(fresh->genre().isEmpty());
    // A new exporter takes up a stored quality, as the end of this test shows with 0.8, so 0.5 is
    // found only while none is stored.
    EXPECT_FLOAT_EQ(fresh->quality(), 0.5f);
    EXPECT_EQ(ePub_Exporter::format(), 3);
    EXPECT_EQ(ePub_Exporter::dpi(), 72);

    // The quality of an export is remembered for the next exporter.
    QTemporaryDir dir;
    exporter->setQuality(0.8f);
    auto sheets = runExport(*exporter, dir.filePath(QStringLiteral("a.epub")));
    ASSERT_EQ(sheets->savePanels.size(), 1u);
    EXPECT_EQ(sheets->savePanels[0].prompt, QStringLiteral("Export"));
    // The title doubles as the proposed file name, without an extension.
    EXPECT_EQ(sheets->savePanels[0].nameFieldValue, QStringLiteral("My Comic"));
    EXPECT_EQ(sheets->savePanels[0].allowedExtensions, QStringList({"epub"}));
    EXPECT_FLOAT_EQ(platform::UserDefaults::standard().floatForKey(QStringLiteral("ePubExporterJPEGQuality")), 0.8f);
    EXPECT_FLOAT_EQ(Exporter::exporterForDodud<ePub_Exporter>(blankComic(1), QString())->quality(), 0.8f);
}

// The mimetype entry first and stored, then the Part's order; the book passes epubcheck.
TEST(ePubExporter, TheBookHoldsItsEntriesInOrderAndPassesEpubcheck)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.epub"));
    auto sheets = runExport(*exporterFor(blankComic(3)), path);
    EXPECT_TRUE(sheets->alerts.empty());
    // Progress counts pages from 1, while the entries in the archive count them from 0: "page 1"
    // is Page_0.
    EXPECT_EQ(sheets->events, QStringList({"save panel", "begin 3", "page 1", "page 2", "page 3", "end"}));

    const tftest::ZipContents zip = zipEntries(path);
    // content.opf closes the archive, at a point where the pages written are known. That is what
    // lets a cancelled export list only the pages it finished.
    EXPECT_EQ(entryNames(zip), QStringList({"mimetype", "META-INF/container.xml", "META-INF/com.apple.ibooks.display-options.xml",
                                            "toc.ncx", "Page_0.xhtml", "Page_0.jpg", "Page_1.xhtml", "Page_1.jpg", "Page_2.xhtml",
                                            "Page_2.jpg", "content.opf"}));
    // The checks below read entry 0, so an empty archive has to stop the test here.
    ASSERT_FALSE(zip.entries.isEmpty());
    EXPECT_EQ(zip.entries[0].method, 0);
    EXPECT_EQ(zip.entries[0].data, QByteArray("application/epub+zip"));
    // A ZIP local header takes 30 bytes before the name. The 8 letters of "mimetype" and no extra
    // field put the data at 30 + 8 = 38, the fixed offset at which an EPUB can be recognised.
    EXPECT_EQ(zip.entries[0].dataOffset, 38);
    QByteArray info;
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("zipinfo"), {QStringLiteral("-v"), path}), &info));
    // Starts at the first entry's own heading, so that nothing zipinfo prints before it can
    // satisfy the two checks.
    const QByteArray mimetype = info.mid(info.indexOf("\nCentral directory entry #1:"), 2000);
    EXPECT_TRUE(mimetype.contains("compression method:                             none (stored)"));
    EXPECT_TRUE(mimetype.contains("length of extra field:                          0 bytes"));
    for (const tftest::ZipEntry& e : zip.entries) {
        // In ZIP, method 0 is stored and 8 is deflated. EPUB wants the mimetype entry stored, so
        // that its text can be read directly from the file.
        EXPECT_EQ(e.method, e.name == u"mimetype" ? 0 : 8) << e.name.toStdString();
        // Lengths are not negative, so a sum of zero means that neither header carries an extra
        // field.
        EXPECT_EQ(e.localExtraLength + e.centralExtraLength, 0) << e.name.toStdString();
    }
    // One pixel a point: the pictures are the page's size cut to integers.
    const QImage picture = QImage::fromData(entryData(zip, QStringLiteral("Page_1.jpg")), "JPEG");
    // Cutting drops the fraction: a side of 841.9 points would give 841 pixels, where rounding
    // would give 842.
    EXPECT_EQ(picture.size(), QSize(595, 841));
    EXPECT_TRUE(passesEpubcheck(path));
}

// The cover, the navigation point and both guide references name the range's first page;
// a first page after the last gives that page alone.
TEST(ePubExporter, ARangeWritesItsPagesAndTheBookStartsAtItsFirst)
{
    struct Case {
        int from, to;
        QStringList pages;
        int first;
    };
    // Ranges are typed counting from 1 and entries are named counting from 0, so 3 to 4 gives
    // Page_2 and Page_3. From 5 to 3 gives page 5 alone, named Page_4. The last case takes the
    // final page of ten.
    const Case cases[] = {
        {3, 4, {"Page_2.xhtml", "Page_2.jpg", "Page_3.xhtml", "Page_3.jpg"}, 2},
        {5, 3, {"Page_4.xhtml", "Page_4.jpg"}, 4},
        {10, 10, {"Page_9.xhtml", "Page_9.jpg"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("range.epub"));
        auto exporter = exporterFor(blankComic(10));
        chooseRange(*exporter, c.from, c.to);
        runExport(*exporter, path);
        const tftest::ZipContents zip = zipEntries(path);
        EXPECT_EQ(pageEntries(entryNames(zip)), c.pages);
        const QByteArray opf = entryData(zip, QStringLiteral("content.opf"));
        const QByteArray ncx = entryData(zip, QStringLiteral("toc.ncx"));
        const QString first = QString::number(c.first);
        // The cover metadata names the picture, while the guide references and the navigation
        // point name the page's document, hence the two extensions.
        EXPECT_EQ(capture(opf, "<meta name=\"cover\" content=\"([^\"]*)\"/>"), "Page_" + first + ".jpg");
        EXPECT_EQ(capture(opf, "<reference type=\"cover\" title=\"Cover\" href=\"([^\"]*)\"/>"), "Page_" + first + ".xhtml");
        EXPECT_EQ(capture(opf, "<reference type=\"bodymatter\" title=\"Start\" href=\"([^\"]*)\"/>"), "Page_" + first + ".xhtml");
        EXPECT_EQ(capture(ncx, "<content src=\"([^\"]*)\"/>"), "Page_" + first + ".xhtml");
    }
}

TEST(ePubExporter, EachBookHasOneIdentifierInBothFilesAndTheTitleEscaped)
{
    QTemporaryDir dir;
    QStringList identifiers;
    // Both books have the same title and page count, so only a newly made identifier can tell them
    // apart.
    for (const char* name : {"one.epub", "two.epub"}) {
        const QString path = dir.filePath(QLatin1String(name));
        runExport(*exporterFor(blankComic(1), QStringLiteral("Tom & Jerry")), path);
        const tftest::ZipContents zip = zipEntries(path);
        const QByteArray opf = entryData(zip, QStringLiteral("content.opf"));
        const QByteArray ncx = entryData(zip, QStringLiteral("toc.ncx"));
        const QString identifier = capture(opf, "<dc:identifier id=\"ToonfoldID\" opf:scheme=\"URI\">([^<]*)</dc:identifier>");
        // This is the written form of a UUID in upper case, without braces. The pattern also
        // rejects the null string that capture returns when the element is missing, which would
        // otherwise agree with an identifier missing from the navigation file.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(identifier).hasMatch())
            << identifier.toStdString();
        // EPUB 2 requires the navigation file's dtb:uid to equal the package's unique identifier.
        EXPECT_EQ(capture(ncx, "<meta name=\"dtb:uid\" content=\"([^\"]*)\"/>"), identifier);
        identifiers.append(identifier);
        EXPECT_TRUE(opf.contains("<dc:title>Tom &amp; Jerry</dc:title>"));
        EXPECT_TRUE(ncx.contains("<text>Tom &amp; Jerry</text>"));
    }
    EXPECT_NE(identifiers[0], identifiers[1]);
}

// Cancel keeps a complete book of the pages done: its manifest and spine list exactly those.
TEST(ePubExporter, CancelKeepsACompleteBookOfThePagesDone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cancelled.epub"));
    // The earlier book is here to be replaced: a cancelled export still puts its shorter book at
    // the path, unlike a failed one, which keeps the old file.
    tftest::writeFile(path, previousBook);
    auto exporter = exporterFor(blankComic(6));
    // The page during which Cancel arrives is still completed. Cancelling at position 2 of 6
    // therefore leaves Page_0 and Page_1, and nothing of the other four pages.
    auto sheets = runExport(*exporter, path, [&](int position) {
        if (position == 2)
            exporter->cancel();
    });
    EXPECT_TRUE(sheets->alerts.empty());
    EXPECT_EQ(sheets->events.last(), QStringLiteral("end"));
    // A single name in the folder also shows that no partial archive is left beside the book.
    EXPECT_EQ(folderListing(dir.path()), QStringList({"cancelled.epub"}));
    const tftest::ZipContents zip = zipEntries(path);
    EXPECT_EQ(pageEntries(entryNames(zip)), QStringList({"Page_0.xhtml", "Page_0.jpg", "Page_1.xhtml", "Page_1.jpg"}));
    const QByteArray opf = entryData(zip, QStringLiteral("content.opf"));
    // The searched text does not match the spine's itemref elements, so only manifest items are
    // counted.
    EXPECT_EQ(opf.count("<item id="), 5);   // the navigation file and two items a page
    // The whole spine is matched, tabs and line breaks included, so an extra or misplaced page
    // could not go unnoticed.
    EXPECT_TRUE(opf.contains("\t<spine toc=\"ncx\">\n\t\t<itemref idref=\"Page_0.xhtml\"/>\n\t\t<itemref idref=\"Page_1.xhtml\"/>\n\t</spine>"));
    EXPECT_TRUE(passesEpubcheck(path));
}

TEST(ePubExporter, EpubcheckAcceptsBooksOfOneAndTwelvePages)
{
    QTemporaryDir dir;
    // Twelve pages bring in two-digit indexes, Page_10 and Page_11, which a one-page book never
    // has.
    for (int pages : {1, 12}) {
        const QString path = dir.filePath(QStringLiteral("book-%1.epub").arg(pages));
        runExport(*exporterFor(blankComic(pages)), path);
        EXPECT_TRUE(passesEpubcheck(path));
    }
}

// An empty comic, or a range beyond it, would give a book whose cover names a page that
// is not there: the export says so and writes nothing.
TEST(ePubExporter, NoPagesIsNothingToExport)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.epub"));
    tftest::writeFile(path, previousBook);
    // The previous book is written once, before the loop, so the second round also relies on the
    // first having left it alone.
    for (bool rangeBeyondTheComic : {false, true}) {
        auto exporter = exporterFor(blankComic(rangeBeyondTheComic ? 3 : 0));
        if (rangeBeyondTheComic) {
            // The comic loses pages after the range was typed.
            chooseRange(*exporter, 2, 3);
            // Removing the last page twice leaves one page of three, while the range still starts
            // at page 2. The list is read afresh each time because its last page changes.
            exporter->dodud()->deletePage(exporter->dodud()->pages().back());
            exporter->dodud()->deletePage(exporter->dodud()->pages().back());
        }
        auto sheets = runExport(*exporter, path);
        ASSERT_EQ(sheets->alerts.size(), 1u);
        EXPECT_EQ(sheets->alerts[0].title, QStringLiteral("Export to ePub"));
        EXPECT_TRUE(sheets->alerts[0].message.contains(QStringLiteral("nothing to export")));
        // There is no "begin" or "end": the alert comes after the save panel is answered but
        // before any progress is shown.
        EXPECT_EQ(sheets->events, QStringList({"save panel", "alert Export to ePub"}));
        EXPECT_TRUE(exporter->isClosed());
        EXPECT_EQ(folderListing(dir.path()), QStringList({"empty.epub"}));
        EXPECT_EQ(tftest::readFile(path), previousBook);
    }
}

// Whatever step of the archive fails, in a folder that cannot be written, and when a page's
// picture cannot be made, the export reports it, leaves no partial file and keeps the
// previous book.
TEST(ePubExporter, AFailedExportKeepsThePreviousBook)
{
    enum class Cause { Archive, ReadOnlyFolder, Picture };
    // The step and occurrence matter only for Cause::Archive. The other causes keep the defaults,
    // which then appear just in the trace message.
    struct Case {
        Cause cause;
        ZipWriter::Step step = ZipWriter::Step::Create;
        int occurrence = 1;
    };
    // In the order of a three-page book's entries the sixth is Page_0.jpg and the ninth is
    // Page_2.xhtml. The higher occurrences thus make an export fail when part of the archive has
    // already been written, the lower ones at its start.
    const Case cases[] = {
        {Cause::Archive, ZipWriter::Step::Create, 1},
        {Cause::Archive, ZipWriter::Step::AddEntry, 1},
        {Cause::Archive, ZipWriter::Step::AddEntry, 6},
        {Cause::Archive, ZipWriter::Step::Write, 7},
        {Cause::Archive, ZipWriter::Step::CloseEntry, 9},
        {Cause::Archive, ZipWriter::Step::Close, 1},
        {Cause::ReadOnlyFolder},
        {Cause::Picture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.cause) << " " << int(c.step) << " " << c.occurrence);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.epub"));
        tftest::writeFile(path, previousBook);
        // Declared inside the loop, so the injected failure is destroyed before the next case
        // begins.
        std::optional<ZipWriter::InjectedFailure> failure;
        if (c.cause == Cause::Archive) {
            failure.emplace(c.step, c.occurrence);
        } else if (c.cause == Cause::ReadOnlyFolder) {
            // The superuser can write to a folder whatever its mode, so this case means something
            // only when file permissions bind the process.
            ASSERT_TRUE(obeyFilePermissions());
            // Mode 0555 lets the folder be listed and its book read, but no file can be created,
            // renamed or removed in it. The mode goes back to 0755 at the end of the round so that
            // QTemporaryDir can delete the contents.
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        }
        // The failing class is built directly because exporterFor makes only the plain exporter.
        std::shared_ptr<ePub_Exporter> exporter = c.cause == Cause::Picture
                                                      ? Exporter::exporterForDodud<ThirdPageFails>(blankComic(3), QStringLiteral("Sample"))
                                                      : exporterFor(blankComic(3));
        auto sheets = runExport(*exporter, path);
        ASSERT_EQ(sheets->alerts.size(), 1u);
        EXPECT_EQ(sheets->alerts[0].title, QStringLiteral("Export to ePub"));
        EXPECT_EQ(sheets->alerts[0].message,
                  QStringLiteral("There was a problem creating the ePub document. The export cannot continue."));
        // The alert is recorded before "end", so the failure is reported while the progress is
        // still open, and the progress is closed even then.
        EXPECT_EQ(sheets->events.last(), QStringLiteral("end"));
        EXPECT_TRUE(exporter->isClosed());
        EXPECT_EQ(folderListing(dir.path()), QStringList({"book.epub"}));
        EXPECT_EQ(tftest::readFile(path), previousBook);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    }
}
