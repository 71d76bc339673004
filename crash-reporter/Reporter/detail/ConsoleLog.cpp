/*
 * Collects recent console output as text, either from a log file or from a program that prints a
 * journal. For a file, the time stamps decide which lines fall in the last 24 hours. For a
 * program, the search words choose the lines, and the time range is left to its arguments. Both
 * give an empty string when the source cannot be opened or started.
 */
#include <crash-reporter/Reporter/detail/ConsoleLog.h>

#include <QFile>
#include <QProcess>

namespace tumblewire {

namespace {

constexpr qint64 maximumLogFileRead = 8 * 1024 * 1024;

// The time stamp a log line starts with ("2024-05-01T12:34:56", with milliseconds and
// a zone when the writer gave them), or an invalid date.
QDateTime lineStamp(QStringView line)
{
    // A cheap test before the costly parse: the shortest stamp has 19 characters, with a dash at
    // index 4 and the T at index 10.
    if (line.size() < 19 || line[4] != u'-' || line[10] != u'T')
        return {};
    const qsizetype end = line.indexOf(u' ');
    const QString stamp = (end < 0 ? line : line.left(end)).toString();
    QDateTime when = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(stamp, Qt::ISODate);
    return when;
}

}  // namespace

QString logFileExcerpt(const QString& path, const QDateTime& now)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    QByteArray bytes;
    if (size > maximumLogFileRead) {
        // Reads only the end of a large file, where the newest lines are.
        file.seek(size - maximumLogFileRead);
        bytes = file.read(maximumLogFileRead);
        // Start at the first whole line.
        bytes.remove(0, bytes.indexOf('\n') + 1);
    } else {
        bytes = file.readAll();
    }
    const QString text = QString::fromUtf8(bytes);
    const QDateTime since = now.addSecs(-24 * 60 * 60);

    QString excerpt;
    // A line without a stamp shares the fate of the last stamped one, so a message over several
    // lines stays whole. Lines before the first stamp are kept.
    bool keep = true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QDateTime stamp = lineStamp(line);
        if (stamp.isValid())
            keep = stamp >= since;
        if (keep && !line.isEmpty()) {
            excerpt += line;
            excerpt += u'\n';
        }
    }
    return excerpt;
}

QString journalExcerpt(const QString& program, const QStringList& arguments, int timeoutMs,
                       const QStringList& needles)
{
    if (program.isEmpty())
        return {};
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs))
        return {};
    // A program that runs too long is killed, but what it printed until then is still used.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());

    QString excerpt;
    for (QStringView line : QStringView(out).split(u'\n')) {
        for (const QString& needle : needles) {
            // An empty needle would match every line, so it is skipped. The break keeps a line
            // with several needles from appearing twice.
            if (!needle.isEmpty() && line.contains(needle)) {
                excerpt += line;
                excerpt += u'\n';
                break;
            }
        }
    }
    // Error output is added unfiltered, so the program's own complaints show up in the excerpt.
    return excerpt + err;
}

QStringList journalArguments()
{
    return {QStringLiteral("--user"), QStringLiteral("--since"), QStringLiteral("24 hours ago"),
            QStringLiteral("--no-pager")};
}

}  // namespace tumblewire
