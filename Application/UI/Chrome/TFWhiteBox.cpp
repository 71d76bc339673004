/*
 * Fills only the area being repainted with white, which is enough for a widget declared opaque.
 */
#include <Application/UI/Chrome/TFWhiteBox.h>

#include <QPaintEvent>
#include <QPainter>

TFWhiteBox::TFWhiteBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFWhiteBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}
