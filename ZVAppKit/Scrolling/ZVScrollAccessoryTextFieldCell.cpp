/*
 * Replaces the platform's cell drawing altogether: drawWithFrame strokes the edge line, then has
 * drawInteriorWithFrame put the title into the shifted rectangle.
 */
#include <ZVAppKit/Scrolling/ZVScrollAccessoryTextFieldCell.h>

#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>
#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <Platform/Text/StringDrawing.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

using platform::Point;
using platform::Rect;

Rect ZVScrollAccessoryTextFieldCell::titleRectForBounds(const Rect& bounds) const
{
    // Only the origin moves; the size stays, so the rectangle ends 2 further along on both axes.
    return platform::TextFieldCell::titleRectForBounds(bounds).offsetBy(2, 2);
}

void ZVScrollAccessoryTextFieldCell::drawInteriorWithFrame(const Rect& frame, QWidget*)
{
    // During editing the title is left out, while the edge line is still drawn.
    if (!isBeingEdited())
        platform::drawInRect(attributedTitle(), titleRectForBounds(frame));
}

void ZVScrollAccessoryTextFieldCell::drawWithFrame(const Rect& frame, QWidget* view)
{
    platform::setColor(ZVAppTheme::sharedAppTheme()->colorForKey(ZVAppThemeEdgeColor));
    const double edge = frame.minX() + frame.size.width - 1;
    ZVAppKit::strokeSharpLineFromPoint(Point(edge, frame.minY()), Point(edge, frame.minY() + frame.size.height));
    drawInteriorWithFrame(frame, view);
}
