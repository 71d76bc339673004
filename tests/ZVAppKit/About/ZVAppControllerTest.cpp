/*
 * Exercises the application controller's handling of leftover working storage, recovered
 * documents, web links, the license window and rulers. The controller's questions and reports go
 * through virtual methods, which ComicAppController overrides to give set answers and to record
 * the calls. The paths due for cleanup are held statically, not per controller, so one controller
 * can see what another registered. The fixture therefore empties both the working folder and that
 * list before each test. The flow under test is launch or recovery check, then registration of
 * paths, then their removal at quit.
 */
#include <ZVAppKit/About/ZVAppController.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Actions/UserInterfaceItem.h>
#include <Platform/UI/Scrolling/ScrollView.h>
#include <ZVAppKit/Rulers/ZVRulerView.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Workspace/Workspace.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The user's state folder of these tests: a fixture folder in place of the XDG one.
QTemporaryDir& cacheFixture()
{
    // Being static, the folder is shared by the tests in this file and is deleted with its
    // contents when the program ends.
    static QTemporaryDir dir;
    return dir;
}

const QString kIdentifier = QStringLiteral("com.zorvane.toonfold.tests");

QString workingFolder()
{
    // Set up once, on first use. The shared working folder has to be replaced before tempFolder()
    // is asked, so that the path returned lies inside the fixture.
    static const QString folder = [] {
        ZVWorkingFolder::setShared(std::make_shared<ZVWorkingFolder>(cacheFixture().path(), kIdentifier));
        return ZVAppController::tempFolder();
    }();
    return folder;
}

// Parent folders are made as needed, so writing "good.cmc/contents.xml" also creates the package
// folder "good.cmc". A failed ASSERT leaves just this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A delegate of a comic application: ".cmc" packages are its documents; "broken.cmc"
// does not open.
class ComicAppController : public ZVAppController {
public:
    // The reply given to the recovery question: true recovers the documents, false declines.
    bool answer = true;
    // The number of documents named in the last question; it stays 0 when no question was put.
    int asked = 0;
    // Holds bare file names, while the failures below hold paths as they were reported.
    QStringList opened;
    QStringList failures;

    QStringList documentTypes() const override { return {QStringLiteral("comic")}; }
    bool shouldIgnoreTempPath(const QString& name) const override { return name == QLatin1String("keep.me"); }
    // An empty type marks an entry that is not a document, so it is left out of the recovery
    // count.
    QString typeForContentsOfPath(const QString& path) const override
    {
        return path.endsWith(QLatin1String(".cmc")) ? QStringLiteral("comic") : QString();
    }
    // Returning false stands for a document that cannot be read; the path is then not recorded as
    // opened.
    bool openRecoveredDocument(const QString& path) override
    {
        if (path.endsWith(QLatin1String("broken.cmc")))
            return false;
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

class ZVAppControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = workingFolder();
        // QDir takes an empty path as the current directory, so the recursive removal below must
        // not be reached with one. A fatal failure here also keeps the test body from running.
        ASSERT_FALSE(m_folder.isEmpty());
        // Start each test with an empty working folder and no registrations.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        // The list of registered paths outlives each test; a throwaway controller empties it,
        // after the files themselves are gone.
        ComicAppController clear;
        clear.removeDocumentTempPaths();
    }
    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }
    QString m_folder;
};

TEST_F(ZVAppControllerTest, WorkingFolderIsTheProcesssOne)
{
    // The working folder is a subfolder of the state folder, named by the identifier.
    EXPECT_EQ(m_folder, QDir(cacheFixture().path()).filePath(kIdentifier));
    EXPECT_TRUE(QFileInfo(m_folder).isDir());
    EXPECT_EQ(ZVAppController::tempFolder(), ZVWorkingFolder::shared()->tempFolder());
}

