#pragma once

// A key that stands for one object's identity without retaining it, for tables keyed by
// "this very object" (the comic view's layer cache, the scaled-picture cache). Unlike
// the bare address, it never matches another object, not even one made later at the
// same address after the first has died: two keys are equal only when they were made
// from the same living-or-dead object (the same ownership block).

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <memory>

class ZVObjectIdentityKey final : public platform::CustomValue {
public:
    // The key of `object` as a Value. The object must be owned by a std::shared_ptr
    // (made with std::make_shared, as every object is); it may already be inside its
    // destructor, so that an object can drop its own entries while it dies. An object
    // without an owner raises std::logic_error.
    static platform::Value keyForObject(const platform::Object& object);

    explicit ZVObjectIdentityKey(const platform::Object& object);

    platform::ObjectIdentity identity() const { return m_identity; }

    QString typeName() const override;
    bool isEqual(const platform::CustomValue& other) const override;
    std::size_t hash() const override;
    QString description() const override;

private:
    platform::ObjectIdentity m_identity;
    // Keeps the ownership block, not the object: its identity stays unique while the
    // key exists.
    std::weak_ptr<const platform::Object> m_object;
};
