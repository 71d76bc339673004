// Timers on the manual clock: single shots fire once, repeating timers once a period and
// in time order with the others, a restart postpones, a stopped or destroyed timer never
// fires (also when another timer's action destroys it), timers left on a manual clock
// that goes away stop; the real clock never goes back and its timers fire.

#include <Platform/Core/Timers/Clock.h>
#include <Platform/Core/Timers/ManualClock.h>
#include <Platform/Core/Timers/Timer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// What fired, and when after the test began (milliseconds on the manual clock).
struct Log {
    double start = Clock::now();
    std::vector<std::pair<std::string, long>> fired;
    std::function<void()> note(const std::string& name)
    {
        return [this, name] { fired.emplace_back(name, std::lround((Clock::now() - start) * 1000)); };
    }
};

using Firings = std::vector<std::pair<std::string, long>>;

TEST(ManualClockTimers, SingleShotFiresOnceWhenDue)
{
    ManualClock clock;
    Log log;
    Timer timer(log.note("once"));
    timer.start(1.0);
    EXPECT_TRUE(timer.isActive());
    clock.advance(0.999);
    EXPECT_TRUE(log.fired.empty());
    clock.advance(0.001);
    clock.advance(10);
    EXPECT_EQ(log.fired, (Firings{{"once", 1000}}));
    EXPECT_FALSE(timer.isActive());
}

TEST(ManualClockTimers, RepeatingTimersFireOncePerPeriodInTimeOrderWithOthers)
{
    ManualClock clock;
    Log log;
    Timer fast(log.note("fast")), slow(log.note("slow")), once(log.note("once")), delayed(log.note("delayed"));
    fast.setRepeating(true);
    slow.setRepeating(true);
    delayed.setRepeating(true);
    slow.start(0.3);
    fast.start(0.2);
    once.start(0.5);
    delayed.start(0.2, 0.05);   // first after the delay, then at the interval (drag sessions' periodic events)
    // Each fires at its own time, those due together in the order they were scheduled
    // (a repeating timer is scheduled again when it fires).
    clock.advance(0.35);
    clock.advance(0.3);
    EXPECT_EQ(log.fired, (Firings{{"fast", 200},
                                  {"delayed", 200},
                                  {"delayed", 250},
                                  {"slow", 300},
                                  {"delayed", 300},
                                  {"delayed", 350},
                                  {"fast", 400},
                                  {"delayed", 400},
                                  {"delayed", 450},
                                  {"once", 500},
                                  {"delayed", 500},
                                  {"delayed", 550},
                                  {"slow", 600},   // rescheduled before fast was
                                  {"fast", 600},
                                  {"delayed", 600},
                                  {"delayed", 650}}));
}

TEST(ManualClockTimers, RestartPostponesAndStopOrDestructionPreventsFiring)
{
    ManualClock clock;
    Log log;
    Timer restarted(log.note("restarted")), stopped(log.note("stopped"));
    auto destroyed = std::make_unique<Timer>(log.note("destroyed"));
    auto destroyedByOther = std::make_unique<Timer>(log.note("destroyedByOther"));
    // Due at the same moment as its victim and started first, so it runs first.
    Timer killer([&] { destroyedByOther.reset(); });
    killer.start(0.5);
    destroyedByOther->start(0.5);
    restarted.start(1.0);
    stopped.start(0.2);
    destroyed->start(0.1);
    clock.advance(0.05);
    destroyed.reset();
    stopped.stop();
    clock.advance(0.75);   // 0.8
    restarted.start(1.0);  // now due at 1.8
    clock.advance(0.9);
    EXPECT_TRUE(log.fired.empty());
    clock.advance(0.1);
    EXPECT_EQ(log.fired, (Firings{{"restarted", 1800}}));
    EXPECT_EQ(clock.scheduledCount(), 0u);
}

TEST(ManualClockTimers, ActionsMayStopRestartOrDestroyTheirOwnTimer)
{
    ManualClock clock;
    Log log;
    Timer repeating;
    int ticks = 0;
    repeating.setRepeating(true);
    repeating.setAction([&] {
        if (++ticks == 3)
            repeating.stop();
    });
    repeating.start(0.1);
    auto selfDestroying = std::make_unique<Timer>();
    selfDestroying->setAction([&] { selfDestroying.reset(); });
    selfDestroying->start(0.05);
    Timer rearming;
    int rearms = 0;
    rearming.setAction([&] {
        if (++rearms < 4)
            rearming.start(0.25);   // started again inside the advance: fires again within it
    });
    rearming.start(0.25);
    clock.advance(5);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(repeating.isActive());
    EXPECT_EQ(selfDestroying, nullptr);
    EXPECT_EQ(rearms, 4);
}

TEST(ManualClockTimers, TimersLeftOnAClockThatGoesAwayStop)
{
    int fired = 0;
    Timer timer([&] { ++fired; });
    {
        ManualClock clock;
        timer.start(0.01);
        EXPECT_TRUE(timer.isActive());
    }
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(Clock::timeSource(), nullptr);   // the real clock again
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(fired, 0);
}

TEST(RealClock, NeverGoesBackAndItsTimersFire)
{
    double before = Clock::now();
    for (int i = 0; i < 100000; ++i) {
        const double now = Clock::now();
        ASSERT_GE(now, before);
        before = now;
    }
    // A manual clock starts where the real one stands.
    {
        ManualClock clock;
        EXPECT_GE(Clock::now(), before);
        clock.advance(1);
    }
    EXPECT_GE(Clock::now(), before);

    int fired = 0;
    Timer repeating([&] { ++fired; });
    repeating.setRepeating(true);
    const double started = Clock::now();
    repeating.start(0.02);
    QElapsedTimer waited;
    waited.start();
    while (fired < 3 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    repeating.stop();
    EXPECT_GE(fired, 3);
    EXPECT_GE(Clock::now() - started, 0.06 - 1e-3);   // never early
}

}  // namespace
