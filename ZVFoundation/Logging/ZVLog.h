#pragma once

// The logging gate. Every diagnostic line of the program passes through zvShouldLog
// before its message is formatted; a line that passes is written to the system log as
// "<label>: <function> line: <n> | <message>".

#include <QString>

#include <cstdint>

using ZVLogLevel = std::uint32_t;

enum : ZVLogLevel {
    ZVLogLevelTrace = 0,
    ZVLogLevelDebug = 1,
    ZVLogLevelInfo = 2,
    ZVLogLevelWarn = 3,
    ZVLogLevelError = 4,
    ZVLogLevelFatal = 5,
};

// The process-wide threshold; WARN until zvDetermineReleaseLoggingLevel runs.
ZVLogLevel zvLoggingLevel();
void zvSetLoggingLevel(ZVLogLevel level);

// Whether a line of `level` from the function named `function` is to be written.
// Callable from any thread.
bool zvShouldLog(ZVLogLevel level, const char* function);

// The five-character label of a level; numbers outside 0 to 5 read "DEBUG".
QString zvLoggingLevelName(ZVLogLevel level);

// The debug filter: a comma-separated list of fragments of function names. A null
// string clears it.
void ZVLogSetDebugFilter(const QString& filter);
QString zvDebugFilter();

// Sets the threshold from the user defaults and the bundle's version, writes the
// start banner the first time, and reports the debug filter at DEBUG.
void zvDetermineReleaseLoggingLevel();

namespace zvfoundation {
// Forgets that the banner was written, so the next determination writes it again: the
// banner is once per process, and tests of it share one process.
void resetLoggingBanner();
}  // namespace zvfoundation

// Whether the running system is the index-th release of the platform's table. There
// is no such release on this system: always false.
bool zvQueryOS(unsigned index);

// The computer's hardware model identifier, read once.
QString ZVQueryModelID();

// Writes one line in the gate's format, without asking the gate.
void zvWriteLogLine(ZVLogLevel level, const char* function, int line, const QString& message);

// The call-site convention: ask the gate, and only then build the message.
#define ZV_LOG(level, message)                                                    \
    do {                                                                          \
        if (zvShouldLog((level), __PRETTY_FUNCTION__))                             \
            zvWriteLogLine((level), __PRETTY_FUNCTION__, __LINE__, (message));     \
    } while (0)

#define ZV_TRACE(message) ZV_LOG(ZVLogLevelTrace, message)
#define ZV_DEBUG(message) ZV_LOG(ZVLogLevelDebug, message)
#define ZV_INFO(message) ZV_LOG(ZVLogLevelInfo, message)
#define ZV_WARN(message) ZV_LOG(ZVLogLevelWarn, message)
#define ZV_ERROR(message) ZV_LOG(ZVLogLevelError, message)
#define ZV_FATAL(message) ZV_LOG(ZVLogLevelFatal, message)
