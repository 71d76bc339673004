// The bug reporter: the exact multipart body as the server receives it, an HTTP error
// reported as a failure and retried 0.5 s later with a body built afresh, a time-out
// reported, the progress sheet's Cancel, the window's preparation, and the log excerpt
// read from a child with an argument list, a time limit and off the main thread.

#include "NetworkTestSupport.h"

#include <ZVAppKit/Network/BugReportForm.h>
#include <ZVAppKit/Network/SystemLogExcerpt.h>
#include <ZVAppKit/Network/WebRequests.h>
#include <ZVAppKit/Network/ZVBugReporter.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>

#include <tests/support/LogCapture.h>
#include <tests/support/Screenshots.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace nettest {
namespace {

// SetUp stores this path as part of a full URL, and the tests serve answers under the same path.
// It is compared with the request's whole target, so a query added to the POST would fail the
// comparison.
const QByteArray kEndpoint = "/support/createcase/";
// Must match the reporter's own boundary byte for byte, since both the Content-Type header and the
// body are compared with it. In the body each delimiter has two more dashes in front, and the
// closing one two more behind.
const QByteArray kBoundary = "----------0xKhTmLbOuNdArY";

// The reporter and the bundle are shared objects that outlive a test, so SetUp gives each test its
// own endpoint, no stored contact details and a fixed program name and version, and TearDown ends
// what is still open and puts the bundle values back. A test fills in the window with fillIn,
// starts the request with clickSend, waits for the resulting alert by name and presses one of its
// buttons, then looks at what the server recorded.
class BugReporterTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        // The URL contains the server's port, which is only known while the test runs.
        defaults.setString(ZVBugReporterURLKey, m_server->url(kEndpoint).toString());
        // Showing the window copies stored details into the fields, so values left by another test
        // would turn up here.
        defaults.removeObject(ZVBugReporterLastContactNameKey);
        defaults.removeObject(ZVBugReporterLastEmailAddressKey);
        platform::Bundle& bundle = platform::Bundle::mainBundle();
        // These three values reach the report: the name as "App Name", the two versions together
        // as "App Version: 3.1.0 (3100)", and the long one again in the part "appversion".
        for (const auto& [key, value] : {std::pair{QStringLiteral("CFBundleExecutable"), QStringLiteral("Toonfold")},
                                         std::pair{platform::CFBundleShortVersionStringKey, QStringLiteral("3.1.0")},
                                         std::pair{platform::CFBundleVersionKey, QStringLiteral("3100")}}) {
            // The old value has to be read before the next line overwrites it, or TearDown would
            // restore the test's own value.
            m_savedInfo.append({key, bundle.objectForInfoDictionaryKey(key)});
            bundle.setInfoValue(key, platform::Value(value));
        }
    }

    // Also runs after a failed ASSERT has ended the test early, when a request may be in progress
    // or an alert on screen. The sending is stopped before the alert is looked for, and the base
    // class is torn down last, after everything that may still use its server.
    void TearDown() override
    {
        ZVBugReporter& reporter = ZVBugReporter::sharedBugReporter();
        reporter.progressSheetCancel(nullptr);
        // Null when the test has already dismissed its alert.
        if (QWidget* alert = reporter.alert())
            alert->close();
        reporter.cancel(nullptr);
        for (const auto& [key, value] : m_savedInfo)
            platform::Bundle::mainBundle().setInfoValue(key, value);
        platform::UserDefaults::standard().removeObject(ZVBugReporterURLKey);
        NetworkTest::TearDown();
    }

    // Shows the window and fills it in.
    ZVBugReporter& fillIn(bool systemInfo)
    {
        // The window must be shown before the fields are set: showing it empties the description
        // and ticks the system information box. The description holds an en dash, to show that
        // text leaves as UTF-8, and a plain line feed, which must not become CR LF.
        ZVBugReporter& reporter = ZVBugReporter::sharedBugReporter();
        reporter.showWindow(nullptr);
        reporter._bugReportTextView->setPlainText(QStringLiteral("The balloon tail vanishes.\nIt happens on page 2 – always."));
        reporter._contactNameTextField->setText(QStringLiteral("Aline Kominsky"));
        reporter._contactEmailAddressTextField->setText(QStringLiteral("aline+comics@example.com"));
        reporter._sendSystemInfo->setChecked(systemInfo);
        return reporter;
    }

    // The button is found by its object name, not its title. The click runs the handler before it
    // returns, so callers can check the reporter's state on the next line, before the event loop
    // has turned.
    void clickSend(ZVBugReporter& reporter)
    {
        reporter.window()->findChild<QPushButton*>(QStringLiteral("send"))->click();
    }

    // The alert of that name, once it is up.
    QMessageBox* waitForAlert(ZVBugReporter& reporter, const QString& name)
    {
        // The alert is asked for anew on each turn, as it is null until one is shown. The name
        // tells success ("sentSheet") from failure ("failedSheet"): if the other one comes up, the
        // wait runs its full ten seconds and then fails.
        const bool up = waitUntil([&] { return reporter.alert() && reporter.alert()->objectName() == name && reporter.alert()->isVisible(); });
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. Callers get null and must check it or hand it to press, which does.
        EXPECT_TRUE(up) << name.toStdString();
        return up ? qobject_cast<QMessageBox*>(reporter.alert()) : nullptr;
    }

    // A null alert is reported as a failure here, so the result of waitForAlert can be passed
    // straight in. The ASSERT leaves only this function; the calling test goes on.
    static void press(QMessageBox* alert, const QString& title)
    {
        ASSERT_NE(alert, nullptr);
        for (QAbstractButton* button : alert->buttons()) {
            if (button->text() == title) {
                // Returns right after the click, since its handler may close the alert that owns
                // these buttons.
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    // The bundle's values from before the test, written by SetUp and put back by TearDown.
    QList<std::pair<QString, platform::Value>> m_savedInfo;
};

// One part as it should stand in the body. The leading CR LF belongs to the delimiter and not to
// the value before it, so parts can simply be joined: part("platform", "mac") ends in "mac", and
// the closing delimiter has to bring its own CR LF.
QByteArray part(const QByteArray& name, const QByteArray& value)
{
    return "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
}

TEST_F(BugReporterTest, TheServerReceivesTheExactBody)
{
    m_server->serve(kEndpoint, {{200, "case 4711 created"}});
    ZVBugReporter& reporter = fillIn(false);
    clickSend(reporter);
    // Already true when the click returns, before any answer can have come in.
    EXPECT_TRUE(reporter.isSending());
    // Checked for null only further down, so that a missing alert does not hide a difference in
    // the body.
    QMessageBox* sent = waitForAlert(reporter, QStringLiteral("sentSheet"));
    ASSERT_EQ(m_server->requests().size(), 1);
    // Refers into the server's list, so it holds only as long as no further request is added.
    const Request& request = m_server->requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, kEndpoint);
    EXPECT_EQ(request.headers.value("content-type"), "multipart/form-data; boundary=" + kBoundary);

    // Three kinds of line ending meet in the message: the description keeps its plain line feed,
    // the report's own lines end in CR LF, and the log keeps the line feeds it was read with. With
    // the box unticked nothing stands between the version and the log. The system version is
    // computed, as it depends on the computer the test runs on. The blank after \x93 also ends
    // that escape; a letter from a to f there would be read as part of it.
    const QByteArray expected =
        part("message", "The balloon tail vanishes.\nIt happens on page 2 \xE2\x80\x93 always.\r\n\r\n"
                        "App Name: Toonfold\r\n"
                        "App Version: 3.1.0 (3100)\r\n\r\n"
                        "\r\nConsole Log:\r\n"
                        "Dec 17 07:00:01 host Toonfold[42]: page exported\n")
        + part("name", "Aline Kominsky") + part("email", "aline+comics@example.com") + part("application", "Toonfold")
        + part("appversion", "3100") + part("osversion", ZVAppKit::operatingSystemVersionString().toUtf8())
        + part("platform", "mac") + "\r\n--" + kBoundary + "--\r\n";
    EXPECT_EQ(request.body, expected);
    QString error;
    // The comparison above trusts the expected text to be well formed; the strict parser checks
    // the received body independently. A failure must stop the test here, as the result is
    // dereferenced below.
    const auto parts = parseMultipart(request.body, kBoundary, &error);
    ASSERT_TRUE(parts) << error.toStdString();
    QList<QByteArray> names;
    for (const auto& [name, value] : *parts)
        names.append(name);
    // Compares the lists, so the order of the parts counts as well as their names.
    EXPECT_EQ(names, (QList<QByteArray>{"message", "name", "email", "application", "appversion", "osversion", "platform"}));

    // The contact details are kept for next time; the thanks close the window.
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey(ZVBugReporterLastContactNameKey), QStringLiteral("Aline Kominsky"));
    EXPECT_EQ(defaults.stringForKey(ZVBugReporterLastEmailAddressKey), QStringLiteral("aline+comics@example.com"));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->text(), QStringLiteral("Your bug report has been sent."));
    EXPECT_EQ(sent->informativeText(), QStringLiteral("Thanks for letting us know!"));
    press(sent, QStringLiteral("OK"));
    EXPECT_FALSE(reporter.window()->isVisible());
    EXPECT_FALSE(reporter.isSending());
}

