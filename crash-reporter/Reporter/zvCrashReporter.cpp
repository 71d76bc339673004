/*
 * Finds a crash report of this program, shows it with a log excerpt and posts it when the user
 * agrees. defaultCrashReporter leads to initWithLog, which archives the report through
 * lastCrashReportforPath and then builds the window. Sending ends either in a thank-you sheet that
 * closes the window or in a failure sheet whose Retry comes back to sendRequest through a timer.
 * The shared pointer keeps the reporter alive until windowWillClose gives it up, while the
 * callbacks hold weak pointers. A non-null m_connection means an upload is running and blocks a
 * second one.
 */
#include <crash-reporter/Reporter/zvCrashReporter.h>

#include <crash-reporter/Reporter/detail/ConsoleLog.h>
#include <crash-reporter/Reporter/detail/CrashReportForm.h>
#include <crash-reporter/Reporter/detail/CrashReporterWindow.h>
#include <crash-reporter/Reports/DiagnosticReports.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/SystemLog.h>
#include <Platform/Core/UserDefaults.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

using platform::Bundle;
using platform::UserDefaults;

namespace {

// The journal is read on the main thread while the reporter is made: long enough for a
// slow disk, short enough that a stuck journal does not hold up the application.
constexpr int journalTimeLimitMs = 10000;
// The upload gives up when the server sends nothing for this long.
constexpr int uploadIdleLimitMs = 60000;
// The pause between the Retry answer and the next upload.
constexpr int retryDelayMs = 500;
// How far into the text after "Version:" the bundle version is looked for.
constexpr qsizetype versionLineLimit = 84;
// The version a report gives when its program's version could not be told.
constexpr char16_t unknownVersion[] = u"\?\?\? (\?\?\?)";

// Returned by reference because defaultCrashReporterWithLog fills this slot and windowWillClose
// moves the pointer out of it. It is null whenever no reporter is active.
std::shared_ptr<zvCrashReporter>& sharedReporter()
{
    static std::shared_ptr<zvCrashReporter> reporter;
    return reporter;
}

// The newest report, once found, for the folder it was found in.
struct FoundReport {
    QString folder;
    QString path;
};
// Holds successful searches, not failed ones, so a folder without a report is searched again at
// the next call. The path stays here after its report was archived and removed; opening it then
// fails and lastCrashReportforPath gives null.
FoundReport& foundReport()
{
    static FoundReport found;
    return found;
}

QString bundleString(const QString& key)
{
    return Bundle::mainBundle().objectForInfoDictionaryKey(key).toString();
}

}  // namespace

zvCrashReporter::zvCrashReporter() = default;

// The close callback is cleared before the window is hidden, so that nothing calls back into a
// reporter being destroyed. The window itself goes through deleteLater because it may still be
// handling an event.
zvCrashReporter::~zvCrashReporter()
{
    if (m_retryTimer)
        m_retryTimer->stop();
    releaseConnection();
    if (m_crashWindow) {
        m_crashWindow->setWillClose(nullptr);
        m_crashWindow->hide();
        m_crashWindow->deleteLater();
    }
}

// The switch matters only while there is no reporter: one that is already showing its window is
// returned whatever the setting says.
std::shared_ptr<zvCrashReporter> zvCrashReporter::defaultCrashReporter()
{
    // Asked first, so that a user who switched the reporter off finds no report renamed.
    if (!sharedReporter() && dontCheckAtStartup())
        return nullptr;
    return defaultCrashReporterWithLog(defaultCrashLogPath());
}

std::shared_ptr<zvCrashReporter> zvCrashReporter::defaultCrashReporterWithLog(const QString& path)
{
    std::shared_ptr<zvCrashReporter>& shared = sharedReporter();
    if (!shared) {
        // The reporter must be owned by a shared_ptr before initWithLog runs, since loadInterface
        // calls shared_from_this. It takes the shared slot only on success; otherwise it is
        // destroyed here and the next call starts afresh.
        auto reporter = std::make_shared<zvCrashReporter>();
        if (reporter->initWithLog(path))
            shared = std::move(reporter);
    }
    return shared;
}

