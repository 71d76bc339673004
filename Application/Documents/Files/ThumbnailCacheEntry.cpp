/*
 * Writes a file's icon into the desktop's thumbnail cache as two PNGs, whose name is the MD5 of
 * the file's URI. writeEntriesForFile drives the rest: it reads the file's state, takes or makes a
 * bare PNG for each size, inserts the text chunks that tie it to the file, and renames the result
 * into place. Scaling and compression are the costly part, so the bare PNGs live in an EncodedIcon
 * that a caller can pass again for the same icon. The file must already be in its final state,
 * since its time and size are recorded.
 */
#include <Application/Documents/Files/ThumbnailCacheEntry.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <zlib.h>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ToonfoldDocuments {

namespace {

struct Size {
    const char* folder;
    int pixels;
};
// The first row is tied to the extraLarge slot of EncodedIcon and any other row to the large slot,
// so a third size would be served the picture of the second.
constexpr Size kSizes[] = {{"x-large", 512}, {"large", 256}};
// Qt's PNG quality: 90 is zlib level 1.
constexpr int kPNGQuality = 90;

// Makes each missing folder of the path below `root` (and `root`) with mode 0700.
bool makePrivateFolders(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    struct stat info {};
    // An existing folder is accepted with the mode it has, and stat follows links, so a link to a
    // folder will do.
    if (::stat(bytes.constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Parents are made first: with only "/a" present, "/a/b/c" makes "/a/b" and then "/a/b/c". The
    // root is its own parent, which ends the recursion.
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && !makePrivateFolders(parent))
        return false;
    // EEXIST means another process made the folder after the check above, which serves as well.
    return ::mkdir(bytes.constData(), 0700) == 0 || errno == EEXIST;
}

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out;
    // The length counts the data alone, highest byte first: 300 is written as 00 00 01 2C. The
    // checksum covers type and data but not the length; a PNG reader rejects a chunk where this
    // differs.
    const quint32 length = quint32(data.size());
    out.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    out.append(type).append(data);
    uLong crc = ::crc32(0, nullptr, 0);
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(type.constData()), uInt(type.size()));
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return out;
}

// Writes the bytes into a private temporary file beside the destination and renames it
// over the destination.
bool writeAtomically(const QString& destination, const QByteArray& bytes)
{
    // The temporary file shares the destination's folder because rename replaces a file in one
    // step only within a file system. mkstemp fills in the X's in place, so `pattern` afterwards
    // holds the real name.
    QByteArray pattern = QFile::encodeName(destination + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(pattern.data());   // mode 0600
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        // One write may take only part of the bytes, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool complete = written == bytes.size();
    // close can report a delayed write error, so its result counts too. On failure the temporary
    // file is removed and an existing entry stays as it was.
    const bool closed = ::close(fd) == 0;
    if (!complete || !closed || ::rename(pattern.constData(), QFile::encodeName(destination).constData()) != 0) {
        ::unlink(pattern.constData());
        return false;
    }
    return true;
}

}  // namespace

QString ThumbnailCacheEntry::thumbnailsFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored, as it would point to a different folder for each
    // working directory.
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::home().filePath(QStringLiteral(".cache"));
    return QDir(cache).filePath(QStringLiteral("thumbnails"));
}

QByteArray ThumbnailCacheEntry::URIForFile(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

QString ThumbnailCacheEntry::fileNameForURI(const QByteArray& uri)
{
    // MD5 serves as a naming scheme here: other programs derive the same 32 hex digits from the
    // same URI, so these must be the very bytes stored as Thumb::URI.
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

QByteArray ThumbnailCacheEntry::PNGWithTextChunks(const QImage& image, const QList<std::pair<QByteArray, QByteArray>>& texts)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: zlib's default level made the two entries a third of an archive
    // save of 50 pages; the cache is the desktop's, and a third larger files cost it less.
    if (!image.save(&buffer, "PNG", kPNGQuality))
        return QByteArray();
    return withTextChunks(std::move(png), texts);
}

QByteArray ThumbnailCacheEntry::withTextChunks(QByteArray png, const QList<std::pair<QByteArray, QByteArray>>& texts)
{
    // The signature (8 bytes) and the header chunk (25 bytes) come first; the texts go
    // right after the header, as tEXt chunks (Latin-1 keys and values, the URI percent-
    // encoded), where every reader of the cache looks.
    constexpr qsizetype headerEnd = 8 + 25;
    // Offset 12 follows the signature and the 4-byte length, where the header's type stands. An
    // empty PNG from a failed encoding also ends here and gives an empty result.
    if (png.size() < headerEnd || png.mid(12, 4) != "IHDR")
        return QByteArray();
    QByteArray chunks;
    for (const auto& [key, value] : texts)
        chunks.append(chunk("tEXt", key + '\0' + value));
    // `png` is the function's own copy, so a bare PNG passed in stays free of texts and can serve
    // another file.
    png.insert(headerEnd, chunks);
    return png;
}

bool ThumbnailCacheEntry::writeEntriesForFile(const QString& path, const QString& mimeType, const QImage& icon,
                                              EncodedIcon* encoded)
{
    struct stat info {};
    if (icon.isNull() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const QByteArray uri = URIForFile(path);
    // The recorded modification time lets a reader of the cache tell that the file has changed
    // since and the entry is stale.
    const QList<std::pair<QByteArray, QByteArray>> texts = {
        {"Thumb::URI", uri},
        {"Thumb::MTime", QByteArray::number(qlonglong(info.st_mtim.tv_sec))},
        {"Thumb::Size", QByteArray::number(qlonglong(info.st_size))},
        {"Thumb::Mimetype", mimeType.toLatin1()},
    };
    const QString name = fileNameForURI(uri);
    EncodedIcon own;
    if (!encoded)
        encoded = &own;
    // The cache key identifies the image's contents, so another icon discards both stored PNGs and
    // the same one keeps them.
    if (encoded->iconKey != icon.cacheKey())
        *encoded = EncodedIcon{icon.cacheKey(), {}, {}};
    bool ok = true;
    // The sizes are independent: a failure in one is logged and makes the result false, but the
    // other is still written.
    for (const Size& size : kSizes) {
        const QString folder = QDir(thumbnailsFolder()).filePath(QLatin1String(size.folder));
        if (!makePrivateFolders(folder)) {
            ZV_WARN(QStringLiteral("couldn't make the thumbnail folder: %1").arg(folder));
            ok = false;
            continue;
        }
        QByteArray* bare = size.pixels == kSizes[0].pixels ? &encoded->extraLarge : &encoded->large;
        if (bare->isEmpty()) {
            // The aspect ratio is kept and small icons are enlarged: 100 x 50 becomes 512 x 256
            // and 256 x 128.
            const QImage scaled = icon.width() == size.pixels && icon.height() == size.pixels
                                      ? icon
                                      : icon.scaled(size.pixels, size.pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            *bare = PNGWithTextChunks(scaled.convertToFormat(QImage::Format_ARGB32), {});
        }
        const QByteArray png = withTextChunks(*bare, texts);
        if (png.isEmpty() || !writeAtomically(QDir(folder).filePath(name), png)) {
            ZV_WARN(QStringLiteral("couldn't write the thumbnail of %1 into %2").arg(path, folder));
            ok = false;
        }
    }
    return ok;
}

}  // namespace ToonfoldDocuments
