/*
 * Ties the application's life cycle to its working folder and its auxiliary windows. At launch the
 * folder is scanned: recoverable documents are offered to the user, and leftovers are queued in
 * the shared ZVWorkingFolder. The queue is emptied only when the application is asked to
 * terminate, so nothing is deleted during the scan itself. Subclasses steer the scan through the
 * virtual hooks; with the base versions no entry counts as a document. The windows are created on
 * first use and get their texts from this controller through a non-owning reference.
 */
#include <ZVAppKit/About/ZVAppController.h>

#include <ZVAppKit/Additions/NSWorkspace+ZVAdditions.h>
#include <ZVAppKit/Inspectors/ZVInspectorPanel.h>
#include <ZVAppKit/Network/ZVNewVersionController.h>
#include <ZVAppKit/Rulers/ZVRulerView.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Actions/UserInterfaceItem.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Scrolling/ScrollView.h>
#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Workspace/Workspace.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHostInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <mutex>

namespace {

// The controller built last, not owned. It is null before the first one is built and after that
// one is destroyed.
ZVAppController* g_sharedController = nullptr;
// These URLs belong to the process, not to a controller, and stay empty until set. An empty
// new-version URL leads straight to the mailing list, and an empty product URL makes openWebSite
// fail for tag 0.
QUrl g_newVersionURL;
QUrl g_updateCheckURL;
QUrl g_productURL;

// The copyright line of the about window, the key of its translations.
const QString kEnglishCopyright = QStringLiteral("Copyright © 2026 Zorvane. All rights reserved.");

}  // namespace

// The self reference has a deleter that does nothing, so it never destroys the controller. Its
// purpose is to give out weak pointers that expire once the controller's members are destroyed. A
// locked copy does not keep the controller alive.
ZVAppController::ZVAppController()
    : m_selfReference(this, [](ZVAppController*) {})
{
    initialize();
    g_sharedController = this;
    registerAction(ZVShowAboutPanelAction, [this](QObject* sender) { showAboutPanel(sender); });
    registerAction(ZVOpenWebSiteAction, [this](QObject* sender) { openWebSite(sender); });
    registerAction(ZVMailingListAction, [this](QObject* sender) { mailingList(sender); });
    registerAction(ZVShowLicenseAgreementAction, [this](QObject* sender) { showLicenseAgreement(sender); });
    registerAction(ZVAgreementAcceptedAction, [this](QObject* sender) { agreementAccepted(sender); });
    registerAction(ZVAgreementDeclinedAction, [this](QObject* sender) { agreementDeclined(sender); });
}

ZVAppController::~ZVAppController()
{
    // A newer controller may have taken the shared slot, and destroying an older one must not
    // clear it.
    if (g_sharedController == this)
        g_sharedController = nullptr;
    platform::InterfaceRegistry::releaseTopLevelObjects(m_licenseObjects);
}

ZVAppController* ZVAppController::appController() { return g_sharedController; }

void ZVAppController::initialize()
{
    // Constructing further controllers passes through here again, but the ruler factory is
    // installed once. It captures nothing, so it does not depend on any controller's lifetime.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::ScrollView::setRulerViewClass(
            [](platform::ScrollView* scroll, platform::RulerOrientation orientation) { return new ZVRulerView(scroll, orientation); });
    });
}

QUrl ZVAppController::newVersionURL() { return g_newVersionURL; }
void ZVAppController::setNewVersionURL(const QUrl& url) { g_newVersionURL = url; }
QUrl ZVAppController::updateCheckURL() { return g_updateCheckURL; }
void ZVAppController::setUpdateCheckURL(const QUrl& url) { g_updateCheckURL = url; }
QUrl ZVAppController::productURL() { return g_productURL; }
void ZVAppController::setProductURL(const QUrl& url) { g_productURL = url; }

QString ZVAppController::applicationVersion()
{
    const QString version = platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::CFBundleVersionKey).toString();
    if (version.isEmpty()) {
        ZV_ERROR(QStringLiteral("can't determine app version!"));
        return QStringLiteral("?.??");
    }
    ZV_INFO(QStringLiteral("app version: %1").arg(version));
    return version;
}

QString ZVAppController::tempFolder() { return ZVWorkingFolder::shared()->tempFolder(); }

void ZVAppController::addDocumentTempPathForCleanup(const QString& path)
{
    ZVWorkingFolder::shared()->addDocumentTempPathForCleanup(path);
}

QStringList ZVAppController::documentTempPathsForCleanup() { return ZVWorkingFolder::shared()->documentTempPathsForCleanup(); }

bool ZVAppController::isPathLocal(const QString& path) { return ZVAppKit::isPathLocal(path); }

