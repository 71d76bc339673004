/*
 * Prepares the lookup tables of one class in the constructor and then only reads them. The
 * definition's properties are hashed into an index for property(), and its dependency lists are
 * turned round for keysAffectedBy(). The superclass pointers form a chain that isSubclassOf()
 * walks, while properties need no such walk because the table already holds the inherited ones.
 */
#include <Platform/Core/ClassInfo.h>

#include <Platform/Core/Object.h>

#include <QHashFunctions>

#include <algorithm>
#include <bit>

namespace platform {

namespace {

// Building and lookup both hash through here with the same fixed seed, so a stored hash can be
// compared with a fresh one.
std::size_t keyHash(QStringView key)
{
    return qHash(key, 0);
}

}  // namespace

ClassInfo::ClassInfo(QString name, const ClassInfo* superclass, Factory factory)
    : ClassInfo(Definition{std::move(name), superclass, factory, {}, {}, nullptr})
{
}

// An own filter wins; otherwise the superclass's already resolved one is copied, so the nearest
// ancestor's filter arrives without a walk.
ClassInfo::ClassInfo(Definition d)
    : m_name(std::move(d.name)),
      m_superclass(d.superclass),
      m_factory(d.factory),
      m_properties(std::move(d.properties)),
      m_dependencies(std::move(d.dependencies)),
      m_shouldObserve(d.shouldObserve ? d.shouldObserve : (d.superclass ? d.superclass->m_shouldObserve : nullptr))
{
    buildIndex();

    // Invert "k depends on [d...]" into "d affects [k...]", following chains so that a
    // key depending on a dependent key hears of the changes at the bottom too.
    for (const auto& [key, keys] : m_dependencies) {
        // With a depending on b and b on c, the pass for a visits b, then c. The pass for b adds
        // itself to c, so c affects both a and b.
        QStringList pending = keys;
        QStringList seen;
        while (!pending.isEmpty()) {
            const QString affecting = pending.takeLast();
            // Skipping visited keys and the key itself ends the walk on circular dependencies.
            if (seen.contains(affecting) || affecting == key)
                continue;
            seen << affecting;
            auto it = std::find_if(m_affected.begin(), m_affected.end(), [&](const AffectedKeys& a) { return a.key == affecting; });
            if (it == m_affected.end())
                it = m_affected.insert(m_affected.end(), AffectedKeys{affecting, {}});
            if (!it->affected.contains(key))
                it->affected << key;
            for (const auto& [other, otherKeys] : m_dependencies) {
                if (other == affecting)
                    pending << otherKeys;
            }
        }
    }
}

void ClassInfo::buildIndex()
{
    // Open addressing with linear probing, at most half full.
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(8, m_properties.size() * 2));
    // Five properties give 16 slots, three give 8. A power of two lets a mask replace the modulo,
    // and the free slots guarantee that probing ends.
    m_index.assign(size, -1);
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
        Property& p = m_properties[i];
        p.hash = keyHash(p.name);
        std::size_t slot = p.hash & (size - 1);
        while (m_index[slot] >= 0)
            slot = (slot + 1) & (size - 1);
        m_index[slot] = std::int32_t(i);
    }
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const
{
    for (const ClassInfo* c = this; c; c = c->m_superclass) {
        if (c == &other)
            return true;
    }
    return false;
}

std::shared_ptr<Object> ClassInfo::createInstance() const
{
    return m_factory ? m_factory() : nullptr;
}

const Property* ClassInfo::property(QStringView key) const
{
    if (m_properties.empty())
        return nullptr;
    const std::size_t h = keyHash(key);
    const std::size_t mask = m_index.size() - 1;
    // Entries are never removed, so an empty slot proves the key absent.
    for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const std::int32_t i = m_index[slot];
        if (i < 0)
            return nullptr;
        const Property& p = m_properties[std::size_t(i)];
        if (p.hash == h && p.name == key)
            return &p;
    }
}

const ClassInfo::AffectedKeys* ClassInfo::keysAffectedBy(QStringView key) const
{
    for (const AffectedKeys& a : m_affected) {
        if (a.key == key)
            return &a;
    }
    return nullptr;
}

bool ClassInfo::shouldObserve(QStringView property) const
{
    return !m_shouldObserve || m_shouldObserve(property);
}

}  // namespace platform
