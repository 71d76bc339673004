// The image-file exporter's page loop with pages made by the test (one small file per
// page): the controls' set-up from the stored settings, the names of the page files,
// cancelling, replacing earlier output only after success, failing pages, and the
// resolutions offered for the page size.

#include <Application/Exporters/ImageFile/ImageFile_Exporter.h>

#include <tests/Application/Exporters/Support/RecordingExporterSheets.h>
#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/UserDefaults.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <set>

namespace {

using exportertest::RecordingExporterSheets;
using Field = Exporter::PageField;

// A value left under one of these keys would change the settings the next exporter starts with, so
// the fixture removes them all around each test.
const QStringList kSettings{"ImageExporterFormat", "ImageExporterDPI", "ImageExporterJPEGQuality", "ExporterDirectory"};

// The exporter with a page's content in place of its rendering: "page <n>", or nothing
// for the pages listed as unrenderable.
class TestImageFileExporter : public ImageFile_Exporter {
public:
    using ImageFile_Exporter::ImageFile_Exporter;
    using ImageFile_Exporter::generateImageDataForPage;

    // Finds the page's number from its position in the comic, counting from 1, and records it
    // before deciding whether to fail. The rendered list therefore also holds pages that gave no
    // content.
    QByteArray generateImageDataForPage(const std::shared_ptr<Page>& page, int, float, int, platform::Size) override
    {
        const auto& pages = dodud()->pages();
        const int number = int(std::find(pages.begin(), pages.end(), page) - pages.begin()) + 1;
        rendered.push_back(number);
        if (unrenderable.count(number))
            return {};
        return QByteArray("page ") + QByteArray::number(number);
    }
    // This step and cleanUpExportFolder are noted and then passed on to the real exporter, so the
    // files are still handled. The notes let a test tell an export that reached its end from a
    // cancelled one.
    void finishExport() override
    {
        steps.append("finish");
        ImageFile_Exporter::finishExport();
    }
    void cleanUpExportFolder() override
    {
        steps.append("clean up");
        ImageFile_Exporter::cleanUpExportFolder();
    }

    std::vector<int> rendered;
    // Numbers count from 1, as in rendered. They have to be set before the export starts, because
    // it runs through all its pages in one go.
    std::set<int> unrenderable;
    QStringList steps;
};

// The default of 612 x 792 points is a US letter page, 8.5 x 11 inches at 72 points an inch.
std::shared_ptr<Dodud> comicWithPages(int count, platform::Size pageSize = platform::Size(612, 792))
{
    PageFormat format;
    format.setSize(pageSize);
    auto comic = Dodud::newDodudWithPageFormat(format);
    for (int i = 0; i < count; ++i)
        comic->addPage(comic->newPage());
    return comic;
}

// Hidden entries are included so that a working folder left behind would show up even under a name
// that starts with a dot.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class ImageFileExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing before the test removes what an earlier run may have stored; clearing again in
        // TearDown keeps this test's values from the tests that follow.
        clearSettings();
        ASSERT_TRUE(output.isValid());
        sheets = std::make_shared<RecordingExporterSheets>();
    }
    void TearDown() override { clearSettings(); }
    static void clearSettings()
    {
        for (const QString& key : kSettings)
            platform::UserDefaults::standard().removeObject(key);
    }

    // With from at 0 the page choice is left alone, which means all pages. Otherwise the range
    // mode is chosen and the two numbers go in as typed text, the way the controls would deliver
    // them.
    std::shared_ptr<TestImageFileExporter> exporterFor(std::shared_ptr<Dodud> comic, int from = 0, int to = 0)
    {
        auto exporter = Exporter::exporterForDodud<TestImageFileExporter>(std::move(comic), QStringLiteral("Comic"));
        if (from > 0) {
            exporter->choosePagesMode(Exporter::PageMode::Range);
            exporter->controlTextDidChange(Field::From, QString::number(from));
            exporter->controlTextDidChange(Field::To, QString::number(to));
        }
        // Format 4 is PNG, so every file these exporters write ends in .png, whatever the stored
        // format.
        exporter->chooseFormat(4);
        return exporter;
    }
    // Runs the export into `name` inside the output folder, the save panel answered with OK.
    bool exportTo(const std::shared_ptr<TestImageFileExporter>& exporter, const QString& name)
    {
        // The 1 stands for OK; a cancelled panel answers 0. The path is where the output goes, and
        // the folder after it is the one remembered for the next panel.
        sheets->savePanelAnswer = ExporterSheets::SavePanelResult{1, path(name), output.path()};
        // True does not mean that pages were written: a cancelled export returns it, and so does
        // one whose folder could not be made. In these tests only a page too large for every
        // resolution gives false.
        return exporter->exportInWindow(sheets);
    }
    QString path(const QString& name) const { return output.filePath(name); }

    // Googletest builds a new fixture for each test and QTemporaryDir deletes its folder when
    // destroyed, so no output carries over.
    QTemporaryDir output;
    std::shared_ptr<RecordingExporterSheets> sheets;
};

}  // namespace

