/*
 * Snaps drags to a page's grid and draws that grid. Both sides take their spacing from the same
 * sanitised settings and their origin from the same offset calculation, so drawn minor lines lie
 * where drags land. The delegate decides whether the grid is centred on the page and names the
 * page for snapping, while drawing is handed its page. Snapping works on offsets: a caller passes
 * a position and the intended drag and gets back the drag to apply. Snapping and drawing are
 * switched by separate settings.
 */
#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>

#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// However a caller gets here, a path of one family holds at most this many lines per
// direction (the drawing already leaves out families finer than a device pixel).
constexpr long MaxLinesPerDirection = 100000;

// The grid line at or before v.
double lineAtOrBefore(double v, double origin, double s)
{
    // floor, not truncation, keeps the result at or before v on the negative side too: v = -3 with
    // origin 0 and s = 10 gives -10, not 0.
    return origin + s * std::floor((v - origin) / s);
}

// The offset that brings p + d onto the nearest line, captured strictly within half an
// interval; d where neither neighbour captures (exactly midway).
double snapComponent(double p, double d, double origin, double s)
{
    const double v = p + d;
    const double g = lineAtOrBefore(v, origin, s);
    const double h = 0.5 * s;
    // With p = 12, d = 5, origin 0 and s = 10, v is 17: the line at 10 is 7 away and fails, the
    // line at 20 is 3 away and captures, so the offset becomes 8. At v = 15 both distances equal h
    // and d is returned.
    if (std::fabs(v - g) < h)
        return g - p;
    if (std::fabs(g + s - v) < h)
        return g + s - p;
    return d;
}

}  // namespace

const platform::ClassInfo& HVSmartGridSnapper::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVSmartGridSnapper, platform::Object>("HVSmartGridSnapper")
        .property(
            "delegate",
            [](const HVSmartGridSnapper& s) { return platform::Value(std::dynamic_pointer_cast<platform::Object>(s.delegate())); },
            [](HVSmartGridSnapper& s, const platform::Value& v) {
                // An object that is not a HVSmartGridSnapperDelegate casts to null and so clears
                // the delegate.
                s.setDelegate(std::dynamic_pointer_cast<HVSmartGridSnapperDelegate>(v.toObject()));
            })
        .build();
    return info;
}

void HVSmartGridSnapper::initWithViewSettings(const std::shared_ptr<ViewSettings>& settings)
{
    _settings = settings;
}

void HVSmartGridSnapper::setDelegate(const std::shared_ptr<HVSmartGridSnapperDelegate>& delegate)
{
    // The key must stay the same as the property name registered in staticClassInfo.
    changeValueForKey(u"delegate", [&] { _delegate = delegate; });
}

// --- Settings as snapping and drawing use them

float HVSmartGridSnapper::majorGridSpacing() const
{
    const auto settings = viewSettings();
    const float spacing = settings ? settings->majorGridSpacing() : ViewSettings::DefaultMajorGridSpacing;
    // Zero, negative, infinite and NaN spacings give way to the default, because the result is
    // used as a divisor and as the step of the drawing loops.
    return std::isfinite(spacing) && spacing > 0 ? spacing : ViewSettings::DefaultMajorGridSpacing;
}

int HVSmartGridSnapper::minorGridSteps() const
{
    const auto settings = viewSettings();
    const std::int32_t steps = settings ? settings->minorGridSteps() : ViewSettings::DefaultMinorGridSteps;
    // Guards the division in _snapInterval against zero or negative steps.
    return steps >= 1 ? int(steps) : int(ViewSettings::DefaultMinorGridSteps);
}

float HVSmartGridSnapper::zoomLevel() const
{
    const auto settings = viewSettings();
    const float zoom = settings ? settings->zoomLevel() : 1.0f;
    return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0f;
}

double HVSmartGridSnapper::_snapInterval() const
{
    // The distance between minor lines: a major spacing of 100 in 4 steps gives 25.
    return double(majorGridSpacing() / float(minorGridSteps()));
}

