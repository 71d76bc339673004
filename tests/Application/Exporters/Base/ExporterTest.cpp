// The exporter base: extensions of the picture formats, the page range and its fields,
// the progress positions, the save-panel folder and the private temporary folder.

#include <Application/Exporters/Base/Exporter.h>

#include <ZVFoundation/Services/ZVWorkingFolder.h>

#include <tests/Application/Exporters/Support/RecordingExporterSheets.h>
#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/UserDefaults.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// Each page gets its own thumbnail, 10 wide for the first, 11 for the second and so on, so the
// tests can tell which page's picture an exporter shows.
std::shared_ptr<Dodud> comicWithPages(int count)
{
    auto comic = Dodud::newDodud();
    for (int i = 0; i < count; ++i) {
        auto page = comic->newPage();
        page->setThumbnail(ZVImage::initWithCGSize(platform::Size(10 + i, 10)));
        comic->addPage(page);
    }
    return comic;
}

using Field = Exporter::PageField;

}  // namespace

// The codes 0 to 5 have their own extensions. Values on both sides of that range (-1, 6) and
// further out (9) fall back to jpg, so an odd stored code still gives a usable file name.
TEST(ExporterTest, EachFormatCodeHasItsExtensionAndEveryOtherCodeIsJPEG)
{
    const std::pair<int, const char*> cases[] = {
        {0, "tiff"}, {1, "bmp"}, {2, "gif"}, {3, "jpg"}, {4, "png"}, {5, "jp2"}, {9, "jpg"}, {-1, "jpg"}, {6, "jpg"},
    };
    for (const auto& [code, extension] : cases)
        EXPECT_EQ(Exporter::typeToExtension(code), QString::fromLatin1(extension)) << code;
}

// The base class has to answer these without a subclass: it counts as available, has no key
// equivalent, and its tool name is null rather than just empty.
TEST(ExporterTest, TheClassAnswersOfTheBaseAndItsInterfaceFileName)
{
    EXPECT_EQ(Exporter::staticExporterClass().name, "Exporter");
    EXPECT_EQ(Exporter::staticExporterClass().localizedName(), "Undefined");
    EXPECT_TRUE(Exporter::staticExporterClass().keyEquivalent.isEmpty());
    EXPECT_TRUE(Exporter::staticExporterClass().isAvailable());
    EXPECT_TRUE(Exporter::staticExporterClass().toolName().isNull());
    // The interface file name is the class name without its _Exporter ending.
    ExporterClass imageFile{.name = QStringLiteral("ImageFile_Exporter")};
    EXPECT_EQ(imageFile.nibName(), "ImageFile");
}

// The field is corrected after each key and not at the end of editing, so it holds a page number
// from 1 to the page count at any moment.
TEST(ExporterTest, TypedPageNumbersAreClampedAtEveryKeystroke)
{
    // The two lists run in parallel: shown[i] is what the field must hold after keystrokes[i].
    struct Case {
        const char* what;
        Field field;
        QStringList keystrokes;   // the field's text after each key
        QStringList shown;        // what the field holds after each
    };
    // With 12 pages, 9 stays while 99 and 999 both become 12. Text without a leading number counts
    // as too small and gives 1, in the to field as well. A number with text behind it keeps the
    // number, so 7a gives 7.
    const Case cases[] = {
        {"0 in the from field", Field::From, {"0"}, {"1"}},
        {"999 in the from field", Field::From, {"9", "99", "999"}, {"9", "12", "12"}},
        {"999 in the to field", Field::To, {"9", "99", "999"}, {"9", "12", "12"}},
        {"a negative number", Field::To, {"-", "-4"}, {"1", "1"}},
        {"text that is no number", Field::From, {"x"}, {"1"}},
        {"a number followed by text", Field::From, {"7", "7a"}, {"7", "7"}},
    };
    for (const Case& c : cases) {
        // A new exporter for each case, so that no field text is carried over from the one before.
        auto exporter = Exporter::exporterForDodud<Exporter>(comicWithPages(12), QStringLiteral("Comic"));
        exporter->choosePagesMode(Exporter::PageMode::Range);
        for (int i = 0; i < c.keystrokes.size(); ++i) {
            exporter->controlTextDidChange(c.field, c.keystrokes[i]);
            EXPECT_EQ(exporter->fieldText(c.field), c.shown[i]) << c.what << ", key " << i;
        }
    }
}

