#include <ZVFoundation/Services/ZVLRUTable.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/KeyValueCoding.h>

#include <algorithm>
#include <utility>

namespace {

// The map's size hint; the capacity itself may be far larger than what is ever stored.
constexpr std::uint64_t kMaxSizeHint = 256;

std::uint64_t atLeastOne(std::uint64_t capacity)
{
    if (capacity == 0) {
        ZV_WARN(QStringLiteral("LRU table capacity 0 raised to 1"));
        return 1;
    }
    return capacity;
}

}  // namespace

std::shared_ptr<ZVLRUTable> ZVLRUTable::LRUTableWithCapacity(std::uint64_t capacity)
{
    return std::make_shared<ZVLRUTable>(capacity);
}

ZVLRUTable::ZVLRUTable(std::uint64_t capacity) : m_capacity(atLeastOne(capacity))
{
    m_table.reserve(std::min(m_capacity, kMaxSizeHint));
}

// The delegate is not told of the objects that go with the table.
ZVLRUTable::~ZVLRUTable() = default;

const platform::ClassInfo& ZVLRUTable::staticClassInfo()
{
    // "delegate" is written by key-value coding when a weak back-reference to the delegate
    // is cleared; a delegate that is an object reads as that object.
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVLRUTable, platform::Object>("ZVLRUTable")
            .property(
                "delegate", [](const ZVLRUTable& table) { return platform::Value(std::dynamic_pointer_cast<platform::Object>(table.delegate())); },
                [](ZVLRUTable& table, const platform::Value& value) {
                    auto delegate = std::dynamic_pointer_cast<ZVLRUTableDelegate>(value.toObject());
                    if (!delegate && !value.isNilOrNull())
                        throw platform::KeyValueCodingError("an LRU table's delegate must be a ZVLRUTableDelegate");
                    table.setDelegate(delegate);
                })
            .build();
    return info;
}

platform::Value ZVLRUTable::objectForKey(const platform::Value& key)
{
    std::lock_guard guard(m_lock);
    auto entry = m_table.find(key);
    if (entry == m_table.end())
        return {};
    platform::Value object = entry->second.object;
    touch(entry);
    return object;
}

void ZVLRUTable::setObject(const platform::Value& object, const platform::Value& key)
{
    std::vector<platform::Value> released;
    std::lock_guard guard(m_lock);
    if (key.isNil() || object.isNil()) {
        ZV_WARN(QStringLiteral("LRU table refuses a nil %1").arg(key.isNil() ? QStringLiteral("key") : QStringLiteral("object")));
        return;
    }
    auto entry = m_table.find(key);
    if (entry == m_table.end()) {
        compact();
        if (m_table.size() >= m_capacity) {
            if (auto delegate = m_delegate.lock())
                delegate->lruTableReachedCapacity(*this);
            // The delegate may have changed the table, even stored this very key.
            compact();
            if (m_table.size() >= m_capacity && !m_lruTable.empty()) {
                const platform::Value oldest = m_lruTable.front();
                evict(oldest, released);
            }
            entry = m_table.find(key);
        }
    }
    if (entry == m_table.end()) {
        m_lruTable.push_back(key);
        m_table.emplace(key, Entry{object, m_lruTable.size() - 1});
        return;
    }
    // The old object goes once the lock is given up; the delegate is not told.
    released.push_back(std::exchange(entry->second.object, object));
    touch(entry);
}

void ZVLRUTable::removeObjectForKey(const platform::Value& key)
{
    std::vector<platform::Value> released;
    std::lock_guard guard(m_lock);
    auto entry = m_table.find(key);
    if (entry == m_table.end())
        return;
    const platform::Value object = entry->second.object;
    if (auto delegate = m_delegate.lock())
        delegate->lruTable(*this, object);
    unlink(key, released);
}

void ZVLRUTable::clear()
{
    // Let go once the lock is given up: the keys' and objects' destructors may use the table.
    Map oldTable;
    std::vector<platform::Value> oldList;
    std::lock_guard guard(m_lock);
    if (auto delegate = m_delegate.lock()) {
        for (const platform::Value& object : allValues())
            delegate->lruTable(*this, object);
    }
    oldTable.swap(m_table);
    oldList.swap(m_lruTable);
    m_table.reserve(std::min(m_capacity, kMaxSizeHint));
}

