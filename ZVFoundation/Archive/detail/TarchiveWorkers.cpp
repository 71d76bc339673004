#include <ZVFoundation/Archive/detail/TarchiveWorkers.h>

#include <QMetaObject>
#include <QThread>

#include <deque>
#include <iterator>

namespace ZVFoundation {

namespace {

void quitAtApplicationEnd()
{
    TarchiveWorkers::shared().quit();
}

}  // namespace

// What the queued drains of the main thread share with the instance: they hold it, so
// a drain that runs after the instance is gone finds it still there.
struct TarchiveWorkers::Mailbox {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Message>> messages;
    // The application whose main thread runs the messages; null without one.
    QCoreApplication* application = nullptr;
    bool quitting = false;

    // Runs the queued messages, on the main thread.
    static void drain(const std::shared_ptr<Mailbox>& mailbox)
    {
        for (;;) {
            std::shared_ptr<Message> message;
            {
                std::lock_guard guard(mailbox->lock);
                if (mailbox->quitting || mailbox->messages.empty())
                    return;
                message = std::move(mailbox->messages.front());
                mailbox->messages.pop_front();
            }
            message->run();
            {
                std::lock_guard guard(mailbox->lock);
                message->done = true;
            }
            mailbox->changed.notify_all();
        }
    }
};

TarchiveWorkers& TarchiveWorkers::shared()
{
    static TarchiveWorkers workers(true);
    return workers;
}

TarchiveWorkers::TarchiveWorkers(bool quitsWithApplication)
    : m_quitsWithApplication(quitsWithApplication), m_mailbox(std::make_shared<Mailbox>())
{
}

TarchiveWorkers::~TarchiveWorkers()
{
    quit();
}

void TarchiveWorkers::attach(std::unique_lock<std::mutex>&)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application == m_mailbox->application)
        return;
    // A new application: its destruction is the quit.
    m_mailbox->application = application;
    m_mailbox->quitting = false;
    if (!m_quitsWithApplication)
        return;
    qAddPostRoutine(&quitAtApplicationEnd);
    // Past the post routine the object goes; until another one comes, work is refused.
    QObject::connect(application, &QObject::destroyed, [mailbox = m_mailbox] {
        std::lock_guard guard(mailbox->lock);
        mailbox->application = nullptr;
    });
}

bool TarchiveWorkers::start(std::function<void()> work, std::function<void()> cancel)
{
    std::unique_lock lock(m_mailbox->lock);
    attach(lock);
    if (m_mailbox->quitting)
        return false;
    reapFinished(lock);
    m_workers.emplace_back();
    const auto worker = std::prev(m_workers.end());
    worker->cancel = std::move(cancel);
    worker->thread = std::thread([this, worker, work = std::move(work)] {
        work();
        {
            std::lock_guard guard(m_mailbox->lock);
            worker->finished = true;
        }
        m_mailbox->changed.notify_all();
    });
    return true;
}

bool TarchiveWorkers::deliver(std::function<void()> message, bool wait)
{
    std::unique_lock lock(m_mailbox->lock);
    attach(lock);
    if (m_mailbox->quitting)
        return false;
    QCoreApplication* application = m_mailbox->application;
    const bool onMainThread = !application || QThread::currentThread() == application->thread();
    // Without an application there is no event loop; on the main thread waiting would
    // wait for itself.
    if (onMainThread && (wait || !application)) {
        lock.unlock();
        message();
        return true;
    }
    auto queued = std::make_shared<Message>();
    queued->run = std::move(message);
    m_mailbox->messages.push_back(queued);
    lock.unlock();
    QMetaObject::invokeMethod(application, [mailbox = m_mailbox] { Mailbox::drain(mailbox); }, Qt::QueuedConnection);
    if (!wait)
        return true;
    lock.lock();
    m_mailbox->changed.wait(lock, [&] { return queued->done || m_mailbox->quitting; });
    return queued->done;
}

void TarchiveWorkers::quit()
{
    std::list<Worker> workers;
    {
        std::unique_lock lock(m_mailbox->lock);
        // The quit is the current application's, also when nothing was started yet.
        attach(lock);
        m_mailbox->quitting = true;
        m_mailbox->messages.clear();
        for (Worker& worker : m_workers) {
            if (!worker.finished && worker.cancel)
                worker.cancel();
        }
        // The nodes move as they are: each running thread still marks its own.
        workers.splice(workers.end(), m_workers);
    }
    m_mailbox->changed.notify_all();
    for (Worker& worker : workers) {
        if (worker.thread.joinable())
            worker.thread.join();
    }
}

std::size_t TarchiveWorkers::threadCount()
{
    std::unique_lock lock(m_mailbox->lock);
    reapFinished(lock);
    return m_workers.size();
}

void TarchiveWorkers::reapFinished(std::unique_lock<std::mutex>& lock)
{
    std::list<Worker> finished;
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        const auto next = std::next(it);
        if (it->finished)
            finished.splice(finished.end(), m_workers, it);
        it = next;
    }
    if (finished.empty())
        return;
    lock.unlock();
    for (Worker& worker : finished)
        worker.thread.join();
    lock.lock();
}

}  // namespace ZVFoundation
