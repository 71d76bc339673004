/*
 * Maps a pair of floats to a point in a small field and back, and lets a drag move that point.
 * Axis holds the conversion in both directions, so drawRect and processEvent agree on where a
 * value lies; an axis is built from the current bounds and view size whenever one is needed.
 * mouseDown starts a drag session whose callbacks feed processEvent, which stores each value,
 * pushes it to the bound object and finally requests a redraw.
 */
#include <ZVAppKit/Offsets/ZVXYOffsetView.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Additions/NSObject+AppKitAdditions.h>
#include <ZVAppKit/Additions/NSView+ZVAdditions.h>
#include <ZVAppKit/Cells/TintedArea.h>
#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/KeyValueCoding.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <QPainterPath>

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Value;

ZVXYOffsetView::ZVXYOffsetView(QWidget* parent) : ZVBindableView(parent) {}

const QStringList& ZVXYOffsetView::exposedBindingNames()
{
    static const QStringList names{
        QStringLiteral("xOffsetValue"),        QStringLiteral("yOffsetValue"),
        QStringLiteral("xOffsetMinimumValue"), QStringLiteral("yOffsetMinimumValue"),
        QStringLiteral("xOffsetMaximumValue"), QStringLiteral("yOffsetMaximumValue"),
        QStringLiteral("enabled"),
    };
    return names;
}

Value ZVXYOffsetView::valueForKey(QStringView key) const
{
    if (key == u"xOffsetValue")
        return Value(_xOffsetValue);
    if (key == u"yOffsetValue")
        return Value(_yOffsetValue);
    if (key == u"xOffsetMinimumValue")
        return Value(_xOffsetMinimumValue);
    if (key == u"yOffsetMinimumValue")
        return Value(_yOffsetMinimumValue);
    if (key == u"xOffsetMaximumValue")
        return Value(_xOffsetMaximumValue);
    if (key == u"yOffsetMaximumValue")
        return Value(_yOffsetMaximumValue);
    // Both names are needed: the binding is called "enabled", while setIsEnabled announces
    // "isEnabled".
    if (key == u"isEnabled" || key == u"enabled")
        return Value(_isEnabled);
    // The lookup ends here without asking a superclass, so a key not listed above throws.
    throw platform::UndefinedKeyError(QStringLiteral("ZVXYOffsetView"), key);
}

void ZVXYOffsetView::setValueForKey(const Value& value, QStringView key)
{
    // The key is not looked at before this return, so a nil value under an unknown key does not
    // throw.
    if (value.isNil() || value.isNull())
        return;
    if (key == u"xOffsetValue")
        setXOffsetValue(value.toFloat());
    else if (key == u"yOffsetValue")
        setYOffsetValue(value.toFloat());
    else if (key == u"xOffsetMinimumValue")
        setXOffsetMinimumValue(value.toFloat());
    else if (key == u"yOffsetMinimumValue")
        setYOffsetMinimumValue(value.toFloat());
    else if (key == u"xOffsetMaximumValue")
        setXOffsetMaximumValue(value.toFloat());
    else if (key == u"yOffsetMaximumValue")
        setYOffsetMaximumValue(value.toFloat());
    else if (key == u"isEnabled" || key == u"enabled")
        setIsEnabled(value.toBool());
    else
        throw platform::UndefinedKeyError(QStringLiteral("ZVXYOffsetView"), key);
    if (exposedBindings().contains(key.toString()))
        setNeedsDisplay();
}

void ZVXYOffsetView::setFloat(float& field, float value, QStringView key)
{
    // The assignment is passed as a callback so that changeValueForKey can announce it under the
    // key; the six float setters differ only in the field and key they give.
    changeValueForKey(key, [&] { field = value; });
}

void ZVXYOffsetView::setXOffsetValue(float value) { setFloat(_xOffsetValue, value, u"xOffsetValue"); }
void ZVXYOffsetView::setYOffsetValue(float value) { setFloat(_yOffsetValue, value, u"yOffsetValue"); }
void ZVXYOffsetView::setXOffsetMinimumValue(float value) { setFloat(_xOffsetMinimumValue, value, u"xOffsetMinimumValue"); }
void ZVXYOffsetView::setYOffsetMinimumValue(float value) { setFloat(_yOffsetMinimumValue, value, u"yOffsetMinimumValue"); }
void ZVXYOffsetView::setXOffsetMaximumValue(float value) { setFloat(_xOffsetMaximumValue, value, u"xOffsetMaximumValue"); }
void ZVXYOffsetView::setYOffsetMaximumValue(float value) { setFloat(_yOffsetMaximumValue, value, u"yOffsetMaximumValue"); }

void ZVXYOffsetView::setIsEnabled(bool flag)
{
    changeValueForKey(u"isEnabled", [&] { _isEnabled = flag; });
}

Color ZVXYOffsetView::color() const
{
    return ZVAppKit::tintOfAncestors(this, Color::lightGrayColor());
}

const std::shared_ptr<ZVGradient>& ZVXYOffsetView::bezelGradient()
{
    // Built on first use and shared, so changing the gradient through the returned pointer would
    // change the bezel of every view of the class.
    static const std::shared_ptr<ZVGradient> gradient = [] {
        auto g = ZVGradient::gradientWithStartingColor(Color::colorWithCalibratedWhite(0, 0.2),
                                                       Color::colorWithCalibratedWhite(1, 0));
        g->setAngle(90);
        return g;
    }();
    return gradient;
}

