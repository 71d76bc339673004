/*
 * Changes the selection at the press and sends the command at the release. m_pressed links the
 * two: it holds the pressed segment, or -1 when the press was refused, and the release then goes
 * on to View. Control's own tracking and highlight are not used.
 */
#include <Platform/UI/Controls/SegmentedControl.h>

namespace platform {

SegmentedControl::SegmentedControl(QWidget* parent) : SegmentedControl(std::make_unique<SegmentedCell>(), parent) {}

SegmentedControl::SegmentedControl(std::unique_ptr<SegmentedCell> cell, QWidget* parent)
    : Control(std::move(cell), parent)
{
}

QSize SegmentedControl::sizeHint() const
{
    // Allows 60 for each segment, so three ask for 180; an empty row still asks for 60.
    return QSize(std::max(1, segmentedCell()->segmentCount()) * 60, 24);
}

void SegmentedControl::mouseDown(const Event& event)
{
    SegmentedCell* c = segmentedCell();
    // Control::drawRect passes the same bounds to the cell, so hits match the drawing.
    const int segment = c->segmentAtPoint(locationOf(event), bounds());
    if (!isEnabled() || segment < 0 || !c->isEnabledForSegment(segment)) {
        m_pressed = -1;
        View::mouseDown(event);
        return;
    }
    m_pressed = segment;
    if (c->trackingMode() == SegmentedCell::TrackingMode::SelectAny)
        c->setSelected(!c->isSelectedForSegment(segment), segment);
    else
        c->setSelectedSegment(segment);
}

void SegmentedControl::mouseUp(const Event& event)
{
    if (m_pressed < 0) {
        View::mouseUp(event);
        return;
    }
    if (segmentedCell()->trackingMode() == SegmentedCell::TrackingMode::Momentary)
        segmentedCell()->setSelected(false, m_pressed);
    m_pressed = -1;
    sendAction();
}

}  // namespace platform
