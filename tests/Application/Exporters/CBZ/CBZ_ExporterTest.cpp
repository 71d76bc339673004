// The comic-archive export: entry names and their order, the archive as peer tools see it,
// the pictures, Cancel, and failures that keep the previous archive.

#include <Application/Exporters/Archive/ZipWriter.h>
#include <Application/Exporters/CBZ/CBZ_Exporter.h>

#include <tests/Application/Exporters/Support/BookTestSupport.h>
#include <tests/support/Files.h>
#include <tests/support/Printers.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>

#include <Platform/Core/UserDefaults.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace booktest;
using namespace ToonfoldExporters;

namespace {

// The name Sample is what the save panel is expected to suggest later on.
std::shared_ptr<CBZ_Exporter> exporterFor(std::shared_ptr<Dodud> comic)
{
    return Exporter::exporterForDodud<CBZ_Exporter>(std::move(comic), QStringLiteral("Sample"));
}

// The names expected for a run of pages, both ends included: 1, 4 and width 3 give Page-001.jpg to
// Page-004.jpg.
QStringList pageNames(int first, int last, int width)
{
    QStringList names;
    for (int n = first; n <= last; ++n)
        names.append(QStringLiteral("Page-%1.jpg").arg(n, width, 10, QLatin1Char('0')));
    return names;
}

// Deliberately no zip file: if these bytes are still there after an export, the old file was
// neither replaced nor added to.
const QByteArray previousArchive = "the archive of yesterday";

// An exporter whose imager cannot make the third page's picture.
class ThirdPageFails : public CBZ_Exporter {
public:
    using CBZ_Exporter::CBZ_Exporter;
    using CBZ_Exporter::generateImageDataForPage;
    // An empty result is how a failed picture is reported. The first two pages go through the real
    // imager, so the failure comes when an export is already under way.
    QByteArray generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality, int dpi) override
    {
        return ++m_pages == 3 ? QByteArray() : CBZ_Exporter::generateImageDataForPage(page, format, quality, dpi);
    }

private:
    // Counts calls and not page numbers, so it is the third page only in an export that starts at
    // page one and asks once for each page.
    int m_pages = 0;
};

}  // namespace

TEST(CBZ_Exporter, QualityStartsFromTheStoredOneAndIsRemembered)
{
    auto exporter = exporterFor(blankComic(1));
    // One half is the quality used when none has been stored, so this needs defaults without an
    // earlier value.
    EXPECT_FLOAT_EQ(exporter->quality(), 0.5f);
    // Format code 3 is the one the exporter base maps to jpg.
    EXPECT_EQ(CBZ_Exporter::format(), 3);
    EXPECT_EQ(CBZ_Exporter::dpi(), 132);
    QTemporaryDir dir;
    exporter->setQuality(0.9f);
    auto sheets = runExport(*exporter, dir.filePath(QStringLiteral("a.cbz")));
    // Asserted because the next lines read the first panel.
    ASSERT_EQ(sheets->savePanels.size(), 1u);
    EXPECT_EQ(sheets->savePanels[0].prompt, QStringLiteral("Export"));
    EXPECT_EQ(sheets->savePanels[0].nameFieldValue, QStringLiteral("Sample"));
    EXPECT_EQ(sheets->savePanels[0].allowedExtensions, QStringList({"cbz"}));
    EXPECT_FLOAT_EQ(platform::UserDefaults::standard().floatForKey(QStringLiteral("CBZExporterJPEGQuality")), 0.9f);
    // A different exporter begins with 0.9, which shows that the value came from the defaults and
    // not from the first object.
    EXPECT_FLOAT_EQ(exporterFor(blankComic(1))->quality(), 0.9f);
}

// Pages are named by their place in the comic; unzip, zipinfo and identify agree on what
// the archive holds.
TEST(CBZ_Exporter, ARangeGivesItsPagesDeflatedAsJPEGsOf132Dpi)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.cbz"));
    auto exporter = exporterFor(blankComic(12));
    // The range lies inside the comic, so names and progress must differ: page 8 is stored as
    // Page-008.jpg but shown as page 1 of 3.
    chooseRange(*exporter, 8, 10);
    auto sheets = runExport(*exporter, path);
    EXPECT_TRUE(sheets->alerts.empty());
    EXPECT_EQ(sheets->events, QStringList({"save panel", "begin 3", "page 1", "page 2", "page 3", "end"}));

    const tftest::ZipContents zip = zipEntries(path);
    // Twelve pages need two digits, but names have at least three.
    EXPECT_EQ(entryNames(zip), QStringList({"Page-008.jpg", "Page-009.jpg", "Page-010.jpg"}));
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), path})));
    QByteArray listing;
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), path}), &listing));
    // With -1 zipinfo prints just the names, one to a line in archive order, so this checks the
    // order as well.
    EXPECT_EQ(listing, QByteArray("Page-008.jpg\nPage-009.jpg\nPage-010.jpg\n"));
    QByteArray details;
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("zipinfo"), {QStringLiteral("-s"), path}), &details));
    EXPECT_EQ(details.count(" defX "), 3) << details.toStdString();   // deflated, maximum compression

    // The picture is written out as a file because identify is given a path.
    const QString picture = tftest::writeTemporaryFile(QStringLiteral("page.jpg"), entryData(zip, QStringLiteral("Page-009.jpg")));
    QByteArray identified;
    // The format asks for type, width, height, both densities and their unit. The density has to
    // be stored in the JPEG itself, since the pixels alone don't tell it.
    ASSERT_TRUE(tftest::ranSuccessfully(
        tftest::runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %x %y %U"), picture}),
        &identified));
    // A4 at 132 dpi: 595.28 × 841.89 points × 132 ÷ 72.
    EXPECT_EQ(identified.trimmed(), QByteArray("JPEG 1091 1543 132 132 PixelsPerInch"));
}