bool zvCrashReporter::dontCheckAtStartup()
{
    return UserDefaults::standard().boolForKey(zvCrashReporterDontCheckAtStartupKey);
}

void zvCrashReporter::setDontCheckAtStartup(bool dontCheck)
{
    UserDefaults::standard().setBool(zvCrashReporterDontCheckAtStartupKey, dontCheck);
}

bool zvCrashReporter::dontUseEncryption()
{
    return UserDefaults::standard().boolForKey(zvCrashReporterDontUseEncryptionKey);
}

QString zvCrashReporter::defaultCrashReporterLogsPath()
{
    return tumblewire::diagnosticReportsFolder();
}

// Searches the folder and its subfolders, renaming superseded reports on the way, so even a plain
// query can change files. With App_1.crash, App_3.crash and App_2.crash met in that order, App_3
// replaces App_1, which becomes App_1.crash.archive.log; App_2 sorts lower than App_3 and keeps
// its name.
QString zvCrashReporter::defaultCrashLogPath()
{
    const QString folder = defaultCrashReporterLogsPath();
    FoundReport& found = foundReport();
    if (found.folder == folder && !found.path.isEmpty())
        return found.path;

    const QString name = tumblewire::executableName();
    // An empty name has to stop the search, because every path starts with an empty string and
    // reports of other programs would match.
    if (name.isEmpty())
        return {};
    const QDir dir(folder);
    QString best;
    // In the order the folder gives its entries: a report met after the best one so far
    // that sorts at least as high takes its place and sends it to the archive.
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        // Names are compared relative to the folder. An archived report ends in ".log", so its
        // suffix keeps it from being picked up again.
        const QString relative = dir.relativeFilePath(entries.next());
        if (!relative.startsWith(name) || QFileInfo(relative).suffix() != u"crash")
            continue;
        if (best.isEmpty()) {
            best = relative;
        } else if (QString::compare(relative, best, Qt::CaseInsensitive) >= 0) {
            const QString superseded = dir.filePath(best);
            QFile::rename(superseded, superseded + QStringLiteral(".archive.log"));
            best = relative;
        }
    }
    if (best.isEmpty())
        return {};
    found = {folder, dir.filePath(best)};
    return found.path;
}

// Reads the report without archiving it or touching the stored date; the path lookup may still
// rename superseded reports.
QString zvCrashReporter::lastCrashReport()
{
    return lastCrashReportforPath(defaultCrashLogPath(), false);
}

// Without reset this checks and returns the text and changes nothing. With reset it also consumes
// the report, and the order matters: the date check comes before the archive step, and the version
// check after it.
QString zvCrashReporter::lastCrashReportforPath(const QString& path, bool resetCrashReport)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    file.close();
    // A decoding error rejects the whole file, so a damaged text is neither shown nor archived.
    if (text.isEmpty() || decode.hasError())
        return {};

    const qsizetype dateAt = text.lastIndexOf(u"Date/Time:");
    const qsizetype osVersionAt = text.lastIndexOf(u"OS Version:");
    // The line break in front keeps the "Version:" inside "OS Version:" from matching. Searching
    // from the end makes the last occurrence count for all three labels.
    const qsizetype versionAt = text.lastIndexOf(u"\nVersion:");
    // The date runs up to the system version, so a report that has them the other way
    // round is not one of ours.
    if (dateAt < 0 || osVersionAt < 0 || versionAt < 0 || osVersionAt < dateAt)
        return {};
    if (!resetCrashReport)
        return text;

    UserDefaults& defaults = UserDefaults::standard();
    // This piece holds the label, the date and whatever follows up to "OS Version:", and it is
    // stored and compared in that form. The comparison is textual, so it follows time only while
    // the stamps are written with the year first and in fixed widths.
    const QString dateTime = text.mid(dateAt, osVersionAt - dateAt);
    const QString lastHandled = defaults.stringForKey(ApplicationLastCrashedDateTimeKey);
    // An absent key reads as null and lets the first report through. An equal date counts as
    // handled.
    if (!lastHandled.isNull() && QString::compare(dateTime, lastHandled, Qt::CaseInsensitive) <= 0)
        return {};

    // The report is removed only when appendString reports success. The date is stored in either
    // case, so a report left in place is not offered again.
    if (appendString(text, path + QStringLiteral(".archive.log")))
        QFile::remove(path);
    defaults.setString(ApplicationLastCrashedDateTimeKey, dateTime);

    // A crash of another version is not ours to report; it stays archived.
    const QString versionLine = text.mid(versionAt + 1, versionLineLimit).section(u'\n', 0, 0);
    const QString bundleVersion = bundleString(platform::CFBundleVersionKey);
    // The bundle version is looked for as a piece of the line: "34" is found in "Version: 1.2
    // (34)". An empty bundle version is ruled out first, because any line contains an empty
    // string.
    const bool thisVersion = (!bundleVersion.isEmpty() && versionLine.contains(bundleVersion))
                             || versionLine.contains(unknownVersion);
    if (!thisVersion)
        return {};
    return text;
}

