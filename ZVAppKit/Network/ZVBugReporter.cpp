/*
 * Shows the bug report window and carries a report from its fields to the server. A send first
 * reads the log on a worker thread, then builds the body and posts it, and ends in a success alert
 * or a failure alert. Retry goes through a short timer back to the start of the same path.
 * m_sending is true from the start of a send until it ends or is cancelled, and m_sendCount tells
 * one send from the next, so a late log excerpt cannot start a request for a cancelled one.
 */
#include <ZVAppKit/Network/ZVBugReporter.h>

#include <ZVAppKit/Network/BugReportForm.h>
#include <ZVAppKit/Network/SystemLogExcerpt.h>
#include <ZVAppKit/Network/WebRequests.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Windows/Application.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kRetryDelayMs = 500;
// The log program gets this long; what it wrote by then is sent.
constexpr int kLogTimeLimitMs = 10000;

QString bundleString(const QString& key)
{
    return platform::Bundle::mainBundle().objectForInfoDictionaryKey(key).toString();
}

}  // namespace

ZVBugReporter& ZVBugReporter::sharedBugReporter()
{
    // Kept for the process.
    static auto* reporter = new ZVBugReporter();
    return *reporter;
}

// m_context is the receiver for the timer, the alerts and the log reader. Destroying it with the
// reporter cuts those callbacks off, so none of them runs with a dangling this.
ZVBugReporter::ZVBugReporter() : m_retryTimer(std::make_unique<QTimer>()), m_context(std::make_unique<QObject>())
{
    registerAction(ZVBugReporterSendAction, [this](QObject* sender) { send(sender); });
    registerAction(ZVBugReporterCancelAction, [this](QObject* sender) { cancel(sender); });
    registerAction(ZVBugReporterProgressSheetCancelAction, [this](QObject* sender) { progressSheetCancel(sender); });
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setTimerType(Qt::PreciseTimer);
    m_retryTimer->setInterval(kRetryDelayMs);
    QObject::connect(m_retryTimer.get(), &QTimer::timeout, m_context.get(), [this] { sendRequestTimerFired(); });
}

ZVBugReporter::~ZVBugReporter()
{
    m_retryTimer->stop();
    // The reply belongs to the access manager and can outlive the reporter, while its handlers
    // hold this. They must be disconnected here.
    releaseConnection();
}

QString ZVBugReporter::localized(const QString& text) const
{
    return platform::Bundle::mainBundle().localizedString(text);
}

