#pragma once

// Where the clock reads the time and where timers wait: the real monotonic clock unless
// a test puts another source in its place (ManualClock). Times are seconds on the
// source's own scale.

namespace platform {

class Timer;

class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual double now() const = 0;
    // Fires the timer (Timer::fire) once the source's time reaches `due`; a timer
    // already scheduled is moved to the new time.
    virtual void schedule(Timer& timer, double due) = 0;
    virtual void unschedule(Timer& timer) = 0;
};

}  // namespace platform
