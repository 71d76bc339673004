/*
 * Supplies the identity-based defaults that subclasses override, and tells registered watchers
 * when an object dies. Adding a callback creates the side record through extra(); the query and
 * the removal only load the pointer, so they never allocate. The pointer is published atomically,
 * while the list behind it is guarded by the record's own mutex. Destruction detaches the record
 * and calls the callbacks in the order they were added.
 */
#include <Platform/Core/Object.h>

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform {

// What only some objects need, made at first use so that plain objects stay small.
struct Object::Extra {
    mutable std::mutex lock;
    std::vector<std::pair<const void*, DeathCallback>> deathCallbacks;
};

Object::Object() noexcept = default;

// Both atomic pointers start null here; sharing them would make two destructors free the same
// records.
Object::Object(const Object&) noexcept : std::enable_shared_from_this<Object>() {}

void destroyObservationInfo(ObservationInfo* info);   // KeyValueObserving.cpp

Object::~Object()
{
    destroyObservationInfo(m_observation.exchange(nullptr));
    Extra* extra = m_extra.exchange(nullptr);
    if (!extra)
        return;
    const ObjectIdentity id = identity();
    std::vector<std::pair<const void*, DeathCallback>> callbacks;
    {
        std::lock_guard guard(extra->lock);
        // Swapping the list out lets the callbacks run without the lock held.
        callbacks.swap(extra->deathCallbacks);
    }
    for (auto& entry : callbacks) {
        // A destructor must not throw; a failing watcher must not stop the others.
        try {
            entry.second(id);
        } catch (...) {
        }
    }
    delete extra;
}

const ClassInfo& Object::staticClassInfo()
{
    static const ClassInfo info(QStringLiteral("Object"), nullptr, [] { return std::make_shared<Object>(); });
    return info;
}

const ClassInfo& Object::classInfo() const
{
    return staticClassInfo();
}

Object::Extra& Object::extra() const
{
    Extra* extra = m_extra.load(std::memory_order_acquire);
    if (extra)
        return *extra;
    Extra* made = new Extra;
    // Release ordering publishes the finished record to acquiring loads. On failure the exchange
    // puts the winner's pointer into `extra`, which is returned below.
    if (m_extra.compare_exchange_strong(extra, made, std::memory_order_acq_rel))
        return *made;
    delete made;   // another thread was first
    return *extra;
}

bool Object::isEqual(const Object& other) const
{
    return this == &other;
}

std::size_t Object::hash() const
{
    return std::hash<const void*>()(this);
}

QString Object::description() const
{
    // The identity is printed in base 16: 255 on a plain object gives "<Object: 0xff>".
    return QStringLiteral("<%1: 0x%2>").arg(className()).arg(identity(), 0, 16);
}

std::shared_ptr<Object> Object::copy() const
{
    throw std::logic_error("objects of class " + className().toStdString() + " cannot be copied");
}

void Object::encodeWithCoder(Coder&) const {}

bool Object::initWithCoder(Coder&)
{
    return true;
}

bool Object::addDeathCallback(const void* kind, DeathCallback callback)
{
    Extra& x = extra();
    std::lock_guard guard(x.lock);
    // Check and insertion share one lock, so two threads cannot both add the same kind.
    if (kind) {
        for (const auto& entry : x.deathCallbacks) {
            if (entry.first == kind)
                return false;
        }
    }
    x.deathCallbacks.emplace_back(kind, std::move(callback));
    return true;
}

bool Object::hasDeathCallback(const void* kind) const
{
    Extra* x = m_extra.load(std::memory_order_acquire);
    if (!x)
        return false;
    std::lock_guard guard(x->lock);
    for (const auto& entry : x->deathCallbacks) {
        if (entry.first == kind)
            return true;
    }
    return false;
}

void Object::removeDeathCallback(const void* kind)
{
    Extra* x = m_extra.load(std::memory_order_acquire);
    if (!x)
        return;
    std::lock_guard guard(x->lock);
    // A null kind removes every callback added with null, not just one.
    std::erase_if(x->deathCallbacks, [kind](const auto& entry) { return entry.first == kind; });
}

}  // namespace platform
