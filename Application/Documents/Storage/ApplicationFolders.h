#pragma once

// The application's data folders, for each search domain (docs/shell.md has the table):
//
// - the user's: "zorvane LLC/Toonfold" in the user's data folder ($XDG_DATA_HOME, else
//   ~/.local/share), with "Templates", "Layouts" and "PageFormats.plist" in it (the
//   application's data location once the program names its organisation "zorvane LLC"
//   and itself "Toonfold");
// - the computer's: the same below the first folder of $XDG_DATA_DIRS (else
//   /usr/local/share);
// - the network's: none.
//
// Also the folders of earlier versions that a first start copies ("zorvane/Toonfold",
// and the first version's "Toonfold/PageFormats.plist"). No Qt Widgets; main thread.

#include <QString>
#include <QStringList>

namespace ToonfoldDocuments {

class ApplicationFolders {
public:
    // The platform's search-path domains.
    enum Domain : unsigned { UserDomainMask = 1, LocalDomainMask = 2, NetworkDomainMask = 4 };

    // What a first start found to copy.
    enum class Migration { AlreadyCurrent, NewInstall, Copied, Failed };

    // Over the given data folders (tests); the computer's is the first of the list.
    ApplicationFolders(QString userDataFolder, QStringList computerDataFolders);
    // Over the process's XDG folders as they are now.
    static ApplicationFolders system();

    // $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
    static QString userDataFolder();
    // The absolute folders of $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
    static QStringList computerDataFolders();

    // "zorvane LLC/Toonfold" of the domain; null for the network's, an unknown domain,
    // or a domain without a data folder.
    QString applicationFolderForDomain(unsigned domain) const;
    QString templatesPathForDomain(unsigned domain) const;
    QString layoutsPathForDomain(unsigned domain) const;
    QString pageFormatsPathForDomain(unsigned domain) const;

    // The earlier versions' folders: "zorvane/Toonfold" of the user's or the
    // computer's domain (null otherwise), and the first version's page formats file.
    QString earlierApplicationFolderForDomain(unsigned domain) const;
    QString versionOnePageFormatsPath() const;

    // A first start's copy of the earlier user folder (and then of the earlier computer
    // folder, when there is one) to the current folders. Nothing is deleted; a copy that
    // fails leaves what was copied and is logged at ERROR.
    Migration migrateAppSupportFoldersIfNecessary() const;

    // Copies the first version's page formats file to the user's page formats path when
    // the old one exists and the new one does not; true when it copied.
    bool upgradeVersionOnePageFormats() const;

    // The user's folders of a start: the data folder, "zorvane LLC",
    // "zorvane LLC/Toonfold" with its "Layouts" and "Templates" (errors ignored).
    void makeUserFolders() const;

    // Splits at every "Library" component and joins the first piece, "Library" and the
    // last piece (a path inside an application container loses the container part); a
    // path without "Library" is answered unchanged.
    static QString trimContainerFromPath(const QString& path);

private:
    QString m_user;
    QString m_computer;
};

}  // namespace ToonfoldDocuments
