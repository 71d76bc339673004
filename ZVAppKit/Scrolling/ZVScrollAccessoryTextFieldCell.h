#pragma once

// A text cell of the accessory strips: its text only (no background, no bezel), a
// little in from the platform's text rectangle, with an edge line along its right side.

#include <Platform/UI/Controls/TextFieldCell.h>

class ZVScrollAccessoryTextFieldCell : public platform::TextFieldCell {
public:
    // The platform's text rectangle moved by (2, 2).
    platform::Rect titleRectForBounds(const platform::Rect& bounds) const override;
    void drawInteriorWithFrame(const platform::Rect& frame, QWidget* view) override;
    void drawWithFrame(const platform::Rect& frame, QWidget* view) override;
};