TEST_F(BugReporterTest, SystemInformationBlock)
{
    // Builds the body straight from fixed figures, so the whole block can be compared. Through the
    // window the figures are those of the computer at hand.
    ZVAppKit::BugReportFields fields;
    fields.description = QStringLiteral("Crash on export");
    fields.appName = QStringLiteral("Toonfold");
    fields.shortVersion = QStringLiteral("3.1.0");
    fields.version = QStringLiteral("3100");
    fields.systemInfo = ZVAppKit::BugReportSystemInfo{QStringLiteral("Latitude 7490"), QStringLiteral("Debian 12 (linux 6.1)"),
                                                      15872, 8};
    fields.consoleLog = QStringLiteral("line\n");
    fields.platform = QStringLiteral("mac");
    const QByteArray body = ZVAppKit::bugReportBody(fields);
    // The contact name was never set, and its part must still be there with an empty value. The
    // comparison stops after it, so the later parts are not checked here.
    EXPECT_TRUE(body.startsWith(part("message", "Crash on export\r\n\r\nApp Name: Toonfold\r\nApp Version: 3.1.0 (3100)\r\n\r\n"
                                                "\r\nSystem Info:\r\nComputer Model: Latitude 7490\r\n"
                                                "Operating System: Debian 12 (linux 6.1)\r\nRAM: 15872 Mb\r\n"
                                                "Processor Count: 8\r\n\r\nConsole Log:\r\nline\n")
                                + part("name", "")))
        << body.toStdString();

    // Through the window: the ticked box puts this computer's figures in.
    m_server->serve(kEndpoint, {{200, "ok"}});
    ZVBugReporter& reporter = fillIn(true);
    clickSend(reporter);
    waitForAlert(reporter, QStringLiteral("sentSheet"));
    ASSERT_EQ(m_server->requests().size(), 1);
    const QByteArray received = m_server->requests()[0].body;
    // Read separately from the report, which works because model, memory and processor count stay
    // the same while the test runs. The operating system line lies between the two fragments
    // compared below and is not checked.
    const ZVAppKit::BugReportSystemInfo info = ZVAppKit::currentSystemInfo();
    EXPECT_GT(info.ramMegabytes, 0);
    EXPECT_GT(info.processorCount, 0);
    EXPECT_TRUE(received.contains("App Version: 3.1.0 (3100)\r\n\r\n\r\nSystem Info:\r\nComputer Model: "
                                  + info.computerModel.toUtf8() + "\r\n"));
    EXPECT_TRUE(received.contains("RAM: " + QByteArray::number(info.ramMegabytes) + " Mb\r\nProcessor Count: "
                                  + QByteArray::number(info.processorCount) + "\r\n\r\nConsole Log:\r\n"));
}