TEST_F(ZVAppControllerTest, CleanupKeepsForeignEntriesAndRemovesWhatTheApplicationMade)
{
    // A crashed run left its working storage ("stale.work", listed as made by us);
    // another program and the user left things of their own.
    writeFile(path(QStringLiteral("stale.work/page-1.tmp")));
    writeFile(path(QStringLiteral("foreign.txt")));
    writeFile(path(QStringLiteral("OtherTool/settings.ini")));
    writeFile(path(QStringLiteral("keep.me")));
    // The list names three entries, but just "stale.work" may be taken up: "keep.me" is refused by
    // shouldIgnoreTempPath() and "../escape" leads out of the working folder. The foreign entries
    // are not listed at all.
    writeFile(path(ZVWorkingStorageListName), "stale.work\nkeep.me\n../escape\n");

    ComicAppController app;
    app.applicationWillFinishLaunching();
    EXPECT_EQ(app.asked, 0);   // no documents, no question
    EXPECT_EQ(ZVAppController::documentTempPathsForCleanup(), QStringList{path(QStringLiteral("stale.work"))});

    // Working storage of this run: removed at quit, also when registered twice.
    writeFile(path(QStringLiteral("now.work/data")));
    ZVAppController::addDocumentTempPathForCleanup(path(QStringLiteral("now.work")));
    ZVAppController::addDocumentTempPathForCleanup(path(QStringLiteral("now.work")));
    // An empty path is dropped at registration, and the repeated one counts once, so the total is
    // "stale.work" plus "now.work".
    ZVAppController::addDocumentTempPathForCleanup(QString());
    EXPECT_EQ(ZVAppController::documentTempPathsForCleanup().size(), 2);

    // Quitting is allowed and does the removal on the way; the list is empty afterwards.
    EXPECT_TRUE(app.applicationShouldTerminate());
    EXPECT_TRUE(app.failures.isEmpty()) << app.failures.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(exists(QStringLiteral("stale.work")));
    EXPECT_FALSE(exists(QStringLiteral("now.work")));
    EXPECT_TRUE(exists(QStringLiteral("foreign.txt")));
    EXPECT_TRUE(exists(QStringLiteral("OtherTool/settings.ini")));
    EXPECT_TRUE(exists(QStringLiteral("keep.me")));
    EXPECT_TRUE(ZVAppController::documentTempPathsForCleanup().isEmpty());

    // The next launch finds nothing more to remove.
    ComicAppController next;
    next.checkForLostDocuments();
    EXPECT_TRUE(ZVAppController::documentTempPathsForCleanup().isEmpty());
}

TEST_F(ZVAppControllerTest, NeverRemovesTheWorkingFolderOrWhatHoldsIt)
{
    writeFile(path(QStringLiteral("foreign.txt")));
    ComicAppController app;
    // Three paths that must be refused: the working folder itself, the folder that contains it,
    // and a relative path, whose meaning would depend on the current directory.
    ZVAppController::addDocumentTempPathForCleanup(m_folder);
    ZVAppController::addDocumentTempPathForCleanup(cacheFixture().path());
    ZVAppController::addDocumentTempPathForCleanup(QStringLiteral("relative/path"));
    app.removeDocumentTempPaths();
    // Each refusal is reported once through reportCleanupFailure(), not passed over silently.
    EXPECT_EQ(app.failures.size(), 3);
    EXPECT_TRUE(exists(QStringLiteral("foreign.txt")));
}

TEST_F(ZVAppControllerTest, RecoveryOpensDocumentsAndRemovesOnlyTheOpenedCopies)
{
    // The packages are written anew in each pass because the cleanup at its end removes them.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        writeFile(path(QStringLiteral("good.cmc/contents.xml")));
        writeFile(path(QStringLiteral("broken.cmc/contents.xml")));
        writeFile(path(QStringLiteral("foreign.txt")));
        ComicAppController app;
        app.answer = answer;
        app.checkForLostDocuments();
        // Two packages count as documents; "foreign.txt" has no type and is not asked about.
        EXPECT_EQ(app.asked, 2);
        if (answer) {
            EXPECT_EQ(app.opened, QStringList{QStringLiteral("good.cmc")});
            // The copy that did not open is the only one left: it stays.
            EXPECT_EQ(ZVAppController::documentTempPathsForCleanup(), QStringList{path(QStringLiteral("good.cmc"))});
        } else {
            EXPECT_TRUE(app.opened.isEmpty());
            // Declining gives up both copies, so both are registered for removal.
            EXPECT_EQ(ZVAppController::documentTempPathsForCleanup().size(), 2);
        }
        app.removeDocumentTempPaths();
        EXPECT_FALSE(exists(QStringLiteral("good.cmc")));
        // After "Yes" the unreadable copy must survive, as it may be the last trace of that work;
        // after "No" it is removed with the other.
        EXPECT_EQ(exists(QStringLiteral("broken.cmc")), answer);
        EXPECT_TRUE(exists(QStringLiteral("foreign.txt")));
        // Clears the survivor of the first pass so that the second starts from the same state.
        QDir(path(QStringLiteral("broken.cmc"))).removeRecursively();
    }
}

