/*
 * Records the pointer's x at each press and drag, from which mouseOverSegment works out the tab.
 * The position must be stored before anything else in the handlers, because both the option-click
 * and the cell's pressed look read it.
 */
#include <ZVAppKit/Inspectors/ZVInspectorPanelSegmentedControl.h>

#include <ZVAppKit/Inspectors/ZVInspectorPanel.h>

#include <cmath>

ZVInspectorPanelSegmentedControl::ZVInspectorPanelSegmentedControl(QWidget* parent) : platform::SegmentedControl(parent) {}

int ZVInspectorPanelSegmentedControl::mouseOverSegment() const
{
    const int count = segmentedCell()->segmentCount();
    if (count <= 0 || width() <= 0)
        return -1;
    // With 3 tabs in a width of 234 each share is 78, so x = 160 gives 2.05 and segment 2.
    const float share = float(double(width()) / double(count));
    return int(std::trunc(float(m_pointerX / share)));
}

void ZVInspectorPanelSegmentedControl::mouseDown(const platform::Event& event)
{
    m_pointerX = locationOf(event).x;
    if ((event.modifierFlags() & platform::AlternateKeyMask) && _panel) {
        _panel->openNewPanelAndSelectSegment(mouseOverSegment());
        return;
    }
    platform::SegmentedControl::mouseDown(event);
}

void ZVInspectorPanelSegmentedControl::mouseDragged(const platform::Event& event)
{
    m_pointerX = locationOf(event).x;
    platform::SegmentedControl::mouseDragged(event);
}
