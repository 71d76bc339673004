// The one working folder: where it is, that the documents and the application delegate
// share it, what it lists as the application's own, the recovery sort with this
// application's answers, and the clean-up at quit.

#include "ShellTestSupport.h"

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/Documents/Storage/WorkingFolderRecovery.h>

#include <ZVAppKit/About/ZVAppController.h>
#include <ZVFoundation/Services/ZVWorkingFolder.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace {

using namespace ToonfoldDocuments;

// Follows the working folder from its making to the clean-up at quit, through ApplicationStorage,
// ZVWorkingFolder and the delegate. Entries made directly in the folder are noted by name in a
// list, kept in a file there; after a crash the delegate reads what is left, offers the comics and
// schedules paths, and quitting deletes the scheduled ones. List and schedule belong to the shared
// folder, not to a delegate, so a new delegate carries on with them. The fixture sets the
// environment and the bundle identifier before the shared storage is first asked for, since the
// folder's path comes from both.
const QString kIdentifier = QStringLiteral("com.zorvane.toonfold");

// The application delegate with this application's recovery answers; the alerts are
// answered and recorded here.
class ToonfoldAppController : public ZVAppController {
public:
    bool answer = false;
    // The count from the latest question, not a sum. It stays 0 if the question was never put.
    int asked = 0;
    QStringList opened;
    QStringList failures;

    // This and the next two hand over to WorkingFolderRecovery, so the tests run the application's
    // real answers and replace only the dialogs and the opening.
    QStringList documentTypes() const override { return WorkingFolderRecovery::documentTypes(); }
    bool shouldIgnoreTempPath(const QString& name) const override { return WorkingFolderRecovery::shouldIgnoreTempPath(name); }
    QString typeForContentsOfPath(const QString& path) const override { return WorkingFolderRecovery::typeForContentsOfPath(path); }
    // Makes no document: it records the bare file name and tells the caller that the opening
    // worked.
    bool openRecoveredDocument(const QString& path) override
    {
        opened.append(QFileInfo(path).fileName());
        return true;
    }
    bool askToRecoverDocuments(int count) override
    {
        asked = count;
        return answer;
    }
    void reportCleanupFailure(const QString& path, const QString&) override { failures.append(path); }
};

// Gives each test a fresh XDG tree and the fixed identifier. The tree is a member, so its
// variables are set before SetUp() runs and are put back only after TearDown().
class WorkingFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept before it is overwritten, so that TearDown() can return the main bundle, which the
        // whole process shares, to its earlier state.
        m_identifier = platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::CFBundleIdentifierKey);
        platform::Bundle::mainBundle().setInfoValue(platform::CFBundleIdentifierKey, platform::Value(kIdentifier));
        // Drops storage left by an earlier test, so the next shared() builds a new one from this
        // tree and identifier.
        ApplicationStorage::setShared(nullptr);
    }
    void TearDown() override
    {
        ApplicationStorage::setShared(nullptr);
        platform::Bundle::mainBundle().setInfoValue(platform::CFBundleIdentifierKey, m_identifier);
    }
    shelltest::XdgTree xdg;
    platform::Value m_identifier;
};

TEST_F(WorkingFolderTest, OneFolderInTheStateFolderForDocumentsAndTheDelegate)
{
    const QString expected = QDir(xdg.state()).filePath(kIdentifier);
    // The state folder need not exist on a fresh system.
    ASSERT_FALSE(QFileInfo::exists(xdg.state()));
    EXPECT_EQ(ApplicationStorage::shared()->tempFolder(), expected);
    // The delegate's static answer must match the documents' storage. If they differed, work saved
    // in one folder would be neither recovered nor cleaned up from the other.
    EXPECT_EQ(ZVAppController::tempFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("/ImageCache")).isDir());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "unsaved work is the user's alone";
    EXPECT_FALSE(QFileInfo::exists(xdg.cache())) << "nothing goes to the cache folder";

    // A document's working storage is listed as the application's when it is made, and
    // the delegate's quit list is the documents' one.
    auto defaults = std::make_shared<platform::UserDefaults>(xdg.path(QStringLiteral("defaults.plist")));
    DocumentSettings::setUserDefaults(defaults);
    DocumentSettings::setAdministratorSettings(std::make_shared<AdministratorSettings>(QStringList{}));
    auto document = std::make_shared<DodudDocument>();
    // Asking for the path is what makes the storage and notes it; the checks below depend on this
    // call.
    const QString storage = document->workingStorage();
    ASSERT_FALSE(storage.isEmpty());
    EXPECT_EQ(QFileInfo(storage).absolutePath(), expected);
    // The list of entries holds bare names, while the clean-up schedule on the next line holds
    // full paths.
    EXPECT_TRUE(ZVWorkingFolder::shared()->entriesMade().contains(QFileInfo(storage).fileName()));
    EXPECT_TRUE(ZVAppController::documentTempPathsForCleanup().contains(storage));
    ToonfoldAppController app;
    // Clean-up deletes the storage and also takes its name off the list, so a later start does not
    // take it for something left over.
    app.removeDocumentTempPaths();
    EXPECT_FALSE(QFileInfo::exists(storage));
    EXPECT_FALSE(ZVWorkingFolder::shared()->entriesMade().contains(QFileInfo(storage).fileName()));
    DocumentSettings::setUserDefaults(nullptr);
    DocumentSettings::setAdministratorSettings(nullptr);

    // Storage installed for a process (tests, tools) is the delegate's too.
    ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(xdg.path(QStringLiteral("other")), kIdentifier));
    EXPECT_EQ(ZVAppController::tempFolder(), xdg.path(QStringLiteral("other/")) + kIdentifier);
}

