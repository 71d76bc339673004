#pragma once

// Several elements of a page bound into one: its members are its sub-elements. So far
// this is the class the members' group links name; membership rules, geometry from the
// members, coding and drawing come with the group itself.

#include <ZVDodudKit/Model/Elements/Element.h>

class GroupElement : public Element {
public:
    using Element::Element;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
};
