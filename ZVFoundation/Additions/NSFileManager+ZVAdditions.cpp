#include <ZVFoundation/Additions/NSFileManager+ZVAdditions.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZVAdditions {

namespace {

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
        if (errno != EEXIST) {
            ZV_ERROR(QStringLiteral("unable to create %1: %2").arg(candidate, QString::fromLocal8Bit(std::strerror(errno))));
            return QString();
        }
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
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return QDir(platform::Bundle::mainBundle().resourcePath()).filePath(path);
}

}  // namespace ZVAdditions