bool zvCrashReporter::appendString(const QString& string, const QString& path)
{
    const QByteArray bytes = string.toUtf8();
    QFile file(path);
    if (!file.exists()) {
        // Reports hold the user's data: only the user may read them.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return false;
        return file.write(bytes) == bytes.size() && file.flush();
    }
    // ReadWrite keeps the existing content, which WriteOnly alone would truncate. Writing would
    // start at the beginning, hence the seek to the end.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    file.seek(file.size());
    file.write(bytes);
    file.close();
    return true;
}

QString zvCrashReporter::consoleLog()
{
    const QString logFile = tumblewire::applicationLogFilePath();
    if (QFileInfo(logFile).isFile())
        return tumblewire::logFileExcerpt(logFile, QDateTime::currentDateTime());
    // Without journalctl, findExecutable gives an empty path; the program then cannot be started
    // and the excerpt is empty. Journal lines count when they contain the executable name or the
    // bundle identifier.
    return tumblewire::journalExcerpt(QStandardPaths::findExecutable(QStringLiteral("journalctl")),
                                      tumblewire::journalArguments(), journalTimeLimitMs,
                                      {tumblewire::executableName(), bundleString(platform::CFBundleIdentifierKey)});
}

bool zvCrashReporter::initWithLog(const QString&)
{
    // Checked here as well because defaultCrashReporterWithLog can be called directly, without the
    // check in defaultCrashReporter.
    if (dontCheckAtStartup())
        return false;
    const QString report = lastCrashReportforPath(defaultCrashLogPath(), true);
    if (report.isEmpty())
        return false;
    // The report is already archived and its date stored at this point, so a failure here does not
    // bring it up again at a later call.
    if (!loadInterface()) {
        platform::systemLog(QStringLiteral("zorvane Crash Reporter failed to load zvCrashReporter.nib"));
        return false;
    }
    m_receivedData.clear();

    const UserDefaults& defaults = UserDefaults::standard();
    const QString name = defaults.stringForKey(zvCrashReporterLastContactNameKey);
    if (!name.isEmpty())
        m_contactNameTextField->setText(name);
    const QString email = defaults.stringForKey(zvCrashReporterLastEmailAddressKey);
    if (!email.isEmpty())
        m_contactEmailAddressTextField->setText(email);

    // The original text is kept beside the view. setPlainText leaves the document unmodified, and
    // crashLogText relies on that flag to tell an edited report from an untouched one.
    m_crashLogText = report + QStringLiteral("\r\nConsole.log:\r\n") + consoleLog();
    m_crashLogTextView->setPlainText(m_crashLogText);

    if (const QScreen* screen = m_crashWindow->screen()) {
        QRect frame = m_crashWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_crashWindow->move(frame.topLeft());
    }
    m_crashWindow->show();
    m_crashWindow->raise();
    m_crashWindow->activateWindow();
    return true;
}

