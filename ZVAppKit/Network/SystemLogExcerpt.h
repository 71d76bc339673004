#pragma once

// The system-log excerpt a bug report carries: the user's journal of the last 24 hours,
// the lines that mention the program. The log program is a child process started with
// an argument list (never a shell) and a time limit; it runs on a worker thread, so the
// interface never waits for it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace ZVAppKit {

// Runs `program` with `arguments`, waiting at most `timeoutMs` for it to end; one that
// does not end in time is killed and what it wrote so far is used. The answer is the
// lines of its standard output that contain one of `needles`, then its standard error
// (UTF-8). Empty when the program cannot be started. Blocks: call it off the main thread.
QString systemLogExcerpt(const QString& program, const QStringList& arguments, int timeoutMs,
                         const QStringList& needles);

// The log program (journalctl on the PATH; empty when there is none) and its arguments
// for the last 24 hours.
QString systemLogProgram();
QStringList systemLogArguments();

// Reads the excerpt on a worker thread and hands it to `done` on the main thread, unless
// `context` is gone by then.
void readSystemLogExcerpt(const QStringList& needles, int timeoutMs, QObject* context,
                          std::function<void(const QString& excerpt)> done);

}  // namespace ZVAppKit
