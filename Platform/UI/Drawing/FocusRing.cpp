/*
 * Strokes a translucent blue rounded outline inside a rectangle.
 */
#include <Platform/UI/Drawing/FocusRing.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

namespace platform {

void drawFocusRingAroundRect(const Rect& rect)
{
    // A stroke is centred on its path: an inset of half the width 3 keeps the outer edge on rect.
    const Rect r = rect.insetBy(1.5, 1.5);
    if (r.isNull())
        return;
    BezierPath ring = BezierPath::bezierPathWithRoundedRect(r, 3, 3);
    ring.setLineWidth(3);
    setStrokeColor(Color::colorWithCalibratedRed(0.23, 0.51, 0.93, 0.6));
    ring.stroke();
}

}  // namespace platform
