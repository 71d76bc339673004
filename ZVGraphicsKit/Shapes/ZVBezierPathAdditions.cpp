/*
 * Makes the outlines of ready-made shapes within a rect, and measures, strokes, fits, flips and
 * compares whole paths. A shape's geometry sits in an append function that adds to a path the
 * caller holds; its bezierPathWith twin runs that function on a fresh path, and
 * bezierPathWithSmartShapeRect picks a shape by number, with parameters read from an object by
 * key. Radii, insets and counts are limited before they are used. The randomly shaped outlines
 * first restart ZVRandom with a constant seed, so the number and order of the draws that follow
 * are part of the shape.
 */
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <Platform/Graphics/Path.h>
#include <Platform/Graphics/StrokeStyle.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Additions/ZVRandom.h>


#include <cmath>
#include <initializer_list>
#include <optional>
#include <typeinfo>
#include <vector>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Seeds of the hand-drawn outlines: the same seed, the same outline.
constexpr std::int32_t kCloudSeed = 100;
constexpr std::int32_t kExclaimSeed = 301;
constexpr std::int32_t kExclaim2Seed = 150;
constexpr std::int32_t kRoughOvalSeed = 275;

// The twins go through here, so each shape's geometry is written once, in its append function.
template <class Append>
std::shared_ptr<ZVBezierPath> newPath(Append&& append)
{
    auto path = ZVBezierPath::bezierPath();
    append(*path);
    return path;
}

// v limited to `limit`: v stays when the limit is greater, otherwise it becomes the
// limit in single precision (a NaN becomes the limit too).
float limitedTo(float v, double limit)
{
    return limit > v ? v : float(limit);
}

// Radii and insets never go below 0: a negative one (from a frame under 4 points or
// from the caller) would draw the outline outside its frame, crossing itself.
float atLeastZero(float v)
{
    // The comparison is false for NaN as well, so NaN comes out as 0.
    return v > 0 ? v : 0;
}

double atLeastZero(double v)
{
    return v > 0 ? v : 0;
}

// clamp(v): limited to w/2 − 2, then to h/2 − 2.
float clampToRect(float v, const Rect& r)
{
    // Both limits apply in turn: in a 20 by 10 rect a radius of 30 becomes 8 by the width, then 3
    // by the height. The 2 taken off each half leaves at least 4 points of straight edge between
    // two corners, as long as the rect itself is that large.
    v = limitedTo(v, r.width() / 2 - 2);
    v = limitedTo(v, r.height() / 2 - 2);
    return atLeastZero(v);
}

// Offsets are percentages of the half size.
float percentage(float offset)
{
    // Held between 0 and 100, so the inner ellipse never turns inside out; NaN gives 0.
    return offset > 0 ? (offset < 100 ? offset : 100) : 0;
}

// A count below 0 draws as 0, one above the maximum as the maximum.
std::int32_t limitedCount(std::int32_t count, const char* shape)
{
    if (count < 0)
        return 0;
    if (count <= kZVShapeMaximumCount)
        return count;
    // Only a count cut down to the maximum is logged; a negative one becomes 0 silently.
    ZV_WARN(QStringLiteral("%1 count %2 limited to %3")
                .arg(QLatin1String(shape))
                .arg(count)
                .arg(kZVShapeMaximumCount));
    return kZVShapeMaximumCount;
}

// Degrees in single precision, to radians in double, rounded to single.
double radians(float degrees)
{
    // The rounding to single is part of the result: 180 degrees becomes the float nearest to pi,
    // whose sine is tiny but not 0.
    return float(double(degrees) * M_PI / 180);
}

// The sizes of the two ellipses of the star, cog and burst: the frame's, and the frame's
// inset by offset percent of each half size.
struct Levels {
    Size outer;
    Size inner;
};

// In a 100 by 60 rect an offset of 40 gives dx 20 and dy 12, so the inner size is 60 by 36. An
// offset of 100 shrinks it to nothing, and the inner points fall on the centre.
Levels starLevels(const Rect& r, float offset)
{
    const float dx = float(r.width() / 2 * percentage(offset) / 100);
    const float dy = float(r.height() / 2 * percentage(offset) / 100);
    const Rect inner = r.insetBy(dx, dy);
    return {Size(r.width(), r.height()), Size(inner.width(), inner.height())};
}

// The point at `degrees` on the ellipse of size `s` round the centre of `r`: 0 is the
// middle of the min-y edge, angles grow towards max-x.
Point vertex(const Rect& r, Size s, float degrees)
{
    // In a 100 by 60 rect at the origin, 0 degrees gives (50, 0) and 90 degrees gives (100, 30),
    // up to rounding.
    const double theta = radians(degrees);
    return Point(r.midX() + s.width / 2 * std::sin(theta), r.midY() - s.height / 2 * std::cos(theta));
}

// The vertex pushed along the tangent by m half sizes.
Point tooth(const Rect& r, Size s, float degrees, float m)
{
    // Adds m times the tangent direction (cos, sin) to the vertex, with each axis scaled by its
    // half size. In a 100 by 60 rect at the origin, 0 degrees with m = 0.25 gives (62.5, 0) where
    // the plain vertex is (50, 0). A negative m pushes the other way.
    const double theta = radians(degrees);
    return Point(r.midX() + s.width / 2 * (m * std::cos(theta) + std::sin(theta)),
                 r.midY() + s.height / 2 * (m * std::sin(theta) - std::cos(theta)));
}

