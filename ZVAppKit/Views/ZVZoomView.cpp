#include <ZVAppKit/Views/ZVZoomView.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>

#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Graphics/GraphicsContext.h>

#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

ZVZoomView::ZVZoomView(const Rect& frame, QWidget* parent)
    : QAbstractScrollArea(parent), m_frame(frame), m_bounds(Point(), frame.size), m_router(*viewport(), *this)
{
    setZoomRangeMinimum(0.01f, 10.0f);
    setFrameShape(QFrame::NoFrame);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    updateScrollBars();
}

ZVZoomView::~ZVZoomView() = default;

void ZVZoomView::drawRect(const Rect&) {}

// ---- The document view's rectangles

void ZVZoomView::setFrame(const Rect& frame)
{
    m_frame = frame;
    updateScrollBars();
    viewport()->update();
}

void ZVZoomView::setBounds(const Rect& bounds)
{
    m_bounds = bounds;
    viewport()->update();
}

void ZVZoomView::scaleUnitSquareToSize(Size size)
{
    if (size.width != 0 && size.height != 0)
        m_bounds.size = Size(m_bounds.size.width / size.width, m_bounds.size.height / size.height);
}

Size ZVZoomView::documentScale() const
{
    const double sx = m_bounds.size.width != 0 ? m_frame.size.width / m_bounds.size.width : 1;
    const double sy = m_bounds.size.height != 0 ? m_frame.size.height / m_bounds.size.height : 1;
    return Size(sx, sy);
}

// ---- Scale

Size ZVZoomView::scaleSizeToScreen(Size size) const
{
    return Size(size.width / currentScale(), size.height / currentScale());
}

float ZVZoomView::calcScaleForHeight(float height) const
{
    return float(viewport()->height()) / height / _resolutionAdjustment();
}

void ZVZoomView::setZoomRangeMinimum(float minimum, float maximum)
{
    m_minimumScale = minimum * _resolutionAdjustment();
    m_maximumScale = maximum * _resolutionAdjustment();
}

void ZVZoomView::zoomViewByFactor(float factor, Point centerAtPoint)
{
    const float current = currentScale();
    const float g = _resolutionAdjustment() * factor;
    if (g == 1.0f)
        return;
    float k = g;
    float s = current * g;
    if (minimumScale() > s) {
        s = minimumScale();
        k = s / current;
    }
    if (s > maximumScale()) {
        s = maximumScale();
        k = s / current;
    }
    if (s == current)
        return;   // already at the limit in that direction
    m_currentScale = s;
    const Rect bounds = m_bounds;
    Rect frame = m_frame;
    frame.size = Size(frame.size.width * double(k), frame.size.height * double(k));
    scaleUnitSquareToSize(Size(k, k));
    setFrame(frame);
    setBounds(bounds);
    scrollPointToCenter(centerAtPoint);
    setNeedsDisplay(true);
    ZVNotificationCenter::defaultCenter().postNotificationName(ZVZoomViewDidChangeScaleNotification, runtimeObject());
}

void ZVZoomView::zoomViewByFactor(float factor)
{
    zoomViewByFactor(factor, centeredPointInDocView());
}

void ZVZoomView::zoomViewToAbsoluteScale(float scale)
{
    zoomViewByFactor(scale / currentScale());
}

void ZVZoomView::zoomViewToAbsoluteScale(float scale, Point centerAtPoint)
{
    zoomViewByFactor(scale / currentScale(), centerAtPoint);
}

void ZVZoomView::zoomToFitHeight(float height, Point centerAtPoint)
{
    const float s = float(double(viewport()->height()) / double(height));
    zoomViewToAbsoluteScale(s / _resolutionAdjustment(), centerAtPoint);
}

void ZVZoomView::zoomFitInWindow()
{
    zoomViewToFitRect(Rect(0, 0, viewport()->width(), viewport()->height()));
}

void ZVZoomView::zoomViewToFitRect(const Rect& rect)
{
    const float wide = float(rect.size.width / m_frame.size.width);
    const float high = float(rect.size.height / m_frame.size.height);
    zoomViewByFactor(std::min(wide, high));
}

void ZVZoomView::zoomViewToRect(const Rect& rect)
{
    const Rect visible = documentVisibleRect();
    const float factor = std::min(float(visible.size.width / rect.size.width), float(visible.size.height / rect.size.height));
    zoomViewByFactor(factor, Point(rect.origin.x + rect.size.width * 0.5, rect.origin.y + rect.size.height * 0.5));
}

void ZVZoomView::zoomWithScrollWheelDelta(float delta, Point centerAtPoint)
{
    zoomViewByFactor(delta > 0 ? 1.1f : 0.9f, centerAtPoint);
}

Size ZVZoomView::scaleFullSizeToCurrentZoom(Size size) const
{
    return Size(size.width * currentScale(), size.height * currentScale());
}

void ZVZoomView::scrollWheel(const platform::Event& event)
{
    if (!ZVAppKit::optionKeyIsDown(event) && !ZVAppKit::commandKeyIsDown(event)) {
        passOn();   // the scroll area scrolls
        return;
    }
    // Qt turns Alt with a vertical wheel into a horizontal one.
    const float delta = float(event.deltaY() != 0 ? event.deltaY() : event.deltaX());
    // The document point under the pointer is to stay there: the centre to zoom about
    // lies that far from it at the scale the zoom will reach.
    const Point anchor = convertPointFromWindow(event.locationInWindow());
    const float current = currentScale();
    const float reached = std::clamp(current * _resolutionAdjustment() * (delta > 0 ? 1.1f : 0.9f), minimumScale(),
                                     maximumScale());
    const Size scale = documentScale();
    const double ratio = double(reached) / double(current);
    const QPointF pointer = convertPointToViewport(anchor);
    const double dx = (pointer.x() - viewport()->width() / 2.0) / (scale.width * ratio);
    const double dy = (pointer.y() - viewport()->height() / 2.0) / (scale.height * ratio);
    const Point centre(anchor.x - dx, isFlipped() ? anchor.y - dy : anchor.y + dy);
    zoomWithScrollWheelDelta(delta, centre);
}

