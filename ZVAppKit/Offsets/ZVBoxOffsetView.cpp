/*
 * Draws an x/y offset as a wire-frame solid: a dark box at the offset, a pale box at zero and
 * lines between their matching corners. The axes convert values to view positions, and painting
 * runs from back to front, so the order of the calls decides what covers what. A disabled view
 * stops after drawField.
 */
#include <ZVAppKit/Offsets/ZVBoxOffsetView.h>

#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

void ZVBoxOffsetView::drawRect(const Rect&)
{
    drawField();
    if (!isEnabled())
        return;
    // The boxes are half the view wide.
    const double side = std::trunc(bounds().size.width * 0.5);
    const Axis x = horizontalAxis(), y = verticalAxis();
    // Turns a centre into a square: with a side of 50, a centre of (60, 40) gives an origin of
    // (35, 15).
    const auto box = [side](Point centre) {
        return Rect(centre.x - side / 2, centre.y - side / 2, side, side);
    };
    const Rect offset = box(Point(x.positionOfValue(xOffsetValue()), y.positionOfValue(yOffsetValue())));
    const Rect zero = box(Point(x.positionOfValue(0), y.positionOfValue(0)));

    platform::setFillColor(Color::darkGrayColor());
    BezierPath::fillRect(offset);
    platform::setStrokeColor(Color::blackColor());
    BezierPath::strokeRect(offset);

    // With both offsets at 0 the boxes coincide and these four lines have no length.
    BezierPath edges;
    const auto join = [&edges](Point a, Point b) {
        edges.moveToPoint(a);
        edges.lineToPoint(b);
    };
    join(Point(offset.minX(), offset.minY()), Point(zero.minX(), zero.minY()));
    join(Point(offset.maxX(), offset.minY()), Point(zero.maxX(), zero.minY()));
    join(Point(offset.minX(), offset.maxY()), Point(zero.minX(), zero.maxY()));
    join(Point(offset.maxX(), offset.maxY()), Point(zero.maxX(), zero.maxY()));
    edges.stroke();

    // Painted last, at 80 percent opacity, so the dark box and the lines show faintly through. The
    // stroke colour is still the black set above.
    platform::setFillColor(Color::colorWithCalibratedWhite(1, 0.8));
    BezierPath::fillRect(zero);
    BezierPath::strokeRect(zero);
    ZVAppKit::bezierPathWithRoundedRect(bounds().insetBy(0.5, 0.5), 2).stroke();
}
