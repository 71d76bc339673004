#include <ZVDodudKit/Model/Dodud/detail/ElementIndex.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <bit>
#include <stdexcept>

namespace ZVDodudModel {

namespace {

constexpr std::size_t lowBit(std::size_t i)
{
    return i & (~i + 1);
}

}  // namespace

std::size_t ElementIndex::indexOf(const Element* element) const
{
    const auto it = m_slotOf.find(element);
    return it == m_slotOf.end() ? npos : countBefore(it->second);
}

const std::shared_ptr<Element>& ElementIndex::at(std::size_t index) const
{
    if (index >= m_count)
        throw std::out_of_range("element index beyond the list");
    return m_slots[slotAt(index)];
}

void ElementIndex::insert(std::shared_ptr<Element> element, std::size_t index)
{
    if (index > m_count)
        throw std::out_of_range("element index beyond the list");
    if (!element)
        throw std::logic_error("the element index holds no null element");
    const auto [entry, fresh] = m_slotOf.try_emplace(element.get(), 0);
    if (!fresh)
        throw std::logic_error("the element index holds every element once");
    if (index == m_count) {
        entry->second = m_slots.size();
        pushSlot(std::move(element));
    } else {
        // Between the neighbours there are only gaps: the one right before the element
        // now at the index takes the new one (the common case: undo puts back what was
        // just removed). Without a gap the slots are laid out anew.
        const std::size_t after = slotAt(index);
        const bool gapBefore = index == 0 ? after > 0 : after > slotAt(index - 1) + 1;
        if (gapBefore) {
            const std::size_t slot = after - 1;
            entry->second = slot;
            m_slots[slot] = std::move(element);
            addToTree(slot, 1);
            --m_gaps;
        } else {
            rebuild(std::move(element), index);
        }
    }
    ++m_count;
}

std::shared_ptr<Element> ElementIndex::removeAt(std::size_t index)
{
    if (index >= m_count)
        throw std::out_of_range("element index beyond the list");
    const std::size_t slot = slotAt(index);
    std::shared_ptr<Element> element = std::move(m_slots[slot]);
    m_slotOf.erase(element.get());
    addToTree(slot, -1);
    ++m_gaps;
    --m_count;
    // Gaps at the end go at once (a count tree loses its last positions without harm).
    while (!m_slots.empty() && !m_slots.back()) {
        m_slots.pop_back();
        m_tree.pop_back();
        --m_gaps;
    }
    if (m_gaps > 64 && m_gaps > m_count)
        rebuild();
    return element;
}

void ElementIndex::clear()
{
    m_slots.clear();
    m_tree.assign(1, 0);
    m_slotOf.clear();
    m_count = 0;
    m_gaps = 0;
}

void ElementIndex::reserve(std::size_t count)
{
    m_slots.reserve(count);
    m_tree.reserve(count + 1);
    m_slotOf.reserve(count);
}

const ElementIndex::ElementList& ElementIndex::list() const
{
    if (m_gaps > 0)
        rebuild();
    return m_slots;
}

std::size_t ElementIndex::slotAt(std::size_t index) const
{
    // The smallest slot with index + 1 elements up to and including it.
    const std::size_t n = m_slots.size();
    std::size_t position = 0;
    std::size_t remaining = index + 1;
    for (std::size_t step = n ? std::bit_floor(n) : 0; step; step >>= 1) {
        if (position + step <= n && m_tree[position + step] < remaining) {
            position += step;
            remaining -= m_tree[position];
        }
    }
    return position;   // the 1-based position before it is the slot itself
}

std::size_t ElementIndex::countBefore(std::size_t slot) const
{
    std::size_t sum = 0;
    for (std::size_t i = slot; i > 0; i -= lowBit(i))
        sum += m_tree[i];
    return sum;
}

void ElementIndex::addToTree(std::size_t slot, int delta)
{
    for (std::size_t i = slot + 1; i < m_tree.size(); i += lowBit(i))
        m_tree[i] = std::uint32_t(int(m_tree[i]) + delta);
}

void ElementIndex::pushSlot(std::shared_ptr<Element> element)
{
    if (m_tree.empty())
        m_tree.push_back(0);
    const std::size_t slot = m_slots.size();
    m_slots.push_back(std::move(element));
    // The new position i covers the slots (i - lowBit(i), i]: this one and the counts of
    // those before it in that range.
    const std::size_t i = slot + 1;
    m_tree.push_back(std::uint32_t(1 + countBefore(slot) - countBefore(i - lowBit(i))));
}

void ElementIndex::rebuild(std::shared_ptr<Element> inserted, std::size_t index) const
{
    ElementList laidOut;
    laidOut.reserve(m_count + (inserted ? 1 : 0));
    for (std::shared_ptr<Element>& element : m_slots) {
        if (inserted && laidOut.size() == index)
            laidOut.push_back(std::move(inserted));
        if (element)
            laidOut.push_back(std::move(element));
    }
    if (inserted)
        laidOut.push_back(std::move(inserted));
    m_slots = std::move(laidOut);

    const std::size_t n = m_slots.size();
    m_slotOf.clear();
    m_slotOf.reserve(n);
    m_tree.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        m_slotOf.emplace(m_slots[i - 1].get(), i - 1);
        m_tree[i] += 1;
        if (const std::size_t up = i + lowBit(i); up <= n)
            m_tree[up] += m_tree[i];
    }
    m_gaps = 0;
}

}  // namespace ZVDodudModel
