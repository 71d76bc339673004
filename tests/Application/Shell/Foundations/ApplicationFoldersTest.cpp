// The application's data folders over a private XDG tree: the paths of each domain, the
// user's folders, where saved templates go, a first start's copy of earlier folders and
// the first version's page formats.

#include "ShellTestSupport.h"

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationFolders.h>
#include <Application/Documents/Storage/ApplicationStorage.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UserDefaults.h>

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using ToonfoldDocuments::ApplicationFolders;

// A file that cannot be opened gives the same empty result as an empty one, which lets the tests
// below compare with "" to say that nothing was copied.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mask names a single domain here: the user's and the computer's have paths, while the
// network's, and two domains combined, give empty ones.
TEST(ApplicationFolders, EachDomainsPaths)
{
    // The private tree comes first in the tests that use one, as the folders asked for afterwards
    // are expected to lie inside it.
    shelltest::XdgTree xdg;
    const ApplicationFolders folders = ApplicationFolders::system();
    const QString user = xdg.data() + QStringLiteral("/zorvane LLC/Toonfold");
    const QString computer = xdg.computer() + QStringLiteral("/zorvane LLC/Toonfold");
    struct Case {
        unsigned domain;
        QString templates, layouts, pageFormats;
    };
    for (const Case& c : {
             Case{ApplicationFolders::UserDomainMask, user + QStringLiteral("/Templates"), user + QStringLiteral("/Layouts"),
                  user + QStringLiteral("/PageFormats.plist")},
             Case{ApplicationFolders::LocalDomainMask, computer + QStringLiteral("/Templates"), computer + QStringLiteral("/Layouts"),
                  computer + QStringLiteral("/PageFormats.plist")},
             Case{ApplicationFolders::NetworkDomainMask, {}, {}, {}},
             Case{ApplicationFolders::UserDomainMask | ApplicationFolders::LocalDomainMask, {}, {}, {}},
         }) {
        SCOPED_TRACE(c.domain);
        EXPECT_EQ(folders.templatesPathForDomain(c.domain), c.templates);
        EXPECT_EQ(folders.layoutsPathForDomain(c.domain), c.layouts);
        EXPECT_EQ(folders.pageFormatsPathForDomain(c.domain), c.pageFormats);
    }

    // The user's folder is Qt's data location of the program as it names itself.
    const QString name = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(QStringLiteral("zorvane LLC"));
    QCoreApplication::setApplicationName(QStringLiteral("Toonfold"));
    // Qt builds this location from the organisation and the application name, so both must be set
    // before it is asked for. An EXPECT and not an ASSERT, so that the names are restored even
    // when the paths differ.
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
              folders.applicationFolderForDomain(ApplicationFolders::UserDomainMask));
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setOrganizationName(organisation);

    // Without the variables (or with relative ones, which do not count): the usual places.
    qputenv("XDG_DATA_HOME", "relative/data");
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(ApplicationFolders::userDataFolder(), QDir::home().filePath(QStringLiteral(".local/share")));
    // The lists are compared in order: the local folder has to come before the one of the
    // distribution.
    EXPECT_EQ(ApplicationFolders::computerDataFolders(), (QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}));
}

TEST(ApplicationFolders, UserFoldersAndWhereSavedTemplatesGo)
{
    shelltest::XdgTree xdg;
    const ApplicationFolders folders = ApplicationFolders::system();
    // Only the user's folders may appear; the checks below look at the computer's side as well.
    folders.makeUserFolders();
    EXPECT_TRUE(QFileInfo(folders.templatesPathForDomain(ApplicationFolders::UserDomainMask)).isDir());
    EXPECT_TRUE(QFileInfo(folders.layoutsPathForDomain(ApplicationFolders::UserDomainMask)).isDir());
    EXPECT_FALSE(QFileInfo::exists(xdg.computer() + QStringLiteral("/zorvane LLC"))) << "the computer's folders are not the user's to make";

    // The template writer of the documents saves into the user's "Templates", where the
    // template chooser looks.
    using namespace ToonfoldDocuments;
    // Drops any storage set earlier. The next line still gets one from `shared()`, and its
    // templates folder must be the one inside this test's tree.
    ApplicationStorage::setShared(nullptr);
    EXPECT_EQ(ApplicationStorage::shared()->userTemplatesFolder(), folders.templatesPathForDomain(ApplicationFolders::UserDomainMask));
    // The defaults live in a file of the private tree and the administrator's settings start from
    // an empty list, so the document does not work with the settings of whoever runs the test.
    // Both are set before the document is made.
    auto defaults = std::make_shared<platform::UserDefaults>(xdg.path(QStringLiteral("defaults.plist")));
    DocumentSettings::setUserDefaults(defaults);
    DocumentSettings::setAdministratorSettings(std::make_shared<AdministratorSettings>(QStringList{}));
    auto controller = std::make_shared<platform::DocumentController>();
    DodudDocument::configureDocumentController(*controller);
    auto document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFArchiveUTIType, nullptr));
    ASSERT_TRUE(document && document->dodud());
    QString offered;
    // The function plays the part of the save dialog: it is given the folder to start in and
    // answers with the chosen path. If it were never called, `offered` would stay empty and the
    // comparison below would fail.
    ASSERT_TRUE(document->saveAsTemplate([&](const QString& folder, const QString&) {
        offered = folder;
        return QDir(folder).filePath(QStringLiteral("Mine.tftemplate"));
    }));
    EXPECT_EQ(offered, folders.templatesPathForDomain(ApplicationFolders::UserDomainMask));
    // The saved template is a folder, not a single file.
    EXPECT_TRUE(QFileInfo(QDir(offered).filePath(QStringLiteral("Mine.tftemplate"))).isDir());
    // The document is closed before the shared settings are taken away. These outlive the test, so
    // they are reset here and no longer point into a tree that is gone.
    document->close();
    DocumentSettings::setUserDefaults(nullptr);
    DocumentSettings::setAdministratorSettings(nullptr);
    ApplicationStorage::setShared(nullptr);
}

