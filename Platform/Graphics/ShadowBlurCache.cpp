#include <Platform/Graphics/ShadowBlurCache.h>
#include <Platform/Graphics/ShadowBlur.h>

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace platform {

ShadowBlurCache& ShadowBlurCache::forThisThread()
{
    static thread_local ShadowBlurCache cache;
    return cache;
}

namespace {

// Masks are mostly runs (0 outside a shape, 255 inside), so they are kept run-length
// coded: a control byte c below 128 is followed by c + 1 bytes as they are, one from 128
// up by one byte repeated c - 125 times (3 to 130).
QByteArray packed(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> out(size + size / 128 + 2);
    std::uint8_t* o = out.data();
    std::size_t i = 0, literal = 0;   // literal: where the bytes not yet written begin
    const auto flushLiteral = [&](std::size_t end) {
        while (literal < end) {
            const std::size_t n = std::min<std::size_t>(end - literal, 128);
            *o++ = std::uint8_t(n - 1);
            std::memcpy(o, data + literal, n);
            o += n;
            literal += n;
        }
    };
    while (i < size) {
        const std::uint8_t v = data[i];
        std::size_t run = 1;
        while (i + run < size && run < 130 && data[i + run] == v)
            ++run;
        if (run >= 3) {
            flushLiteral(i);
            *o++ = std::uint8_t(run + 125);
            *o++ = v;
            i += run;
            literal = i;
        } else {
            i += run;
        }
    }
    flushLiteral(size);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(o - out.data()));
}

// Whether the code is that of the `size` bytes at `data`.
bool packs(const QByteArray& code, const std::uint8_t* data, std::size_t size)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(code.constData());
    const auto* end = p + code.size();
    const std::uint8_t* d = data;
    const std::uint8_t* dataEnd = data + size;
    while (p < end) {
        const unsigned c = *p++;
        const std::size_t n = c < 128 ? c + 1 : c - 125;
        if (std::size_t(dataEnd - d) < n)
            return false;
        if (c < 128) {
            if (std::memcmp(d, p, n) != 0)
                return false;
            p += n;
        } else {
            const std::uint8_t v = *p++;
            for (std::size_t k = 0; k < n; ++k)
                if (d[k] != v)
                    return false;
        }
        d += n;
    }
    return d == dataEnd;
}

void unpack(const QByteArray& in, std::uint8_t* data)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(in.constData());
    const auto* end = p + in.size();
    while (p < end) {
        const unsigned c = *p++;
        if (c < 128) {
            std::memcpy(data, p, c + 1);
            data += c + 1;
            p += c + 1;
        } else {
            std::memset(data, *p++, c - 125);
            data += c - 125;
        }
    }
}

}  // namespace

std::uint64_t ShadowBlurCache::blurAlpha(std::uint8_t* pixels, int width, int height, int stride,
                                         double radiusInPixels)
{
    static std::atomic<std::uint64_t> s_lastId{0};
    if (width <= 0 || height <= 0 || stride < width)
        return 0;
    const std::size_t size = std::size_t(stride) * std::size_t(height);
    // A mask whose pixels alone would take more than a quarter of the cache is blurred
    // without it.
    if (size > m_capacity / 4) {
        ShadowBlur::blurAlpha(pixels, width, height, stride, radiusInPixels);
        return 0;
    }
    const std::size_t hash = qHashBits(pixels, size);
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->hash != hash || entry->width != width || entry->height != height || entry->stride != stride
            || entry->radius != radiusInPixels || !packs(entry->unblurred, pixels, size))
            continue;
        unpack(entry->blurred, pixels);
        m_entries.splice(m_entries.begin(), m_entries, entry);
        ++m_hits;
        return entry->id;
    }
    QByteArray unblurred = packed(pixels, size);
    ShadowBlur::blurAlpha(pixels, width, height, stride, radiusInPixels);
    Entry entry{++s_lastId, hash, width, height, stride, radiusInPixels, std::move(unblurred), packed(pixels, size)};
    const std::size_t bytes = std::size_t(entry.unblurred.size() + entry.blurred.size());
    // Both codes of a mask are kept; one that would take more than a quarter of the
    // cache is not.
    if (bytes > m_capacity / 4)
        return 0;
    // Within a quarter of the cache, the new entry outlasts the trim.
    const std::uint64_t id = entry.id;
    m_entries.push_front(std::move(entry));
    m_bytes += bytes;
    trim();
    return id;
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
