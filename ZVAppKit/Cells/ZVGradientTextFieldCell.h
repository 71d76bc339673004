#pragma once

// The flat, tinted text field of the program's panels: a rounded field filled with the
// tint of its area and shaded, with white text; while being edited it fills white, drops
// the shading and the text turns black.

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/UI/Controls/TextFieldCell.h>

class ZVGradientTextFieldCell : public platform::TextFieldCell {
public:
    // While the field of this cell is being edited: its field editor has the window's
    // keyboard focus.
    bool isActive() const;
    // White while active; otherwise the tint of the nearest tinted ancestor (grey
    // without one).
    platform::Color color() const;
    static ZVGradient& backgroundGradient();

    bool drawsBackground() const override { return false; }
    void drawInteriorWithFrame(const platform::Rect& frame, QWidget* view) override;
    // The interior, and the focus ring around all but the bottom 2 points while the
    // field has the focus.
    void drawWithFrame(const platform::Rect& frame, QWidget* view) override;
};
