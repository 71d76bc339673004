/*
 * Passes each line to the installed sink or, without one, to standard error. A single mutex guards
 * both the sink and the output, so a sink is never swapped while it runs.
 */
#include <Platform/Core/SystemLog.h>

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex& sinkLock()
{
    static std::mutex lock;
    return lock;
}
SystemLogSink& currentSink()
{
    static SystemLogSink sink;
    return sink;
}
}  // namespace

void systemLog(const QString& line)
{
    std::lock_guard guard(sinkLock());
    if (currentSink()) {
        // Runs under the lock, which is not recursive: a sink must not call systemLog itself.
        currentSink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

SystemLogSink setSystemLogSink(SystemLogSink sink)
{
    std::lock_guard guard(sinkLock());
    SystemLogSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

}  // namespace platform