// The name goes into the form and also serves as a search word for the log. Without a bundle
// entry, the file name of the running executable stands in.
QString ZVBugReporter::appName()
{
    const QString executable = bundleString(QStringLiteral("CFBundleExecutable"));
    if (!executable.isEmpty())
        return executable;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void ZVBugReporter::windowDidLoad()
{
    if (platform::Window* w = window())
        w->setLevel(platform::FloatingWindowLevel);
}

void ZVBugReporter::showWindow(QObject*)
{
    // The window is reused between reports, so what the last one left behind is reset here, before
    // it is shown.
    _receivedData.clear();
    platform::Window* w = window();
    if (!w)
        return;
    w->setLevel(platform::FloatingWindowLevel);
    // The frame geometry includes the title bar and borders, and move() places the frame's corner,
    // so the window is centred as a whole within the area that panels and docks leave free.
    if (const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = w->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        w->move(frame.topLeft());
    }
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString name = defaults.stringForKey(ZVBugReporterLastContactNameKey);
    // An empty stored value leaves the field as it is.
    if (!name.isEmpty() && _contactNameTextField)
        _contactNameTextField->setText(name);
    const QString email = defaults.stringForKey(ZVBugReporterLastEmailAddressKey);
    if (!email.isEmpty() && _contactEmailAddressTextField)
        _contactEmailAddressTextField->setText(email);
    if (_bugReportTextView)
        _bugReportTextView->clear();
    if (_sendSystemInfo)
        _sendSystemInfo->setChecked(true);
    platform::WindowController::showWindow();
}

void ZVBugReporter::send(QObject*)
{
    // The details are stored before the request is tried, so they are kept even when sending
    // fails.
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setString(ZVBugReporterLastContactNameKey, _contactNameTextField ? _contactNameTextField->text() : QString());
    defaults.setString(ZVBugReporterLastEmailAddressKey,
                       _contactEmailAddressTextField ? _contactEmailAddressTextField->text() : QString());
    sendRequest();
}

void ZVBugReporter::cancel(QObject*)
{
    if (platform::Window* w = window())
        w->orderOut();
    cleanup();
}

void ZVBugReporter::sendRequest()
{
    // Callers that want to send again must clear m_sending first; while it is set, a second call
    // returns without touching the sheet or the count.
    if (m_sending)
        return;
    m_sending = true;
    // Suppose send 1 is cancelled while its log is read and send 2 begins. m_sending is true again
    // when the first excerpt arrives, but 1 differs from the count of 2, so the excerpt is
    // dropped.
    const std::uint64_t send = ++m_sendCount;
    if (_progressSheet)
        platform::Application::sharedApplication().beginSheet(_progressSheet, window());
    if (_progressIndicator)
        _progressIndicator->setRange(0, 0);   // animates until the sheet ends
    _receivedData = QByteArray("");

    // What the user wrote is taken now; the log is read meanwhile on a worker thread.
    ZVAppKit::BugReportFields fields;
    fields.description = _bugReportTextView ? _bugReportTextView->toPlainText() : QString();
    fields.appName = appName();
    fields.shortVersion = bundleString(platform::CFBundleShortVersionStringKey);
    fields.version = bundleString(platform::CFBundleVersionKey);
    if (_sendSystemInfo && _sendSystemInfo->isChecked())
        fields.systemInfo = ZVAppKit::currentSystemInfo();
    fields.contactName = _contactNameTextField ? _contactNameTextField->text() : QString();
    fields.emailAddress = _contactEmailAddressTextField ? _contactEmailAddressTextField->text() : QString();
    fields.osVersion = ZVAppKit::operatingSystemVersionString();
    // The form's value for the kind of platform, which the endpoint expects as it stands.
    fields.platform = QStringLiteral("mac");

    // The lambda is mutable because it fills the excerpt into its own copy of the fields. That
    // copy keeps the text as it was when the send began, whatever happens to the window meanwhile.
    consoleLog(m_context.get(), [this, send, fields](const QString& excerpt) mutable {
        if (!m_sending || send != m_sendCount)
            return;   // cancelled meanwhile
        fields.consoleLog = excerpt;
        startRequest(ZVAppKit::bugReportBody(fields));
    });
}

void ZVBugReporter::consoleLog(QObject* context, std::function<void(const QString& excerpt)> done)
{
    // The identifier is empty when the bundle has none; the excerpt reader skips empty needles.
    const QStringList needles{appName(), bundleString(platform::CFBundleIdentifierKey)};
    ZVAppKit::readSystemLogExcerpt(needles, kLogTimeLimitMs, context, std::move(done));
}

void ZVBugReporter::startRequest(const QByteArray& body)
{
    // The endpoint is looked up for each request, so a changed user default takes effect on the
    // next retry. An address that is not http or https with a host comes back empty and ends the
    // send here.
    const QUrl url = ZVAppKit::endpointURL(ZVBugReporterURLKey, ZVBugReporterDefaultURL);
    if (url.isEmpty()) {
        m_sending = false;
        endProgressSheet();
        showFailureAlert(localized(QStringLiteral("Please check your internet connection before retrying.")));
        ZV_ERROR(QStringLiteral("Failed to create connection for url: %1.")
                     .arg(platform::UserDefaults::standard().stringForKey(ZVBugReporterURLKey)));
        return;
    }
    QNetworkRequest request = ZVAppKit::webRequest(url);
    // The header names the boundary the body was built with. It is set explicitly because the body
    // is posted as plain bytes.
    request.setHeader(QNetworkRequest::ContentTypeHeader, ZVAppKit::bugReportContentType());
    QNetworkReply* reply = ZVAppKit::networkAccessManager().post(request, body);
    _connectionResponse = reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { connectionDidReceiveResponse(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply] { connectionDidReceiveData(reply->readAll()); });
    // Finished comes for failures as well as successes, so the reply is judged here, and just one
    // of the two end handlers runs.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        const QString failure = ZVAppKit::replyFailure(reply);
        if (failure.isEmpty())
            connectionDidFinishLoading();
        else
            connectionDidFailWithError(failure);
    });
}

