#pragma once

// The crash reporter. At the end of launching the application asks for the shared
// reporter once; when the diagnostic-reports folder holds a report of a crash of this
// program that is newer than the last one handled, the reporter shows it in a floating
// window with an excerpt of the system log and offers to send it, with the user's
// description, name and e-mail address, to the crash-report server. The report is
// archived beside itself either way, so it is offered only once.
//
// Main thread only. The reporter owns itself while its window is open and lets go of
// itself when the window closes.

#include <Platform/Core/Object.h>

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QLineEdit;
class QMessageBox;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QWidget;

namespace tumblewire {
class CrashReporterWindow;
}

// The reporter's user-default keys. None is registered: an absent key reads as NO or nil.
inline const QString zvCrashReporterDontCheckAtStartupKey = QStringLiteral("zvCrashReporterDontCheckAtStartup");
inline const QString zvCrashReporterDontUseEncryptionKey = QStringLiteral("zvCrashReporterDontUseEncryption");
inline const QString zvCrashReporterLastContactNameKey = QStringLiteral("zvCrashReporterContactName");
inline const QString zvCrashReporterLastEmailAddressKey = QStringLiteral("zvCrashReporterLastEmailAddress");
inline const QString ApplicationLastCrashedDateTimeKey = QStringLiteral("ApplicationLastCrashedDateTime");
// The crash-report server, a host with an optional port; the upload goes to its path "/".
inline const QString zvCrashReporterServerKey = QStringLiteral("zvCrashReporterServer");
inline const QString zvCrashReporterDefaultServer = QStringLiteral("crashreports.zorvane.com");

class zvCrashReporter : public platform::Object {
public:
    zvCrashReporter();
    ~zvCrashReporter() override;

    // The shared reporter, made at the first call that finds something to report; null
    // when there is nothing to report (each such call looks again).
    static std::shared_ptr<zvCrashReporter> defaultCrashReporter();
    static std::shared_ptr<zvCrashReporter> defaultCrashReporterWithLog(const QString& path);

    static bool dontCheckAtStartup();
    static void setDontCheckAtStartup(bool dontCheck);
    static bool dontUseEncryption();

    // The diagnostic-reports folder.
    static QString defaultCrashReporterLogsPath();
    // The newest report of this program in that folder (reports it supersedes are renamed
    // with ".archive.log" appended); null when there is none. Found once per folder and
    // process.
    static QString defaultCrashLogPath();

    static QString lastCrashReport();
    // The report's text, or null when the file is not a readable report. With reset, a
    // report whose "Date/Time:" is not after the last one handled gives null and stays;
    // any other report is appended to "<path>.archive.log", deleted, and its date stored,
    // and it gives null when it belongs to another version of the program.
    static QString lastCrashReportforPath(const QString& path, bool resetCrashReport);
    static bool appendString(const QString& string, const QString& path);
    // The system-log excerpt of the last 24 hours.
    static QString consoleLog();

    // Set-up with the newest report (the path is not used: the default one is always
    // taken); false when there is nothing to show.
    bool initWithLog(const QString& path);

    // Send button: keeps the name and e-mail address for next time, then sends.
    void send();
    // Cancel button: closes the window.
    void cancel();
    void windowWillClose();

    void sendRequest();
    void endProgressSheet();
    void progressSheetCancel();
    void sendRequestTimerFired();

    void connectionDidReceiveResponse();
    void connectionDidReceiveData(const QByteArray& data);
    void connectionDidFailWithError(const QString& errorDescription);
    void connectionDidFinishLoading();
    void sheetDidEnd(int returnCode);
    void failedSheetDidEnd(int returnCode);

    QString localizedStringForKey(const QString& key, const QString& value) const;

    // The window's parts.
    QWidget* crashWindow() const;
    QPlainTextEdit* crashLogTextView() const;
    QPlainTextEdit* crashDescriptionTextView() const;
    QLineEdit* contactNameTextField() const;
    QLineEdit* contactEmailAddressTextField() const;
    QDialog* progressSheet() const;
    QProgressBar* progressIndicator() const;

    // The report and log text as it will be sent: the user's edit of it, or, untouched,
    // the text it was given (the view shows line breaks but does not keep their kind).
    QString crashLogText() const;
    // Whether an upload is running.
    bool isSending() const { return m_connection != nullptr; }

private:
    bool loadInterface();
    void showFailureSheet(const QString& message);
    void releaseConnection();

    QPointer<tumblewire::CrashReporterWindow> m_crashWindow;
    QPlainTextEdit* m_crashLogTextView = nullptr;
    QPlainTextEdit* m_crashDescriptionTextView = nullptr;
    QLineEdit* m_contactNameTextField = nullptr;
    QLineEdit* m_contactEmailAddressTextField = nullptr;
    QDialog* m_progressSheet = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QByteArray m_receivedData;
    QNetworkReply* m_connection = nullptr;   // owned by m_network; released when the upload ends

    QString m_crashLogText;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QTimer> m_retryTimer;
};