// The window is built in code; it cannot be made in a process without a widget
// application.
bool zvCrashReporter::loadInterface()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    auto* window = new tumblewire::CrashReporterWindow(tumblewire::executableName());
    m_crashWindow = window;
    // These pointers belong to the window and do not turn null when it is deleted, unlike the
    // QPointer m_crashWindow; test that one before using them.
    m_crashLogTextView = window->logTextView();
    m_crashDescriptionTextView = window->descriptionTextView();
    m_contactNameTextField = window->contactNameField();
    m_contactEmailAddressTextField = window->emailAddressField();
    m_progressSheet = window->progressSheet();
    m_progressIndicator = window->progressIndicator();

    m_network = std::make_unique<QNetworkAccessManager>();
    m_retryTimer = std::make_unique<QTimer>();
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setTimerType(Qt::PreciseTimer);
    m_retryTimer->setInterval(retryDelayMs);

    // The window's parts call back through a weak link: the reporter may be gone while
    // the window still handles its last events.
    const std::weak_ptr<zvCrashReporter> weak = std::static_pointer_cast<zvCrashReporter>(shared_from_this());
    // Wraps a member function for use as a slot. The locked pointer holds the reporter until the
    // action returns, even if the action gives up the shared one.
    auto call = [weak](void (zvCrashReporter::*action)()) {
        return [weak, action] {
            if (const auto self = weak.lock())
                (self.get()->*action)();
        };
    };
    QObject::connect(window->sendButton(), &QPushButton::clicked, window, call(&zvCrashReporter::send));
    QObject::connect(window->cancelButton(), &QPushButton::clicked, window, call(&zvCrashReporter::cancel));
    // The button merely rejects the dialog; the rejected signal then does the cancelling. Escape
    // and closing the dialog therefore take the same path.
    QObject::connect(window->progressCancelButton(), &QPushButton::clicked, m_progressSheet, &QDialog::reject);
    QObject::connect(m_progressSheet, &QDialog::rejected, window, call(&zvCrashReporter::progressSheetCancel));
    QObject::connect(m_retryTimer.get(), &QTimer::timeout, window, call(&zvCrashReporter::sendRequestTimerFired));
    window->setWillClose(call(&zvCrashReporter::windowWillClose));
    return true;
}

// The contact details are stored before the upload, so they are remembered even if it fails. A
// retry skips this step and goes straight to sendRequest.
void zvCrashReporter::send()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString(zvCrashReporterLastContactNameKey, m_contactNameTextField->text());
    defaults.setString(zvCrashReporterLastEmailAddressKey, m_contactEmailAddressTextField->text());
    sendRequest();
}

void zvCrashReporter::cancel()
{
    if (m_crashWindow)
        m_crashWindow->close();
}

// Reached from closeEvent for every way the window closes, whether by Cancel, the title bar or the
// thank-you sheet, so a running upload and a pending retry are stopped here.
void zvCrashReporter::windowWillClose()
{
    UserDefaults::standard().synchronize();
    if (m_retryTimer)
        m_retryTimer->stop();
    if (m_connection) {
        // Disconnecting has to come first: abort makes the reply emit finished, which would
        // otherwise open a failure sheet on the closing window.
        m_connection->disconnect();
        m_connection->abort();
    }
    releaseConnection();
    std::shared_ptr<zvCrashReporter>& shared = sharedReporter();
    // Moving the pointer empties the shared slot at once, so a new reporter can be made, while the
    // timer's function keeps this one alive until the event loop runs it.
    if (shared.get() == this) {
        // Let go once the window has finished closing, not from inside its close.
        QTimer::singleShot(0, [self = std::move(shared)] {});
    }
}

QString zvCrashReporter::crashLogText() const
{
    if (m_crashLogTextView && m_crashLogTextView->document()->isModified())
        return m_crashLogTextView->toPlainText();
    return m_crashLogText;
}