std::uint64_t ZVLRUTable::count() const
{
    std::lock_guard guard(m_lock);
    return m_table.size();
}

std::uint64_t ZVLRUTable::capacity() const
{
    std::lock_guard guard(m_lock);
    return m_capacity;
}

void ZVLRUTable::setCapacity(std::uint64_t capacity)
{
    std::vector<platform::Value> released;
    std::lock_guard guard(m_lock);
    capacity = atLeastOne(capacity);
    if (capacity < m_capacity && capacity < m_table.size()) {
        compact();
        // The least recently used entries, told from the newest of them back to the oldest.
        const std::vector<platform::Value> victims(m_lruTable.begin(), m_lruTable.begin() + (m_table.size() - capacity));
        for (auto key = victims.rbegin(); key != victims.rend(); ++key)
            evict(*key, released);
        compact();
    }
    m_capacity = capacity;
}

platform::ValueList ZVLRUTable::allValues() const
{
    std::lock_guard guard(m_lock);
    platform::ValueList values;
    values.reserve(qsizetype(m_table.size()));
    for (const auto& [key, entry] : m_table)
        values.append(entry.object);
    return values;
}

platform::ValueList ZVLRUTable::allKeys() const
{
    std::lock_guard guard(m_lock);
    platform::ValueList keys;
    keys.reserve(qsizetype(m_table.size()));
    for (const auto& [key, entry] : m_table)
        keys.append(key);
    return keys;
}

std::shared_ptr<ZVLRUTableDelegate> ZVLRUTable::delegate() const
{
    std::lock_guard guard(m_lock);
    return m_delegate.lock();
}

void ZVLRUTable::setDelegate(std::weak_ptr<ZVLRUTableDelegate> delegate)
{
    changeValueForKey(u"delegate", [&] {
        std::lock_guard guard(m_lock);
        m_delegate = std::move(delegate);
    });
}

void ZVLRUTable::touch(Map::iterator entry)
{
    // The recency list is never rearranged in place: the old slot is emptied and the
    // key appended; compaction drops the empty slots in one pass.
    if (entry->second.slot + 1 == m_lruTable.size())
        return;
    m_lruTable[entry->second.slot] = platform::Value();
    m_lruTable.push_back(entry->first);
    entry->second.slot = m_lruTable.size() - 1;
    // More than twice the capacity, written so that a huge capacity cannot overflow.
    if (m_lruTable.size() > m_capacity && m_lruTable.size() - m_capacity > m_capacity)
        compact();
}

void ZVLRUTable::compact()
{
    if (m_lruTable.size() == m_table.size())
        return;
    std::vector<platform::Value> keys;
    keys.reserve(m_table.size());
    for (platform::Value& key : m_lruTable) {
        if (key.isNil())
            continue;
        m_table.find(key)->second.slot = keys.size();
        keys.push_back(std::move(key));
    }
    m_lruTable.swap(keys);
}

void ZVLRUTable::unlink(const platform::Value& key, std::vector<platform::Value>& released)
{
    auto entry = m_table.find(key);
    if (entry == m_table.end())
        return;
    released.push_back(std::move(entry->second.object));
    released.push_back(std::exchange(m_lruTable[entry->second.slot], platform::Value()));
    m_table.erase(entry);
}

void ZVLRUTable::evict(const platform::Value& key, std::vector<platform::Value>& released)
{
    auto entry = m_table.find(key);
    if (entry == m_table.end())
        return;
    const platform::Value object = entry->second.object;
    if (!object.isNull()) {
        if (auto delegate = m_delegate.lock())
            delegate->lruTable(*this, object);
        ZV_DEBUG(QStringLiteral("LRU Table is *full* capacity: %1 - replacing oldest object: %2")
                     .arg(m_capacity)
                     .arg(object.description()));
    }
    unlink(key, released);
}