// A first start copies the earlier folders once; nothing is deleted.
TEST(ApplicationFolders, MigrationOfEarlierFolders)
{
    using Migration = ApplicationFolders::Migration;
    // The first three flags say which folders exist before the start, the rest what the migration
    // must answer and whose files must have arrived.
    struct Case {
        const char* name;
        bool current, earlierUser, earlierComputer;
        Migration result;
        bool userCopied, computerCopied;
    };
    // The current folder is decisive, then the user's earlier one. The computer's earlier folder
    // is copied along with the user's but does not start a migration by itself, as the last row
    // shows.
    for (const Case& c : {
             Case{"new install", false, false, false, Migration::NewInstall, false, false},
             Case{"current folder there", true, true, true, Migration::AlreadyCurrent, false, false},
             Case{"user folder only", false, true, false, Migration::Copied, true, false},
             Case{"both", false, true, true, Migration::Copied, true, true},
             // The computer's earlier folder alone is no earlier installation of the user.
             Case{"computer folder only", false, false, true, Migration::NewInstall, false, false},
         }) {
        SCOPED_TRACE(c.name);
        // A new tree for each row, since the files one row copies would count as a current folder
        // in the next.
        shelltest::XdgTree xdg;
        const ApplicationFolders folders = ApplicationFolders::system();
        const QString current = folders.applicationFolderForDomain(ApplicationFolders::UserDomainMask);
        const QString earlierUser = folders.earlierApplicationFolderForDomain(ApplicationFolders::UserDomainMask);
        const QString earlierComputer = folders.earlierApplicationFolderForDomain(ApplicationFolders::LocalDomainMask);
        if (c.current) {
            // The folder is left empty: being there is enough to stop the migration, even with
            // both earlier folders waiting to be copied.
            ASSERT_TRUE(QDir().mkpath(current));
        }
        if (c.earlierUser) {
            // The file lies two folders down, so finding it afterwards shows that the copy goes
            // into subfolders.
            ASSERT_TRUE(tftest::writeFile(earlierUser + QStringLiteral("/Templates/Mine.tftemplate/index.xml"), "mine"));
            ASSERT_TRUE(tftest::writeFile(earlierUser + QStringLiteral("/PageFormats.plist"), "formats"));
        }
        if (c.earlierComputer) {
            ASSERT_TRUE(tftest::writeFile(earlierComputer + QStringLiteral("/Layouts/Grid.plist"), "grid"));
        }

        // The scope lets messages of the info level through, down to the one about a new install
        // that is looked for below; it has to be in place before the migration runs.
        tftest::ZVLoggingLevelScope level(ZVLogLevelInfo);
        tftest::LogCapture log;
        EXPECT_EQ(folders.migrateAppSupportFoldersIfNecessary(), c.result);
        EXPECT_EQ(contents(current + QStringLiteral("/Templates/Mine.tftemplate/index.xml")), c.userCopied ? "mine" : "");
        EXPECT_EQ(contents(current + QStringLiteral("/PageFormats.plist")), c.userCopied ? "formats" : "");
        // The computer's files go to the computer's own folder and are not merged into the user's.
        EXPECT_EQ(contents(folders.layoutsPathForDomain(ApplicationFolders::LocalDomainMask) + QStringLiteral("/Grid.plist")),
                  c.computerCopied ? "grid" : "");
        if (c.result == Migration::NewInstall) {
            EXPECT_TRUE(log.contains(QStringLiteral("New install - so no directories to migrate")));
        }
        // Nothing is deleted.
        EXPECT_EQ(QFileInfo(earlierUser).isDir(), c.earlierUser);
        EXPECT_EQ(QFileInfo(earlierComputer).isDir(), c.earlierComputer);
        // A second start finds the current folder and copies nothing.
        if (c.userCopied) {
            // Asked only where something was copied, because it is that copy which made the
            // current folder.
            EXPECT_EQ(folders.migrateAppSupportFoldersIfNecessary(), Migration::AlreadyCurrent);
        }
    }
}

