#pragma once

// A smooth-border view with its left band only, outlined in a thin black line.

#include <ZVAppKit/Views/ZVSmoothBorderView.h>

class ZVGradientView : public ZVSmoothBorderView {
public:
    explicit ZVGradientView(QWidget* parent = nullptr);
    // The smooth border view's drawing, then the bounds stroked 0.5 wide in black.
    void drawRect(const platform::Rect& rect) override;
};
