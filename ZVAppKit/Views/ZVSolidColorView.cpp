/*
 * Fills whatever rectangle it is asked to draw with one stored colour; setting a colour requests a
 * redraw even when it equals the old one.
 */
#include <ZVAppKit/Views/ZVSolidColorView.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

ZVSolidColorView::ZVSolidColorView(QWidget* parent) : platform::View(parent), _color(platform::Color::redColor()) {}

void ZVSolidColorView::setColor(const platform::Color& color)
{
    _color = color;
    setNeedsDisplay();
}

void ZVSolidColorView::drawRect(const platform::Rect& rect)
{
    platform::setFillColor(_color);
    platform::BezierPath::fillRect(rect);
}
