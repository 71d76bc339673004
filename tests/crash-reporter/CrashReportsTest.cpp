// Finding the newest report of this program, the date rule, versions and archiving.

#include "ReporterTestSupport.h"
#include <tests/support/Files.h>

#include <crash-reporter/Reports/DiagnosticReports.h>

#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace crashtest;
using namespace tftest;

namespace {

// Checks how the reporter picks a report from the folder and what it does to the files and to the
// stored date. The tests write made-up reports, call the reporter's static functions, then compare
// the folder, the archive files and the ApplicationLastCrashedDateTimeKey setting with what the
// rules demand. That setting outlasts a call: a handled report leaves its date there and the next
// one is measured against it. Loops that handle several reports therefore set or remove it before
// each case.
platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standard();
}

// Report names are built from this because the finder accepts only names that begin with it.
QString program()
{
    return tumblewire::executableName();
}

// Adds nothing to ReporterTest; it only gives these tests a suite name of their own.
class CrashReportsTest : public ReporterTest {};

TEST_F(CrashReportsTest, DontCheckAtStartupFindsNothingAndTouchesNoFile)
{
    const QString lower = addReport(program() + QStringLiteral("_2024-01-01-100000-000_host.crash"),
                                    reportText(QStringLiteral("2024-01-01 10:00:00.000 +0000"), currentVersion()));
    const QString higher = addReport(program() + QStringLiteral("_2024-02-01-100000-000_host.crash"),
                                     reportText(QStringLiteral("2024-02-01 10:00:00.000 +0000"), currentVersion()));
    // Taken after both reports are written, so any renaming or archiving during the switched-off
    // call shows as a difference.
    const QStringList before = folderContents();
    zvCrashReporter::setDontCheckAtStartup(true);

    EXPECT_EQ(zvCrashReporter::defaultCrashReporter(), nullptr);
    EXPECT_EQ(folderContents(), before);
    // A stored date would make these reports count as handled, and they would not be offered once
    // the check is on again.
    EXPECT_FALSE(defaults().hasValueForKey(ApplicationLastCrashedDateTimeKey));

    // Switched on again, the newest report is offered.
    zvCrashReporter::setDontCheckAtStartup(false);
    auto reporter = zvCrashReporter::defaultCrashReporter();
    ASSERT_NE(reporter, nullptr);
    // Offering a report archives it at once. Nothing is asserted about the lower one, since its
    // fate depends on the order in which the folder lists the two.
    EXPECT_FALSE(QFile::exists(higher));
    EXPECT_TRUE(QFile::exists(higher + QStringLiteral(".archive.log")));
    closeReporter(reporter);
    (void)lower;
}

