/*
 * Checks where and when performOnMainThread runs its work: at once when the main thread waits, in
 * a later turn of the event loop when it does not, and on the main thread when a worker waits. In
 * the worker case the main thread has to turn an event loop, so the test starts the worker and
 * stays in a QEventLoop until the thread finishes.
 */
#include <Platform/Core/MainThread.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>

namespace {

using platform::performOnMainThread;

TEST(MainThread, WaitingOnTheMainThreadRunsAtOnce)
{
    EXPECT_TRUE(platform::isMainThread());
    bool ran = false;
    performOnMainThread([&] { ran = true; }, true);
    EXPECT_TRUE(ran);
}

TEST(MainThread, WithoutWaitingTheWorkIsQueued)
{
    bool ran = false;
    performOnMainThread([&] { ran = true; }, false);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// A worker that waits resumes only after the work has run on the main thread; what the
// work throws reaches the worker.
TEST(MainThread, AWorkerWaitsForTheMainThread)
{
    QThread* mainThread = QThread::currentThread();
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> resumedAfterWork{false};
    std::atomic<bool> exceptionReached{false};
    std::atomic<bool> workerOnMain{true};
    QThread* worker = QThread::create([&] {
        workerOnMain = platform::isMainThread();
        std::atomic<bool> done{false};
        performOnMainThread(
            [&] {
                // Gives a worker that did not wait the time to run on and read done while it is
                // still false.
                QThread::msleep(20);
                ranOn = QThread::currentThread();
                done = true;
            },
            true);
        resumedAfterWork = done.load();
        try {
            performOnMainThread([] { throw std::runtime_error("failed"); }, true);
        } catch (const std::runtime_error&) {
            exceptionReached = true;
        }
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // Bounds the test: if the worker never finishes, the loop quits after 5000 ms and the wait
    // below fails.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    ASSERT_TRUE(worker->wait(1000));
    delete worker;
    EXPECT_FALSE(workerOnMain);
    EXPECT_EQ(ranOn.load(), mainThread);
    EXPECT_TRUE(resumedAfterWork);
    EXPECT_TRUE(exceptionReached);
}

}  // namespace
