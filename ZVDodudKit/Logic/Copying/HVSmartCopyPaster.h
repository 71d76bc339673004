#pragma once

// Prunes a selection before it is copied, so that the copy is self-contained and free
// of doubles: a bubble or tail stands for its whole balloon, an element whose direct
// container is copied too is left to the container, a panel brings every element that
// belongs to it, and the result is in the page's stacking order (back to front), so a
// paste rebuilds the same arrangement. Elements are compared by identity. Main thread.

#include <ZVDodudKit/Model/Elements/Element.h>

class HVSmartCopyPaster {
public:
    HVSmartCopyPaster() = delete;

    // A new list; the input is not changed. Empty for an empty list.
    static Element::ElementList adjustArrayForCopy(const Element::ElementList& elements);
};
