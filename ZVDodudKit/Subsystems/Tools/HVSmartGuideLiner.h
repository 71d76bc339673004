#pragma once

// The smart guides of one document. While elements or a handle are dragged, the
// dragging code asks the liner to correct the proposed offset so that an edge or centre
// line of the dragged rect (or a dragged point) lands on a nearby target: the page's
// frame and centre lines, the margin rect, the manual ruler guides, like edges of nearby
// elements, or the place at which the rect is spaced evenly between two neighbours.
// Each correction records a guide that the comic view draws while the drag lasts, and
// passes its area to the delegate for redrawing.
//
// Page coordinates, y down. As in the system's names, "Vertical" concerns dragging along
// y (its guide is a horizontal bar) and "Horizontal" along x. Per axis the steps stop at
// the first that snaps, so at most one guide is shown per axis.
//
// Distances given in screen points (the 5-point capture, the half-point guides, the
// 2-point hit of a manual guide) are divided by the settings' zoom level; a zoom level
// that is not positive and finite counts as 1, so a damaged or unset zoom neither
// captures everything nor asks for infinite redraws. The capture is tested in the
// precision the settings hold (zoom and manual guides in single precision).
//
// The data source and delegate are weak links (key-value keys "dataSource" and
// "delegate", for ZVReferrerCenter). Guides and manual guides draw into the current
// platform::GraphicsContext. Main thread only.

#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLinerDataSource.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLinerDelegate.h>

#include <ZVDodudKit/Model/Elements/Element.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Graphics/Color.h>

#include <array>
#include <cstddef>
#include <memory>

class Page;
class ViewSettings;
class ZVBezierPath;

class HVSmartGuideLiner : public platform::Object {
public:
    // Snap masks of guideDragOfPoint.
    static constexpr unsigned SnapVertical = 1;    // the y coordinate
    static constexpr unsigned SnapHorizontal = 2;  // the x coordinate

    HVSmartGuideLiner() = default;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Holds the settings; both colours cyan, tolerance 5, every guide hidden, centre (0, 0).
    void initWithViewSettings(std::shared_ptr<ViewSettings> settings);
    const std::shared_ptr<ViewSettings>& viewSettings() const { return _viewSettings; }

    // --- Snapping

    // The offset corrected so that r moved by it meets a target. With smart guides off
    // the offset comes back as given and the guides stay; otherwise the guides are
    // cleared first.
    virtual platform::Point guideDragOfRect(platform::Rect r, platform::Point delta);
    // The same for a point; the mask chooses the axes (SnapVertical, SnapHorizontal).
    // Points have no spacing step.
    virtual platform::Point guideDragOfPoint(platform::Point p, platform::Point delta, unsigned mask);
    platform::Point guideDragOfPoint(platform::Point p, platform::Point delta)
    {
        return guideDragOfPoint(p, delta, SnapVertical | SnapHorizontal);
    }

    // The delegate's smartGuideLinerDidDirtyRect with the rect.
    void shouldRedrawRect(platform::Rect rect);

    // --- Drawing the smart guides

    // The shown guides in their colours, into the current context (nothing with smart
    // guides off).
    void drawGuideLines();
    // Hides every shown guide, dirtying its area; a hidden guide dirties nothing.
    void clearGuideLines();
    bool hasAnythingToDraw() const;
    // The union of the shown guides' areas; the null rect when nothing is shown or smart
    // guides are off.
    platform::Rect extent() const;

    // --- Manual ruler guides

    // Whether the point lies strictly within 2 screen points of a horizontal (vertical)
    // guide; the index of the first such guide, or the number of guides.
    bool pointOnHorizontalGuide(platform::Point p, std::size_t* index) const;
    bool pointOnVerticalGuide(platform::Point p, std::size_t* index) const;
    // Either kind; never while the manual guides are locked.
    bool pointOnGuideLine(platform::Point p) const;
    // Moves the guide at the index (a valid one, from the hit tests) to the point's y
    // (x), through the settings' guide operations.
    void setHorizontalGuide(std::size_t index, platform::Point p);
    void setVerticalGuide(std::size_t index, platform::Point p);
    // Purple bars from each guide across the page frame, one guide width thick.
    void drawManualGuidesOnPage(const std::shared_ptr<Page>& page) const;

