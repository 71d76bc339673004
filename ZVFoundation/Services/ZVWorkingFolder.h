#pragma once

// The application's one working folder: the working storage of every open document
// (what recovery after a crash reopens), the archive and exporter scratch folders, and
// "ImageCache". It lives in the user's state folder ($XDG_STATE_HOME, else
// ~/.local/state) under the application's identifier, not in the cache folder: cache
// cleaners delete caches, and an unsaved comic is no cache.
//
// Every entry the application makes directly in the folder is named in the folder's
// ".working-storage" list when it is made, so that after a crash the entries that are
// ours can be told from what another program or a newer version put there. The quit
// list holds the paths to delete at quit (each once); only listed entries and paths
// registered by this run are ever deleted, never the folder itself or what holds it.
//
// Main thread only.

#include <Platform/Core/Error.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

inline const QString ZVWorkingStorageListName = QStringLiteral(".working-storage");
inline const QString ZVImageCacheFolderName = QStringLiteral("ImageCache");

class ZVWorkingFolder {
public:
    // The folder is root/identifier.
    ZVWorkingFolder(QString root, QString identifier);

    // The process's folder: the user's state folder and the main bundle's identifier,
    // unless replaced.
    static std::shared_ptr<ZVWorkingFolder> shared();
    static void setShared(std::shared_ptr<ZVWorkingFolder> folder);
    // $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
    static QString userStateFolder();

    // An identifier that names one folder inside the root: not empty, no "/", not "."
    // or "..", no leading or trailing blanks.
    static bool isUsableIdentifier(const QString& identifier);

    // Creates one folder with the mode (no intermediate folders). True on success;
    // false when it exists already (silently) or on any other failure, which is logged
    // at ERROR with the system's error number and text (errno is kept for the caller).
    static bool createDirectoryAndLogError(const QString& path, unsigned mode = 0755);

    const QString& root() const { return m_root; }
    const QString& identifier() const { return m_identifier; }

    // The folder with its "ImageCache" subfolder, made when missing (the root with its
    // parents too). Null when either is missing afterwards, or when the identifier is
    // not usable; the next call tries again. errno tells why it failed.
    QString tempFolder();

    // Names the entry (a path directly inside the folder) in ".working-storage".
    // Anything else is ignored.
    void noteEntryMade(const QString& path);
    // The names listed in ".working-storage" (plain names only, each once).
    QStringList entriesMade() const;

    // Registers a path to delete at quit; a null, empty or repeated path is not added.
    // An entry of the folder is also named in ".working-storage".
    void addDocumentTempPathForCleanup(const QString& path);
    const QStringList& documentTempPathsForCleanup() const { return m_cleanupPaths; }

    // Deletes the registered paths in order, then forgets them. A path that exists and
    // cannot be removed, a relative one, and one that is or holds the folder are
    // reported (path and reason) and skipped; the rest go on. Names of removed entries
    // leave ".working-storage". Answers how many were reported.
    using CleanupFailureReporter = std::function<void(const QString& path, const QString& reason)>;
    int removeDocumentTempPaths(const CleanupFailureReporter& report);

private:
    QString listPath() const;
    bool isEntry(const QString& path) const;
    void writeEntries(const QStringList& names) const;

    QString m_root;
    QString m_identifier;
    QString m_folder;   // once set up
    QStringList m_cleanupPaths;
};
