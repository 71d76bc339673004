/*
 * Paints a grey gradient over the whole widget, then one edge line on top of it.
 */
#include <Application/UI/Chrome/TFTexturedBackgroundView.h>

#include <Application/UI/Chrome/ChromeDrawing.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <QPainter>

namespace {

const platform::Value& sharedGradient()
{
    // Built on the first paint rather than at program start, then reused by every later one.
    static const platform::Value gradient(ZVGradient::gradientWithStartingColor(
        ZVAdditions::colorWithCalibratedHexRGB(0xE0E0E0, 1.0f), ZVAdditions::colorWithCalibratedHexRGB(0xB0B0B0, 1.0f)));
    return gradient;
}

}  // namespace

TFTexturedBackgroundView::TFTexturedBackgroundView(QWidget* parent) : QWidget(parent)
{
    // The gradient covers every pixel, so Qt need not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFTexturedBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSizeF size = rect().size();
    ToonfoldUI::fillGradient(painter, rect(), sharedGradient(), -90, false);
    const double h = size.height();
    // Not flipped, so y counts upwards: in a view 30 high, y = 29 is the top row.
    ToonfoldUI::fillSharpLine(painter, size, platform::Point(0, h - 1), platform::Point(size.width(), h - 1), false,
                              ToonfoldUI::themeColor(ZVAppThemeEdgeColor, Qt::gray));
}
