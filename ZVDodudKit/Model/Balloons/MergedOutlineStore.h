#pragma once

// Merged balloon outlines kept by what was merged. A merge is a pure function of its
// input paths, and it is the costly step of drawing a balloon; a copied balloon (and a
// balloon drawn again after its page was purged) merges the same paths again. The store
// answers such a merge with a copy of the path the first one gave, so the result is the
// same to the bit.
//
// One store for the process, guarded by a lock (worker threads draw page copies), bounded
// by the bytes it holds; the least recently used merges go first.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class ZVBezierPath;

class MergedOutlineStore {
public:
    static constexpr std::size_t DefaultCapacityBytes = std::size_t(4) << 20;

    static MergedOutlineStore& shared();

    // The merge of the paths (combineBezierPaths), kept or made; always a new path.
    // `merges`, when given, counts the merges made here.
    std::shared_ptr<ZVBezierPath> combine(const std::vector<std::shared_ptr<ZVBezierPath>>& paths,
                                          std::atomic<std::uint64_t>* merges = nullptr);
    // The merge without holes (outlineBezierPaths), kept apart from the merges above.
    std::shared_ptr<ZVBezierPath> outline(const std::vector<std::shared_ptr<ZVBezierPath>>& paths,
                                          std::atomic<std::uint64_t>* merges = nullptr);

    std::size_t capacityBytes() const;
    // Merges beyond the new capacity are let go at once.
    void setCapacityBytes(std::size_t bytes);
    std::size_t bytes() const;
    void clear();

private:
    struct Entry {
        std::size_t hash;
        std::vector<std::uint64_t> key;
        std::shared_ptr<const ZVBezierPath> merged;
        std::size_t bytes;
    };
    std::shared_ptr<ZVBezierPath> merge(const std::vector<std::shared_ptr<ZVBezierPath>>& paths, bool keepHoles,
                                        std::atomic<std::uint64_t>* merges);
    void trim();

    mutable std::mutex m_lock;
    std::list<Entry> m_entries;   // most recently used first
    std::size_t m_capacity = DefaultCapacityBytes;
    std::size_t m_bytes = 0;
};
