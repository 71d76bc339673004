#pragma once

// Additions to the screen class (QScreen). Rects are in the platform's screen
// coordinates: points, y up, the origin at the bottom left of the menu-bar screen.

#include <Platform/Core/Geometry.h>

class QScreen;

namespace ZVGraphicsKit {

// The first screen of the screen list; null without a GUI application.
QScreen* menuBarScreen();

// The screen's device pixel ratio; 1.0 for a null screen.
double screenScale(const QScreen* screen);

// The rect moved into the screen's visible frame (without panels and docks), the
// vertical axis first.
platform::Rect rectInsideScreenForRect(const QScreen* screen, const platform::Rect& rect);

// The screen's resolution in dots per inch, the same in both directions. Measured once
// per screen on the main thread and cached (a display that reports no physical size
// gives and keeps (0, 0)). Off the main thread, and for a null screen, the answer is
// the first cached value, or (96, 96) while nothing is cached.
platform::Size dpi(const QScreen* screen);

// The resolution of a display of the given size in pixels and in millimetres:
// d = sqrt((dpiX² + dpiY²) / 2) in single precision, (0, 0) when both millimetre
// sizes are 0.
platform::Size dpiForDisplay(double pixelsWide, double pixelsHigh, double millimetresWide, double millimetresHigh);

}  // namespace ZVGraphicsKit