// Starts one upload and returns; the rest happens in the reply's signals. The settings and fields
// are read again at each attempt, so a retry picks up what has changed. Nothing happens without a
// window or while an upload is running.
void zvCrashReporter::sendRequest()
{
    if (!m_crashWindow || m_connection)
        return;
    QString server = UserDefaults::standard().stringForKey(zvCrashReporterServerKey).trimmed();
    if (server.isEmpty())
        server = zvCrashReporterDefaultServer;
    QUrl url;
    url.setScheme(dontUseEncryption() ? QStringLiteral("http") : QStringLiteral("https"));
    // The setting is a host with an optional port: "host:8443" gives the host "host" and port
    // 8443. Strict parsing makes a malformed value an invalid URL instead of a corrected one.
    url.setAuthority(server, QUrl::StrictMode);
    url.setPath(QStringLiteral("/"));
    // A missing host or a value with user information is refused before any connection is made,
    // and is shown with the same sheet as a network failure.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        showFailureSheet(localizedStringForKey(QStringLiteral("CheckInternet"),
                                               QStringLiteral("Please check your internet connection before retrying.")));
        return;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, tumblewire::crashReportContentType());
    request.setTransferTimeout(uploadIdleLimitMs);
    const QByteArray body = tumblewire::crashReportBody(crashLogText(), m_crashDescriptionTextView->toPlainText(),
                                                        m_contactNameTextField->text(),
                                                        m_contactEmailAddressTextField->text());
    QNetworkReply* reply = m_network->post(request, body);
    m_connection = reply;

    const std::weak_ptr<zvCrashReporter> weak = std::static_pointer_cast<zvCrashReporter>(shared_from_this());
    // The reply is also the context object of these connections, so they disappear with it.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak] {
        if (const auto self = weak.lock())
            self->connectionDidReceiveResponse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [weak, reply] {
        if (const auto self = weak.lock())
            self->connectionDidReceiveData(reply->readAll());
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply] {
        const auto self = weak.lock();
        if (!self)
            return;
        // A reply counts as sent only when the server accepted it: an error page is a
        // failure that can be tried again.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Transport errors are told apart first, as they carry a description from Qt. A reply
        // without a status reads as 0 and falls into the failure branch.
        if (reply->error() != QNetworkReply::NoError)
            self->connectionDidFailWithError(reply->errorString());
        else if (status < 200 || status > 299)
            self->connectionDidFailWithError(QStringLiteral("The server answered with the HTTP status %1.").arg(status));
        else
            self->connectionDidFinishLoading();
    });

    // open returns at once, unlike exec, so the event loop goes on delivering the reply's signals
    // and the Cancel button works.
    m_progressSheet->open();
    m_progressIndicator->setRange(0, 0);
    m_receivedData = QByteArray("");
}

void zvCrashReporter::endProgressSheet()
{
    m_progressIndicator->setRange(0, 1);
    m_progressIndicator->reset();
    // Hidden rather than rejected: reject would emit rejected and run progressSheetCancel.
    m_progressSheet->hide();
}

// Stops the upload without a failure message and leaves the crash window open, so the user can
// send again. As in windowWillClose, the reply is disconnected before abort.
void zvCrashReporter::progressSheetCancel()
{
    if (m_connection) {
        m_connection->disconnect();
        m_connection->abort();
    }
    releaseConnection();
    endProgressSheet();
}

void zvCrashReporter::sendRequestTimerFired()
{
    m_retryTimer->stop();
    sendRequest();
}

void zvCrashReporter::connectionDidReceiveResponse()
{
    m_receivedData.clear();
}

void zvCrashReporter::connectionDidReceiveData(const QByteArray& data)
{
    m_receivedData += data;
}

// The connection is released before the sheet opens, since sendRequest refuses to start while
// m_connection is set and a retry would do nothing. The three texts go into one arg call, so a
// percent sign in the error text is not taken for a placeholder.
void zvCrashReporter::connectionDidFailWithError(const QString& errorDescription)
{
    releaseConnection();
    endProgressSheet();
    showFailureSheet(QStringLiteral("%1\n\n%2 %3")
                         .arg(localizedStringForKey(QStringLiteral("CheckInternet"),
                                                    QStringLiteral("Please check your internet connection before retrying.")),
                              localizedStringForKey(QStringLiteral("ErrorReason"), QStringLiteral("Reason given for error:")),
                              errorDescription));
}

