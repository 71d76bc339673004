// The reporter's window and the upload, against a strict server on 127.0.0.1.

#include "LoopbackServer.h"
#include "ReporterTestSupport.h"

#include <Platform/Core/UserDefaults.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

using namespace crashtest;

namespace {

// The same moment stands in the report's file name as 2024-06-01-120000-000.
const QString kDate = QStringLiteral("2024-06-01 12:00:00.000 +0000");

// The body exactly as the endpoint takes it, spelled out here on its own.
QByteArray expectedBody(const QByteArray& log, const QByteArray& description, const QByteArray& name,
                        const QByteArray& email)
{
    // A delimiter line is two dashes plus the boundary: the Content-Type header names it with 10
    // leading dashes, so 12 stand here. The last delimiter has two more dashes at its end.
    return "\r\n------------0xKhTmLbOuNdArY\r\n"
           "Content-Disposition: form-data; name=\"logfile\"; filename=\"CreatedByTumblewire\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n"
           + log
           + "\r\n------------0xKhTmLbOuNdArY\r\n"
             "Content-Disposition: form-data; name=\"description\"\r\n\r\n"
           + description
           + "\r\n------------0xKhTmLbOuNdArY\r\n"
             "Content-Disposition: form-data; name=\"contactname\"\r\n\r\n"
           + name
           + "\r\n------------0xKhTmLbOuNdArY\r\n"
             "Content-Disposition: form-data; name=\"emailaddress\"\r\n\r\n"
           + email + "\r\n------------0xKhTmLbOuNdArY--\r\n";
}

// Finds a message box of the reporter's window by object name. Hidden boxes are passed over, so a
// sheet that was dismissed but still exists does not count as shown. Null when there is no window
// or no such box is visible.
QMessageBox* visibleSheet(const zvCrashReporter& reporter, const char* name)
{
    if (!reporter.crashWindow())
        return nullptr;
    for (QMessageBox* box : reporter.crashWindow()->findChildren<QMessageBox*>(QString::fromLatin1(name))) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Starts each test with one report, an application log and a kept contact on disk, but no reporter
// yet: a test sets up its server and any changed defaults first, then calls open(). The expected
// texts come from shownLog() and sentBody(), built from the same report and log.
class UploadTest : public ReporterTest {
protected:
    void SetUp() override
    {
        // The base class goes first: it clears the very keys that are set below and makes the
        // folder the report is written to.
        ReporterTest::SetUp();
        m_report = reportText(kDate, currentVersion());
        addReport(tumblewire_name() + QStringLiteral("_2024-06-01-120000-000_host.crash"), m_report);
        writeApplicationLog();
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        defaults.setString(zvCrashReporterLastContactNameKey, QStringLiteral("Ana Müller"));
        defaults.setString(zvCrashReporterLastEmailAddressKey, QStringLiteral("ana@example.org"));
        // With encryption off the server receives plain HTTP and can record the request.
        defaults.setBool(zvCrashReporterDontUseEncryptionKey, true);
    }
    void TearDown() override
    {
        // The reporter goes while the test's PATH and files are still in place. A test that has
        // already let go of it leaves a null pointer, which closeReporter accepts.
        closeReporter(m_reporter);
        ReporterTest::TearDown();
    }
    static QString tumblewire_name();

    // Opens the reporter against `server`, with a description typed in.
    void open(const LoopbackServer& server)
    {
        // The address holds the port of this very server, so it is stored anew for each one,
        // before the reporter is made.
        platform::UserDefaults::standard().setString(zvCrashReporterServerKey, server.authority());
        m_reporter = zvCrashReporter::defaultCrashReporter();
        ASSERT_NE(m_reporter, nullptr);
        m_reporter->crashDescriptionTextView()->setPlainText(QStringLiteral("I dropped a photo on a panel.\nCafé scene."));
    }
    QByteArray shownLog() const
    {
        // The heading is set off with CR LF, while the report and the log use plain line feeds;
        // the mixture is part of what the tests compare.
        return (m_report + QStringLiteral("\r\nConsole.log:\r\n") + applicationLogExcerpt()).toUtf8();
    }
    QByteArray sentBody(const QByteArray& name = "Ana Müller", const QByteArray& email = "ana@example.org") const
    {
        // The description repeats the text typed in by open(); change both together.
        return expectedBody(shownLog(), "I dropped a photo on a panel.\nCafé scene.", name, email);
    }

    QString m_report;
    std::shared_ptr<zvCrashReporter> m_reporter;
};

QString UploadTest::tumblewire_name()
{
    // The report's file name starts with the name of the running program, which is the test binary
    // here, so it is read from the link in /proc.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
}

// Searches by the visible label, so a renamed button gives null. The window has to exist.
QPushButton* sendButton(const zvCrashReporter& reporter)
{
    for (QPushButton* b : reporter.crashWindow()->findChildren<QPushButton*>()) {
        if (b->text() == u"Send")
            return b;
    }
    return nullptr;
}

TEST_F(UploadTest, TheWindowShowsTheReportTheLogAndTheKeptContact)
{
    LoopbackServer server;
    open(server);
    EXPECT_TRUE(m_reporter->crashWindow()->isVisible());
    EXPECT_TRUE(m_reporter->crashWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(m_reporter->crashLogText().toUtf8(), shownLog());
    // The text view holds lines, not their endings, so each CR LF of the log reads back as a
    // single line feed.
    EXPECT_EQ(m_reporter->crashLogTextView()->toPlainText(), QString::fromUtf8(shownLog()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(m_reporter->contactNameTextField()->text(), QStringLiteral("Ana Müller"));
    EXPECT_EQ(m_reporter->contactEmailAddressTextField()->text(), QStringLiteral("ana@example.org"));
    // One shared reporter while its window is open.
    EXPECT_EQ(zvCrashReporter::defaultCrashReporter(), m_reporter);

    // Cancel closes the window; the reporter lets go of itself and the report, archived,
    // is not offered again.
    const std::weak_ptr<zvCrashReporter> weak = m_reporter;
    for (QPushButton* b : m_reporter->crashWindow()->findChildren<QPushButton*>()) {
        // Sheets are windows of their own and can have a Cancel button too; comparing window()
        // picks the one that sits directly in the reporter's window.
        if (b->text() == u"Cancel" && b->window() == m_reporter->crashWindow())
            b->click();
    }
    m_reporter.reset();
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }));
    EXPECT_EQ(zvCrashReporter::defaultCrashReporter(), nullptr);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UploadTest, SendPostsTheFormByteForByteAndThanksTheUser)
{
    LoopbackServer server({200});
    open(server);
    m_reporter->contactNameTextField()->setText(QStringLiteral("Ana Müller-Ríos"));
    sendButton(*m_reporter)->click();
    // Checked with no event loop run in between, so the click itself has to bring up the sheet.
    EXPECT_TRUE(m_reporter->progressSheet()->isVisible());
    // A progress bar whose minimum and maximum are both 0 shows a busy indicator.
    EXPECT_EQ(m_reporter->progressIndicator()->maximum(), 0) << "the indicator runs while sending";

    ASSERT_TRUE(waitUntil([&] { return visibleSheet(*m_reporter, "sentSheet") != nullptr; }));
    ASSERT_EQ(server.requests().size(), 1);
    const ReceivedRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/");
    EXPECT_EQ(request.headers.value("content-type"), "multipart/form-data; boundary=----------0xKhTmLbOuNdArY");
    EXPECT_EQ(request.body, sentBody("Ana Müller-Ríos"));
    EXPECT_TRUE(request.form.has_value()) << request.formError.toStdString();
    EXPECT_FALSE(m_reporter->progressSheet()->isVisible());
    // The edited name has replaced the one SetUp stored.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(zvCrashReporterLastContactNameKey), QStringLiteral("Ana Müller-Ríos"));

    QMessageBox* sent = visibleSheet(*m_reporter, "sentSheet");
    EXPECT_EQ(sent->text(), QStringLiteral("Your crash report has been sent."));
    EXPECT_EQ(sent->informativeText(), QStringLiteral("Thank you for your submission."));
    const std::weak_ptr<zvCrashReporter> weak = m_reporter;
    // The test keeps its reference until the window is seen to close, since the condition below
    // reads through it; only then can the weak pointer show that nothing else holds the reporter.
    sent->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(waitUntil([&] { return !m_reporter->crashWindow() || !m_reporter->crashWindow()->isVisible(); }));
    m_reporter.reset();
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }));
}

