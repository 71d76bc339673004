/*
 * Paints the element well's background and its top edge line straight from the theme, with white
 * and grey as fallbacks.
 */
#include <Application/UI/Chrome/TFElementWellBackgroundView.h>

#include <Application/UI/Chrome/ChromeDrawing.h>
#include <Application/UI/Chrome/TFColorScheme.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <QPaintEvent>
#include <QPainter>

TFElementWellBackgroundView::TFElementWellBackgroundView(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear behind an opaque widget, so paintEvent has to fill the whole exposed
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFElementWellBackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ToonfoldUI::themeColor(TFDragSourceBackgroundColor, Qt::white));
    const QSizeF size = rect().size();
    const double h = size.height();
    // The view counts y upwards, so h - 1 is the top row.
    ToonfoldUI::fillSharpLine(painter, size, platform::Point(0, h - 1), platform::Point(size.width(), h - 1), false,
                              ToonfoldUI::themeColor(ZVAppThemeEdgeColor, Qt::gray));
}
