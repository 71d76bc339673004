// Finding the comic and the information list inside a package and reading the comic.
// The package itself (its folders, pictures and script) is the document's business.

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/PropertyListSerialization.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Each base name stands for two files: _validIndexXMLForBasePath tries it with ".gz" appended and
// then as it is, so "index.xml" also covers "index.xml.gz".
const QString IndexName = QStringLiteral("index.xml");
const QString CompressedSuffix = QStringLiteral(".gz");
const QString BackupSuffix = QStringLiteral("~");
const QString LetterIndexName = QStringLiteral("index-trad.xml");
const QString ISOIndexName = QStringLiteral("index-iso.xml");
const QString InfoPListName = QStringLiteral("Info.plist");
const QString OlderInfoPListName = QStringLiteral("info.plist");

// A shorter index was cut off while it was written.
constexpr qint64 MinimumIndexSize = 1025;

QString inPackage(const QString& package, const QString& name)
{
    return QDir(package).filePath(name);
}

// Whether the file at the path is a usable index; one that exists but is not (a folder,
// too short, a size that cannot be read) is logged.
bool isUsableIndexFile(const QString& path)
{
    // stat follows symbolic links, so a linked index is judged by the file it points to.
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0) {
        // Nothing at this path is an ordinary outcome while several candidate names are tried, so
        // it is not logged.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        // It is there, but its size cannot be read.
        ZV_ERROR(QStringLiteral("file is truncated - length: %1").arg(0));
        return false;
    }
    // The size is the one on disk, so for a ".gz" file the compressed bytes count: 1025 bytes pass
    // and 1024 do not.
    if (!S_ISDIR(st.st_mode) && st.st_size >= MinimumIndexSize)
        return true;
    ZV_ERROR(QStringLiteral("file is truncated - length: %1").arg(quint64(st.st_size)));
    return false;
}

// The result is always false. errno holds systemError when fileIOError runs; passing 0 clears a
// value left by an earlier call, such as a stat that found nothing.
bool fail(platform::Error* error, qint32 code, const QString& path, int systemError, const QString& message)
{
    errno = systemError;
    platform::setError(error, ZVFileIOError::fileIOError(code, path, message));
    return false;
}

}  // namespace

// When both forms are usable the compressed one wins, whichever is newer. A null string means
// neither is usable, and callers test for it with isNull.
QString Dodud::_validIndexXMLForBasePath(const QString& path)
{
    const QString compressed = path + CompressedSuffix;
    if (isUsableIndexFile(compressed))
        return compressed;
    if (isUsableIndexFile(path))
        return path;
    return QString();
}

// Tries the current index, the backups, the index for the preferred paper format and then the
// other format's, and returns the first usable path or a null string. With an "index.xml.gz" of
// 600 bytes and an "index.xml~" of 5000, the first is logged as truncated and the backup is
// returned.
QString Dodud::indexXMLForPath(const QString& packagePath)
{
    if (QString index = _validIndexXMLForBasePath(inPackage(packagePath, IndexName)); !index.isNull()) {
        ZV_INFO(QStringLiteral("loading from simple index.xml file..."));
        return index;
    }
    // The backups: "index.xml~" (with ".gz" first), and the name the writer gives the
    // previous index when it saves, "index.xml.gz~".
    QString backup = _validIndexXMLForBasePath(inPackage(packagePath, IndexName + BackupSuffix));
    if (backup.isNull()) {
        // This name already contains ".gz", so it is checked directly; going through
        // _validIndexXMLForBasePath would also look for "index.xml.gz~.gz".
        const QString written = inPackage(packagePath, IndexName + CompressedSuffix + BackupSuffix);
        if (isUsableIndexFile(written))
            backup = written;
    }
    if (!backup.isNull()) {
        ZV_INFO(QStringLiteral("loading from backup index.xml file..."));
        return backup;
    }
    // The preference only decides which of the two is tried first. A package that has just
    // "index-iso.xml" still opens where US Letter is preferred, through the fallback below.
    const bool letter = PageFormat::prefersUSLetter();
    if (QString index = _validIndexXMLForBasePath(inPackage(packagePath, letter ? LetterIndexName : ISOIndexName));
        !index.isNull()) {
        ZV_INFO(QStringLiteral("loading from localized index.xml file..."));
        return index;
    }
    if (QString index = _validIndexXMLForBasePath(inPackage(packagePath, letter ? ISOIndexName : LetterIndexName));
        !index.isNull()) {
        ZV_INFO(QStringLiteral("loading from fallback index.xml file..."));
        return index;
    }
    ZV_INFO(QStringLiteral("usable index.xml file could not be found in package: %1").arg(packagePath));
    return QString();
}