    // --- Properties

    std::shared_ptr<HVSmartGuideLinerDataSource> dataSource() const { return _dataSource.lock(); }
    void setDataSource(const std::shared_ptr<HVSmartGuideLinerDataSource>& dataSource);
    std::shared_ptr<HVSmartGuideLinerDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<HVSmartGuideLinerDelegate>& delegate);
    // The proximity centre candidates are ordered from.
    platform::Point center() const { return _center; }
    void setCenter(platform::Point center) { _center = center; }
    // Colour of page and element guides; of distance markers.
    const platform::Color& guidelinesColor() const { return _guidelinesColor; }
    void setGuidelinesColor(const platform::Color& color) { _guidelinesColor = color; }
    const platform::Color& spacingGuidesColor() const { return _spacingGuidesColor; }
    void setSpacingGuidesColor(const platform::Color& color) { _spacingGuidesColor = color; }
    // The capture distance in screen points.
    double tolerance() const { return _tolerance; }
    void setTolerance(double tolerance) { _tolerance = tolerance; }

    // --- The recorded guides (what drawing and the redraw areas use)

    bool showPageVerticalGuide() const { return _showPageVerticalGuide; }
    platform::Rect pageVerticalGuide() const { return _pageVerticalGuide; }
    bool showPageHorizontalGuide() const { return _showPageHorizontalGuide; }
    platform::Rect pageHorizontalGuide() const { return _pageHorizontalGuide; }
    bool showElementVerticalGuide() const { return _showElementVerticalGuide; }
    platform::Rect elementVerticalGuide() const { return _elementVerticalGuide; }
    // The x of the two joined centres, smaller first.
    std::array<double, 2> rectVerticalCenters() const { return _rectVerticalCenters; }
    bool showElementHorizontalGuide() const { return _showElementHorizontalGuide; }
    platform::Rect elementHorizontalGuide() const { return _elementHorizontalGuide; }
    std::array<double, 2> rectHorizontalCenters() const { return _rectHorizontalCenters; }
    bool showVerticalDistanceGuide() const { return _showVerticalDistanceGuide; }
    platform::Rect verticalDistanceGuide1() const { return _verticalDistanceGuide1; }
    platform::Rect verticalDistanceGuide2() const { return _verticalDistanceGuide2; }
    // Right edge + 5 of the three spaced rects, top to bottom.
    std::array<double, 3> rectRightEdges() const { return _rectRightEdges; }
    bool showHorizontalDistanceGuide() const { return _showHorizontalDistanceGuide; }
    platform::Rect horizontalDistanceGuide1() const { return _horizontalDistanceGuide1; }
    platform::Rect horizontalDistanceGuide2() const { return _horizontalDistanceGuide2; }
    // Bottom edge + 5 of the three spaced rects, left to right.
    std::array<double, 3> rectBottomEdges() const { return _rectBottomEdges; }

    // The five pieces of an element guide: up to each centre, a dash over it, between.
    std::array<platform::Rect, 5> linesForVerticalElementGuide() const;
    std::array<platform::Rect, 5> linesForHorizontalElementGuide() const;
    // A distance marker: two extension lines, two arrowheads and the shaft.
    std::shared_ptr<ZVBezierPath> verticalDistanceGuideInRect(platform::Rect r, double topAnchor, double bottomAnchor) const;
    std::shared_ptr<ZVBezierPath> horizontalDistanceGuideInRect(platform::Rect r, double leftAnchor, double rightAnchor) const;

