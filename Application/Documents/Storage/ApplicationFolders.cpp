/*
 * Works out where the application keeps its data for the user and for the computer, and brings
 * older folders over to the current place. Every path derives from the two roots given at
 * construction, and an empty root yields empty paths. Order matters at start-up:
 * migrateAppSupportFoldersIfNecessary must run before upgradeVersionOnePageFormats and
 * makeUserFolders, because either can create the current user folder, whose presence makes the
 * migration report that nothing is to be done.
 */
#include <Application/Documents/Storage/ApplicationFolders.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ToonfoldDocuments {

namespace {

const QString kMakerFolder = QStringLiteral("zorvane LLC");
const QString kApplicationFolder = QStringLiteral("zorvane LLC/Toonfold");
const QString kEarlierApplicationFolder = QStringLiteral("zorvane/Toonfold");
const QString kVersionOnePageFormats = QStringLiteral("Toonfold/PageFormats.plist");

// An empty folder stays empty: without this check, "Templates" below an unknown root would become
// "/Templates" at the top of the file system.
QString joined(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + u'/' + name);
}

// Copies a folder with everything in it to a destination that does not exist yet; links
// are copied as links, never followed. False at the first failure (what was copied stays).
bool copyFolder(const QString& source, const QString& destination)
{
    // mkdir makes one level only, so the parent folder must exist already; the migration makes it
    // first.
    if (QFileInfo::exists(destination) || !QDir().mkdir(destination))
        return false;
    const QDir from(source);
    // Hidden and system entries are asked for by name, as Qt would leave them out otherwise; on
    // Unix the latter include broken links. Leaving out "." and ".." keeps the recursion inside
    // the folder.
    for (const QFileInfo& entry : from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QDir(destination).filePath(entry.fileName());
        bool copied = false;
        // Tested before isDir, which follows links and would have a linked folder copied in full.
        // Qt gives the target as an absolute path, so a relative link becomes an absolute one.
        if (entry.isSymLink())
            copied = QFile::link(entry.symLinkTarget(), target);
        else if (entry.isDir())
            copied = copyFolder(entry.filePath(), target);
        else
            copied = QFile::copy(entry.filePath(), target);
        if (!copied)
            return false;
    }
    return true;
}

}  // namespace

// Only the first computer folder is kept, the one of highest precedence; with none given, the
// computer's paths are all empty.
ApplicationFolders::ApplicationFolders(QString userDataFolder, QStringList computerDataFolders)
    : m_user(std::move(userDataFolder)), m_computer(computerDataFolders.isEmpty() ? QString() : computerDataFolders.front())
{
}

ApplicationFolders ApplicationFolders::system() { return ApplicationFolders(userDataFolder(), computerDataFolders()); }

QString ApplicationFolders::userDataFolder()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG base directory specification asks.
    if (!data.isEmpty() && QDir::isAbsolutePath(data))
        return QDir::cleanPath(data);
    return QDir::home().filePath(QStringLiteral(".local/share"));
}

QStringList ApplicationFolders::computerDataFolders()
{
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders.append(QDir::cleanPath(folder));
    // The fallback also applies when the variable is set but holds no absolute path.
    if (folders.isEmpty())
        folders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return folders;
}

QString ApplicationFolders::applicationFolderForDomain(unsigned domain) const
{
    // Expects exactly one domain; a combination of masks matches no case and gives an empty path.
    switch (domain) {
    case UserDomainMask: return joined(m_user, kApplicationFolder);
    case LocalDomainMask: return joined(m_computer, kApplicationFolder);
    default: return QString();   // the network has no folders here
    }
}

QString ApplicationFolders::templatesPathForDomain(unsigned domain) const
{
    return joined(applicationFolderForDomain(domain), QStringLiteral("Templates"));
}

QString ApplicationFolders::layoutsPathForDomain(unsigned domain) const
{
    return joined(applicationFolderForDomain(domain), QStringLiteral("Layouts"));
}

