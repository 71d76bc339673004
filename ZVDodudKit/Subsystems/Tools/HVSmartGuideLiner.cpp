// The snapping half of the smart guides: the targets tried per axis and the guides each
// snap records. Drawing, clearing and the manual guides are in
// HVSmartGuideLiner+DrawingGuidance.cpp.

#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVDodudKit/Subsystems/Tools/ElementExtras.h>

#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Corrects a drag offset so that the dragged rect or point lines up with something, and records
// the guide that shows why. Each axis is handled by itself and stops at the first success: page
// frame, margins, ruler guides, then the nearest matching element, and for rects equal gaps to
// neighbours. The steps share the offset by reference and leave it alone when they fail, so the
// next step starts from the same value. Old guides are cleared first, because clearing needs their
// stored geometry, and the centre must be set before the candidates are sorted by distance from
// it. Repaint requests go to the delegate.
Rect extentOf(const std::shared_ptr<Element>& element)
{
    return element ? element->extent() : Rect();
}

// The rect of the size centred on the point.
Rect centredRect(Point centre, Size size)
{
    return Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

}  // namespace

const platform::ClassInfo& HVSmartGuideLiner::staticClassInfo()
{
    // The table is built once, on first use. Both links are exposed as objects, so one whose class
    // does not derive from platform::Object reads as null through its key.
    static const platform::ClassInfo info = platform::ClassBuilder<HVSmartGuideLiner, platform::Object>("HVSmartGuideLiner")
        .property(
            "dataSource",
            [](const HVSmartGuideLiner& l) { return platform::Value(std::dynamic_pointer_cast<platform::Object>(l.dataSource())); },
            [](HVSmartGuideLiner& l, const platform::Value& v) {
                // A value of the wrong type casts to null and thus clears the link. Going through
                // the setter keeps the change notification.
                l.setDataSource(std::dynamic_pointer_cast<HVSmartGuideLinerDataSource>(v.toObject()));
            })
        .property(
            "delegate",
            [](const HVSmartGuideLiner& l) { return platform::Value(std::dynamic_pointer_cast<platform::Object>(l.delegate())); },
            [](HVSmartGuideLiner& l, const platform::Value& v) {
                l.setDelegate(std::dynamic_pointer_cast<HVSmartGuideLinerDelegate>(v.toObject()));
            })
        .build();
    return info;
}

void HVSmartGuideLiner::initWithViewSettings(std::shared_ptr<ViewSettings> settings)
{
    _viewSettings = std::move(settings);
    _guidelinesColor = platform::Color::cyanColor();
    _spacingGuidesColor = platform::Color::cyanColor();
    // The tolerance is in screen points; pageTolerance() converts it to page units.
    _tolerance = 5.0;
    // The flags are lowered directly, without a repaint request. The stored rects keep their
    // values, which count for nothing while the flags are off.
    _showPageVerticalGuide = _showPageHorizontalGuide = false;
    _showElementVerticalGuide = _showElementHorizontalGuide = false;
    _showVerticalDistanceGuide = _showHorizontalDistanceGuide = false;
    _center = Point();
}

void HVSmartGuideLiner::setDataSource(const std::shared_ptr<HVSmartGuideLinerDataSource>& dataSource)
{
    // The assignment runs inside the change call so that observers of the key learn of it;
    // assigning the member directly would bypass them.
    changeValueForKey(u"dataSource", [&] { _dataSource = dataSource; });
}

void HVSmartGuideLiner::setDelegate(const std::shared_ptr<HVSmartGuideLinerDelegate>& delegate)
{
    changeValueForKey(u"delegate", [&] { _delegate = delegate; });
}

// Every repaint request of both halves passes through here. Without a delegate it is dropped,
// while the guide is still recorded.
void HVSmartGuideLiner::shouldRedrawRect(Rect rect)
{
    if (const auto d = delegate())
        d->smartGuideLinerDidDirtyRect(*this, rect);
}

