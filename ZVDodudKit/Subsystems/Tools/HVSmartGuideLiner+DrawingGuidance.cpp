// The drawing half of the smart guides: drawing, clearing and measuring the recorded
// guides, and the manual ruler guides.

#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/Path.h>

using platform::Point;
using platform::Rect;

namespace {

// Turns the guides recorded while snapping into drawing on the current graphics context and into
// the areas the view has to repaint. Vertical in a name means movement along y, so a vertical
// guide is a horizontal line, and the reverse for horizontal. On each axis one guide is drawn,
// chosen in the order page, element, equal spacing, and measuring follows the same order with the
// same geometry helpers. Clearing reports the stored area before it lowers the flag, so it must
// run before new values are recorded. The ruler guides come from the view settings and are
// hit-tested, moved and drawn apart from all this.
platform::RGBAColor rgba(const platform::Color& color)
{
    // A colour without an RGB form is drawn as opaque cyan.
    return color.rgbaColor().value_or(platform::RGBAColor(0, 1, 1, 1));
}

// A piece runs from `from` to `to` along the guide; one that ends before it starts is
// not drawn (two centres closer than 40, or an end within 20 of a centre).
bool pieceIsDrawn(double from, double to)
{
    return to > from;
}

}  // namespace

// --- Drawing

std::array<Rect, 5> HVSmartGuideLiner::linesForVerticalElementGuide() const
{
    const Rect& g = _elementVerticalGuide;
    // The smaller centre must come first, which the snapping code ensures with min and max. With a
    // guide from 90 to 410 and centres 150 and 350, the pieces are 90 to 130, 140 to 160, 170 to
    // 330, 340 to 360 and 370 to 410: a short dash on each centre with gaps of 10 beside it.
    const double c0 = _rectVerticalCenters[0], c1 = _rectVerticalCenters[1];
    const double y = g.minY(), h = g.height();
    return {Rect(g.minX(), y, c0 - 20 - g.minX(), h), Rect(c0 - 10, y, 20, h), Rect(c0 + 20, y, c1 - 20 - (c0 + 20), h),
            Rect(c1 - 10, y, 20, h), Rect(c1 + 20, y, g.maxX() - (c1 + 20), h)};
}

// The same split with the axes exchanged, so the centres are y positions. For centres 100 and 130
// the middle piece would run from 120 to 110; it is returned with height -10 and left to the
// callers to drop, which keeps the array at a fixed size.
std::array<Rect, 5> HVSmartGuideLiner::linesForHorizontalElementGuide() const
{
    const Rect& g = _elementHorizontalGuide;
    const double c0 = _rectHorizontalCenters[0], c1 = _rectHorizontalCenters[1];
    const double x = g.minX(), w = g.width();
    return {Rect(x, g.minY(), w, c0 - 20 - g.minY()), Rect(x, c0 - 10, w, 20), Rect(x, c0 + 20, w, c1 - 20 - (c0 + 20)),
            Rect(x, c1 - 10, w, 20), Rect(x, c1 + 20, w, g.maxY() - (c1 + 20))};
}

// The height of r is the measured gap, and the anchors are x positions just beside the two rects
// that bound it. A line runs from each anchor to the right edge of r, and an arrow down the middle
// of r joins the two lines.
std::shared_ptr<ZVBezierPath> HVSmartGuideLiner::verticalDistanceGuideInRect(Rect r, double topAnchor, double bottomAnchor) const
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(topAnchor, r.minY()));
    path->lineToPoint(Point(r.maxX(), r.minY()));
    // The arrowhead is an open V with its tip on the end of the shaft, its arms 3 to each side and
    // 5 inwards. For r from x 160 to 170 the tip is at 165 and the arms end at 168 and 162.
    path->moveToPoint(Point(r.midX() + 3, r.minY() + 5));
    path->lineToPoint(Point(r.midX(), r.minY()));
    path->lineToPoint(Point(r.midX() - 3, r.minY() + 5));
    path->moveToPoint(Point(r.midX(), r.minY()));
    path->lineToPoint(Point(r.midX(), r.maxY()));
    path->moveToPoint(Point(bottomAnchor, r.maxY()));
    path->lineToPoint(Point(r.maxX(), r.maxY()));
    path->moveToPoint(Point(r.midX() + 3, r.maxY() - 5));
    path->lineToPoint(Point(r.midX(), r.maxY()));
    path->lineToPoint(Point(r.midX() - 3, r.maxY() - 5));
    path->setLineWidth(guidelineWidth());
    return path;
}