TEST_F(UploadTest, AnEditedLogIsSentAsEdited)
{
    LoopbackServer server({200});
    open(server);
    // Typing at the end leaves the shown log whole in front of the note.
    QTextCursor cursor(m_reporter->crashLogTextView()->document());
    cursor.movePosition(QTextCursor::End);
    m_reporter->crashLogTextView()->setTextCursor(cursor);
    m_reporter->crashLogTextView()->insertPlainText(QStringLiteral("\nmy note"));
    m_reporter->contactEmailAddressTextField()->clear();
    sendButton(*m_reporter)->click();
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // An edited log is expected as the view gives it, with plain line feeds. Only the log part is
    // exchanged in the expected body; the form's delimiters and headers keep CR LF, and the
    // cleared address stays as an empty part.
    const QByteArray shown = QString::fromUtf8(shownLog()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
    EXPECT_EQ(server.requests()[0].body, sentBody("Ana Müller", "").replace(shownLog(), shown + "\nmy note"));
}

// An error page is not a report received: the user is told it failed and may retry,
// which sends the same body again half a second later.
TEST_F(UploadTest, AnErrorAnswerIsAFailureAndRetrySendsTheSameBodyHalfASecondLater)
{
    // The first request gets 500 and the retry gets 200.
    LoopbackServer server({500, 200});
    open(server);
    sendButton(*m_reporter)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleSheet(*m_reporter, "failedSheet") != nullptr; }));
    EXPECT_EQ(visibleSheet(*m_reporter, "sentSheet"), nullptr);
    EXPECT_FALSE(m_reporter->progressSheet()->isVisible());
    QMessageBox* failed = visibleSheet(*m_reporter, "failedSheet");
    EXPECT_EQ(failed->text(), QStringLiteral("The crash report failed to be sent."));
    EXPECT_TRUE(failed->informativeText().startsWith(
        QStringLiteral("Please check your internet connection before retrying.\n\nReason given for error: ")))
        << failed->informativeText().toStdString();
    EXPECT_EQ(failed->button(QMessageBox::Retry)->text(), QStringLiteral("Retry"));
    EXPECT_EQ(failed->defaultButton(), failed->button(QMessageBox::Retry));

    // Read before the click and on the server's own clock, so the difference covers the whole
    // delay. With a click at 1200 and a request received at 1750, it is 550 and passes.
    const qint64 retriedAt = server.nowMs();
    failed->button(QMessageBox::Retry)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleSheet(*m_reporter, "sentSheet") != nullptr; }));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].body, server.requests()[0].body);
    EXPECT_EQ(server.requests()[1].body, sentBody());
    const qint64 delay = server.requests()[1].receivedAtMs - retriedAt;
    EXPECT_GE(delay, 500);
    EXPECT_LT(delay, 3000);
}

