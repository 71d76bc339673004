/*
 * Fills just the rectangle being redrawn, asking the theme for its edge colour at each draw.
 */
#include <ZVAppKit/Scrolling/ZVEdgingView.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

void ZVEdgingView::drawRect(const platform::Rect& rect)
{
    platform::setColor(ZVAppTheme::sharedAppTheme()->colorForKey(ZVAppThemeEdgeColor));
    platform::BezierPath::fillRect(rect);
}
