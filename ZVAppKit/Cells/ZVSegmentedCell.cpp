/*
 * Keeps two optional colours behind one lock and paints the one that fits the enabled state under
 * the segments. Drawing reads them through the getters, which hand out copies, so the lock is not
 * held while painting.
 */
#include <ZVAppKit/Cells/ZVSegmentedCell.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>

std::optional<platform::Color> ZVSegmentedCell::backgroundColor() const
{
    std::lock_guard guard(m_lock);
    return _backgroundColor;
}

void ZVSegmentedCell::setBackgroundColor(std::optional<platform::Color> color)
{
    {
        // The lock ends with this block, before the redraw request: std::mutex is not recursive,
        // so a getter called from there on the same thread would hang.
        std::lock_guard guard(m_lock);
        _backgroundColor = std::move(color);
    }
    setNeedsDisplay();
}

std::optional<platform::Color> ZVSegmentedCell::disabledBackgroundColor() const
{
    std::lock_guard guard(m_lock);
    return _disabledBackgroundColor;
}

void ZVSegmentedCell::setDisabledBackgroundColor(std::optional<platform::Color> color)
{
    {
        std::lock_guard guard(m_lock);
        _disabledBackgroundColor = std::move(color);
    }
    setNeedsDisplay();
}

void ZVSegmentedCell::drawWithFrame(const platform::Rect& frame, QWidget* view)
{
    // Defaults are chosen at draw time, so setting an empty colour brings the default back.
    const platform::Color fill = isEnabled() ? backgroundColor().value_or(platform::Color::whiteColor())
                                             : disabledBackgroundColor().value_or(platform::Color::grayColor());
    platform::setFillColor(fill);
    platform::BezierPath::bezierPathWithRoundedRect(drawingRectForBounds(frame), 3, 3).fill();
    platform::SegmentedCell::drawWithFrame(frame, view);
}
