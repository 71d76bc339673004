/*
 * Paints buttons and check boxes as translucent layers over the tint of their surroundings. The
 * tint is looked up at each draw, so a cell follows its area without being told of changes. The
 * shadings hold only white and black with alpha, which lets one set serve cells of any tint. A
 * bezel is built up in order: tint, shading, pressed and on overlays, outline, disabled veil.
 */
#include <ZVAppKit/Cells/ZVGradientButtonCell.h>

#include <ZVAppKit/Cells/TintedArea.h>
#include <ZVAppKit/Cells/detail/GradientFill.h>
#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>

#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

#include <algorithm>

using platform::Color;
using platform::Point;
using platform::Rect;
using ZVAppKit::detail::fillPath;

void ZVGradientButtonCell::setHorizontalGradient(bool flag)
{
    if (flag != _horizontalGradient)
        _horizontalGradient = flag;
}

Color ZVGradientButtonCell::color() const
{
    return ZVAppKit::tintOfAncestors(controlView());
}

ZVGradient& ZVGradientButtonCell::checkGradient()
{
    static const auto gradient = ZVAppKit::detail::makeShading({{true, 0.2, 0}, {false, 0.1, 0.5}, {false, 0.2, 1.0}});
    return *gradient;
}

ZVGradient& ZVGradientButtonCell::bezelGradient()
{
    // A faint white edge is gone a tenth of the way along, then black grows to 0.4 at the far end.
    static const auto gradient = ZVAppKit::detail::makeShading({{true, 0.1, 0}, {false, 0, 0.1}, {false, 0.4, 1.0}});
    return *gradient;
}

ZVGradient& ZVGradientButtonCell::horizontalBezelGradient()
{
    // White fades from 0.3 to nothing just before the middle, and black grows from nothing to 0.3
    // after it. The two clear stops at 0.49 and 0.5 change the colour where the change can't be
    // seen.
    static const auto gradient =
        ZVAppKit::detail::makeShading({{true, 0.3, 0}, {true, 0, 0.49}, {false, 0, 0.5}, {false, 0.3, 1.0}});
    return *gradient;
}

bool ZVGradientButtonCell::isToggle() const
{
    return !cellAttribute(platform::PushInCell) && cellAttribute(platform::CellChangesContents);
}

bool ZVGradientButtonCell::isPushButton() const
{
    return cellAttribute(platform::PushInCell);
}

double ZVGradientButtonCell::bezelCornerRadiusForFrame(const Rect& frame) const
{
    // With a rounded style, a frame 22 high gives 11 and one 60 high is capped at 20.
    return bezelStyle() == platform::TexturedSquareBezelStyle ? 3.0 : std::min(20.0, frame.size.height * 0.5);
}

void ZVGradientButtonCell::drawBezelWithFrame(const Rect& frame, QWidget*)
{
    // The half-point inset keeps a 1-point outline within the frame.
    const Rect r = frame.insetBy(0.5, 0.5);
    if (r.isNull())
        return;
    const platform::BezierPath shape =
        ZVAppKit::bezierPathWithRoundedRect(r, float(bezelCornerRadiusForFrame(frame)));
    // A button that is on looks different only if its attributes ask for a change of grey.
    const bool on = state() == platform::ControlState::On && cellAttribute(platform::ChangeGrayCell);
    ZVGradient& shading = _horizontalGradient ? horizontalBezelGradient() : bezelGradient();
    const float angle = _horizontalGradient ? 0 : 90;

    fillPath(shape, color());
    fillPath(shading, shape, angle);
    if (isHighlighted())
        fillPath(shape, Color::colorWithCalibratedWhite(0, 0.2));
    // The shading is laid on a second time from the opposite side. This adds to the pressed
    // overlay, so a button pressed while on is darker still.
    if (on) {
        fillPath(shape, Color::colorWithCalibratedWhite(0, 0.3));
        fillPath(shading, shape, _horizontalGradient ? 180 : -90);
    }
    platform::setStrokeColor(Color::blackColor());
    shape.stroke();
    // Coming after the stroke, the veil also lightens the inner half of the outline.
    if (!isEnabled())
        fillPath(shape, Color::colorWithCalibratedWhite(1, 0.1));
}

Rect ZVGradientButtonCell::drawTitle(const platform::AttributedString& title, const Rect& frame, QWidget* view)
{
    platform::AttributedString copy(title);
    // An empty title has no character 0 to read a colour from. The first character's colour
    // decides for the whole title, so a title in several colours is drawn in one.
    if (isEnabled() && copy.length() > 0) {
        const platform::Value colour = copy.attribute(platform::NSForegroundColorAttributeName, 0);
        const Color* own = Color::fromValue(colour);
        const double alpha = own ? own->alphaComponent() : 1.0;
        // A title at alpha 0.7 turns white in the recessed style, as 0.7 is not below 0.5, but
        // black at 0.7 in the others. A title without a colour counts as opaque and turns white.
        const double threshold = bezelStyle() == platform::RecessedBezelStyle ? 0.5 : 1.0;
        const Color drawn = alpha < threshold ? Color::colorWithCalibratedWhite(0, alpha) : Color::whiteColor();
        copy.addAttribute(platform::NSForegroundColorAttributeName, drawn.toValue(), platform::Range(0, copy.length()));
    }
    return platform::ButtonCell::drawTitle(copy, frame, view);
}

void ZVGradientButtonCell::drawImage(const std::shared_ptr<platform::Image>& image, const Rect& frame, QWidget* view)
{
    if (!isToggle()) {
        platform::ButtonCell::drawImage(image, frame, view);
        return;
    }
    const Rect inset = frame.insetBy(3, 3);
    if (inset.isNull())
        return;
    // A 20 by 20 frame at the origin gives a box from 3.5 to 17.5 both ways.
    const Rect b = inset.offsetBy(0.5, 0.5);
    platform::BezierPath box = ZVAppKit::bezierPathWithRoundedRect(b, 2);
    box.setLineWidth(0.5);
    fillPath(box, color());
    fillPath(checkGradient(), box, _horizontalGradient ? 0 : 90);
    platform::setStrokeColor(Color::blackColor());
    box.stroke();
    if (integerValue() != 0) {
        const Rect c = b.insetBy(2, 2);
        if (!c.isNull()) {
            platform::BezierPath check;
            // In that 20 by 20 frame the mark runs from (5.5, 10) through (8.5, 13.5) to (15.5,
            // 5.5).
            check.moveToPoint(Point(c.minX(), frame.minY() + frame.size.height * 0.5));
            check.lineToPoint(Point(c.minX() + c.size.width * 0.3, c.minY() + c.size.height - 2));
            check.lineToPoint(Point(c.minX() + c.size.width, c.minY()));
            check.setLineWidth(2);
            check.setLineCapStyle(platform::LineCap::Round);
            platform::setStrokeColor(Color::whiteColor());
            check.stroke();
        }
    }
    if (!isEnabled())
        fillPath(box, Color::colorWithCalibratedWhite(1, 0.1));
    if (isHighlighted())
        fillPath(box, Color::colorWithCalibratedWhite(0, 0.2));
}
