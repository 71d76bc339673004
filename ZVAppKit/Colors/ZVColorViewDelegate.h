#pragma once

// What the colour grid tells the palette that shows it.

#include <Platform/Graphics/Color.h>

#include <optional>

class ZVColorView;

class ZVColorViewDelegate {
public:
    virtual ~ZVColorViewDelegate() = default;
    // colorView:didChooseColor: — the cell under the pointer, at the press and at every
    // drag step.
    virtual void colorView(ZVColorView& view, const platform::Color& color) = 0;
    virtual void colorViewDidMouseUp(ZVColorView& view) = 0;
    // The colour to highlight, asked while drawing; none for no highlight.
    virtual std::optional<platform::Color> selectedColorForColorView(ZVColorView& view) = 0;
};