TEST_F(ImageFileExporterTest, WithNothingStoredItOpensWithJPEGAt300DpiAndQualityThreeQuarters)
{
    // The plain class is used because exporterFor would already have chosen PNG.
    auto exporter = Exporter::exporterForDodud<ImageFile_Exporter>(comicWithPages(2), QStringLiteral("Comic"));
    EXPECT_EQ(exporter->format(), 3);
    EXPECT_EQ(exporter->dpi(), 300);
    EXPECT_FLOAT_EQ(exporter->quality(), 0.75f);
    EXPECT_FALSE(exporter->qualityBoxHidden());
    QStringList resolutions;
    // An item's tag is its resolution in dpi, so the tags can be compared with the offered values
    // directly.
    for (const auto& item : exporter->resolutionItems())
        resolutions.append(QString::number(item.tag));
    EXPECT_EQ(resolutions, (QStringList{"72", "150", "300", "600"}));
    EXPECT_EQ(exporter->formatItems().size(), 6);

    exporter->chooseFormat(4);
    EXPECT_TRUE(exporter->qualityBoxHidden()) << "PNG takes no quality";
    exporter->chooseFormat(5);
    EXPECT_FALSE(exporter->qualityBoxHidden()) << "JPEG 2000 does";

    const ExporterClass& cls = ImageFile_Exporter::staticExporterClass();
    EXPECT_EQ(cls.nibName(), "ImageFile");
    EXPECT_EQ(cls.localizedName(), "Export to Image(s)...");
    EXPECT_EQ(cls.keyEquivalent, "S");
    EXPECT_EQ(cls.keyEquivalentModifierMask, ExporterCommandKeyMask | ExporterAlternateKeyMask);
    EXPECT_EQ(cls.toolName(), "Images");
    EXPECT_EQ(cls.toolTip(), "Export to images");
}