// A closed subpath through the points.
void appendPolygon(ZVBezierPath& path, const std::vector<Point>& points)
{
    // Callers pass at least one point; an empty list would append a close without a move.
    bool first = true;
    for (Point p : points) {
        if (first)
            path.moveToPoint(p);
        else
            path.lineToPoint(p);
        first = false;
    }
    // The close draws the last edge, so the lists of points don't repeat their first one.
    path.closePath();
}

// Builds an outline in a path of its own, fits it to the rect and appends it, so that
// what the receiver held before is left as it was.
template <class Build>
void appendFitted(ZVBezierPath& path, const Rect& rect, Build&& build)
{
    ZVBezierPath outline;
    build(outline);
    // The builder may draw at any size and place, because the bounds of what it drew are mapped
    // onto rect here.
    fitPathToRect(outline, rect);
    path.appendBezierPath(outline);
}

// This and the next two helpers return a transform with a single operation, so a caller that
// combines them spells out the order through appendTransform.
ZVAffineTransform rotation(float degrees)
{
    ZVAffineTransform t;
    t.rotateByDegrees(degrees);
    return t;
}

ZVAffineTransform translation(double tx, double ty)
{
    ZVAffineTransform t;
    t.translateXBy(tx, ty);
    return t;
}

ZVAffineTransform scaling(double sx, double sy)
{
    ZVAffineTransform t;
    t.scaleXBy(sx, sy);
    return t;
}

// The drawing context's default flatness: how far the flattened curves of a stroke may
// stray from the curves.
constexpr double kStrokeFlatness = 0.1;

// The outline stroking the path covers, with the path's line attributes; nothing for
// an empty path. The stroker keeps no state, so any thread may stroke at any time.
std::optional<platform::Path> strokeOutline(const ZVBezierPath& path)
{
    // A null platform path means there is nothing to stroke; callers see it as an empty optional.
    const platform::Path* elements = path.quartzPath();
    if (!elements)
        return std::nullopt;
    platform::StrokeStyle style;
    // A hairline for widths of 0 or less (and for widths that are no number at all).
    const float width = float(path.lineWidth());
    // The test is made on the single-precision value, so a width that rounds to 0 there takes the
    // hairline too.
    style.lineWidth = width > 0 && std::isfinite(width) ? width : 0.01f;
    // Numbers without a meaning stroke as butt caps and miter joins, as drawing does.
    auto known = [](std::int32_t style) { return style >= 0 && style <= 2 ? style : 0; };
    // The path's style numbers are cast straight to the platform's enums, so both sides must keep
    // the same numbering from 0 to 2.
    style.join = platform::LineJoin(known(path.lineJoinStyle()));
    style.cap = platform::LineCap(known(path.lineCapStyle()));
    style.miterLimit = path.miterLimit();
    std::uint64_t count = 0;
    // Asked in two steps, because the buffer can only be sized once the count is known: this call
    // gets the count and the phase, the next one fills the pattern. With a count of 0 the dash
    // stays empty.
    path.getLineDash(nullptr, &count, &style.dashPhase);
    if (count > 0) {
        style.dash.resize(count);
        path.getLineDash(style.dash.data(), nullptr, nullptr);
    }
    return elements->strokedOutline(style, kStrokeFlatness);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Rect variants

namespace ZVGraphicsKit {

// The corners are cut by concave quarter circles centred on the corners themselves. With r = 10
// the first arc runs from (maxX − 10, maxY) to (maxX, maxY − 10), bending inwards. The straight
// sides are the lines that join the end of one arc to the start of the next, so the order of the
// arcs must follow the outline.
void appendBezierPathWithInsetRoundedRect(ZVBezierPath& path, const Rect& rect, float radius)
{
    const float r = clampToRect(radius, rect);
    path.moveToPoint(Point(rect.midX(), rect.maxY()));
    path.appendBezierPathWithArcWithCenter(Point(rect.maxX(), rect.maxY()), r, 180, 270);
    path.appendBezierPathWithArcWithCenter(Point(rect.maxX(), rect.minY()), r, 90, 180);
    path.appendBezierPathWithArcWithCenter(Point(rect.minX(), rect.minY()), r, 0, 90);
    // The end angle is less than the start, yet the arc is a quarter turn: it runs on from 270
    // through 315 to 360, which is 0.
    path.appendBezierPathWithArcWithCenter(Point(rect.minX(), rect.maxY()), r, 270, 0);
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithInsetRoundedRect(const Rect& rect, float radius)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithInsetRoundedRect(p, rect, radius); });
}

// Each corner is replaced by two points, r away from it along either side. With r = 0 the two
// coincide and the outline is the plain rect.
void appendBezierPathWithBeveledRect(ZVBezierPath& path, const Rect& rect, float radius)
{
    const double r = clampToRect(radius, rect);
    const double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    appendPolygon(path, {{rect.midX(), minY}, {maxX - r, minY}, {maxX, minY + r}, {maxX, maxY - r}, {maxX - r, maxY},
                         {minX + r, maxY}, {minX, maxY - r}, {minX, minY + r}, {minX + r, minY}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithBeveledRect(const Rect& rect, float radius)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithBeveledRect(p, rect, radius); });
}

