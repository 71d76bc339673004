/*
 * Draws one line of text over an optional background and bezel. drawWithFrame paints those two and
 * hands on to drawInteriorWithFrame, which places the text. titleRectForBounds serves both that
 * drawing and the field's editor, so the text keeps its place when editing starts.
 */
#include <Platform/UI/Controls/TextFieldCell.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Controls/TextField.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

namespace platform {

TextFieldCell::TextFieldCell()
    : m_textColor(Color::blackColor()), m_backgroundColor(Color::whiteColor())
{
}

void TextFieldCell::setTextColor(const Color& color)
{
    // Cells may set it while they draw: an unchanged colour asks for no redraw.
    if (color == m_textColor)
        return;
    m_textColor = color;
    setNeedsDisplay();
}

void TextFieldCell::setBackgroundColor(const Color& color)
{
    m_backgroundColor = color;
    setNeedsDisplay();
}

void TextFieldCell::setDrawsBackground(bool flag)
{
    m_drawsBackground = flag;
    setNeedsDisplay();
}

void TextFieldCell::setBezeled(bool flag)
{
    m_bezeled = flag;
    setNeedsDisplay();
}

AttributedString TextFieldCell::attributedTitle() const
{
    AttributedString text = Cell::attributedTitle();
    // Only the first character is checked: a title that already has a colour there keeps its own
    // colours, and is not dimmed when disabled either.
    if (text.length() > 0 && text.attribute(NSForegroundColorAttributeName, 0).isNilOrNull()) {
        // Disabled text has half the opacity: an alpha of 0.8 becomes 0.4.
        const Color color = isEnabled() ? m_textColor : m_textColor.colorWithAlphaComponent(m_textColor.alphaComponent() * 0.5);
        text.addAttribute(NSForegroundColorAttributeName, color.toValue(), Range(0, text.length()));
    }
    return text;
}

bool TextFieldCell::isBeingEdited() const
{
    const auto* field = dynamic_cast<const TextField*>(controlView());
    // The view may be no text field, or one that holds another cell, so both are checked before
    // the editor is asked for.
    return field && field->cell() == this && field->currentEditor();
}

Rect TextFieldCell::titleRectForBounds(const Rect& bounds) const
{
    const double inset = m_bezeled ? 3 : 2;
    const Rect r = bounds.insetBy(inset, m_bezeled ? 2 : 1);
    // A 100 by 20 frame leaves 94 by 16 with a bezel and 96 by 18 without. A null result is
    // replaced by an empty rectangle at the bounds' origin.
    return r.isNull() ? Rect(bounds.origin, Size()) : r;
}

void TextFieldCell::drawWithFrame(const Rect& frame, QWidget* view)
{
    if (drawsBackground()) {
        setFillColor(m_backgroundColor);
        BezierPath::fillRect(frame);
    }
    if (m_bezeled) {
        setStrokeColor(Color::colorWithCalibratedWhite(0.6));
        BezierPath::strokeRect(frame.insetBy(0.5, 0.5));
    }
    drawInteriorWithFrame(frame, view);
}

void TextFieldCell::drawInteriorWithFrame(const Rect& frame, QWidget*)
{
    if (isBeingEdited() || title().isEmpty())
        return;
    const Rect t = titleRectForBounds(frame);
    const AttributedString text = attributedTitle();
    // Text 12 high in a rectangle 16 high starts 2 down; text 20 high starts 2 above it and
    // overhangs equally on both sides.
    const Size size = drawingSize(text);
    // One line, centred vertically (flipped control views: y down).
    drawInRect(text, Rect(t.minX(), t.minY() + (t.height() - size.height) / 2, t.width(), size.height));
}

}  // namespace platform
