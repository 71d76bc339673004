#pragma once

// The facade through which the system's own objects observe and post notifications,
// over the platform's default centre. It adds three things:
//
// - an observer registers each name under a category (ZVNotificationCategory) and later
//   removes everything registered under one category at once;
// - posting delivers on the main thread by default: a post from a worker thread runs
//   the observers on the main thread while the worker waits (see postNotificationOnMainThread);
// - an observer destroyed without removing itself is removed at its destruction, and its
//   records go with it, so an object made later at its address inherits nothing.
//
// Registration bookkeeping and removal hold one recursive lock on the facade; posting
// takes no lock.

#include <ZVFoundation/Services/ZVDeathTracker.h>
#include <ZVFoundation/Services/ZVNotificationCategory.h>

#include <Platform/Core/Notification.h>
#include <Platform/Core/NotificationCenter.h>
#include <Platform/Core/Object.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <type_traits>

class QThreadPool;

class ZVNotificationCenter final : public ZVDeathTracker {
public:
    // The shared facade, made at first use and kept for the life of the process.
    static ZVNotificationCenter& defaultCenter();

    // Registers the observer with the platform centre for `name` from `object` (null:
    // any sender) and records the name under the category. The observer must be owned by
    // a shared_ptr. A name is recorded once per category however often it is registered.
    void addObserver(platform::Object* observer, platform::NotificationCenter::Selector selector, const QString& name,
                     const QString& category, const platform::Object* object);
    template <class T>
        requires std::is_base_of_v<platform::Object, T>
    void addObserver(T* observer, void (T::*selector)(const platform::Notification&), const QString& name, const QString& category,
                     const platform::Object* object)
    {
        addObserver(static_cast<platform::Object*>(observer),
                    platform::NotificationCenter::Selector(
                        [selector](platform::Object& o, const platform::Notification& n) { (static_cast<T&>(o).*selector)(n); }),
                    name, category, object);
    }
    // Registers a block; the returned token is the observer that is recorded (remove it
    // with removeObserver).
    std::shared_ptr<platform::Object> addObserverForName(const QString& name, const platform::Object* object, QThreadPool* queue,
                                                         const QString& category, platform::NotificationCenter::Block block);

    // Removes the observer from the platform centre for every name recorded under the
    // category, whatever sender they were registered for (this also ends registrations of
    // those names made under its other categories, which keep listing them), and forgets
    // the category. A null category means removeObserver(observer).
    void removeObserver(const platform::Object* observer, const QString& category);
    // Forgets every category of the observer and removes it from the platform centre.
    void removeObserver(const platform::Object* observer);

    // On the main thread unless `onMainThread` is false, which posts on the calling thread.
    void postNotification(const platform::Notification& notification, bool onMainThread = true);
    void postNotificationName(const QString& name, std::shared_ptr<platform::Object> object, bool onMainThread = true);
    void postNotificationName(const QString& name, std::shared_ptr<platform::Object> object, platform::ValueMap userInfo,
                              bool onMainThread = true);

    // On the main thread: posts at once, the observers have run when it returns. On any
    // other thread: has the main thread post it and waits until every observer has run.
    // The wait is bounded (mainThreadWaitLimit): a worker whose post the main thread
    // cannot take up, because it is itself waiting for that worker, goes on after the
    // limit with a warning; the notification is then still delivered on the main thread,
    // once it runs its event loop again.
    void postNotificationOnMainThread(const platform::Notification& notification);

    static std::chrono::milliseconds mainThreadWaitLimit();
    static void setMainThreadWaitLimit(std::chrono::milliseconds limit);

    // The death sentinel's message: the dead observer is removed from the platform
    // centre and its records are dropped.
    void objectDied(platform::ObjectIdentity deadObject) override;

    // The categories recorded for the observer, each with its names.
    QHash<QString, QStringList> categoriesOfObserver(const platform::Object* observer) const;

private:
    ZVNotificationCenter() = default;

    // Records the name under the category and attaches the death sentinel; with the lock.
    void addObserverRecord(platform::Object& observer, const QString& name, const QString& category);

    platform::NotificationCenter& center() const { return platform::NotificationCenter::defaultCenter(); }

    mutable std::recursive_mutex m_lock;
    // Observer identity to its categories, each with the names registered under it. An
    // identity is a key only while its object lives: the death sentinel drops it.
    QHash<platform::ObjectIdentity, QHash<QString, QStringList>> m_observers;
};