// --- Derived values

float HVSmartGuideLiner::zoomLevel() const
{
    const float zoom = _viewSettings ? _viewSettings->zoomLevel() : 1.0f;
    // The result is used as a divisor for the tolerance, the line width and the hit distance, so
    // zero, negative, infinite and NaN zooms count as 1.
    return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0f;
}

// Keeps the capture distance constant on screen: with a tolerance of 5 it is 2.5 page units at
// zoom 2 and 10 at zoom 0.5.
double HVSmartGuideLiner::pageTolerance() const
{
    return _tolerance / zoomLevel();
}

// Half a screen point at any zoom, for example 0.25 page units at zoom 2.
double HVSmartGuideLiner::guidelineWidth() const
{
    return 0.5 / zoomLevel();
}

// Returns the unselected elements, nearest to _center first, so the caller must set _center
// beforehand. The order matters because the element step takes the first candidate that matches.
Element::ElementList HVSmartGuideLiner::sortedCandidates()
{
    const auto source = dataSource();
    Element::ElementList candidates = source ? source->unselectedElementsForSmartGuideLiner(*this) : Element::ElementList();
    // Each distance once, not once per comparison: the drag asks at every step.
    std::vector<std::pair<double, std::shared_ptr<Element>>> keyed;
    keyed.reserve(candidates.size());
    // A null element stays in the list and is measured to the origin; extentOf later gives it an
    // empty rect. The pointer is moved only when the pair is built, after the distance has been
    // computed.
    for (auto& element : candidates)
        keyed.emplace_back(element ? ZVDistanceBetweenPoints(_center, element->center()) : ZVDistanceBetweenPoints(_center, Point()),
                           std::move(element));
    // Only the distances are compared, so elements equally far away come out in no particular
    // order.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The list still has its old length, with its pointers moved out, so it is refilled in sorted
    // order.
    for (std::size_t i = 0; i < keyed.size(); ++i)
        candidates[i] = std::move(keyed[i].second);
    return candidates;
}

// --- Snapping

Point HVSmartGuideLiner::guideDragOfRect(Rect r, Point delta)
{
    if (!_viewSettings || !_viewSettings->sglEnabled())
        return delta;
    // Has to come before any step: it reports the areas of the previous guides, whose rects the
    // steps below overwrite.
    clearGuideLines();
    _center = ZVCenterOfRect(r);
    const auto source = dataSource();
    const std::shared_ptr<Page> page = source ? source->pageForSmartGuideLiner(*this) : nullptr;
    const Element::ElementList candidates = sortedCandidates();

    // The short-circuit makes the steps exclusive: each runs only if the ones before it failed.
    // This axis changes delta.y only and the next one delta.x only, so the two can snap to
    // different kinds of target.
    if (!_guideVerticalDragOfRectOnPage(r, page, delta) && !_guideVerticalDragOfRectWithElements(r, candidates, delta))
        _guideVerticalSpacingOfRect(r, candidates, delta);
    if (!_guideHorizontalDragOfRectOnPage(r, page, delta) && !_guideHorizontalDragOfRectWithElements(r, candidates, delta))
        _guideHorizontalSpacingOfRect(r, candidates, delta);
    return delta;
}

// The mask chooses the axes to correct; an axis left out keeps its offset and gets no guide. A
// point has no equal-spacing step, as it has no extent to measure gaps from.
Point HVSmartGuideLiner::guideDragOfPoint(Point p, Point delta, unsigned mask)
{
    if (!_viewSettings || !_viewSettings->sglEnabled())
        return delta;
    clearGuideLines();
    _center = p;
    const auto source = dataSource();
    const std::shared_ptr<Page> page = source ? source->pageForSmartGuideLiner(*this) : nullptr;
    const Element::ElementList candidates = sortedCandidates();

    if (mask & SnapVertical) {
        if (!_guideVerticalDragOfPointOnPage(p, page, delta))
            _guideVerticalDragOfPointWithElements(p, candidates, delta);
    }
    if (mask & SnapHorizontal) {
        if (!_guideHorizontalDragOfPointOnPage(p, page, delta))
            _guideHorizontalDragOfPointWithElements(p, candidates, delta);
    }
    return delta;
}

