/*
 * Bridges Qt's widget events and the platform's drawing and input. A paint goes through the
 * backing bitmap, which calls drawRect with the dirty rect in view coordinates; other events reach
 * the router first and QWidget only when the router declines them. The conversions between the two
 * systems read isFlipped and the height at the moment of the call, so a converted point is valid
 * only while the view keeps that size.
 */
#include <Platform/UI/Views/View.h>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace platform {

View::View(QWidget* parent) : QWidget(parent), m_router(*this, *this) {}

View::~View() = default;

void View::drawRect(const Rect&) {}

Rect View::bounds() const
{
    return Rect(0, 0, width(), height());
}

void View::setNeedsDisplay(bool flag)
{
    if (flag)
        update();
}

void View::setNeedsDisplayInRect(const Rect& rect)
{
    // Whole widget pixels that cover the rect, so antialiased edges are repainted too.
    const QRectF r = convertRectToWidget(rect);
    // A QRect built from two points includes the second one, so the ceiled corner is pulled back
    // by one. A rect from x 1.2 to 3.5 gives 1 and 4, then pixels 1 to 3, which cover 1.0 to 4.0.
    update(QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                 QPoint(int(std::ceil(r.right())), int(std::ceil(r.bottom())))).adjusted(0, 0, -1, -1));
}

Point View::convertPointFromWidget(QPointF point) const
{
    // Mirroring is its own inverse: in an unflipped view 100 points high, y 30 becomes 70 here and
    // convertPointToWidget turns 70 back into 30.
    return isFlipped() ? Point(point.x(), point.y()) : Point(point.x(), height() - point.y());
}

QPointF View::convertPointToWidget(Point point) const
{
    return isFlipped() ? QPointF(point.x, point.y) : QPointF(point.x, height() - point.y);
}

Rect View::convertRectFromWidget(const QRectF& rect) const
{
    return BackingBitmap::viewRectFromWidgetRect(rect, height(), isFlipped());
}

QRectF View::convertRectToWidget(const Rect& rect) const
{
    return BackingBitmap::widgetRectFromViewRect(rect, height(), isFlipped());
}

Point View::convertPointFromView(Point point, const QWidget* view) const
{
    // Screen coordinates are the common ground, so the two widgets need not share a parent or even
    // a window.
    QPointF global;
    if (!view) {
        global = window()->mapToGlobal(QPointF(point.x, point.y));
    } else if (const auto* other = dynamic_cast<const View*>(view)) {
        // The other view's own height and orientation apply here; this view's are applied only in
        // the last step.
        global = other->mapToGlobal(other->convertPointToWidget(point));
    } else {
        global = view->mapToGlobal(QPointF(point.x, point.y));
    }
    return convertPointFromWidget(mapFromGlobal(global));
}

Point View::convertPointToView(Point point, const QWidget* view) const
{
    const QPointF global = mapToGlobal(convertPointToWidget(point));
    if (!view) {
        const QPointF p = window()->mapFromGlobal(global);
        return Point(p.x(), p.y());
    }
    if (const auto* other = dynamic_cast<const View*>(view))
        return other->convertPointFromWidget(other->mapFromGlobal(global));
    const QPointF p = view->mapFromGlobal(global);
    return Point(p.x(), p.y());
}

void View::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the part the enclosing viewports show is backed: a tall view (a long
    // script) is far beyond the largest bitmap.
    // A view not on screen (a grab before it is shown) is backed whole.
    QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty())
        visible = rect();
    m_backing.paint(painter, event->rect(), visible, QSizeF(width(), height()), devicePixelRatioF(), isFlipped(),
                    [this](GraphicsContext&, const Rect& dirty) { drawRect(dirty); });
}

// ---- Input

void View::beginDragSession(std::shared_ptr<DragSession> session, const Event& press)
{
    m_router.beginDragSession(std::move(session), press);
}

bool View::event(QEvent* event)
{
    // isOpaque is virtual, so a call from the constructor would get the base answer; by Polish and
    // Show the subclass is complete. A changed answer takes effect at the next Show.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
        setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
    // Tab and Backtab move the focus as in every widget.
    const bool focusKey = event->type() == QEvent::KeyPress
                          && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab
                              || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab);
    // Returning true keeps the event from QWidget::event, and so from handlers such as paintEvent
    // that it dispatches to.
    if (!focusKey && m_router.handle(event))
        return true;
    return QWidget::event(event);
}

}  // namespace platform
