/*
 * Paints strips of the theme's edge colour along the widget's sides and leaves the middle
 * untouched.
 */
#include <Application/UI/Chrome/detail/EdgeBorderOverlay.h>

#include <Application/UI/Chrome/ChromeDrawing.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <QPainter>

namespace ToonfoldUI {

EdgeBorderOverlay::EdgeBorderOverlay(QWidget* parent) : QWidget(parent)
{
    // Clicks must reach the widgets below, since this one covers them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a background of its own, the unpainted middle keeps showing what lies underneath.
    setAttribute(Qt::WA_NoSystemBackground);
}

void EdgeBorderOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor edge = themeColor(ZVAppThemeEdgeColor, Qt::gray);
    const QRectF b = rect();
    const double t = 2;
    painter.fillRect(QRectF(b.left(), b.top(), b.width(), t), edge);
    painter.fillRect(QRectF(b.left(), b.bottom() + 1 - t, b.width(), t), edge);
    painter.fillRect(QRectF(b.left(), b.top() + t, t, b.height() - 2 * t), edge);
    painter.fillRect(QRectF(b.right() + 1 - t, b.top() + t, t, b.height() - 2 * t), edge);
}

}  // namespace ToonfoldUI
