/*
 * Runs a log program as a child process and keeps the lines of its output that mention given
 * words. The blocking work sits in one function, which the asynchronous reader runs on a pool
 * thread before queuing the result to the application object's thread. An empty program name
 * yields an empty excerpt, and the callback still gets it, so a caller can go on without a log.
 */
#include <ZVAppKit/Network/SystemLogExcerpt.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>

namespace ZVAppKit {

QString systemLogExcerpt(const QString& program, const QStringList& arguments, int timeoutMs,
                         const QStringList& needles)
{
    if (program.isEmpty())
        return {};
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With the null device as its input, a child that reads gets end of file at once instead of
    // waiting for input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    // The limit applies to starting and to finishing separately: with 10000 ms the two waits can
    // take up to 20 seconds, plus one more after a kill.
    if (!process.waitForStarted(timeoutMs))
        return {};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());

    QString excerpt;
    for (QStringView line : QStringView(out).split(u'\n')) {
        for (const QString& needle : needles) {
            // Every line contains the empty string, so an empty needle would let the whole log
            // through. The match is case-sensitive.
            if (!needle.isEmpty() && line.contains(needle)) {
                excerpt += line;
                excerpt += u'\n';
                // A line that contains several needles is taken once.
                break;
            }
        }
    }
    return excerpt + err;
}

QString systemLogProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("journalctl"));
}

QStringList systemLogArguments()
{
    // Each element reaches the program as one argument, so the spaces in the time need no quoting.
    return {QStringLiteral("--user"), QStringLiteral("--since"), QStringLiteral("24 hours ago"),
            QStringLiteral("--no-pager")};
}

void readSystemLogExcerpt(const QStringList& needles, int timeoutMs, QObject* context,
                          std::function<void(const QString& excerpt)> done)
{
    // Looked up here: the PATH is the main thread's business.
    const QString program = systemLogProgram();
    // A QPointer turns null when its object is destroyed, so it can outlive the context while the
    // log is being read.
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([program, needles, timeoutMs, guard, done = std::move(done)] {
        const QString excerpt = systemLogExcerpt(program, systemLogArguments(), timeoutMs, needles);
        // Handed over through the application object: whether the context still lives is
        // asked on the main thread only.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, [guard, done, excerpt] {
                if (guard)
                    done(excerpt);
            }, Qt::QueuedConnection);
        }
    });
}

}  // namespace ZVAppKit
