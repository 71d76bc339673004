#pragma once

// A segmented control: a control with a segmented cell. A click selects the segment
// under the pointer (turns it over when any number may be selected; a momentary one
// is selected only while pressed) and sends the command.

#include <Platform/UI/Controls/Control.h>
#include <Platform/UI/Controls/SegmentedCell.h>

namespace platform {

class SegmentedControl : public Control {
public:
    explicit SegmentedControl(QWidget* parent = nullptr);
    explicit SegmentedControl(std::unique_ptr<SegmentedCell> cell, QWidget* parent = nullptr);

    SegmentedCell* segmentedCell() const { return static_cast<SegmentedCell*>(cell()); }
    int selectedSegment() const { return segmentedCell()->selectedSegment(); }

    QSize sizeHint() const override;
    void mouseDown(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    int m_pressed = -1;
};

}  // namespace platform