// Only the width limits the slant, because the corners move along the horizontal edges; the height
// plays no part.
void appendBezierPathWithSkewedRect(ZVBezierPath& path, const Rect& rect, float radius)
{
    const double r = atLeastZero(limitedTo(radius, rect.width() / 2 - 2));
    appendPolygon(path, {{rect.minX() + r, rect.minY()}, {rect.maxX(), rect.minY()}, {rect.maxX() - r, rect.maxY()},
                         {rect.minX(), rect.maxY()}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithSkewedRect(const Rect& rect, float radius)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithSkewedRect(p, rect, radius); });
}

// Each corner slides by r along the edge that follows it, all in the same direction of turn, so
// the figure leans without being a rotated rect. With r = 0 it is the frame.
void appendBezierPathWithTwistedRect(ZVBezierPath& path, const Rect& rect, float radius)
{
    const double r = clampToRect(radius, rect);
    appendPolygon(path, {{rect.minX() + r, rect.minY()}, {rect.maxX(), rect.minY() + r},
                         {rect.maxX() - r, rect.maxY()}, {rect.minX(), rect.maxY() - r}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithTwistedRect(const Rect& rect, float radius)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithTwistedRect(p, rect, radius); });
}

// A square of r by r is taken out of each corner. That takes three points per corner, the middle
// one being the notch's inner corner, and the list must go round in order or the edges would
// cross.
void appendBezierPathWithInsetSquareRect(ZVBezierPath& path, const Rect& rect, float radius)
{
    const double r = clampToRect(radius, rect);
    const double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    appendPolygon(path, {{minX + r, minY}, {maxX - r, minY}, {maxX - r, minY + r}, {maxX, minY + r},
                         {maxX, maxY - r}, {maxX - r, maxY - r}, {maxX - r, maxY}, {minX + r, maxY},
                         {minX + r, maxY - r}, {minX, maxY - r}, {minX, minY + r}, {minX + r, minY + r}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithInsetSquareRect(const Rect& rect, float radius)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithInsetSquareRect(p, rect, radius); });
}

void appendBezierPathWithRoundedRect(ZVBezierPath& path, const Rect& rect, float radius)
{
    const float r = clampToRect(radius, rect);
    const double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    // The tangent arcs below measure from the current point, so this move has to come first. It
    // sits r past the corner, where the last arc ends, and the close then adds no visible edge.
    path.moveToPoint(Point(minX + r, minY));
    // The first point is the corner to round; the second only gives the direction of the side that
    // leaves it. Each call also draws the straight side that leads to its arc.
    path.appendBezierPathWithArcFromPoint(Point(maxX, minY), Point(maxX, maxY - r), r);
    path.appendBezierPathWithArcFromPoint(Point(maxX, maxY), Point(minX + r, maxY), r);
    path.appendBezierPathWithArcFromPoint(Point(minX, maxY), Point(minX, minY + r), r);
    path.appendBezierPathWithArcFromPoint(Point(minX, minY), Point(minX + r, minY), r);
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithRoundedRect(const Rect& rect, float radius)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithRoundedRect(p, rect, radius); });
}

void appendBezierPathWithBulgingRect(ZVBezierPath& path, const Rect& rect, float bulge)
{
    // One inset serves both axes, so the smaller half size decides: a 100 by 40 rect allows at
    // most 18.
    const double b = atLeastZero(limitedTo(bulge, std::min(rect.width() / 2 - 2, rect.height() / 2 - 2)));
    const double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    // The control points sit on the frame, a quarter of the size in from the corners.
    const double qMinX = minX + rect.width() / 4, qMaxX = maxX - rect.width() / 4;
    const double qMinY = minY + rect.height() / 4, qMaxY = maxY - rect.height() / 4;
    path.moveToPoint(Point(maxX - b, minY + b));
    // The end point comes first, then the two controls. The side starts and ends b inside the
    // frame with its controls on it, so its middle lies b/4 inside: with b = 8 the curve comes
    // within 2 points of maxX. With b = 0 the sides are straight.
    path.curveToPoint(Point(maxX - b, maxY - b), Point(maxX, qMinY), Point(maxX, qMaxY));
    path.curveToPoint(Point(minX + b, maxY - b), Point(qMaxX, maxY), Point(qMinX, maxY));
    path.curveToPoint(Point(minX + b, minY + b), Point(minX, qMaxY), Point(minX, qMinY));
    path.curveToPoint(Point(maxX - b, minY + b), Point(qMinX, minY), Point(qMaxX, minY));
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithBulgingRect(const Rect& rect, float bulge)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithBulgingRect(p, rect, bulge); });
}

void appendBezierPathWithScrollRect(ZVBezierPath& path, const Rect& rect, float radius, bool forClipping)
{
    // The radius given is the roll's full size, so half of it is the radius of the arcs; the
    // limits apply to that half.
    const float r = clampToRect(radius / 2, rect);
    const double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    const Point roll(minX + r, minY + r);
    path.moveToPoint(Point(minX + r, minY));
    if (!forClipping) {
        // These two arcs draw half of the roll: from angle 270 to 180, a line straight across to
        // angle 0, and back to 270. They end where the move began, so the outer outline goes on
        // from the same point with or without them. For clipping they are left out, and only the
        // outer outline remains.
        path.appendBezierPathWithArcWithCenter(roll, r, 270, 180, true);
        path.appendBezierPathWithArcWithCenter(roll, r, 0, 270, true);
    }
    path.appendBezierPathWithArcWithCenter(roll, r, 270, 0);
    // The arc starts at (minX + 2r, maxY − r), straight in line with the end of the arc before it,
    // so the joining line is the vertical left side. The last arc meets its neighbour at maxX − 2r
    // in the same way.
    path.appendBezierPathWithArcWithCenter(Point(minX + 3 * r, maxY - r), r, 180, 90, true);
    path.appendBezierPathWithArcWithCenter(Point(maxX - r, maxY - r), r, 90, 180);
    path.appendBezierPathWithArcWithCenter(Point(maxX - 3 * r, minY + r), r, 0, 270, true);
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithScrollRect(const Rect& rect, float radius, bool forClipping)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithScrollRect(p, rect, radius, forClipping); });
}

