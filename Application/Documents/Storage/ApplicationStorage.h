#pragma once

// The application's own folders on disk that documents use: the cache folder, which
// holds every open document's working storage (and "ImageCache"), and the list of
// working folders to delete when the application quits. The application shell takes
// this over at start-up and empties the list at quit; tests give it a private folder.
//
// Main thread only.

#include <Platform/Core/Error.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace ToonfoldDocuments {

class ApplicationStorage {
public:
    // The cache folder is `cacheRoot`/`applicationIdentifier`; the user's data folder
    // `dataRoot`/`applicationIdentifier` (next to the cache folder when none is given).
    ApplicationStorage(QString cacheRoot, QString applicationIdentifier, QString dataRoot = QString());

    // The process's storage: the user's cache folder ($XDG_CACHE_HOME, else ~/.cache)
    // and the bundle identifier, unless replaced.
    static std::shared_ptr<ApplicationStorage> shared();
    static void setShared(std::shared_ptr<ApplicationStorage> storage);

    // The cache folder with its "ImageCache" subfolder, made when missing. Null with a
    // -1001 file error when either cannot be made; the next call tries again.
    QString tempFolder(platform::Error* error = nullptr);

    // The user's template folder ("Templates" in the user's data folder, $XDG_DATA_HOME,
    // else ~/.local/share): where templates are saved and the template chooser finds the
    // user's own. Not made here.
    QString userTemplatesFolder() const;

    // The quit list: working folders to remove at quit, in the order they came. A null
    // or repeated path is not added.
    void addDocumentTempPathForCleanup(const QString& path);
    const QStringList& documentTempPathsForCleanup() const { return m_cleanupPaths; }

private:
    QString m_cacheRoot;
    QString m_applicationIdentifier;
    QString m_dataRoot;
    QString m_tempFolder;   // once set up
    QStringList m_cleanupPaths;
};

}  // namespace ToonfoldDocuments
