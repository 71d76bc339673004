/*
 * Moves the picture left and draws an arrow placed from that same moved rectangle, so a change of
 * the offset carries the arrow along.
 */
#include <ZVAppKit/Toolbar/ZVToolbarMenuButtonCell.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

using platform::Point;
using platform::Rect;

Rect ZVToolbarMenuButtonCell::imageRectForBounds(const Rect& bounds) const
{
    return platform::PopUpButtonCell::imageRectForBounds(bounds).offsetBy(-5, 0);
}

void ZVToolbarMenuButtonCell::drawImageWithFrame(const Rect& frame, QWidget* view)
{
    platform::PopUpButtonCell::drawImageWithFrame(frame, view);
    const Rect r = imageRectForBounds(frame);
    platform::BezierPath arrow;
    // With a picture rectangle of 32 × 32 at the origin the corners are (31, 17), (37, 17) and
    // (34, 21): 6 wide and 4 high.
    arrow.moveToPoint(Point(r.minX() + r.width() - 1, r.minY() + r.height() - 15));
    arrow.lineToPoint(Point(r.minX() + r.width() + 5, r.minY() + r.height() - 15));
    arrow.lineToPoint(Point(r.minX() + r.width() + 2, r.minY() + r.height() - 11));
    arrow.closePath();
    platform::setFillColor(platform::Color::colorWithDeviceWhite(1.0, 1.0));
    arrow.fill();
}
