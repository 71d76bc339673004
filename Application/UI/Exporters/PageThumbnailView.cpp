/*
 * Keeps a page's picture as a QImage, converted once when it is set, and paints it centred in a
 * bezel of fixed size.
 */
#include <Application/UI/Exporters/PageThumbnailView.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <QPainter>

namespace ToonfoldUI {

PageThumbnailView::PageThumbnailView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void PageThumbnailView::setImage(const std::shared_ptr<ZVImage>& image)
{
    // Compared by pointer: the same image object set again costs no conversion or repaint.
    if (image == m_image)
        return;
    m_image = image;
    m_picture = image ? image->CGImage() : QImage();
    update();
}

void PageThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The gray bezel: a light well with a darker edge.
    const QRectF bezel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QColor(150, 150, 150));
    painter.setBrush(QColor(232, 232, 232));
    painter.drawRect(bezel);
    if (m_picture.isNull())
        return;
    // In a view of 54 × 70 the well is 46 × 62; a square picture becomes 46 × 46 and is drawn at x
    // 4, y 12.
    const QRectF well = QRectF(rect()).adjusted(4, 4, -4, -4);
    QSizeF size = QSizeF(m_picture.size());
    size.scale(well.size(), Qt::KeepAspectRatio);
    const QRectF target(well.center().x() - size.width() / 2, well.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.drawImage(target, m_picture);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
}

}  // namespace ToonfoldUI
