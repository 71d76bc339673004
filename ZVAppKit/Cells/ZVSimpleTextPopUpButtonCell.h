#pragma once

// A pop-up cell that shows only its own title, in the mini system font, centred
// vertically in the text rectangle: choosing an item makes that item's title the
// cell's title. The font pop-up buttons use it.

#include <Platform/UI/Controls/PopUpButtonCell.h>

class ZVSimpleTextPopUpButtonCell : public platform::PopUpButtonCell {
public:
    void selectItem(int index) override;
    // The title in titleRectForBounds of the frame, or in (x + 11, 0, width − 30,
    // height − 2) when that is empty; nothing else of the interior.
    void drawInteriorWithFrame(const platform::Rect& frame, QWidget* view) override;
};