private:
    // The zoom level, 1 where it is not positive and finite.
    float zoomLevel() const;
    // Tolerance in page units, and the guide width (half a screen point).
    double pageTolerance() const;
    double guidelineWidth() const;
    Element::ElementList sortedCandidates();

    bool _detectAlignmentOfEdges(const double* source, int sourceCount, const double* target, int targetCount,
                                 bool allEdges, double& delta, double& matchedEdge) const;
    bool _guideVerticalDragOfRect(platform::Rect r, platform::Rect other, bool allEdges, double& delta, double& edge) const;
    bool _guideHorizontalDragOfRect(platform::Rect r, platform::Rect other, bool allEdges, double& delta, double& edge) const;
    bool _guideVerticalDragOfPoint(platform::Point p, platform::Rect other, bool allEdges, double& delta, double& edge) const;
    bool _guideHorizontalDragOfPoint(platform::Point p, platform::Rect other, bool allEdges, double& delta, double& edge) const;
    bool _guideVerticalDragOfRectOnPage(platform::Rect r, const std::shared_ptr<Page>& page, platform::Point& delta);
    bool _guideHorizontalDragOfRectOnPage(platform::Rect r, const std::shared_ptr<Page>& page, platform::Point& delta);
    bool _guideVerticalDragOfPointOnPage(platform::Point p, const std::shared_ptr<Page>& page, platform::Point& delta);
    bool _guideHorizontalDragOfPointOnPage(platform::Point p, const std::shared_ptr<Page>& page, platform::Point& delta);
    bool _guideVerticalDragOfRectWithElements(platform::Rect r, const Element::ElementList& elements, platform::Point& delta);
    bool _guideHorizontalDragOfRectWithElements(platform::Rect r, const Element::ElementList& elements, platform::Point& delta);
    bool _guideVerticalDragOfPointWithElements(platform::Point p, const Element::ElementList& elements, platform::Point& delta);
    bool _guideHorizontalDragOfPointWithElements(platform::Point p, const Element::ElementList& elements, platform::Point& delta);
    void _guideVerticalSpacingOfRect(platform::Rect r, const Element::ElementList& elements, platform::Point& delta);
    void _guideHorizontalSpacingOfRect(platform::Rect r, const Element::ElementList& elements, platform::Point& delta);
    bool _testVerticalGapBetweenRects(platform::Rect top, platform::Rect middle, platform::Rect bottom, platform::Point& delta,
                                      bool draggingMiddle);
    bool _testHorizontalGapBetweenRects(platform::Rect left, platform::Rect middle, platform::Rect right, platform::Point& delta,
                                        bool draggingMiddle);
    platform::Rect _verticalDistanceRedrawRect() const;
    platform::Rect _horizontalDistanceRedrawRect() const;
    // Against the manual guides of one kind, with the sources in order.
    bool _guideDragToManualGuides(const double* source, int sourceCount, bool horizontalGuides, double& delta) const;

    void _drawElementGuide(const std::array<platform::Rect, 5>& pieces) const;
    void _drawDistanceGuide(const std::shared_ptr<ZVBezierPath>& path) const;
    void _clearPageVerticalGuide();
    void _clearPageHorizontalGuide();
    void _clearElementVerticalGuide();
    void _clearElementHorizontalGuide();
    void _clearVerticalDistanceGuide();
    void _clearHorizontalDistanceGuide();

    bool _showPageVerticalGuide = false;
    platform::Rect _pageVerticalGuide;
    bool _showPageHorizontalGuide = false;
    platform::Rect _pageHorizontalGuide;
    bool _showElementVerticalGuide = false;
    platform::Rect _elementVerticalGuide;
    std::array<double, 2> _rectVerticalCenters{};
    bool _showElementHorizontalGuide = false;
    platform::Rect _elementHorizontalGuide;
    std::array<double, 2> _rectHorizontalCenters{};
    bool _showVerticalDistanceGuide = false;
    platform::Rect _verticalDistanceGuide1;
    platform::Rect _verticalDistanceGuide2;
    std::array<double, 3> _rectRightEdges{};
    bool _showHorizontalDistanceGuide = false;
    platform::Rect _horizontalDistanceGuide1;
    platform::Rect _horizontalDistanceGuide2;
    std::array<double, 3> _rectBottomEdges{};
    platform::Point _center;
    std::shared_ptr<ViewSettings> _viewSettings;
    std::weak_ptr<HVSmartGuideLinerDataSource> _dataSource;
    std::weak_ptr<HVSmartGuideLinerDelegate> _delegate;
    platform::Color _guidelinesColor = platform::Color::cyanColor();
    platform::Color _spacingGuidesColor = platform::Color::cyanColor();
    double _tolerance = 5.0;
};
