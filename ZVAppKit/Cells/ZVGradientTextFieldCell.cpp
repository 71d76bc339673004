/*
 * Draws the field's background itself and leaves the text to the base cell. Whether the field is
 * being edited decides the fill, the shading and the text colour, and it is worked out afresh at
 * each draw instead of being stored.
 */
#include <ZVAppKit/Cells/ZVGradientTextFieldCell.h>

#include <ZVAppKit/Cells/TintedArea.h>
#include <ZVAppKit/Cells/detail/GradientFill.h>
#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/UI/Controls/TextField.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Drawing/FocusRing.h>

#include <QLineEdit>

using platform::Color;
using platform::Rect;
using ZVAppKit::detail::fillPath;

bool ZVGradientTextFieldCell::isActive() const
{
    const auto* field = dynamic_cast<const platform::TextField*>(controlView());
    // A field that now uses another cell, or that has no editor open, does not make this cell
    // active.
    if (!field || field->cell() != this || !field->currentEditor())
        return false;
    const QWidget* window = field->window();
    // Qt keeps a window's focus widget while another window is active, so switching windows does
    // not by itself end the white look.
    return window && window->focusWidget() == field->currentEditor();
}

Color ZVGradientTextFieldCell::color() const
{
    return isActive() ? Color::whiteColor() : ZVAppKit::tintOfAncestors(controlView());
}

ZVGradient& ZVGradientTextFieldCell::backgroundGradient()
{
    static const auto gradient = ZVAppKit::detail::makeShading({{true, 0.1, 0}, {false, 0.1, 1.0}});
    return *gradient;
}

void ZVGradientTextFieldCell::drawInteriorWithFrame(const Rect& frame, QWidget* view)
{
    const bool active = isActive();
    const Rect r = frame.insetBy(0.5, 0.5);
    // A null rectangle skips only the background; the text is still drawn below.
    if (!r.isNull()) {
        const platform::BezierPath shape = ZVAppKit::bezierPathWithRoundedRect(r, 2);
        fillPath(shape, color());
        if (!active)
            fillPath(backgroundGradient(), shape, 90);
        platform::setStrokeColor(Color::blackColor());
        shape.stroke();
        if (!isEnabled())
            fillPath(shape, Color::colorWithCalibratedWhite(1, 0.1));
        if (isHighlighted())
            fillPath(shape, Color::colorWithCalibratedWhite(0, 0.2));
    }
    // This must come before the base class draws the text. It runs at each draw, so a text colour
    // set from outside does not last.
    setTextColor(active ? Color::blackColor() : Color::whiteColor());
    platform::TextFieldCell::drawInteriorWithFrame(frame, view);
}

void ZVGradientTextFieldCell::drawWithFrame(const Rect& frame, QWidget* view)
{
    drawInteriorWithFrame(frame, view);
    if (!showsFirstResponder())
        return;
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
        return;
    // Saving the state keeps what the focus ring changes in the context away from later drawing.
    context->saveGState();
    // A field 22 high gets a ring 20 high.
    platform::drawFocusRingAroundRect(Rect(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height - 2));
    context->restoreGState();
}
