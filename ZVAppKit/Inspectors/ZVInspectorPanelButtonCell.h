#pragma once

// The cell of the inspector tabs: each segment a glossy button (blue when selected or
// pressed, grey otherwise) with a half-point border and its 17-point icon centred.

#include <Platform/UI/Controls/SegmentedCell.h>

#include <memory>

class ZVGradient;

class ZVInspectorPanelButtonCell : public platform::SegmentedCell {
public:
    // Made at first use and kept for the process.
    static const std::shared_ptr<ZVGradient>& selectedGradient();
    static const std::shared_ptr<ZVGradient>& deselectedGradient();
    static const std::shared_ptr<ZVGradient>& borderGradient();

    void drawWithFrame(const platform::Rect& frame, QWidget* view) override;
    virtual void drawSegment(int segment, const platform::Rect& frame, QWidget* view);

    // Whether the segment is drawn with the selected fill.
    bool drawsSegmentSelected(int segment, QWidget* view) const;
};
