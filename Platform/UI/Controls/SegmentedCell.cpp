/*
 * Lays a row of segments across a frame, finds the one under a point and draws them all.
 * rectForSegment serves both the hit test and the drawing, so a click meets the segment the user
 * sees as long as both are given the same frame. It works from the stored widths at each call, and
 * no layout is cached that a setter would have to refresh. Indexes out of range are harmless:
 * getters answer with an empty value and setters leave the segments alone.
 */
#include <Platform/UI/Controls/SegmentedCell.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Images/Image.h>

#include <algorithm>

namespace platform {

void SegmentedCell::setSegmentCount(int count)
{
    // Growing adds segments with the defaults and shrinking drops them from the end; those that
    // remain keep their contents. A negative count empties the row.
    m_segments.resize(std::size_t(std::max(0, count)));
    setNeedsDisplay();
}

QString SegmentedCell::labelForSegment(int segment) const
{
    return valid(segment) ? m_segments[std::size_t(segment)].label : QString();
}

void SegmentedCell::setLabel(const QString& label, int segment)
{
    if (valid(segment))
        m_segments[std::size_t(segment)].label = label;
    setNeedsDisplay();
}

void SegmentedCell::setImage(std::shared_ptr<Image> image, int segment)
{
    if (valid(segment))
        m_segments[std::size_t(segment)].image = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<Image> SegmentedCell::imageForSegment(int segment) const
{
    return valid(segment) ? m_segments[std::size_t(segment)].image : nullptr;
}

void SegmentedCell::setWidth(double width, int segment)
{
    // A negative width becomes 0, which means an equal share.
    if (valid(segment))
        m_segments[std::size_t(segment)].width = std::max(0.0, width);
    setNeedsDisplay();
}

double SegmentedCell::widthForSegment(int segment) const
{
    return valid(segment) ? m_segments[std::size_t(segment)].width : 0;
}

bool SegmentedCell::isSelectedForSegment(int segment) const
{
    return valid(segment) && m_segments[std::size_t(segment)].selected;
}

void SegmentedCell::setSelected(bool selected, int segment)
{
    // This check comes before the loop, so a bad index cannot clear the current selection.
    if (!valid(segment))
        return;
    // Only selecting clears the others. Deselecting touches just its own segment and can leave
    // none selected, in SelectOne too.
    if (selected && m_trackingMode != TrackingMode::SelectAny)
        for (Segment& s : m_segments)
            s.selected = false;
    m_segments[std::size_t(segment)].selected = selected;
    setNeedsDisplay();
}

bool SegmentedCell::isEnabledForSegment(int segment) const
{
    return valid(segment) && m_segments[std::size_t(segment)].enabled;
}

void SegmentedCell::setEnabled(bool enabled, int segment)
{
    if (valid(segment))
        m_segments[std::size_t(segment)].enabled = enabled;
    setNeedsDisplay();
}

int SegmentedCell::selectedSegment() const
{
    for (int i = 0; i < segmentCount(); ++i)
        if (m_segments[std::size_t(i)].selected)
            return i;
    return -1;
}

void SegmentedCell::setSelectedSegment(int segment)
{
    // A negative index clears the whole selection in each mode, while one past the end is ignored
    // by setSelected. In SelectAny a valid index adds to the selection.
    if (segment < 0) {
        for (Segment& s : m_segments)
            s.selected = false;
        setNeedsDisplay();
        return;
    }
    setSelected(true, segment);
}

Rect SegmentedCell::drawingRectForBounds(const Rect& bounds) const
{
    const Rect r = bounds.insetBy(0.5, 0.5);
    // If the inset leaves a null rectangle, the bounds are used whole.
    return r.isNull() ? bounds : r;
}

Rect SegmentedCell::rectForSegment(int segment, const Rect& frame) const
{
    if (!valid(segment))
        return Rect();
    const Rect r = drawingRectForBounds(frame);
    double fixed = 0;
    int flexible = 0;
    for (const Segment& s : m_segments) {
        fixed += s.width;
        flexible += s.width > 0 ? 0 : 1;
    }
    // In a drawing width of 200 with widths 50, 0 and 0, the share is (200 - 50) / 2 = 75, and the
    // segments start at 0, 50 and 125 from the left. Fixed widths beyond the total leave a share
    // of 0; with no flexible segment the division is skipped.
    const double share = flexible ? std::max(0.0, r.width() - fixed) / flexible : 0;
    double x = r.minX();
    for (int i = 0; i < segment; ++i)
        x += m_segments[std::size_t(i)].width > 0 ? m_segments[std::size_t(i)].width : share;
    const double w = m_segments[std::size_t(segment)].width > 0 ? m_segments[std::size_t(segment)].width : share;
    return Rect(x, r.minY(), w, r.height());
}

int SegmentedCell::segmentAtPoint(Point point, const Rect& frame) const
{
    // Disabled segments are found too, so the caller has to check isEnabledForSegment.
    for (int i = 0; i < segmentCount(); ++i)
        if (rectForSegment(i, frame).contains(point))
            return i;
    return -1;
}

void SegmentedCell::drawWithFrame(const Rect& frame, QWidget*)
{
    const Rect r = drawingRectForBounds(frame);
    const double alpha = isEnabled() ? 1.0 : 0.5;
    for (int i = 0; i < segmentCount(); ++i) {
        const Segment& s = m_segments[std::size_t(i)];
        const Rect sr = rectForSegment(i, frame);
        if (s.selected) {
            setFillColor(Color::colorWithCalibratedWhite(0, 0.18));
            BezierPath::fillRect(sr);
        }
        // Content shows at full strength only if both the cell and the segment are enabled.
        const bool enabled = isEnabled() && s.enabled;
        // An image takes the place of the label. It is centred at its own size and not shrunk to
        // the segment.
        if (s.image) {
            const Size is = s.image->size();
            s.image->drawInRect(Rect(sr.midX() - is.width / 2, sr.midY() - is.height / 2, is.width, is.height), Rect(),
                                BlendMode::Normal, enabled ? 1.0 : 0.5, true);
        } else if (!s.label.isEmpty()) {
            ValueMap attributes;
            attributes.insert(NSFontAttributeName, font().toValue());
            attributes.insert(NSForegroundColorAttributeName,
                              Color::colorWithCalibratedWhite(enabled ? 0.0 : 0.25, enabled ? 1.0 : 0.6).toValue());
            const AttributedString text(s.label, attributes);
            const Size size = drawingSize(text);
            // The text is centred by its measured size; the extra unit of width is slack at the
            // right.
            drawInRect(text, Rect(sr.midX() - size.width / 2, sr.midY() - size.height / 2, size.width + 1, size.height));
        }
        // Each segment but the first draws the line at its left edge, so three segments get two
        // separators.
        if (i > 0) {
            setStrokeColor(Color::colorWithCalibratedWhite(0.55, alpha));
            BezierPath::strokeLineFromPoint(Point(sr.minX(), sr.minY()), Point(sr.minX(), sr.maxY()));
        }
    }
    // The outline comes last, so the selection fills do not cover it.
    setStrokeColor(Color::colorWithCalibratedWhite(0.45, alpha));
    BezierPath::bezierPathWithRoundedRect(r, 3, 3).stroke();
}

}  // namespace platform
