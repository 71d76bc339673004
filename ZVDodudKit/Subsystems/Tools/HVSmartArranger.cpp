/*
 * Lines up elements or path nodes on a shared coordinate and evens out the spacing of element
 * centres. Each operation first derives its target values from the positions as they stand and
 * then moves things, so no move influences the target of the next. Element alignment ends with a
 * pass over panel membership, which has to see the final centres. The page set beforehand matters
 * to element alignment alone, where it serves as the reference for a lone element.
 */
#include <ZVDodudKit/Subsystems/Tools/HVSmartArranger.h>

#include <ZVDodudKit/Subsystems/Tools/ElementAlignment.h>

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>

#include <algorithm>
#include <cfloat>

using platform::Point;

const platform::ClassInfo& HVSmartArranger::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVSmartArranger, platform::Object>("HVSmartArranger").build();
    return info;
}

std::shared_ptr<HVSmartArranger> HVSmartArranger::smartArrangerForPage(const std::shared_ptr<Page>& page)
{
    auto arranger = std::make_shared<HVSmartArranger>();
    arranger->setPage(page);
    return arranger;
}

void HVSmartArranger::alignElements(const Element::ElementList& elements, std::int64_t mode)
{
    Element::ElementList list = elements;
    // A single element aligns with its page.
    if (list.size() == 1 && _page)
        list = {_page, elements.front()};
    // Nulls go before the list reaches the measuring functions and the dereferences below; a list
    // holding a lone null therefore shrinks to the page, which is not moved.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());

    using Common = double (*)(const Element::ElementList&);
    using Align = void (*)(Element&, double);
    // Indexed directly by mode, so the rows must keep the order of the Align constants, from
    // AlignTop = 0 to AlignRight = 5.
    static const struct {
        Common common;
        Align align;
    } modes[] = {
        {topEdgeOfElements, topAlignToPoint},
        {middleRowOfElements, centerRowAlignToPoint},
        {bottomEdgeOfElements, bottomAlignToPoint},
        {leftEdgeOfElements, leftAlignToPoint},
        {middleColumnOfElements, centerColumnAlignToPoint},
        {rightEdgeOfElements, rightAlignToPoint},
    };
    // An unknown mode skips the alignment but not the panel pass that follows.
    if (mode >= 0 && mode < std::int64_t(std::size(modes)) && !list.empty()) {
        const auto& m = modes[mode];
        const double value = double(float(m.common(list)));
        for (const auto& element : list)
            if (!dynamic_cast<Page*>(element.get()))
                m.align(*element, value);
    }

    // An element moved out of its panel leaves it.
    for (const auto& element : list) {
        // Panels and pages are passed over, so aligning a panel leaves its own membership alone.
        if (dynamic_cast<Page*>(element.get()) || dynamic_cast<Panel*>(element.get()))
            continue;
        const std::shared_ptr<Panel> panel = element->panel();
        if (panel && !panel->containsPoint(element->center()))
            element->setPanel(nullptr);
    }
}

void HVSmartArranger::distributeElements(const Element::ElementList& elements, std::int64_t mode)
{
    Element::ElementList sorted = elements;
    // Nulls are dropped ahead of the size test, so the minimum of three counts real elements.
    sorted.erase(std::remove(sorted.begin(), sorted.end(), nullptr), sorted.end());
    if (sorted.size() < 3 || (mode != DistributeVerticalCenters && mode != DistributeHorizontalCenters))
        return;
    const bool vertical = mode == DistributeVerticalCenters;
    std::sort(sorted.begin(), sorted.end(), [vertical](const auto& a, const auto& b) {
        return (vertical ? a->compareCenterY(*b) : a->compareCenterX(*b)) < 0;
    });
    const auto coordinate = [vertical](const Element& e) { return vertical ? e.center().y : e.center().x; };
    double position = coordinate(*sorted.front());
    // n centres enclose n - 1 gaps: for centres at 10, 20 and 70 the step is (70 - 10) / 2 = 30,
    // and the middle one moves to 40.
    const double step = (coordinate(*sorted.back()) - position) / double(sorted.size() - 1);
    // The bounds leave out the first and last elements, which anchor the spacing.
    for (std::size_t i = 1; i + 1 < sorted.size(); ++i) {
        position += step;
        const Point c = sorted[i]->center();
        sorted[i]->moveToPoint(vertical ? Point(c.x, position) : Point(position, c.y));
    }
}

// Unlike the element methods it does not filter nulls, so the caller must pass nodes that all
// exist.
void HVSmartArranger::alignPathNodes(const std::vector<std::shared_ptr<PathNode>>& nodes, std::int64_t mode)
{
    if (nodes.size() < 2)
        return;
    float value = 0;
    switch (mode) {
    case AlignTop: value = _minY(nodes); break;
    case AlignCenterRow: value = _midY(nodes); break;
    case AlignBottom: value = _maxY(nodes); break;
    case AlignLeft: value = _minX(nodes); break;
    case AlignCenterColumn: value = _midX(nodes); break;
    case AlignRight: value = _maxX(nodes); break;
    default: return;
    }
    // Relies on the three row modes (0 to 2) being numbered before the three column modes.
    const bool alongY = mode <= AlignBottom;
    for (const auto& node : nodes) {
        const Point at = node->location();
        node->changeLocation(alongY ? Point(at.x, double(value)) : Point(double(value), at.y));
    }
}

// --- Extremes of node locations, held in single precision

float HVSmartArranger::_minX(const std::vector<std::shared_ptr<PathNode>>& nodes)
{
    // Starts at the largest float so that the first node replaces it; an empty list would return
    // this start value, which the two-node minimum in alignPathNodes rules out.
    float value = FLT_MAX;
    for (const auto& node : nodes)
        value = std::min(value, float(node->location().x));
    return value;
}

float HVSmartArranger::_maxX(const std::vector<std::shared_ptr<PathNode>>& nodes)
{
    float value = -FLT_MAX;
    for (const auto& node : nodes)
        value = std::max(value, float(node->location().x));
    return value;
}

float HVSmartArranger::_minY(const std::vector<std::shared_ptr<PathNode>>& nodes)
{
    float value = FLT_MAX;
    for (const auto& node : nodes)
        value = std::min(value, float(node->location().y));
    return value;
}

float HVSmartArranger::_maxY(const std::vector<std::shared_ptr<PathNode>>& nodes)
{
    // The start is -FLT_MAX and not FLT_MIN, which is a tiny positive number and would win over
    // nodes at negative coordinates.
    float value = -FLT_MAX;
    for (const auto& node : nodes)
        value = std::max(value, float(node->location().y));
    return value;
}

float HVSmartArranger::_midX(const std::vector<std::shared_ptr<PathNode>>& nodes)
{
    const float low = _minX(nodes), high = _maxX(nodes);
    // Midway between the extremes, not the average of the nodes: x values of 0, 2 and 10 give 5,
    // not 4.
    return low + (high - low) * 0.5f;
}

float HVSmartArranger::_midY(const std::vector<std::shared_ptr<PathNode>>& nodes)
{
    const float low = _minY(nodes), high = _maxY(nodes);
    return low + (high - low) * 0.5f;
}
