#pragma once

// The system-log excerpt shown with a crash report: the last 24 hours of the
// application's own log file, or of the user's journal when there is no such file.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tumblewire {

// The lines of the log file at `path` from the 24 hours before `now`. A line that begins
// with an ISO 8601 date and time is a new entry; the lines after it, up to the next
// stamped one, belong to it. Entries stamped before the window are left out, unstamped
// text is kept. Only the last 8 MiB of the file are read.
QString logFileExcerpt(const QString& path, const QDateTime& now);

// Runs `program` (journalctl) with `arguments`, waiting at most `timeoutMs`; a program
// that does not end in time is killed and what it wrote so far is used. The answer is
// the lines of its standard output that contain one of `needles`, then its standard
// error. Empty when the program cannot be started.
QString journalExcerpt(const QString& program, const QStringList& arguments, int timeoutMs,
                       const QStringList& needles);

// The arguments for the user's journal of the last 24 hours.
QStringList journalArguments();

}  // namespace tumblewire