// --- Edge matching

bool HVSmartGuideLiner::_detectAlignmentOfEdges(const double* source, int sourceCount, const double* target,
                                                int targetCount, bool allEdges, double& delta, double& matchedEdge) const
{
    if (sourceCount <= 0)
        return false;
    // The first passing pair wins, even when a later one is closer; the test is strict.
    for (int i = 0; i < sourceCount; ++i) {
        // With allEdges each source edge is tried against every target; otherwise only against the
        // target of the same index, so both arrays must list their edges in the same order.
        if (allEdges) {
            for (int j = 0; j < targetCount; ++j) {
                if (std::fabs(source[i] + delta - target[j]) < pageTolerance()) {
                    // The offset is replaced, not added to. With source edge 100, offset 7, target
                    // 110 and tolerance 5, the edge would land on 107, which is 3 away, so the
                    // offset becomes 10 and the edge lands on 110.
                    delta = target[j] - source[i];
                    matchedEdge = target[j];
                    return true;
                }
            }
        } else if (i < targetCount && std::fabs(source[i] + delta - target[i]) < pageTolerance()) {
            delta = target[i] - source[i];
            matchedEdge = target[i];
            return true;
        }
    }
    // On failure neither delta nor matchedEdge has been written, which lets callers try one target
    // after another with the same offset.
    return false;
}

// The middle comes first, so a centre match beats an edge match when both are within tolerance.
// Both arrays keep the order middle, top, bottom, which the pairing by index relies on.
bool HVSmartGuideLiner::_guideVerticalDragOfRect(Rect r, Rect other, bool allEdges, double& delta, double& edge) const
{
    const double source[] = {r.midY(), r.minY(), r.maxY()};
    const double target[] = {other.midY(), other.minY(), other.maxY()};
    return _detectAlignmentOfEdges(source, 3, target, 3, allEdges, delta, edge);
}

bool HVSmartGuideLiner::_guideHorizontalDragOfRect(Rect r, Rect other, bool allEdges, double& delta, double& edge) const
{
    const double source[] = {r.midX(), r.minX(), r.maxX()};
    const double target[] = {other.midX(), other.minX(), other.maxX()};
    return _detectAlignmentOfEdges(source, 3, target, 3, allEdges, delta, edge);
}

// With one source edge, turning allEdges off would compare the point with the middle of the other
// rect only. The callers in this class pass true.
bool HVSmartGuideLiner::_guideVerticalDragOfPoint(Point p, Rect other, bool allEdges, double& delta, double& edge) const
{
    const double source[] = {p.y};
    const double target[] = {other.midY(), other.minY(), other.maxY()};
    return _detectAlignmentOfEdges(source, 1, target, 3, allEdges, delta, edge);
}

bool HVSmartGuideLiner::_guideHorizontalDragOfPoint(Point p, Rect other, bool allEdges, double& delta, double& edge) const
{
    const double source[] = {p.x};
    const double target[] = {other.midX(), other.minX(), other.maxX()};
    return _detectAlignmentOfEdges(source, 1, target, 3, allEdges, delta, edge);
}

// Ruler guides can match any of the source edges, in list order. The matched position is thrown
// away and no smart guide is recorded, since drawManualGuidesOnPage draws the ruler guide itself.
bool HVSmartGuideLiner::_guideDragToManualGuides(const double* source, int sourceCount, bool horizontalGuides,
                                                 double& delta) const
{
    if (!_viewSettings)
        return false;
    const platform::ValueList& guides = horizontalGuides ? _viewSettings->horizontalGuides() : _viewSettings->verticalGuides();
    if (guides.isEmpty())
        return false;
    std::vector<double> targets;
    targets.reserve(std::size_t(guides.size()));
    for (const platform::Value& guide : guides)
        targets.push_back(double(guide.toFloat()));
    double edge = 0;
    return _detectAlignmentOfEdges(source, sourceCount, targets.data(), int(targets.size()), true, delta, edge);
}

