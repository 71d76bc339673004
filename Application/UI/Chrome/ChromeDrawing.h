#pragma once

// Drawing helpers of the window chrome's small views, which paint with QPainter in
// widget coordinates (points, y down) at the widget's device pixels.
//
// Where a line falls: the chrome's lines are given in the view's own coordinates,
// y up from the bottom left for plain views and y down for flipped ones (split views
// and the cells of controls). A one-point horizontal line at y covers one row of
// points: the row from round(y) to round(y) + 1 (rounding half away from zero, the
// sharp-line rule), which in a y-up view of height h is the widget row h − round(y) − 1;
// so y = 0 is the bottom row and y = h − 1 the top row. Vertical lines likewise cover
// the column from round(x). The row or column is filled as a rectangle of whole points,
// so it is one device pixel at ratio 1 and two at ratio 2. sharpLineRect is the one
// place that decides this.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;
class QString;

namespace ToonfoldUI {

// The widget rectangle (y down) a one-point horizontal or vertical line from `from` to
// `to` covers in a view of `viewSize`; `flipped` when the points are y down already.
QRectF sharpLineRect(const QSizeF& viewSize, platform::Point from, platform::Point to, bool flipped);
void fillSharpLine(QPainter& painter, const QSizeF& viewSize, platform::Point from, platform::Point to, bool flipped,
                   const QColor& color);

// A colour value (platform::Color) as Qt's colour; the fallback for anything else.
QColor qColorFromValue(const platform::Value& color, const QColor& fallback = QColor());
// The theme's colour of the key.
QColor themeColor(const QString& key, const QColor& fallback = QColor());

// Fills the widget rectangle with a gradient value (ZVGradient) at an angle in degrees,
// measured in the view's own coordinates (90 runs from the bottom up in a y-up view,
// from the top down in a flipped one). Nothing for a value that is no gradient.
void fillGradient(QPainter& painter, const QRectF& rect, const platform::Value& gradient, double angle, bool flipped);
void fillThemeGradient(QPainter& painter, const QRectF& rect, const QString& key, double angle, bool flipped);

// The engraved look of the etch shadows: the text drawn first in the shadow's colour at
// its offset (y up, so a negative height is below), then in the pen's colour.
void drawEtchedText(QPainter& painter, const QRectF& rect, int alignment, const QString& text,
                    const platform::Value& shadow);

}  // namespace ToonfoldUI
