#pragma once

// A bounded map from keys to objects that evicts its least recently used entry when a
// new key arrives while it is full. Any thread may use a table: every operation holds
// one recursive lock on the table, delegate messages included. Keys compare by Value
// equality; to key by an object's identity without retaining it, use
// ZVObjectIdentityKey::keyForObject.

#include <ZVFoundation/Services/ZVLRUTableDelegate.h>

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class ZVLRUTable : public platform::Object {
public:
    static std::shared_ptr<ZVLRUTable> LRUTableWithCapacity(std::uint64_t capacity);
    // A capacity of 0 is taken as 1: a table always keeps its newest entry.
    explicit ZVLRUTable(std::uint64_t capacity);
    ~ZVLRUTable() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The object, or nil; a hit makes the key the most recent.
    platform::Value objectForKey(const platform::Value& key);
    // Stores the object under the key and makes the key the most recent. A new key in a
    // full table evicts the least recently used entry (one at most). Nil keys and
    // objects are refused.
    void setObject(const platform::Value& object, const platform::Value& key);
    void removeObjectForKey(const platform::Value& key);
    // Removes every entry, telling the delegate of each object; capacity and delegate stay.
    void clear();

    std::uint64_t count() const;
    std::uint64_t capacity() const;
    // A capacity below the count evicts the least recently used entries at once.
    void setCapacity(std::uint64_t capacity);

    // In no particular order.
    platform::ValueList allValues() const;
    platform::ValueList allKeys() const;

    // The delegate is not retained: it reads as null once its owner has let it go.
    std::shared_ptr<ZVLRUTableDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ZVLRUTableDelegate> delegate);

private:
    struct Entry {
        platform::Value object;
        std::size_t slot;   // index of the key in m_lruTable
    };
    using Map = std::unordered_map<platform::Value, Entry>;

    // Makes the key (present in the map) the newest; its old slot is left empty.
    void touch(Map::iterator entry);
    // Drops the empty slots of the recency list, order kept.
    void compact();
    // Takes the key's entry out of the map and its slot out of the recency list; the
    // object goes to `released`, to be let go once the lock is given up.
    void unlink(const platform::Value& key, std::vector<platform::Value>& released);
    // Evicts the entry of `key` (a copy, so the delegate may change the list meanwhile),
    // telling the delegate unless the object is the null placeholder.
    void evict(const platform::Value& key, std::vector<platform::Value>& released);

    mutable std::recursive_mutex m_lock;
    std::uint64_t m_capacity;
    Map m_table;
    // Least recently used first; nil marks an empty slot.
    std::vector<platform::Value> m_lruTable;
    std::weak_ptr<ZVLRUTableDelegate> m_delegate;
};
