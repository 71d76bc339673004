/*
 * Manages the heap block behind the fill stack: start replaces any earlier block, grow enlarges it
 * when a push finds it full, and release restores the empty state, so it can be called repeatedly.
 */
#include <ZVGraphicsKit/ZVGPUKit/Fill/FillStack.h>

#include <cstdlib>
#include <limits>
#include <new>

namespace zvgpu {

FillStack::~FillStack()
{
    release();
}

void FillStack::start()
{
    release();
    m_entries = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * kInitialCapacity));
    if (!m_entries)
        throw std::bad_alloc();
    m_size = kInitialCapacity;
}

void FillStack::release()
{
    std::free(m_entries);
    m_entries = nullptr;
    m_top = -1;
    m_size = 0;
}

void FillStack::grow()
{
    // Checked before doubling, which could otherwise overflow int.
    if (m_size > std::numeric_limits<int>::max() / 2)
        throw std::bad_alloc();
    const int size = m_size > 0 ? m_size * 2 : kInitialCapacity;
    // Kept in a local because a failed realloc leaves the old block allocated and still owned by
    // m_entries.
    auto* entries = static_cast<std::uint32_t*>(std::realloc(m_entries, sizeof(std::uint32_t) * std::size_t(size)));
    if (!entries)
        throw std::bad_alloc();
    m_entries = entries;
    m_size = size;
}

}  // namespace zvgpu