// ---------------------------------------------------------------------------------
// Figures

void appendBezierPathWithDiamondInRect(ZVBezierPath& path, const Rect& rect)
{
    appendPolygon(path, {{rect.midX(), rect.minY()}, {rect.maxX(), rect.midY()}, {rect.midX(), rect.maxY()},
                         {rect.minX(), rect.midY()}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithDiamondInRect(const Rect& rect)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithDiamondInRect(p, rect); });
}

void appendBezierPathWithTriangleInRect(ZVBezierPath& path, const Rect& rect)
{
    appendPolygon(path, {{rect.midX(), rect.minY()}, {rect.maxX(), rect.maxY()}, {rect.minX(), rect.maxY()}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithTriangleInRect(const Rect& rect)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithTriangleInRect(p, rect); });
}

void appendBezierPathWithRightTriangleInRect(ZVBezierPath& path, const Rect& rect)
{
    appendPolygon(path, {{rect.minX(), rect.minY()}, {rect.maxX(), rect.maxY()}, {rect.minX(), rect.maxY()}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithRightTriangleInRect(const Rect& rect)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithRightTriangleInRect(p, rect); });
}

// The inset's width is the length of the head, its height the gap between the frame and the shaft.
// In a 100 by 40 rect at the origin an inset of 30 by 10 gives a shaft from (0, 10) to (70, 30)
// and a tip at (100, 20). The head may take the whole width, which leaves no shaft.
void appendBezierPathWithArrowInRect(ZVBezierPath& path, const Rect& rect, Size inset)
{
    const double a = atLeastZero(std::min(inset.width, rect.width()));
    const double b = atLeastZero(std::min(inset.height, rect.height() / 2 - 2));
    const double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    appendPolygon(path, {{minX, minY + b}, {maxX - a, minY + b}, {maxX - a, minY}, {maxX, rect.midY()},
                         {maxX - a, maxY}, {maxX - a, maxY - b}, {minX, maxY - b}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithArrowInRect(const Rect& rect, Size inset)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithArrowInRect(p, rect, inset); });
}

void appendBezierPathWithDoubleArrowInRect(ZVBezierPath& path, const Rect& rect, Size inset)
{
    // Two heads share the width, so each gets less than half; in a rect wider than 4 points at
    // least 4 are left for the shaft.
    const double a = atLeastZero(std::min(inset.width, rect.width() / 2 - 2));
    const double b = atLeastZero(std::min(inset.height, rect.height() / 2 - 2));
    const double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    appendPolygon(path, {{minX, rect.midY()}, {minX + a, minY}, {minX + a, minY + b}, {maxX - a, minY + b},
                         {maxX - a, minY}, {maxX, rect.midY()}, {maxX - a, maxY}, {maxX - a, maxY - b},
                         {minX + a, maxY - b}, {minX + a, maxY}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithDoubleArrowInRect(const Rect& rect, Size inset)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithDoubleArrowInRect(p, rect, inset); });
}

// The inset is how deep the back edge is notched towards the tip. At 0 the figure is a triangle;
// at the full width the notch meets the tip and nothing is left to fill.
void appendBezierPathWithArrowheadInRect(ZVBezierPath& path, const Rect& rect, float inset)
{
    const double i = atLeastZero(limitedTo(inset, rect.width()));
    appendPolygon(path, {{rect.minX(), rect.minY()}, {rect.maxX(), rect.midY()}, {rect.minX(), rect.maxY()},
                         {rect.minX() + i, rect.midY()}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithArrowheadInRect(const Rect& rect, float inset)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithArrowheadInRect(p, rect, inset); });
}

void appendBezierPathWithTrapezoidInRect(ZVBezierPath& path, const Rect& rect, float inset)
{
    // Both ends of the min-y edge move in, so half the width less 2 is the most that keeps them
    // from meeting.
    const double i = atLeastZero(limitedTo(inset, rect.width() / 2 - 2));
    appendPolygon(path, {{rect.minX() + i, rect.minY()}, {rect.maxX() - i, rect.minY()}, {rect.maxX(), rect.maxY()},
                         {rect.minX(), rect.maxY()}});
}

std::shared_ptr<ZVBezierPath> bezierPathWithTrapezoidInRect(const Rect& rect, float inset)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithTrapezoidInRect(p, rect, inset); });
}

void appendBezierPathWithArcInRect(ZVBezierPath& path, const Rect& rect)
{
    path.moveToPoint(Point(rect.minX(), rect.minY()));
    // The controls lie at the middle of the sides. A true quarter ellipse would need them at about
    // 0.55 of the side, so this curve is slightly flatter.
    path.curveToPoint(Point(rect.maxX(), rect.maxY()), Point(rect.midX(), rect.minY()), Point(rect.maxX(), rect.midY()));
    path.lineToPoint(Point(rect.minX(), rect.maxY()));
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithArcInRect(const Rect& rect)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithArcInRect(p, rect); });
}

