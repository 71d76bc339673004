#pragma once

// The growing text into which the XML writer puts a document. Appends are inline, and a
// large buffer grows in place (realloc) rather than being copied: documents of a long
// comic run to a hundred megabytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

class ZVXMLTextBuffer {
public:
    ZVXMLTextBuffer() = default;
    ~ZVXMLTextBuffer() { std::free(m_data); }
    ZVXMLTextBuffer(const ZVXMLTextBuffer&) = delete;
    ZVXMLTextBuffer& operator=(const ZVXMLTextBuffer&) = delete;

    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    void clear() { m_size = 0; }
    void truncate(std::size_t size) { m_size = std::min(size, m_size); }

    void append(char c)
    {
        if (m_size == m_capacity)
            grow(1);
        m_data[m_size++] = c;
    }
    void append(const char* text, std::size_t length)
    {
        if (length == 0)
            return;
        if (length > m_capacity - m_size)
            grow(length);
        copy(m_data + m_size, text, length);
        m_size += length;
    }
    void append(const char* text) { append(text, std::strlen(text)); }
    // Room for `length` more characters at the end, for the caller to fill; they count
    // in the size at once (truncate gives back what was not used).
    char* extend(std::size_t length)
    {
        if (length > m_capacity - m_size)
            grow(length);
        char* at = m_data + m_size;
        m_size += length;
        return at;
    }
    // Appends a copy of a part of the text itself.
    void appendCopyOf(std::size_t at, std::size_t length)
    {
        if (length > m_capacity - m_size)
            grow(length);
        copy(m_data + m_size, m_data + at, length);
        m_size += length;
    }

    // Most pieces of a document are a few bytes long: those are copied inline, with two
    // overlapping moves of fixed size, rather than through a call to memcpy.
    static void copy(char* to, const char* from, std::size_t length)
    {
        if (length >= 8 && length <= 16) {
            std::uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + length - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + length - 8, &tail, 8);
        } else if (length >= 4 && length < 8) {
            std::uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + length - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + length - 4, &tail, 4);
        } else if (length < 4) {
            for (std::size_t i = 0; i < length; ++i)
                to[i] = from[i];
        } else {
            std::memcpy(to, from, length);
        }
    }

private:
    void grow(std::size_t needed)
    {
        const std::size_t capacity = std::max({m_capacity * 2, m_size + needed, std::size_t(64 * 1024)});
        void* grown = std::realloc(m_data, capacity);
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<char*>(grown);
        m_capacity = capacity;
    }

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
