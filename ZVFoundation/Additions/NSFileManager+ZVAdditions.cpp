/*
 * Gives out fresh file names, tests and rewrites paths, and writes or copies files so that a
 * reader sees either the old content or the complete new one. The write and the copies go through
 * replaceUnsynced, which takes the step that fills the file as a function and does the rest:
 * temporary name, permissions, rename and clean-up. Failures travel upwards from the low-level
 * helpers in errno, so it is saved before calls that could change it. Unique names rely on
 * exclusive creation instead of a check beforehand.
 */
#include <ZVFoundation/Additions/NSFileManager+ZVAdditions.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZVAdditions {

namespace {

QString systemReason(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Loops because write may take only part of the bytes; each call asks for at most 1 GiB. A signal
// interruption is retried, other errors return false with errno untouched, and zero bytes left
// succeeds at once.
bool writeAllTo(int fd, const char* p, qint64 left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qint64>(left, qint64(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Copies the rest of `in` into `out`: in the kernel where it can, else through a buffer.
bool copyAllTo(int in, int out)
{
    for (;;) {
        // Null offsets make the kernel use and advance both descriptors' own positions, so the
        // buffer loop below can carry on exactly where this one stopped.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These errors are taken to mean that the kernel cannot copy between these two files, so
        // the buffer loop tries; others, such as a full disk, end the copy.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return false;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAllTo(out, buffer, n))
            return false;
    }
}

// A new file beside `path`, written by `fill` and renamed over `path`.
template <class Fill>
bool replaceUnsynced(const QString& path, QString* reason, const Fill& fill)
{
    const QByteArray destination = QFile::encodeName(path);
    QByteArray temporary = destination;
    // "/a/b.png" becomes "/a/.b.png.XXXXXX": staying in the same folder keeps the rename within
    // one file system, where it is atomic. Without a slash lastIndexOf gives -1 and the dot goes
    // to the front.
    const qsizetype slash = temporary.lastIndexOf('/');
    temporary.insert(slash + 1, '.');
    temporary += ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    // mkstemp makes the file private; the finished file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644; fill runs only once the mode is set.
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && fill(fd);
    int savedError = errno;
    // Closing can still report a failed write, but an earlier error is kept as the reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedError = errno;
    }
    if (ok && ::rename(temporary.constData(), destination.constData()) != 0) {
        ok = false;
        savedError = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        if (reason)
            *reason = systemReason(savedError);
        errno = savedError;
    }
    return ok;
}

// Creates the item only when nothing is there; errno says why not.
bool createExclusively(const QString& path, bool asFolder)
{
    const QByteArray name = QFile::encodeName(path);
    if (asFolder)
        return ::mkdir(name.constData(), 0777) == 0;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString withExtension(const QString& path, const QString& extension)
{
    return extension.isEmpty() ? path : path + u'.' + extension;
}

// `path` lies inside `folder` (not the folder itself).
bool isInside(const QString& path, const QString& folder)
{
    // The added slash keeps "/data/res2" from counting as inside "/data/res".
    return !folder.isEmpty() && path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

}  // namespace

QString uniqueFileInDirectory(const QString& folder, const QString& prefix, const QString& extension, bool asFolder,
                              int firstNumber)
{
    if (prefix.contains(u'/') || extension.contains(u'/')) {
        ZV_ERROR(QStringLiteral("refusing a file name with a folder in it: %1").arg(prefix + u'.' + extension));
        return QString();
    }
    const QString base = QDir(folder).filePath(prefix);
    QString candidate = withExtension(base, extension);
    for (int counter = firstNumber;; ++counter) {
        if (createExclusively(candidate, asFolder))
            break;
        // Only a taken name leads to the next number; another error would likely repeat for each
        // one and the loop would not end.
        if (errno != EEXIST) {
            ZV_ERROR(QStringLiteral("unable to create %1: %2").arg(candidate, QString::fromLocal8Bit(std::strerror(errno))));
            return QString();
        }
        // "Page" with "png" gives "Page.png", then "Page 2.png", "Page 3.png".
        candidate = withExtension(QStringLiteral("%1 %2").arg(base).arg(counter), extension);
    }
    ZV_INFO(QStringLiteral("Unique file name : %1").arg(candidate));
    return candidate;
}

QString pathResolved(const QString&, bool)
{
    return QString();
}

QString resolveAliasPath(const QString& path)
{
    return path;
}

QString resolveAliasPath(const QString& path, bool)
{
    return path;
}

bool isAliasPath(const QString&)
{
    return false;
}

bool pathIsType(const QString& path, const platform::ValueList& types)
{
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone needs its own test.
    if (!info.exists() && !info.isSymLink())
        return false;
    // There are no type codes here; only the extension can match.
    constexpr std::uint32_t typeCode = 0;
    const QString extension = info.suffix();
    if ((extension.isEmpty() && typeCode == 0) || types.isEmpty())
        return false;
    for (const platform::Value& type : types) {
        if (type.isString() ? type.toString() == extension : std::uint32_t(type.toUInt64()) == typeCode)
            return true;
    }
    return false;
}

QString convertToRelativePath(const QString& path)
{
    // Resources come first, so a resource folder that lies inside the home folder yields a bare
    // path and not a "~/" one.
    const QString resources = platform::Bundle::mainBundle().resourcePath();
    if (isInside(path, resources))
        return path.mid(resources.size() + (resources.endsWith(u'/') ? 0 : 1));
    const QString home = QDir::homePath();
    if (isInside(path, home))
        return QStringLiteral("~/") + path.mid(home.size() + 1);
    return path;
}

QString convertFromRelativePath(const QString& path)
{
    if (path.startsWith(u'/'))
        return path;
    if (path == u"~")
        return QDir::homePath();
    // mid(1) drops only the tilde: "~/a.png" becomes the home folder plus "/a.png".
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return QDir(platform::Bundle::mainBundle().resourcePath()).filePath(path);
}

bool writeFileUnsynced(const QString& path, QByteArrayView data, QString* reason)
{
    return replaceUnsynced(path, reason, [&](int fd) { return writeAllTo(fd, data.constData(), data.size()); });
}

bool copyFileUnsynced(int sourceFD, const QString& destination, QString* reason)
{
    return replaceUnsynced(destination, reason, [&](int fd) { return copyAllTo(sourceFD, fd); });
}

bool copyFileUnsynced(const QString& source, const QString& destination, QString* reason)
{
    // Without waiting for a writer: a FIFO or device under a file's name is no file to copy.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    struct stat st;
    // Asked of the open descriptor, so the file checked is the very one copied.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        if (reason)
            *reason = QStringLiteral("not a plain file");
        errno = EINVAL;
        return false;
    }
    const bool ok = copyFileUnsynced(in, destination, reason);
    // close may change errno, which the caller reads after a failure.
    const int savedError = errno;
    ::close(in);
    errno = savedError;
    return ok;
}

}  // namespace ZVAdditions
