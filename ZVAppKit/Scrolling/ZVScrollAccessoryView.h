#pragma once

// The background of the scroll view's accessory strips: the theme's accessory shading
// with an edge line. A strip wider than high shades from bottom to top (90°) with the
// line along its top; a taller one shades from left to right (0°) with the line along
// its left side.

#include <Platform/UI/Views/View.h>

class ZVScrollAccessoryView : public platform::View {
public:
    using platform::View::View;
    void drawRect(const platform::Rect& rect) override;
};