void ZVAppController::dumpSystemFontInfo()
{
    // The roles the platform names, each with the face that stands for it here.
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A copy, so that the roles using the general font are not logged as bold.
    QFont bold = general;
    bold.setBold(true);
    const QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const std::pair<const char*, QFont> roles[] = {
        {"bold system font: %1", bold},   {"control content font: %1", general}, {"label font: %1", small},
        {"menu font: %1", general},       {"menubar font: %1", general},         {"message font: %1", general},
        {"palette font: %1", small},      {"system font: %1", general},          {"titlebar font: %1", title},
        {"tooltips font: %1", small},     {"user font: %1", QGuiApplication::font()}, {"used fixed pitch font: %1", fixed},
    };
    ZV_INFO(QStringLiteral("### Dumping configured system fonts ###"));
    // A bold 10 point face named Sans is logged as "Sans 10pt bold". A font whose size was set in
    // pixels reports -1 points.
    for (const auto& [format, font] : roles)
        ZV_INFO(QString::fromLatin1(format).arg(QStringLiteral("%1 %2pt%3").arg(font.family()).arg(font.pointSizeF()).arg(font.bold() ? QStringLiteral(" bold") : QString())));
    ZV_INFO(QStringLiteral("### Dump complete ###"));
}

bool ZVAppController::internetOnline() const
{
    QString host = platform::UserDefaults::standard().objectForKey(ZVReachabilityHostKey).toString();
    if (host.isEmpty())
        host = ZVReachabilityDefaultHost;
    // Only the name is resolved and no connection is made, so true does not prove that the host
    // answers.
    const QHostInfo info = QHostInfo::fromName(host);
    const bool reachable = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
    ZV_INFO(reachable ? QStringLiteral("is reachable") : QStringLiteral("not reachable"));
    return reachable;
}

bool ZVAppController::askToRecoverDocuments(int count)
{
    QMessageBox alert(QMessageBox::Question, QStringLiteral("Document backups found"),
                      QStringLiteral("Would you like to recover the %1 documents that were found?").arg(count));
    QPushButton* yes = alert.addButton(QStringLiteral("Yes"), QMessageBox::YesRole);
    alert.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    alert.setDefaultButton(yes);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.exec();
    // Closing the alert with Escape counts as the No button, so it returns false.
    // checkForLostDocuments then queues the found documents for deletion, just as for an explicit
    // No.
    return alert.clickedButton() == static_cast<QAbstractButton*>(yes);
}

void ZVAppController::reportCleanupFailure(const QString& path, const QString& error)
{
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Error cleaning up temp file"),
                      QStringLiteral("The temp file '%1' was unable to be removed.\nError: %2").arg(path, error));
    alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.exec();
}

void ZVAppController::checkForLostDocuments() { checkForLostDocuments(tempFolder()); }

void ZVAppController::checkForLostDocuments(const QString& folder)
{
    // An empty path means there is no working folder. Going on would make QDir list the current
    // directory instead.
    if (folder.isEmpty())
        return;
    // ZVWorkingFolder is given the parent and the folder's name separately. "/state/app/" is
    // cleaned to "/state/app" and splits into "/state" and "app"; with the trailing slash left on,
    // fileName() would be empty.
    const QFileInfo where(QDir::cleanPath(folder));
    const QStringList made = ZVWorkingFolder(where.absolutePath(), where.fileName()).entriesMade();
    const QStringList types = documentTypes();
    QStringList abandoned;
    const QDir dir(folder);
    // Directories and dot files are included, since leftovers can be either. Sorting by name makes
    // the order in which documents are reopened repeatable.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // The list records what the application made, so it is never treated as a leftover itself.
        if (name == ZVWorkingStorageListName)
            continue;
        const QString path = dir.filePath(name);
        const QString type = typeForContentsOfPath(path);
        // The order of the tests matters. A recoverable document is picked first, even if its name
        // is one to ignore; an ignored name is kept even if the application made it; only then
        // does the list of made entries decide on cleanup.
        if (!type.isEmpty() && types.contains(type)) {
            ZV_DEBUG(QStringLiteral("Found abandoned document: '%1'").arg(path));
            abandoned.append(path);
        } else if (shouldIgnoreTempPath(name)) {
            ZV_DEBUG(QStringLiteral("Skipping special file: '%1'").arg(name));
        } else if (made.contains(name)) {
            ZV_DEBUG(QStringLiteral("Scheduling junk file: '%1' for cleanup").arg(path));
            addDocumentTempPathForCleanup(path);
        } else {
            // Not ours: whatever put it there may still need it.
            ZV_DEBUG(QStringLiteral("Keeping foreign file: '%1'").arg(path));
        }
    }
    if (abandoned.isEmpty()) {
        ZV_INFO(QStringLiteral("no abandoned documents found"));
        return;
    }
    ZV_INFO(QStringLiteral("found %1 abandoned documents").arg(abandoned.size()));
    if (askToRecoverDocuments(int(abandoned.size()))) {
        for (const QString& path : abandoned) {
            // The working copy goes at quit only once the document holds its contents.
            if (openRecoveredDocument(path))
                addDocumentTempPathForCleanup(path);
            else
                ZV_ERROR(QStringLiteral("Unable to recover the document '%1'; it stays in the working folder").arg(path));
        }
    } else {
        // Declining recovery gives the documents up: their working copies are removed at quit.
        for (const QString& path : abandoned)
            addDocumentTempPathForCleanup(path);
    }
}