// --- The page step: frame, then margins, then the manual guides

bool HVSmartGuideLiner::_guideVerticalDragOfRectOnPage(Rect r, const std::shared_ptr<Page>& page, Point& delta)
{
    if (page) {
        double edge = 0;
        // The frame is tried before the margins, and target keeps whichever rect matched so that
        // the guide can span it.
        Rect target = page->frame();
        bool snapped = _guideVerticalDragOfRect(r, target, true, delta.y, edge);
        if (!snapped) {
            target = page->marginRect();
            snapped = _guideVerticalDragOfRect(r, target, true, delta.y, edge);
        }
        if (snapped) {
            _showPageVerticalGuide = true;
            // The line is centred on the matched edge: for an edge at 792 and zoom 1 it covers y
            // 791.75 to 792.25 across the width of the target.
            _pageVerticalGuide = centredRect(Point(target.midX(), edge), Size(target.width(), guidelineWidth()));
            shouldRedrawRect(_pageVerticalGuide);
            return true;
        }
    }
    // Not the order of the frame test: top, middle, bottom.
    const double source[] = {r.minY(), r.midY(), r.maxY()};
    // A match here still returns true, so the element and spacing steps are skipped for this axis
    // even though no guide was recorded.
    return _guideDragToManualGuides(source, 3, true, delta.y);
}

// The counterpart for x: the guide is an upright line over the height of the frame or margin rect.
// Without a page only the vertical ruler guides are tried.
bool HVSmartGuideLiner::_guideHorizontalDragOfRectOnPage(Rect r, const std::shared_ptr<Page>& page, Point& delta)
{
    if (page) {
        double edge = 0;
        Rect target = page->frame();
        bool snapped = _guideHorizontalDragOfRect(r, target, true, delta.x, edge);
        if (!snapped) {
            target = page->marginRect();
            snapped = _guideHorizontalDragOfRect(r, target, true, delta.x, edge);
        }
        if (snapped) {
            _showPageHorizontalGuide = true;
            _pageHorizontalGuide = centredRect(Point(edge, target.midY()), Size(guidelineWidth(), target.height()));
            shouldRedrawRect(_pageHorizontalGuide);
            return true;
        }
    }
    const double source[] = {r.minX(), r.midX(), r.maxX()};
    return _guideDragToManualGuides(source, 3, false, delta.x);
}

// As for a rect, but the one coordinate may meet the middle or either edge of the frame, then of
// the margins, then a ruler guide.
bool HVSmartGuideLiner::_guideVerticalDragOfPointOnPage(Point p, const std::shared_ptr<Page>& page, Point& delta)
{
    if (page) {
        double edge = 0;
        Rect target = page->frame();
        bool snapped = _guideVerticalDragOfPoint(p, target, true, delta.y, edge);
        if (!snapped) {
            target = page->marginRect();
            snapped = _guideVerticalDragOfPoint(p, target, true, delta.y, edge);
        }
        if (snapped) {
            _showPageVerticalGuide = true;
            _pageVerticalGuide = centredRect(Point(target.midX(), edge), Size(target.width(), guidelineWidth()));
            shouldRedrawRect(_pageVerticalGuide);
            return true;
        }
    }
    const double source[] = {p.y};
    return _guideDragToManualGuides(source, 1, true, delta.y);
}

