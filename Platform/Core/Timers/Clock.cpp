/*
 * Tells the time from a replaceable source behind an atomic pointer, or from the system's
 * monotonic timer while that is null. The source is not owned: it must be taken out before it is
 * destroyed.
 */
#include <Platform/Core/Timers/Clock.h>

#include <Platform/Core/Timers/TimeSource.h>

#include <QElapsedTimer>

#include <atomic>

namespace platform {

namespace {

std::atomic<TimeSource*> g_source{nullptr};

}  // namespace

// Counts from the first call, which starts the static timer.
double Clock::realNow()
{
    // QElapsedTimer is the monotonic clock of the system.
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(clock.nsecsElapsed()) / 1e9;
}

double Clock::now()
{
    TimeSource* source = g_source.load(std::memory_order_acquire);
    return source ? source->now() : realNow();
}

TimeSource* Clock::timeSource()
{
    return g_source.load(std::memory_order_acquire);
}

TimeSource* Clock::setTimeSource(TimeSource* source)
{
    return g_source.exchange(source, std::memory_order_acq_rel);
}

}  // namespace platform
