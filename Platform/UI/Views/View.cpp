#include <Platform/UI/Views/View.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace platform {

View::View(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(false);
}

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
    update(QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                 QPoint(int(std::ceil(r.right())), int(std::ceil(r.bottom())))).adjusted(0, 0, -1, -1));
}

Point View::convertPointFromWidget(QPointF point) const
{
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
    QPointF global;
    if (!view) {
        global = window()->mapToGlobal(QPointF(point.x, point.y));
    } else if (const auto* other = dynamic_cast<const View*>(view)) {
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
    m_backing.paint(painter, event->rect(), QSizeF(width(), height()), devicePixelRatioF(), isFlipped(),
                    [this](GraphicsContext&, const Rect& dirty) { drawRect(dirty); });
}

// ---- Input

void View::mouseDown(const Event&) { m_passedOn = true; }
void View::mouseDragged(const Event&) { m_passedOn = true; }
void View::mouseUp(const Event&) { m_passedOn = true; }
void View::mouseMoved(const Event&) { m_passedOn = true; }
void View::rightMouseDown(const Event&) { m_passedOn = true; }
void View::rightMouseUp(const Event&) { m_passedOn = true; }
void View::scrollWheel(const Event&) { m_passedOn = true; }
void View::keyDown(const Event&) { m_passedOn = true; }
void View::keyUp(const Event&) { m_passedOn = true; }
void View::magnifyWithEvent(const Event&) { m_passedOn = true; }
void View::rotateWithEvent(const Event&) { m_passedOn = true; }

void View::dispatchMouse(QMouseEvent* event)
{
    const std::optional<Event> e = Event::fromMouseEvent(*event, this);
    if (!e) {
        event->ignore();
        return;
    }
    m_passedOn = false;
    switch (e->type()) {
    case EventType::LeftMouseDown: mouseDown(*e); break;
    case EventType::LeftMouseDragged: mouseDragged(*e); break;
    case EventType::LeftMouseUp: mouseUp(*e); break;
    case EventType::MouseMoved: mouseMoved(*e); break;
    case EventType::RightMouseDown: rightMouseDown(*e); break;
    case EventType::RightMouseUp: rightMouseUp(*e); break;
    default: m_passedOn = true; break;
    }
    event->setAccepted(!m_passedOn);
}

void View::mousePressEvent(QMouseEvent* event)
{
    dispatchMouse(event);
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    dispatchMouse(event);
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    dispatchMouse(event);
}

void View::mouseDoubleClickEvent(QMouseEvent* event)
{
    dispatchMouse(event);
}

void View::wheelEvent(QWheelEvent* event)
{
    m_passedOn = false;
    if (const std::optional<Event> e = Event::fromWheelEvent(*event, this))
        scrollWheel(*e);
    event->setAccepted(!m_passedOn);
}

void View::keyPressEvent(QKeyEvent* event)
{
    m_passedOn = false;
    if (const std::optional<Event> e = Event::fromKeyEvent(*event, this))
        keyDown(*e);
    event->setAccepted(!m_passedOn);
}

void View::keyReleaseEvent(QKeyEvent* event)
{
    m_passedOn = false;
    if (const std::optional<Event> e = Event::fromKeyEvent(*event, this))
        keyUp(*e);
    event->setAccepted(!m_passedOn);
}

bool View::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (const std::optional<Event> e = Event::fromNativeGestureEvent(*gesture, this)) {
            m_passedOn = false;
            if (e->type() == EventType::Magnify)
                magnifyWithEvent(*e);
            else if (e->type() == EventType::Rotate)
                rotateWithEvent(*e);
            else
                m_passedOn = true;
            event->setAccepted(!m_passedOn);
            return !m_passedOn;
        }
    }
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
        setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
    return QWidget::event(event);
}

}  // namespace platform
