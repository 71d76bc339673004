#pragma once

// The platform's screen coordinates: points, origin at the bottom left of the primary
// screen, y up. Qt's global coordinates have their origin at the top left of the
// virtual desktop and y down; these convert between the two, so window placement can
// be reasoned about (and tested) in the platform's terms.

#include <Platform/Core/Geometry.h>

#include <QPointF>
#include <QRectF>

class QScreen;

namespace platform {

Rect screenRectFromGlobal(const QRectF& global);
QRectF globalRectFromScreen(const Rect& rect);
Point screenPointFromGlobal(QPointF global);
QPointF globalPointFromScreen(Point point);

// A screen's whole area and the part windows may use (without panels and docks), in
// screen coordinates; the zero rectangle for no screen.
Rect screenFrame(const QScreen* screen);
Rect screenVisibleFrame(const QScreen* screen);

}  // namespace platform
