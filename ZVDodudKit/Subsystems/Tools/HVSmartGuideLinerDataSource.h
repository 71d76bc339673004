#pragma once

// Where the smart guide liner takes its targets from: the page whose frame, margins
// and manual guides apply, and the elements a dragged selection may align with. The
// comic view answers its editing page and that page's unselected elements. Both
// questions are required.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <memory>

class HVSmartGuideLiner;
class Page;

class HVSmartGuideLinerDataSource {
public:
    virtual ~HVSmartGuideLinerDataSource() = default;

    // May be null: then only the manual guides are tried.
    virtual std::shared_ptr<Page> pageForSmartGuideLiner(HVSmartGuideLiner& liner) = 0;
    // A null entry counts as a zero rect at the origin.
    virtual Element::ElementList unselectedElementsForSmartGuideLiner(HVSmartGuideLiner& liner) = 0;
};
