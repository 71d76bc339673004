/*
 * Sets up one per-application folder and deletes what was registered for deletion in it. A path
 * given to addDocumentTempPathForCleanup goes into a list in memory and, when it lies directly in
 * the folder, its name also goes into a list on disk. removeDocumentTempPaths later walks the
 * first list and takes the names of removed entries out of the second. The disk list is read again
 * for each change instead of being cached. Naming an entry does not create the folder, so
 * tempFolder must have succeeded before the list can be written.
 */
#include <ZVFoundation/Services/ZVWorkingFolder.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// Returns a reference to the one slot, so that shared() can fill it and setShared() can replace
// it.
std::shared_ptr<ZVWorkingFolder>& sharedFolder()
{
    static std::shared_ptr<ZVWorkingFolder> folder;
    return folder;
}

// Works on the text of the path and does not resolve symbolic links: "/a/b/../c" becomes "/a/c". A
// relative path is taken from the current directory.
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'));
}

// A name the list can hold: one line. Another name is not listed, so it is kept after a
// crash rather than taken for something else.
bool isListableName(const QString& name)
{
    return isPlainName(name) && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

}  // namespace

ZVWorkingFolder::ZVWorkingFolder(QString root, QString identifier) : m_root(std::move(root)), m_identifier(std::move(identifier)) {}

std::shared_ptr<ZVWorkingFolder> ZVWorkingFolder::shared()
{
    std::shared_ptr<ZVWorkingFolder>& folder = sharedFolder();
    // An empty slot is filled on demand, so setShared(nullptr) makes the next call build the
    // default folder again.
    if (!folder)
        folder = std::make_shared<ZVWorkingFolder>(
            userStateFolder(), platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::CFBundleIdentifierKey).toString());
    return folder;
}

void ZVWorkingFolder::setShared(std::shared_ptr<ZVWorkingFolder> folder)
{
    sharedFolder() = std::move(folder);
}

QString ZVWorkingFolder::userStateFolder()
{
    // The base-directory rules: a relative value is invalid and is ignored.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.isEmpty() && QDir::isAbsolutePath(state))
        return QDir::cleanPath(state);
    return QDir::home().filePath(QStringLiteral(".local/state"));
}

bool ZVWorkingFolder::isUsableIdentifier(const QString& identifier)
{
    return isPlainName(identifier) && identifier.trimmed() == identifier;
}

bool ZVWorkingFolder::createDirectoryAndLogError(const QString& path, unsigned mode)
{
    errno = 0;
    if (::mkdir(QFile::encodeName(path).constData(), mode_t(mode)) == 0)
        return true;
    // Saved at once, because building and logging the message may change errno before the caller
    // reads it.
    const int reason = errno;
    // EEXIST says only that the name is taken, perhaps by a plain file, so tempFolder checks
    // isDir() afterwards.
    if (reason != EEXIST)
        ZV_ERROR(QStringLiteral("unable to create directory %1: %2 (%3)").arg(path).arg(reason).arg(QString::fromLocal8Bit(std::strerror(reason))));
    errno = reason;
    return false;
}

QString ZVWorkingFolder::tempFolder()
{
    // Once set up, the folder is not checked on disk again; m_folder is filled only after full
    // success.
    if (!m_folder.isEmpty())
        return m_folder;
    if (!isUsableIdentifier(m_identifier) || m_root.isEmpty()) {
        // The root itself would be the working folder, and its contents deleted as ours.
        ZV_ERROR(QStringLiteral("no app temp storage: the application has no usable identifier ('%1')").arg(m_identifier));
        errno = EINVAL;
        return QString();
    }
    const QString path = QDir(m_root).filePath(m_identifier);
    ZV_INFO(QStringLiteral("app temp storage path: %1").arg(path));
    // The state folder may not exist yet on a fresh system; its parents are the user's.
    errno = 0;
    // A failure here does not end the call: the checks at the end find the folder missing and
    // return null.
    if (!QFileInfo(m_root).isDir() && !QDir().mkpath(m_root))
        ZV_ERROR(QStringLiteral("unable to create directory %1").arg(m_root));
    // Unsaved work of the user: private to them.
    if (!QFileInfo(path).isDir())
        createDirectoryAndLogError(path, 0700);
    const QString images = QDir(path).filePath(ZVImageCacheFolderName);
    // Tried only when the parent exists, so that a failed parent is not followed by a second,
    // misleading error.
    if (QFileInfo(path).isDir() && !QFileInfo(images).isDir())
        createDirectoryAndLogError(images, 0700);
    if (!QFileInfo(path).isDir() || !QFileInfo(images).isDir()) {
        const int reason = errno;
        ZV_ERROR(QStringLiteral("couldn't fully setup app temp storage at path: %1").arg(path));
        // The caller reads errno beside a null result, so it must not be left at 0.
        errno = reason ? reason : ENOTDIR;
        return QString();
    }
    m_folder = path;
    return m_folder;
}