Point HVSmartGridSnapper::_snapOffsetForPage(const std::shared_ptr<Page>& page, double spacing)
{
    const auto d = delegate();
    // Without a delegate, or when it declines centring, lines fall on whole multiples of the
    // spacing from the page origin.
    if (!d || !d->smartGridSnapperShouldCenterGridOnPage(*this))
        return Point();
    const Point c = page ? page->center() : Point();
    // A line through the centre: the origin lies in [-spacing, 0) for a centre at or
    // right of and below the page origin.
    const double kx = std::trunc(c.x / spacing + 1);
    // A whole number of intervals is subtracted, which is what keeps a line on the centre. For a
    // centre at 105 and spacing 25, k is trunc(5.2) = 5 and the origin -20, giving lines at -20,
    // 5, 30, 55, 80 and 105.
    const double ky = std::trunc(c.y / spacing + 1);
    return Point(c.x - kx * spacing, c.y - ky * spacing);
}

Point HVSmartGridSnapper::_minorSnapOffsetForPage(const std::shared_ptr<Page>& page)
{
    return _snapOffsetForPage(page, _snapInterval());
}

Point HVSmartGridSnapper::_majorSnapOffsetForPage(const std::shared_ptr<Page>& page)
{
    return _snapOffsetForPage(page, double(majorGridSpacing()));
}

// --- Snapping

Point HVSmartGridSnapper::guideDragOfPoint(Point p, Point delta)
{
    const auto settings = viewSettings();
    if (!settings || !settings->snapToGrid())
        return delta;
    const double s = _snapInterval();
    const auto d = delegate();
    const Point origin = _minorSnapOffsetForPage(d ? d->pageForSmartGridSnapper(*this) : nullptr);
    // The axes snap independently, so one may be captured while the other keeps its part of the
    // drag.
    return Point(snapComponent(p.x, delta.x, origin.x, s), snapComponent(p.y, delta.y, origin.y, s));
}

Point HVSmartGridSnapper::guideDragOfRect(Rect r, Point delta)
{
    const Point corners[] = {Point(r.minX(), r.minY()), Point(r.maxX(), r.minY()), Point(r.minX(), r.maxY()),
                             Point(r.maxX(), r.maxY())};
    Point result = guideDragOfPoint(corners[0], delta);
    // Per axis the smallest correction; on a tie the later corner.
    for (int i = 1; i < 4; ++i) {
        const Point corner = guideDragOfPoint(corners[i], delta);
        // x and y are chosen separately, so the result may combine the offsets of two different
        // corners.
        if (!(std::fabs(result.x) < std::fabs(corner.x)))
            result.x = corner.x;
        if (!(std::fabs(result.y) < std::fabs(corner.y)))
            result.y = corner.y;
    }
    return result;
}

Point HVSmartGridSnapper::guideDragOfPoint(Point p, Point delta, Point v)
{
    const auto settings = viewSettings();
    if (!settings || !settings->snapToGrid())
        return delta;
    // A horizontal or vertical direction would make k zero or infinite and break the divisions
    // below, so it takes the per-axis snapping.
    if (v.x == 0 || v.y == 0)
        return guideDragOfPoint(p, delta);
    // The wanted position may lie off the line through p along v; the candidates below are all on
    // that line, so the snapped point is too.
    const Point q(p.x + delta.x, p.y + delta.y);
    const double s = _snapInterval();
    const auto d = delegate();
    const Point origin = _minorSnapOffsetForPage(d ? d->pageForSmartGridSnapper(*this) : nullptr);
    const double k = v.y / v.x;
    const double b = p.y - k * p.x;

    const double gx = lineAtOrBefore(q.x, origin.x, s);
    const Point a0(gx, k * gx + b), a1(gx + s, k * (gx + s) + b);
    const Point x = ZVDistanceBetweenPoints(a1, q) < ZVDistanceBetweenPoints(a0, q) ? a1 : a0;

    const double gy = lineAtOrBefore(q.y, origin.y, s);
    const Point b0((gy - b) / k, gy), b1((gy + s - b) / k, gy + s);
    const Point y = ZVDistanceBetweenPoints(b1, q) < ZVDistanceBetweenPoints(b0, q) ? b1 : b0;

    // The nearest crossing wins at whatever distance, with no capture range. With p at (0, 0), v =
    // (1, 2), s = 10, origin 0 and a drag of (4, 7), the best vertical-line crossing is (0, 0),
    // about 8.1 away, and the best horizontal-line crossing is (5, 10), about 3.2 away, so the
    // drag becomes (5, 10).
    const Point snapped = ZVDistanceBetweenPoints(x, q) < ZVDistanceBetweenPoints(y, q) ? x : y;
    return Point(snapped.x - p.x, snapped.y - p.y);
}

// --- Drawing