TEST_F(ZVAppControllerTest, WebSiteByTagAndVersion)
{
    QList<QUrl> opened;
    auto old = platform::Workspace::setURLOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    ComicAppController app;
    // Constructing a controller makes it the one that appController() returns.
    EXPECT_EQ(ZVAppController::appController(), &app);
    QObject sender;
    struct Case {
        int tag;
        bool opens;
        QString url;
    };
    ZVAppController::setProductURL(QUrl(QStringLiteral("https://www.zorvane.com/toonfold")));
    // Tag 0 leads to the product's page and tag 1 to the maker's default page. Other tags, tried
    // here with 2 and -1, return false and open nothing.
    for (const Case& c : {Case{0, true, QStringLiteral("https://www.zorvane.com/toonfold")},
                          Case{1, true, ZVMakerWebSiteDefaultURL}, Case{2, false, {}}, Case{-1, false, {}}}) {
        opened.clear();
        platform::setTag(&sender, c.tag);
        EXPECT_EQ(app.openWebSite(&sender), c.opens) << c.tag;
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.tag;
        if (c.opens && !opened.isEmpty()) {
            EXPECT_EQ(opened.front().toString(), c.url);
        }
    }
    // Without a product URL tag 0 has nowhere to go, so the call must fail. This also undoes the
    // static setting made above.
    ZVAppController::setProductURL({});
    platform::setTag(&sender, 0);
    EXPECT_FALSE(app.openWebSite(&sender));
    platform::Workspace::setURLOpener(old);

    platform::Bundle& bundle = platform::Bundle::mainBundle();
    // Kept so that the bundle can be restored after the key has been changed and then removed.
    const platform::Value version = bundle.objectForInfoDictionaryKey(platform::CFBundleVersionKey);
    bundle.setInfoValue(platform::CFBundleVersionKey, platform::Value(QStringLiteral("2105")));
    EXPECT_EQ(ZVAppController::applicationVersion(), QStringLiteral("2105"));
    bundle.setInfoValue(platform::CFBundleVersionKey, platform::Value());
    // A missing key gives this fixed text instead of an empty string.
    EXPECT_EQ(ZVAppController::applicationVersion(), QStringLiteral("?.??"));
    bundle.setInfoValue(platform::CFBundleVersionKey, version);
}

TEST_F(ZVAppControllerTest, LicenseAgreementIsWindowModalAndRemembersTheAnswer)
{
    ComicAppController app;
    app.showLicenseAgreement();
    ASSERT_NE(app.licenseWindow(), nullptr);
    EXPECT_EQ(app.licenseWindow()->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(app.licenseWindow()->isVisible());
    // Accepting does two things: it hides the window and stores the preference.
    app.agreementAccepted();
    EXPECT_FALSE(app.licenseWindow()->isVisible());
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(ZVLicenseAcceptedPreference));
    // The defaults are shared, so the answer is taken out again for later tests.
    platform::UserDefaults::standard().removeObject(ZVLicenseAcceptedPreference);
}

TEST_F(ZVAppControllerTest, ScrollViewsGetTheKitsRulers)
{
    ComicAppController app;
    platform::ScrollView scroll;
    scroll.setHasHorizontalRuler(true);
    // The cast gives null both when there is no ruler and when it is of another class, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<ZVRulerView*>(scroll.horizontalRulerView()), nullptr);
}

}  // namespace
