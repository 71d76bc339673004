/*
 * Tells registered observers about property changes, before and after they happen. A will-change
 * picks the registrations the key touches, reads the old values asked for and stacks them per
 * thread; the matching did-change, which must come on the same thread to find them, delivers them
 * with the new values. Registrations sit in a list that is replaced rather than edited, and a flag
 * silences removed ones that a running delivery still holds. Dotted paths are followed by a
 * forwarder that observes the rest of the path on the object under the first key and moves when
 * that object changes.
 */
#include <Platform/Core/KeyValueObserving.h>

#include <Platform/Core/Object.h>

#include <QHashFunctions>

#include <atomic>
#include <deque>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace platform {

class KeyPathForwarder;

namespace {

// One registration: observer, key path, options, context.
struct Observance {
    // Owns the text the two views below point into, so a registration stays in place behind its
    // shared_ptr and is not copied.
    QString keyPath;
    QStringView firstKey;   // views into keyPath
    QStringView restPath;   // empty for a plain key
    std::size_t firstHash = 0;
    std::weak_ptr<Object> observer;
    // Compared, never dereferenced, which lets a registration be removed even once the weak
    // pointer has expired.
    const Object* observerIdentity = nullptr;
    KeyValueObservingOptions options = 0;
    const void* context = nullptr;
    // For a key path: observes the rest of the path on the value of the first key.
    std::shared_ptr<KeyPathForwarder> forwarder;
    // Cleared on removal; deliveries working from an older snapshot test it before calling the
    // observer.
    std::atomic<bool> active{true};
};

using Observances = std::vector<std::shared_ptr<Observance>>;

std::size_t keyHash(QStringView key)
{
    return qHash(key, 0);
}

}  // namespace

// The record is replaced as a whole on every registration, so that a change being
// announced iterates over a snapshot that registrations made meanwhile cannot disturb.
class ObservationInfo {
public:
    std::shared_ptr<const Observances> snapshot()
    {
        // The lock covers only the copy of the pointer. The list behind it is not altered once
        // published, so callers iterate without the lock and may call observers that register or
        // remove.
        std::lock_guard guard(lock);
        return observances;
    }

    std::mutex lock;
    std::shared_ptr<const Observances> observances = std::make_shared<const Observances>();
};

// Carries a key-path observation across the objects of the path: it observes the rest
// of the path on the current value of the first key and tells the real observer, with
// the whole key path and the object it registered with.
class KeyPathForwarder : public Object {
public:
    KeyPathForwarder(Object* origin, Observance* observance) : m_origin(origin), m_observance(observance) {}
    ~KeyPathForwarder() override { detach(); }

    void setTarget(const Value& value)
    {
        std::shared_ptr<Object> target = value.toObject();
        if (target == m_target.lock() && target)
            return;
        detach();
        if (!target || !m_observance->active)
            return;
        m_target = target;
        // The initial option is masked out because addObserver already sends the real observer its
        // initial value. A rest of "b.c" makes this call build another forwarder on the target, so
        // a long path becomes a chain.
        target->addObserver(this, m_observance->restPath, m_observance->options & ~KeyValueObservingOptionInitial, this);
    }

    void detach()
    {
        if (std::shared_ptr<Object> target = m_target.lock())
            target->removeObserver(this, m_observance->restPath, this);
        m_target.reset();
    }

    void observeValueForKeyPath(QStringView, Object*, const KeyValueChange& change, const void*) override
    {
        if (!m_observance->active)
            return;
        // The target's value at restPath is the origin's value at the whole path, so the change
        // passes on unaltered, including the kind and indexes of an insertion deep in the path.
        if (std::shared_ptr<Object> observer = m_observance->observer.lock())
            observer->observeValueForKeyPath(m_observance->keyPath, m_origin, change, m_observance->context);
    }

private:
    Object* m_origin;
    Observance* m_observance;
    std::weak_ptr<Object> m_target;
};