TEST_F(BugReporterTest, AnErrorAnswerIsAFailureAndIsRetried)
{
    // Answers are used up in turn: the first request gets the 500, the retry gets the 200.
    m_server->serve(kEndpoint, {{500, "<html>overloaded</html>", "text/html"}, {200, "ok"}});
    ZVBugReporter& reporter = fillIn(false);
    clickSend(reporter);
    QMessageBox* failed = waitForAlert(reporter, QStringLiteral("failedSheet"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text(), QStringLiteral("The bug report failed to be sent."));
    EXPECT_TRUE(failed->informativeText().startsWith(u"Please check your internet connection before retrying.\n\nReason: "));
    // The status has to appear in the reason, although the transfer itself completed and brought a
    // page.
    EXPECT_TRUE(failed->informativeText().contains(u"500")) << failed->informativeText().toStdString();
    EXPECT_TRUE(reporter.window()->isVisible());
    tftest::saveScreenshot(failed->grab().toImage(), QStringLiteral("ui-bug-reporter-failed"));

    // Retry: half a second later, with the body built again (the log has moved on).
    setJournal("echo \"Dec 17 07:05:00 host Toonfold[42]: second try\"\n");
    // Started before the click, so the measured time covers the whole delay before the retry.
    QElapsedTimer clock;
    clock.start();
    press(failed, QStringLiteral("Retry"));
    ASSERT_TRUE(waitUntil([&] { return m_server->requests().size() == 2; }));
    // The delay is half a second; 480 leaves a little room for a timer that fires early. The wait
    // above sets the upper limit.
    EXPECT_GE(clock.elapsed(), 480);
    // The new line must be there and the old one gone: a body kept from the first attempt would
    // fail both checks.
    EXPECT_TRUE(m_server->requests()[1].body.contains("\r\nConsole Log:\r\nDec 17 07:05:00 host Toonfold[42]: second try\n"));
    EXPECT_FALSE(m_server->requests()[1].body.contains("page exported"));
    press(waitForAlert(reporter, QStringLiteral("sentSheet")), QStringLiteral("OK"));
    EXPECT_FALSE(reporter.window()->isVisible());

    // An endpoint setting that is not a web URL fails without sending anything.
    tftest::LogCapture log;
    // Changed only after the retry is done. The next fillIn returns the same shared reporter, and
    // its click must pick up the new setting.
    platform::UserDefaults::standard().setString(ZVBugReporterURLKey, QStringLiteral("file:///tmp/createcase"));
    ZVBugReporter& again = fillIn(false);
    clickSend(again);
    QMessageBox* refused = waitForAlert(again, QStringLiteral("failedSheet"));
    ASSERT_NE(refused, nullptr);
    // Compared as a whole: with no connection made there is no "Reason:" paragraph, unlike the
    // HTTP error above.
    EXPECT_EQ(refused->informativeText(), QStringLiteral("Please check your internet connection before retrying."));
    // Still the two requests from the first half of the test.
    EXPECT_EQ(m_server->requests().size(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to create connection for url: file:///tmp/createcase.")));
}

TEST_F(BugReporterTest, ATimeOutAndADroppedConnectionAreReported)
{
    // Far below the 3000 ms the first answer is held back, so the time-out is certain to come
    // first.
    ZVAppKit::setTransferTimeoutMs(300);
    // The fields are status, body, type, delay and drop. The second answer has drop set, so its
    // connection is closed and neither its status nor its body is sent.
    m_server->serve(kEndpoint, {{200, "late", "text/plain", 3000}, {200, "x", "text/plain", 0, true}});
    ZVBugReporter& reporter = fillIn(false);
    clickSend(reporter);
    QMessageBox* failed = waitForAlert(reporter, QStringLiteral("failedSheet"));
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->informativeText().endsWith(u"The request timed out.")) << failed->informativeText().toStdString();

    // Cancel: nothing more is sent and the window keeps its contents.
    press(failed, QStringLiteral("Cancel"));
    // Longer than the half second before a retry, so one that Cancel had failed to prevent would
    // have reached the server by now.
    pump(700);
    EXPECT_EQ(m_server->requests().size(), 1);
    EXPECT_TRUE(reporter.window()->isVisible());
    EXPECT_TRUE(reporter._bugReportTextView->toPlainText().startsWith(u"The balloon tail vanishes."));

    clickSend(reporter);
    failed = waitForAlert(reporter, QStringLiteral("failedSheet"));
    ASSERT_NE(failed, nullptr);
    // The same sheet as before, but the reason must differ, which shows that a closed connection
    // is not passed off as a time-out.
    EXPECT_FALSE(failed->informativeText().endsWith(u"The request timed out."));
    // A lower bound, so that an HTTP client which repeats a request after losing the connection
    // passes as well.
    EXPECT_GE(m_server->requests().size(), 2);
    press(failed, QStringLiteral("Cancel"));
}

TEST_F(BugReporterTest, TheProgressSheetsCancelStopsTheRequest)
{
    m_server->serve(kEndpoint, {{200, "slow", "text/plain", 2000}});
    ZVBugReporter& reporter = fillIn(false);
    clickSend(reporter);
    ASSERT_TRUE(waitUntil([&] { return reporter._progressSheet->isVisible(); }));
    // Waits until the request is at the server, so that Cancel meets one that is really under way
    // and not the reading of the log before it. The server records a request before it waits out
    // the answer's delay.
    ASSERT_TRUE(waitUntil([&] { return m_server->requests().size() == 1; }));
    // The sheet is a window of its own: laid over the report window where it stands.
    QImage shot = reporter.window()->grab().toImage();
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved.
        QPainter painter(&shot);
        // Both are top-level windows with positions in screen coordinates, so the difference is
        // the sheet's place within the picture: a window at (100, 80) and a sheet at (160, 120)
        // give (60, 40).
        const QPoint at = reporter._progressSheet->geometry().topLeft() - reporter.window()->geometry().topLeft();
        painter.drawImage(at, reporter._progressSheet->grab().toImage());
    }
    tftest::saveScreenshot(shot, QStringLiteral("ui-bug-reporter-sending"));
    reporter._progressSheet->findChild<QPushButton*>(QStringLiteral("progressCancel"))->click();
    EXPECT_FALSE(reporter.isSending());
    EXPECT_FALSE(reporter._progressSheet->isVisible());
    // Longer than the answer's 2000 ms delay: a late answer to the cancelled request would have
    // brought up an alert by now.
    pump(2300);
    EXPECT_EQ(reporter.alert(), nullptr);
    EXPECT_TRUE(reporter.window()->isVisible());
    EXPECT_TRUE(reporter._bugReportTextView->toPlainText().startsWith(u"The balloon tail vanishes."));
}

TEST_F(BugReporterTest, ShowingTheWindowPreparesIt)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setString(ZVBugReporterLastContactNameKey, QStringLiteral("Chris Ware"));
    defaults.setString(ZVBugReporterLastEmailAddressKey, QStringLiteral("chris@example.com"));
    ZVBugReporter& reporter = ZVBugReporter::sharedBugReporter();
    reporter.showWindow(nullptr);
    // Puts in a text and unticks the box, so that the second showWindow has something to reset
    // even though the window is already open.
    reporter._bugReportTextView->setPlainText(QStringLiteral("old"));
    reporter._sendSystemInfo->setChecked(false);
    reporter.showWindow(nullptr);
    EXPECT_TRUE(reporter.window()->isVisible());
    EXPECT_EQ(reporter.window()->level(), platform::FloatingWindowLevel);
    EXPECT_EQ(reporter._contactNameTextField->text(), QStringLiteral("Chris Ware"));
    EXPECT_EQ(reporter._contactEmailAddressTextField->text(), QStringLiteral("chris@example.com"));
    EXPECT_TRUE(reporter._bugReportTextView->toPlainText().isEmpty());
    EXPECT_TRUE(reporter._sendSystemInfo->isChecked());

    // Empty stored details leave the fields as they are; empty ones are stored too.
    defaults.setString(ZVBugReporterLastContactNameKey, QString(""));
    reporter._contactNameTextField->setText(QStringLiteral("typed"));
    reporter.showWindow(nullptr);
    EXPECT_EQ(reporter._contactNameTextField->text(), QStringLiteral("typed"));
    m_server->serve(kEndpoint, {{200, "ok"}});
    reporter._contactEmailAddressTextField->clear();
    clickSend(reporter);
    // Checked before the event loop runs again, so the details must be stored when Send is
    // clicked, not when the answer arrives.
    EXPECT_EQ(defaults.stringForKey(ZVBugReporterLastEmailAddressKey), QString(""));
    reporter._bugReportTextView->setPlainText(QStringLiteral("The lettering tool drops the last word when I press Tab."));
    press(waitForAlert(reporter, QStringLiteral("sentSheet")), QStringLiteral("OK"));

    // The rest only sets up the window for the picture; the thanks alert has closed it.
    reporter.showWindow(nullptr);
    reporter._contactNameTextField->setText(QStringLiteral("Chris Ware"));
    reporter._contactEmailAddressTextField->setText(QStringLiteral("chris@example.com"));
    reporter._bugReportTextView->setPlainText(
        QStringLiteral("The lettering tool drops the last word of a balloon when I press Tab to leave it."));
    tftest::saveScreenshot(reporter.window()->grab().toImage(), QStringLiteral("ui-bug-reporter"));
}

