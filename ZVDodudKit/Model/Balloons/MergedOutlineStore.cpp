/*
 * Turns a list of paths into one key of 64-bit words and looks that key up before any geometry
 * work is done. A hit moves its entry to the front of the list and hands out a copy; a miss merges
 * the paths, puts a copy of the result at the front and trims from the back. Both public merges
 * take this one route and differ in a flag that ends the key. The entries, the byte count and the
 * capacity are touched only under m_lock.
 */
#include <ZVDodudKit/Model/Balloons/MergedOutlineStore.h>

#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <QHash>

#include <bit>

namespace {

// Comparing bit patterns keeps 0.0 and -0.0 apart and lets a NaN match itself, which == on doubles
// would not do.
std::uint64_t bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

// Everything of the paths that the merge reads, bit for bit: a path that holds the only
// closed subpath comes back as a copy, attributes and all.
std::vector<std::uint64_t> keyOf(const std::vector<std::shared_ptr<ZVBezierPath>>& paths)
{
    std::vector<std::uint64_t> key;
    for (const std::shared_ptr<ZVBezierPath>& path : paths) {
        if (!path) {
            // A null path still takes a word, so lists that differ only in where a null stands get
            // different keys.
            key.push_back(~std::uint64_t(0));
            continue;
        }
        const std::uint64_t count = path->elementCount();
        // The count comes first so that one path's words cannot be read as the next one's. Each
        // element adds 7 words and the attributes 10: an undashed path of 5 elements takes 1 + 35
        // + 10 = 46.
        key.push_back(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            // Declared anew for each element, so slots that a move or a line does not fill carry
            // nothing over from the element before.
            platform::Point points[3];
            key.push_back(path->elementAtIndex(i, points));
            for (const platform::Point& p : points) {
                key.push_back(bits(p.x));
                key.push_back(bits(p.y));
            }
        }
        key.push_back(bits(path->currentPoint().x));
        key.push_back(bits(path->currentPoint().y));
        key.push_back(bits(path->lineWidth()));
        key.push_back(std::uint64_t(std::uint32_t(path->lineCapStyle())));
        key.push_back(std::uint64_t(std::uint32_t(path->lineJoinStyle())));
        key.push_back(std::uint64_t(std::uint32_t(path->windingRule())));
        key.push_back(bits(path->miterLimit()));
        key.push_back(bits(path->flatness()));
        std::uint64_t dashCount = 0;
        double phase = 0;
        path->getLineDash(nullptr, &dashCount, &phase);
        std::vector<double> dashes(dashCount);
        path->getLineDash(dashes.data(), nullptr, nullptr);
        key.push_back(dashCount);
        key.push_back(bits(phase));
        for (double d : dashes)
            key.push_back(bits(d));
    }
    return key;
}

std::size_t bytesOf(const std::vector<std::uint64_t>& key, const ZVBezierPath& merged)
{
    return key.size() * sizeof(std::uint64_t) + merged.elementCount() * sizeof(ZVBezierPathElementStruct)
           + sizeof(ZVBezierPath) + 64;
}

}  // namespace

MergedOutlineStore& MergedOutlineStore::shared()
{
    static MergedOutlineStore store;
    return store;
}

std::shared_ptr<ZVBezierPath> MergedOutlineStore::combine(const std::vector<std::shared_ptr<ZVBezierPath>>& paths,
                                                          std::atomic<std::uint64_t>* merges)
{
    return merge(paths, true, merges);
}

std::shared_ptr<ZVBezierPath> MergedOutlineStore::outline(const std::vector<std::shared_ptr<ZVBezierPath>>& paths,
                                                          std::atomic<std::uint64_t>* merges)
{
    return merge(paths, false, merges);
}

std::shared_ptr<ZVBezierPath> MergedOutlineStore::merge(const std::vector<std::shared_ptr<ZVBezierPath>>& paths,
                                                        bool keepHoles, std::atomic<std::uint64_t>* merges)
{
    std::vector<std::uint64_t> key = keyOf(paths);
    key.push_back(keepHoles);
    const std::size_t hash = qHashBits(key.data(), key.size() * sizeof(std::uint64_t));
    {
        std::lock_guard guard(m_lock);
        for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
            if (entry->hash != hash || entry->key != key)
                continue;
            // splice relinks the entry without copying it, and the iterator stays valid for the
            // next line.
            m_entries.splice(m_entries.begin(), m_entries, entry);
            return std::make_shared<ZVBezierPath>(*entry->merged);
        }
    }
    // Merged outside the lock: other threads' balloons need not wait for it.
    const std::shared_ptr<ZVBezierPath> merged =
        keepHoles ? ZVGraphicsKit::combineBezierPaths(paths) : ZVGraphicsKit::outlineBezierPaths(paths);
    if (merges)
        ++*merges;
    // The caller owns merged and may change it, so the store keeps a copy of its own.
    auto kept = std::make_shared<const ZVBezierPath>(*merged);
    // Taken before the key is moved into its entry below, while it still has its length.
    const std::size_t size = bytesOf(key, *kept);
    // Two threads that miss on the same key both merge and both insert; lookups stop at the first
    // match.
    std::lock_guard guard(m_lock);
    // One that would take more than a quarter of the store is not kept.
    if (size <= m_capacity / 4) {
        m_entries.push_front(Entry{hash, std::move(key), std::move(kept), size});
        m_bytes += size;
        trim();
    }
    return merged;
}

std::size_t MergedOutlineStore::capacityBytes() const
{
    std::lock_guard guard(m_lock);
    return m_capacity;
}

void MergedOutlineStore::setCapacityBytes(std::size_t bytes)
{
    std::lock_guard guard(m_lock);
    m_capacity = bytes;
    trim();
}

std::size_t MergedOutlineStore::bytes() const
{
    std::lock_guard guard(m_lock);
    return m_bytes;
}

void MergedOutlineStore::clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
    m_bytes = 0;
}

// Call with m_lock held. An entry just added survives, being at most a quarter of the capacity.
void MergedOutlineStore::trim()
{
    while (m_bytes > m_capacity && !m_entries.empty()) {
        m_bytes -= m_entries.back().bytes;
        m_entries.pop_back();
    }
}