namespace {

// The changes announced on this thread whose did-change has not come yet, with the old
// values taken at the will-change for each observation involved.
struct PendingOld {
    Observance* observance;   // kept alive by the pending change's snapshot
    Value old;
    bool direct;              // observes the announced key itself, not a key depending on it
};

struct PendingChange {
    const Object* object;
    QStringView key;          // owned by an observance of the snapshot or by the class table
    std::shared_ptr<const Observances> observances;
    // The slice of tOlds that belongs to this change: 2 and 3 mean entries 2, 3 and 4.
    std::size_t firstOld;
    std::size_t oldCount;
};

thread_local std::vector<PendingChange> tPending;
thread_local std::vector<PendingOld> tOlds;
// Reused buffers, one per nesting depth of deliveries, so that delivering allocates
// nothing once warm.
thread_local std::deque<std::vector<PendingOld>> tBuffers;   // a deque keeps references stable
thread_local std::size_t tDepth = 0;

bool isToMany(KeyValueChangeKind kind)
{
    return kind != KeyValueChangeKind::Setting;
}

Value elementsAt(const Value& list, const IndexList* indexes)
{
    ValueList result;
    if (!indexes)
        return result;
    const ValueList& elements = list.toList();
    for (std::size_t i : *indexes) {
        if (i < std::size_t(elements.size()))
            result.append(elements[qsizetype(i)]);
    }
    return result;
}

bool involves(const Observance& o, QStringView key, std::size_t hash, const ClassInfo::AffectedKeys* affected, bool* direct)
{
    *direct = o.firstHash == hash && o.firstKey == key;
    if (*direct)
        return true;
    if (!affected)
        return false;
    // Here direct stays false: the observed key only depends on the announced one, so the indexes
    // of an insertion or removal do not apply to it.
    for (const QString& k : affected->affected) {
        if (o.firstKey == k)
            return true;
    }
    return false;
}

void deactivate(const std::shared_ptr<Observance>& o)
{
    // setTarget checks the flag, so clearing it first keeps a later delivery from attaching the
    // forwarder again.
    o->active = false;
    if (o->forwarder)
        o->forwarder->detach();
}

}  // namespace

// Called by ~Object: the object's registrations end with it.
void destroyObservationInfo(ObservationInfo* info)
{
    if (!info)
        return;
    // Snapshots held by a running delivery can outlive the record, so their entries are silenced
    // before it is deleted.
    for (const auto& o : *info->snapshot())
        deactivate(o);
    delete info;
}

ObservationInfo& Object::makeObservationInfo()
{
    ObservationInfo* info = m_observation.load(std::memory_order_acquire);
    if (info)
        return *info;
    ObservationInfo* made = new ObservationInfo;
    // Two threads may both get here. The exchange lets one install its record; for the other it
    // fails and loads the winner into info, so the loser deletes its own and returns the shared
    // one.
    if (m_observation.compare_exchange_strong(info, made, std::memory_order_acq_rel))
        return *made;
    delete made;
    return *info;
}

void Object::addObserver(Object* observer, QStringView keyPath, KeyValueObservingOptions options, const void* context)
{
    if (!observer || keyPath.isEmpty())
        return;
    std::weak_ptr<Object> weak = observer->weak_from_this();
    // The registration holds the observer weakly, which needs a shared_ptr owner; an observer
    // cannot register from its own constructor.
    if (weak.expired())
        throw std::logic_error("an observer must be owned by a shared_ptr");

    auto o = std::make_shared<Observance>();
    o->keyPath = keyPath.toString();
    const qsizetype dot = o->keyPath.indexOf(u'.');
    // The views are cut from the stored copy, not from the caller's text, which may be gone later.
    // "a.b.c" has its dot at 1, giving "a" and "b.c".
    o->firstKey = dot < 0 ? QStringView(o->keyPath) : QStringView(o->keyPath).left(dot);
    o->restPath = dot < 0 ? QStringView() : QStringView(o->keyPath).mid(dot + 1);
    o->firstHash = keyHash(o->firstKey);
    o->observer = std::move(weak);
    o->observerIdentity = observer;
    o->options = options;
    o->context = context;
    if (!o->restPath.isEmpty())
        o->forwarder = std::make_shared<KeyPathForwarder>(this, o.get());

    ObservationInfo& info = makeObservationInfo();
    Observances dropped;
    {
        std::lock_guard guard(info.lock);
        auto next = std::make_shared<Observances>();
        next->reserve(info.observances->size() + 1);
        // Registrations of observers that have died are dropped on the way.
        for (const auto& existing : *info.observances) {
            if (existing->observer.expired())
                dropped.push_back(existing);
            else
                next->push_back(existing);
        }
        next->push_back(o);
        info.observances = std::move(next);
    }
    // Runs after the lock is released: detaching takes the lock of the target's own record, and
    // the target can be this very object.
    for (const auto& d : dropped)
        deactivate(d);

    if (o->forwarder)
        o->forwarder->setTarget(valueForKey(o->firstKey));
    if (options & KeyValueObservingOptionInitial) {
        KeyValueChange change;
        if (options & KeyValueObservingOptionNew)
            change.newValue = valueForKeyPath(o->keyPath);
        observer->observeValueForKeyPath(o->keyPath, this, change, context);
    }
}