void zvCrashReporter::showFailureSheet(const QString& message)
{
    auto* alert = new QMessageBox(m_crashWindow);
    alert->setObjectName(QStringLiteral("failedSheet"));
    // The box is opened without waiting and deletes itself once closed; its answer arrives through
    // finished.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(localizedStringForKey(QStringLiteral("SendFailed"), QStringLiteral("The crash report failed to be sent.")));
    alert->setInformativeText(message);
    alert->setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
    alert->button(QMessageBox::Retry)->setText(localizedStringForKey(QStringLiteral("Retry"), QStringLiteral("Retry")));
    alert->button(QMessageBox::Cancel)->setText(localizedStringForKey(QStringLiteral("Cancel"), QStringLiteral("Cancel")));
    alert->setDefaultButton(QMessageBox::Retry);
    const std::weak_ptr<zvCrashReporter> weak = std::static_pointer_cast<zvCrashReporter>(shared_from_this());
    QObject::connect(alert, &QMessageBox::finished, alert, [weak](int result) {
        if (const auto self = weak.lock())
            self->failedSheetDidEnd(result);
    });
    alert->open();
}

// Retry starts the single-shot timer, which leads to sendRequest. Any other answer leaves the
// window open with the user's text intact.
void zvCrashReporter::failedSheetDidEnd(int returnCode)
{
    if (returnCode == QMessageBox::Retry)
        m_retryTimer->start();
}

void zvCrashReporter::connectionDidFinishLoading()
{
    releaseConnection();
    endProgressSheet();
    auto* alert = new QMessageBox(m_crashWindow);
    alert->setObjectName(QStringLiteral("sentSheet"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Information);
    alert->setText(localizedStringForKey(QStringLiteral("ReportSent"), QStringLiteral("Your crash report has been sent.")));
    alert->setInformativeText(localizedStringForKey(QStringLiteral("ThankYou"), QStringLiteral("Thank you for your submission.")));
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setDefaultButton(QMessageBox::Ok);
    const std::weak_ptr<zvCrashReporter> weak = std::static_pointer_cast<zvCrashReporter>(shared_from_this());
    QObject::connect(alert, &QMessageBox::finished, alert, [weak](int result) {
        if (const auto self = weak.lock())
            self->sheetDidEnd(result);
    });
    alert->open();
}

// Closing the window here starts the final clean-up in windowWillClose. The pointer is tested
// because the window may have been deleted while the sheet was open.
void zvCrashReporter::sheetDidEnd(int returnCode)
{
    if (returnCode == QMessageBox::Ok && m_crashWindow)
        m_crashWindow->close();
}

// Can be called at any time, also twice or with no upload running. It is called from the reply's
// own finished handler, so the reply is deleted later and not on the spot.
void zvCrashReporter::releaseConnection()
{
    if (m_connection) {
        m_connection->disconnect();
        m_connection->deleteLater();
        m_connection = nullptr;
    }
    m_receivedData.clear();
}

QString zvCrashReporter::localizedStringForKey(const QString& key, const QString& value) const
{
    return Bundle::mainBundle().localizedString(key, value, QStringLiteral("zvCrashReporter"));
}

// The widgets are null until loadInterface has run and are owned by the window, so callers must
// not delete them.
QWidget* zvCrashReporter::crashWindow() const { return m_crashWindow; }
QPlainTextEdit* zvCrashReporter::crashLogTextView() const { return m_crashLogTextView; }
QPlainTextEdit* zvCrashReporter::crashDescriptionTextView() const { return m_crashDescriptionTextView; }
QLineEdit* zvCrashReporter::contactNameTextField() const { return m_contactNameTextField; }
QLineEdit* zvCrashReporter::contactEmailAddressTextField() const { return m_contactEmailAddressTextField; }
QDialog* zvCrashReporter::progressSheet() const { return m_progressSheet; }
QProgressBar* zvCrashReporter::progressIndicator() const { return m_progressIndicator; }
