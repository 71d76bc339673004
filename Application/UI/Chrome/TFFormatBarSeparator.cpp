#include <Application/UI/Chrome/TFFormatBarSeparator.h>

#include <Application/UI/Chrome/ChromeDrawing.h>

#include <QPainter>

#include <cmath>

TFFormatBarSeparator::TFFormatBarSeparator(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TFFormatBarSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSizeF size = rect().size();
    // The line at w/2 + 0.5 covers the column from floor(w/2): whole points at any width.
    const double x = std::floor(size.width() / 2);
    ToonfoldUI::fillSharpLine(painter, size, platform::Point(x, 0), platform::Point(x, size.height()), false,
                              QColor::fromRgbF(0.5f, 0.5f, 0.5f));
}
