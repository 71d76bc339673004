#pragma once

// The cell of the toolbar's picture pull-down buttons: the picture a little to the
// left, with a small white arrow beside its lower right corner.

#include <Platform/UI/Controls/PopUpButtonCell.h>

class ZVToolbarMenuButtonCell : public platform::PopUpButtonCell {
public:
    // The platform's picture rectangle moved 5 to the left.
    platform::Rect imageRectForBounds(const platform::Rect& bounds) const override;
    // The picture, then the arrow: a white triangle through (r.x + r.width − 1,
    // r.y + r.height − 15), (r.x + r.width + 5, r.y + r.height − 15) and
    // (r.x + r.width + 2, r.y + r.height − 11) with r the picture rectangle.
    void drawImageWithFrame(const platform::Rect& frame, QWidget* view) override;
};