QString ApplicationFolders::pageFormatsPathForDomain(unsigned domain) const
{
    return joined(applicationFolderForDomain(domain), QStringLiteral("PageFormats.plist"));
}

QString ApplicationFolders::earlierApplicationFolderForDomain(unsigned domain) const
{
    switch (domain) {
    case UserDomainMask: return joined(m_user, kEarlierApplicationFolder);
    case LocalDomainMask: return joined(m_computer, kEarlierApplicationFolder);
    default: return QString();
    }
}

QString ApplicationFolders::versionOnePageFormatsPath() const { return joined(m_user, kVersionOnePageFormats); }

// The user's folders decide for both domains: the computer's earlier folder is looked at only when
// the user has no current folder but does have an earlier one.
ApplicationFolders::Migration ApplicationFolders::migrateAppSupportFoldersIfNecessary() const
{
    const QString current = applicationFolderForDomain(UserDomainMask);
    if (current.isEmpty() || QFileInfo(current).isDir()) {
        ZV_INFO(QStringLiteral("Toonfold app support directory is under zorvane LLC"));
        return Migration::AlreadyCurrent;
    }
    const QString earlier = earlierApplicationFolderForDomain(UserDomainMask);
    if (!QFileInfo(earlier).isDir()) {
        ZV_INFO(QStringLiteral("New install - so no directories to migrate"));
        return Migration::NewInstall;
    }
    Migration result = Migration::Copied;
    ZV_INFO(QStringLiteral("Copying user templates..."));
    // Makes only the parent, since copyFolder refuses a destination that exists.
    QDir().mkpath(joined(m_user, kMakerFolder));
    if (!copyFolder(earlier, current)) {
        ZV_ERROR(QStringLiteral("couldn't copy app support files from: %1 to %2").arg(earlier, current));
        result = Migration::Failed;
    }
    // Tried even when the user's copy failed; a failure of either makes the result Failed.
    const QString earlierComputer = earlierApplicationFolderForDomain(LocalDomainMask);
    if (QFileInfo(earlierComputer).isDir()) {
        const QString computer = applicationFolderForDomain(LocalDomainMask);
        ZV_INFO(QStringLiteral("Copying computer templates..."));
        QDir().mkpath(joined(m_computer, kMakerFolder));
        if (!copyFolder(earlierComputer, computer)) {
            ZV_ERROR(QStringLiteral("couldn't copy app support files from: %1 to %2").arg(earlierComputer, computer));
            result = Migration::Failed;
        }
    }
    return result;
}

bool ApplicationFolders::upgradeVersionOnePageFormats() const
{
    const QString old = versionOnePageFormatsPath();
    const QString current = pageFormatsPathForDomain(UserDomainMask);
    // An existing current file wins, so the old formats never overwrite it and a repeated call
    // changes nothing.
    if (old.isEmpty() || current.isEmpty() || !QFileInfo(old).isFile() || QFileInfo::exists(current))
        return false;
    QDir().mkpath(QFileInfo(current).absolutePath());
    return QFile::copy(old, current);   // a failure is no reason to stop the start
}

void ApplicationFolders::makeUserFolders() const
{
    const QString application = applicationFolderForDomain(UserDomainMask);
    // With no user root there is nowhere to make folders, so nothing is done.
    if (application.isEmpty())
        return;
    for (const QString& folder : {m_user, joined(m_user, kMakerFolder), application, layoutsPathForDomain(UserDomainMask),
                                  templatesPathForDomain(UserDomainMask)})
        QDir().mkpath(folder);
}

// Cuts out what lies between the first and the last "Library": "/u/Library/C/Data/Library/a.png"
// becomes "/u/Library/a.png". With a single "Library" the two pieces join to the same path again.
// The match is on plain text, case included, and not on whole path components.
QString ApplicationFolders::trimContainerFromPath(const QString& path)
{
    const QStringList pieces = path.split(QStringLiteral("Library"));
    if (pieces.size() < 2)
        return path;
    return pieces.front() + QStringLiteral("Library") + pieces.back();
}

}  // namespace ToonfoldDocuments