TEST_F(ImageFileExporterTest, StoredSettingsSelectTheirItemsAndUnknownOnesFallBack)
{
    struct Case {
        const char* what;
        int storedFormat;
        int storedDpi;
        float storedQuality;
        int format;
        int dpi;
        bool qualityHidden;
        bool warned;
    };
    // The nearest item wins: 400 is 100 away from 300 but 200 from 600, so it becomes 300. 225 is
    // 75 away from both 150 and 300, and the tie goes to 150. Values outside the list end at 72 or
    // 600. The quality box shows for formats 3 and 5 only.
    const Case cases[] = {
        {"PNG at 150", 4, 150, 0.3f, 4, 150, true, false},
        {"an unknown format selects JPEG", 7, 600, 0.9f, 3, 600, false, true},
        {"a resolution between two items selects the nearer", 0, 400, 0.5f, 0, 300, true, false},
        {"equally near: the lower", 5, 225, 0.5f, 5, 150, false, false},
        {"below every item", 2, 10, 0.5f, 2, 72, true, false},
        {"above every item", 1, 1200, 0.5f, 1, 600, true, false},
    };
    const ZVLogLevel level = zvLoggingLevel();
    // The messages tested here need the info level. The level outlives the test, so the old one is
    // put back after the loop.
    zvSetLoggingLevel(ZVLogLevelInfo);
    for (const Case& c : cases) {
        auto& defaults = platform::UserDefaults::standard();
        defaults.setInteger("ImageExporterFormat", c.storedFormat);
        defaults.setInteger("ImageExporterDPI", c.storedDpi);
        defaults.setFloat("ImageExporterJPEGQuality", c.storedQuality);
        // The capture starts before the exporter is made, because the stored format is judged
        // while it is being set up.
        tftest::LogCapture log;
        auto exporter = Exporter::exporterForDodud<ImageFile_Exporter>(comicWithPages(1), QStringLiteral("Comic"));
        EXPECT_EQ(exporter->format(), c.format) << c.what;
        EXPECT_EQ(exporter->dpi(), c.dpi) << c.what;
        EXPECT_FLOAT_EQ(exporter->quality(), c.storedQuality) << c.what;
        EXPECT_EQ(exporter->qualityBoxHidden(), c.qualityHidden) << c.what;
        // Comparing with the expected flag also proves that a known format gives no warning.
        EXPECT_EQ(log.contains(QStringLiteral("Default image exporter format unknown : %1").arg(c.storedFormat)), c.warned)
            << c.what;
    }
    zvSetLoggingLevel(level);
}

TEST_F(ImageFileExporterTest, PageFilesAreNumberedWithTheDigitsOfThePageCount)
{
    struct Case {
        int pages;
        int from, to;   // 0: all pages
        QStringList files;
    };
    // The width comes from the comic's page count, not from the range: 120 has three digits, so
    // pages 5 and 6 become Page_005 and Page_006. Nine and ten pages stand on either side of the
    // step to two digits.
    const Case cases[] = {
        {9, 0, 0, {"Page_1.png", "Page_2.png", "Page_3.png", "Page_4.png", "Page_5.png", "Page_6.png", "Page_7.png",
                   "Page_8.png", "Page_9.png"}},
        {10, 0, 0, {"Page_01.png", "Page_02.png", "Page_03.png", "Page_04.png", "Page_05.png", "Page_06.png",
                    "Page_07.png", "Page_08.png", "Page_09.png", "Page_10.png"}},
        {120, 5, 6, {"Page_005.png", "Page_006.png"}},
    };
    for (const Case& c : cases) {
        auto exporter = exporterFor(comicWithPages(c.pages), c.from, c.to);
        const QString name = QStringLiteral("Book%1").arg(c.pages);
        ASSERT_TRUE(exportTo(exporter, name));
        EXPECT_EQ(entries(path(name)), c.files) << c.pages << " pages";
        // The last file's content shows that name and page agree: it is the range's last page when
        // one is given, and otherwise the comic's last.
        EXPECT_EQ(tftest::readFile(path(name) + "/" + c.files.last()), "page " + QByteArray::number(c.to ? c.to : c.pages));
        EXPECT_EQ(exporter->steps, QStringList{"finish"});
        EXPECT_TRUE(exporter->isClosed());
    }
    // Names sort as text, character by character, which puts Book9 after Book120.
    EXPECT_EQ(entries(output.path()), (QStringList{"Book10", "Book120", "Book9"})) << "nothing left beside them";
}