TEST_F(CrashReportsTest, TheReportThatSortsHighestIsChosenAndThoseItSupersedesAreArchived)
{
    const QString version = currentVersion();
    // The highest name, the one from May, stands third, so taking simply the first or last added
    // would not pass by position in this list.
    const QStringList ours = {
        program() + QStringLiteral("_2024-03-01-100000-000_host.crash"),
        program() + QStringLiteral("_2024-01-01-100000-000_host.crash"),
        program() + QStringLiteral("_2024-05-01-100000-000_host.crash"),
        program() + QStringLiteral("_2024-02-01-100000-000_host.crash"),
    };
    // mid() skips the program's name and the underscore and takes ten characters, for example
    // 2024-03-01, so each report's text agrees with its name.
    for (const QString& name : ours)
        addReport(name, reportText(name.mid(program().size() + 1, 10) + QStringLiteral(" 10:00:00.000 +0000"), version));
    // Not candidates: another program's report, another extension, a report in a
    // sub-folder whose relative path does not begin with the program's name.
    addReport(QStringLiteral("OtherProgram_2030-01-01-100000-000_host.crash"), reportText(QStringLiteral("2030"), version));
    // The files that must not be chosen are dated 2030, above all of ours, so a finder that
    // accepted one would return it.
    addReport(program() + QStringLiteral("_2030-01-01-100000-000_host.txt"), reportText(QStringLiteral("2030"), version));
    addReport(QStringLiteral("old/") + program() + QStringLiteral("_2030-01-01-100000-000_host.crash"),
              reportText(QStringLiteral("2030"), version));

    // What the rule does depends on the order the folder gives; learn it first.
    QStringList order;
    // Folder order is not sorted and varies with the file system. The expectation holds only if
    // this walk meets the files in the same order as the finder does.
    QDirIterator it(reportsFolder(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QDir(reportsFolder()).relativeFilePath(it.next());
        if (ours.contains(name))
            order << name;
    }
    QStringList expected = folderContents();
    QString best;
    // Replays the rule on names. Met as March, January, May, February: March is best, January is
    // lower and stays, May replaces March, which is archived, and February stays. Met in rising
    // order, all three lower ones are archived.
    for (const QString& name : order) {
        if (best.isEmpty()) {
            best = name;
        } else if (name.compare(best, Qt::CaseInsensitive) >= 0) {
            expected.replace(expected.indexOf(best), best + QStringLiteral(".archive.log"));
            best = name;
        }
    }
    // The added ending can change an entry's place, and the lists are compared entry by entry.
    expected.sort();

    const QString found = zvCrashReporter::defaultCrashLogPath();
    EXPECT_EQ(found, reportsFolder() + u'/' + ours[2]);
    EXPECT_EQ(folderContents(), expected) << "met first: " << order.join(u' ').toStdString();
    // Found once: asking again changes nothing.
    EXPECT_EQ(zvCrashReporter::defaultCrashLogPath(), found);
    // A second walk could archive more: in the example above January would now come first and be
    // superseded by May. So the first answer has to be remembered.
    EXPECT_EQ(folderContents(), expected);
}

TEST_F(CrashReportsTest, OtherProgramsReportsAreIgnored)
{
    addReport(QStringLiteral("OtherProgram_2024-01-01-100000-000_host.crash"),
              reportText(QStringLiteral("2024-01-01 10:00:00.000 +0000"), currentVersion()));
    // Contains the program's name but does not begin with it, so a plain search for the name would
    // wrongly accept it.
    addReport(QStringLiteral("x") + program() + QStringLiteral("_2024-01-01-100000-000_host.crash"),
              reportText(QStringLiteral("2024-01-01 10:00:00.000 +0000"), currentVersion()));
    const QStringList before = folderContents();

    EXPECT_TRUE(zvCrashReporter::defaultCrashLogPath().isNull());
    EXPECT_EQ(zvCrashReporter::defaultCrashReporter(), nullptr);
    EXPECT_EQ(folderContents(), before);
    EXPECT_FALSE(defaults().hasValueForKey(ApplicationLastCrashedDateTimeKey));
}

// The date rule: a report is new when its "Date/Time:" text sorts after the stored one,
// without regard to case. A report that is not new is left where it is.
TEST_F(CrashReportsTest, OnlyAReportDatedAfterTheLastHandledOneIsShown)
{
    const QString date = QStringLiteral("2024-06-01 12:00:00.000 +0000");
    // Plain text order decides. The stored 05-31 sorts before 06-01, so the report is new; an
    // equal text is not new, even in capitals, and neither is one that is a millisecond behind the
    // stored date.
    const struct {
        const char* stored;   // null: nothing stored yet
        bool shown;
    } cases[] = {
        {nullptr, true},
        {"Date/Time:       2024-05-31 23:59:59.999 +0000\n", true},
        {"Date/Time:       2024-06-01 12:00:00.000 +0000\n", false},
        {"DATE/TIME:       2024-06-01 12:00:00.000 +0000\n", false},
        {"Date/Time:       2024-06-01 12:00:00.001 +0000\n", false},
        {"Date/Time:       2025-01-01 00:00:00.000 +0000\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing stored)");
        // Set afresh for each case, because a report that was shown has stored its own date.
        if (c.stored)
            defaults().setString(ApplicationLastCrashedDateTimeKey, QString::fromUtf8(c.stored));
        else
            defaults().removeObject(ApplicationLastCrashedDateTimeKey);
        const QString text = reportText(date, currentVersion());
        const QString path = addReport(QStringLiteral("r.crash"), text);
        // Archives are appended to, so one left by an earlier case would spoil both the comparison
        // and the check that none exists.
        QFile::remove(path + QStringLiteral(".archive.log"));

        const QString report = zvCrashReporter::lastCrashReportforPath(path, true);
        if (c.shown) {
            EXPECT_EQ(report, text);
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_EQ(readFile(path + QStringLiteral(".archive.log")), text.toUtf8());
            // The report's own date line is now the mark that later reports must pass.
            EXPECT_EQ(defaults().stringForKey(ApplicationLastCrashedDateTimeKey), dateTimeEntry(date));
        } else {
            EXPECT_TRUE(report.isNull());
            EXPECT_EQ(readFile(path), text.toUtf8());
            EXPECT_FALSE(QFile::exists(path + QStringLiteral(".archive.log")));
            EXPECT_EQ(defaults().stringForKey(ApplicationLastCrashedDateTimeKey), QString::fromUtf8(c.stored));
        }
    }
}

TEST_F(CrashReportsTest, AReportOfAnotherVersionIsArchivedAndDeletedButNotShown)
{
    const QString date = QStringLiteral("2024-06-01 12:00:00.000 +0000");
    const struct {
        QString version;
        bool shown;
    } cases[] = {
        {currentVersion(), true},
        {QStringLiteral("\?\?\? (\?\?\?)"), true},
        {QStringLiteral("2.9.1 (2.9.1)"), false},
        {QString(), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        // Without this the date stored by the previous case, which is the same one, would hide the
        // report before its version mattered.
        defaults().removeObject(ApplicationLastCrashedDateTimeKey);
        const QString text = reportText(date, c.version);
        const QString path = addReport(QStringLiteral("r%1.crash").arg(n++), text);

        const QString report = zvCrashReporter::lastCrashReportforPath(path, true);
        EXPECT_EQ(report.isNull(), !c.shown);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(readFile(path + QStringLiteral(".archive.log")), text.toUtf8());
        // The date is stored even when the version is refused, so the report counts as handled.
        EXPECT_EQ(defaults().stringForKey(ApplicationLastCrashedDateTimeKey), dateTimeEntry(date));
    }
}

// The version looked for must stand within the first 84 characters of the version line.
TEST_F(CrashReportsTest, TheVersionIsLookedForNearTheStartOfItsLine)
{
    // Eighty characters of padding leave at most four of the 84, too few for a version such as
    // 2.9.1 (2.9.1).
    const QString padding(80, u'x');
    const QString path = addReport(QStringLiteral("r.crash"),
                                   reportText(QStringLiteral("2024-06-01 12:00:00.000 +0000"), padding + currentVersion()));
    EXPECT_TRUE(zvCrashReporter::lastCrashReportforPath(path, true).isNull());
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".archive.log")));
}

