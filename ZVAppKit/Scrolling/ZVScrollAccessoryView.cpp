/*
 * Paints the whole bounds at each draw, whatever part was asked for, choosing the shading angle
 * and the side of the line by the strip's shape.
 */
#include <ZVAppKit/Scrolling/ZVScrollAccessoryView.h>

#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>
#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/UI/Drawing/ColorDrawing.h>

using platform::Point;

void ZVScrollAccessoryView::drawRect(const platform::Rect&)
{
    ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    const platform::Rect b = bounds();
    platform::setColor(theme->colorForKey(ZVAppThemeEdgeColor));
    auto gradient = theme->gradientForKey(ZVAppThemeScrollAccessoryGradient).objectAs<ZVGradient>();
    // A square strip counts as tall.
    const bool wide = b.size.width > b.size.height;
    // With no gradient in the theme, only the edge line is drawn.
    if (gradient)
        gradient->fillRect(b, wide ? 90 : 0);
    if (wide)
        ZVAppKit::strokeSharpLineFromPoint(Point(b.minX(), b.maxY() - 1), Point(b.maxX(), b.maxY() - 1));
    else
        ZVAppKit::strokeSharpLineFromPoint(Point(b.minX(), b.minY()), Point(b.minX(), b.maxY()));
}
