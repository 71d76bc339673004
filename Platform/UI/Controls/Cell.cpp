/*
 * Stores what a control shows and its state, and asks the control view to repaint when a setter
 * here changes them. The title exists in a plain and an optional attributed form, which the two
 * title setters keep consistent. Drawing and geometry are neutral defaults for subclasses to
 * override.
 */
#include <Platform/UI/Controls/Cell.h>

#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Images/Image.h>

namespace platform {

Cell::Cell() : m_font(Font::systemFontOfSize(Font::systemFontSizeForControlSize(0))) {}

Cell::~Cell() = default;

void Cell::setTitle(const QString& title)
{
    m_title = title;
    // Dropping the attributed form makes attributedTitle build a new one from this text and the
    // font.
    m_attributedTitle.reset();
    setNeedsDisplay();
}

AttributedString Cell::attributedTitle() const
{
    // A title set with attributes is returned as it is, so setFont affects only plain titles.
    if (m_attributedTitle)
        return *m_attributedTitle;
    ValueMap attributes;
    attributes.insert(NSFontAttributeName, m_font.toValue());
    return AttributedString(m_title, attributes);
}

void Cell::setAttributedTitle(const AttributedString& title)
{
    m_attributedTitle = std::make_unique<AttributedString>(title);
    // Keeps title() and emptiness tests on it valid for attributed titles.
    m_title = title.string();
    setNeedsDisplay();
}

void Cell::setFont(const Font& font)
{
    m_font = font;
    setNeedsDisplay();
}

void Cell::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

void Cell::setState(ControlState state)
{
    // An unchanged state causes no repaint; the setters below do the same.
    if (state == m_state)
        return;
    m_state = state;
    setNeedsDisplay();
}

void Cell::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    setNeedsDisplay();
}

void Cell::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Cell::setShowsFirstResponder(bool flag)
{
    if (flag == m_showsFirstResponder)
        return;
    m_showsFirstResponder = flag;
    setNeedsDisplay();
}

void Cell::setNeedsDisplay() const
{
    // The guarded pointer is null before a view is set and after the view is destroyed.
    // QWidget::update only schedules a paint, so several setters in a row do not each paint at
    // once.
    if (m_controlView)
        m_controlView->update();
}

Rect Cell::drawingRectForBounds(const Rect& bounds) const
{
    return bounds;
}

Rect Cell::titleRectForBounds(const Rect& bounds) const
{
    return bounds;
}

Rect Cell::imageRectForBounds(const Rect& bounds) const
{
    return bounds;
}

void Cell::drawWithFrame(const Rect& frame, QWidget* view)
{
    drawInteriorWithFrame(frame, view);
}

void Cell::drawInteriorWithFrame(const Rect&, QWidget*) {}

}  // namespace platform
