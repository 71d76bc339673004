/*
 * Turns the chrome's line, colour, gradient and etched-text requests into QPainter calls. Lines go
 * through sharpLineRect, and colours from the theme or from a gradient's stops go through
 * qColorFromValue, so conversion and fallback are decided in one spot. The theme variants look a
 * key up in the shared ZVAppTheme and pass the value on. Nothing is cached here, so a changed
 * theme entry shows at the next paint.
 */
#include <Application/UI/Chrome/ChromeDrawing.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/ShadowValue.h>

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ToonfoldUI {

namespace {

// Round half away from zero, as the sharp-line rule does.
double roundedLine(double v)
{
    return std::round(v);
}

}  // namespace

QRectF sharpLineRect(const QSizeF& viewSize, platform::Point from, platform::Point to, bool flipped)
{
    // Equal y values mean a horizontal line; anything else is treated as vertical at from.x, so
    // to.x is then ignored. In a y-up view 24 points high, y = 23 gives top = 24 - 23 - 1 = 0, the
    // top row.
    if (from.y == to.y) {
        const double row = roundedLine(from.y);
        const double top = flipped ? row : viewSize.height() - row - 1;
        const double left = std::min(from.x, to.x), right = std::max(from.x, to.x);
        return QRectF(left, top, right - left, 1);
    }
    const double column = roundedLine(from.x);
    const double lowY = std::min(from.y, to.y), highY = std::max(from.y, to.y);
    const double top = flipped ? lowY : viewSize.height() - highY;
    return QRectF(column, top, 1, highY - lowY);
}

void fillSharpLine(QPainter& painter, const QSizeF& viewSize, platform::Point from, platform::Point to, bool flipped,
                   const QColor& color)
{
    painter.fillRect(sharpLineRect(viewSize, from, to, flipped), color);
}

QColor qColorFromValue(const platform::Value& value, const QColor& fallback)
{
    const platform::Color* color = platform::Color::fromValue(value);
    if (!color)
        return fallback;
    const auto rgba = color->rgbaColor();
    if (!rgba)
        return fallback;
    return QColor::fromRgbF(float(rgba->r), float(rgba->g), float(rgba->b), float(rgba->a));
}

QColor themeColor(const QString& key, const QColor& fallback)
{
    return qColorFromValue(ZVAppTheme::sharedAppTheme()->colorForKey(key), fallback);
}

void fillGradient(QPainter& painter, const QRectF& rect, const platform::Value& value, double angle, bool flipped)
{
    const auto gradient = value.objectAs<ZVGradient>();
    if (!gradient || gradient->countOfColorStops() == 0)
        return;
    const double radians = angle * M_PI / 180.0;
    const double dx = std::cos(radians);
    // Widget y runs down, so a y-up angle needs its sine negated. For a 32 by 40 rectangle at 90
    // degrees, half is (0, -20), and the gradient runs from (16, 40) at the bottom to (16, 0) at
    // the top.
    const double dy = (flipped ? 1.0 : -1.0) * std::sin(radians);
    const QPointF centre = rect.center();
    const QPointF half(dx * rect.width() / 2, dy * rect.height() / 2);
    QLinearGradient linear(centre - half, centre + half);
    // Offsets are clamped because QGradient ignores stops outside 0 to 1.
    for (const auto& stop : gradient->colorStops())
        linear.setColorAt(std::clamp(double(stop->offset()), 0.0, 1.0), qColorFromValue(stop->color().toValue()));
    painter.fillRect(rect, linear);
}

void fillThemeGradient(QPainter& painter, const QRectF& rect, const QString& key, double angle, bool flipped)
{
    fillGradient(painter, rect, ZVAppTheme::sharedAppTheme()->gradientForKey(key), angle, flipped);
}

void drawEtchedText(QPainter& painter, const QRectF& rect, int alignment, const QString& text,
                    const platform::Value& shadow)
{
    if (const platform::ShadowValue* etch = platform::ShadowValue::fromValue(shadow)) {
        // The caller's pen is put back before the main text is drawn, which relies on its colour.
        const QPen pen = painter.pen();
        painter.setPen(qColorFromValue(etch->shadowColor, QColor(0, 0, 0, 85)));
        painter.drawText(rect.translated(etch->shadowOffset.width, -etch->shadowOffset.height), alignment, text);
        painter.setPen(pen);
    }
    painter.drawText(rect, alignment, text);
}

}  // namespace ToonfoldUI
