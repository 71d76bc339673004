#pragma once

// A pop-up cell of the accessory strips: the platform's drawing, then a pair of small
// black arrows at its right end and an edge line along its right side.

#include <Platform/UI/Controls/PopUpButtonCell.h>

class ZVScrollAccessoryPopUpButtonCell : public platform::PopUpButtonCell {
public:
    void drawWithFrame(const platform::Rect& frame, QWidget* view) override;
};
