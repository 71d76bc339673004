#include <Platform/Core/SafeReplacement.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

constexpr int kNameAttempts = 64;

Error posixError(int code, const QString& path)
{
    return Error(NSPOSIXErrorDomain, code, {{NSFilePathErrorKey, path}});
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// ".<name>.<16 hex digits><tag>" beside the destination: hidden, and never a name the
// user chose.
QString siblingName(const QString& folder, const QString& name, const char* tag)
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return folder + QLatin1Char('/') + QLatin1Char('.') + name + QLatin1Char('.')
        + QString::number(random, 16).rightJustified(16, QLatin1Char('0')) + QLatin1String(tag);
}

int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

// Removes a file or a whole folder without following links.
void removeTree(const QString& path)
{
    const QByteArray name = encoded(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
        ::nftw(name.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    else
        ::unlink(name.constData());
}

bool syncPath(const char* path, bool folder)
{
    const int fd = ::open(path, (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
    ::close(fd);
    return synced;
}

thread_local bool t_syncFailed = false;
thread_local std::size_t t_freshLength = 0;
thread_local const QByteArray* t_lastCopy = nullptr;

// A file of the new version that is the very file (the same inode) of the same name in
// the copy being replaced, linked rather than written: its data is as durable as that
// copy's already, and syncing it again only writes its inode for the new link count
// (which dominated an unchanged save of a comic). The new version's folders are still
// synced, which makes its names durable. Writers never write into a linked file: they
// write a new file in its place.
bool isFileOfTheLastCopy(const char* path, const struct stat* info)
{
    if (!t_lastCopy || !info || !S_ISREG(info->st_mode) || info->st_nlink < 2)
        return false;
    const QByteArray last = *t_lastCopy + QByteArray(path + t_freshLength);
    struct stat lastInfo {};
    return ::lstat(last.constData(), &lastInfo) == 0 && lastInfo.st_dev == info->st_dev && lastInfo.st_ino == info->st_ino;
}

int syncEntry(const char* path, const struct stat* info, int type, struct FTW*)
{
    if (type == FTW_F && isFileOfTheLastCopy(path, info))
        return 0;
    if (type == FTW_F || type == FTW_DP) {
        if (!syncPath(path, type == FTW_DP))
            t_syncFailed = true;
    }
    return 0;
}

// Syncs every file and folder of the new version, deepest first; files that are those of
// the last copy (a folder at the destination) are already on disk.
bool syncTree(const QString& path, SafeReplacement::Kind kind, const QString& destination)
{
    const QByteArray name = encoded(path);
    if (kind == SafeReplacement::Kind::File)
        return syncPath(name.constData(), false);
    const QByteArray lastCopy = encoded(destination);
    struct stat lastInfo {};
    const bool hasLastCopy = ::lstat(lastCopy.constData(), &lastInfo) == 0 && S_ISDIR(lastInfo.st_mode);
    t_syncFailed = false;
    t_freshLength = std::size_t(name.size());
    t_lastCopy = hasLastCopy ? &lastCopy : nullptr;
    const int walked = ::nftw(name.constData(), syncEntry, 16, FTW_DEPTH | FTW_PHYS);
    t_lastCopy = nullptr;
    if (walked != 0)
        return false;
    return !t_syncFailed;
}

// The replaced copy's permissions carry over to the new one.
void keepPermissions(const QByteArray& from, const QByteArray& to)
{
    struct stat info {};
    if (::stat(from.constData(), &info) == 0)
        ::chmod(to.constData(), info.st_mode & 07777);
}

bool exists(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

}  // namespace

std::optional<SafeReplacement> SafeReplacement::begin(const QString& destination, Kind kind, Error* error)
{
    QFileInfo info(destination);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            info = QFileInfo(target);
    }
    const QString name = info.fileName();
    const QString folder = info.absolutePath();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        setError(error, posixError(EINVAL, destination));
        return std::nullopt;
    }

    int lastError = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && lastError == EEXIST; ++attempt) {
        const QString path = siblingName(folder, name, ".new");
        const QByteArray bytes = encoded(path);
        bool made = false;
        if (kind == Kind::Folder) {
            made = ::mkdir(bytes.constData(), 0777) == 0;
        } else {
            const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            made = fd >= 0;
            if (made)
                ::close(fd);
        }
        if (made)
            return SafeReplacement(folder + QLatin1Char('/') + name, path, kind);
        lastError = errno;
    }
    setError(error, posixError(lastError, destination));
    return std::nullopt;
}

SafeReplacement::SafeReplacement(QString destination, QString path, Kind kind)
    : m_destination(std::move(destination))
    , m_path(std::move(path))
    , m_kind(kind)
    , m_open(true)
{
}

SafeReplacement::SafeReplacement(SafeReplacement&& other) noexcept
    : m_destination(std::move(other.m_destination))
    , m_path(std::move(other.m_path))
    , m_kind(other.m_kind)
    , m_open(std::exchange(other.m_open, false))
{
}

SafeReplacement& SafeReplacement::operator=(SafeReplacement&& other) noexcept
{
    if (this != &other) {
        discard();
        m_destination = std::move(other.m_destination);
        m_path = std::move(other.m_path);
        m_kind = other.m_kind;
        m_open = std::exchange(other.m_open, false);
    }
    return *this;
}

SafeReplacement::~SafeReplacement()
{
    discard();
}

void SafeReplacement::discard()
{
    if (!m_open)
        return;
    m_open = false;
    removeTree(m_path);
}

bool SafeReplacement::commit(Error* error)
{
    if (!m_open) {
        setError(error, posixError(EINVAL, m_destination));
        return false;
    }
    const QByteArray fresh = encoded(m_path);
    const QByteArray destination = encoded(m_destination);
    const QByteArray folder = encoded(QFileInfo(m_destination).absolutePath());
    const auto fail = [&](int code) {
        discard();
        setError(error, posixError(code, m_destination));
        return false;
    };

    if (!syncTree(m_path, m_kind, m_destination))
        return fail(errno ? errno : EIO);

    if (!exists(destination)) {
        // Nothing to keep: the new version takes the name, unless something took it
        // meanwhile, in which case the two are exchanged below.
        if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0) {
            m_open = false;
            syncPath(folder.constData(), true);
            return true;
        }
        if (errno == EINVAL || errno == ENOSYS) {
            if (::rename(fresh.constData(), destination.constData()) == 0) {
                m_open = false;
                syncPath(folder.constData(), true);
                return true;
            }
        }
        if (errno != EEXIST)
            return fail(errno);
    }

    keepPermissions(destination, fresh);
    if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, destination.constData(), RENAME_EXCHANGE) == 0) {
        // The old copy now has the sibling's name.
        syncPath(folder.constData(), true);
        discard();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return fail(errno);

    // No exchange on this file system: the old copy moves aside, the new one takes its
    // place, and the old one comes back if that fails.
    QString aside;
    QByteArray asideBytes;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        aside = siblingName(QFileInfo(m_destination).absolutePath(), QFileInfo(m_destination).fileName(), ".old");
        asideBytes = encoded(aside);
        if (!exists(asideBytes))
            break;
    }
    if (::rename(destination.constData(), asideBytes.constData()) != 0)
        return fail(errno);
    if (::rename(fresh.constData(), destination.constData()) != 0) {
        const int code = errno;
        ::rename(asideBytes.constData(), destination.constData());
        return fail(code);
    }
    m_open = false;
    syncPath(folder.constData(), true);
    removeTree(aside);
    return true;
}

}  // namespace platform