void ZVAppController::applicationWillFinishLaunching() { checkForLostDocuments(); }

bool ZVAppController::applicationShouldTerminate()
{
    // Cleanup runs before the answer is given, and a path that cannot be removed is reported but
    // does not stop the application from quitting.
    removeDocumentTempPaths();
    return true;
}

void ZVAppController::applicationWillTerminate() { ZVInspectorPanel::savePanels(); }

void ZVAppController::_showMailOrNewVersion()
{
    // The controller may be destroyed during the delay, so the timer holds it weakly and the
    // mailing list is skipped once it is gone.
    std::weak_ptr<ZVAppController> self = m_selfReference;
    QTimer::singleShot(5000, qApp, [self] {
        // Read when the timer fires, so a URL set during the delay still counts.
        const QUrl url = newVersionURL();
        auto showMailingList = [self] {
            if (ZVMailingListController::shouldDisplayAutomatically())
                if (const auto controller = self.lock())
                    controller->mailingList(nullptr);
        };
        if (url.isEmpty()) {
            showMailingList();
            return;
        }
        // The answer arrives through a callback, so the lambda holds its own copies of the URL and
        // the fallback.
        ZVNewVersionController::shouldShowNewVersionInfoAtURL(url, [url, showMailingList](bool show) {
            if (show)
                ZVNewVersionController::showNewVersionInfoAtURL(url);
            else
                showMailingList();
        });
    });
}

void ZVAppController::showLicenseAgreement(QObject*)
{
    // A window that still exists is reused. If it has been destroyed, the other objects of the
    // earlier load are released before the interface is loaded again with this controller as
    // owner.
    if (!_pdfWindow) {
        platform::InterfaceRegistry::releaseTopLevelObjects(m_licenseObjects);
        platform::InterfaceRegistry::shared().loadInterface(QStringLiteral("LicenseAgreement"), this, m_licenseObjects);
    }
    if (!_pdfWindow)
        return;
    // Flags and modality are set before open(), because Qt hides a visible widget when its flags
    // change and applies a new modality only when the window is next shown.
    _pdfWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ZVAppKit::centerWindow(_pdfWindow);
    // Window-modal: the rest of the application keeps running while the agreement shows.
    _pdfWindow->setWindowModality(Qt::WindowModal);
    _pdfWindow->open();
    _pdfWindow->makeKeyAndOrderFront();
}

void ZVAppController::agreementAccepted(QObject*)
{
    platform::UserDefaults::standard().setBool(ZVLicenseAcceptedPreference, true);
    if (_pdfWindow)
        _pdfWindow->orderOut();
}

void ZVAppController::agreementDeclined(QObject*)
{
    // The refusal is stored before quitting, and it also overwrites an earlier acceptance.
    platform::UserDefaults::standard().setBool(ZVLicenseAcceptedPreference, false);
    if (_pdfWindow)
        _pdfWindow->orderOut();
    QCoreApplication::quit();
}

void ZVAppController::showAboutPanel(QObject*)
{
    // Created on first use and then kept. The data source is set before the window is shown, since
    // the labels are filled while it loads.
    if (!_aboutController) {
        _aboutController = std::make_unique<ZVAboutController>();
        _aboutController->setDataSource(m_selfReference);
    }
    _aboutController->showWindow();
}

bool ZVAppController::openWebSite(QObject* sender)
{
    QUrl url;
    switch (platform::tagOf(sender)) {
    case 1: {
        const QString site = platform::Bundle::mainBundle().objectForInfoDictionaryKey(ZVWebSiteURLKey).toString();
        url = QUrl(site.isEmpty() ? ZVMakerWebSiteDefaultURL : site);
        break;
    }
    case 0:
        url = productURL();
        break;
    default:
        return false;
    }
    // Catches an unset product URL as well as a malformed address in the bundle.
    if (!url.isValid() || url.isEmpty())
        return false;
    return platform::Workspace::openURL(url);
}

void ZVAppController::mailingList(QObject*)
{
    ZVMailingListController& controller = ZVMailingListController::sharedMailingListController();
    // The mailing-list controller is shared rather than owned here, so it is given this data
    // source on each call.
    controller.setDataSource(m_selfReference);
    controller.showWindow(nullptr);
}

QString ZVAppController::appNameForAboutController(ZVAboutController*)
{
    const QString name = platform::Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

QString ZVAppController::copyrightTextForAboutController(ZVAboutController*)
{
    return platform::Bundle::mainBundle().localizedString(kEnglishCopyright);
}

void ZVAppController::removeDocumentTempPaths()
{
    // Failures go through the virtual hook, so a subclass can replace the alert.
    ZVWorkingFolder::shared()->removeDocumentTempPaths([this](const QString& path, const QString& reason) { reportCleanupFailure(path, reason); });
}
