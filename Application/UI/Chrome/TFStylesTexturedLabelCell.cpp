#include <Application/UI/Chrome/TFStylesTexturedLabelCell.h>

QRectF TFStylesTexturedLabelCell::titleRectForBounds(const QRectF& bounds) const
{
    QRectF title = TFTexturedLabelCell::titleRectForBounds(bounds);
    title.moveLeft(76 - title.width() / 2);
    return title;
}