void appendBezierPathWithSemiOvalInRect(ZVBezierPath& path, const Rect& rect)
{
    // Controls a third of the height below the frame put the arch's lowest point on minY.
    const double controlY = rect.minY() - rect.height() / 3;
    path.moveToPoint(Point(rect.minX(), rect.maxY()));
    // At its middle a cubic weighs its ends by 1/4 together and its controls by 3/4. For a height
    // of 60 with minY 0, controlY is −20 and the arch peaks at 60/4 − 20 · 3/4 = 0.
    path.curveToPoint(Point(rect.maxX(), rect.maxY()), Point(rect.minX(), controlY), Point(rect.maxX(), controlY));
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithSemiOvalInRect(const Rect& rect)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithSemiOvalInRect(p, rect); });
}

void appendBezierPathWithPolygonInRect(ZVBezierPath& path, const Rect& rect, std::int32_t count)
{
    count = limitedCount(count, "polygon");
    // With a count of 0 the step is infinite, but the loop then doesn't run and the step is never
    // used. Counts of 0 and 1 leave just a move and a close.
    const float step = 360.0f / float(count);
    float angle = 0;
    path.moveToPoint(Point(rect.midX(), rect.minY()));
    for (std::int32_t k = 1; k < count; ++k) {
        // The angle is summed up in single precision, so its rounding carries over from corner to
        // corner. A count of 4 steps by 90 degrees and gives a diamond on the middles of the
        // sides.
        angle += step;
        path.lineToPoint(vertex(rect, Size(rect.width(), rect.height()), angle));
    }
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithPolygonInRect(const Rect& rect, std::int32_t count)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithPolygonInRect(p, rect, count); });
}

void appendBezierPathWithStarInRect(ZVBezierPath& path, const Rect& rect, float offset, std::int32_t count)
{
    count = limitedCount(count, "star");
    const Levels levels = starLevels(rect, offset);
    const float step = 360.0f / float(2 * count);
    float angle = 0;
    path.moveToPoint(Point(rect.midX(), rect.minY()));
    // Tips and dents alternate, hence twice the count. The move already placed the tip at 0
    // degrees, so odd steps are dents and even ones tips: with a count of 5 the step is 36 and the
    // first dent is at 36 degrees.
    for (std::int32_t i = 1; i < 2 * count; ++i) {
        angle += step;
        path.lineToPoint(vertex(rect, i % 2 == 0 ? levels.outer : levels.inner, angle));
    }
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithStarInRect(const Rect& rect, float offset, std::int32_t count)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithStarInRect(p, rect, offset, count); });
}

void appendBezierPathWithCogInRect(ZVBezierPath& path, const Rect& rect, float offset, std::int32_t count)
{
    // Without a tooth there would be a close and no move.
    count = limitedCount(count, "cog");
    if (count < 1)
        return;
    const Levels levels = starLevels(rect, offset);
    // A tooth and the gap after it take one step each. With 8 teeth the step is 22.5 degrees and m
    // is 0.125.
    const float step = 360.0f / float(2 * count);
    const float m = 1.0f / float(count);
    std::vector<Point> points;
    points.reserve(4 * std::size_t(count));
    for (std::int32_t k = 0; k < 2 * count; ++k) {
        // Starting two steps on shifts the first point by one whole tooth; the outline is the
        // same, only its starting point differs.
        const float angle = float(k + 2) * step;
        const Size s = k % 2 == 0 ? levels.outer : levels.inner;
        // Two points per step, one on either side of the angle, give each tooth a flat top and
        // each gap a flat floor; that makes the four points per tooth reserved above.
        points.push_back(tooth(rect, s, angle, -m));
        points.push_back(tooth(rect, s, angle, m));
    }
    appendPolygon(path, points);
}

std::shared_ptr<ZVBezierPath> bezierPathWithCogInRect(const Rect& rect, float offset, std::int32_t count)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithCogInRect(p, rect, offset, count); });
}

// ---------------------------------------------------------------------------------
// Hand-drawn outlines

void appendBezierPathWithCloudInRect(ZVBezierPath& path, const Rect& rect, std::int32_t count)
{
    count = limitedCount(count, "cloud");
    ZVRandom::srand(kCloudSeed);
    appendFitted(path, rect, [&](ZVBezierPath& cloud) {
        // The sizes here are arbitrary units, since the result is fitted to the rect. The disc
        // fills the middle that the puffs leave open. All the pieces are closed ovals that
        // overlap, so the cloud fills solid under the non-zero rule; even-odd would leave gaps
        // where two pieces overlap.
        cloud.appendBezierPath(*ZVBezierPath::bezierPathWithOvalInRect(Rect(-40, -40, 80, 80)));
        const float step = 360.0f / float(count);
        for (std::int32_t i = 0; i < count; ++i) {
            const float angle = float(i) * step;
            // Fewer puffs are made larger so that they still cover the rim. With 10 puffs the
            // diameter is 30 plus the random share, so a puff centred 30 from the middle reaches
            // to 45, past the disc's 40.
            const float d = 10.0f * float(ZVRandom::cRand()) * (1.0f / 2147483648.0f) + 20.0f + 100.0f / float(count);
            const Point center = rotation(angle).transformPoint(Point(30, 0));
            // The puff is made round the origin and then moved, so that its centre, not its
            // corner, lands on the point.
            auto puff = ZVBezierPath::bezierPathWithOvalInRect(Rect(-d / 2, -d / 2, d, d));
            puff->transformUsingAffineTransform(translation(center.x, center.y));
            cloud.appendBezierPath(*puff);
        }
    });
}

