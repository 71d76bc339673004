/*
 * Supplies the geometry, shadings and frames that wells share. A well fills the outer rect with a
 * shading and the inner rect with its content, then calls drawWellFrames, which strokes over both.
 */
#include <ZVAppKit/Colors/detail/WellBezel.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Windows/Window.h>

#include <QWidget>

using platform::Color;
using platform::Rect;

namespace ZVAppKit::detail {

namespace {

Color hexColor(unsigned rgb)
{
    // Each byte is scaled to 0..1: 0xCB is 203, and 203 / 255 is about 0.8.
    return Color::colorWithCalibratedRed(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                                         (rgb & 0xff) / 255.0);
}

std::shared_ptr<ZVGradient> shading(unsigned from, unsigned to, float angle)
{
    auto gradient = ZVGradient::gradientWithStartingColor(hexColor(from), hexColor(to));
    gradient->setAngle(angle);
    return gradient;
}

}  // namespace

Rect wellOuterRect(const Rect& bounds)
{
    // The half point puts a one-point stroke on whole pixels: bounds of 40 x 20 at (0, 0) give 38
    // x 18 at (1.5, 1.5).
    return bounds.insetBy(1, 1).offsetBy(0.5, 0.5);
}

Rect wellInnerRect(const Rect& bounds)
{
    return bounds.insetBy(3, 3).offsetBy(0.5, 0.5);
}

bool wellWindowIsMain(const QWidget& view)
{
    // A view in a plain Qt window fails the cast and is drawn as in a window that is not main.
    const auto* window = dynamic_cast<const platform::Window*>(view.window());
    return window && window->isMainWindow();
}

std::shared_ptr<ZVGradient> makeWellShadingDark()
{
    return shading(0xB0B0B0, 0xAAAAAA, 90);
}

std::shared_ptr<ZVGradient> makeWellShadingLight()
{
    return shading(0xF3F3F3, 0xCBCBCB, -90);
}

void drawWellFrames(const Rect& bounds, bool enabled, bool windowIsMain)
{
    const Rect outer = wellOuterRect(bounds);
    platform::setStrokeColor(Color::colorWithCalibratedWhite(0.6));
    platform::BezierPath::strokeRect(wellInnerRect(bounds));
    // The veil dims the content and the inner frame; the outer frame is stroked afterwards and
    // keeps its full strength.
    if (!enabled) {
        platform::setFillColor(Color::colorWithCalibratedWhite(1, 0.3));
        platform::BezierPath::fillRect(outer);
    }
    platform::setStrokeColor(Color::colorWithCalibratedWhite(windowIsMain ? 0.4 : 0.6));
    platform::BezierPath::strokeRect(outer);
}

}  // namespace ZVAppKit::detail
