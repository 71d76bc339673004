#pragma once

// A time source for tests: while it lives it is the clock's source, its time stands
// still until advance moves it, and the timers started meanwhile wait on it. Time
// starts where the replaced source stood, so it never goes back on installing.
//
// Time is kept in whole nanoseconds, so timers that fall due together by their sums of
// delays and periods are due at one moment. advance fires every timer that falls due on
// the way, in time order (timers due at the same moment in the order they were
// scheduled), each with the clock at its due time;
// timers started or restarted by those actions fire too when they fall due within the
// advance. Timers still waiting when it goes away stop without firing.
//
// Main thread only; one at a time.

#include <Platform/Core/Timers/TimeSource.h>

#include <cstdint>
#include <vector>

namespace platform {

class ManualClock : public TimeSource {
public:
    ManualClock();
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    double now() const override { return double(m_now) / 1e9; }
    void advance(double seconds);

    void schedule(Timer& timer, double due) override;
    void unschedule(Timer& timer) override;
    std::size_t scheduledCount() const { return m_entries.size(); }

private:
    struct Entry {
        Timer* timer;
        std::int64_t due;   // nanoseconds
        std::uint64_t order;
    };
    std::int64_t m_now;   // nanoseconds
    std::uint64_t m_nextOrder = 0;
    std::vector<Entry> m_entries;
    TimeSource* m_replaced;
};

}  // namespace platform