TEST(ExporterTest, TheRangeFollowsThePageModeAndTheFields)
{
    // Page numbers count from one and the page list from zero, so page 3 is pages()[2]; the
    // thumbnail checks below depend on that shift.
    auto comic = comicWithPages(12);
    auto exporter = Exporter::exporterForDodud<Exporter>(comic, QStringLiteral("Comic"));
    // Set up: all pages, the fields 1 and 12 and disabled, the thumbnails of both ends.
    EXPECT_EQ(exporter->pageMode(), Exporter::PageMode::AllPages);
    EXPECT_FALSE(exporter->rangeFieldsEnabled());
    EXPECT_EQ(exporter->fieldText(Field::From), "1");
    EXPECT_EQ(exporter->fieldText(Field::To), "12");
    EXPECT_EQ(exporter->fromPageImage(), comic->pages()[0]->thumbnail());
    EXPECT_EQ(exporter->toPageImage(), comic->pages()[11]->thumbnail());

    exporter->choosePagesMode(Exporter::PageMode::Range);
    EXPECT_TRUE(exporter->rangeFieldsEnabled());
    exporter->controlTextDidChange(Field::From, QStringLiteral("3"));
    exporter->controlTextDidChange(Field::To, QStringLiteral("5"));
    EXPECT_EQ(exporter->fromPageNumber(), 3);
    EXPECT_EQ(exporter->toPageNumber(), 5);
    // Both ends belong to the range: 5 - 3 + 1 = 3.
    EXPECT_EQ(exporter->numPages(), 3);
    EXPECT_EQ(exporter->fromPageImage(), comic->pages()[2]->thumbnail());
    EXPECT_EQ(exporter->toPageImage(), comic->pages()[4]->thumbnail());

    // Back to all pages: pages 1 to 12, whatever the fields hold.
    exporter->choosePagesMode(Exporter::PageMode::AllPages);
    // The fields were last set to 3 and 5, so the values 1 and 12 below must come from the mode
    // and the comic.
    EXPECT_FALSE(exporter->rangeFieldsEnabled());
    EXPECT_EQ(exporter->fromPageNumber(), 1);
    EXPECT_EQ(exporter->toPageNumber(), 12);
    EXPECT_EQ(exporter->numPages(), 12);

    // A first page after the last is not corrected here.
    exporter->choosePagesMode(Exporter::PageMode::Range);
    exporter->controlTextDidChange(Field::From, QStringLiteral("9"));
    exporter->controlTextDidChange(Field::To, QStringLiteral("4"));
    // 4 - 9 + 1 = -4. Code that uses the count must be ready for values below one.
    EXPECT_EQ(exporter->numPages(), -4);
}

// The sheet counts from one within the chosen range, whereas the exporter passes the page's
// zero-based index in the comic. With a range from page 4, index 3 is position 1, index 5 is
// position 3 and index 8 is position 6.
TEST(ExporterTest, TheProgressShowsThePositionInsideTheRange)
{
    auto exporter = Exporter::exporterForDodud<Exporter>(comicWithPages(12), QStringLiteral("Comic"));
    auto sheets = std::make_shared<exportertest::RecordingExporterSheets>();
    // Hands over the sheets that record the progress calls; without them the test would have
    // nothing to look at.
    ASSERT_TRUE(exporter->exportInWindow(sheets));
    exporter->choosePagesMode(Exporter::PageMode::Range);
    exporter->controlTextDidChange(Field::From, QStringLiteral("4"));
    exporter->controlTextDidChange(Field::To, QStringLiteral("9"));

    const std::pair<int, int> cases[] = {{3, 1}, {5, 3}, {8, 6}};   // zero-based index, position shown
    exporter->beginProgressSheet();
    for (const auto& [index, position] : cases) {
        exporter->showPageProgress(index);
        EXPECT_EQ(sheets->lastPosition, position) << index;
    }
    exporter->endProgressSheet();
    // The total given at the beginning is the size of the range, 9 - 4 + 1 = 6, and not the
    // comic's 12 pages.
    EXPECT_EQ(sheets->events, (QStringList{"begin 6", "page 1", "page 3", "page 6", "end"}));
}

// A cancel stays in force until beginExport clears it. Otherwise one cancelled export would stop
// the next one on the same exporter, with its button still disabled.
TEST(ExporterTest, CancelDisablesTheButtonAndTheNextExportStartsAfresh)
{
    auto exporter = Exporter::exporterForDodud<Exporter>(comicWithPages(2), QStringLiteral("Comic"));
    exporter->cancel();
    EXPECT_TRUE(exporter->exportShouldEnd());
    EXPECT_FALSE(exporter->cancelButtonEnabled());
    EXPECT_TRUE(exporter->beginExport());
    EXPECT_FALSE(exporter->exportShouldEnd());
    EXPECT_TRUE(exporter->cancelButtonEnabled());
}

