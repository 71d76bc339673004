#pragma once

// The root of every class with identity. Objects are owned by std::shared_ptr and
// linked weakly by std::weak_ptr; they must be made with std::make_shared (the runtime
// hands out shared_from_this() for observers and object values).

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/KeyValueObserving.h>

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace platform {

class Coder;

// The address an object had while it lived. It stays a valid key after the object's
// death (for the bookkeeping of whoever tracked it) but must never be turned back into
// a pointer.
using ObjectIdentity = std::uintptr_t;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() noexcept;
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    static const ClassInfo& staticClassInfo();
    // Every class that registers anything with the runtime overrides this with its own
    // staticClassInfo().
    virtual const ClassInfo& classInfo() const;
    const QString& className() const { return classInfo().name(); }
    bool isKindOfClass(const ClassInfo& cls) const { return classInfo().isSubclassOf(cls); }

    ObjectIdentity identity() const noexcept { return reinterpret_cast<ObjectIdentity>(this); }

    // Equality by identity unless a class defines its own; hash() must agree with it.
    virtual bool isEqual(const Object& other) const;
    virtual std::size_t hash() const;
    virtual QString description() const;

    // A new object of the receiver's own class. Classes that can be copied override it
    // (usually `return std::make_shared<Self>(*this);`); the root raises, as copying an
    // object that cannot be copied is a programming error.
    virtual std::shared_ptr<Object> copy() const;

    // Keyed coding. Stored classes write their fields in encodeWithCoder and read them
    // in initWithCoder, which runs on an instance made by the class's factory; it returns
    // false when the object cannot be read (the coder then drops it).
    virtual void encodeWithCoder(Coder& coder) const;
    virtual bool initWithCoder(Coder& coder);

    // Death callbacks run when the object is destroyed, after every subclass destructor:
    // they receive the identity only. `kind` names the kind of watcher: an object
    // carries at most one callback per non-null kind (a second one is refused and false
    // returned); callbacks of the null kind are always added.
    using DeathCallback = std::function<void(ObjectIdentity)>;
    bool addDeathCallback(const void* kind, DeathCallback callback);
    bool hasDeathCallback(const void* kind) const;
    void removeDeathCallback(const void* kind);

    // Key-value coding. A key names a property of the class's table; a key path is keys
    // joined by "." (see KeyValueCoding.h for paths through lists and maps).
    Value valueForKey(QStringView key) const;
    void setValueForKey(const Value& value, QStringView key);
    Value valueForKeyPath(QStringView keyPath) const;
    void setValueForKeyPath(const Value& value, QStringView keyPath);
    // The elements at the indexes of a to-many property, as the list of them: what a
    // change notification of an insertion or a removal carries. The default takes them
    // from valueForKey; a class whose list is long answers directly, so that announcing
    // one insertion does not build the whole list.
    virtual Value valuesForKeyAtIndexes(QStringView key, const IndexList& indexes) const;
    // Hooks for keys the class has no property for (and for writes of read-only
    // properties); the root raises UndefinedKeyError. An override that stores a value
    // announces its key itself (changeValueForKey).
    virtual Value valueForUndefinedKey(QStringView key) const;
    virtual void setValueForUndefinedKey(const Value& value, QStringView key);
    // Nil (or the null placeholder) written to a scalar property; the root raises
    // KeyValueCodingError.
    virtual void setNilValueForKey(QStringView key);

    // Key-value observation. The observer is held weakly and must be owned by a
    // shared_ptr; it is told through its observeValueForKeyPath. Each registration is
    // one entry: registering twice gives two notifications per change. Removal takes the
    // most recent matching entry; removing one that does not exist does nothing.
    void addObserver(Object* observer, QStringView keyPath, KeyValueObservingOptions options, const void* context);
    void removeObserver(const Object* observer, QStringView keyPath);
    void removeObserver(const Object* observer, QStringView keyPath, const void* context);
    virtual void observeValueForKeyPath(QStringView keyPath, Object* object, const KeyValueChange& change, const void* context);

    // The announcements around a change. Setters do not announce by themselves: every
    // observable setter goes through changeValueForKey (or changeValuesForKey for a
    // to-many property), which brackets the store with this virtual pair. Classes may
    // extend them (and call the base); nested pairs for one key are allowed.
    virtual void willChangeValueForKey(QStringView key);
    virtual void didChangeValueForKey(QStringView key);
    virtual void willChange(KeyValueChangeKind kind, const IndexList& indexes, QStringView key);
    virtual void didChange(KeyValueChangeKind kind, const IndexList& indexes, QStringView key);

    // The observable store: will, store(), did (also when store() throws).
    template <class F>
    void changeValueForKey(QStringView key, F&& store);
    template <class F>
    void changeValuesForKey(KeyValueChangeKind kind, const IndexList& indexes, QStringView key, F&& store);

    // The observation record (null while nobody observes the object).
    ObservationInfo* observationInfo() const { return m_observation.load(std::memory_order_acquire); }

protected:
    // A copy is a new object: it has no death callbacks and no observers.
    Object(const Object&) noexcept;

private:
    struct Extra;
    Extra& extra() const;

    ObservationInfo& makeObservationInfo();
    void notifyWill(QStringView key, KeyValueChangeKind kind, const IndexList* indexes);
    void notifyDid(QStringView key, KeyValueChangeKind kind, const IndexList* indexes);

    mutable std::atomic<Extra*> m_extra{nullptr};
    std::atomic<ObservationInfo*> m_observation{nullptr};
};

template <class F>
void Object::changeValueForKey(QStringView key, F&& store)
{
    willChangeValueForKey(key);
    try {
        std::forward<F>(store)();
    } catch (...) {
        didChangeValueForKey(key);
        throw;
    }
    didChangeValueForKey(key);
}

template <class F>
void Object::changeValuesForKey(KeyValueChangeKind kind, const IndexList& indexes, QStringView key, F&& store)
{
    willChange(kind, indexes, key);
    try {
        std::forward<F>(store)();
    } catch (...) {
        didChange(kind, indexes, key);
        throw;
    }
    didChange(kind, indexes, key);
}

// copy() of an object, as its static type. A class that forgot to override copy()
// would hand back an object of its superclass: that programming error raises here.
template <class T>
std::shared_ptr<T> copyOf(const T& object)
{
    std::shared_ptr<Object> copy = object.copy();
    const Object* made = copy.get();
    if (!made || typeid(*made) != typeid(object))
        throw std::logic_error("copy() did not make an object of the receiver's class");
    return std::static_pointer_cast<T>(std::move(copy));
}

}  // namespace platform