bool HVSmartGuideLiner::_guideHorizontalDragOfPointOnPage(Point p, const std::shared_ptr<Page>& page, Point& delta)
{
    if (page) {
        double edge = 0;
        Rect target = page->frame();
        bool snapped = _guideHorizontalDragOfPoint(p, target, true, delta.x, edge);
        if (!snapped) {
            target = page->marginRect();
            snapped = _guideHorizontalDragOfPoint(p, target, true, delta.x, edge);
        }
        if (snapped) {
            _showPageHorizontalGuide = true;
            _pageHorizontalGuide = centredRect(Point(edge, target.midY()), Size(guidelineWidth(), target.height()));
            shouldRedrawRect(_pageHorizontalGuide);
            return true;
        }
    }
    // Reached without a page, or when neither the frame nor the margins captured the point.
    const double source[] = {p.x};
    return _guideDragToManualGuides(source, 1, false, delta.x);
}

// --- The element step: like edges of the nearest matching candidate

bool HVSmartGuideLiner::_guideVerticalDragOfRectWithElements(Rect r, const Element::ElementList& elements, Point& delta)
{
    for (const auto& element : elements) {
        const Rect x = extentOf(element);
        double edge = 0;
        // Passing false pairs like with like: top with top, middle with middle, bottom with
        // bottom. A top edge meeting a bottom edge does not count as a match.
        if (!_guideVerticalDragOfRect(r, x, false, delta.y, edge))
            continue;
        const double left = std::min(r.minX(), x.minX());
        const double right = std::max(r.maxX(), x.maxX());
        _showElementVerticalGuide = true;
        // The line covers both rects and 10 more at each end. For rects from x 100 to 200 and 300
        // to 400 it starts at 90 and is 320 wide.
        _elementVerticalGuide = Rect(left - 10, edge, right - left + 20, guidelineWidth());
        // Stored in rising order, because the dashes are laid out from the smaller centre to the
        // larger one.
        _rectVerticalCenters = {std::min(r.midX(), x.midX()), std::max(r.midX(), x.midX())};
        const Rect& g = _elementVerticalGuide;
        shouldRedrawRect(Rect(g.minX(), g.minY() - 1, g.width(), g.height() + 2));
        // The nearest element with a match ends the search, even if one further away would need a
        // smaller correction.
        return true;
    }
    return false;
}

// The same search along x. The guide is an upright line with its left side on the matched edge,
// and the stored centres are y positions.
bool HVSmartGuideLiner::_guideHorizontalDragOfRectWithElements(Rect r, const Element::ElementList& elements, Point& delta)
{
    for (const auto& element : elements) {
        const Rect x = extentOf(element);
        double edge = 0;
        if (!_guideHorizontalDragOfRect(r, x, false, delta.x, edge))
            continue;
        const double top = std::min(r.minY(), x.minY());
        const double bottom = std::max(r.maxY(), x.maxY());
        _showElementHorizontalGuide = true;
        _elementHorizontalGuide = Rect(edge, top - 10, guidelineWidth(), bottom - top + 20);
        _rectHorizontalCenters = {std::min(r.midY(), x.midY()), std::max(r.midY(), x.midY())};
        const Rect& g = _elementHorizontalGuide;
        shouldRedrawRect(Rect(g.minX() - 1, g.minY(), g.width() + 2, g.height()));
        return true;
    }
    return false;
}

// A point meets any edge. Its guide is not lengthened; the centre marks are the point's
// and the target's centre.
bool HVSmartGuideLiner::_guideVerticalDragOfPointWithElements(Point p, const Element::ElementList& elements, Point& delta)
{
    for (const auto& element : elements) {
        const Rect x = extentOf(element);
        double edge = 0;
        if (!_guideVerticalDragOfPoint(p, x, true, delta.y, edge))
            continue;
        const double left = std::min(p.x, x.minX());
        const double right = std::max(p.x, x.maxX());
        _showElementVerticalGuide = true;
        // For a point at x 50 and an element from 100 to 200 the line runs from 50 to 200. With
        // centres 50 and 150 the first piece would go from 50 to 30, so it is left out when
        // drawing.
        _elementVerticalGuide = Rect(left, edge, right - left, guidelineWidth());
        _rectVerticalCenters = {std::min(p.x, x.midX()), std::max(p.x, x.midX())};
        shouldRedrawRect(_elementVerticalGuide);
        return true;
    }
    return false;
}

