/*
 * Paints a splitter handle as a gradient bar with two edge lines and an etched grip. One set of
 * drawing calls serves both orientations, because the painter is turned first when the panes sit
 * side by side.
 */
#include <Application/UI/Chrome/detail/TabSplitViewDivider.h>

#include <Application/UI/Chrome/ChromeDrawing.h>
#include <Application/UI/Chrome/TFColorScheme.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <QPainter>

using platform::Point;

namespace ToonfoldUI {

TabSplitViewDivider::TabSplitViewDivider(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TabSplitViewDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn for stacked panes (a horizontal bar); side by side, the bar is drawn in a
    // turned coordinate system whose "across" is the widget's x.
    const bool stacked = orientation() == Qt::Vertical;
    QSizeF size = rect().size();
    if (!stacked) {
        // Moves the origin to the top right and turns clockwise, so a point (x, y) lands at (width
        // − y, x). For a handle 12 wide and 300 high, (0, 0) lands at (12, 0) and (300, 12) at (0,
        // 300).
        painter.translate(size.width(), 0);
        painter.rotate(90);
        // From here on w is the bar's length and h its thickness, whatever the orientation.
        size.transpose();
    }
    const double w = size.width(), h = size.height();
    fillThemeGradient(painter, QRectF(QPointF(0, 0), size), TFSoftGrayGradient, 90, true);
    const QColor edge = themeColor(ZVAppThemeEdgeColor, Qt::gray);
    fillSharpLine(painter, size, Point(0, 0), Point(w, 0), true, edge);
    fillSharpLine(painter, size, Point(0, h - 1), Point(w, h - 1), true, edge);
    const double cx = w / 2, cy = h / 2;
    const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    // With h = 12, grey lies at 4.5 and 7.5, and white one point further at 5.5 and 8.5.
    for (double y : {cy - 1.5, cy + 1.5})
        fillSharpLine(painter, size, Point(cx - 5, y), Point(cx + 5, y), true, grey);
    for (double y : {cy - 0.5, cy + 2.5})
        fillSharpLine(painter, size, Point(cx - 5, y), Point(cx + 5, y), true, Qt::white);
}

}  // namespace ToonfoldUI
