#pragma once

// The window of pop-up palettes (image, gradient and colour palettes, the date
// editor): a frameless pop-up that takes the keyboard although it has no title bar,
// keeps working while another window runs modally, and places itself beside a control
// or a rectangle of another window, as that window's child above it. As a Qt pop-up it
// closes at a click outside it, and that click goes no further.
//
// The palette controllers that use it decide when to order it out; the window does
// nothing of its own when it loses the keyboard or its parent changes.

#include <Platform/UI/Windows/Window.h>

class ZVTitlelessKeyWindow : public platform::Window {
public:
    // The title bit is cleared from the mask; opaque, with a shadow.
    ZVTitlelessKeyWindow(const platform::Rect& contentRect, unsigned styleMask);

    // A borderless pop-up holding the content view of a window an interface file made
    // (that window keeps nothing), at the content's size; 180 × 150 without a source.
    static ZVTitlelessKeyWindow* windowTakingContentOf(platform::Window* source);

    bool canBecomeKeyWindow() const override { return true; }
    bool worksWhenModal() const override { return true; }

    // Places the window beside the rectangle (screen coordinates) on the visible frame
    // of the window's screen, makes it a child of the window ordered above it and
    // shows it.
    void displayNextToRect(const platform::Rect& rect, platform::Window* window);
    // Beside the view's bounds, as a child of the view's window.
    void displayNextToView(QWidget* view);
};