// Here the width of r is the gap and the anchors are y positions below the two rects, so the
// connecting lines run down to the bottom of r and the arrow lies across its middle.
std::shared_ptr<ZVBezierPath> HVSmartGuideLiner::horizontalDistanceGuideInRect(Rect r, double leftAnchor, double rightAnchor) const
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(r.minX(), leftAnchor));
    path->lineToPoint(Point(r.minX(), r.maxY()));
    path->moveToPoint(Point(r.minX() + 5, r.midY() + 3));
    path->lineToPoint(Point(r.minX(), r.midY()));
    path->lineToPoint(Point(r.minX() + 5, r.midY() - 3));
    path->moveToPoint(Point(r.minX(), r.midY()));
    path->lineToPoint(Point(r.maxX(), r.midY()));
    path->moveToPoint(Point(r.maxX(), rightAnchor));
    path->lineToPoint(Point(r.maxX(), r.maxY()));
    path->moveToPoint(Point(r.maxX() - 5, r.midY() + 3));
    path->lineToPoint(Point(r.maxX(), r.midY()));
    path->lineToPoint(Point(r.maxX() - 5, r.midY() - 3));
    path->setLineWidth(guidelineWidth());
    return path;
}

// Collects the pieces in one path and fills them together. The widths of the pieces already
// include the zoom, so no stroke is involved.
void HVSmartGuideLiner::_drawElementGuide(const std::array<Rect, 5>& pieces) const
{
    platform::GraphicsContext* context = ZVGetCurrentGraphicsContext();
    if (!context)
        return;
    platform::Path path;
    for (const Rect& piece : pieces) {
        // Reversed pieces keep a negative width or height.
        if (pieceIsDrawn(piece.origin.x, piece.origin.x + piece.size.width)
            && pieceIsDrawn(piece.origin.y, piece.origin.y + piece.size.height))
            path.addRect(piece);
    }
    context->setFillColor(rgba(_guidelinesColor));
    context->fillPath(path);
}

void HVSmartGuideLiner::_drawDistanceGuide(const std::shared_ptr<ZVBezierPath>& path) const
{
    platform::GraphicsContext* context = ZVGetCurrentGraphicsContext();
    if (!context)
        return;
    // The path carries its own line width but no colour, so the stroke colour has to be on the
    // context before the path is stroked.
    context->setStrokeColor(rgba(_spacingGuidesColor));
    path->stroke();
}

void HVSmartGuideLiner::drawGuideLines()
{
    if (!_viewSettings || !_viewSettings->sglEnabled())
        return;
    platform::GraphicsContext* context = ZVGetCurrentGraphicsContext();
    if (!context)
        return;
    // The helpers below change fill and stroke colours, so the state is saved here and restored at
    // the end to keep them from leaking into later drawing.
    context->saveGState();
    // The two axes are independent, so a page guide on one can appear together with an element or
    // spacing guide on the other.
    if (_showPageVerticalGuide) {
        context->setFillColor(rgba(_guidelinesColor));
        context->fillRect(_pageVerticalGuide);
    } else if (_showElementVerticalGuide) {
        _drawElementGuide(linesForVerticalElementGuide());
    } else if (_showVerticalDistanceGuide) {
        // The middle rect's edge, index 1, closes the first marker and opens the second, so both
        // markers share that connecting line.
        _drawDistanceGuide(verticalDistanceGuideInRect(_verticalDistanceGuide1, _rectRightEdges[0], _rectRightEdges[1]));
        _drawDistanceGuide(verticalDistanceGuideInRect(_verticalDistanceGuide2, _rectRightEdges[1], _rectRightEdges[2]));
    }
    if (_showPageHorizontalGuide) {
        context->setFillColor(rgba(_guidelinesColor));
        context->fillRect(_pageHorizontalGuide);
    } else if (_showElementHorizontalGuide) {
        _drawElementGuide(linesForHorizontalElementGuide());
    } else if (_showHorizontalDistanceGuide) {
        _drawDistanceGuide(horizontalDistanceGuideInRect(_horizontalDistanceGuide1, _rectBottomEdges[0], _rectBottomEdges[1]));
        _drawDistanceGuide(horizontalDistanceGuideInRect(_horizontalDistanceGuide2, _rectBottomEdges[1], _rectBottomEdges[2]));
    }
    context->restoreGState();
}

