#pragma once

// The bug reporter: a window in which the user describes a problem and sends it, with
// contact details, the application's name and version, optional system information and
// an excerpt of the system log of the last 24 hours, to the maker's bug-report endpoint
// as one POST of multipart form data. A progress sheet covers the window while the log
// is read and the request runs; a failure (a network error, a time-out, or any answer
// other than 2xx) offers to retry after 0.5 s with a body built afresh; a success thanks
// the user and closes the window.
//
// The endpoint is the user default "ZVBugReporterURL" (an http or https URL), shipped
// as ZVBugReporterDefaultURL. Main thread only; one shared reporter per process.

#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QByteArray>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QNetworkReply;

inline const QString ZVBugReporterLastContactNameKey = QStringLiteral("ZVBugReporterLastContactNameKey");
inline const QString ZVBugReporterLastEmailAddressKey = QStringLiteral("ZVBugReporterLastEmailAddressKey");
inline const QString ZVBugReporterURLKey = QStringLiteral("ZVBugReporterURL");
inline const QString ZVBugReporterDefaultURL = QStringLiteral("https://support.zorvane.com/support/createcase/");

inline const QString ZVBugReporterSendAction = QStringLiteral("send:");
inline const QString ZVBugReporterCancelAction = QStringLiteral("cancel:");
inline const QString ZVBugReporterProgressSheetCancelAction = QStringLiteral("progressSheetCancel:");

class ZVBugReporter : public platform::WindowController {
public:
    static ZVBugReporter& sharedBugReporter();
    ~ZVBugReporter() override;

    QString windowNibName() const override { return QStringLiteral("ZVBugReporter"); }

    // Prepares the window (the last contact details, an empty description, the
    // system-information box ticked) and shows it, floating and centred.
    void showWindow(QObject* sender);
    // The Send button: keeps the contact details for next time (also empty ones), then
    // sends.
    void send(QObject* sender);
    // The window's Cancel button: orders the window out.
    void cancel(QObject* sender);
    void cleanup() {}

    // Reads the log excerpt, builds the body from the window's contents and starts the
    // request, with the progress sheet up meanwhile. Nothing while a report is on its way.
    void sendRequest();
    // The progress sheet's Cancel: stops the request; the window keeps its contents.
    void progressSheetCancel(QObject* sender);
    void endProgressSheet();

    void connectionDidReceiveResponse();
    void connectionDidReceiveData(const QByteArray& data);
    void connectionDidFinishLoading();
    void connectionDidFailWithError(const QString& description);
    // The end of the success alert (1 is its button) and of a failure alert (1 is Retry).
    void sheetDidEnd(int returnCode);
    void failedSheetDidEnd(int returnCode);
    void sendRequestTimerFired();

    // The log excerpt (the journal's lines of the last 24 hours that name the program or
    // its identifier), read on a worker thread and handed to `done` on the main thread
    // unless `context` is gone by then.
    static void consoleLog(QObject* context, std::function<void(const QString& excerpt)> done);

    // Appends the text (UTF-8) to an existing file, or makes the file with it; false
    // when the file cannot be opened for appending or made.
    static bool appendString(const QString& string, const QString& path);

    // The parts of the message that do not come from the window.
    static QString appName();
    // Whether a report is on its way (log being read or request running).
    bool isSending() const { return m_sending; }
    // The alert shown on the window, if any (tests and screenshots).
    QWidget* alert() const { return m_alert; }

    // ---- Outlets
    QPointer<QPlainTextEdit> _bugReportTextView;
    QPointer<QLineEdit> _contactNameTextField;
    QPointer<QLineEdit> _contactEmailAddressTextField;
    QPointer<QCheckBox> _sendSystemInfo;
    QPointer<platform::Window> _progressSheet;
    QPointer<QProgressBar> _progressIndicator;

private:
    ZVBugReporter();
    void windowDidLoad() override;
    void startRequest(const QByteArray& body);
    void showFailureAlert(const QString& explanation);
    void showAlert(const QString& name, const QString& message, const QString& explanation, bool retry);
    void releaseConnection();
    QString localized(const QString& text) const;

    QByteArray _receivedData;
    QNetworkReply* _connectionResponse = nullptr;   // owned by the kit's access manager
    bool m_sending = false;
    // Counts the sends, so that a log excerpt that arrives after a cancel is dropped.
    std::uint64_t m_sendCount = 0;
    QPointer<QWidget> m_alert;
    std::unique_ptr<QTimer> m_retryTimer;
    // Lives while the reporter does: what the log reader reports back to.
    std::unique_ptr<QObject> m_context;
};
