/*
 * Turns a mouse drag on an image view into a Qt drag. mouseDragged has dragItemForEvent build the
 * item, which includes asking the delegate to fill a fresh pasteboard, and calls startDrag only if
 * that succeeds.
 */
#include <ZVAppKit/Wells/ZVDraggableImageView.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Additions/NSImage+ZVAdditions.h>
#include <ZVAppKit/Wells/ZVDraggableImageViewDelegate.h>

#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>

#include <QDrag>
#include <QMimeData>

using platform::Point;

ZVDraggableImageView::ZVDraggableImageView(QWidget* parent) : platform::ImageView(parent) {}

std::optional<ZVImageViewDragItem> ZVDraggableImageView::dragItemForEvent(const platform::Event& event)
{
    if (!_delegate || !image() || !image()->isValid())
        return std::nullopt;
    ZVImageViewDragItem item;
    item.image = ZVAppKit::imageWithAlpha(*image(), 0.5f);
    if (!item.image)
        return std::nullopt;
    item.pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
    if (!_delegate->imageViewWriteDataToPasteboard(*this, *item.pasteboard).value_or(false))
        return std::nullopt;
    const Point pointer = ZVAppKit::locationInView(event, *this);
    const platform::Size size = item.image->size();
    // With the pointer at (100, 80) and a picture of 40 by 30, the top left is (80, 65).
    item.imageLocation = Point(pointer.x - size.width / 2, pointer.y - size.height / 2);
    return item;
}

void ZVDraggableImageView::startDrag(const ZVImageViewDragItem& item)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(item.pasteboard->mimeData());
    const double ratio = devicePixelRatioF();
    // The pixels are fetched for the screen's ratio and the same ratio is set on the QImage, so a
    // high-density screen gets a sharp picture that is not drawn larger.
    QImage picture = item.image->CGImageForScale(ratio);
    picture.setDevicePixelRatio(ratio);
    drag->setPixmap(QPixmap::fromImage(picture));
    // The hot spot, not imageLocation, centres the picture here; it is in logical units, so 40 by
    // 30 gives (20, 15) at every pixel ratio.
    drag->setHotSpot(QPoint(int(item.image->size().width / 2), int(item.image->size().height / 2)));
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

void ZVDraggableImageView::mouseDragged(const platform::Event& event)
{
    // QDrag::exec returns only when the drag has ended and handles events meanwhile, so another
    // drag event could arrive here and start a second drag without this flag.
    if (m_dragging)
        return;
    std::optional<ZVImageViewDragItem> item = dragItemForEvent(event);
    if (!item)
        return;
    m_dragging = true;
    startDrag(*item);
    m_dragging = false;
}
