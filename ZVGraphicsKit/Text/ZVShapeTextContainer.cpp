#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>

#include <ZVGraphicsKit/Text/NSTextContainer+ZVAdditions.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathBoolean.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Text/LayoutManager.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The largest single-precision value: the far corner of "no shape".
constexpr double kNoShapeCorner = 3.4028234663852886e38;
// Spans kept per shape before the memo starts again.
constexpr std::size_t kMaximumKeptSpans = 4096;
// Steps of 2 points the search for a wide enough place takes at most: 200,000 points,
// far beyond any page, so that a degenerate outline cannot stall the layout.
constexpr int kMaximumSteps = 100000;

// The crossing points of a scan line with the outline.
std::vector<Point> crossingsWithLine(const ZVBezierPath& shape, Point from, Point to)
{
    ZVBezierPath line;
    line.moveToPoint(from);
    line.lineToPoint(to);
    return intersectionsWithPath(line, shape);
}

// The platform's rect intersection: the zero rect unless the two overlap.
Rect intersectRects(const Rect& a, const Rect& b)
{
    const double ax1 = a.origin.x + a.size.width, ay1 = a.origin.y + a.size.height;
    const double bx1 = b.origin.x + b.size.width, by1 = b.origin.y + b.size.height;
    if (ax1 <= b.origin.x || bx1 <= a.origin.x || ay1 <= b.origin.y || by1 <= a.origin.y)
        return platform::RectZero;
    const double x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    return Rect(x0, y0, std::min(ax1, bx1) - x0, std::min(ay1, by1) - y0);
}

bool isEmptyRect(const Rect& r)
{
    return !(r.size.width > 0 && r.size.height > 0);
}

bool isFiniteRect(const Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

}  // namespace

ZVShapeTextContainer::ZVShapeTextContainer(Size containerSize) : TextContainer(containerSize)
{
    setLineFragmentPadding(_margin);
}

ZVShapeTextContainer::~ZVShapeTextContainer() = default;

const platform::ClassInfo& ZVShapeTextContainer::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVShapeTextContainer, platform::TextContainer>("ZVShapeTextContainer").build();
    return info;
}

void ZVShapeTextContainer::layoutWillStart() {}

Point ZVShapeTextContainer::containerCenter() const
{
    if (_shape) {
        const Rect bounds = _shape->bounds();
        return Point(bounds.midX(), bounds.midY());
    }
    return ZVAdditions::zvContainerCenter(*this);
}

void ZVShapeTextContainer::setMargin(float margin)
{
    if (margin == _margin)
        return;
    _margin = margin;
    // The padding keeps the margin at both ends of every fragment; it tells the layout
    // manager that the geometry changed.
    setLineFragmentPadding(margin);
}

void ZVShapeTextContainer::setShape(const std::shared_ptr<ZVBezierPath>& shape)
{
    if (shape == _shape)
        return;
    auto farCorner = [](const ZVBezierPath* path) {
        if (!path)
            return Point(kNoShapeCorner, kNoShapeCorner);
        const Rect bounds = path->bounds();
        return Point(bounds.maxX(), bounds.maxY());
    };
    const Point oldCorner = farCorner(_shape.get()), newCorner = farCorner(shape.get());
    if (!(oldCorner == newCorner))
        setContainerSize(Size(newCorner.x, newCorner.y));
    _spans.clear();
    if (shape) {
        _shape = std::static_pointer_cast<ZVBezierPath>(shape->copy());
        _shape->setFlatness(2);
    } else {
        _shape = nullptr;
    }
    notifyGeometryChanged();
}

void ZVShapeTextContainer::setContainerSize(Size size)
{
    _previousResult = platform::RectZero;
    if (ZVEqualSizes(size, containerSize(), 0.01))
        return;
    TextContainer::setContainerSize(size);
}

bool ZVShapeTextContainer::isSimpleRectangularTextContainer() const
{
    return !_shape;
}

bool ZVShapeTextContainer::shapeContainsPoint(Point point) const
{
    if (_shape && _shape->isEmpty()) {
        ZV_WARN(QStringLiteral("empty shape = %1").arg(_shape->description()));
        return false;
    }
    return _shape && _shape->containsPoint(point);
}

