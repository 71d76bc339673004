#include <Platform/Graphics/ShadowBlurCache.h>
#include <Platform/Graphics/ShadowBlur.h>

#include <QHash>

#include <cstring>

namespace platform {

ShadowBlurCache& ShadowBlurCache::forThisThread()
{
    static thread_local ShadowBlurCache cache;
    return cache;
}

void ShadowBlurCache::blurAlpha(std::uint8_t* pixels, int width, int height, int stride, double radiusInPixels)
{
    if (width <= 0 || height <= 0 || stride < width)
        return;
    const std::size_t size = std::size_t(stride) * std::size_t(height);
    // Both copies of a mask are kept; one that would take more than a quarter of the
    // cache is blurred without it.
    if (2 * size > m_capacity / 4) {
        ShadowBlur::blurAlpha(pixels, width, height, stride, radiusInPixels);
        return;
    }
    const std::size_t hash = qHashBits(pixels, size);
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->hash != hash || entry->width != width || entry->height != height || entry->stride != stride
            || entry->radius != radiusInPixels || std::memcmp(entry->unblurred.constData(), pixels, size) != 0)
            continue;
        std::memcpy(pixels, entry->blurred.constData(), size);
        m_entries.splice(m_entries.begin(), m_entries, entry);
        ++m_hits;
        return;
    }
    Entry entry{hash, width, height, stride, radiusInPixels,
                QByteArray(reinterpret_cast<const char*>(pixels), qsizetype(size)), QByteArray()};
    ShadowBlur::blurAlpha(pixels, width, height, stride, radiusInPixels);
    entry.blurred = QByteArray(reinterpret_cast<const char*>(pixels), qsizetype(size));
    m_entries.push_front(std::move(entry));
    m_bytes += 2 * size;
    trim();
}

void ShadowBlurCache::setCapacityBytes(std::size_t bytes)
{
    m_capacity = bytes;
    trim();
}

void ShadowBlurCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

void ShadowBlurCache::trim()
{
    while (m_bytes > m_capacity && !m_entries.empty()) {
        m_bytes -= std::size_t(m_entries.back().unblurred.size() + m_entries.back().blurred.size());
        m_entries.pop_back();
    }
}

}  // namespace platform
