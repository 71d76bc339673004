/*
 * Draws a colour well with a tinted, shaded bezel around its colour and opens the shared preset
 * palette at a click. The drawing picks one of two gradients by whether the window is main; both
 * are cached until a resize drops them. Geometry and frames come from the bezel helpers.
 */
#include <ZVAppKit/Colors/ZVColorWell.h>

#include <ZVAppKit/Cells/TintedArea.h>
#include <ZVAppKit/Colors/ZVColorPaletteController.h>
#include <ZVAppKit/Colors/detail/WellBezel.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Windows/ColorPanel.h>

using platform::Color;
using platform::Rect;

ZVColorWell::ZVColorWell(QWidget* parent) : platform::ColorWell(parent) {}

ZVColorWell::~ZVColorWell() = default;

Color ZVColorWell::bgcolor() const
{
    return ZVAppKit::tintOfAncestors(this, Color::blackColor());
}

const std::shared_ptr<ZVGradient>& ZVColorWell::bevelShadingLight()
{
    if (!_shadingLight)
        _shadingLight = ZVAppKit::detail::makeWellShadingLight();
    return _shadingLight;
}

const std::shared_ptr<ZVGradient>& ZVColorWell::bevelShadingDark()
{
    if (!_shadingDark)
        _shadingDark = ZVAppKit::detail::makeWellShadingDark();
    return _shadingDark;
}

void ZVColorWell::resizeEvent(QResizeEvent* event)
{
    // Both are dropped, but the next drawing makes only the one it needs.
    _shadingLight.reset();
    _shadingDark.reset();
    platform::ColorWell::resizeEvent(event);
}

void ZVColorWell::drawRect(const Rect&)
{
    const bool main = ZVAppKit::detail::wellWindowIsMain(*this);
    const Rect outer = ZVAppKit::detail::wellOuterRect(bounds());
    platform::setFillColor(bgcolor());
    platform::BezierPath::fillRect(outer);
    (main ? bevelShadingDark() : bevelShadingLight())->fillPath(*ZVBezierPath::bezierPathWithRect(outer));
    platform::setFillColor(color());
    platform::BezierPath::fillRect(ZVAppKit::detail::wellInnerRect(bounds()));
    // Comes last, because the veil of a disabled well has to cover the colour too.
    ZVAppKit::detail::drawWellFrames(bounds(), isEnabled(), main);
}

void ZVColorWell::mouseDown(const platform::Event&)
{
    if (!isEnabled())
        return;
    // Whether the panel exists is asked first, so that a click does not create it just to find it
    // hidden.
    if (platform::ColorPanel::sharedColorPanelExists() && platform::ColorPanel::sharedColorPanel().isVisible())
        activate(true);
    ZVColorPaletteController::sharedColorPaletteForColorWell(this).showColorPalette();
}