std::shared_ptr<ZVBezierPath> bezierPathWithCloudInRect(const Rect& rect, std::int32_t count)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithCloudInRect(p, rect, count); });
}

void appendBezierPathWithExclaimInRect(ZVBezierPath& path, const Rect& rect, float offset, std::int32_t count)
{
    count = limitedCount(count, "exclaim");
    const Levels levels = starLevels(rect, offset);
    ZVRandom::srand(kExclaimSeed);
    const float step = 360.0f / float(2 * count);
    float angle = 0;
    path.moveToPoint(Point(rect.midX(), rect.minY()));
    for (std::int32_t i = 1; i < 2 * count; ++i) {
        angle += step;
        // Each point takes two draws, first the size, then the angle; swapping them would change
        // the outline for the same seed. Nothing is fitted afterwards, so a tip may lie up to a
        // tenth of the half size outside the frame.
        const float k = ZVRandom::randomFloatFrom(0.9f, 1.1f);
        angle += ZVRandom::randomFloatFrom(-2, 2);   // the jitter stays in the running angle
        const Size s = i % 2 == 0 ? levels.outer : levels.inner;
        path.lineToPoint(vertex(rect, Size(s.width * k, s.height * k), angle));
    }
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithExclaimInRect(const Rect& rect, float offset, std::int32_t count)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithExclaimInRect(p, rect, offset, count); });
}

void appendBezierPathWithExclaim2InRect(ZVBezierPath& path, const Rect& rect, float offset, std::int32_t count)
{
    count = limitedCount(count, "exclaim2");
    ZVRandom::srand(kExclaim2Seed);
    // The extra step in the divisor leaves a gap for the way back to the start. With a count of 3
    // the step is about 51.4 degrees, and the last of the 6 points would lie at about 308.6.
    const float step = 360.0f / float(2 * count + 1);
    // The dents' distance from the centre, as a share of the half size: an offset of 40 gives 0.6,
    // and the draws below vary it from 0.5 to 0.7.
    const float f = (100 - percentage(offset)) / 100;
    const double halfW = rect.width() / 2, halfH = rect.height() / 2;
    const float k0 = ZVRandom::randomFloatFrom(0.9f, 1.1f);
    // Unlike the star, this outline begins on the max-x side, because the angles here go through
    // plain cosine for x.
    const Point start(rect.midX() + halfW * k0, rect.midY());
    path.moveToPoint(start);
    Point control;
    for (std::int32_t i = 1; i <= 2 * count; ++i) {
        const bool odd = i % 2 == 1;
        const float k = odd ? ZVRandom::randomFloatFrom(f - 0.1f, f + 0.1f) : ZVRandom::randomFloatFrom(0.9f, 1.1f);
        const double theta = radians(float(i) * step);
        const Point p(rect.midX() + halfW * k * std::cos(theta), rect.midY() + halfH * k * std::sin(theta));
        // Odd points aren't on the outline: each is kept as both controls of the curve that the
        // next even point ends, which pulls the curve inwards between two tips. The loop begins
        // with an odd one, so control is set before it is used. The last curve ends on start
        // instead of its own drawn point, so the outline meets exactly.
        if (odd)
            control = p;
        else
            path.curveToPoint(i < 2 * count ? p : start, control, control);
    }
    path.closePath();
}

std::shared_ptr<ZVBezierPath> bezierPathWithExclaim2InRect(const Rect& rect, float offset, std::int32_t count)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithExclaim2InRect(p, rect, offset, count); });
}

void appendBezierPathWithRoughOvalInRect(ZVBezierPath& path, const Rect& rect, std::int32_t roughness)
{
    roughness = limitedCount(roughness, "rough oval");
    // The inset makes some room for the wobble, whose controls go out to 1.1 times the half size:
    // for a half size of 50 that is 5 points.
    const Rect k = rect.insetBy(5, 5);
    const Point center(rect.midX(), rect.midY());
    const Size half(k.width() / 2, k.height() / 2);
    ZVRandom::srand(kRoughOvalSeed);
    // Both values divide by the roughness; at 0 they are infinite but unused, since the loop
    // doesn't run and only the move is appended. A roughness of 4 gives 8 curves of 45 degrees.
    const float m = 0.75f / float(2 * roughness);
    const float step = 360.0f / float(2 * roughness);
    // On the oval: the vector rotated by the angle, scaled by the half size.
    auto onOval = [&](const ZVAffineTransform& turn, Point v) {
        const Point r = turn.transformPoint(v);
        return Point(center.x + half.width * r.x, center.y + half.height * r.y);
    };
    // Two draws that do not shape the outline, but keep its sequence.
    ZVRandom::randomFloatFrom(-1.1f, -0.9f);
    ZVRandom::randomFloatFrom(-1.1f, -0.9f);
    path.moveToPoint(onOval(rotation(0), Point(0, -1)));
    for (std::int32_t i = 1; i <= 2 * roughness; ++i) {
        const float r1 = ZVRandom::randomFloatFrom(-1.1f, -0.9f);
        const float r2 = ZVRandom::randomFloatFrom(-1.1f, -0.9f);
        const ZVAffineTransform turn = rotation(float(i) * step);
        // Both controls trail the end point, by 3m and by m in the turned frame, and their random
        // distance from the centre makes the rim uneven. The last turn is 360 degrees, so the
        // outline comes back to its start, up to rounding, without a close.
        path.curveToPoint(onOval(turn, Point(0, -1)), onOval(turn, Point(-3 * m, r1)), onOval(turn, Point(-m, r2)));
    }
}

