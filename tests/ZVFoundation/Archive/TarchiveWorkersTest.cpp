// The threads of background archive work: messages reach the main thread in order, a
// worker that waits for an answer is let go at quit, quit cancels what asks for it and
// joins every thread, and nothing starts or is delivered afterwards.

#include <ZVFoundation/Archive/detail/TarchiveWorkers.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using ZVFoundation::TarchiveWorkers;

namespace {

// Runs the main event loop until `done` holds (at most 30 s).
template <class Done>
bool spinUntil(Done done)
{
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(TarchiveWorkers, MessagesReachTheMainThreadInOrder)
{
    TarchiveWorkers workers;
    std::mutex lock;
    std::vector<int> heard;
    std::atomic<bool> allOnMain{true}, answered{false}, finished{false};
    auto note = [&](int i) {
        if (!onMainThread())
            allOnMain = false;
        std::lock_guard guard(lock);
        heard.push_back(i);
    };
    ASSERT_TRUE(workers.start([&] {
        for (int i = 0; i < 3; ++i)
            workers.deliver([&note, i] { note(i); }, false);
        // The waiting one comes after the queued ones and returns once it has run.
        answered = workers.deliver([&] { note(3); }, true);
        finished = true;
    }, {}));
    ASSERT_TRUE(spinUntil([&] { return finished.load(); }));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 3}));
    // The ended thread is joined.
    EXPECT_TRUE(spinUntil([&] { return workers.threadCount() == 0; }));
}

TEST(TarchiveWorkers, OnTheMainThreadAWaitingMessageRunsAtOnce)
{
    TarchiveWorkers workers;
    bool ran = false;
    EXPECT_TRUE(workers.deliver([&] { ran = true; }, true));
    EXPECT_TRUE(ran);
    // Not waiting, it waits for the event loop as from any thread.
    bool queued = false;
    EXPECT_TRUE(workers.deliver([&] { queued = true; }, false));
    EXPECT_FALSE(queued);
    EXPECT_TRUE(spinUntil([&] { return queued; }));
}

// The main thread never answers (as when the application quits): quit lets the worker
// go without running the message, cancels the work that asks for it, lets the rest
// finish, and returns only when every thread has ended.
TEST(TarchiveWorkers, QuitReleasesCancelsAndJoins)
{
    TarchiveWorkers workers;
    std::atomic<bool> asked{false}, answered{true}, waitingDone{false};
    std::atomic<bool> ran{false};
    ASSERT_TRUE(workers.start([&] {
        asked = true;
        answered = workers.deliver([&] { ran = true; }, true);
        waitingDone = true;
    }, {}));

    std::atomic<bool> stop{false}, cancelledDone{false};
    ASSERT_TRUE(workers.start([&] {
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancelledDone = true;
    }, [&] { stop = true; }));

    std::atomic<bool> finishingDone{false};
    ASSERT_TRUE(workers.start([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finishingDone = true;
    }, {}));

    QDeadlineTimer deadline(30000);
    while (!asked && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    workers.quit();
    EXPECT_TRUE(waitingDone);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(cancelledDone);
    EXPECT_TRUE(finishingDone);
    EXPECT_EQ(workers.threadCount(), 0u);
    // What was queued is dropped, not run later.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(TarchiveWorkers, NothingStartsOrIsDeliveredAfterQuit)
{
    TarchiveWorkers workers;
    workers.quit();
    workers.quit();   // again: nothing left to do
    bool ran = false;
    EXPECT_FALSE(workers.start([&] { ran = true; }, {}));
    EXPECT_FALSE(workers.deliver([&] { ran = true; }, true));
    EXPECT_FALSE(workers.deliver([&] { ran = true; }, false));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(workers.threadCount(), 0u);
}

// Destroying the instance quits it: a worker waiting for the main thread ends, and a
// queued drain that runs later finds nothing to run.
TEST(TarchiveWorkers, DestructionJoinsAndLeavesNoMessageBehind)
{
    std::atomic<bool> ran{false}, waiting{false}, finished{false};
    {
        TarchiveWorkers workers;
        ASSERT_TRUE(workers.start([&] {
            workers.deliver([&] { ran = true; }, false);
            waiting = true;
            workers.deliver([&] { ran = true; }, true);
            finished = true;
        }, {}));
        QDeadlineTimer deadline(30000);
        while (!waiting && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(finished);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
