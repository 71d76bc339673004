#include <Application/Documents/Storage/ApplicationStorage.h>

#include <Application/Documents/Files/TFFileIOError.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace ToonfoldDocuments {

namespace {

std::shared_ptr<ApplicationStorage>& sharedStorage()
{
    static std::shared_ptr<ApplicationStorage> storage;
    return storage;
}

// Makes the folder unless it is there; false when it is not a folder afterwards.
bool makeFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    errno = 0;
    if (!QDir().mkpath(path)) {
        // The caller's error reports the system's reason: keep it across the log line.
        const int reason = errno;
        ZV_ERROR(QStringLiteral("couldn't create directory: %1").arg(path));
        errno = reason;
        return false;
    }
    return QFileInfo(path).isDir();
}

}  // namespace

ApplicationStorage::ApplicationStorage(QString cacheRoot, QString applicationIdentifier, QString dataRoot)
    : m_cacheRoot(std::move(cacheRoot)), m_applicationIdentifier(std::move(applicationIdentifier)), m_dataRoot(std::move(dataRoot))
{
    if (m_dataRoot.isEmpty())
        m_dataRoot = QDir(m_cacheRoot).filePath(QStringLiteral("../data"));
}

std::shared_ptr<ApplicationStorage> ApplicationStorage::shared()
{
    std::shared_ptr<ApplicationStorage>& storage = sharedStorage();
    if (!storage) {
        QString root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (root.isEmpty())
            root = QDir::tempPath();
        QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty())
            data = QDir::home().filePath(QStringLiteral(".local/share"));
        storage = std::make_shared<ApplicationStorage>(
            root, platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::CFBundleIdentifierKey).toString(), data);
    }
    return storage;
}

void ApplicationStorage::setShared(std::shared_ptr<ApplicationStorage> storage)
{
    sharedStorage() = std::move(storage);
}

QString ApplicationStorage::tempFolder(platform::Error* error)
{
    if (!m_tempFolder.isEmpty())
        return m_tempFolder;
    const QString path = QDir(m_cacheRoot).filePath(m_applicationIdentifier);
    ZV_INFO(QStringLiteral("app temp storage path: %1").arg(path));
    errno = 0;
    if (m_applicationIdentifier.isEmpty() || !makeFolder(path) || !makeFolder(path + QStringLiteral("/ImageCache"))) {
        platform::setError(error, TFFileIOError::fileIOError(ZVFileIOErrorCreateFolder, path));
        ZV_ERROR(QStringLiteral("couldn't fully setup app temp storage at path: %1").arg(path));
        return QString();
    }
    m_tempFolder = path;
    return m_tempFolder;
}

QString ApplicationStorage::userTemplatesFolder() const
{
    return QDir::cleanPath(QDir(m_dataRoot).filePath(m_applicationIdentifier + QStringLiteral("/Templates")));
}

void ApplicationStorage::addDocumentTempPathForCleanup(const QString& path)
{
    if (path.isNull() || m_cleanupPaths.contains(path))
        return;
    ZV_INFO(QStringLiteral("adding document temp storage path: %1").arg(path));
    m_cleanupPaths.append(path);
}

}  // namespace ToonfoldDocuments
