/*
 * Answers from the screen that menuBarScreen() finds on each call; scales are read afresh, while
 * the resolution comes through the cache behind dpi().
 */
#include <ZVGraphicsKit/Geometry/ZVScreen.h>

#include <ZVGraphicsKit/Geometry/ZVScreenAdditions.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

using namespace ZVGraphicsKit;

platform::Size ZVScreen::mainScreenDPI()
{
    return dpi(menuBarScreen());
}

double ZVScreen::mainScreenScale()
{
    const QScreen* screen = menuBarScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

double ZVScreen::maxScreenScale()
{
    // Null also means no QGuiApplication, so the screen list below is read only when one exists.
    if (!menuBarScreen())
        return 1.0;
    double scale = 1.0;
    for (const QScreen* screen : QGuiApplication::screens())
        scale = std::max(scale, screen->devicePixelRatio());
    return scale;
}
