// A program that crashes on purpose leaves a report; at its next start the reporter
// finds it, offers it and sends it.

#include "LoopbackServer.h"
#include <tests/support/Files.h>
#include <tests/support/Sanitizers.h>
#include "ReporterTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// Runs a separate probe program against the crash handler and the reporter, and checks what they
// leave on disk and send over the network. The fixture gives each test a temporary home and points
// the probe's environment at it, so test and child processes share their state through files.
// crashProbe() starts the probe and returns how it ended; reports() then lists what it wrote. The
// second test depends on its order: crash first, then write the log, start the probe again with a
// server running here, and start it once more after the report is archived.
extern char** environ;

using namespace crashtest;
using namespace tftest;

namespace {

const QString kProbe = QStringLiteral(CRASH_PROBE_PATH);

// Under AddressSanitizer the sanitizer's own handler, which ours hands the signal on to,
// ends the program with a status instead of the signal.
const bool kSanitizerEndsTheProgram = tftest::runsUnderAddressSanitizer();

struct ProbeEnd {
    int signal = 0;   // the signal that ended it, or 0
    int status = 0;   // its exit status otherwise
    // Ended by `expected`, as a program with only our handler is.
    bool diedOf(int expected) const
    {
        // {SIGSEGV, 0} passes for SIGSEGV; under AddressSanitizer {0, 1} passes too, but {0, 0}
        // does not. The {-1, -1} of a probe that could not be started fails in both builds,
        // because its signal is neither the expected one nor 0.
        return signal == expected || (kSanitizerEndsTheProgram && signal == 0 && status != 0);
    }
};
// Built from kProbe, which must stay above it: constants at this level are initialised in the
// order they stand.
const QString kProbeName = QFileInfo(kProbe).fileName();

class CrashHandlerTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no probe runs against a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    // Must agree with the XDG_STATE_HOME that environment() sets, or the tests would look in a
    // folder the probe does not write to.
    QString reportsFolder() const { return m_home.filePath(QStringLiteral("state/Toonfold/DiagnosticReports")); }