// The counterpart for x: the line runs from the point to the far side of the element, and the
// matched edge may be its left, middle or right.
bool HVSmartGuideLiner::_guideHorizontalDragOfPointWithElements(Point p, const Element::ElementList& elements, Point& delta)
{
    for (const auto& element : elements) {
        const Rect x = extentOf(element);
        double edge = 0;
        if (!_guideHorizontalDragOfPoint(p, x, true, delta.x, edge))
            continue;
        const double top = std::min(p.y, x.minY());
        const double bottom = std::max(p.y, x.maxY());
        _showElementHorizontalGuide = true;
        _elementHorizontalGuide = Rect(edge, top, guidelineWidth(), bottom - top);
        _rectHorizontalCenters = {std::min(p.y, x.midY()), std::max(p.y, x.midY())};
        shouldRedrawRect(_elementHorizontalGuide);
        return true;
    }
    return false;
}

// --- The spacing step: equal gaps to the nearest neighbours

void HVSmartGuideLiner::_guideVerticalSpacingOfRect(Rect r, const Element::ElementList& elements, Point& delta)
{
    // Gaps are measured where the drag would put the rect. The earlier steps failed on this axis,
    // so delta.y is still the offset as given.
    const Rect moved = r.offsetBy(0, delta.y);
    const Element::ElementList above = subsetNearRect(elements, moved, ElementNeighbourAbove, 2);
    const Element::ElementList below = subsetNearRect(elements, moved, ElementNeighbourBelow, 2);
    // Being centred between two neighbours is tried first, then continuing the row from the two
    // above, then from the two below. The first success ends the step, so the correction is
    // applied once.
    if (!above.empty() && !below.empty()
        && _testVerticalGapBetweenRects(extentOf(above[0]), moved, extentOf(below[0]), delta, true))
        return;
    if (above.size() == 2 && _testVerticalGapBetweenRects(extentOf(above[1]), extentOf(above[0]), moved, delta, false))
        return;
    if (below.size() == 2)
        _testVerticalGapBetweenRects(moved, extentOf(below[0]), extentOf(below[1]), delta, false);
}

// The same three attempts along x: between left and right, after the two on the left, before the
// two on the right. The outer attempts need two neighbours on that side, as one gap has to serve
// as the model.
void HVSmartGuideLiner::_guideHorizontalSpacingOfRect(Rect r, const Element::ElementList& elements, Point& delta)
{
    const Rect moved = r.offsetBy(delta.x, 0);
    const Element::ElementList left = subsetNearRect(elements, moved, ElementNeighbourLeft, 2);
    const Element::ElementList right = subsetNearRect(elements, moved, ElementNeighbourRight, 2);
    if (!left.empty() && !right.empty()
        && _testHorizontalGapBetweenRects(extentOf(left[0]), moved, extentOf(right[0]), delta, true))
        return;
    if (left.size() == 2 && _testHorizontalGapBetweenRects(extentOf(left[1]), extentOf(left[0]), moved, delta, false))
        return;
    if (right.size() == 2)
        _testHorizontalGapBetweenRects(moved, extentOf(right[0]), extentOf(right[1]), delta, false);
}