// ---- Scrolling

Rect ZVZoomView::viewportRectInDocument() const
{
    const Size scale = documentScale();
    const double width = viewport()->width() / scale.width, height = viewport()->height() / scale.height;
    const double x = m_bounds.origin.x + horizontalScrollBar()->value() / scale.width;
    if (isFlipped())
        return Rect(x, m_bounds.origin.y + verticalScrollBar()->value() / scale.height, width, height);
    const double top = m_bounds.origin.y + m_bounds.size.height - verticalScrollBar()->value() / scale.height;
    return Rect(x, top - height, width, height);
}

Rect ZVZoomView::documentVisibleRect() const
{
    const Rect visible = viewportRectInDocument().intersection(m_bounds.standardized());
    return visible.isNull() ? platform::RectZero : visible;
}

Point ZVZoomView::centeredPointInDocView() const
{
    const Rect visible = documentVisibleRect();
    return Point(visible.origin.x + visible.size.width * 0.5, visible.origin.y + visible.size.height * 0.5);
}

void ZVZoomView::scrollPointToCenter(Point point)
{
    const Rect visible = documentVisibleRect();
    scrollPoint(Point(point.x - visible.size.width * 0.5, point.y - visible.size.height * 0.5));
}

void ZVZoomView::scrollPoint(Point point)
{
    const Size scale = documentScale();
    horizontalScrollBar()->setValue(int(std::lround((point.x - m_bounds.origin.x) * scale.width)));
    if (isFlipped()) {
        verticalScrollBar()->setValue(int(std::lround((point.y - m_bounds.origin.y) * scale.height)));
    } else {
        const double top = m_bounds.origin.y + m_bounds.size.height;
        verticalScrollBar()->setValue(int(std::lround((top - point.y) * scale.height - viewport()->height())));
    }
}

void ZVZoomView::updateScrollBars()
{
    const int wide = int(std::ceil(m_frame.size.width - 1e-9)), high = int(std::ceil(m_frame.size.height - 1e-9));
    const int viewWide = viewport()->width(), viewHigh = viewport()->height();
    horizontalScrollBar()->setRange(0, std::max(0, wide - viewWide));
    horizontalScrollBar()->setPageStep(std::max(1, viewWide));
    verticalScrollBar()->setRange(0, std::max(0, high - viewHigh));
    verticalScrollBar()->setPageStep(std::max(1, viewHigh));
}

void ZVZoomView::setNeedsDisplay(bool flag)
{
    if (flag)
        viewport()->update();
}

// ---- Coordinates

Point ZVZoomView::convertPointFromViewport(QPointF point) const
{
    const Size scale = documentScale();
    const double x = m_bounds.origin.x + (horizontalScrollBar()->value() + point.x()) / scale.width;
    const double down = (verticalScrollBar()->value() + point.y()) / scale.height;
    return Point(x, isFlipped() ? m_bounds.origin.y + down : m_bounds.origin.y + m_bounds.size.height - down);
}

QPointF ZVZoomView::convertPointToViewport(Point point) const
{
    const Size scale = documentScale();
    const double x = (point.x - m_bounds.origin.x) * scale.width - horizontalScrollBar()->value();
    const double down = isFlipped() ? point.y - m_bounds.origin.y : m_bounds.origin.y + m_bounds.size.height - point.y;
    return QPointF(x, down * scale.height - verticalScrollBar()->value());
}

Point ZVZoomView::convertPointFromWindow(Point point) const
{
    return convertPointFromViewport(viewport()->mapFrom(window(), QPointF(point.x, point.y)));
}

// ---- Qt

bool ZVZoomView::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && m_router.handle(event) && event->isAccepted())
            return true;
        event->setAccepted(true);
    }
    return QAbstractScrollArea::event(event);
}

bool ZVZoomView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        paintViewport(static_cast<QPaintEvent*>(event));
        return true;
    }
    if (m_router.handle(event)) {
        // A wheel event the view passed on scrolls, as in any scroll area.
        if (event->type() == QEvent::Wheel && !event->isAccepted())
            return QAbstractScrollArea::viewportEvent(event);
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ZVZoomView::paintViewport(QPaintEvent* event)
{
    QPainter painter(viewport());
    const Rect visible = viewportRectInDocument();
    const Size scale = documentScale();
    m_backing.paint(painter, event->rect(), QSizeF(viewport()->size()), viewport()->devicePixelRatioF(), isFlipped(),
                    [&](platform::GraphicsContext& context, const Rect& dirty) {
                        // Viewport points to document units.
                        context.scaleCTM(scale.width, scale.height);
                        context.translateCTM(-visible.origin.x, -visible.origin.y);
                        const Rect dirtyInDocument(visible.origin.x + dirty.origin.x / scale.width,
                                                   visible.origin.y + dirty.origin.y / scale.height,
                                                   dirty.size.width / scale.width, dirty.size.height / scale.height);
                        drawRect(dirtyInDocument);
                    });
}

void ZVZoomView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ZVZoomView::scrollContentsBy(int, int)
{
    viewport()->update();
}
