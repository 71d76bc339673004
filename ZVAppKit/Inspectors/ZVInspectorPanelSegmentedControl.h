#pragma once

// The tab row of an inspector panel. An option-click on a tab opens one more panel
// showing that tab; other clicks select the tab as a segmented control does.

#include <Platform/UI/Controls/SegmentedControl.h>

class ZVInspectorPanel;

class ZVInspectorPanelSegmentedControl : public platform::SegmentedControl {
public:
    explicit ZVInspectorPanelSegmentedControl(QWidget* parent = nullptr);

    // The segment under the pointer of the last mouse event, by equal shares of the width.
    int mouseOverSegment() const;

    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;

    // The panel that owns the control (not owned), set by the panel's interface file.
    ZVInspectorPanel* _panel = nullptr;

private:
    double m_pointerX = -1;
};
