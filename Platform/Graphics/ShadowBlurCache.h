#pragma once

// Blurred shadow masks kept by the pixels they were blurred from. A page drawn again (a
// page's PDF or thumbnail asked for once more, a balloon repeated) casts the same
// shadows, and their blur was the largest part of its drawing. A mask is taken from the
// cache only when its unblurred pixels, layout and radius are the same to the byte, so
// the result is what blurring it again gives.
//
// Each thread has its own cache (no locks), bounded by the bytes it holds; the least
// recently used masks go first. Masks are kept run-length coded (a balloon's shadow
// codes to a tenth or less), and the bytes counted are the codes'.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <list>

namespace platform {

class ShadowBlurCache {
public:
    static constexpr std::size_t DefaultCapacityBytes = std::size_t(8) << 20;

    static ShadowBlurCache& forThisThread();

    // What ShadowBlur::blurAlpha does to the mask, from a kept result when there is one.
    // Answers the kept result's number, which no other result of any thread has (the
    // same number, the same blurred pixels), or 0 when the result is not kept.
    std::uint64_t blurAlpha(std::uint8_t* pixels, int width, int height, int stride, double radiusInPixels);

    std::size_t capacityBytes() const { return m_capacity; }
    // Masks beyond the new capacity are let go at once.
    void setCapacityBytes(std::size_t bytes);
    std::size_t bytes() const { return m_bytes; }
    std::size_t count() const { return m_entries.size(); }
    void clear();
    // Blurs answered from the cache since the thread began.
    std::uint64_t hits() const { return m_hits; }

private:
    struct Entry {
        std::uint64_t id;
        std::size_t hash;
        int width, height, stride;
        double radius;
        QByteArray unblurred, blurred;   // run-length coded
    };
    void trim();

    std::list<Entry> m_entries;   // most recently used first
    std::size_t m_capacity = DefaultCapacityBytes;
    std::size_t m_bytes = 0;
    std::uint64_t m_hits = 0;
};

}  // namespace platform
