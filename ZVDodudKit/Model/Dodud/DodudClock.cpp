#include <ZVDodudKit/Model/Dodud/DodudClock.h>

#include <atomic>
#include <limits>

namespace ZVDodudModel {

namespace {

// Milliseconds since the epoch of the fixed date; this value when the clock runs.
constexpr qint64 Running = std::numeric_limits<qint64>::min();
std::atomic<qint64> g_fixedMSecs{Running};

}  // namespace

QDateTime DodudClock::now()
{
    const qint64 fixed = g_fixedMSecs.load(std::memory_order_relaxed);
    return fixed == Running ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(fixed);
}

void DodudClock::setFixedDate(std::optional<QDateTime> date)
{
    g_fixedMSecs.store(date ? date->toMSecsSinceEpoch() : Running, std::memory_order_relaxed);
}

bool DodudClock::isFixed()
{
    return g_fixedMSecs.load(std::memory_order_relaxed) != Running;
}

}  // namespace ZVDodudModel