    QStringList environment() const
    {
        QStringList env = QProcess::systemEnvironment();
        // Inherited values go out before ours are added. With a name present twice, a lookup that
        // takes the first match would find the inherited one, and the probe would work outside
        // m_home.
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [](const QString& e) {
                                     return e.startsWith(u"XDG_STATE_HOME=") || e.startsWith(u"XDG_CONFIG_HOME=")
                                            || e.startsWith(u"QT_QPA_PLATFORM=") || e.startsWith(u"PATH=");
                                 }),
                  env.end());
        env << QStringLiteral("XDG_STATE_HOME=") + m_home.filePath(QStringLiteral("state"))
            << QStringLiteral("XDG_CONFIG_HOME=") + m_home.filePath(QStringLiteral("config"))
            << QStringLiteral("QT_QPA_PLATFORM=offscreen")
            << QStringLiteral("PATH=") + m_home.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin");
        return env;
    }

    // Runs the probe to its end.
    ProbeEnd crashProbe(const char* how)
    {
        // envp holds bare pointers into these byte arrays, so envBytes must outlive the spawn and
        // must not change once the pointers are taken. That is why the list is filled completely
        // before the second loop starts.
        QList<QByteArray> envBytes;
        for (const QString& e : environment())
            envBytes << e.toLocal8Bit();
        std::vector<char*> envp;
        for (QByteArray& e : envBytes)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        QByteArray program = kProbe.toLocal8Bit();
        // A writable array, because argv takes char* and a string literal does not convert to
        // that.
        char crashWord[] = "crash";
        QByteArray howBytes(how);
        char* argv[] = {program.data(), crashWord, howBytes.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, envp.data()) != 0)
            return {-1, -1};
        int status = 0;
        // Blocks until the child ends. With options 0 a merely stopped child is not reported, so
        // what remains is either a signal or an exit status.
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status))
            return {WTERMSIG(status), 0};
        return {0, WEXITSTATUS(status)};
    }

    QStringList reports() const
    {
        // Hidden files count as well, so a dot file left beside the report would break the tests'
        // check for exactly one file. A folder that does not exist gives an empty list.
        return QDir(reportsFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_home;
};

TEST_F(CrashHandlerTest, EveryKindOfCrashLeavesOneCompleteReport)
{
    // An empty `more` asks for nothing, since every string contains the empty one. "terminate"
    // expects SIGABRT because std::terminate ends in abort().
    const struct {
        const char* how;
        int signal;
        const char* exception;
        const char* frame;   // a function the backtrace must name
        const char* more;    // further text the report must hold
    } cases[] = {
        {"segv", SIGSEGV, "Exception Type:  SIGSEGV (segmentation fault)\nException Codes: SEGV_MAPERR at 0x0000000000000000",
         "crashByNullWrite", ""},
        {"abort", SIGABRT, "Exception Type:  SIGABRT (abort)\nException Codes: SI_TKILL", "crashByAbort", ""},
        {"terminate", SIGABRT, "Exception Type:  std::terminate (SIGABRT)", "crashByUncaughtException",
         "Application Specific Information:\nterminate called after throwing an instance of 'std::runtime_error'\n"
         "  what():  the probe's page has no panels\n"},
        {"overflow", SIGSEGV, "Exception Type:  SIGSEGV (segmentation fault)", "crashByRecursion", ""},
        {"thread", SIGSEGV, "Exception Type:  SIGSEGV (segmentation fault)", "crashByNullWrite", "  probe worker\n"},
    };
    // Matches for example crash_probe_2024-05-01-101112-345_host.crash: date, six digits of time,
    // three of milliseconds, then the host. The anchors rule out any further ending.
    const QRegularExpression name(QStringLiteral("^%1_\\d{4}-\\d\\d-\\d\\d-\\d{6}-\\d{3}_[A-Za-z0-9._-]+\\.crash$")
                                      .arg(QRegularExpression::escape(kProbeName)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Removes the previous case's report, so that the count below is this case's alone. The
        // probe therefore also has to create the folder itself.
        QDir(reportsFolder()).removeRecursively();
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const ProbeEnd end = crashProbe(c.how);
        EXPECT_TRUE(end.diedOf(c.signal)) << "signal " << end.signal << ", status " << end.status;

        const QStringList files = reports();
        ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        EXPECT_TRUE(name.match(files[0]).hasMatch()) << files[0].toStdString();
        const QString path = reportsFolder() + u'/' + files[0];
        // Masks out the two read bits for group and others and expects neither to be set.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QString text = QString::fromUtf8(readFile(path));

        // The lines the reporter reads, in the order it needs them.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Process:         %1 [").arg(kProbeName))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nVersion:         ") + currentVersion() + u'\n'));
        const QRegularExpressionMatch date =
            QRegularExpression(QStringLiteral("\nDate/Time:       (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) \\+0000\nOS Version:      \\S"))
                .match(text);
        ASSERT_TRUE(date.hasMatch()) << text.toStdString();
        // The parsed text carries no zone and is taken as local time; setTimeZone() keeps the
        // clock reading and declares it UTC. Without that, a machine two hours from UTC would be
        // 7200 seconds off and fail the 60-second limit.
        QDateTime stamped = QDateTime::fromString(date.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        stamped.setTimeZone(QTimeZone::utc());
        EXPECT_LE(std::abs(stamped.secsTo(before)), 60) << date.captured(1).toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.exception))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.more))) << text.toStdString();

        // The crashing thread's backtrace names the function that crashed.
        const qsizetype trace = text.indexOf(QRegularExpression(QStringLiteral("\nThread \\d+ Crashed:\n0   ")));
        // Stops here when the heading is missing, because the searches below start at this
        // position so that earlier sections cannot satisfy them.
        ASSERT_GE(trace, 0) << text.toStdString();
        EXPECT_TRUE(text.mid(trace).contains(QString::fromUtf8(c.frame))) << text.toStdString();
        EXPECT_TRUE(text.mid(trace).contains(kProbeName + u' ')) << "frames name their module";
        // The reporter of this program accepts it as a report of this version.
        EXPECT_EQ(zvCrashReporter::lastCrashReportforPath(path, false), text);
    }
}