// Needs no fixture: the excerpt is read from small scripts written to a temporary folder, without
// server or window.
TEST(SystemLogExcerpt, AnArgumentListATimeLimitAndTheFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes an executable shell script and answers its path. The file is closed before it is run
    // so that its buffered contents are on disk, and it needs the execute permission, which a
    // newly created file lacks.
    auto script = [&dir](const char* name, const QByteArray& body) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };

    // Each argument arrives as one, blanks and all; nothing is read by a shell.
    const QString echo = script("echo-args", "for a in \"$@\"; do echo \"arg:$a\"; done\necho oops >&2\n");
    EXPECT_EQ(ZVAppKit::systemLogExcerpt(echo, ZVAppKit::systemLogArguments(), 5000, {QStringLiteral("arg:")}),
              QStringLiteral("arg:--user\narg:--since\narg:24 hours ago\narg:--no-pager\noops\n"));
    const QString marker = dir.filePath(QStringLiteral("ran"));
    // Both places of %1 become the marker's path. A shell that parsed this text would run touch,
    // after the closing quote or in the substitution, and create the file.
    const QString hostile = QStringLiteral("\"; touch %1; echo \"$(touch %1)").arg(marker);
    // The result is not looked at; what counts is whether the marker exists afterwards.
    ZVAppKit::systemLogExcerpt(echo, {hostile}, 5000, {hostile});
    EXPECT_FALSE(QFile::exists(marker));

    // A log that does not end in time is killed; what it wrote is kept.
    const QString slow = script("slow", "echo \"Toonfold early\"\nsleep 5\necho \"Toonfold late\"\n");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ZVAppKit::systemLogExcerpt(slow, {}, 300, {QStringLiteral("Toonfold")}), QStringLiteral("Toonfold early\n"));
    // Well under the script's five-second sleep, with room for a busy machine. The sleep is a
    // process of its own and can hold the output open after the shell is killed, so waiting for
    // the output to end would fail here.
    EXPECT_LT(clock.elapsed(), 3000);

    // Only lines that name the program or its identifier; no program, no excerpt.
    const QString mixed = script("mixed", "echo \"a Toonfold b\"\necho \"c other d\"\necho \"e com.zorvane.toonfold f\"\n");
    EXPECT_EQ(ZVAppKit::systemLogExcerpt(mixed, {}, 5000, {QStringLiteral("Toonfold"), QStringLiteral("com.zorvane.toonfold")}),
              QStringLiteral("a Toonfold b\ne com.zorvane.toonfold f\n"));
    EXPECT_TRUE(ZVAppKit::systemLogExcerpt(QString(), {}, 5000, {QStringLiteral("x")}).isEmpty());
    // A program that cannot be started gives an empty excerpt, the same as no program at all.
    EXPECT_TRUE(ZVAppKit::systemLogExcerpt(dir.filePath(QStringLiteral("missing")), {}, 5000, {QStringLiteral("x")}).isEmpty());
}