QString ZVWorkingFolder::listPath() const
{
    // Built from the root and identifier, not from m_folder, so the list can be read before
    // tempFolder has run.
    return QDir(QDir(m_root).filePath(m_identifier)).filePath(ZVWorkingStorageListName);
}

bool ZVWorkingFolder::isEntry(const QString& path) const
{
    if (!isUsableIdentifier(m_identifier) || m_root.isEmpty() || path.isEmpty())
        return false;
    // Only direct children count. With the folder "/s/app", "/s/app/doc" is an entry, but
    // "/s/app/doc/x" and "/s/app" itself are not. The item need not exist, so the test still works
    // after a deletion.
    const QFileInfo info(cleanAbsolute(path));
    return isListableName(info.fileName()) && info.fileName() != ZVWorkingStorageListName
           && info.absolutePath() == cleanAbsolute(QDir(m_root).filePath(m_identifier));
}

QStringList ZVWorkingFolder::entriesMade() const
{
    if (!isUsableIdentifier(m_identifier))
        return {};
    QFile file(listPath());
    // A missing or unreadable list counts as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // One plain name per line, as it stands: names may begin or end with blanks.
        const QString name = QString::fromUtf8(line);
        // Drops the empty piece after the final line feed, and lines such as "../x" that would
        // lead out of the folder.
        if (isListableName(name) && name != ZVWorkingStorageListName)
            names.append(name);
    }
    names.removeDuplicates();
    return names;
}

void ZVWorkingFolder::writeEntries(const QStringList& names) const
{
    if (names.isEmpty()) {
        QFile::remove(listPath());
        return;
    }
    // QSaveFile replaces the old list only on commit(), so a failed write leaves the former list
    // whole. The failure is logged but not passed on.
    QSaveFile file(listPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(names.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !file.commit())
        ZV_ERROR(QStringLiteral("Unable to write the working storage list in '%1'").arg(QFileInfo(listPath()).absolutePath()));
}

void ZVWorkingFolder::noteEntryMade(const QString& path)
{
    if (!isEntry(path))
        return;
    QStringList names = entriesMade();
    const QString name = QFileInfo(path).fileName();
    if (names.contains(name))
        return;
    names.append(name);
    writeEntries(names);
}

void ZVWorkingFolder::addDocumentTempPathForCleanup(const QString& path)
{
    // Paths are compared as written, so two spellings of one path are both kept; the later one
    // finds nothing to delete and is no failure.
    if (path.isEmpty() || m_cleanupPaths.contains(path))
        return;
    ZV_INFO(QStringLiteral("adding document temp storage path: %1").arg(path));
    m_cleanupPaths.append(path);
    noteEntryMade(path);
}

int ZVWorkingFolder::removeDocumentTempPaths(const CleanupFailureReporter& report)
{
    if (m_cleanupPaths.isEmpty()) {
        ZV_INFO(QStringLiteral("no document temp storage to clean up"));
        return 0;
    }
    const QString folder = isUsableIdentifier(m_identifier) && !m_root.isEmpty() ? cleanAbsolute(QDir(m_root).filePath(m_identifier))
                                                                                : QString();
    QStringList made = entriesMade();
    // Names only leave this list during the loop, so a changed size is enough to show that it must
    // be written.
    const qsizetype madeBefore = made.size();
    int failures = 0;
    // The list may grow while the reports run (an alert's event loop): read it afresh.
    for (qsizetype i = 0; i < m_cleanupPaths.size(); ++i) {
        // A copy, because a path added during a report may move the list's storage.
        const QString path = m_cleanupPaths.at(i);
        const QFileInfo info(path);
        QString reason;
        const QString candidate = cleanAbsolute(path);
        // With the folder "/s/app", both "/s/app" and "/s" are refused, while "/s/ap" is not,
        // thanks to the added slash. "/" needs its own test, since "//" would match no prefix.
        const bool holdsFolder = !folder.isEmpty() && (folder == candidate || folder.startsWith(candidate + QLatin1Char('/')) || candidate == QLatin1String("/"));
        if (info.isRelative() || holdsFolder) {
            reason = QStringLiteral("the path is not working storage of a document");
        } else if (info.exists() || info.isSymLink()) {
            // exists() follows links and is false for a dangling one, hence the extra isSymLink()
            // test above. A link to a directory is removed as a link, leaving its target's
            // contents alone.
            const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
            if (!removed || QFileInfo::exists(path))
                reason = QStringLiteral("the item could not be removed");
        }
        if (!reason.isEmpty()) {
            ++failures;
            ZV_ERROR(QStringLiteral("Unable to remove item at path: %1 error: %2").arg(path, reason));
            if (report)
                report(path, reason);
            // The name stays in the disk list, so a later run can still tell that the entry is
            // ours.
            continue;
        }
        // A path that was already gone arrives here too, and its name is dropped like that of a
        // removed one.
        ZV_INFO(QStringLiteral("removed temp storage: %1").arg(path));
        if (isEntry(path))
            made.removeAll(info.fileName());
    }
    if (made.size() != madeBefore)
        writeEntries(made);
    m_cleanupPaths.clear();
    return failures;
}
