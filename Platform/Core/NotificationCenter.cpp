/*
 * Keeps registrations in one list per name and one list for every name, and delivers posts to
 * them. A post copies the matching registrations under m_lock and calls them after giving it up,
 * so a callback may itself post, register or remove. Removal marks a registration as well as
 * unlisting it, which is how a post already under way learns of it.
 */
#include <Platform/Core/NotificationCenter.h>

#include <QThreadPool>

#include <atomic>
#include <future>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

// The queue whose delivery is running on this thread, so that a post from inside it
// runs its blocks at once instead of waiting for itself.
thread_local const QThreadPool* tCurrentQueue = nullptr;

// Compares control blocks, not addresses. A weak link keeps its control block from being reused,
// so a new object at a dead one's address still differs.
template <class A, class B>
bool sameOwner(const std::weak_ptr<A>& a, const std::weak_ptr<B>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

template <class A, class B>
bool sameOwner(const std::weak_ptr<A>& a, const std::shared_ptr<B>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

// Throws when no shared_ptr owns the object yet, as in its constructor. It runs before add, so a
// failed registration leaves the lists unchanged.
template <class T>
std::weak_ptr<T> ownedLink(T& object, const char* role)
{
    std::weak_ptr<T> link = object.weak_from_this();
    if (link.expired())
        throw std::logic_error(std::string("a notification ") + role + " must be owned by a shared_ptr");
    return link;
}

// What a block observer is: a token with nothing but its identity.
class ObserverToken : public Object {};

}  // namespace

// One entry in the lists. Either selector or block is set, and deliver tells the kinds apart by
// whether selector is empty. Once listed, only removed changes, so posts read the rest without the
// lock.
struct NotificationCenter::Registration {
    ObjectIdentity observerId = 0;
    std::weak_ptr<Object> observer;
    std::shared_ptr<Object> token;    // block observers: retained until removed
    Selector selector;
    Block block;
    QThreadPool* queue = nullptr;
    QString name;                     // null: every name
    std::uint64_t order = 0;          // when it was registered, among all
    ObjectIdentity senderId = 0;      // 0: any sender
    std::weak_ptr<const Object> sender;
    // Atomic because a post reads it without the lock while another thread may be removing the
    // registration.
    std::atomic<bool> removed{false};

    // In the observer's destructor the link has already expired, so the identity alone decides
    // there.
    bool isObserver(const Object& o) const
    {
        // A dead registration at this address belongs to a predecessor: it goes too.
        return observerId == o.identity() && (observer.expired() || sameOwner(observer, o.weak_from_this()));
    }
    bool isForSender(const Object& o) const
    {
        return senderId == o.identity() && (sender.expired() || sameOwner(sender, o.weak_from_this()));
    }
    // A dead sender's link equals no later object's, so its registrations match nothing more. A
    // notification without an object reaches only registrations for any sender.
    bool matches(const Notification& n) const
    {
        if (!name.isNull() && name != n.name())
            return false;
        return senderId == 0 || (n.object() && sameOwner(sender, n.object()));
    }
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers may remove themselves while the process ends.
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(Object* observer, Selector selector, const QString& name, const Object* object)
{
    if (!observer || !selector)
        throw std::logic_error("a notification observer needs an object and a selector");
    auto registration = std::make_shared<Registration>();
    registration->observerId = observer->identity();
    registration->observer = ownedLink(*observer, "observer");
    registration->selector = std::move(selector);
    registration->name = name;
    if (object) {
        registration->senderId = object->identity();
        registration->sender = ownedLink(*object, "sender");
    }
    add(std::move(registration));
}

std::shared_ptr<Object> NotificationCenter::addObserverForName(const QString& name, const Object* object, QThreadPool* queue, Block block)
{
    if (!block)
        throw std::logic_error("a notification block observer needs a block");
    auto registration = std::make_shared<Registration>();
    registration->token = std::make_shared<ObserverToken>();
    registration->observerId = registration->token->identity();
    registration->observer = registration->token;
    registration->block = std::move(block);
    registration->queue = queue;
    registration->name = name;
    if (object) {
        registration->senderId = object->identity();
        registration->sender = ownedLink(*object, "sender");
    }
    std::shared_ptr<Object> token = registration->token;
    add(std::move(registration));
    return token;
}

void NotificationCenter::removeObserver(const Object* observer)
{
    removeObserver(observer, QString(), nullptr);
}

void NotificationCenter::removeObserver(const Object* observer, const QString& name, const Object* object)
{
    if (!observer)
        return;
    // Declared before the guard, so it is destroyed after the unlock: the last reference to a
    // callback or token may run code that calls the centre again, and m_lock is not recursive.
    Registrations removed;
    std::lock_guard guard(m_lock);
    remove(observer, name, object, removed);
}

void NotificationCenter::forgetDeadObservers()
{
    Registrations removed;
    std::lock_guard guard(m_lock);
    // Block observers are not dropped here, as the listed registration itself keeps their token
    // alive.
    takeOut([](const Registration& r) { return r.observer.expired(); }, removed);
}

// The caller must hold m_lock. Names whose list becomes empty are erased from the hash, so names
// no longer observed do not pile up.
template <class Predicate>
void NotificationCenter::takeOut(Predicate&& take, Registrations& removed)
{
    const auto out = [&](const std::shared_ptr<Registration>& r) {
        if (!take(*r))
            return false;
        r->removed = true;
        removed.push_back(r);
        return true;
    };
    std::erase_if(m_anyName, out);
    for (auto it = m_byName.begin(); it != m_byName.end();) {
        std::erase_if(*it, out);
        it = it->empty() ? m_byName.erase(it) : std::next(it);
    }
}

// The caller must hold m_lock. A new name gets an empty list here, and the reference holds only
// until m_byName next changes.
NotificationCenter::Registrations& NotificationCenter::listOf(const Registration& registration)
{
    return registration.name.isNull() ? m_anyName : m_byName[registration.name];
}

void NotificationCenter::postNotification(const Notification& notification)
{
    Registrations matching;
    bool sawDead = false;
    {
        std::lock_guard guard(m_lock);
        const auto named = m_byName.constFind(notification.name());
        const Registrations none;
        const Registrations& byName = named == m_byName.cend() ? none : *named;
        // Both lists are in the order of registration: merged, they keep it.
        auto a = byName.cbegin(), b = m_anyName.cbegin();
        while (a != byName.cend() || b != m_anyName.cend()) {
            // With named orders 0 and 3 and an any-name order 1: 0 < 1 takes the named one, 3 < 1
            // fails and takes the other, and then only 3 is left, giving 0, 1, 3.
            const bool fromNamed = b == m_anyName.cend() || (a != byName.cend() && (*a)->order < (*b)->order);
            const std::shared_ptr<Registration>& r = fromNamed ? *a++ : *b++;
            if (r->matches(notification))
                matching.push_back(r);
        }
    }
    for (const auto& r : matching) {
        // An observer removed by an earlier one during this post is not called.
        if (r->removed)
            continue;
        if (r->observer.expired()) {
            sawDead = true;
            continue;
        }
        // An exception from an observer ends the post here, and the observers after it are not
        // called.
        deliver(*r, notification);
    }
    if (sawDead)
        forgetDeadObservers();
}

void NotificationCenter::postNotificationName(const QString& name, std::shared_ptr<Object> object, ValueMap userInfo)
{
    postNotification(Notification(name, std::move(object), std::move(userInfo)));
}

void NotificationCenter::add(std::shared_ptr<Registration> registration)
{
    std::lock_guard guard(m_lock);
    // Numbered under the lock, so each list stays ascending, which the merge in postNotification
    // relies on.
    registration->order = m_nextOrder++;
    Registrations& list = listOf(*registration);
    list.push_back(std::move(registration));
}

void NotificationCenter::remove(const Object* observer, const QString& name, const Object* object, Registrations& removed)
{
    takeOut(
        [&](const Registration& r) {
            return r.isObserver(*observer) && (name.isNull() || r.name == name) && (!object || r.isForSender(*object));
        },
        removed);
}

void NotificationCenter::deliver(const Registration& registration, const Notification& notification)
{
    if (registration.selector) {
        // The observer may have died since postNotification checked it, which gives null here;
        // otherwise the pointer keeps it alive during the call.
        if (std::shared_ptr<Object> observer = registration.observer.lock())
            registration.selector(*observer, notification);
        return;
    }
    QThreadPool* queue = registration.queue;
    if (!queue || tCurrentQueue == queue) {
        registration.block(notification);
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // The captured references stay valid because the poster waits in finished.get(), which also
    // rethrows what the block threw.
    queue->start([&] {
        const QThreadPool* outer = std::exchange(tCurrentQueue, queue);
        try {
            registration.block(notification);
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
        tCurrentQueue = outer;
    });
    finished.get();
}

}  // namespace platform