// The probe's next start finds the report, offers it and sends it; the server receives
// exactly the form the endpoint takes.
TEST_F(CrashHandlerTest, TheNextStartOffersTheReportAndSendsIt)
{
    ASSERT_TRUE(crashProbe("segv").diedOf(SIGSEGV));
    ASSERT_EQ(reports().size(), 1);
    const QString reportPath = reportsFolder() + u'/' + reports()[0];
    const QByteArray report = readFile(reportPath);

    // The program's own log, one entry of the last day and one older.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Ten minutes old, so inside the last day. The entry from three days ago must be missing from
    // what is sent.
    const QByteArray recent = now.addSecs(-600).toString(Qt::ISODateWithMs).toUtf8() + " probe page saved";
    writeFile(m_home.filePath(QStringLiteral("state/Toonfold/") + kProbeName + QStringLiteral(".log")),
              now.addDays(-3).toString(Qt::ISODateWithMs).toUtf8() + " probe started\n" + recent + "\n");

    LoopbackServer server({200});
    QProcess next;
    next.setEnvironment(environment());
    next.start(kProbe, {QStringLiteral("report"), server.authority()});
    // The server lives on this thread and answers only while events are processed, which
    // waitUntil() does. The limit is twice the probe's own 30 seconds, so a send that hangs shows
    // up as exit code 4 rather than as a timeout here.
    ASSERT_TRUE(waitUntil([&] { return next.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(next.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray log = report + "\r\nConsole.log:\r\n" + recent + "\n";
    // Each delimiter line has twelve dashes: two that multipart puts before a boundary and ten
    // that belong to the boundary itself. The last one also ends in two dashes. Comparing whole
    // bodies fixes the order of the parts, their headers and every line ending.
    const QByteArray body = "\r\n------------0xKhTmLbOuNdArY\r\n"
                            "Content-Disposition: form-data; name=\"logfile\"; filename=\"CreatedByTumblewire\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n"
                            + log
                            + "\r\n------------0xKhTmLbOuNdArY\r\n"
                              "Content-Disposition: form-data; name=\"description\"\r\n\r\n"
                              "It crashed on purpose."
                              "\r\n------------0xKhTmLbOuNdArY\r\n"
                              "Content-Disposition: form-data; name=\"contactname\"\r\n\r\n"
                              "Probe"
                              "\r\n------------0xKhTmLbOuNdArY\r\n"
                              "Content-Disposition: form-data; name=\"emailaddress\"\r\n\r\n"
                              "probe@example.org"
                              "\r\n------------0xKhTmLbOuNdArY--\r\n";
    EXPECT_EQ(server.requests()[0].body, body);
    EXPECT_TRUE(server.requests()[0].form.has_value()) << server.requests()[0].formError.toStdString();

    // Archived, so the start after that has nothing to offer.
    EXPECT_FALSE(QFile::exists(reportPath));
    // The archive holds the same bytes under a longer name, which no longer ends in .crash.
    EXPECT_EQ(readFile(reportPath + QStringLiteral(".archive.log")), report);
    QProcess third;
    third.setEnvironment(environment());
    third.start(kProbe, {QStringLiteral("report"), server.authority()});
    // Blocking is fine this time: with nothing to offer, the probe returns 3 before it contacts
    // the server.
    ASSERT_TRUE(third.waitForFinished(60000));
    EXPECT_EQ(third.exitCode(), 3);
}

}  // namespace