// "Sent" only when the server accepted the report.
TEST_F(UploadTest, OnlyASuccessAnswerCountsAsSent)
{
    // 200 and 201 count as sent, while 300 lies just past the success range. The first three cases
    // each open a new window; the 404 and 503 cases reuse the one left open by the failure before
    // them.
    const struct {
        int status;
        bool sent;
    } cases[] = {{200, true}, {201, true}, {300, false}, {404, false}, {503, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        LoopbackServer server({c.status});
        // Each case has a new server, so the address changes even when the window stays open and
        // open() is not called.
        platform::UserDefaults::standard().setString(zvCrashReporterServerKey, server.authority());
        if (!m_reporter)
            open(server);
        sendButton(*m_reporter)->click();
        ASSERT_TRUE(waitUntil([&] {
            return visibleSheet(*m_reporter, "sentSheet") || visibleSheet(*m_reporter, "failedSheet");
        }));
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_EQ(visibleSheet(*m_reporter, "sentSheet") != nullptr, c.sent);
        if (QMessageBox* failed = visibleSheet(*m_reporter, "failedSheet"))
            failed->button(QMessageBox::Cancel)->click();
        if (c.sent) {
            // Thanked, the window closes; the next case opens it again.
            visibleSheet(*m_reporter, "sentSheet")->button(QMessageBox::Ok)->click();
            closeReporter(m_reporter);
            // A report already handled is not offered again. Forgetting the stored date and
            // writing the file anew lets the next case open a reporter.
            platform::UserDefaults::standard().removeObject(ApplicationLastCrashedDateTimeKey);
            addReport(tumblewire_name() + QStringLiteral("_2024-06-01-120000-000_host.crash"), m_report);
        }
        // The old failure sheet has to be gone, or the next case's wait would take it for its own
        // answer.
        ASSERT_TRUE(waitUntil([&] { return !m_reporter || !visibleSheet(*m_reporter, "failedSheet"); }));
    }
}

TEST_F(UploadTest, AFailureCancelledLeavesTheWindowOpenForAnotherTry)
{
    LoopbackServer server;
    open(server);
    // Closed only after open() has read the port, so the address is a real one.
    server.close();   // nobody listens: the connection is refused
    sendButton(*m_reporter)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleSheet(*m_reporter, "failedSheet") != nullptr; }));
    visibleSheet(*m_reporter, "failedSheet")->button(QMessageBox::Cancel)->click();
    // A condition that never holds just runs the event loop for the given time. 800 ms outlasts
    // the half-second retry delay, so a retry started by mistake would show.
    waitUntil([] { return false; }, 800);
    EXPECT_TRUE(m_reporter->crashWindow()->isVisible());
    EXPECT_FALSE(m_reporter->isSending());
    EXPECT_EQ(visibleSheet(*m_reporter, "failedSheet"), nullptr);
}

