#pragma once

// What the chrome tests share: the colour scheme deployed before the first test (the
// application delegate's initialiser does it in the program), a top-level placed on one
// of the two test screens, and reading a widget's device pixels.

#include <QImage>
#include <QRgb>
#include <QWidget>

namespace chrometest {

// Moves the top-level to the named test screen ("Display1" at ratio 1, "Display2" at 2)
// and shows it; false when it could not be exposed there.
bool showOnScreen(QWidget& topLevel, const char* screenName);

// The widget as drawn, at its device pixels.
QImage grabbed(QWidget& widget);

}  // namespace chrometest
