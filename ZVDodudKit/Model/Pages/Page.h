#pragma once

// A page of the comic: an element whose sub-elements are the page's contents. So far
// this holds what the element tree needs of a page (the class, the z-order index of an
// element, the fragments its style requires); the page's own fields, coding and drawing
// come with the page itself.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <cstdint>
#include <limits>

class Page : public Element {
public:
    using Element::Element;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    static QStringList requiredStyleFragments();

    // The platform's "not found" index.
    static constexpr std::uint64_t NotFound = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // The element's index among the page's sub-elements; NotFound when it is not one.
    std::uint64_t zOrderIndexOfElement(const Element& element) const;
};
