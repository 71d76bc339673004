/*
 * Shifts the inherited title rectangle sideways so that its middle lies at x = 76.
 */
#include <Application/UI/Chrome/TFStylesTexturedLabelCell.h>

TFStylesTexturedLabelCell::TFStylesTexturedLabelCell(const QString& title, QWidget* parent)
    : TFTexturedLabelCell(title, parent)
{
    setAlignment(Qt::AlignCenter);
}

QRectF TFStylesTexturedLabelCell::titleRectForBounds(const QRectF& bounds) const
{
    QRectF title = TFTexturedLabelCell::titleRectForBounds(bounds);
    // Only x changes: a 200-wide header gives a 196-wide rectangle, so its left goes to 76 − 98 =
    // −22.
    title.moveLeft(76 - title.width() / 2);
    return title;
}
