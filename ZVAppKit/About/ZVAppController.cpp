#include <ZVAppKit/About/ZVAppController.h>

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
#include <QHostInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <mutex>

namespace {

ZVAppController* g_sharedController = nullptr;
QUrl g_newVersionURL;
QUrl g_updateCheckURL;
QUrl g_productURL;
QStringList g_cleanupPaths;

// The copyright line of the about window, the key of its translations.
const QString kEnglishCopyright = QStringLiteral("Copyright © 2026 Zorvane. All rights reserved.");

QString listPath(const QString& folder)
{
    return QDir(folder).filePath(ZVWorkingStorageListName);
}

QStringList readWorkingStorageList(const QString& folder)
{
    QFile file(listPath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        // One plain name per line; anything else was not written by us.
        if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')))
            names.append(name);
    }
    names.removeDuplicates();
    return names;
}

void writeWorkingStorageList(const QString& folder, const QStringList& names)
{
    if (names.isEmpty()) {
        QFile::remove(listPath(folder));
        return;
    }
    QSaveFile file(listPath(folder));
    if (!file.open(QIODevice::WriteOnly)) {
        ZV_ERROR(QStringLiteral("Unable to write the working storage list in '%1'").arg(folder));
        return;
    }
    file.write(names.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (!file.commit())
        ZV_ERROR(QStringLiteral("Unable to write the working storage list in '%1'").arg(folder));
}

bool isInside(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(path).absolutePath() == QDir(folder).absolutePath();
}

// True when removing `path` would take the working folder (or more) with it.
bool containsWorkingFolder(const QString& path, const QString& workingFolder)
{
    if (workingFolder.isEmpty())
        return false;
    const QString candidate = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString folder = QDir::cleanPath(QDir(workingFolder).absolutePath());
    return folder == candidate || folder.startsWith(candidate.endsWith(QLatin1Char('/')) ? candidate : candidate + QLatin1Char('/'));
}

}  // namespace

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
    if (g_sharedController == this)
        g_sharedController = nullptr;
    platform::InterfaceRegistry::releaseTopLevelObjects(m_licenseObjects);
}

ZVAppController* ZVAppController::appController() { return g_sharedController; }

void ZVAppController::initialize()
{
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

QString ZVAppController::makeTempFolder(const QString& cacheFolder, const QString& identifier)
{
    if (identifier.trimmed().isEmpty() || identifier.contains(QLatin1Char('/')) || identifier == QLatin1String("..")) {
        ZV_ERROR(QStringLiteral("no app temp storage: the application has no usable identifier ('%1')").arg(identifier));
        return {};
    }
    if (cacheFolder.isEmpty())
        return {};
    const QString path = QDir(cacheFolder).filePath(identifier);
    ZV_INFO(QStringLiteral("app temp storage path: %1").arg(path));
    if (!QFileInfo::exists(path)) {
        ZV_INFO(QStringLiteral("Creating app temp dir at path: '%1'").arg(path));
        if (!QDir().mkpath(path))
            ZV_ERROR(QStringLiteral("Unable to create app temp directory at path: '%1', error: %2")
                         .arg(path, QStringLiteral("the folder could not be created")));
    }
    return path;
}

QString ZVAppController::tempFolder()
{
    static const QString folder = [] {
        QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (cache.isEmpty())
            cache = QDir::tempPath();
        return makeTempFolder(cache, platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::CFBundleIdentifierKey).toString());
    }();
    return folder;
}

void ZVAppController::addDocumentTempPathForCleanup(const QString& path)
{
    if (path.isEmpty())
        return;
    ZV_INFO(QStringLiteral("adding document temp storage path: %1").arg(path));
    g_cleanupPaths.append(path);
    const QString folder = tempFolder();
    if (isInside(path, folder)) {
        QStringList names = readWorkingStorageList(folder);
        const QString name = QFileInfo(path).fileName();
        if (!names.contains(name)) {
            names.append(name);
            writeWorkingStorageList(folder, names);
        }
    }
}

QStringList ZVAppController::documentTempPathsForCleanup() { return g_cleanupPaths; }

bool ZVAppController::internetOnline() const
{
    QString host = platform::UserDefaults::standard().objectForKey(ZVReachabilityHostKey).toString();
    if (host.isEmpty())
        host = ZVReachabilityDefaultHost;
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
    if (folder.isEmpty())
        return;
    const QStringList made = readWorkingStorageList(folder);
    const QStringList types = documentTypes();
    QStringList abandoned;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name == ZVWorkingStorageListName)
            continue;
        const QString path = dir.filePath(name);
        const QString type = typeForContentsOfPath(path);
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
        for (const QString& path : abandoned)
            addDocumentTempPathForCleanup(path);
    }
}

void ZVAppController::applicationWillFinishLaunching() { checkForLostDocuments(); }

bool ZVAppController::applicationShouldTerminate()
{
    removeDocumentTempPaths();
    return true;
}

void ZVAppController::applicationWillTerminate() { ZVInspectorPanel::savePanels(); }

void ZVAppController::_showMailOrNewVersion()
{
    std::weak_ptr<ZVAppController> self = m_selfReference;
    QTimer::singleShot(5000, qApp, [self] {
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
    if (!_pdfWindow) {
        platform::InterfaceRegistry::releaseTopLevelObjects(m_licenseObjects);
        platform::InterfaceRegistry::shared().loadInterface(QStringLiteral("LicenseAgreement"), this, m_licenseObjects);
    }
    if (!_pdfWindow)
        return;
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
    platform::UserDefaults::standard().setBool(ZVLicenseAcceptedPreference, false);
    if (_pdfWindow)
        _pdfWindow->orderOut();
    QCoreApplication::quit();
}

void ZVAppController::showAboutPanel(QObject*)
{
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
    if (!url.isValid() || url.isEmpty())
        return false;
    return platform::Workspace::openURL(url);
}

void ZVAppController::mailingList(QObject*)
{
    ZVMailingListController& controller = ZVMailingListController::sharedMailingListController();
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
    if (g_cleanupPaths.isEmpty()) {
        ZV_INFO(QStringLiteral("no document temp storage to clean up"));
        return;
    }
    const QString folder = tempFolder();
    QStringList made = folder.isEmpty() ? QStringList() : readWorkingStorageList(folder);
    const qsizetype madeBefore = made.size();
    for (const QString& path : std::as_const(g_cleanupPaths)) {
        const QFileInfo info(path);
        QString error;
        if (info.isRelative() || containsWorkingFolder(path, folder)) {
            error = QStringLiteral("the path is not working storage of a document");
        } else if (info.exists() || info.isSymLink()) {
            const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
            if (!removed)
                error = QStringLiteral("the item could not be removed");
        }
        if (!error.isEmpty()) {
            ZV_ERROR(QStringLiteral("Unable to remove item at path: %1 error: %2").arg(path, error));
            reportCleanupFailure(path, error);
            continue;
        }
        ZV_INFO(QStringLiteral("removed temp storage: %1").arg(path));
        if (isInside(path, folder))
            made.removeAll(info.fileName());
    }
    if (made.size() != madeBefore)
        writeWorkingStorageList(folder, made);
    g_cleanupPaths.clear();
}