TEST_F(WorkingFolderTest, AFolderThatCannotBeMadeIsTriedAgain)
{
    const QString root = xdg.path(QStringLiteral("blocked"));
    // A plain file stands where the root folder should be, so no folder can be made below it.
    ASSERT_TRUE(tftest::writeFile(root, "a file in the way"));
    ZVWorkingFolder folder(root, kIdentifier);
    tftest::LogCapture log;
    EXPECT_TRUE(folder.tempFolder().isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("couldn't fully setup app temp storage at path: ")));
    ASSERT_TRUE(QFile::remove(root));
    // Same object as before: the failure was not remembered, and the folder is made as soon as the
    // way is free.
    EXPECT_EQ(folder.tempFolder(), root + u'/' + kIdentifier);

    // No identifier, or one that names more than one folder: no working folder at all
    // (the state folder itself would be one, and its contents deleted as ours).
    for (const QString& identifier : {QString(), QStringLiteral(" "), QStringLiteral("."), QStringLiteral(".."),
                                      QStringLiteral("a/b"), QStringLiteral(" com.zorvane.toonfold")}) {
        ZVWorkingFolder none(xdg.path(QStringLiteral("none")), identifier);
        EXPECT_TRUE(none.tempFolder().isNull()) << identifier.toStdString();
        // Without a working folder there is nothing a path could belong to, so it is not listed
        // either.
        none.addDocumentTempPathForCleanup(xdg.path(QStringLiteral("none/x")));
        EXPECT_TRUE(none.entriesMade().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(xdg.path(QStringLiteral("none"))));

    // Nor is there anything to recover or to clean up then.
    ZVWorkingFolder::setShared(std::make_shared<ZVWorkingFolder>(xdg.state(), QString()));
    // Lies directly in the state folder. If an empty identifier made that folder the working
    // folder, this comic would be offered and scheduled for deletion.
    ASSERT_TRUE(tftest::writeFile(xdg.path(QStringLiteral("home/state/Lost.toonfold/index.xml.gz")), "x"));
    ToonfoldAppController app;
    app.applicationWillFinishLaunching();
    EXPECT_EQ(app.asked, 0);
    EXPECT_TRUE(ZVAppController::documentTempPathsForCleanup().isEmpty());
    // Hidden entries are included, so this also shows that no list file or cache folder was left
    // in the state folder.
    EXPECT_EQ(QDir(xdg.state()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("Lost.toonfold")});
}

// Names go into the list as they are (blanks included); one that would not stay one line
// is not listed, so a crash leaves it alone rather than listing something else.
TEST_F(WorkingFolderTest, TheListHoldsNamesAsTheyAre)
{
    ZVWorkingFolder folder(xdg.state(), kIdentifier);
    const QString path = folder.tempFolder();
    ASSERT_FALSE(path.isEmpty());
    // Of these six, the name with a line break and the list's own file name are refused, and the
    // second "Same" adds nothing, which leaves three.
    for (const QString& name : {QStringLiteral(" 1"), QStringLiteral("Spaced "), QStringLiteral("two\nlines"), QStringLiteral("Same"),
                                QStringLiteral("Same"), ZVWorkingStorageListName})
        folder.noteEntryMade(QDir(path).filePath(name));
    // Neither this path nor the next is a direct child of the working folder, so neither may be
    // listed.
    folder.noteEntryMade(xdg.path(QStringLiteral("elsewhere")));
    folder.noteEntryMade(QDir(path).filePath(QStringLiteral("deeper/inside")));
    // The order is that of noting, and the blanks at the start and end are kept: trimmed names
    // would no longer match the entries on disk.
    EXPECT_EQ(folder.entriesMade(), (QStringList{QStringLiteral(" 1"), QStringLiteral("Spaced "), QStringLiteral("Same")}));
}

