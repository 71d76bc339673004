#pragma once

// The comic's flat element index: an ordered list of elements that also answers, in
// constant time, whether it holds an element and where. Removing an element leaves a gap
// in the slots (so no other element moves) and a count tree over the slots turns a slot
// into its place in the list and back in logarithmic time. The gaps are closed once they
// outnumber the elements, and whenever the whole list is read, so that reading hands out
// the plain list.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Element;

namespace ZVDodudModel {

class ElementIndex {
public:
    using ElementList = std::vector<std::shared_ptr<Element>>;

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    bool contains(const Element* element) const { return m_slotOf.count(element) != 0; }
    // The element's place in the list; npos when it is not there.
    std::size_t indexOf(const Element* element) const;
    static constexpr std::size_t npos = std::size_t(-1);
    const std::shared_ptr<Element>& at(std::size_t index) const;

    // Inserting an element the index holds already is a programming error, as is an
    // index beyond the list (std::out_of_range, std::logic_error).
    void insert(std::shared_ptr<Element> element, std::size_t index);
    void append(std::shared_ptr<Element> element) { insert(std::move(element), m_count); }
    // The element that stood there.
    std::shared_ptr<Element> removeAt(std::size_t index);
    void clear();
    void reserve(std::size_t count);

    // The list in order, without gaps.
    const ElementList& list() const;

private:
    // The slot of the element at the index (the index must be below the count).
    std::size_t slotAt(std::size_t index) const;
    // How many elements stand in slots before the slot.
    std::size_t countBefore(std::size_t slot) const;
    void addToTree(std::size_t slot, int delta);
    void pushSlot(std::shared_ptr<Element> element);
    // Closes every gap; with an element and an index, inserts it there on the way.
    void rebuild(std::shared_ptr<Element> inserted = nullptr, std::size_t index = 0) const;

    mutable ElementList m_slots;                 // null in a gap
    mutable std::vector<std::uint32_t> m_tree;   // counts over the slots, 1-based
    mutable std::unordered_map<const Element*, std::size_t> m_slotOf;
    std::size_t m_count = 0;
    mutable std::size_t m_gaps = 0;
};

}  // namespace ZVDodudModel
