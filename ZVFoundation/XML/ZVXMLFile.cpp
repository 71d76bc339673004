#include <ZVFoundation/XML/ZVXMLFile.h>

#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVGzipMemberCache.h>
#include <ZVFoundation/XML/detail/GzipMember.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

bool fail(platform::Error* error, qint32 code, const QString& path, int systemError, const QString& message = QString())
{
    errno = systemError;
    platform::setError(error, ZVFileIOError::fileIOError(code, path, message));
    return false;
}

bool startsWithGzipMagic(const QByteArray& data, qsizetype at)
{
    return data.size() - at >= 2 && quint8(data[at]) == 0x1f && quint8(data[at + 1]) == 0x8b;
}

// Inflates every gzip member of `raw` (gzip itself writes several when appending);
// bytes after the last member that start no new member are ignored, as gzip's own
// reader does. False for a damaged or truncated stream and for output beyond the cap.
bool inflateGzip(const QByteArray& raw, qint64 maximumSize, QByteArray* text, QString* problem)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) {
        *problem = QStringLiteral("zlib could not start");
        return false;
    }
    QByteArray out;
    char buffer[ChunkSize];
    qsizetype position = 0;
    bool ok = true;
    while (ok) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData() + position));
        zs.avail_in = uInt(raw.size() - position);
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = uInt(sizeof buffer);
            status = inflate(&zs, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                *problem = status == Z_BUF_ERROR ? QStringLiteral("the compressed stream ends early")
                                                 : QStringLiteral("the compressed stream is damaged");
                ok = false;
                break;
            }
            const qint64 produced = qint64(sizeof buffer) - zs.avail_out;
            if (out.size() + produced > maximumSize) {
                *problem = QStringLiteral("the text is longer than %1 bytes").arg(maximumSize);
                ok = false;
                break;
            }
            out.append(buffer, produced);
        }
        if (!ok)
            break;
        position = raw.size() - zs.avail_in;
        if (!startsWithGzipMagic(raw, position))
            break;
        inflateReset(&zs);
    }
    inflateEnd(&zs);
    if (ok)
        *text = std::move(out);
    return ok;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qint64>(left, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Writes and closes; false (with errno set) when any step fails.
bool writeAndClose(int fd, QByteArrayView bytes, bool sync)
{
    bool ok = writeAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    const int savedError = errno;
    if (::close(fd) != 0 && ok)
        return false;
    errno = savedError;
    return ok;
}

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Puts the finished temporary file in place of the destination and keeps the previous
// destination as the backup. The destination is never missing: the backup is made
// as a second link to it, and the rename replaces the name in one step.
bool replaceWithBackup(const QByteArray& destination, const QByteArray& temporary, const QByteArray& backup)
{
    struct stat st;
    if (::lstat(destination.constData(), &st) == 0) {
        if (::unlink(backup.constData()) != 0 && errno != ENOENT)
            return false;
        if (::link(destination.constData(), backup.constData()) != 0) {
            // A file system without hard links: copy the previous file instead.
            if (!QFile::copy(QFile::decodeName(destination), QFile::decodeName(backup)))
                return false;
        }
    }
    return ::rename(temporary.constData(), destination.constData()) == 0;
}

}  // namespace

bool ZVXMLFile::isCompressedPath(const QString& path)
{
    // The backup an atomic write keeps of a compressed file is compressed too.
    return path.endsWith(QLatin1String("gz")) || path.endsWith(QLatin1String("gz~"));
}

bool ZVXMLFile::read(const QString& path, QByteArray* text, platform::Error* error, qint64 maximumSize)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, ZVFileIODamagedData, path, errno);
    // A compressed file is never larger than the text it holds, so the same cap bounds
    // what is read before inflating. Read in chunks: the file may be a pipe or device.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > maximumSize) {
        ::close(fd);
        return fail(error, ZVFileIODamagedData, path, EFBIG);
    }
    QByteArray raw;
    char buffer[ChunkSize];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || raw.size() + n > maximumSize) {
            const int systemError = n < 0 ? errno : EFBIG;
            ::close(fd);
            return fail(error, ZVFileIODamagedData, path, systemError);
        }
        if (n == 0)
            break;
        raw.append(buffer, n);
    }
    ::close(fd);
    if (isCompressedPath(path) && startsWithGzipMagic(raw, 0)) {
        // The common case, whole members and nothing after them, at once; anything else
        // through the streaming reader, with its reasons.
        if (ZVFoundation::inflateGzipMembers(raw, maximumSize, text))
            return true;
        QString problem;
        if (!inflateGzip(raw, maximumSize, text, &problem))
            return fail(error, ZVFileIODamagedData, path, 0, problem);
        return true;
    }
    *text = std::move(raw);
    return true;
}

bool ZVXMLFile::write(const QString& path, QByteArrayView text, bool atomically, platform::Error* error,
                      ZVGzipMemberCache* members)
{
    const QByteArray compressed =
        !isCompressedPath(path) ? QByteArray() : members ? members->compress(text) : ZVFoundation::deflateGzipMember(text);
    if (isCompressedPath(path) && compressed.isNull())
        return fail(error, ZVFileIOErrorWriteData, path, ENOMEM, QStringLiteral("the compressor could not start"));
    const QByteArrayView bytes = isCompressedPath(path) ? QByteArrayView(compressed) : text;
    const QByteArray destination = QFile::encodeName(path);

    if (!atomically) {
        const int fd = ::open(destination.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || !writeAndClose(fd, bytes, false))
            return fail(error, ZVFileIOErrorWriteData, path, errno);
        return true;
    }

    // The new file is made beside the destination, so that renaming it over the
    // destination is one step on one file system. Its name is new (created
    // exclusively), never a guess at a free one.
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString suffix = info.suffix();
    const QString temporaryName = QDir(folder).filePath(QStringLiteral(".") + ZVAdditions::stringWithUUID()
                                                        + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
    const QByteArray temporary = QFile::encodeName(temporaryName);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(error, ZVFileIOErrorWriteData, path, errno);
    if (!writeAndClose(fd, bytes, true)) {
        const int savedError = errno;
        ::unlink(temporary.constData());
        return fail(error, ZVFileIOErrorWriteData, path, savedError);
    }
    const QByteArray backup = QFile::encodeName(QDir(folder).filePath(info.fileName() + QStringLiteral("~")));
    if (!replaceWithBackup(destination, temporary, backup)) {
        const int savedError = errno;
        ZV_ERROR(QStringLiteral("Failed to replace item: %1 with item: %2. Error: %3")
                     .arg(path, temporaryName, QString::fromLocal8Bit(std::strerror(savedError))));
        ::unlink(temporary.constData());
        return fail(error, ZVFileIOErrorMoveItem, path, savedError);
    }
    syncFolder(QFile::encodeName(folder));
    return true;
}