TEST_F(CrashReportsTest, FilesThatAreNotReportsGiveNothing)
{
    const QString good = reportText(QStringLiteral("2024-06-01 12:00:00.000 +0000"), currentVersion());
    QString noOsVersion = good;
    noOsVersion.replace(QStringLiteral("OS Version:"), QStringLiteral("OS:"));
    QString noVersion = good;
    // The leading line break keeps the "Version:" inside "OS Version:" from being renamed as well.
    noVersion.replace(QStringLiteral("\nVersion:"), QStringLiteral("\nRelease:"));
    // The date would run backwards to the system version.
    QString swapped = good;
    // Rename first, then prepend: the other way round the new first line would be renamed too, and
    // no "OS Version:" would be left ahead of the date.
    swapped.replace(QStringLiteral("OS Version:"), QStringLiteral("OS-Version:"));
    swapped.prepend(QStringLiteral("OS Version:      Debian\n"));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"no OS Version", noOsVersion.toUtf8()},
        {"no Version line", noVersion.toUtf8()},
        {"OS Version before Date/Time", swapped.toUtf8()},
        {"not UTF-8", good.toUtf8() + "\xff\xfe tail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = reportsFolder() + QStringLiteral("/bad.crash");
        writeFile(path, c.bytes);
        EXPECT_TRUE(zvCrashReporter::lastCrashReportforPath(path, false).isNull());
        EXPECT_TRUE(zvCrashReporter::lastCrashReportforPath(path, true).isNull());
        // A file that cannot be read as a report stays as it was, even when the call is one that
        // archives.
        EXPECT_EQ(readFile(path), c.bytes);
    }
    EXPECT_TRUE(zvCrashReporter::lastCrashReportforPath(reportsFolder() + QStringLiteral("/missing.crash"), true).isNull());
    EXPECT_FALSE(defaults().hasValueForKey(ApplicationLastCrashedDateTimeKey));
}

TEST_F(CrashReportsTest, AppendStringCreatesTheFileOrAppendsToIt)
{
    // This is the archive name of a.crash, which the last part of the test relies on.
    const QString path = reportsFolder() + QStringLiteral("/a.crash.archive.log");
    EXPECT_TRUE(zvCrashReporter::appendString(QStringLiteral("first “report”\n"), path));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_TRUE(zvCrashReporter::appendString(QStringLiteral("second\n"), path));
    // The curly quotes take several bytes each, so this also checks that the text is written as
    // UTF-8.
    EXPECT_EQ(readFile(path), QStringLiteral("first “report”\nsecond\n").toUtf8());
    // Missing folders are not created; the call reports failure instead.
    EXPECT_FALSE(zvCrashReporter::appendString(QStringLiteral("x"), reportsFolder() + QStringLiteral("/no/such/folder/f")));

    // A report handled twice (the same name again) adds to its archive.
    const QString report = addReport(QStringLiteral("a.crash"), reportText(QStringLiteral("2024-06-02"), currentVersion()));
    EXPECT_FALSE(zvCrashReporter::lastCrashReportforPath(report, true).isNull());
    EXPECT_TRUE(readFile(path).startsWith("first “report”\nsecond\nProcess:"));
}

}  // namespace
