#pragma once

// The reading order of a page's top-level elements (its panels, then the elements that
// are neither panels nor linked to one): rows from top to bottom, each read left to
// right. Made for one request and thrown away, so the order always follows the current
// geometry.
//
// Elements are sorted by the top of the part that lies on the page, then gathered into
// rows: an element joins the row of the element before it when their visible tops differ
// by at most the user default "PanelSorterRowTolerance" (points, 0 unless set). Each
// element is compared with its predecessor, so a row may drift downward step by step.
// An element wholly off the page sorts after everything on it.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <QString>

#include <memory>
#include <vector>

class Page;
class Panel;

class PanelSorter {
public:
    explicit PanelSorter(std::shared_ptr<const Page> page);

    Element::ElementList topLevelElementsInReadOrder() const;
    // The panels of that order.
    std::vector<std::shared_ptr<Panel>> panelsInReadOrder() const;

    // The user default that widens a row.
    static const QString RowToleranceKey;

    // The three steps: by visible top; into rows; each row by visible left.
    Element::ElementList _sortTopLevelElementsByY() const;
    std::vector<Element::ElementList> _sortElementsIntoRows(const Element::ElementList& elements) const;
    Element::ElementList _sortElementsInReadOrder(std::vector<Element::ElementList> rows) const;

private:
    std::shared_ptr<const Page> _page;
};
