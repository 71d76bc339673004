#pragma once

// The base of an application delegate: the application's working folder
// (ZVWorkingFolder: the user's state folder, then the application's identifier) with
// recovery of documents a crash left there, removal of the application's leftover
// working storage at quit, the about window, the licence agreement, the mailing list,
// the maker's web site, the background check for a new-version notice, and saving the
// inspector panels at termination. Subclasses name the recoverable document types, open
// recovered documents and name files to keep.
//
// Only what the application made is ever deleted: the paths registered with
// addDocumentTempPathForCleanup, and entries of the working folder that an earlier run
// made (their names are kept in the folder's ".working-storage" list, so they are
// recognised after a crash). Anything else in the working folder is left alone. Without
// a usable application identifier there is no working folder (the state folder itself
// would be one).
//
// Main thread only; one shared instance.

#include <ZVAppKit/About/ZVAboutController.h>
#include <ZVAppKit/Network/ZVMailingListController.h>

#include <ZVFoundation/Services/ZVWorkingFolder.h>

#include <Platform/UI/Events/Responder.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace platform {
class Window;
}

inline const QString ZVLicenseAcceptedPreference = QStringLiteral("ZVLicenseAccepted");
inline const QString ZVWebSiteURLKey = QStringLiteral("zvWebSiteURL");
inline const QString ZVMakerWebSiteDefaultURL = QStringLiteral("https://www.zorvane.com/");
inline const QString ZVReachabilityHostKey = QStringLiteral("ZVReachabilityHost");
inline const QString ZVReachabilityDefaultHost = QStringLiteral("www.zorvane.com");

inline const QString ZVShowAboutPanelAction = QStringLiteral("showAboutPanel:");
inline const QString ZVOpenWebSiteAction = QStringLiteral("openWebSite:");
inline const QString ZVMailingListAction = QStringLiteral("mailingList:");
inline const QString ZVShowLicenseAgreementAction = QStringLiteral("showLicenseAgreement:");
inline const QString ZVAgreementAcceptedAction = QStringLiteral("agreementAccepted:");
inline const QString ZVAgreementDeclinedAction = QStringLiteral("agreementDeclined:");

class ZVAppController : public platform::Responder, public ZVAboutDataSource, public ZVMailingListDataSource {
public:
    ZVAppController();
    ~ZVAppController() override;

    static ZVAppController* appController();
    // Once per process, at the first controller: makes ZVRulerView the ruler class of
    // every scroll view.
    static void initialize();

    static QUrl newVersionURL();
    static void setNewVersionURL(const QUrl& url);
    static QUrl updateCheckURL();
    static void setUpdateCheckURL(const QUrl& url);
    static QUrl productURL();
    static void setProductURL(const QUrl& url);

    // The bundle's version, "?.??" when it has none.
    static QString applicationVersion();

    // The process's working folder (ZVWorkingFolder::shared()); null while it cannot be
    // made, tried again at the next call.
    static QString tempFolder();

    // Registers a path to delete at quit (empty and repeated paths are ignored). A path
    // inside the working folder is also named in the folder's list of what the
    // application made.
    static void addDocumentTempPathForCleanup(const QString& path);
    static QStringList documentTempPathsForCleanup();

    // Whether the path lies on a local volume (ZVAppKit::isPathLocal).
    static bool isPathLocal(const QString& path);
    // Logs the fonts of every role the system configures, framed by two lines.
    static void dumpSystemFontInfo();

    // Whether the maker's host (the user default "ZVReachabilityHost", shipped as
    // ZVReachabilityDefaultHost) resolves to an address; blocks while it is looked up.
    bool internetOnline() const;

    // ---- Hooks
    virtual QStringList documentTypes() const { return {}; }
    virtual bool shouldIgnoreTempPath(const QString&) const { return false; }
    // The document type of a file's contents; empty when none is known.
    virtual QString typeForContentsOfPath(const QString&) const { return {}; }
    // Opens a recovered document as an untitled, changed document; false when it did
    // not open.
    virtual bool openRecoveredDocument(const QString&) { return false; }
    // Asks whether to recover the documents found (application-modal alert).
    virtual bool askToRecoverDocuments(int count);
    // Reports one item that could not be removed at quit.
    virtual void reportCleanupFailure(const QString& path, const QString& error);

    // Recovery of the documents in the working folder (the given folder for tests).
    void checkForLostDocuments();
    void checkForLostDocuments(const QString& folder);

    void applicationWillFinishLaunching();
    bool applicationShouldOpenUntitledFile() const { return true; }
    bool applicationShouldTerminate();
    void applicationWillTerminate();

    // Five seconds after the call: the new-version notice when there is one, else the
    // mailing-list window when it opens by itself.
    void _showMailOrNewVersion();

    // The licence-agreement window, window-modal; the answer is kept in the user default
    // "ZVLicenseAccepted". Declining quits the application.
    void showLicenseAgreement(QObject* sender = nullptr);
    void agreementAccepted(QObject* sender = nullptr);
    void agreementDeclined(QObject* sender = nullptr);
    platform::Window* licenseWindow() const { return _pdfWindow; }

    void showAboutPanel(QObject* sender = nullptr);
    ZVAboutController* aboutController() const { return _aboutController.get(); }
    // Tag 1: the bundle's "zvWebSiteURL" or the maker's site; tag 0: productURL; other
    // tags nothing. False when nothing was opened.
    bool openWebSite(QObject* sender);
    void mailingList(QObject* sender = nullptr);

    // ---- Data sources
    QString appNameForAboutController(ZVAboutController*) override;
    QString copyrightTextForAboutController(ZVAboutController*) override;
    QString appNameForMailingListController(ZVMailingListController*) override { return {}; }

    // Deletes the registered paths, then forgets them.
    void removeDocumentTempPaths();

    // ---- Outlets of "LicenseAgreement"
    QPointer<platform::Window> _pdfWindow;

private:
    std::unique_ptr<ZVAboutController> _aboutController;
    // A non-owning handle on this controller, so that the windows can hold it weakly.
    std::shared_ptr<ZVAppController> m_selfReference;
    std::vector<QPointer<QObject>> m_licenseObjects;
};
