#pragma once

// The offset control drawn as a box seen in perspective: a dark box at the current
// offset joined by its corners to a white box at (0, 0). Everything else is the
// two-axis offset control's.

#include <ZVAppKit/Offsets/ZVXYOffsetView.h>

class ZVBoxOffsetView : public ZVXYOffsetView {
public:
    explicit ZVBoxOffsetView(QWidget* parent = nullptr) : ZVXYOffsetView(parent) {}

    void drawRect(const platform::Rect& dirtyRect) override;
};