TEST_F(WorkingFolderTest, CreateDirectoryAndLogError)
{
    const QString made = xdg.path(QStringLiteral("made"));
    tftest::LogCapture log;
    // True means that this call made the folder. An existing one gives false, as the second call
    // shows, so false alone does not mean failure.
    EXPECT_TRUE(ZVWorkingFolder::createDirectoryAndLogError(made));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u & ~::umask(::umask(0)));
    // There already: no, and nothing logged.
    EXPECT_FALSE(ZVWorkingFolder::createDirectoryAndLogError(made));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    // No intermediate folders: an error with the system's number and text.
    EXPECT_FALSE(ZVWorkingFolder::createDirectoryAndLogError(xdg.path(QStringLiteral("missing/deeper"))));
    // arg() fills the lowest marker first: the path goes into %1 and the number of ENOENT into %2.
    // The text after the bracket is the system's and is left unchecked.
    EXPECT_TRUE(log.contains(QStringLiteral("unable to create directory %1: %2 (").arg(xdg.path(QStringLiteral("missing/deeper"))).arg(ENOENT)));
    EXPECT_FALSE(QFileInfo::exists(xdg.path(QStringLiteral("missing"))));
}

TEST_F(WorkingFolderTest, LocalPathsAndTheFontDump)
{
    EXPECT_TRUE(ZVAppController::isPathLocal(xdg.path(QString())));
    tftest::ZVLoggingLevelScope level(ZVLogLevelInfo);
    tftest::LogCapture log;
    ZVAppController::dumpSystemFontInfo();
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 14) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.front().contains(QStringLiteral("### Dumping configured system fonts ###")));
    EXPECT_TRUE(lines.back().contains(QStringLiteral("### Dump complete ###")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("bold system font: ")));
    EXPECT_TRUE(lines[12].contains(QStringLiteral("used fixed pitch font: ")));
}

// After a crash: comics are offered, what the application made is cleaned up at quit,
// the special entries and what others put there stay.
TEST_F(WorkingFolderTest, TheRecoverySortWithThisApplicationsAnswers)
{
    const QString folder = ZVWorkingFolder::shared()->tempFolder();
    ASSERT_FALSE(folder.isEmpty());
    const auto in = [&](const QString& name) { return QDir(folder).filePath(name); };
    // A mix of special entries, comics, a comic packed inside Archiving, an export folder and
    // things this application did not make. Names with a slash need writeFile() to make the parent
    // folder.
    for (const QString& name : {QStringLiteral(".hidden"), QStringLiteral("FiltersThumbs/f.png"), QStringLiteral("BundledAssetsCaches/t.png"),
                                QStringLiteral("Lost.toonfold/index.xml.gz"), QStringLiteral("Lost.dodud"),
                                QStringLiteral("Archiving/Comic-abc123/index.xml.gz"), QStringLiteral("Export 1a2b3c/page.png"),
                                QStringLiteral("foreign.txt"), QStringLiteral("NewerVersion/state.db")})
        ASSERT_TRUE(tftest::writeFile(in(name), "x"));
    // What the crashed run had made.
    ASSERT_TRUE(tftest::writeFile(in(ZVWorkingStorageListName), "Lost.toonfold\nArchiving\nExport 1a2b3c\n"));

    // No comes first and is cleaned up and rebuilt. Yes comes last, because the quit after the
    // loop works on the schedule it leaves.
    for (const bool recover : {false, true}) {
        SCOPED_TRACE(recover ? "Yes" : "No");
        ToonfoldAppController app;
        app.answer = recover;
        app.applicationWillFinishLaunching();
        // The two are Lost.toonfold and Lost.dodud. The comic inside Archiving is not counted, as
        // only entries directly in the folder are offered.
        EXPECT_EQ(app.asked, 2);
        EXPECT_EQ(app.opened, recover ? (QStringList{QStringLiteral("Lost.dodud"), QStringLiteral("Lost.toonfold")}) : QStringList());
        QStringList scheduled;
        for (const QString& path : ZVAppController::documentTempPathsForCleanup())
            scheduled.append(QFileInfo(path).fileName());
        scheduled.sort();
        // The same four for either answer: recovered comics are scheduled too. Lost.dodud is there
        // without being in the crashed run's list, while foreign.txt and NewerVersion, also
        // unlisted, are left out.
        EXPECT_EQ(scheduled, (QStringList{QStringLiteral("Archiving"), QStringLiteral("Export 1a2b3c"), QStringLiteral("Lost.dodud"),
                                          QStringLiteral("Lost.toonfold")}));
        // Leaves before the clean-up below, so the four paths are still scheduled for the quit
        // after the loop.
        if (recover)
            break;
        // Quitting without recovering: the next start asks again.
        ZVWorkingFolder::shared()->removeDocumentTempPaths({});
        // The clean-up has deleted these four, so they are written again, and the list after them,
        // to bring back the state after a crash for the Yes round.
        for (const QString& name : {QStringLiteral("Lost.toonfold/index.xml.gz"), QStringLiteral("Lost.dodud"),
                                    QStringLiteral("Archiving/Comic-abc123/index.xml.gz"), QStringLiteral("Export 1a2b3c/page.png")})
            ASSERT_TRUE(tftest::writeFile(in(name), "x"));
        ASSERT_TRUE(tftest::writeFile(in(ZVWorkingStorageListName), "Lost.toonfold\nArchiving\nExport 1a2b3c\n"));
    }
    // A new delegate, yet it finds the paths scheduled in the last round, because they are held by
    // the shared folder.
    ToonfoldAppController app;
    // The question whether to quit also runs the clean-up; the checks below see its result.
    EXPECT_TRUE(app.applicationShouldTerminate());
    EXPECT_TRUE(app.failures.isEmpty());
    for (const QString& gone : {QStringLiteral("Lost.toonfold"), QStringLiteral("Lost.dodud"), QStringLiteral("Archiving"), QStringLiteral("Export 1a2b3c")})
        EXPECT_FALSE(QFileInfo::exists(in(gone))) << gone.toStdString();
    // ImageCache was not written by this test: it is made together with the working folder and
    // must outlive the clean-up.
    for (const QString& kept : {QStringLiteral(".hidden"), QStringLiteral("ImageCache"), QStringLiteral("FiltersThumbs"),
                                QStringLiteral("BundledAssetsCaches"), QStringLiteral("foreign.txt"), QStringLiteral("NewerVersion")})
        EXPECT_TRUE(QFileInfo::exists(in(kept))) << kept.toStdString();
    EXPECT_TRUE(ZVWorkingFolder::shared()->entriesMade().isEmpty());
}

