#pragma once

// A panel of a page: the frame that other elements can be clipped to. So far this holds
// what the element tree and the page need of a panel (the class, that a panel answers
// itself as the panels below it, what it clips, the fragments its style requires); its
// shape, coding and drawing come with the panel itself.

#include <ZVDodudKit/Model/Elements/Element.h>

class Panel : public Element {
public:
    using Element::Element;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }
    static QStringList requiredStyleFragments();

    // A list holding the panel itself.
    std::vector<std::shared_ptr<Panel>> panels() const override;
    // The elements of the panel's owner (its group or its page), other than the panel,
    // whose panel it is and that ask to be clipped, in the owner's z-order.
    ElementList clippedElements() const;
};
