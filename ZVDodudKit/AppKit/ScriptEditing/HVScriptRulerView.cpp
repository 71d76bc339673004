/*
 * Paints the ruler's background in the theme's colour and then lets ZVRulerView draw on it. The
 * fill comes first, as it would otherwise cover what the base draws.
 */
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptRulerView.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

HVScriptRulerView::HVScriptRulerView(platform::ScrollView* scrollView, platform::RulerOrientation orientation)
    : ZVRulerView(scrollView, orientation)
{
}

void HVScriptRulerView::drawRect(const platform::Rect& dirtyRect)
{
    platform::setColor(ZVAppTheme::sharedAppTheme()->colorForKey(ZVRulerViewBackgroundColor));
    platform::BezierPath::fillRect(dirtyRect);
    ZVRulerView::drawRect(dirtyRect);
}
