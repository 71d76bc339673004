/*
 * Paints the corner view by filling the dirty area first and then stroking three edges over it,
 * two in the ruler foreground colour and the one at maxY in the theme's edge colour.
 */
#include <ZVAppKit/Rulers/ZVRulerOriginView.h>

#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>
#include <ZVAppKit/Rulers/ZVRulerView.h>
#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

using platform::Point;

void ZVRulerOriginView::drawRect(const platform::Rect& rect)
{
    // The ruler colours are put into the theme there, and this view may draw before any ruler has
    // been constructed.
    ZVRulerView::initialize();
    ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    const platform::Rect b = bounds();
    platform::setColor(theme->colorForKey(ZVRulerViewBackgroundColor));
    platform::BezierPath::fillRect(rect);
    platform::setColor(theme->colorForKey(ZVRulerViewForegroundColor));
    // The inset of 1 keeps the line inside the view: with maxX 16 it is stroked at 15.5.
    ZVAppKit::strokeSharpLineFromPoint(Point(b.maxX() - 1, b.minY()), Point(b.maxX() - 1, b.maxY()));
    ZVAppKit::strokeSharpLineFromPoint(Point(b.minX(), b.minY()), Point(b.maxX(), b.minY()));
    platform::setColor(theme->colorForKey(ZVAppThemeEdgeColor));
    ZVAppKit::strokeSharpLineFromPoint(Point(b.minX(), b.maxY() - 1), Point(b.maxX(), b.maxY() - 1));
}
