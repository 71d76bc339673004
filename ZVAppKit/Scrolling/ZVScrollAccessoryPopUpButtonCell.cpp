/*
 * Draws over the platform's finished pop-up cell, so the arrows and the edge line lie on top of
 * it.
 */
#include <ZVAppKit/Scrolling/ZVScrollAccessoryPopUpButtonCell.h>

#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>
#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

using platform::Point;

void ZVScrollAccessoryPopUpButtonCell::drawWithFrame(const platform::Rect& frame, QWidget* view)
{
    platform::PopUpButtonCell::drawWithFrame(frame, view);
    // The arrows are 4 wide and start 8 before the right end: in a frame from 0 to 100 they cover
    // 92 to 96.
    const double x0 = frame.minX() + frame.size.width - 8;
    const double y0 = (frame.minY() + frame.size.height - 10) * 0.5;
    // Both triangles are subpaths of one path, so a single fill paints them; each is 4 high with a
    // gap of 2 between their bases.
    platform::BezierPath arrows;
    arrows.moveToPoint(Point(x0 + 2, y0 + 10));
    arrows.lineToPoint(Point(x0 + 4, y0 + 6));
    arrows.lineToPoint(Point(x0, y0 + 6));
    arrows.closePath();
    arrows.moveToPoint(Point(x0 + 2, y0));
    arrows.lineToPoint(Point(x0, y0 + 4));
    arrows.lineToPoint(Point(x0 + 4, y0 + 4));
    arrows.closePath();
    platform::setFillColor(platform::Color::blackColor());
    arrows.fill();
    platform::setColor(ZVAppTheme::sharedAppTheme()->colorForKey(ZVAppThemeEdgeColor));
    // One unit in from the right side, so the line falls inside the frame.
    const double edge = frame.minX() + frame.size.width - 1;
    ZVAppKit::strokeSharpLineFromPoint(Point(edge, frame.minY()), Point(edge, frame.minY() + frame.size.height));
}
