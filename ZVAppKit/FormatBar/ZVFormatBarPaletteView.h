#pragma once

// A row of format bar controls that hides each control that no longer fits in the
// visible part of the row and shows "..." where the first hidden one begins.
//
// Main thread only.

#include <Platform/UI/Views/View.h>

class ZVFormatBarPaletteView : public platform::View {
public:
    using platform::View::View;

    void drawRect(const platform::Rect& dirtyRect) override;

    // Hides and shows the controls for the visible part (what drawing does first);
    // whether any control reaches beyond it.
    bool updateHiddenSubviews();
    // The part of the view that its ancestors leave visible, in its own coordinates
    // (y up).
    platform::Rect visibleRect() const;
};
