/*
 * Builds a closed rectangle outline whose corners are each a quarter arc or a sharp point, as the
 * bits in corners select. One loop walks a table of corners around the rectangle, and the straight
 * sides come from joining each corner to the one before.
 */
#include <ZVAppKit/Paths/NSBezierPath+RoundedRectangle.h>

#include <ZVGraphicsKit/Paths/ZVPathArcs.h>

#include <algorithm>
#include <cmath>

using platform::Point;

namespace ZVAppKit {

platform::BezierPath bezierPathWithRoundedRectCornerRadius(const platform::Rect& rect, float cornerRadius, int corners)
{
    const double w = rect.size.width, h = rect.size.height;
    // Capped at half the shorter side so that neighbouring arcs cannot overlap: a 100 by 30
    // rectangle with radius 20 gets 15.
    const double r = std::min(std::min(w, h) / 2, double(cornerRadius));
    const double minX = rect.origin.x, minY = rect.origin.y, maxX = minX + w, maxY = minY + h;
    const double innerMinX = minX + r, innerMinY = minY + r, innerMaxX = minX + w - r, innerMaxY = minY + h - r;
    struct Corner {
        int bit;
        Point center;
        double startDegrees;
        Point square;
    };
    // Order and start angles depend on each other. The first arc runs from 180 degrees at (minX,
    // innerMinY) to 270 at (innerMinX, minY), where the side towards the next corner begins.
    const Corner order[] = {
        {ZVRoundedCornerMinXMinY, Point(innerMinX, innerMinY), 180, Point(minX, minY)},
        {ZVRoundedCornerMaxXMinY, Point(innerMaxX, innerMinY), 270, Point(maxX, minY)},
        {ZVRoundedCornerMaxXMaxY, Point(innerMaxX, innerMaxY), 0, Point(maxX, maxY)},
        {ZVRoundedCornerMinXMaxY, Point(innerMinX, innerMaxY), 90, Point(minX, maxY)},
    };
    platform::Path outline;
    for (const Corner& corner : order) {
        if (corners & corner.bit) {
            // The arc joins what came before with a line (or begins the outline).
            ZVPathAddArc(outline, corner.center, r, corner.startDegrees * M_PI / 180,
                         (corner.startDegrees + 90) * M_PI / 180, false);
        } else if (outline.currentPoint()) {
            outline.lineTo(corner.square);
        } else {
            // Reached when the first corner is square, as there is no current point yet to draw a
            // line from.
            outline.moveTo(corner.square);
        }
    }
    // Closing also draws the last side, back to the first corner.
    outline.closeSubpath();
    return platform::BezierPath::bezierPathWithPath(outline);
}

platform::BezierPath bezierPathWithRoundedRectCornerRadius(const platform::Rect& rect, float cornerRadius)
{
    return bezierPathWithRoundedRectCornerRadius(rect, cornerRadius, ZVRoundedCornerAll);
}

}  // namespace ZVAppKit