// Drops the running or finished reply, if there is one. The cancel, both end handlers and the
// destructor come through here, and a second call finds a null pointer and only clears the data.
void ZVBugReporter::releaseConnection()
{
    if (_connectionResponse) {
        QNetworkReply* reply = std::exchange(_connectionResponse, nullptr);
        // Disconnecting must come before the abort: aborting a running reply emits finished, which
        // would otherwise show a user's cancel as a failure. Deletion is deferred because this may
        // run inside the reply's own finished signal.
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
    _receivedData.clear();
}

void ZVBugReporter::progressSheetCancel(QObject*)
{
    // Clearing the flag also stops a send that is still reading its log and has no reply yet: its
    // callback sees the flag and returns.
    m_sending = false;
    releaseConnection();
    endProgressSheet();
}

void ZVBugReporter::endProgressSheet()
{
    // A range other than 0 to 0 ends the busy animation. The sheet is closed only if it is
    // visible, so calling this without one does no harm.
    if (_progressIndicator)
        _progressIndicator->setRange(0, 1);
    if (_progressSheet && _progressSheet->isVisible())
        platform::Application::sharedApplication().endSheet(_progressSheet, 0);
}

void ZVBugReporter::connectionDidReceiveResponse()
{
    _receivedData.clear();
}

void ZVBugReporter::connectionDidReceiveData(const QByteArray& data)
{
    _receivedData += data;
}

void ZVBugReporter::connectionDidFinishLoading()
{
    // The state is reset and the progress sheet taken down before the alert opens on the same
    // window. The failure handler keeps this order too, so that Retry finds m_sending false.
    m_sending = false;
    releaseConnection();
    endProgressSheet();
    showAlert(QStringLiteral("sentSheet"), localized(QStringLiteral("Your bug report has been sent.")),
              localized(QStringLiteral("Thanks for letting us know!")), false);
}

void ZVBugReporter::connectionDidFailWithError(const QString& description)
{
    m_sending = false;
    releaseConnection();
    endProgressSheet();
    showFailureAlert(QStringLiteral("%1\n\n%2 %3").arg(localized(QStringLiteral("Please check your internet connection before retrying.")),
                                                     localized(QStringLiteral("Reason:")), description));
}

void ZVBugReporter::showFailureAlert(const QString& explanation)
{
    showAlert(QStringLiteral("failedSheet"), localized(QStringLiteral("The bug report failed to be sent.")), explanation, true);
}

// Shows the alert without blocking: open() returns at once and the answer arrives through
// buttonClicked. The retry flag selects the icon, the buttons and the handler that gets the
// answer, where 1 stands for the default button and 0 for another.
void ZVBugReporter::showAlert(const QString& name, const QString& message, const QString& explanation, bool retry)
{
    auto* alert = new QMessageBox(window());
    alert->setObjectName(name);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(retry ? QMessageBox::Warning : QMessageBox::Information);
    alert->setText(message);
    alert->setInformativeText(explanation);
    if (retry) {
        QPushButton* again = alert->addButton(localized(QStringLiteral("Retry")), QMessageBox::AcceptRole);
        alert->addButton(localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
        alert->setDefaultButton(again);
        QObject::connect(alert, &QMessageBox::buttonClicked, m_context.get(), [this, again](QAbstractButton* button) {
            failedSheetDidEnd(button == again ? 1 : 0);
        });
    } else {
        QPushButton* ok = alert->addButton(localized(QStringLiteral("OK")), QMessageBox::AcceptRole);
        alert->setDefaultButton(ok);
        QObject::connect(alert, &QMessageBox::buttonClicked, m_context.get(), [this, ok](QAbstractButton* button) {
            sheetDidEnd(button == ok ? 1 : 0);
        });
    }
    // The alert deletes itself on closing, and the QPointer then turns null, so alert() gives null
    // afterwards.
    m_alert = alert;
    alert->open();
}

void ZVBugReporter::sheetDidEnd(int returnCode)
{
    if (returnCode == 1) {
        if (platform::Window* w = window())
            w->orderOut();
    }
}

// Retry waits 500 ms on the single-shot timer and then runs sendRequest again, which reads the
// window and the log anew. After Cancel the window stays open with its text.
void ZVBugReporter::failedSheetDidEnd(int returnCode)
{
    if (returnCode == 1)
        m_retryTimer->start();
}

void ZVBugReporter::sendRequestTimerFired()
{
    m_retryTimer->stop();
    sendRequest();
}

// An empty string still creates a missing file and counts as success.
bool ZVBugReporter::appendString(const QString& string, const QString& path)
{
    const QByteArray bytes = string.toUtf8();
    QFile file(path);
    if (!file.exists()) {
        // NewOnly makes the open fail if the file has appeared since the check, rather than
        // truncating it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    // QFile buffers its writes, so a full count alone does not show that the bytes left the
    // buffer; the flush reports that.
    return file.write(bytes) == bytes.size() && file.flush();
}