TEST_F(ImageFileExporterTest, AllPagesReplaceAnExistingFolderOnlyOnceTheExportHasEnded)
{
    // The old folder holds one name the export will write again and one it will not, so the test
    // sees both replacement and removal.
    ASSERT_TRUE(tftest::writeFile(path("Book/Page_01.png"), "old page 1"));
    ASSERT_TRUE(tftest::writeFile(path("Book/notes.txt"), "old notes"));
    auto exporter = exporterFor(comicWithPages(12));
    QStringList seenDuringExport;
    // Each call overwrites the list, so the check below sees the folder as it stood at the last
    // call.
    sheets->onPump = [&](int) { seenDuringExport = entries(path("Book")); };
    ASSERT_TRUE(exportTo(exporter, "Book"));

    // Capital letters sort before small ones, so Page_01.png comes ahead of notes.txt.
    EXPECT_EQ(seenDuringExport, (QStringList{"Page_01.png", "notes.txt"})) << "the old folder stays while pages are written";
    QStringList expected;
    for (int n = 1; n <= 12; ++n)
        expected.append(QStringLiteral("Page_%1.png").arg(n, 2, 10, QLatin1Char('0')));
    // notes.txt is gone as well: the new folder takes the old one's place and is not merged with
    // it.
    EXPECT_EQ(entries(path("Book")), expected);
    EXPECT_EQ(tftest::readFile(path("Book/Page_01.png")), "page 1");
    EXPECT_EQ(entries(output.path()), QStringList{"Book"});
    EXPECT_EQ(sheets->positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(sheets->events.first(), "save panel");
    EXPECT_EQ(sheets->events.mid(1, 2), (QStringList{"begin 12", "page 1"}));
    EXPECT_EQ(sheets->events.last(), "end");
    EXPECT_TRUE(sheets->alerts.empty());
}

TEST_F(ImageFileExporterTest, OnePageIsWrittenUnderTheTypedNameBesideTheOtherFiles)
{
    // In a folder export page 4 of 12 would be called Page_04.png. This file would be lost if a
    // single page were written under its numbered name first.
    ASSERT_TRUE(tftest::writeFile(path("Page_04.png"), "another file"));
    ASSERT_TRUE(tftest::writeFile(path("Cover.png"), "old cover"));
    auto exporter = exporterFor(comicWithPages(12), 4, 4);
    ASSERT_TRUE(exportTo(exporter, "Cover.png"));

    ASSERT_EQ(sheets->savePanels.size(), 1u);
    EXPECT_EQ(sheets->savePanels[0].allowedExtensions, QStringList{"png"}) << "one page: the format's extension only";
    EXPECT_EQ(sheets->savePanels[0].prompt, "Export");
    EXPECT_EQ(sheets->savePanels[0].nameFieldValue, "Comic");
    EXPECT_EQ(entries(output.path()), (QStringList{"Cover.png", "Page_04.png"}));
    EXPECT_EQ(tftest::readFile(path("Cover.png")), "page 4");
    EXPECT_EQ(tftest::readFile(path("Page_04.png")), "another file");
    EXPECT_EQ(exporter->rendered, std::vector<int>{4});
}

TEST_F(ImageFileExporterTest, CancelDuringAPageStopsAfterItAndLeavesThePreviousOutput)
{
    ASSERT_TRUE(tftest::writeFile(path("Book/Page_01.png"), "old page 1"));
    auto exporter = exporterFor(comicWithPages(10));
    // The page in progress at Cancel is still rendered, so cancelling at 3 gives pages 1 to 3 and
    // leaves out 4 to 10. The callback holds the exporter by reference, which works because the
    // export ends inside exportTo.
    sheets->onPump = [&](int position) {
        if (position == 3)
            exporter->cancel();
    };
    ASSERT_TRUE(exportTo(exporter, "Book"));

    EXPECT_EQ(exporter->rendered, (std::vector<int>{1, 2, 3}));
    // The clean-up takes the place of the final step and does not precede it, so the old folder is
    // never touched.
    EXPECT_EQ(exporter->steps, QStringList{"clean up"});
    EXPECT_EQ(entries(output.path()), QStringList{"Book"}) << "what the export wrote is gone";
    EXPECT_EQ(entries(path("Book")), QStringList{"Page_01.png"});
    EXPECT_EQ(tftest::readFile(path("Book/Page_01.png")), "old page 1");
    EXPECT_EQ(sheets->events.last(), "end");
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey("ImageExporterFormat"), 4)
        << "the settings are stored before the export begins";
}

