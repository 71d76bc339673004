#pragma once

// Align and Distribute: lines elements up along a common edge or centre line, spaces the
// centres of elements evenly, and lines up path nodes. Made for one command over the
// page whose elements are arranged. Records no undo of its own: the comic's undo
// tracking sees each element change, within the command's group.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>

#include <cstdint>
#include <memory>
#include <vector>

class PathNode;
class Page;

class HVSmartArranger : public platform::Object {
public:
    // Alignment modes, for elements and path nodes.
    enum : std::int64_t {
        AlignTop = 0,           // smallest y
        AlignCenterRow = 1,     // midway y
        AlignBottom = 2,        // largest y
        AlignLeft = 3,          // smallest x
        AlignCenterColumn = 4,  // midway x
        AlignRight = 5,         // largest x
    };
    // Distribution modes.
    enum : std::int64_t {
        DistributeVerticalCenters = 0,
        DistributeHorizontalCenters = 1,
    };

    HVSmartArranger() = default;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    static std::shared_ptr<HVSmartArranger> smartArrangerForPage(const std::shared_ptr<Page>& page);

    const std::shared_ptr<Page>& page() const { return _page; }
    void setPage(const std::shared_ptr<Page>& page) { _page = page; }

    // Aligns the elements by the mode; a single element aligns with the page (which
    // takes part in the common value but never moves). Afterwards an element whose
    // centre left its panel is no longer in that panel.
    void alignElements(const Element::ElementList& elements, std::int64_t mode);
    // Evenly spaced centres between the first and the last (by centre), the other
    // coordinate kept; nothing for fewer than three elements.
    void distributeElements(const Element::ElementList& elements, std::int64_t mode);
    // Every node's location moved onto the common coordinate, its control points along;
    // nothing for fewer than two nodes.
    void alignPathNodes(const std::vector<std::shared_ptr<PathNode>>& nodes, std::int64_t mode);

private:
    static float _minX(const std::vector<std::shared_ptr<PathNode>>& nodes);
    static float _maxX(const std::vector<std::shared_ptr<PathNode>>& nodes);
    static float _minY(const std::vector<std::shared_ptr<PathNode>>& nodes);
    static float _maxY(const std::vector<std::shared_ptr<PathNode>>& nodes);
    static float _midX(const std::vector<std::shared_ptr<PathNode>>& nodes);
    static float _midY(const std::vector<std::shared_ptr<PathNode>>& nodes);

    std::shared_ptr<Page> _page;
};
