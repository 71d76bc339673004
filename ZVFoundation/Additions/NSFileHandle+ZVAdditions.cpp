/*
 * Creates temporary files with mkstemps, which picks the free name and creates the file in one
 * step, and wraps the descriptor in a QFile for the caller. The nameless variant goes through the
 * named one, and text is then written to the handle as UTF-8.
 */
#include <ZVFoundation/Additions/NSFileHandle+ZVAdditions.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace ZVAdditions {

std::unique_ptr<QFile> temporaryFileHandleWithName(const QString& name, const QString& extension, QString* generatedFileName)
{
    if (name.contains(u'/') || extension.contains(u'/')) {
        ZV_ERROR(QStringLiteral("refusing a temporary file name with a folder in it: %1").arg(name + extension));
        return nullptr;
    }
    // The suffix length passed below counts encoded bytes, dot included: "png" gives ".png", so 4,
    // and the six X before it are what gets replaced.
    const QByteArray suffix = extension.isEmpty() ? QByteArray() : QFile::encodeName(u'.' + extension);
    QByteArray path = QFile::encodeName(QDir(QDir::tempPath()).filePath(name + QStringLiteral("XXXXXX"))) + suffix;
    const int fd = mkstemps(path.data(), int(suffix.size()));
    if (fd < 0) {
        const int error = errno;
        ZV_ERROR(QStringLiteral("unable to create temporary file %1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(error))));
        return nullptr;
    }
    ZV_DEBUG(QStringLiteral("created temp file %1").arg(QString::fromLocal8Bit(path)));
    // A file opened on a descriptor has no name of its own: the caller gets it apart.
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    if (generatedFileName)
        *generatedFileName = QFile::decodeName(path);
    return file;
}

std::unique_ptr<QFile> temporaryFileHandle()
{
    return temporaryFileHandleWithName(QString(), QString(), nullptr);
}

bool writeString(QFile& file, const QString& string)
{
    // Sizes compare in bytes, not characters: "é" is one character but two bytes.
    const QByteArray bytes = string.toUtf8();
    return file.write(bytes) == bytes.size();
}

}  // namespace ZVAdditions
