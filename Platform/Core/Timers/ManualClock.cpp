/*
 * A clock moved by hand: it installs itself as the time source, starting at the current time, and
 * fires scheduled timers as it is advanced. Its destructor puts the replaced source back before
 * telling the timers still waiting.
 */
#include <Platform/Core/Timers/ManualClock.h>

#include <Platform/Core/Timers/Clock.h>
#include <Platform/Core/Timers/Timer.h>

#include <algorithm>
#include <cmath>

namespace platform {

ManualClock::ManualClock() : m_now(std::llround(Clock::now() * 1e9)), m_replaced(Clock::setTimeSource(this)) {}

ManualClock::~ManualClock()
{
    Clock::setTimeSource(m_replaced);
    for (const Entry& entry : m_entries)
        entry.timer->sourceWillGoAway(*this);
}

void ManualClock::schedule(Timer& timer, double due)
{
    unschedule(timer);
    // Whole nanoseconds let equal due times compare equal; the growing order number then fires
    // them in the order scheduled.
    m_entries.push_back({&timer, std::llround(due * 1e9), m_nextOrder++});
}

void ManualClock::unschedule(Timer& timer)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.timer == &timer; });
}

void ManualClock::advance(double seconds)
{
    const std::int64_t end = m_now + std::llround(std::max(0.0, seconds) * 1e9);
    for (;;) {
        // Searched afresh each time: an action may stop, start or destroy timers.
        const auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.due < b.due || (a.due == b.due && a.order < b.order);
        });
        if (next == m_entries.end() || next->due > end)
            break;
        Timer* timer = next->timer;
        // An overdue timer must not turn the time back.
        m_now = std::max(m_now, next->due);
        // Erased before firing, so that the action can schedule the same timer again.
        m_entries.erase(next);
        timer->fire();
    }
    m_now = end;
}

}  // namespace platform
