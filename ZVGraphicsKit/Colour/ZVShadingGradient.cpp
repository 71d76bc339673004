/*
 * Turns a sorted list of colour stops into gradients and paints them into the current graphics
 * context. The geometry methods work out an axis or a pair of circles and attach what stops()
 * derives from the elements. Path drawing runs in two nested steps: drawThroughPath clips to the
 * path, then fillRect or radialFillRect clips to the bounds through drawClipped, so paint lands
 * only where both clips overlap. Nothing is cached here, and each draw rebuilds its gradient from
 * m_elements.
 */
#include <ZVGraphicsKit/Colour/ZVShadingGradient.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVPlatformPath.h>

#include <Platform/Graphics/GraphicsContext.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::Point;
using platform::Rect;

namespace {

// Saves the state, clips to the path and draws over the bounds.
template <class Draw>
void drawThroughPath(const platform::Path* path, platform::FillRule rule, const Rect& bounds, Draw draw)
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
        return;
    // The clip set below can only be narrowed, so restoring the saved state is what lifts it
    // again. The draw callback must leave its own saves and restores balanced.
    context->saveGState();
    if (path)
        context->clipToPath(*path, rule);
    draw(bounds);
    context->restoreGState();
}

}  // namespace

// The binary search needs the list already sorted, and inserting at its result keeps it so.
// colorAt() and stops() both rely on that order. Positions are stored as given, even outside 0 to
// 1.
void ZVShadingGradient::addElement(const ZVShadingGradientElement& element)
{
    auto at = std::upper_bound(m_elements.begin(), m_elements.end(), element.position,
                               [](float p, const ZVShadingGradientElement& e) { return p < e.position; });
    m_elements.insert(at, element);
}

platform::RGBAColor ZVShadingGradient::colorAt(double t) const
{
    auto colorOf = [](const ZVShadingGradientElement& e) { return platform::RGBAColor(e.red, e.green, e.blue, e.alpha); };
    if (m_elements.empty())
        return platform::RGBAColor::white();
    // Stops at the last element lying strictly before t, or at the first element if there is none.
    // With positions 0, 0.5, 0.5 and 1, t = 0.5 stays at index 0 and takes the colour of the first
    // 0.5 element, while t = 0.6 moves on to index 2, which makes a hard colour edge.
    std::size_t current = 0;
    while (current + 1 < m_elements.size() && t > m_elements[current + 1].position)
        ++current;
    const ZVShadingGradientElement& a = m_elements[current];
    if (t <= a.position || current + 1 == m_elements.size())
        return colorOf(a);
    const ZVShadingGradientElement& b = m_elements[current + 1];
    if (t == b.position)
        return colorOf(b);
    // Here t lies strictly between the two positions, so the divisor cannot be zero even when
    // elements share a position. For stops at 0.2 and 0.6, t = 0.3 gives f = 0.25, a quarter of
    // the way from a to b.
    const double f = (t - a.position) / (double(b.position) - a.position);
    return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f,
            a.alpha + (b.alpha - a.alpha) * f};
}

std::vector<platform::Gradient::ColorStop> ZVShadingGradient::stops() const
{
    // The drawing context takes stops from 0 to 1 and shows nothing of an unextended
    // shading outside its first and last stop; the colours at the ends come from the
    // evaluation, so that stops inside or beyond the ends show as the system shows them.
    std::vector<platform::Gradient::ColorStop> result;
    if (m_elements.empty())
        return result;
    for (const ZVShadingGradientElement& e : m_elements)
        if (e.position >= 0 && e.position <= 1)
            result.push_back({double(e.position), platform::RGBAColor(e.red, e.green, e.blue, e.alpha)});
    // With every element outside the range, say at -1 and 2, the list is still empty here and gets
    // the colour a third of the way along at offset 0. This step must come first, because it
    // guarantees an element for the back() call below.
    if (result.empty() || result.front().offset > 0)
        result.insert(result.begin(), {0, colorAt(0)});
    if (result.back().offset < 1)
        result.push_back({1, colorAt(1)});
    return result;
}

