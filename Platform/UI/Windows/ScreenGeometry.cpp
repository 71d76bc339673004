/*
 * Converts between Qt's global coordinates and y-up screen coordinates by mirroring y about the
 * primary screen's bottom edge. That edge is looked up at each conversion, so values kept across a
 * change of the primary screen no longer match new ones.
 */
#include <Platform/UI/Windows/ScreenGeometry.h>

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {

// The y of the primary screen's bottom edge in global coordinates: the line y = 0 of
// the screen coordinates.
double baseline()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect g = primary->geometry();
    return g.y() + g.height();
}

}  // namespace

Rect screenRectFromGlobal(const QRectF& global)
{
    // The origin moves from the top left to the bottom left corner, so the height counts too: with
    // a baseline of 1080, a rectangle at y 100 and 200 high gets y 1080 - 300 = 780.
    return Rect(global.x(), baseline() - (global.y() + global.height()), global.width(), global.height());
}

QRectF globalRectFromScreen(const Rect& rect)
{
    return QRectF(rect.origin.x, baseline() - (rect.origin.y + rect.size.height), rect.size.width, rect.size.height);
}

Point screenPointFromGlobal(QPointF global)
{
    return Point(global.x(), baseline() - global.y());
}

QPointF globalPointFromScreen(Point point)
{
    return QPointF(point.x, baseline() - point.y);
}

Rect screenFrame(const QScreen* screen)
{
    return screen ? screenRectFromGlobal(QRectF(screen->geometry())) : Rect();
}

Rect screenVisibleFrame(const QScreen* screen)
{
    return screen ? screenRectFromGlobal(QRectF(screen->availableGeometry())) : Rect();
}

}  // namespace platform
