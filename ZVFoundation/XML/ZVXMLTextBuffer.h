#pragma once

// The growing text into which the XML writer puts a document. Appends are inline, and a
// large buffer grows in place (realloc) rather than being copied: documents of a long
// comic run to a hundred megabytes.

#include <algorithm>
#include <cstddef>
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
        std::memcpy(m_data + m_size, text, length);
        m_size += length;
    }
    void append(const char* text) { append(text, std::strlen(text)); }
    // Appends a copy of a part of the text itself.
    void appendCopyOf(std::size_t at, std::size_t length)
    {
        if (length > m_capacity - m_size)
            grow(length);
        std::memcpy(m_data + m_size, m_data + at, length);
        m_size += length;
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
