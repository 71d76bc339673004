// The system-log excerpt: the application's own log of the last 24 hours, else the
// user's journal through journalctl (a stand-in here), run without a shell and in time.

#include "ReporterTestSupport.h"
#include <tests/support/Files.h>

#include <crash-reporter/Reporter/detail/ConsoleLog.h>
#include <crash-reporter/Reports/DiagnosticReports.h>

#include <Platform/Core/Bundle.h>

#include <QElapsedTimer>
#include <QFile>

using namespace crashtest;
using namespace tftest;

namespace {

class ConsoleLogTest : public ReporterTest {
protected:
    // A journalctl stand-in with the given shell body.
    QString fakeProgram(const QByteArray& body)
    {
        const QString path = m_home.filePath(QStringLiteral("bin/journalctl"));
        writeFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

TEST_F(ConsoleLogTest, TheLogFileGivesTheEntriesOfTheLast24Hours)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-06-02T12:00:00Z"), Qt::ISODate);
    const QString path = m_home.filePath(QStringLiteral("app.log"));
    writeFile(path,
              "Toonfold log\n"                                        // unstamped: kept
              "2024-05-31T08:00:00.000Z old entry\n"                  // 52 h before: left out
              "  with a continuation line\n"                          // belongs to the old entry
              "2024-06-01T11:59:59Z just outside\n"
              "2024-06-01T12:00:00Z just inside\n"
              "2024-06-02T10:15:00.250+02:00 opened \xe2\x80\x9cIssue 3\xe2\x80\x9d\n"
              "  stack of the warning\n"
              "\n"
              "2024-06-02T11:59:00 local time without a zone\n");
    const QString expected = QStringLiteral("Toonfold log\n"
                                            "2024-06-01T12:00:00Z just inside\n"
                                            "2024-06-02T10:15:00.250+02:00 opened “Issue 3”\n"
                                            "  stack of the warning\n");
    // The last line's local time is inside the window only when the local zone is at
    // most a day away from UTC: it always is.
    EXPECT_EQ(tumblewire::logFileExcerpt(path, now), expected + QStringLiteral("2024-06-02T11:59:00 local time without a zone\n"));
    EXPECT_TRUE(tumblewire::logFileExcerpt(m_home.filePath(QStringLiteral("missing.log")), now).isEmpty());
}

TEST_F(ConsoleLogTest, TheApplicationsLogComesBeforeTheJournal)
{
    fakeProgram("echo \"$(basename \"$0\") must not run\"\n");
    writeApplicationLog();
    EXPECT_EQ(zvCrashReporter::consoleLog(), applicationLogExcerpt());
}

TEST_F(ConsoleLogTest, WithoutALogFileTheJournalLinesThatNameTheProgramAreTaken)
{
    const QString name = tumblewire::executableName();
    const QString identifier =
        platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::CFBundleIdentifierKey).toString();
    // Every argument on a line of its own, then journal lines; the arguments must reach
    // the program as they are (no shell in between to split "24 hours ago").
    fakeProgram("for a in \"$@\"; do echo \"arg <$a> " + name.toUtf8() + "\"; done\n"
                "echo \"Jun 02 10:00:01 host " + name.toUtf8() + "[42]: saved\"\n"
                "echo \"Jun 02 10:00:02 host gnome-shell[7]: unrelated\"\n"
                "echo \"Jun 02 10:00:03 host portal[9]: " + identifier.toUtf8() + " asked for a file\"\n"
                "echo \"journal note on stderr\" >&2\n");
    ASSERT_FALSE(QFile::exists(tumblewire::applicationLogFilePath()));

    const QString expected = QStringLiteral("arg <--user> %1\narg <--since> %1\narg <24 hours ago> %1\narg <--no-pager> %1\n"
                                            "Jun 02 10:00:01 host %1[42]: saved\n"
                                            "Jun 02 10:00:03 host portal[9]: %2 asked for a file\n"
                                            "journal note on stderr\n")
                                 .arg(name, identifier);
    EXPECT_EQ(zvCrashReporter::consoleLog(), expected);
}

TEST_F(ConsoleLogTest, AJournalThatDoesNotEndInTimeIsStopped)
{
    const QString program = fakeProgram("echo \"Toonfold early line\"\nexec sleep 30\n");
    QElapsedTimer clock;
    clock.start();
    const QString excerpt = tumblewire::journalExcerpt(program, {}, 300, {QStringLiteral("Toonfold")});
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(excerpt, QStringLiteral("Toonfold early line\n"));

    EXPECT_TRUE(tumblewire::journalExcerpt(m_home.filePath(QStringLiteral("bin/none")), {}, 300, {QStringLiteral("x")}).isEmpty());
    EXPECT_TRUE(tumblewire::journalExcerpt(QString(), {}, 300, {QStringLiteral("x")}).isEmpty());
}

}  // namespace