// Also true when index files exist but none is usable. Each call repeats the whole search,
// including its log messages.
bool Dodud::isScriptOnlyAtPath(const QString& packagePath)
{
    return indexXMLForPath(packagePath).isNull();
}

// Builds the path without looking at the disk; infoPListFileForPath is the one that finds an
// existing file.
QString Dodud::infoPListPathForPath(const QString& packagePath)
{
    return inPackage(packagePath, InfoPListName);
}

// Looking up the list can change the package: a file under the older name is renamed to the
// current one. On a file system that ignores case the first check already matches "info.plist", so
// no rename takes place.
QString Dodud::infoPListFileForPath(const QString& packagePath)
{
    const QString current = infoPListPathForPath(packagePath);
    if (QFileInfo::exists(current))
        return current;
    const QString older = inPackage(packagePath, OlderInfoPListName);
    if (!QFileInfo::exists(older)) {
        ZV_ERROR(QStringLiteral("No Info.plist file found for comic at path: %1").arg(packagePath));
        return QString();
    }
    QFile file(older);
    // QFile::rename does not overwrite an existing file and fails where the folder cannot be
    // written. The older path is then returned, so the list can still be read.
    if (!file.rename(current)) {
        ZV_ERROR(QStringLiteral("Failed to upgrade info.plist for path: %1 error: %2").arg(packagePath, file.errorString()));
        return older;
    }
    return current;
}

// Returns std::nullopt with an error when the file is missing, when it cannot be read as a
// property list, or when its top level is not a dictionary.
std::optional<platform::ValueMap> Dodud::infoPListForPath(const QString& packagePath, platform::Error* error)
{
    const QString path = infoPListFileForPath(packagePath);
    if (path.isNull()) {
        fail(error, ZVFileIODamagedData, infoPListPathForPath(packagePath), ENOENT,
             QStringLiteral("The package has no information list."));
        return std::nullopt;
    }
    // Reading into a local error leaves the caller's error untouched when the read succeeds.
    platform::Error readError;
    const platform::Value list = platform::PropertyListSerialization::propertyListWithContentsOfFile(path, nullptr, &readError);
    if (list.isNil()) {
        platform::setError(error, readError);
        return std::nullopt;
    }
    if (!list.isMap()) {
        // The system error is 0 because the file was read; only its content is of the wrong kind.
        fail(error, ZVFileIODamagedData, path, 0, QStringLiteral("The information list holds no dictionary."));
        return std::nullopt;
    }
    return list.toMap();
}

// Finds the index, unarchives it and returns its root object as the comic, or null with an error.
// A null `warnings` means the caller does not want them.
std::shared_ptr<Dodud> Dodud::dodudWithContentsOfFile(const QString& packagePath, QList<platform::ValueMap>* warnings,
                                                      platform::Error* error)
{
    const QString index = indexXMLForPath(packagePath);
    if (index.isNull()) {
        ZV_ERROR(QStringLiteral("dodud with nil path"));
        fail(error, ZVFileIODamagedData, packagePath, ENOENT, QStringLiteral("The package holds no usable comic index."));
        return nullptr;
    }
    using ZVDodudModel::DocumentNamespacePrefix;
    using ZVDodudModel::DocumentNamespaceURL;
    ZVXMLUnarchiver::setCustomNamespacePrefix(DocumentNamespacePrefix, DocumentNamespaceURL);

    // The reader fills the error only when the file cannot be read or parsed; then it
    // adds no warnings.
    QList<ZVXMLUnarchiver::Warning> found;
    platform::Error readError;
    const platform::Value root =
        ZVXMLUnarchiver::unarchiveObjectWithFile(index, DocumentNamespacePrefix, DocumentNamespaceURL, &found, &readError);
    // Handed over before the result is checked, so the caller also gets the warnings of an index
    // that yields no comic. Entries already in the list are kept.
    if (warnings)
        warnings->append(found);
    std::shared_ptr<Dodud> comic = root.objectAs<Dodud>();
    if (comic)
        return comic;
    // An empty domain means the reader reported no failure: the index was parsed but its root is
    // not a comic, so the error has to be made here.
    if (!readError.domain().isEmpty())
        platform::setError(error, readError);
    else
        fail(error, ZVFileIODamagedData, index, 0, QStringLiteral("The index holds no comic that can be read."));
    return nullptr;
}