// ---- Geometry

float ZVXYOffsetView::Axis::scale() const
{
    // Equal bounds have no extent to divide by: the scale would be infinite and the
    // drawn positions NaN.
    const float span = maximum - minimum;
    // Bounds that are NaN, or so far apart that the difference overflows, are treated like equal
    // bounds.
    if (span == 0 || !std::isfinite(span))
        return 0;
    const float s = extent / span;
    // A tiny span can overflow the division: 36 / 1e-40 is beyond the range of a float, and the
    // axis then counts as having no extent.
    return std::isfinite(s) ? s : 0;
}

float ZVXYOffsetView::Axis::positionOfValue(float value) const
{
    const float s = scale();
    // The scale is also 0 when the field itself has no size along the axis, not just when the
    // bounds are equal.
    if (s == 0)
        return 2 + extent / 2;
    // With bounds -20 to 20 in a view 44 points wide, the extent is 40 and the scale 1, so 0 lies
    // at 22 and 5 at 27. Nothing is clamped: a value outside the bounds lies outside the field.
    return 2 + (value - minimum) * s;
}

float ZVXYOffsetView::Axis::valueAtPosition(float position) const
{
    const float s = scale();
    // Returning here also keeps the division below from dividing by zero.
    if (s == 0)
        return minimum;
    const float value = minimum + (position - 2) / s;
    // The pointer may leave the field during a drag. In the 44-point view above, position 50 gives
    // -20 + 48 = 28, which is clamped to 20.
    return std::min(maximum, std::max(minimum, value));
}

Rect ZVXYOffsetView::valueRect() const
{
    // This inset is the same 2 that positionOfValue adds and valueAtPosition subtracts; the three
    // have to change together.
    return bounds().insetBy(2, 2);
}

ZVXYOffsetView::Axis ZVXYOffsetView::horizontalAxis() const
{
    return {_xOffsetMinimumValue, _xOffsetMaximumValue, float(valueRect().size.width)};
}

ZVXYOffsetView::Axis ZVXYOffsetView::verticalAxis() const
{
    return {_yOffsetMinimumValue, _yOffsetMaximumValue, float(valueRect().size.height)};
}

// ---- Drawing

void ZVXYOffsetView::drawField() const
{
    // The same shape is stroked at the end of drawRect, so the fill and the outline share one
    // edge.
    const platform::BezierPath field = ZVAppKit::bezierPathWithRoundedRect(bounds().insetBy(0.5, 0.5), 2);
    platform::setFillColor(color());
    field.fill();
    // The gradient is mostly transparent and shades the tint beneath it, so it has to come after
    // the fill.
    bezelGradient()->fillNSBezierPath(field.toQPainterPath());
}

namespace {

void strokeCross(Point centre, const Color& color)
{
    platform::BezierPath cross;
    cross.setLineWidth(2);
    cross.moveToPoint(Point(centre.x - 4, centre.y));
    cross.lineToPoint(Point(centre.x + 4, centre.y));
    // The move starts a second subpath; without it a line would join the end of the horizontal bar
    // to the vertical one.
    cross.moveToPoint(Point(centre.x, centre.y - 4));
    cross.lineToPoint(Point(centre.x, centre.y + 4));
    platform::setStrokeColor(color);
    cross.stroke();
}

}  // namespace

void ZVXYOffsetView::drawRect(const Rect&)
{
    drawField();
    if (!_isEnabled)
        return;
    const Axis x = horizontalAxis(), y = verticalAxis();
    strokeCross(Point(x.positionOfValue(_xOffsetValue), y.positionOfValue(_yOffsetValue)), Color::blackColor());
    // Drawn second, so at an offset of (0, 0) the white cross covers the black one. If the bounds
    // leave out 0, this cross lies outside the field.
    strokeCross(Point(x.positionOfValue(0), y.positionOfValue(0)), Color::whiteColor());
    // The outline comes last because a cross can reach the edge: at a bound its centre is 2 points
    // inside the view, while its arms are 4 points long.
    platform::setStrokeColor(Color::blackColor());
    ZVAppKit::bezierPathWithRoundedRect(bounds().insetBy(0.5, 0.5), 2).stroke();
}

// ---- Mouse

void ZVXYOffsetView::mouseDown(const platform::Event& event)
{
    if (!_isEnabled)
        return;
    // No value is set here, because the press itself arrives at processEvent through
    // dragSessionBegan.
    beginDragSession(std::make_shared<platform::DragSession>(*this, ZVAppKit::undoManagerForView(*this)), event);
}

void ZVXYOffsetView::processEvent(const platform::Event& event)
{
    const Point p = ZVAppKit::locationInView(event, *this);
    setXOffsetValue(horizontalAxis().valueAtPosition(float(p.x)));
    // This call receives the view and the key but not the value, so the value has to be stored
    // first.
    ZVAppKit::notifyBoundObjectForKey(*this, QStringLiteral("xOffsetValue"));
    setYOffsetValue(verticalAxis().valueAtPosition(float(p.y)));
    ZVAppKit::notifyBoundObjectForKey(*this, QStringLiteral("yOffsetValue"));
    // The setters do not redraw, so this one request covers both values.
    setNeedsDisplay();
}