// A copy that fails halfway is neither undone nor reported as done: the answer is `Failed`, the
// log has a line, and the file that could be copied stays in the new folder.
TEST(ApplicationFolders, AFailedCopyIsLoggedAndKeepsWhatWasCopied)
{
    shelltest::XdgTree xdg;
    const ApplicationFolders folders = ApplicationFolders::system();
    const QString earlier = folders.earlierApplicationFolderForDomain(ApplicationFolders::UserDomainMask);
    ASSERT_TRUE(tftest::writeFile(earlier + QStringLiteral("/a.plist"), "a"));
    // A socket cannot be copied, whoever runs the test.
    const QByteArray socketPath = QFile::encodeName(earlier + QStringLiteral("/z.sock"));
    // Making the file unreadable would not stop a test run as root, while a socket has no contents
    // to copy for anyone.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // `sun_path` is a short fixed array. Less than its size, not equal to it, leaves room for the
    // closing zero that the initialisation above has put there.
    ASSERT_LT(std::size_t(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    // Binding is what creates the entry in the folder; the socket need not listen.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    tftest::LogCapture log;
    EXPECT_EQ(folders.migrateAppSupportFoldersIfNecessary(), ApplicationFolders::Migration::Failed);
    EXPECT_TRUE(log.contains(QStringLiteral("couldn't copy app support files from: ")));
    EXPECT_EQ(contents(folders.applicationFolderForDomain(ApplicationFolders::UserDomainMask) + QStringLiteral("/a.plist")), "a");
    ::close(fd);
}

// Three calls cover the three states: no old file, an old file with no current one, and both. Only
// the second copies.
TEST(ApplicationFolders, TheFirstVersionsPageFormatsAreCopiedOnce)
{
    shelltest::XdgTree xdg;
    const ApplicationFolders folders = ApplicationFolders::system();
    const QString current = folders.pageFormatsPathForDomain(ApplicationFolders::UserDomainMask);
    EXPECT_FALSE(folders.upgradeVersionOnePageFormats()) << "nothing to copy";
    ASSERT_TRUE(tftest::writeFile(folders.versionOnePageFormatsPath(), "version 1"));
    // The old file lies directly in a folder named after the program, one level higher than the
    // folders of today.
    EXPECT_EQ(folders.versionOnePageFormatsPath(), xdg.data() + QStringLiteral("/Toonfold/PageFormats.plist"));
    EXPECT_TRUE(folders.upgradeVersionOnePageFormats());
    EXPECT_EQ(contents(current), "version 1");
    // The user's own list is never replaced by the old one.
    ASSERT_TRUE(tftest::writeFile(current, "edited since"));
    // False here means that the current list was left alone, so the answer tells whether a copy
    // was made and not whether an old file exists.
    EXPECT_FALSE(folders.upgradeVersionOnePageFormats());
    EXPECT_EQ(contents(current), "edited since");
}

// The part from "Library/Containers" to "Data/" is cut out of the middle, and what stands before
// and after it is joined. Paths without that part come back unchanged, even when they contain a
// "Library" of their own.
TEST(ApplicationFolders, TrimContainerFromPath)
{
    // `std::pair` turns the literals into plain character pointers, so the three pairs have the
    // same type in spite of their different lengths, as the list in the loop requires.
    for (const auto& [path, expected] : {
             std::pair{"/home/ann/Library/Containers/com.zorvane.toonfold/Data/Library/Application Support",
                       "/home/ann/Library/Application Support"},
             std::pair{"/home/ann/Library/Application Support", "/home/ann/Library/Application Support"},
             std::pair{"/home/ann/comics", "/home/ann/comics"},
         }) {
        EXPECT_EQ(ApplicationFolders::trimContainerFromPath(QString::fromUtf8(path)), QString::fromUtf8(expected)) << path;
    }
}

}  // namespace