TEST_F(BugReporterTest, TheLogIsReadWhileTheInterfaceGoesOn)
{
    // The one-second sleep sets the scale for the times checked below.
    setJournal("sleep 1\necho \"Dec 17 07:00:09 host Toonfold[42]: slow journal\"\n");
    m_server->serve(kEndpoint, {{200, "ok"}});
    ZVBugReporter& reporter = fillIn(false);
    // Declared before the timer, whose slot refers to it, so it is destroyed after the timer.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    clickSend(reporter);
    // The click has to return long before the journal's second is over, or reading it would have
    // blocked the interface.
    EXPECT_LT(clock.elapsed(), 300);
    ASSERT_TRUE(waitUntil([&] { return m_server->requests().size() == 1; }));
    // The request cannot leave before the log is in, as the body contains it. The 100 ms below the
    // full second are tolerance.
    EXPECT_GE(clock.elapsed(), 900);
    // A tick every 50 ms makes about twenty in a second; half of them is enough on a slow machine.
    EXPECT_GE(ticks, 10);   // the event loop ran while the journal was read
    EXPECT_TRUE(m_server->requests()[0].body.contains("Toonfold[42]: slow journal\n"));
    // Lets the sending finish within the test, so TearDown does not have to break it off.
    waitForAlert(reporter, QStringLiteral("sentSheet"));
}

}  // namespace
}  // namespace nettest

namespace nettest {
namespace {

TEST(BugReporterFiles, AppendString)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.log"));
    // The file does not exist yet, so the first call must create it and the second must add to its
    // end. The dash checks that the text is written as UTF-8.
    EXPECT_TRUE(ZVBugReporter::appendString(QStringLiteral("first – "), path));
    EXPECT_TRUE(ZVBugReporter::appendString(QStringLiteral("second\n"), path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first \xE2\x80\x93 second\n"));
    // A missing folder is not created; the call reports failure instead.
    EXPECT_FALSE(ZVBugReporter::appendString(QStringLiteral("x"), dir.filePath(QStringLiteral("missing/report.log"))));
    EXPECT_FALSE(ZVBugReporter::appendString(QStringLiteral("x"), dir.path()));   // a folder
}

}  // namespace
}  // namespace nettest