namespace {

std::shared_ptr<Observance> takeObservance(ObservationInfo* info, const Object* observer, QStringView keyPath, const void* context,
                                           bool matchContext)
{
    if (!info)
        return nullptr;
    std::lock_guard guard(info->lock);
    const Observances& current = *info->observances;
    // Searched from the newest, so of duplicate registrations the last one goes first, and two
    // identical ones take two removals.
    for (std::size_t i = current.size(); i-- > 0;) {
        const Observance& o = *current[i];
        if (o.observerIdentity == observer && o.keyPath == keyPath && (!matchContext || o.context == context)) {
            auto next = std::make_shared<Observances>(current);
            std::shared_ptr<Observance> removed = (*next)[i];
            next->erase(next->begin() + std::ptrdiff_t(i));
            info->observances = std::move(next);
            return removed;
        }
    }
    return nullptr;
}

}  // namespace

void Object::removeObserver(const Object* observer, QStringView keyPath)
{
    if (std::shared_ptr<Observance> removed = takeObservance(observationInfo(), observer, keyPath, nullptr, false))
        deactivate(removed);
}

void Object::removeObserver(const Object* observer, QStringView keyPath, const void* context)
{
    if (std::shared_ptr<Observance> removed = takeObservance(observationInfo(), observer, keyPath, context, true))
        deactivate(removed);
}

void Object::observeValueForKeyPath(QStringView, Object*, const KeyValueChange&, const void*) {}

void Object::willChangeValueForKey(QStringView key)
{
    notifyWill(key, KeyValueChangeKind::Setting, nullptr);
}

void Object::didChangeValueForKey(QStringView key)
{
    notifyDid(key, KeyValueChangeKind::Setting, nullptr);
}

void Object::willChange(KeyValueChangeKind kind, const IndexList& indexes, QStringView key)
{
    notifyWill(key, kind, &indexes);
}

void Object::didChange(KeyValueChangeKind kind, const IndexList& indexes, QStringView key)
{
    notifyDid(key, kind, &indexes);
}

void Object::notifyWill(QStringView key, KeyValueChangeKind kind, const IndexList* indexes)
{
    ObservationInfo* info = observationInfo();
    if (!info)
        return;
    std::shared_ptr<const Observances> snapshot = info->snapshot();
    if (snapshot->empty())
        return;
    const ClassInfo::AffectedKeys* affected = classInfo().keysAffectedBy(key);
    const std::size_t hash = keyHash(key);

    const std::size_t firstOld = tOlds.size();
    QStringView ownedKey;
    for (const auto& entry : *snapshot) {
        Observance& o = *entry;
        bool direct = false;
        if (!o.active || !involves(o, key, hash, affected, &direct))
            continue;
        // The caller's key may not live until the did-change; this view lives in a registration
        // the snapshot keeps alive.
        if (direct)
            ownedKey = o.firstKey;
        Value old;
        if (o.options & KeyValueObservingOptionOld) {
            // Except for an insertion, which has no old elements, they are read before the change:
            // indexes 1 and 3 of a, b, c, d give b, d. Dependent keys and dotted paths take their
            // whole value instead.
            if (direct && o.restPath.isEmpty() && isToMany(kind))
                old = kind == KeyValueChangeKind::Insertion ? Value() : (indexes ? valuesForKeyAtIndexes(key, *indexes) : Value(ValueList()));
            else
                old = valueForKeyPath(o.keyPath);
        }
        tOlds.push_back({&o, std::move(old), direct});
    }
    const std::size_t count = tOlds.size() - firstOld;
    if (count == 0)
        return;
    if (ownedKey.isNull())
        ownedKey = affected->key;   // only keys depending on `key` are observed
    tPending.push_back({this, ownedKey, snapshot, firstOld, count});

    // Prior notifications, in registration order.
    try {
        for (std::size_t i = 0; i < count; ++i) {
            // Copied by value and reached by index, since an observer may announce further
            // changes, which append to tOlds and can move its storage.
            const PendingOld pending = tOlds[firstOld + i];
            Observance& o = *pending.observance;
            if (!(o.options & KeyValueObservingOptionPrior) || !o.active)
                continue;
            std::shared_ptr<Object> observer = o.observer.lock();
            if (!observer)
                continue;
            KeyValueChange change;
            change.isPrior = true;
            if (pending.direct && o.restPath.isEmpty() && isToMany(kind)) {
                change.kind = kind;
                change.indexes = *indexes;
            }
            change.oldValue = pending.old;
            observer->observeValueForKeyPath(o.keyPath, this, change, o.context);
        }
    } catch (...) {
        // The change is abandoned: forget what was recorded for it.
        for (std::size_t i = tPending.size(); i-- > 0;) {
            if (tPending[i].object == this && tPending[i].firstOld == firstOld) {
                tPending.erase(tPending.begin() + std::ptrdiff_t(i));
                tOlds.erase(tOlds.begin() + std::ptrdiff_t(firstOld), tOlds.begin() + std::ptrdiff_t(firstOld + count));
                break;
            }
        }
        throw;
    }
}