std::shared_ptr<ZVBezierPath> bezierPathWithRoughOvalInRect(const Rect& rect, std::int32_t roughness)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithRoughOvalInRect(p, rect, roughness); });
}

void appendBezierPathWithSpaceOvalInRect(ZVBezierPath& path, const Rect& rect)
{
    // The table holds one corner and half a side; the other three quarters are the same points
    // turned. P[6] must stay P[0] turned by 90 degrees: (−38, −25) becomes (25, −38). Otherwise
    // the quarters would no longer join.
    static constexpr Point P[11] = {
        {-38, -25}, {-38, -38}, {-25, -25}, {-25, -38}, {-13, -50}, {13, -50},
        {25, -38},  {-35, -35}, {-35, -27}, {-27, -27}, {-27, -35},
    };
    appendFitted(path, rect, [&](ZVBezierPath& oval) {
        oval.moveToPoint(P[0]);
        for (float quarter : {0.0f, 90.0f, 180.0f, 270.0f}) {
            const ZVAffineTransform t = rotation(quarter);
            auto q = [&](int i) { return t.transformPoint(P[i]); };
            oval.curveToPoint(q(1), q(8), q(7));
            oval.lineToPoint(q(1));
            oval.lineToPoint(q(2));
            oval.curveToPoint(q(3), q(9), q(10));
            // Ends where the next quarter's P0 lies.
            oval.curveToPoint(q(6), q(4), q(5));
        }
        oval.closePath();
    });
}

std::shared_ptr<ZVBezierPath> bezierPathWithSpaceOvalInRect(const Rect& rect)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithSpaceOvalInRect(p, rect); });
}

void appendBezierPathWithHeartInRect(ZVBezierPath&, const Rect&, float)
{
    ZV_ERROR(QStringLiteral("appendBezierPathWithHeartInRect:inset: unimplemented"));
}

std::shared_ptr<ZVBezierPath> bezierPathWithHeartInRect(const Rect& rect, float inset)
{
    return newPath([&](ZVBezierPath& p) { appendBezierPathWithHeartInRect(p, rect, inset); });
}

// ---------------------------------------------------------------------------------
// Numbered shapes

std::shared_ptr<ZVBezierPath> bezierPathWithSmartShapeRect(const Rect& rect, const platform::Object* object,
                                                           std::int32_t type)
{
    // Without an object each parameter is read from a default Value. The parameters are read for
    // any type, though a shape uses only some of them.
    auto number = [&](QStringView key) { return object ? object->valueForKey(key) : platform::Value(); };
    const float insetX = number(u"shape_insetX").toFloat();
    const float insetY = number(u"shape_insetY").toFloat();
    const float handleX = number(u"shape_handleX").toFloat();
    const float handleY = number(u"shape_handleY").toFloat();
    const std::int32_t pointCount = number(u"shape_pointCount").toInt();
    const float pointOffset = number(u"shape_pointOffset").toFloat();

    // The numbers are the callers' only handle on a shape, so renumbering a case changes what an
    // existing number draws.
    switch (type) {
    case 0: return ZVBezierPath::bezierPathWithRect(rect);
    case 1: return ZVBezierPath::bezierPathWithOvalInRect(rect);
    case 2: return bezierPathWithDiamondInRect(rect);
    case 3: return bezierPathWithTriangleInRect(rect);
    case 4: return bezierPathWithPolygonInRect(rect, pointCount);
    case 5: return bezierPathWithRightTriangleInRect(rect);
    case 6: return bezierPathWithArcInRect(rect);
    case 7: return bezierPathWithSemiOvalInRect(rect);
    case 8: return bezierPathWithBulgingRect(rect, insetX);
    case 9: return bezierPathWithTrapezoidInRect(rect, insetX);
    // This one uses the path class's own rounded rect, with the same radius on both axes, and not
    // the function of that name above.
    case 10: return ZVBezierPath::bezierPathWithRoundedRect(rect, insetX, insetX);
    case 11: return bezierPathWithInsetRoundedRect(rect, insetX);
    case 12: return bezierPathWithBeveledRect(rect, insetX);
    case 13: return bezierPathWithInsetSquareRect(rect, insetX);
    case 14: return bezierPathWithSkewedRect(rect, insetX);
    case 15: return bezierPathWithStarInRect(rect, pointOffset, pointCount);
    case 16: return bezierPathWithCogInRect(rect, pointOffset, pointCount);
    case 17: return bezierPathWithArrowInRect(rect, Size(handleX, handleY));
    case 18: return bezierPathWithDoubleArrowInRect(rect, Size(handleX, handleY));
    case 19: return bezierPathWithArrowheadInRect(rect, insetX);
    case 20: return bezierPathWithCloudInRect(rect, pointCount);
    case 21: return bezierPathWithExclaimInRect(rect, pointOffset, pointCount);
    case 22: return bezierPathWithExclaim2InRect(rect, pointOffset, pointCount);
    case 23: return bezierPathWithRoughOvalInRect(rect, pointCount);
    case 24: return bezierPathWithSpaceOvalInRect(rect);
    case 25: return bezierPathWithHeartInRect(rect, insetY);
    default:
        // An unknown number is logged and drawn like type 0, so the caller still gets a path.
        ZV_ERROR(QStringLiteral("unknown smart shape type: %1").arg(type));
        return ZVBezierPath::bezierPathWithRect(rect);
    }
}