ZVShapeTextContainer::Span ZVShapeTextContainer::spanOfLine(double y, double minX, double maxX) const
{
    const ScanLine key{y, minX, maxX};
    if (const auto it = _spans.find(key); it != _spans.end())
        return it->second;
    if (_spans.size() >= kMaximumKeptSpans)
        _spans.clear();
    Span& span = _spans[key];
    const std::vector<Point> crossings = crossingsWithLine(*_shape, Point(minX - 1, y), Point(maxX + 1, y));
    if (crossings.empty()) {
        if (_shape->containsPoint(Point(minX, y))) {
            span.left = float(minX);
            span.right = float(maxX);
        }
    } else if (crossings.size() == 1) {
        const double x = crossings.front().x;
        if (_shape->containsPoint(Point(minX, y))) {
            span.left = float(minX);
            span.right = float(x);
        } else if (_shape->containsPoint(Point(maxX, y))) {
            span.left = float(x);
            span.right = float(maxX);
        }
    } else {
        const auto [lowest, highest] = std::minmax_element(crossings.begin(), crossings.end(),
                                                           [](const Point& a, const Point& b) { return a.x < b.x; });
        span.left = float(lowest->x);
        span.right = float(highest->x);
    }
    return span;
}

Rect ZVShapeTextContainer::lineFragmentRectForProposedRect(Rect proposedRect, std::uint64_t characterIndex,
                                                           platform::WritingDirection baseWritingDirection,
                                                           Rect* remainingRect)
{
    (void)characterIndex;
    (void)baseWritingDirection;
    // One fragment per line.
    if (remainingRect)
        *remainingRect = platform::RectZero;
    Rect answer = platform::RectZero;
    const Rect shapeBounds = _shape && !_shape->isEmpty() ? _shape->bounds() : platform::RectZero;
    // The outline's bounds, less the margin at the top and the bottom.
    const Rect bounds(shapeBounds.origin.x, shapeBounds.origin.y + _margin, shapeBounds.size.width,
                      shapeBounds.size.height - 2.0 * _margin);
    Rect proposed = proposedRect;
    // Lines too narrow are tried again 2 points lower until one is wide enough or the
    // outline's bottom is reached (a loop: a tall outline must not exhaust the stack).
    for (int step = 0; step < kMaximumSteps && _shape && !_shape->isEmpty() && isFiniteRect(bounds) &&
                       isFiniteRect(proposed);
         ++step) {
        if (proposed.origin.y >= bounds.origin.y + bounds.size.height)
            break;
        if (proposed.origin.y < bounds.origin.y)
            proposed.origin.y = bounds.origin.y;
        const Rect r = intersectRects(proposed, bounds);
        if (isEmptyRect(r) || r.size.height < 0.7 * proposed.size.height)
            break;
        const Span top = spanOfLine(r.origin.y, r.origin.x, r.origin.x + r.size.width);
        const Span bottom = spanOfLine(r.origin.y + r.size.height, r.origin.x, r.origin.x + r.size.width);
        const float left = std::max(top.left, bottom.left);
        const float right = std::min(top.right, bottom.right);
        if (right - left > 10) {
            answer = Rect(left, r.origin.y, right - left, r.size.height);
            break;
        }
        if (!(proposed.size.height > 0))
            break;
        const Rect lower = intersectRects(bounds, proposed).offsetBy(0, 2);
        if (!(lower.origin.y > proposed.origin.y))   // no longer moving down
            break;
        proposed = lower;
    }
    if (isEmptyRect(answer))
        answer = platform::RectZero;
    _previousResult = answer;
    return answer;
}

Rect ZVShapeTextContainer::lineFragmentRectForProposedRect(Rect proposedRect, platform::LineSweepDirection sweepDirection,
                                                           platform::LineMovementDirection movementDirection,
                                                           Rect* remainingRect)
{
    (void)movementDirection;
    const platform::WritingDirection direction = sweepDirection == platform::NSLineSweepLeft
                                                     ? platform::NSWritingDirectionRightToLeft
                                                     : platform::NSWritingDirectionLeftToRight;
    return lineFragmentRectForProposedRect(proposedRect, platform::Range::NotFound, direction, remainingRect);
}
