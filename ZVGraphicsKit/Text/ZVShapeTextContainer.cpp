/*
 * Lays out text inside a bezier outline: for a proposed line the platform gets back one fragment
 * that fits between the outline's sides, or the zero rect when none fits. The layout entry point
 * clips the line to the outline's bounds, takes the spans at its top and bottom edge, lets the
 * flattened edges narrow the result where the outline is not convex, and otherwise retries lower
 * down. Spans and edges are built on demand by const methods and hold only for the current shape,
 * so replacing the shape must discard both.
 */
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>

#include <ZVGraphicsKit/Text/NSTextContainer+ZVAdditions.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathBoolean.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Graphics/Path.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextStorage.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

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
// How far the outline's curves may stray from the edges that stand for them, in points.
constexpr double kFlatteningTolerance = 0.1;
// A piece of outline that reaches less than this into a span does not narrow it: the
// span's ends are held in single precision.
constexpr double kReachTolerance = 0.01;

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

// Even-odd: whether the point lies inside the closed polygon.
bool insideRing(const std::vector<Point>& ring, Point p)
{
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point a = ring[i], b = ring[j];
        // One end must have y greater than p.y and the other not, so a level edge never reaches
        // the division, and a vertex exactly at p.y where the ring runs on through counts once,
        // not twice.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

bool isFiniteRect(const Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

}  // namespace

ZVShapeTextContainer::ZVShapeTextContainer(Size containerSize) : TextContainer(containerSize)
{
    // The padding starts out equal to the margin because setMargin returns early when given the
    // current value and would not set it.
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
    // The container reaches from the origin to the far corner of the bounds, not just over their
    // size: a shape spanning x 50 to 150 needs width 150. Without a shape both sides take the
    // largest single-precision value.
    const Point oldCorner = farCorner(_shape.get()), newCorner = farCorner(shape.get());
    if (!(oldCorner == newCorner))
        setContainerSize(Size(newCorner.x, newCorner.y));
    // Both caches describe the old outline. Clearing _edgesMade makes ensureEdges work out _convex
    // anew too, which is not reset here.
    _spans.clear();
    _edges.clear();
    _edgesMade = false;
    if (shape) {
        // A private copy keeps later edits by the caller from changing the outline behind the
        // cached spans, and lets the flatness be set without touching the caller's path.
        _shape = std::static_pointer_cast<ZVBezierPath>(shape->copy());
        _shape->setFlatness(2);
    } else {
        _shape = nullptr;
    }
    // Needed besides setContainerSize, which is skipped when the new shape has the same far corner
    // though its outline differs.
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

// Finds where the outline lets text run along one horizontal line, as its outermost crossings.
// Crossings at 10, 40, 60 and 90 give 10 to 90: gaps in between are left for clearSpanOfBand to
// take out. A line outside the outline leaves the span as constructed, and that result is kept
// too.
ZVShapeTextContainer::Span ZVShapeTextContainer::spanOfLine(double y, double minX, double maxX) const
{
    const ScanLine key{y, minX, maxX};
    if (const auto it = _spans.find(key); it != _spans.end())
        return it->second;
    if (_spans.size() >= kMaximumKeptSpans)
        _spans.clear();
    Span& span = _spans[key];
    // One point longer at both ends, so that a side lying exactly on minX or maxX, as at the
    // widest place of the bounds, is still crossed.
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

// Flattens the shape into closed rings, marks holes and decides convexity, once per shape. It has
// to run before _edges or _convex is read.
void ZVShapeTextContainer::ensureEdges() const
{
    if (_edgesMade)
        return;
    _edgesMade = true;
    _edges.clear();
    // The vertices of each subpath, closed as filling closes them.
    std::vector<std::vector<Point>> subpaths;
    Point points[3];
    for (std::uint64_t i = 0; i < _shape->elementCount(); ++i) {
        switch (_shape->elementAtIndex(i, points)) {
        case ZVMoveToBezierPathElement: subpaths.push_back({points[0]}); break;
        case ZVLineToBezierPathElement:
            if (subpaths.empty())
                subpaths.push_back({Point()});
            subpaths.back().push_back(points[0]);
            break;
        case ZVCurveToBezierPathElement:
            if (subpaths.empty())
                subpaths.push_back({Point()});
            platform::Path::flattenCubic(subpaths.back().back(), points[0], points[1], points[2], kFlatteningTolerance,
                                         subpaths.back());
            break;
        case ZVClosePathBezierPathElement: break;
        }
    }
    int turnSign = 0;
    bool convex = true;
    double turning = 0;
    int filled = 0;
    std::vector<std::vector<Point>> rings;
    for (std::vector<Point>& vertices : subpaths) {
        // Repeated points make no edge and no turn.
        vertices.erase(std::unique(vertices.begin(), vertices.end(),
                                   [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
                       vertices.end());
        // An outline that returns to its start explicitly would give a zero-length closing edge:
        // (0, 0), (10, 0), (10, 10), (0, 0) keeps three vertices, and the modulo below closes the
        // ring.
        if (vertices.size() > 1 && vertices.front().x == vertices.back().x && vertices.front().y == vertices.back().y)
            vertices.pop_back();
        if (vertices.size() < 2)
            continue;
        ++filled;
        const std::size_t n = vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = vertices[i], b = vertices[(i + 1) % n], c = vertices[(i + 2) % n];
            const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
            const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
            // Sums the signed turn at each corner. A square turns four times by π/2, 2π in all; a
            // five-pointed star drawn in one stroke also turns one way throughout but adds up to
            // 4π, so it fails the test for once round.
            turning += std::atan2(cross, dot);
            if (std::fabs(cross) <= 1e-9 * std::hypot(ux, uy) * std::hypot(vx, vy))
                continue;   // straight on
            const int sign = cross > 0 ? 1 : -1;
            if (turnSign == 0)
                turnSign = sign;
            else if (sign != turnSign)
                convex = false;
        }
        rings.push_back(std::move(vertices));
    }
    // A ring inside another one is a hole: a line runs across it, as across the hole of
    // its two crossing edges.
    for (std::size_t i = 0; i < rings.size(); ++i) {
        bool hole = false;
        for (std::size_t j = 0; j < rings.size() && !hole; ++j)
            hole = j != i && insideRing(rings[j], rings[i].front());
        for (std::size_t k = 0; k < rings[i].size(); ++k)
            _edges.push_back({rings[i][k], rings[i][(k + 1) % rings[i].size()], hole});
    }
    // One subpath turning one way, once round.
    _convex = convex && filled == 1 && std::fabs(std::fabs(turning) - 2 * std::numbers::pi) < 1e-3;
}

// Even-odd test over the outer edges together. Hole edges are left out, so a point within a hole
// still counts as inside and text runs across it.
bool ZVShapeTextContainer::insideOuterEdges(Point p) const
{
    bool inside = false;
    for (const Edge& edge : _edges) {
        const Point a = edge.from, b = edge.to;
        if (!edge.hole && (a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

bool ZVShapeTextContainer::centresLineAtIndex(std::uint64_t characterIndex) const
{
    const std::shared_ptr<platform::LayoutManager> manager = layoutManager();
    const platform::TextStorage* storage = manager ? manager->textStorage() : nullptr;
    if (!storage || characterIndex >= storage->length())
        return false;
    const platform::Value value = storage->attribute(platform::NSParagraphStyleAttributeName, characterIndex);
    const platform::ParagraphStyle* style = platform::ParagraphStyle::fromValue(value);
    return style && style->alignment == platform::NSCenterTextAlignment;
}

// Narrows a span that is free at the band's top and bottom edge to a stretch that no outer edge
// enters between them, as the tip of a notch may. Returns it unchanged when nothing intrudes; when
// no free stretch lies inside the outline, the result stays as constructed.
ZVShapeTextContainer::Span ZVShapeTextContainer::clearSpanOfBand(double y0, double y1, float left, float right,
                                                                 bool centred) const
{
    ensureEdges();
    Span clear;
    clear.left = left;
    clear.right = right;
    // In a convex outline a stretch that is inside at both the top and the bottom is inside all
    // the way between, so there is nothing to search for.
    if (_convex || !(y1 > y0))
        return clear;
    // The stretches of x that the outline covers inside the band.
    std::vector<std::pair<double, double>> covered;
    for (const Edge& edge : _edges) {
        if (edge.hole)
            continue;
        const double low = std::min(edge.from.y, edge.to.y), high = std::max(edge.from.y, edge.to.y);
        if (high <= y0 || low >= y1)
            continue;
        // The edge's part inside the band (a level edge lies inside it whole).
        auto xAt = [&](double y) {
            const double t = (y - edge.from.y) / (edge.to.y - edge.from.y);
            return edge.from.x + t * (edge.to.x - edge.from.x);
        };
        const bool level = edge.to.y == edge.from.y;
        // Clamping the ends cuts the edge to the band: from (0, 0) to (20, 20) with a band of y 5
        // to 10 it covers x 5 to 10. A level edge has no slope to interpolate along and would
        // divide by zero.
        const double xa = level ? edge.from.x : xAt(std::clamp(edge.from.y, y0, y1));
        const double xb = level ? edge.to.x : xAt(std::clamp(edge.to.y, y0, y1));
        const double from = std::min(xa, xb), to = std::max(xa, xb);
        // Drops the sides that gave the span its limits. A left side slanting from x 10 at the top
        // to 14 at the bottom sets left to 14 and covers 10 to 14, so it ends where the span
        // begins.
        if (to <= left + kReachTolerance || from >= right - kReachTolerance)
            continue;
        covered.emplace_back(from, to);
    }
    if (covered.empty())
        return clear;
    std::sort(covered.begin(), covered.end());
    // The free stretches between them, the widest one inside the outline kept.
    Span best;
    double bestWidth = 0;
    const double midY = 0.5 * (y0 + y1);
    double start = left;
    auto consider = [&](double from, double to) {
        // Strictly wider, so the leftmost of equal stretches wins. The middle point is tested
        // because a stretch between two edges may lie outside, as between the prongs of a fork.
        if (to - from > bestWidth && insideOuterEdges(Point(0.5 * (from + to), midY))) {
            bestWidth = to - from;
            best.left = float(from);
            best.right = float(to);
        }
    };
    for (const auto& [from, to] : covered) {
        if (from > start)
            consider(start, std::min(from, double(right)));
        start = std::max(start, to);
        if (start >= right)
            break;
    }
    if (start < right)
        consider(start, right);
    // Centred text keeps the line's centre, as a letterer centres every line on the
    // balloon: the free stretch round the centre, cut to the same width on both sides.
    if (centred) {
        const double centre = 0.5 * (double(left) + double(right));
        start = left;
        std::vector<std::pair<double, double>> free;
        for (const auto& [from, to] : covered) {
            if (from > start)
                free.emplace_back(start, std::min(from, double(right)));
            start = std::max(start, to);
        }
        if (start < right)
            free.emplace_back(start, right);
        for (const auto& [from, to] : free) {
            if (from < centre && centre < to && insideOuterEdges(Point(centre, midY))) {
                // With a span of 0 to 100 and a piece covering 70 to 80, the centre 50 lies in 0
                // to 70: half is 20 and the result 30 to 70. If the centre itself is covered, no
                // stretch qualifies and the widest one stands.
                const double half = std::min(centre - from, to - centre);
                best.left = float(centre - half);
                best.right = float(centre + half);
                break;
            }
        }
    }
    return best;
}

// Answers the fragment for one line. It reaches to the outline at left and right, since the margin
// there comes from the line fragment padding; only the top and bottom margins are taken off here.
// The writing direction has no influence.
Rect ZVShapeTextContainer::lineFragmentRectForProposedRect(Rect proposedRect, std::uint64_t characterIndex,
                                                           platform::WritingDirection baseWritingDirection,
                                                           Rect* remainingRect)
{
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
        // Text has to clear the outline at both its top and its bottom edge: spans of 20 to 80 and
        // 10 to 90 give 20 to 80.
        float left = std::max(top.left, bottom.left);
        float right = std::min(top.right, bottom.right);
        if (right - left > 10) {
            const Span clear =
                clearSpanOfBand(r.origin.y, r.origin.y + r.size.height, left, right, centresLineAtIndex(characterIndex));
            left = clear.left;
            right = clear.right;
        }
        if (right - left > 10) {
            answer = Rect(left, r.origin.y, right - left, r.size.height);
            break;
        }
        if (!(proposed.size.height > 0))
            break;
        const Rect lower = intersectRects(bounds, proposed).offsetBy(0, 2);
        // At very large coordinates adding 2 rounds away to nothing, and the loop would repeat the
        // same line until its step limit.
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
    // The sweep form names no character, so NotFound is passed in place of the index by which
    // centring is looked up.
    return lineFragmentRectForProposedRect(proposedRect, platform::Range::NotFound, direction, remainingRect);
}
