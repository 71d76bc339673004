#pragma once

// The application's own folders that documents use: the working folder, which holds
// every open document's working storage, the archive scratch and "ImageCache", with the
// quit list of what to delete when the application quits (both the process's one
// ZVWorkingFolder, shared with the application delegate), and the user's template
// folder (ApplicationFolders). Tests give it private folders.
//
// Main thread only.

#include <Platform/Core/Error.h>

#include <QString>
#include <QStringList>

#include <memory>

class ZVWorkingFolder;

namespace ToonfoldDocuments {

class ApplicationStorage {
public:
    // The working folder is `workingRoot`/`applicationIdentifier`; the user's data
    // folder `dataRoot` (the user's XDG data folder when none is given).
    ApplicationStorage(QString workingRoot, QString applicationIdentifier, QString dataRoot = QString());
    // Over a working folder of its own.
    ApplicationStorage(std::shared_ptr<ZVWorkingFolder> workingFolder, QString dataRoot);

    // The process's storage: over ZVWorkingFolder::shared() and the user's data folder,
    // unless replaced. Replacing it also makes its working folder the process's one, so
    // the application delegate answers the same folder; null goes back to the defaults.
    static std::shared_ptr<ApplicationStorage> shared();
    static void setShared(std::shared_ptr<ApplicationStorage> storage);

    const std::shared_ptr<ZVWorkingFolder>& workingFolder() const { return m_workingFolder; }

    // The working folder with its "ImageCache" subfolder, made when missing. Null with a
    // -1001 file error when either cannot be made; the next call tries again.
    QString tempFolder(platform::Error* error = nullptr);

    // Names an entry made directly in the working folder (a scratch folder) in its list
    // of what the application made, so that it is cleaned up after a crash.
    void noteEntryMade(const QString& path);

    // The user's template folder: "Templates" in the user's application folder
    // (ApplicationFolders): where templates are saved and the template chooser finds the
    // user's own. Not made here.
    QString userTemplatesFolder() const;

    // The quit list: paths to remove at quit, in the order they came. A null or
    // repeated path is not added.
    void addDocumentTempPathForCleanup(const QString& path);
    const QStringList& documentTempPathsForCleanup() const;

private:
    std::shared_ptr<ZVWorkingFolder> m_workingFolder;
    QString m_dataRoot;
};

}  // namespace ToonfoldDocuments