Value Object::valuesForKeyAtIndexes(QStringView key, const IndexList& indexes) const
{
    return elementsAt(valueForKey(key), &indexes);
}

void Object::notifyDid(QStringView key, KeyValueChangeKind kind, const IndexList* indexes)
{
    ObservationInfo* info = observationInfo();
    if (!info)
        return;

    // Each nesting depth has its own buffer, so a change announced by an observer during delivery
    // does not clear the list being walked.
    if (tBuffers.size() <= tDepth)
        tBuffers.resize(tDepth + 1);
    std::vector<PendingOld>& olds = tBuffers[tDepth];
    olds.clear();
    std::shared_ptr<const Observances> snapshot;

    // The innermost open change of this key on this object.
    std::size_t p = tPending.size();
    // A search that finds nothing wraps p to the largest size_t, which the test below takes as not
    // found.
    while (p-- > 0) {
        if (tPending[p].object == this && tPending[p].key == key)
            break;
    }
    if (p != std::size_t(-1)) {
        PendingChange pending = std::move(tPending[p]);
        tPending.erase(tPending.begin() + std::ptrdiff_t(p));
        const auto begin = tOlds.begin() + std::ptrdiff_t(pending.firstOld);
        const auto end = begin + std::ptrdiff_t(pending.oldCount);
        // Taken off the stacks before any observer runs, so changes those announce start from a
        // consistent state.
        std::move(begin, end, std::back_inserter(olds));
        tOlds.erase(begin, end);
        for (PendingChange& later : tPending) {
            // Changes may close out of order. After removing the slice at 0 with 2 entries, one
            // that began at 2 must begin at 0.
            if (later.firstOld > pending.firstOld)
                later.firstOld -= pending.oldCount;
        }
        // Delivery uses the list from the will-change: observers added since are not told, and the
        // raw pointers in olds stay valid.
        snapshot = std::move(pending.observances);
    } else {
        // A did-change without its will-change: tell the observers without old values.
        snapshot = info->snapshot();
        const ClassInfo::AffectedKeys* affected = classInfo().keysAffectedBy(key);
        const std::size_t hash = keyHash(key);
        for (const auto& entry : *snapshot) {
            bool direct = false;
            if (entry->active && involves(*entry, key, hash, affected, &direct))
                olds.push_back({entry.get(), Value(), direct});
        }
    }

    ++tDepth;
    // Restores the depth also when an observer throws.
    struct DepthGuard {
        ~DepthGuard() { --tDepth; }
    } depthGuard;
    for (const PendingOld& pending : olds) {
        Observance& o = *pending.observance;
        if (!o.active)
            continue;
        // Moved before the new value is read and delivered, so later changes deeper in the path
        // come from the object now under the first key.
        if (o.forwarder)
            o.forwarder->setTarget(valueForKey(o.firstKey));
        std::shared_ptr<Object> observer = o.observer.lock();
        if (!observer)
            continue;
        KeyValueChange change;
        const bool toMany = pending.direct && o.restPath.isEmpty() && isToMany(kind);
        if (toMany) {
            change.kind = kind;
            change.indexes = *indexes;
        }
        change.oldValue = pending.old;
        if (o.options & KeyValueObservingOptionNew) {
            // Indexes now refer to the changed list: inserting b at 1 into a, c gives the new
            // elements b. A removal has none.
            if (toMany)
                change.newValue = kind == KeyValueChangeKind::Removal ? Value() : (indexes ? valuesForKeyAtIndexes(key, *indexes) : Value(ValueList()));
            else
                change.newValue = valueForKeyPath(o.keyPath);
        }
        observer->observeValueForKeyPath(o.keyPath, this, change, o.context);
    }
}

}  // namespace platform