TEST_F(ImageFileExporterTest, AFirstPageAfterTheLastWritesNothingButRunsTheFinalStep)
{
    ASSERT_TRUE(tftest::writeFile(path("Book/Page_01.png"), "old page 1"));
    // A range from 9 to 4 is empty here, while the book export writes the first page alone for
    // such a range.
    auto exporter = exporterFor(comicWithPages(12), 9, 4);
    ASSERT_TRUE(exportTo(exporter, "Book"));
    EXPECT_TRUE(exporter->rendered.empty());
    // The final step is reached with no page written, so it has to leave an existing folder in
    // place instead of replacing it with an empty one.
    EXPECT_EQ(exporter->steps, QStringList{"finish"});
    EXPECT_EQ(entries(path("Book")), QStringList{"Page_01.png"}) << "an export of no page replaces nothing";
    EXPECT_EQ(entries(output.path()), QStringList{"Book"});
}

TEST_F(ImageFileExporterTest, EachPageThatCannotBeWrittenIsReportedAndTheOthersAreWritten)
{
    auto exporter = exporterFor(comicWithPages(5));
    exporter->unrenderable = {4};
    // Page 2's file cannot be made: a folder of its name stands in the export's folder.
    sheets->onPump = [&](int position) {
        // At the first page's call the export's working folder exists and page 2 has not been
        // written, so the obstacle is in place in time.
        if (position != 1)
            return;
        // The test does not know the working folder's name, so it puts the obstacle into whatever
        // the output folder holds. Book itself does not exist yet.
        for (const QString& entry : entries(output.path()))
            ASSERT_TRUE(QDir(output.filePath(entry)).mkdir("Page_2.png"));
    };
    const ZVLogLevel level = zvLoggingLevel();
    zvSetLoggingLevel(ZVLogLevelInfo);
    tftest::LogCapture log;
    ASSERT_TRUE(exportTo(exporter, "Book"));
    // Restored right after the export, ahead of the assertion below that could leave the test
    // early.
    zvSetLoggingLevel(level);

    // A failing page does not end the loop: page 3 follows the blocked page 2, and page 5 follows
    // the empty page 4.
    EXPECT_EQ(exporter->rendered, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_EQ(sheets->alerts.size(), 2u);
    EXPECT_EQ(sheets->alerts[0].title, "Export to Image failed");
    // The alerts give the path under Book, where the page would have ended up, although the
    // writing failed in the working folder.
    EXPECT_EQ(sheets->alertMessages(),
              (QStringList{"Unable to export image to: " + path("Book/Page_2.png") + ". Reducing the DPI might help.",
                           "Unable to export image to: " + path("Book/Page_4.png") + ". Reducing the DPI might help."}));
    // A page without content is logged in the same way as a file that could not be written.
    EXPECT_EQ(log.count("couldn't write file: "), 2);
    EXPECT_EQ(entries(path("Book")), (QStringList{"Page_1.png", "Page_2.png", "Page_3.png", "Page_5.png"}));
    EXPECT_TRUE(QFileInfo(path("Book/Page_2.png")).isDir()) << "only the folder that was in the way";
}

TEST_F(ImageFileExporterTest, AnOutputPlaceThatCannotBeMadeStopsBeforeTheFirstPage)
{
    struct Case {
        const char* what;
        int from, to;
        QString name;
    };
    // All three pages make the chosen path a folder, while a range of one page makes it a file. In
    // both cases the parent folder is missing, and the exporter does not create it.
    const Case cases[] = {
        {"a folder in a missing folder", 0, 0, "missing/Book"},
        {"a file in a missing folder", 2, 2, "missing/Cover.png"},
    };
    tftest::LogCapture log;
    for (const Case& c : cases) {
        // Each case gets its own recorder, so its count of alerts and its last event are not mixed
        // with those of the case before.
        auto local = std::make_shared<RecordingExporterSheets>();
        auto exporter = exporterFor(comicWithPages(3), c.from, c.to);
        local->savePanelAnswer = ExporterSheets::SavePanelResult{1, path(c.name), output.path()};
        ASSERT_TRUE(exporter->exportInWindow(local));
        EXPECT_TRUE(exporter->rendered.empty()) << c.what;
        ASSERT_EQ(local->alerts.size(), 1u) << c.what;
        EXPECT_EQ(local->alerts[0].title, "Export to Image failed");
        EXPECT_EQ(local->alerts[0].message, "Unable to export image to: " + path(c.name));
        EXPECT_EQ(local->events.last(), "end") << c.what;
        EXPECT_TRUE(entries(output.path()).isEmpty()) << c.what;
    }
    EXPECT_TRUE(log.contains("couldn't create directory: " + path("missing/Book")));
}

TEST_F(ImageFileExporterTest, TheSavePanelStoresItsFolderEvenWhenCancelled)
{
    auto exporter = exporterFor(comicWithPages(3));
    // The 0 stands for Cancel. The folder differs from the path's own, so the check below shows
    // which of the two is remembered.
    sheets->savePanelAnswer = ExporterSheets::SavePanelResult{0, path("Book"), "/srv/comics"};
    ASSERT_TRUE(exporter->exportInWindow(sheets));
    ASSERT_EQ(sheets->savePanels.size(), 1u);
    EXPECT_TRUE(sheets->savePanels[0].allowedExtensions.isEmpty()) << "several pages: any name, for a folder";
    // The argument is not what comes back, because the folder stored by the cancelled panel takes
    // precedence over it.
    EXPECT_EQ(Exporter::defaultSavePanelFolder("~/Documents"), "/srv/comics") << "where the next run's first panel opens";
    EXPECT_TRUE(exporter->rendered.empty());
    EXPECT_EQ(sheets->events, QStringList{"save panel"});
    EXPECT_TRUE(exporter->isClosed());
}

TEST_F(ImageFileExporterTest, OnlyResolutionsWhoseBitmapFitsAreOffered)
{
    struct Case {
        const char* what;
        platform::Size page;   // points
        QStringList offered;
        QStringList failedSizes;
    };
    // Pixels are points times dpi over 72, so 4320 points at 600 dpi make 36000. The memory
    // figures take 4 bytes a pixel: 30000 x 30000 x 4 is 3.6 billion. Failed sizes are listed from
    // 600 dpi downwards.
    const Case cases[] = {
        {"a letter page", {612, 792}, {"72", "150", "300", "600"}, {}},
        // 60 x 10 inches: 36000 pixels wide at 600 dpi.
        {"a side too long at 600 dpi", {4320, 720}, {"72", "150", "300"}, {"{36000, 6000}"}},
        // 50 x 50 inches: 3.6 GB at 600 dpi, 900 MB at 300.
        {"too many pixels at 600 dpi", {3600, 3600}, {"72", "150", "300"}, {"{30000, 30000}"}},
        // 300 x 300 inches: 1.9 GB already at 72 dpi.
        {"too large at every resolution", {21600, 21600}, {}, {"{180000, 180000}", "{90000, 90000}", "{45000, 45000}", "{21600, 21600}"}},
    };
    const ZVLogLevel level = zvLoggingLevel();
    zvSetLoggingLevel(ZVLogLevelInfo);
    for (const Case& c : cases) {
        tftest::LogCapture log;
        auto exporter = Exporter::exporterForDodud<ImageFile_Exporter>(comicWithPages(2, c.page), QStringLiteral("Comic"));
        QStringList offered;
        for (const auto& item : exporter->resolutionItems())
            offered.append(QString::number(item.tag));
        EXPECT_EQ(offered, c.offered) << c.what;
        for (const QString& size : c.failedSizes)
            EXPECT_TRUE(log.contains("bitmap of size: " + size + " failed")) << c.what << " " << size.toStdString();
        // The two counts add up to four in every case, so each of the four resolutions is tried
        // and logged once.
        EXPECT_EQ(log.count(" failed"), c.failedSizes.size()) << c.what;
        EXPECT_EQ(log.count(" succeeded"), c.offered.size()) << c.what;
        // With no resolution offered there is no selection to check.
        if (!c.offered.isEmpty()) {
            EXPECT_EQ(exporter->dpi(), 300) << c.what;
        }
    }
    // Setting up the exporters has to leave the logging level as this test set it.
    EXPECT_EQ(zvLoggingLevel(), ZVLogLevelInfo);
    {
        tftest::LogCapture log;
        auto exporter = Exporter::exporterForDodud<ImageFile_Exporter>(comicWithPages(2, {612, 792}), "Comic");
        // 612 x 300 / 72 = 2550 and 792 x 300 / 72 = 3300. The logged byte count takes 8 bytes a
        // pixel, which gives 67320000; the suffix makes the product 64 bits wide.
        EXPECT_TRUE(log.contains("dpi: 300 malloc(" + QString::number(2550ull * 3300 * 8) + ") and bitmap of size: {2550, 3300} succeeded"));
    }

    // A page too large for every resolution cannot be exported.
    tftest::LogCapture log;
    auto exporter = Exporter::exporterForDodud<ImageFile_Exporter>(comicWithPages(2, {21600, 21600}), "Comic");
    // The refusal comes before the save panel, so the user is not asked for a place that could not
    // be used.
    EXPECT_FALSE(exporter->exportInWindow(sheets));
    zvSetLoggingLevel(level);
    ASSERT_EQ(sheets->alerts.size(), 1u);
    EXPECT_EQ(sheets->alerts[0].title, "The page is too large");
    EXPECT_EQ(sheets->alerts[0].message, "Your computer does not have the capacity to export images at this page size. "
                                         "Try making the page smaller.");
    EXPECT_TRUE(sheets->alerts[0].critical);
    EXPECT_TRUE(sheets->savePanels.empty());
    EXPECT_TRUE(log.contains("page size is too large to export: {21600, 21600} pts"));
}

TEST_F(ImageFileExporterTest, RemovingTheSelectedResolutionSelectsTheNearestLeft)
{
    // At 600 dpi the 4320-point side would be 36000 pixels, so the stored choice is not offered.
    // Of the 72, 150 and 300 that remain, 300 is the nearest.
    platform::UserDefaults::standard().setInteger("ImageExporterDPI", 600);
    auto exporter = Exporter::exporterForDodud<ImageFile_Exporter>(comicWithPages(2, {4320, 720}), "Comic");
    EXPECT_EQ(exporter->dpi(), 300);
}

TEST_F(ImageFileExporterTest, AnExportWaitingForItsSavePanelKeepsTheExporterAlive)
{
    std::weak_ptr<TestImageFileExporter> weak;
    {
        auto exporter = exporterFor(comicWithPages(3));
        weak = exporter;
        // No savePanelAnswer is set, so the recorder keeps the panel's callback in
        // pendingSavePanel and the call returns before any page is exported.
        ASSERT_TRUE(exporter->exportInWindow(sheets));   // the panel stays open
    }
    ASSERT_FALSE(weak.expired()) << "the picker let go, the panel holds it";
    // The late answer runs the whole export inside this call, so the files can be checked as soon
    // as it returns.
    sheets->pendingSavePanel(ExporterSheets::SavePanelResult{1, path("Book"), output.path()});
    EXPECT_EQ(entries(path("Book")), (QStringList{"Page_1.png", "Page_2.png", "Page_3.png"}));
    // The pointer can still be locked because the recorder holds the callback, and the callback
    // holds the exporter.
    EXPECT_TRUE(weak.lock()->isClosed());
    // Dropping the callback gives up the last reference. If the exporter lived on after this,
    // something else would be keeping it, such as a cycle of shared pointers.
    sheets->pendingSavePanel = nullptr;
    EXPECT_TRUE(weak.expired());
}
