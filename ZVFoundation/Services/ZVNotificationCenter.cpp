/*
 * Keeps a record of categories and names per observer beside the platform centre's own
 * registrations, and carries worker posts over to the main thread. Both ways of registering end in
 * addObserverRecord, which files the name and attaches the death sentinel; removal by category
 * reads those records to learn which names to take out of the platform centre. An observer's death
 * arrives through objectDied, which clears both sides. Posts reach the platform centre directly or
 * through a queued delivery that the worker waits on.
 */
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <ZVFoundation/Services/ZVDeallocCallback.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/MainThread.h>

#include <atomic>
#include <condition_variable>
#include <exception>

namespace {

// Long enough for any observer the main thread runs between two events; a wait beyond
// it means the main thread is not going to take the post up soon, most likely because
// it waits for the posting worker.
std::atomic<std::chrono::milliseconds::rep> gMainThreadWaitLimit{5000};

}  // namespace

ZVNotificationCenter& ZVNotificationCenter::defaultCenter()
{
    // Never destroyed: observers may die, and tell it, while the process ends.
    static ZVNotificationCenter* const center = new ZVNotificationCenter;
    return *center;
}

void ZVNotificationCenter::addObserver(platform::Object* observer, platform::NotificationCenter::Selector selector,
                                       const QString& name, const QString& category, const platform::Object* object)
{
    // The platform centre first, outside the facade's lock.
    center().addObserver(observer, std::move(selector), name, object);
    std::lock_guard guard(m_lock);
    addObserverRecord(*observer, name, category);
}

std::shared_ptr<platform::Object> ZVNotificationCenter::addObserverForName(const QString& name, const platform::Object* object,
                                                                           QThreadPool* queue, const QString& category,
                                                                           platform::NotificationCenter::Block block)
{
    std::shared_ptr<platform::Object> token = center().addObserverForName(name, object, queue, std::move(block));
    std::lock_guard guard(m_lock);
    addObserverRecord(*token, name, category);
    return token;
}

void ZVNotificationCenter::removeObserver(const platform::Object* observer, const QString& category)
{
    // Only a null string means full removal; an empty but non-null one is looked up as a category.
    if (category.isNull()) {
        removeObserver(observer);
        return;
    }
    if (!observer)
        return;
    std::lock_guard guard(m_lock);
    auto entry = m_observers.find(observer->identity());
    if (entry == m_observers.end() || !entry->contains(category))
        return;
    // A copy: a block token let go by the platform centre may die and call back.
    const QStringList names = entry->value(category);
    for (const QString& name : names)
        center().removeObserver(observer, name, nullptr);
    // Looked up again because a token dying in the loop re-enters objectDied on this thread,
    // through the recursive lock, and erases the record the old iterator pointed to.
    entry = m_observers.find(observer->identity());
    if (entry == m_observers.end())
        return;
    entry->remove(category);
    if (entry->isEmpty())
        m_observers.erase(entry);
}

void ZVNotificationCenter::removeObserver(const platform::Object* observer)
{
    if (!observer)
        return;
    std::lock_guard guard(m_lock);
    // The identity is read before the platform centre lets go of the observer, which may destroy a
    // block token.
    m_observers.remove(observer->identity());
    center().removeObserver(observer);
}

void ZVNotificationCenter::postNotification(const platform::Notification& notification, bool onMainThread)
{
    if (onMainThread)
        postNotificationOnMainThread(notification);
    else
        center().postNotification(notification);
}

void ZVNotificationCenter::postNotificationName(const QString& name, std::shared_ptr<platform::Object> object, bool onMainThread)
{
    postNotification(platform::Notification(name, std::move(object)), onMainThread);
}

void ZVNotificationCenter::postNotificationName(const QString& name, std::shared_ptr<platform::Object> object,
                                                platform::ValueMap userInfo, bool onMainThread)
{
    postNotification(platform::Notification(name, std::move(object), std::move(userInfo)), onMainThread);
}

void ZVNotificationCenter::postNotificationOnMainThread(const platform::Notification& notification)
{
    // Without this branch the main thread would wait for a delivery that only it can run.
    if (platform::isMainThread()) {
        center().postNotification(notification);
        return;
    }
    // The delivery outlives this call when the wait is given up.
    struct Delivery {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        bool abandoned = false;
        std::exception_ptr failure;
    };
    auto delivery = std::make_shared<Delivery>();
    platform::performOnMainThread(
        [delivery, notification] {
            std::exception_ptr failure;
            // Caught here so that an observer's exception reaches the waiting poster instead of
            // escaping into the main thread's event loop.
            try {
                platform::NotificationCenter::defaultCenter().postNotification(notification);
            } catch (...) {
                failure = std::current_exception();
            }
            // Taken only after the observers have run: wait_for must regain this lock before it
            // returns, so holding it during them would stretch the poster's wait past the limit.
            std::lock_guard guard(delivery->lock);
            delivery->done = true;
            delivery->failure = failure;
            if (failure && delivery->abandoned)
                ZV_ERROR(QStringLiteral("an observer of %1 failed after its poster had gone on").arg(notification.name()));
            delivery->finished.notify_all();
        },
        false);

    std::unique_lock lock(delivery->lock);
    const auto limit = mainThreadWaitLimit();
    // The predicate also covers a delivery that finished before the wait began. With a limit of
    // 5000 ms, one done after 2000 ms ends the wait then; one needing 6000 ms makes this false at
    // about 5000.
    if (!delivery->finished.wait_for(lock, limit, [&] { return delivery->done; })) {
        // Set under the same lock as done, so a failure is either rethrown below or logged by the
        // delivery, not lost between the two.
        delivery->abandoned = true;
        ZV_WARN(QStringLiteral("the main thread has not delivered %1 within %2 ms; the poster goes on, the notification "
                               "stays queued for the main thread")
                    .arg(notification.name())
                    .arg(limit.count()));
        return;
    }
    if (delivery->failure)
        std::rethrow_exception(delivery->failure);
}

std::chrono::milliseconds ZVNotificationCenter::mainThreadWaitLimit()
{
    return std::chrono::milliseconds(gMainThreadWaitLimit.load());
}

void ZVNotificationCenter::setMainThreadWaitLimit(std::chrono::milliseconds limit)
{
    // Affects later posts only; a wait in progress keeps the limit it read at its start.
    gMainThreadWaitLimit.store(limit.count());
}

void ZVNotificationCenter::objectDied(platform::ObjectIdentity deadObject)
{
    ZV_DEBUG(QStringLiteral("last ditch removal of object at 0x%1 as observer").arg(deadObject, 0, 16));
    // The records go too, so that an object made later at this address inherits none.
    {
        std::lock_guard guard(m_lock);
        m_observers.remove(deadObject);
    }
    center().forgetDeadObservers();
}

QHash<QString, QStringList> ZVNotificationCenter::categoriesOfObserver(const platform::Object* observer) const
{
    if (!observer)
        return {};
    std::lock_guard guard(m_lock);
    // value() returns a copy that stays valid after the lock is released, and adds no record for
    // an unknown observer.
    return m_observers.value(observer->identity());
}

void ZVNotificationCenter::addObserverRecord(platform::Object& observer, const QString& name, const QString& category)
{
    QStringList& names = m_observers[observer.identity()][category];
    if (!names.contains(name))
        names << name;
    // The sentinel holds a bare pointer to this facade, which is sound because the shared instance
    // is never destroyed. Repeating the call for further names adds no second sentinel.
    ZVDeallocCallback::setNotificationTracker(this, observer);
}