// ---------------------------------------------------------------------------------
// Whole-path services

Rect strokedBounds(const ZVBezierPath& path)
{
    const std::optional<platform::Path> outline = strokeOutline(path);
    // The zero rect lies at the origin, wherever the path was, so a caller that combines bounds
    // should test for it.
    if (!outline || outline->isEmpty())
        return Rect(0, 0, 0, 0);
    return outline->boundingBox();
}

std::shared_ptr<ZVBezierPath> strokedPath(const ZVBezierPath& path)
{
    const std::optional<platform::Path> outline = strokeOutline(path);
    // An empty path gives null here, where strokedBounds gives a zero rect; callers must check
    // before use.
    return outline ? ZVBezierPath::bezierPathWithCGPath(*outline) : nullptr;
}

// Sums the cross products of successive points, so the result is signed by direction: a 10 by 10
// square from the origin through (10, 0), (10, 10) and (0, 10) gives −100, and the reverse order
// gives 100. Subpaths that run opposite ways subtract from each other.
float area(const ZVBezierPath& path)
{
    float sum = 0;
    Point start, last;
    auto add = [&](Point p, Point q) { sum = float(sum + (p.y * q.x - p.x * q.y)); };
    Point points[3];
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAtIndex(i, points)) {
        case ZVMoveToBezierPathElement:
            start = last = points[0];
            break;
        case ZVLineToBezierPathElement:
            add(last, points[0]);
            last = points[0];
            break;
        case ZVCurveToBezierPathElement:
            // A curve counts as the three lines through its controls, so the area of a curved
            // outline is an approximation.
            add(last, points[0]);
            add(points[0], points[1]);
            add(points[1], points[2]);
            last = points[2];
            break;
        case ZVClosePathBezierPathElement:
            // Only a close adds the edge back to the start; a subpath left open lacks that term.
            // The current point then returns to the start, as further elements would begin there.
            add(last, start);
            last = start;
            break;
        }
    }
    return sum / 2;
}

void fitPathToRect(ZVBezierPath& path, const Rect& rect)
{
    const Rect bounds = path.bounds();
    // A path without width or height, such as a straight upright line, keeps its scale on that
    // axis and is only moved, since dividing by 0 would make its points useless.
    const double sx = bounds.size.width != 0 ? rect.size.width / bounds.size.width : 1;
    const double sy = bounds.size.height != 0 ? rect.size.height / bounds.size.height : 1;
    // The order matters: to the origin, then scaled, then to the target. With bounds at (10, 20)
    // of 50 by 40 and a rect at (5, 5) of 100 by 80, the point (35, 40) goes to (25, 20), (50, 40)
    // and (55, 45).
    ZVAffineTransform t = translation(-bounds.origin.x, -bounds.origin.y);
    t.appendTransform(scaling(sx, sy));
    t.appendTransform(translation(rect.origin.x, rect.origin.y));
    path.transformUsingAffineTransform(t);
}

void flipWithinRect(ZVBezierPath& path, const Rect& rect)
{
    ZVAffineTransform t = translation(-rect.origin.x, -rect.origin.y);
    t.appendTransform(scaling(1, -1));
    // Moving back by maxY and not by the origin undoes the negative sign of the mirrored y. In a
    // rect from y 10 to 30, a y of 12 goes to 2, −2 and then 28; x ends where it was.
    t.appendTransform(translation(rect.origin.x, rect.maxY()));
    path.transformUsingAffineTransform(t);
}

void flip(ZVBezierPath& path)
{
    // Mirrored within its own bounds, the path keeps its place.
    flipWithinRect(path, path.bounds());
}

bool isEqual(const ZVBezierPath& path, const ZVBezierPath* other, float tolerance)
{
    if (other == &path)
        return true;
    // The exact dynamic types must match, so a path of a derived class never equals one of the
    // base class, whichever side it is on.
    if (!other || typeid(*other) != typeid(path) || other->elementCount() != path.elementCount())
        return false;
    Point mine[3], theirs[3];
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        const ZVBezierPathElement type = path.elementAtIndex(i, mine);
        if (other->elementAtIndex(i, theirs) != type)
            return false;
        // Only points that belong to the element are compared: one for a move or a line, three for
        // a curve, none for a close, where the arrays may still hold the points of an earlier
        // element. Line attributes and the winding rule play no part.
        int compared = 0;
        if (type == ZVMoveToBezierPathElement || type == ZVLineToBezierPathElement)
            compared = 1;
        else if (type == ZVCurveToBezierPathElement)
            compared = 3;
        for (int k = 0; k < compared; ++k) {
            if (!ZVEqualPoints(mine[k], theirs[k], tolerance))
                return false;
        }
    }
    return true;
}

}  // namespace ZVGraphicsKit