bool HVSmartGuideLiner::hasAnythingToDraw() const
{
    return _viewSettings && _viewSettings->sglEnabled()
           && (_showPageVerticalGuide || _showPageHorizontalGuide || _showElementVerticalGuide || _showElementHorizontalGuide
               || _showVerticalDistanceGuide || _showHorizontalDistanceGuide);
}

Rect HVSmartGuideLiner::extent() const
{
    // Starting from the null rect lets the first union give just the first guide's area; an empty
    // rect at the origin could pull the origin into the result. With no guide shown the null rect
    // itself is returned.
    Rect area = Rect::null();
    if (!_viewSettings || !_viewSettings->sglEnabled())
        return area;
    const double gw = guidelineWidth();
    const auto addPieces = [&](const std::array<Rect, 5>& pieces) {
        for (const Rect& piece : pieces)
            if (pieceIsDrawn(piece.origin.x, piece.origin.x + piece.size.width)
                && pieceIsDrawn(piece.origin.y, piece.origin.y + piece.size.height))
                area = area.unionWith(piece);
    };
    const auto addMarker = [&](const std::shared_ptr<ZVBezierPath>& path) {
        const Rect b = path->bounds();
        // The path's bounds describe its points, while the stroke also has thickness, so the
        // marker grows by one guide width on every side.
        area = area.unionWith(Rect(b.minX() - gw, b.minY() - gw, b.width() + 2 * gw, b.height() + 2 * gw));
    };
    // This order must stay the same as in drawGuideLines, or the reported area would belong to a
    // guide other than the one drawn.
    if (_showPageVerticalGuide) {
        area = area.unionWith(_pageVerticalGuide);
    } else if (_showElementVerticalGuide) {
        addPieces(linesForVerticalElementGuide());
    } else if (_showVerticalDistanceGuide) {
        addMarker(verticalDistanceGuideInRect(_verticalDistanceGuide1, _rectRightEdges[0], _rectRightEdges[1]));
        addMarker(verticalDistanceGuideInRect(_verticalDistanceGuide2, _rectRightEdges[1], _rectRightEdges[2]));
    }
    if (_showPageHorizontalGuide) {
        area = area.unionWith(_pageHorizontalGuide);
    } else if (_showElementHorizontalGuide) {
        addPieces(linesForHorizontalElementGuide());
    } else if (_showHorizontalDistanceGuide) {
        addMarker(horizontalDistanceGuideInRect(_horizontalDistanceGuide1, _rectBottomEdges[0], _rectBottomEdges[1]));
        addMarker(horizontalDistanceGuideInRect(_horizontalDistanceGuide2, _rectBottomEdges[1], _rectBottomEdges[2]));
    }
    return area;
}

// --- Clearing: each shown guide dirties its area, then hides; the values stay stored

void HVSmartGuideLiner::clearGuideLines()
{
    // Each step returns at once when its flag is off, so a call with nothing shown requests no
    // repaint.
    _clearPageVerticalGuide();
    _clearPageHorizontalGuide();
    _clearElementVerticalGuide();
    _clearElementHorizontalGuide();
    _clearVerticalDistanceGuide();
    _clearHorizontalDistanceGuide();
}

void HVSmartGuideLiner::_clearPageVerticalGuide()
{
    if (!_showPageVerticalGuide)
        return;
    const Rect& g = _pageVerticalGuide;
    // Grown by one unit across the line, because the antialiased edge of a hairline can reach
    // beyond its exact rect.
    shouldRedrawRect(Rect(g.minX(), g.minY() - 1, g.width(), g.height() + 2));
    _showPageVerticalGuide = false;
}

void HVSmartGuideLiner::_clearPageHorizontalGuide()
{
    if (!_showPageHorizontalGuide)
        return;
    const Rect& g = _pageHorizontalGuide;
    shouldRedrawRect(Rect(g.minX() - 1, g.minY(), g.width() + 2, g.height()));
    _showPageHorizontalGuide = false;
}

void HVSmartGuideLiner::_clearElementVerticalGuide()
{
    if (!_showElementVerticalGuide)
        return;
    const Rect& g = _elementVerticalGuide;
    shouldRedrawRect(Rect(g.minX(), g.minY() - 1, g.width(), g.height() + 2));
    _showElementVerticalGuide = false;
}

