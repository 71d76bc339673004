#pragma once

// The root of every class with identity. Objects are owned by std::shared_ptr and
// linked weakly by std::weak_ptr; they must be made with std::make_shared (the runtime
// hands out shared_from_this() for observers and object values).

#include <Platform/Core/ClassInfo.h>

#include <QString>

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

protected:
    // A copy is a new object: it has no death callbacks and no observers.
    Object(const Object&) noexcept;

private:
    struct Extra;
    Extra& extra() const;

    mutable std::atomic<Extra*> m_extra{nullptr};
};

// copy() of an object, as its static type. A class that forgot to override copy()
// would hand back an object of its superclass: that programming error raises here.
template <class T>
std::shared_ptr<T> copyOf(const T& object)
{
    std::shared_ptr<Object> copy = object.copy();
    if (!copy || typeid(*copy) != typeid(object))
        throw std::logic_error("copy() did not make an object of the receiver's class");
    return std::static_pointer_cast<T>(std::move(copy));
}

}  // namespace platform