TEST_F(UploadTest, CancelOnTheProgressSheetStopsTheUpload)
{
    LoopbackServer server({0});   // takes the request and never answers
    open(server);
    sendButton(*m_reporter)->click();
    // Waiting for the request makes sure that Cancel meets an upload already under way.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    ASSERT_TRUE(m_reporter->progressSheet()->isVisible());
    for (QPushButton* b : m_reporter->progressSheet()->findChildren<QPushButton*>())
        b->click();
    EXPECT_FALSE(m_reporter->progressSheet()->isVisible());
    EXPECT_FALSE(m_reporter->isSending());
    // A maximum of 1 ends the busy display that 0 stands for.
    EXPECT_EQ(m_reporter->progressIndicator()->maximum(), 1);
    // Leaves time for a late failure from the stopped upload to surface; cancelling must not be
    // reported as an error.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(visibleSheet(*m_reporter, "failedSheet"), nullptr);
    EXPECT_TRUE(m_reporter->crashWindow()->isVisible());
}

// Only HTTPS leaves the machine unless the user switched encryption off.
TEST_F(UploadTest, TheUploadUsesHttpsUnlessEncryptionIsSwitchedOff)
{
    LoopbackServer server({200});
    // Overrides the value from SetUp, and does so before the reporter opens.
    platform::UserDefaults::standard().setBool(zvCrashReporterDontUseEncryptionKey, false);
    open(server);
    sendButton(*m_reporter)->click();
    // The server sees a TLS handshake, turns it away, and nothing is received in the clear.
    ASSERT_TRUE(waitUntil([&] { return visibleSheet(*m_reporter, "failedSheet") != nullptr; }));
    EXPECT_GE(server.tlsHandshakes(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