void HVSmartGuideLiner::_clearElementHorizontalGuide()
{
    if (!_showElementHorizontalGuide)
        return;
    const Rect& g = _elementHorizontalGuide;
    shouldRedrawRect(Rect(g.minX() - 1, g.minY(), g.width() + 2, g.height()));
    _showElementHorizontalGuide = false;
}

void HVSmartGuideLiner::_clearVerticalDistanceGuide()
{
    if (!_showVerticalDistanceGuide)
        return;
    // The area is rebuilt from the stored marker rects and anchors, so these must still hold the
    // values of the guide being removed.
    shouldRedrawRect(_verticalDistanceRedrawRect());
    _showVerticalDistanceGuide = false;
}

void HVSmartGuideLiner::_clearHorizontalDistanceGuide()
{
    if (!_showHorizontalDistanceGuide)
        return;
    shouldRedrawRect(_horizontalDistanceRedrawRect());
    _showHorizontalDistanceGuide = false;
}

// --- Manual ruler guides

namespace {

// Strictly within two screen points, in single precision as the guides are held.
bool hitGuide(const platform::ValueList& guides, double position, float zoom, std::size_t* index)
{
    // The division keeps the reach constant on screen: at zoom 2 it is 1 page unit, so a guide at
    // 100 is hit strictly between 99 and 101. The callers pass zoomLevel(), which cannot be zero.
    const float reach = 2.0f / zoom;
    std::size_t i = 0;
    for (const platform::Value& guide : guides) {
        const float g = guide.toFloat();
        // The first guide in list order wins, even if a later one lies closer to the position.
        if (double(g - reach) < position && position < double(g + reach)) {
            if (index)
                *index = i;
            return true;
        }
        ++i;
    }
    // On a miss the index is set to the number of guides, one past the last, so it must not be
    // used unless the result is true.
    if (index)
        *index = i;
    return false;
}

}  // namespace

// Horizontal guides are held as y positions, so only p.y counts. The index may be null, and the
// lock setting is not consulted here.
bool HVSmartGuideLiner::pointOnHorizontalGuide(Point p, std::size_t* index) const
{
    if (!_viewSettings) {
        if (index)
            *index = 0;
        return false;
    }
    return hitGuide(_viewSettings->horizontalGuides(), p.y, zoomLevel(), index);
}

bool HVSmartGuideLiner::pointOnVerticalGuide(Point p, std::size_t* index) const
{
    if (!_viewSettings) {
        if (index)
            *index = 0;
        return false;
    }
    return hitGuide(_viewSettings->verticalGuides(), p.x, zoomLevel(), index);
}

// Locked guides cannot be hit through this test. The index is found but discarded, and at a
// crossing the horizontal guide answers first.
bool HVSmartGuideLiner::pointOnGuideLine(Point p) const
{
    if (!_viewSettings || _viewSettings->manualGuidesLocked())
        return false;
    std::size_t index = 0;
    return pointOnHorizontalGuide(p, &index) || pointOnVerticalGuide(p, &index);
}

// Only the y coordinate is used, narrowed to the single precision the guides are held in. The
// index goes on to the settings as given.
void HVSmartGuideLiner::setHorizontalGuide(std::size_t index, Point p)
{
    if (_viewSettings)
        _viewSettings->setHorizontalGuideAtIndex(index, float(p.y));
}

void HVSmartGuideLiner::setVerticalGuide(std::size_t index, Point p)
{
    if (_viewSettings)
        _viewSettings->setVerticalGuideAtIndex(index, float(p.x));
}

void HVSmartGuideLiner::drawManualGuidesOnPage(const std::shared_ptr<Page>& page) const
{
    platform::GraphicsContext* context = ZVGetCurrentGraphicsContext();
    if (!context || !_viewSettings)
        return;
    // Without a page the frame is empty, so every guide gets zero length and nothing visible is
    // filled.
    const Rect frame = page ? page->frame() : Rect();
    const double gw = guidelineWidth();
    platform::Path path;
    // From the guide's position one width down or right, not centred on it.
    for (const platform::Value& guide : _viewSettings->horizontalGuides())
        path.addRect(Rect(frame.minX(), double(guide.toFloat()), frame.width(), gw));
    for (const platform::Value& guide : _viewSettings->verticalGuides())
        path.addRect(Rect(double(guide.toFloat()), frame.minY(), gw, frame.height()));
    context->saveGState();
    context->setFillColor(rgba(platform::Color::purpleColor()));
    context->fillPath(path);
    context->restoreGState();
}
