#pragma once

// The resolution and backing scale of the screens, for pictures made at screen scale.

#include <Platform/Core/Geometry.h>

class ZVScreen {
public:
    // The main screen's dots per inch (horizontal, vertical).
    static platform::Size mainScreenDPI();
    // The main screen's backing scale factor; 1.0 without a screen.
    static double mainScreenScale();
    // The largest backing scale factor of all screens, never below 1.0; 1.0 without a
    // screen.
    static double maxScreenScale();
};
