#pragma once

// The threads of the archive's background work and the way their messages reach the
// main thread.
//
// Each piece of work runs on a thread of its own, owned here and joined: when the next
// piece starts (for those that ended), when the application quits, and at exit.
// Messages for the delegate go through a queue of our own that the main thread drains;
// a worker that needs the answer waits for it on a condition variable, never on Qt's
// blocking connection, so the main thread can release it.
//
// Shutdown rule. When the application object is destroyed (its post routine, which runs
// while the object still exists), quit():
//   - stops delivering: queued messages are dropped, a worker waiting for one is let go
//     without an answer (the question keeps its default), nothing more is queued;
//   - cancels the work that asks for it (extraction: what it wrote is removed as on any
//     cancel); other work (packing) finishes, so a save in flight at quit is complete;
//   - joins every thread before the destructor goes on.
// So no work outlives the application or calls into it once it is going away. After
// that, background work is refused until another application object exists. Without
// any application object, messages run on the working thread and exit joins the threads.

#include <QCoreApplication>

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace ZVFoundation {

class TarchiveWorkers {
public:
    // The instance of the archive's background work, which quits with the application.
    static TarchiveWorkers& shared();

    // `quitsWithApplication`: quit() runs when the application object is destroyed;
    // otherwise only when called (or at destruction).
    explicit TarchiveWorkers(bool quitsWithApplication = false);
    TarchiveWorkers(const TarchiveWorkers&) = delete;
    TarchiveWorkers& operator=(const TarchiveWorkers&) = delete;
    // Quits: cancels, stops delivering and joins every thread.
    ~TarchiveWorkers();

    // Runs `work` on a new thread. `cancel` (may be empty) is called once when quit()
    // comes while the work runs; it must only ask the work to stop. False, and nothing
    // runs, after quit().
    bool start(std::function<void()> work, std::function<void()> cancel);

    // Runs `message` on the main thread: from the main thread at once when `wait`, else
    // queued. With `wait` the caller blocks until it has run. True when it ran (or, not
    // waiting, was queued); false when quit() came first.
    bool deliver(std::function<void()> message, bool wait);

    // The shutdown rule above. Idempotent.
    void quit();

    // Threads started and not joined yet.
    std::size_t threadCount();

private:
    struct Worker {
        std::thread thread;
        std::function<void()> cancel;
        bool finished = false;
    };
    struct Message {
        std::function<void()> run;
        bool done = false;
    };
    struct Mailbox;

    // Takes up the application of the moment when it is a new one; m_mailbox->lock held.
    void attach(std::unique_lock<std::mutex>& lock);
    // Joins the threads of work that ended; m_mailbox->lock held, released while joining.
    void reapFinished(std::unique_lock<std::mutex>& lock);

    const bool m_quitsWithApplication;
    // The lock, the messages and the quit flag, shared with the main thread's drains.
    std::shared_ptr<Mailbox> m_mailbox;
    std::list<Worker> m_workers;   // under m_mailbox->lock
};

}  // namespace ZVFoundation
