#include <Platform/Core/Timers/Timer.h>

#include <Platform/Core/Timers/Clock.h>
#include <Platform/Core/Timers/TimeSource.h>

#include <algorithm>
#include <cmath>

namespace platform {

Timer::Timer(std::function<void()> action) : m_action(std::move(action))
{
    m_qtimer.setSingleShot(true);
    // A coarse timer may fire 5% early; callers' delays are meant as the least wait.
    m_qtimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_qtimer, &QTimer::timeout, [this] { fire(); });
}

Timer::~Timer()
{
    stop();
}

void Timer::start(double delay, double interval)
{
    stop();
    // A repeating timer of no interval would fire without end at one moment.
    m_interval = std::max(0.001, interval);
    m_active = true;
    m_due = Clock::now() + std::max(0.0, delay);
    arm(std::max(0.0, delay));
}

void Timer::arm(double delay)
{
    m_source = Clock::timeSource();
    if (m_source)
        m_source->schedule(*this, m_due);
    else
        m_qtimer.start(int(std::ceil(delay * 1000)));
}

void Timer::stop()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_source)
        m_source->unschedule(*this);
    m_source = nullptr;
    m_qtimer.stop();
}

void Timer::fire()
{
    if (!m_active)
        return;
    if (m_repeating) {
        // The next time counts from when this one was due, so a late tick does not
        // shift the ones after it; a timer that fell far behind skips what it missed.
        const double now = Clock::now();
        m_due += m_interval;
        if (m_due < now - 1e-6)
            m_due = m_interval > 0 ? now + m_interval - std::fmod(now - m_due, m_interval) : now;
        arm(m_due - now);
    } else {
        m_active = false;
        m_source = nullptr;
    }
    // A copy: the action may replace itself or destroy this timer.
    const std::function<void()> action = m_action;
    if (action)
        action();
}

void Timer::sourceWillGoAway(TimeSource& source)
{
    if (m_source != &source)
        return;
    m_source = nullptr;
    m_active = false;
}

}  // namespace platform
