#pragma once

// A single-shot or repeating timer on the clock's time source: a QTimer on the real
// clock, the manual clock's schedule in tests. Every timer of the application is one of
// these, so tests drive them with ManualClock::advance instead of waiting.
//
// start restarts a running timer; a stopped or destroyed timer never fires. The action
// may stop, restart or destroy its own timer. A timer waits on the source that was in
// place when it was (re)started. Main thread only.

#include <QTimer>

#include <functional>

namespace platform {

class TimeSource;

class Timer {
public:
    explicit Timer(std::function<void()> action = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    // Repeating timers fire every interval after the first delay until stopped.
    void setRepeating(bool repeating) { m_repeating = repeating; }
    bool isRepeating() const { return m_repeating; }

    // Fires after `seconds`, and then every `seconds` when repeating.
    void start(double seconds) { start(seconds, seconds); }
    // Fires after `delay`, and then every `interval` when repeating.
    void start(double delay, double interval);
    void stop();
    bool isActive() const { return m_active; }
    double interval() const { return m_interval; }

    // The source's call when the timer is due (the real clock's QTimer calls it too).
    void fire();
    // The source goes away: the timer stops without firing.
    void sourceWillGoAway(TimeSource& source);

private:
    void arm(double delay);

    std::function<void()> m_action;
    bool m_repeating = false;
    bool m_active = false;
    double m_interval = 0;
    double m_due = 0;
    TimeSource* m_source = nullptr;   // where it is scheduled; null on the real clock
    QTimer m_qtimer;
};

}  // namespace platform
