#pragma once

// The explicit stack of the scan-line fills (the background remover's and the flood
// filler's): one pixel an entry, packed as (y << 16) | x in 32 bits, so a fill covers
// pictures of up to 65536 pixels a side. `start` gives it room for 100 entries; a push
// that finds it full doubles the room; `release` frees it. A fill's memory is this stack
// alone: the pictures it works on are its caller's.

#include <cstddef>
#include <cstdint>

namespace zvgpu {

class FillStack {
public:
    static constexpr int kInitialCapacity = 100;
    // The largest width and height an entry can hold.
    static constexpr int kMaximumSide = 1 << 16;

    FillStack() = default;
    ~FillStack();
    FillStack(const FillStack&) = delete;
    FillStack& operator=(const FillStack&) = delete;

    // Empty, with room for kInitialCapacity entries (std::bad_alloc when there is none).
    void start();
    // Frees the entries; the stack is empty with no room.
    void release();

    void push(int x, int y)
    {
        if (m_top + 1 >= m_size)
            grow();
        m_entries[++m_top] = std::uint32_t(y) << 16 | (std::uint32_t(x) & 0xFFFFu);
    }
    // The top entry, taken off; false when the stack is empty.
    bool pop(int* x, int* y)
    {
        if (m_top < 0)
            return false;
        const std::uint32_t entry = m_entries[m_top--];
        *x = int(entry & 0xFFFFu);
        *y = int(entry >> 16);
        return true;
    }

    bool isEmpty() const { return m_top < 0; }
    // Entries on the stack, and room for them.
    int count() const { return m_top + 1; }
    int capacity() const { return m_size; }

private:
    // Doubles the room, keeping every entry.
    void grow();

    int m_top = -1;   // index of the top entry; -1: empty
    int m_size = 0;   // room, in entries
    std::uint32_t* m_entries = nullptr;
};

}  // namespace zvgpu
