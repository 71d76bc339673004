#pragma once

// The page the snapping tests share: 600 × 900 points, margins of 36, a horizontal ruler
// guide at y 200 and a vertical one at x 120, and three rectangles (extents):
//   A (100, 500, 80, 60)    upper left
//   C (104, 700, 80, 80)    below A, its left edge 4 right of A's
//   B (400, 893, 100, 60)   far right, low, sticking out of the page
// A comic view stand-in answers the liner and the snapper from it and records what it is
// told to redraw.

#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapperDelegate.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLinerDataSource.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLinerDelegate.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QString>

#include <memory>
#include <vector>

class Dodud;
class Page;
class Shape;
class ViewSettings;
class ZVCoalescingUndoManager;

namespace snaptest {

class TestSnapView : public platform::Object,
                     public HVSmartGuideLinerDataSource,
                     public HVSmartGuideLinerDelegate,
                     public HVSmartGridSnapperDelegate {
public:
    std::shared_ptr<Page> page;
    Element::ElementList unselected;
    bool centerGrid = false;
    std::vector<platform::Rect> dirtied;

    std::shared_ptr<Page> pageForSmartGuideLiner(HVSmartGuideLiner&) override { return page; }
    Element::ElementList unselectedElementsForSmartGuideLiner(HVSmartGuideLiner&) override { return unselected; }
    void smartGuideLinerDidDirtyRect(HVSmartGuideLiner&, platform::Rect rect) override { dirtied.push_back(rect); }
    std::shared_ptr<Page> pageForSmartGridSnapper(HVSmartGridSnapper&) override { return page; }
    bool smartGridSnapperShouldCenterGridOnPage(HVSmartGridSnapper&) override { return centerGrid; }
};

struct SnapPage {
    SnapPage();

    std::shared_ptr<Dodud> comic;
    std::shared_ptr<Page> page;
    std::shared_ptr<ViewSettings> settings;
    std::shared_ptr<ZVCoalescingUndoManager> undo;
    std::shared_ptr<Shape> a, b, c;
    std::shared_ptr<TestSnapView> view;
    std::shared_ptr<HVSmartGuideLiner> liner;
    std::shared_ptr<HVSmartGridSnapper> snapper;

    // A rectangle shape of that extent added to the page.
    std::shared_ptr<Shape> addRect(platform::Rect extent) const;
};

// "page", "element", "distance" or "none": the guide the liner shows for the y axis
// (vertical) or the x axis.
QString shownGuide(const HVSmartGuideLiner& liner, bool vertical);

}  // namespace snaptest
