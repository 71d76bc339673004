/*
 * Puts a page's top-level elements into one reading sequence by three passes, each working on the
 * result of the one before. Splitting into rows compares neighbours only, so it depends on the
 * sort by visible top having run first. Panels are picked out of the finished order, which means
 * that elements of other kinds still take part in forming the rows.
 */
#include <ZVDodudKit/Model/Pages/PanelSorter.h>

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>

#include <Platform/Core/UserDefaults.h>

#include <algorithm>

const QString PanelSorter::RowToleranceKey = QStringLiteral("PanelSorterRowTolerance");

PanelSorter::PanelSorter(std::shared_ptr<const Page> page) : _page(std::move(page)) {}

Element::ElementList PanelSorter::topLevelElementsInReadOrder() const
{
    return _sortElementsInReadOrder(_sortElementsIntoRows(_sortTopLevelElementsByY()));
}

std::vector<std::shared_ptr<Panel>> PanelSorter::panelsInReadOrder() const
{
    return Panel::findPanelsInElementArray(topLevelElementsInReadOrder());
}

Element::ElementList PanelSorter::_sortTopLevelElementsByY() const
{
    Element::ElementList elements = _page->topLevelElements();
    // Stable, so that elements with the same top keep the page's order in every run.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const auto& a, const auto& b) { return a->compareElementVisibleY(*b) < 0; });
    return elements;
}

std::vector<Element::ElementList> PanelSorter::_sortElementsIntoRows(const Element::ElementList& elements) const
{
    // No default is registered: 0 unless the user set one.
    const double tolerance = platform::UserDefaults::standard().floatForKey(RowToleranceKey);
    const platform::Rect pageFrame = _page->frame();
    std::vector<Element::ElementList> rows;
    double previous = 0;
    for (const auto& element : elements) {
        // A frame wholly off the page meets it nowhere: its top is +infinity.
        const double top = element->frame().intersection(pageFrame).minY();
        // With a tolerance of 5, the tops 10, 14 and 18 share a row and 30 starts another. Two
        // comparisons are used instead of a difference because infinity minus infinity is not a
        // number; this way the elements off the page share one last row.
        if (rows.empty() || !(previous - tolerance <= top && top <= previous + tolerance))
            rows.emplace_back();
        rows.back().push_back(element);
        previous = top;
    }
    return rows;
}

Element::ElementList PanelSorter::_sortElementsInReadOrder(std::vector<Element::ElementList> rows) const
{
    Element::ElementList ordered;
    for (auto& row : rows) {
        // Stable, so elements with the same visible left stay in order of their visible tops.
        std::stable_sort(row.begin(), row.end(),
                         [](const auto& a, const auto& b) { return a->compareElementVisibleX(*b) < 0; });
        ordered.insert(ordered.end(), row.begin(), row.end());
    }
    return ordered;
}