// Names have the width of the page count's digits, so that sorting by name is reading order.
TEST(CBZ_Exporter, AThousandPagesSortInReadingOrder)
{
    // With three digits Page-1000.jpg would sort between Page-100.jpg and Page-101.jpg; with four,
    // the first page is Page-0001.jpg and sorting changes nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.cbz"));
    // Tiny pages keep a thousand pictures quick to make; the names don't depend on the page size.
    runExport(*exporterFor(blankComic(1000, platform::Size(10, 14))), path);
    const QStringList names = entryNames(zipEntries(path));
    EXPECT_EQ(names, pageNames(1, 1000, 4));
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(sorted, names);
}

// Cancel ends the export early but is no failure: there is no alert, and the shorter archive takes
// the place of the previous one.
TEST(CBZ_Exporter, CancelKeepsAnArchiveOfThePagesDone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cancelled.cbz"));
    tftest::writeFile(path, previousArchive);
    auto exporter = exporterFor(blankComic(9));
    // Cancel comes while page 4 is being shown. That page is still finished and the export stops
    // before the fifth, so four names are expected below.
    auto sheets = runExport(*exporter, path, [&](int position) {
        if (position == 4)
            exporter->cancel();
    });
    EXPECT_TRUE(sheets->alerts.empty());
    EXPECT_EQ(sheets->events.last(), QStringLiteral("end"));
    // The target is the single file left, so the export has cleared away whatever else it made in
    // this folder.
    EXPECT_EQ(folderListing(dir.path()), QStringList({"cancelled.cbz"}));
    EXPECT_EQ(entryNames(zipEntries(path)), pageNames(1, 4, 3));
    EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), path})));
}

// An empty comic is noticed after the save panel but before the progress sheet, so the events have
// no begin or end. The file the user chose to overwrite must survive.
TEST(CBZ_Exporter, NoPagesIsNothingToExport)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.cbz"));
    tftest::writeFile(path, previousArchive);
    auto exporter = exporterFor(blankComic(0));
    auto sheets = runExport(*exporter, path);
    ASSERT_EQ(sheets->alerts.size(), 1u);
    EXPECT_EQ(sheets->alerts[0].title, QStringLiteral("Export to CBZ"));
    EXPECT_TRUE(sheets->alerts[0].message.contains(QStringLiteral("nothing to export")));
    EXPECT_EQ(sheets->events, QStringList({"save panel", "alert Export to CBZ"}));
    EXPECT_EQ(folderListing(dir.path()), QStringList({"empty.cbz"}));
    EXPECT_EQ(tftest::readFile(path), previousArchive);
}

// However an export fails, the user gets one alert and the old archive stays byte for byte the
// same, with no partial file beside it.
TEST(CBZ_Exporter, AFailedExportKeepsThePreviousArchive)
{
    enum class Cause { Archive, ReadOnlyFolder, Picture };
    // The step and occurrence matter for the Archive cause alone; the other cases leave them at
    // their defaults.
    struct Case {
        Cause cause;
        ZipWriter::Step step = ZipWriter::Step::Create;
        int occurrence = 1;
    };
    // The archive steps are refused at different stages, from creating the file to its final close
    // when the pages have already been written.
    const Case cases[] = {
        {Cause::Archive, ZipWriter::Step::Create, 1},
        {Cause::Archive, ZipWriter::Step::AddEntry, 2},
        {Cause::Archive, ZipWriter::Step::Write, 3},
        {Cause::Archive, ZipWriter::Step::CloseEntry, 1},
        {Cause::Archive, ZipWriter::Step::Close, 1},
        {Cause::ReadOnlyFolder},
        {Cause::Picture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.cause) << " " << int(c.step) << " " << c.occurrence);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("comic.cbz"));
        tftest::writeFile(path, previousArchive);
        // Optional, so that a failure is planned for the Archive cases only; it ends with the
        // round and can't reach the next one.
        std::optional<ZipWriter::InjectedFailure> failure;
        if (c.cause == Cause::Archive) {
            failure.emplace(c.step, c.occurrence);
        } else if (c.cause == Cause::ReadOnlyFolder) {
            // A user with root rights can write despite the mode bits, so the test first has to
            // make them count.
            ASSERT_TRUE(obeyFilePermissions());
            // Mode 0555 forbids new files in the folder. The mode is set back at the end of the
            // round, so that the temporary folder can be removed.
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        }
        // The failing imager is used for the Picture cause only. Its comic has three pages, so the
        // last one fails after two were made.
        std::shared_ptr<CBZ_Exporter> exporter = c.cause == Cause::Picture
                                                     ? Exporter::exporterForDodud<ThirdPageFails>(blankComic(3), QStringLiteral("Sample"))
                                                     : exporterFor(blankComic(3));
        auto sheets = runExport(*exporter, path);
        ASSERT_EQ(sheets->alerts.size(), 1u);
        EXPECT_EQ(sheets->alerts[0].title, QStringLiteral("Export to CBZ"));
        // The message is the same for each cause; the alert doesn't say which step failed.
        EXPECT_EQ(sheets->alerts[0].message,
                  QStringLiteral("There was a problem creating the CBZ document. The export cannot continue."));
        // The progress sheet must be taken down on the failure path too, or it would stay open
        // over the window.
        EXPECT_EQ(sheets->events.last(), QStringLiteral("end"));
        EXPECT_TRUE(exporter->isClosed());
        EXPECT_EQ(folderListing(dir.path()), QStringList({"comic.cbz"}));
        EXPECT_EQ(tftest::readFile(path), previousArchive);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    }
}