// Dragging the middle, half the difference makes both gaps equal (so the capture is
// twice as wide); dragging an outer rect, the whole difference. The markers show the
// gaps as measured before the correction.
bool HVSmartGuideLiner::_testVerticalGapBetweenRects(Rect top, Rect middle, Rect bottom, Point& delta, bool draggingMiddle)
{
    const double g1 = ZVDistanceBetweenRects(true, top, middle);
    const double g2 = ZVDistanceBetweenRects(true, middle, bottom);
    const double diff = g1 - g2;
    const double limit = draggingMiddle ? 2 * pageTolerance() : pageTolerance();
    // Written as a negation so that a NaN difference is rejected too.
    if (!(std::fabs(diff) < limit))
        return false;
    // As the middle rect with gaps 30 and 24, the difference is 6 and the rect moves up 3, giving
    // 27 and 27. As the bottom rect with gaps 30 and 27 it moves down 3, giving 30 and 30; as the
    // top one with 27 and 30 it moves up 3.
    delta.y += draggingMiddle ? -diff / 2 : diff;
    _showVerticalDistanceGuide = true;
    // The markers stand in a column 10 wide, 20 to the right of the rightmost rect. For right
    // edges 100, 140 and 120 the column is 160 to 170, and the connecting lines start at 105, 145
    // and 125.
    const double x = std::max({top.maxX(), middle.maxX(), bottom.maxX()}) + 20;
    _verticalDistanceGuide1 = Rect(x, top.maxY(), 10, g1);
    _verticalDistanceGuide2 = Rect(x, middle.maxY(), 10, g2);
    _rectRightEdges = {top.maxX() + 5, middle.maxX() + 5, bottom.maxX() + 5};
    // Must follow the assignments above, as the area is computed from the stored rects and edges.
    shouldRedrawRect(_verticalDistanceRedrawRect());
    return true;
}

bool HVSmartGuideLiner::_testHorizontalGapBetweenRects(Rect left, Rect middle, Rect right, Point& delta, bool draggingMiddle)
{
    const double g1 = ZVDistanceBetweenRects(false, left, middle);
    const double g2 = ZVDistanceBetweenRects(false, middle, right);
    const double diff = g1 - g2;
    const double limit = draggingMiddle ? 2 * pageTolerance() : pageTolerance();
    if (!(std::fabs(diff) < limit))
        return false;
    delta.x += draggingMiddle ? -diff / 2 : diff;
    _showHorizontalDistanceGuide = true;
    // The markers lie in a band 10 high, 10 below the lowest rect. For bottom edges 50, 80 and 60
    // the band is 90 to 100, and the connecting lines start at 55, 85 and 65.
    const double y = std::max({left.maxY(), middle.maxY(), right.maxY()}) + 10;
    _horizontalDistanceGuide1 = Rect(left.maxX(), y, g1, 10);
    _horizontalDistanceGuide2 = Rect(middle.maxX(), y, g2, 10);
    _rectBottomEdges = {left.maxY() + 5, middle.maxY() + 5, right.maxY() + 5};
    shouldRedrawRect(_horizontalDistanceRedrawRect());
    return true;
}

// Covers both markers and their connecting lines with a margin of 1. With the leftmost line
// starting at 105 and the column ending at 170, it spans x 104 to 171. Recording and clearing both
// use it, so the same area is repainted when the guide appears and when it goes.
Rect HVSmartGuideLiner::_verticalDistanceRedrawRect() const
{
    const double left = std::min({_rectRightEdges[0], _rectRightEdges[1], _rectRightEdges[2]});
    const double top = _verticalDistanceGuide1.minY();
    return Rect(left - 1, top - 1, _verticalDistanceGuide1.maxX() - left + 2, _verticalDistanceGuide2.maxY() - top + 2);
}

Rect HVSmartGuideLiner::_horizontalDistanceRedrawRect() const
{
    // The first marker gives the left end and the second the right end. The bottom can come from
    // either, since both lie in the same band.
    const double left = _horizontalDistanceGuide1.minX();
    const double top = std::min({_rectBottomEdges[0], _rectBottomEdges[1], _rectBottomEdges[2]});
    return Rect(left - 1, top - 1, _horizontalDistanceGuide2.maxX() - left + 2, _horizontalDistanceGuide1.maxY() - top + 2);
}
