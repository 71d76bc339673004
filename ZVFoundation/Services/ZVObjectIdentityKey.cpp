/*
 * A key pairs the object's identity value with a weak link to its ownership block; equality needs
 * both to match, while the hash uses the identity alone, so equal keys hash alike.
 */
#include <ZVFoundation/Services/ZVObjectIdentityKey.h>

#include <functional>
#include <stdexcept>

namespace {

template <class A, class B>
bool sameOwner(const std::weak_ptr<A>& a, const std::weak_ptr<B>& b)
{
    // Owner order compares ownership blocks and still works once both links have expired, where
    // lock() would give null for two different dead objects.
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

platform::Value ZVObjectIdentityKey::keyForObject(const platform::Object& object)
{
    return platform::Value(std::make_shared<const ZVObjectIdentityKey>(object));
}

ZVObjectIdentityKey::ZVObjectIdentityKey(const platform::Object& object)
    : m_identity(object.identity()), m_object(object.weak_from_this())
{
    // An expired link still names the ownership block; an empty one names none, and
    // every such key would compare equal.
    if (sameOwner(m_object, std::weak_ptr<const platform::Object>()))
        throw std::logic_error("an identity key needs an object owned by a shared_ptr");
}

QString ZVObjectIdentityKey::typeName() const
{
    return QStringLiteral("ZVObjectIdentityKey");
}

bool ZVObjectIdentityKey::isEqual(const platform::CustomValue& other) const
{
    // The cast is unchecked, so the caller must pass a ZVObjectIdentityKey.
    const auto& key = static_cast<const ZVObjectIdentityKey&>(other);
    return m_identity == key.m_identity && sameOwner(m_object, key.m_object);
}

std::size_t ZVObjectIdentityKey::hash() const
{
    // Keys that share an identity but not an owner collide here, and isEqual separates them.
    return std::hash<platform::ObjectIdentity>()(m_identity);
}

QString ZVObjectIdentityKey::description() const
{
    return QStringLiteral("<identity 0x%1%2>").arg(m_identity, 0, 16).arg(m_object.expired() ? QStringLiteral(" (dead)") : QString());
}
