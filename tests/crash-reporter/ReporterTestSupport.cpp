/*
 * Gives each reporter test a private home and the sample files that the reporter reads. SetUp
 * moves the state folder and the PATH into the temporary home and clears the reporter's keys, so
 * reports, logs and defaults have to be written after it. addReport and writeApplicationLog then
 * put files where the reporter's own path functions point, and closeReporter ends a run by waiting
 * for the object to go. TearDown puts back the PATH alone.
 */
#include "ReporterTestSupport.h"

#include <tests/support/Files.h>

#include "LoopbackServer.h"

#include <crash-reporter/Reports/DiagnosticReports.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QWidget>

namespace crashtest {

QString currentVersion()
{
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    return QStringLiteral("%1 (%2)").arg(bundle.objectForInfoDictionaryKey(platform::CFBundleShortVersionStringKey).toString(),
                                         bundle.objectForInfoDictionaryKey(platform::CFBundleVersionKey).toString());
}

QString reportText(const QString& dateTime, const QString& version)
{
    // Both values go in with one arg call, so a percent sign inside either is left alone. The date
    // fills %1 although %2 stands earlier in the text.
    return QStringLiteral("Process:         Toonfold [4242]\n"
                          "Path:            /usr/bin/Toonfold\n"
                          "Identifier:      com.zorvane.toonfold\n"
                          "Version:         %2\n"
                          "Parent Process:  [1]\n\n"
                          "Date/Time:       %1\n"
                          "OS Version:      Debian GNU/Linux 12 (bookworm) (linux 6.1.0)\n"
                          "Report Version:  1\n\n"
                          "Exception Type:  SIGSEGV (segmentation fault)\n"
                          "Crashed Thread:  4242  Toonfold\n\n"
                          "Thread 4242 Crashed:\n"
                          "0   Toonfold                        0x000055d5c0a0b1c2 _ZN6Layout4drawEv + 18\n")
        .arg(dateTime, version);
}

QString dateTimeEntry(const QString& dateTime)
{
    // Has to match the Date/Time line of reportText() to the letter, padding and final line feed
    // included.
    return QStringLiteral("Date/Time:       %1\n").arg(dateTime);
}

void ReporterTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    qputenv("XDG_STATE_HOME", m_home.filePath(QStringLiteral("state")).toUtf8());
    QDir().mkpath(reportsFolder());

    // A journalctl of our own comes first on the PATH.
    const QString bin = m_home.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString fake = bin + QStringLiteral("/journalctl");
    tftest::writeFile(fake, "#!/bin/sh\necho \"journal stand-in for $0\"\n");
    // A PATH search passes over a file that is not executable.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_savedPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + m_savedPath);

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The standard defaults are shared by the whole process, so a value kept by an earlier test
    // would otherwise show up in this one.
    for (const QString& key : {zvCrashReporterDontCheckAtStartupKey, zvCrashReporterDontUseEncryptionKey,
                               zvCrashReporterLastContactNameKey, zvCrashReporterLastEmailAddressKey,
                               ApplicationLastCrashedDateTimeKey, zvCrashReporterServerKey})
        defaults.removeObject(key);
}

void ReporterTest::TearDown()
{
    qputenv("PATH", m_savedPath);
}

QString ReporterTest::reportsFolder() const
{
    return tumblewire::diagnosticReportsFolder();
}

QString ReporterTest::addReport(const QString& relativePath, const QString& text)
{
    const QString path = reportsFolder() + u'/' + relativePath;
    tftest::writeFile(path, text.toUtf8());
    return path;
}

QStringList ReporterTest::folderContents() const
{
    QStringList names;
    const QDir dir(reportsFolder());
    QDirIterator it(reportsFolder(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << dir.relativeFilePath(it.next());
    // The iterator promises no order; sorting makes the list comparable.
    names.sort();
    return names;
}

void ReporterTest::writeApplicationLog()
{
    // One line is 30 hours old and one an hour old. Only the newer is kept for
    // applicationLogExcerpt(), so a comparison with the excerpt fails if the older line is shown
    // too.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_stampedLine = now.addSecs(-3600).toString(Qt::ISODateWithMs) + QStringLiteral(" Toonfold opened “Issue 3.tfcomic”");
    const QString text = now.addSecs(-30 * 3600).toString(Qt::ISODateWithMs) + QStringLiteral(" Toonfold started\n")
                         + m_stampedLine + u'\n';
    tftest::writeFile(tumblewire::applicationLogFilePath(), text.toUtf8());
}

QString ReporterTest::applicationLogExcerpt() const
{
    return m_stampedLine + u'\n';
}

void ReporterTest::closeReporter(std::shared_ptr<zvCrashReporter>& reporter)
{
    if (!reporter)
        return;
    // The weak pointer watches the reporter without keeping it alive. The caller's reference has
    // to go before the wait, or the pointer could not expire.
    const std::weak_ptr<zvCrashReporter> weak = reporter;
    if (QWidget* window = reporter->crashWindow())
        window->close();
    reporter.reset();
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }, 5000)) << "the reporter did not let go of itself";
}

}  // namespace crashtest
