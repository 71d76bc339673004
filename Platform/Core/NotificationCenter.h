#pragma once

// The platform's notification centre. Observers register for a name (a null name: every
// name) and optionally one sender; a post calls every matching observer synchronously,
// in the order of registration, on the posting thread (a block observer with a queue:
// on that queue, while the poster waits). Safe to use from any thread.
//
// Observers are held weakly: they must be owned by a shared_ptr (registration from a
// constructor is not possible), a dead observer is never called, and registrations are
// matched by the observer's ownership, so an object made later at a dead observer's
// address never receives the dead one's notifications. The same holds for the sender
// an observer registered for. A block observer is the token that addObserverForName
// returns; the centre retains the token until it is removed.

#include <Platform/Core/Notification.h>
#include <Platform/Core/Object.h>

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

class QThreadPool;

namespace platform {

class NotificationCenter {
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's centre, made at first use and never destroyed.
    static NotificationCenter& defaultCenter();

    using Selector = std::function<void(Object& observer, const Notification&)>;
    using Block = std::function<void(const Notification&)>;

    // Calls `selector` on `observer` for every notification of `name` (null: any) sent
    // by `object` (null: any sender). Registering twice gives two calls per post.
    void addObserver(Object* observer, Selector selector, const QString& name, const Object* object);
    template <class T>
        requires std::is_base_of_v<Object, T>
    void addObserver(T* observer, void (T::*selector)(const Notification&), const QString& name, const Object* object)
    {
        addObserver(static_cast<Object*>(observer),
                    Selector([selector](Object& o, const Notification& n) { (static_cast<T&>(o).*selector)(n); }), name, object);
    }

    // Runs `block` for every matching notification, on `queue` when one is given (the
    // poster waits until it has run; a post made on that queue runs it at once), else on
    // the posting thread. The queue must outlive the registration. Returns the observer
    // token, which removeObserver takes.
    std::shared_ptr<Object> addObserverForName(const QString& name, const Object* object, QThreadPool* queue, Block block);

    // Every registration of the observer; an observer may call it from its destructor.
    void removeObserver(const Object* observer);
    // The registrations of the observer for `name` (null: any) and `object` (null: any).
    void removeObserver(const Object* observer, const QString& name, const Object* object);
    // Drops the registrations of observers that have died (they are never called, but
    // their records would stay until the next post of their name).
    void forgetDeadObservers();

    void postNotification(const Notification& notification);
    void postNotificationName(const QString& name, std::shared_ptr<Object> object, ValueMap userInfo = {});

private:
    struct Registration;
    using Registrations = std::vector<std::shared_ptr<Registration>>;

    void add(std::shared_ptr<Registration> registration);
    // Takes the matching registrations out of the list; the caller lets them go once
    // the lock is given up (a block token's death may call back into the centre).
    void remove(const Object* observer, const QString& name, const Object* object, Registrations& removed);
    static void deliver(const Registration& registration, const Notification& notification);

    // Every registration's list: the one of its name, or the list of those for every name.
    Registrations& listOf(const Registration& registration);
    template <class Predicate>
    void takeOut(Predicate&& take, Registrations& removed);

    // A post looks only at the registrations for its name and those for every name (a
    // comic has an observer per photo, and every change of an element posts), merging
    // the two lists by their order of registration.
    std::mutex m_lock;
    QHash<QString, Registrations> m_byName;
    Registrations m_anyName;
    std::uint64_t m_nextOrder = 0;
};

}  // namespace platform