platform::Gradient ZVShadingGradient::axialShading(const Rect& rect, float angle) const
{
    Point start, end;
    // The two common angles take their ends straight from the edges, free of trigonometric
    // rounding. An axis along one edge is enough, since an axial gradient does not vary across its
    // axis.
    if (angle == 0) {
        start = Point(rect.minX(), rect.minY());
        end = Point(rect.maxX(), rect.minY());
    } else if (angle == 90) {
        start = Point(rect.minX(), rect.minY());
        end = Point(rect.minX(), rect.maxY());
    } else {
        // In single precision, as the system has always computed it: the extent of the
        // rectangle along the direction of the angle.
        const float a = angle * std::numbers::pi_v<float> / 180.0f;
        const float w = float(rect.width()), h = float(rect.height());
        float length;
        // Both branches equal w * |cos a| + h * |sin a|. Choosing by the tangent keeps the cosine
        // being divided by at about 0.7 or more, so steep angles do not divide by nearly zero.
        if (std::fabs(std::tan(a)) <= 1.0f) {
            length = w / std::fabs(std::cos(a)) + (h - w * std::fabs(std::tan(a))) * std::fabs(std::sin(a));
        } else {
            const float b = a - std::numbers::pi_v<float> / 2.0f;
            length = h / std::fabs(std::cos(b)) + (w - h * std::fabs(std::tan(b))) * std::fabs(std::sin(b));
        }
        // Half the extent goes to each side of the centre, so the first and last stops fall on
        // opposite corners. A 100 by 50 rectangle at 45 degrees has a length of about 106.07,
        // which puts the ends 37.5 from the centre in both x and y.
        const double dx = double(std::cos(a)) * length / 2, dy = double(std::sin(a)) * length / 2;
        const Point centre(rect.midX(), rect.midY());
        start = Point(centre.x - dx, centre.y - dy);
        end = Point(centre.x + dx, centre.y + dy);
    }
    return platform::Gradient::axial(start, end, stops(), false, false);
}

platform::Gradient ZVShadingGradient::radialShading(const Rect& rect, Point relativeCenter) const
{
    // A relative centre of (0, 0) is the middle and (1, 1) the corner at maxX, maxY. For a 200 by
    // 100 rectangle, (0.5, -1) moves the centre by 50 in x and -50 in y.
    const Point centre(rect.midX() + rect.width() * 0.5 * relativeCenter.x,
                       rect.midY() + rect.height() * 0.5 * relativeCenter.y);
    const float radius = float(std::max(rect.width(), rect.height()) * 0.5);
    // The outer circle need not reach the corners: with a 200 by 100 rectangle the radius is 100
    // but a corner lies about 112 from the middle. Extending the end fills that remainder with the
    // last colour.
    return platform::Gradient::radial(centre, -1, centre, radius, stops(), true, true);
}

void ZVShadingGradient::drawClipped(const Rect& rect, const platform::Gradient& shading) const
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
        return;
    context->saveGState();
    context->clipToRect(rect);
    context->drawGradient(shading);
    context->restoreGState();
}

void ZVShadingGradient::fillRect(const Rect& rect, float angle) const
{
    drawClipped(rect, axialShading(rect, angle));
}

void ZVShadingGradient::radialFillRect(const Rect& rect, Point relativeCenter) const
{
    drawClipped(rect, radialShading(rect, relativeCenter));
}

void ZVShadingGradient::drawInPath(const platform::Path& path, platform::FillRule rule, const Rect& bounds,
                                   float angle) const
{
    // The gradient is laid out over the bounds, not the path's own shape, so bounds other than the
    // path's shift the colours and also cut the drawing.
    drawThroughPath(&path, rule, bounds, [&](const Rect& r) { fillRect(r, angle); });
}

void ZVShadingGradient::drawInPath(const platform::Path& path, platform::FillRule rule, const Rect& bounds,
                                   Point relativeCenterPosition) const
{
    drawThroughPath(&path, rule, bounds, [&](const Rect& r) { radialFillRect(r, relativeCenterPosition); });
}

void ZVShadingGradient::drawInBezierPath(const ZVBezierPath* path, float angle) const
{
    // Without a path there is no path clip, and the zero rectangle becomes both the gradient's
    // extent and the clip.
    if (!path)
        return drawThroughPath(nullptr, platform::FillRule::NonZero, Rect(), [&](const Rect& r) { fillRect(r, angle); });
    drawInPath(ZVPlatformPathOfBezierPath(*path), ZVFillRuleOfBezierPath(*path), path->bounds(), angle);
}

void ZVShadingGradient::drawInBezierPath(const ZVBezierPath* path, Point relativeCenterPosition) const
{
    if (!path)
        return drawThroughPath(nullptr, platform::FillRule::NonZero, Rect(),
                               [&](const Rect& r) { radialFillRect(r, relativeCenterPosition); });
    drawInPath(ZVPlatformPathOfBezierPath(*path), ZVFillRuleOfBezierPath(*path), path->bounds(), relativeCenterPosition);
}

void ZVShadingGradient::drawInNSBezierPath(const QPainterPath& path, float angle) const
{
    // The converted path is a temporary that lives until this call returns, so the raw pointer
    // must not be kept beyond it.
    drawInBezierPath(ZVBezierPathOfNSBezierPath(path).get(), angle);
}

void ZVShadingGradient::drawInNSBezierPath(const QPainterPath& path, Point relativeCenterPosition) const
{
    drawInBezierPath(ZVBezierPathOfNSBezierPath(path).get(), relativeCenterPosition);
}