TEST_F(WorkingFolderTest, CleanUpReportsWhatCannotGoAndRemovesTheRest)
{
    const QString folder = ZVWorkingFolder::shared()->tempFolder();
    ASSERT_FALSE(folder.isEmpty());
    const auto in = [&](const QString& name) { return QDir(folder).filePath(name); };
    ASSERT_TRUE(tftest::writeFile(in(QStringLiteral("First/a")), "a"));
    ASSERT_TRUE(tftest::writeFile(in(QStringLiteral("Locked/inner/b")), "b"));
    ASSERT_TRUE(tftest::writeFile(in(QStringLiteral("Last/c")), "c"));
    // A folder whose contents cannot be removed: its parent is not writable. Whoever may
    // remove anything (root) meets a file of the kernel's instead.
    QFile::setPermissions(in(QStringLiteral("Locked/inner")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A probe as well as a removal: success shows that permissions do not hold this process back,
    // so the Locked folder would be no obstacle to it.
    const bool mayRemoveAnything = QFile::remove(in(QStringLiteral("Locked/inner/b")));
    const QString locked = mayRemoveAnything ? QStringLiteral("/proc/version") : in(QStringLiteral("Locked"));
    ToonfoldAppController app;
    // The path that fails stands between two that can go, so Last shows that the clean-up carries
    // on after a failure. First is given twice to test for duplicates.
    for (const QString& path : {in(QStringLiteral("First")), locked, in(QStringLiteral("First")), in(QStringLiteral("Last"))})
        ZVAppController::addDocumentTempPathForCleanup(path);
    EXPECT_EQ(ZVAppController::documentTempPathsForCleanup().size(), 3) << "a path registered twice is there once";
    tftest::LogCapture log;
    app.removeDocumentTempPaths();
    // One report for the one path that failed, naming the scheduled path and not the file inside
    // it.
    EXPECT_EQ(app.failures, QStringList{locked});
    EXPECT_EQ(log.count(QStringLiteral("Unable to remove item at path: ")), 1);
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("First"))));
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Last"))));
    // The schedule is emptied even of the path that failed, so the same run does not try it again.
    EXPECT_TRUE(ZVAppController::documentTempPathsForCleanup().isEmpty());
    // What could not go stays listed, for the next start.
    EXPECT_EQ(ZVWorkingFolder::shared()->entriesMade(), mayRemoveAnything ? QStringList() : QStringList{QStringLiteral("Locked")});
    // Gives the write permission back, so that the temporary tree can be deleted when the fixture
    // goes.
    QFile::setPermissions(in(QStringLiteral("Locked/inner")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