TEST(ExporterTest, TheSavePanelOpensInTheStoredFolderElseInDocumentsAndOnlyTheFirstTime)
{
    auto& defaults = platform::UserDefaults::standard();
    // A folder stored earlier would win over the fallback, so it is removed first.
    defaults.removeObject(QStringLiteral("ExporterDirectory"));
    // The chosen folder is logged at info level. The level is raised for the log checks and put
    // back at the end.
    ZVLogLevel level = zvLoggingLevel();
    zvSetLoggingLevel(ZVLogLevelInfo);
    tftest::LogCapture log;

    EXPECT_EQ(Exporter::defaultSavePanelFolder(QStringLiteral("~/Documents")), QDir::homePath() + "/Documents");
    EXPECT_TRUE(log.contains("Using fallback save location: " + QDir::homePath() + "/Documents"));
    // A fallback without a tilde is returned as it stands.
    EXPECT_EQ(Exporter::defaultSavePanelFolder(QStringLiteral("/srv/comics")), "/srv/comics");

    Exporter::saveDefaultSavePanelFolder(QString());
    EXPECT_FALSE(defaults.hasValueForKey(QStringLiteral("ExporterDirectory"))) << "an empty path stores nothing";

    // The flag belongs to the class and not to one exporter, so this needs a process in which no
    // save panel start directory has been asked for yet.
    ASSERT_FALSE(Exporter::initializedSavePanelFolder());
    EXPECT_EQ(Exporter::savePanelStartDirectory(), QDir::homePath() + "/Documents");
    EXPECT_TRUE(Exporter::initializedSavePanelFolder());
    // The empty answer means that no folder is to be set.
    EXPECT_TRUE(Exporter::savePanelStartDirectory().isEmpty()) << "later panels keep their own folder";

    // The folder the user saved into is where the next run starts.
    Exporter::saveDefaultSavePanelFolder(QStringLiteral("/srv/comics/out"));
    EXPECT_EQ(Exporter::defaultSavePanelFolder(QStringLiteral("~/Documents")), "/srv/comics/out");
    EXPECT_TRUE(log.contains("Using preferred save location: /srv/comics/out"));
    // Stored defaults outlast this test, so the made-up folder is removed again.
    defaults.removeObject(QStringLiteral("ExporterDirectory"));
    zvSetLoggingLevel(level);
}

TEST(ExporterTest, TheTemporaryFolderIsAFreshPrivateFolderInTheWorkingFolder)
{
    const QString state = ZVWorkingFolder::userStateFolder();
    // A plain file of the exporter's name in the way, in the working folder.
    const QString identifierFolder = QFileInfo(Exporter::tempFolderPathForExporter("probe")).path();
    ASSERT_EQ(identifierFolder, ZVWorkingFolder::shared()->tempFolder());
    // Asserted before the write below, so that the test puts its file nowhere but under the user
    // state folder.
    ASSERT_TRUE(identifierFolder.startsWith(state + "/")) << identifierFolder.toStdString();
    ASSERT_TRUE(tftest::writeFile(identifierFolder + "/iPhoto", "in the way"));

    platform::Error error;
    const QString first = Exporter::tempFolderPathForExporter(QStringLiteral("iPhoto"), &error);
    // The same name twice must give two folders, so two exports of one kind can't mix their files.
    const QString second = Exporter::tempFolderPathForExporter(QStringLiteral("iPhoto"), &error);
    ASSERT_FALSE(first.isEmpty()) << error.localizedDescription().toStdString();
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(identifierFolder + "/iPhoto").isFile()) << "the file in the way is left alone";
    for (const QString& folder : {first, second}) {
        EXPECT_EQ(QFileInfo(folder).path(), identifierFolder);
        // The name is followed by a space and a further part, which keeps it apart from the plain
        // file called iPhoto.
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("iPhoto ")) << folder.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // Only the owner may read, write or enter the folder; the mask leaves out the file type
        // bits.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder.toStdString();
        EXPECT_TRUE(QDir(folder).isEmpty());
        // Named as the application's, so that a crash leaves it to the next start's clean-up.
        EXPECT_TRUE(ZVWorkingFolder::shared()->entriesMade().contains(QFileInfo(folder).fileName()));
    }
}

// A missing working folder can't be cured by trying other names, so the call must give up with an
// empty path and a filled error.
TEST(ExporterTest, NoTemporaryFolderIsAnErrorNotALoop)
{
    // The working folder cannot be made: a plain file stands where it would be.
    const std::shared_ptr<ZVWorkingFolder> saved = ZVWorkingFolder::shared();
    // No folder can be made below a plain file, whatever rights the user has.
    const QString blocked = tftest::writeTemporaryFile(QStringLiteral("not-a-state-folder"), "file");
    ZVWorkingFolder::setShared(std::make_shared<ZVWorkingFolder>(blocked, QStringLiteral("com.zorvane.toonfold")));
    platform::Error error;
    const QString folder = Exporter::tempFolderPathForExporter(QStringLiteral("ePub"), &error);
    // The shared working folder is put back straight after the call, so later tests don't meet the
    // blocked one.
    ZVWorkingFolder::setShared(saved);
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}