std::shared_ptr<ZVBezierPath> HVSmartGridSnapper::_gridPathForPage(const std::shared_ptr<Page>& page, double spacing,
                                                                   Point origin) const
{
    auto path = ZVBezierPath::bezierPath();
    const Rect frame = page ? page->frame() : Rect();
    const Size size = page ? page->size() : Size();
    // Two extra intervals make up for an origin that may start up to one interval before the page;
    // clipping to the frame removes the excess.
    const double limitX = size.width + 2 * spacing, limitY = size.height + 2 * spacing;
    // By index rather than by repeated addition: a sum stops growing once the step falls
    // below its precision.
    for (long i = 0; i < MaxLinesPerDirection; ++i) {
        const double x = origin.x + double(i) * spacing;
        // Written as a negated comparison so that a NaN coordinate also ends the loop.
        if (!(x < limitX))
            break;
        // The line is tested as a rectangle half a unit wide, which gives the intersection an
        // area; its left edge becomes the drawn segment.
        const Rect line(x, origin.y - 0.5, 0.5, std::round(limitY) + 0.5);
        // Skips rather than stops, since a centred grid can begin left of the frame and reach it
        // with later lines.
        if (!line.intersects(frame))
            continue;
        const Rect in = line.intersection(frame);
        path->moveToPoint(Point(in.minX(), in.minY()));
        path->lineToPoint(Point(in.minX(), in.maxY()));
    }
    for (long i = 0; i < MaxLinesPerDirection; ++i) {
        const double y = origin.y + double(i) * spacing;
        if (!(y < limitY))
            break;
        const Rect line(origin.x - 0.5, y, std::round(limitX) + 0.5, 0.5);
        if (!line.intersects(frame))
            continue;
        const Rect in = line.intersection(frame);
        path->moveToPoint(Point(in.minX(), in.minY()));
        path->lineToPoint(Point(in.maxX(), in.minY()));
    }
    return path;
}

std::shared_ptr<ZVBezierPath> HVSmartGridSnapper::_minorGridPathForPage(const std::shared_ptr<Page>& page)
{
    return _gridPathForPage(page, _snapInterval(), _minorSnapOffsetForPage(page));
}

std::shared_ptr<ZVBezierPath> HVSmartGridSnapper::_majorGridPathForPage(const std::shared_ptr<Page>& page)
{
    return _gridPathForPage(page, double(majorGridSpacing()), _majorSnapOffsetForPage(page));
}

void HVSmartGridSnapper::drawGridOnPage(const std::shared_ptr<Page>& page)
{
    const auto settings = viewSettings();
    platform::GraphicsContext* context = ZVGetCurrentGraphicsContext();
    if (!settings || !settings->showGrid() || !context)
        return;
    // Divided by the zoom so that magnifying does not thicken the lines: 0.125 at zoom 2.
    const double w = 0.25 / zoomLevel();
    const platform::AffineTransform ctm = context->ctm();
    // A family whose lines lie closer than a device pixel would be a grey wash of
    // countless lines: it is left out.
    const auto resolvable = [&](double spacing) {
        // Measured through the transform as lengths, so rotation does not matter: an interval of 5
        // at a scale of 0.1 covers half a pixel and fails.
        const Size across = ctm.applyToSize(Size(spacing, 0));
        const Size down = ctm.applyToSize(Size(0, spacing));
        return std::hypot(across.width, across.height) >= 1 && std::hypot(down.width, down.height) >= 1;
    };
    const auto stroke = [&](const std::shared_ptr<ZVBezierPath>& path, double width, const platform::Color& color,
                            double dash, double gap) {
        // The solid white pass must come before the dash is set on the same path; the coloured
        // dashes then lie over it and white shows in the gaps.
        path->setLineWidth(width);
        context->setStrokeColor(*platform::Color::whiteColor().rgbaColor());
        path->stroke();
        const double pattern[] = {dash, gap};
        path->setLineDash(pattern, 2, 0);
        context->setStrokeColor(*color.rgbaColor());
        path->stroke();
    };
    context->saveGState();
    if (resolvable(_snapInterval()))
        stroke(_minorGridPathForPage(page), w, platform::Color::lightGrayColor(), 1, 1);
    // Tested apart from the minor family, so major lines can remain when minor ones are too dense,
    // and stroked later so that they cover the minor lines they coincide with.
    if (resolvable(double(majorGridSpacing())))
        stroke(_majorGridPathForPage(page), 2 * w, platform::Color::darkGrayColor(), 3, 1);
    context->restoreGState();
}
