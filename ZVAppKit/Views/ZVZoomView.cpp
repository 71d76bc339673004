/*
 * Shows a document through two rectangles, and derives the mapping between viewport and document
 * from their ratio and the scroll bar values. Painting, scrolling, cursor choice and tracking all
 * rest on that mapping, so they move together when a rectangle or a bar changes. Zoom requests are
 * reduced to a factor for the two-argument zoomViewByFactor, which limits it, resizes the frame,
 * recentres and then notifies. Qt's events come in through event and viewportEvent, where a mouse
 * move updates the cursor and tracking rectangles before the router gets it.
 */
#include <ZVAppKit/Views/ZVZoomView.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>

#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/UI/Events/CurrentEvent.h>

#include <QEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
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
    // Turns mouse tracking on, so that the first move arrives and has the cursor list built.
    invalidateCursorRects();
}

ZVZoomView::~ZVZoomView() = default;

void ZVZoomView::drawRect(const Rect&) {}

// ---- The document view's rectangles

void ZVZoomView::setFrame(const Rect& frame)
{
    // The scroll ranges come from the frame's size, so they are renewed with it; without that,
    // scrolling would be limited to the old extent.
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
    // A zero factor on either axis leaves the bounds alone, as both divisions need a nonzero
    // factor.
    if (size.width != 0 && size.height != 0)
        m_bounds.size = Size(m_bounds.size.width / size.width, m_bounds.size.height / size.height);
}

Size ZVZoomView::documentScale() const
{
    // A frame 1200 wide over bounds 600 wide gives 2. An axis whose bounds are zero counts as 1,
    // which avoids dividing by zero here.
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
    // The factor is relative to the current scale, and the adjustment is multiplied in here;
    // callers that mean an absolute scale have to allow for it.
    const float g = _resolutionAdjustment() * factor;
    if (g == 1.0f)
        return;
    float k = g;
    float s = current * g;
    // When a limit cuts the scale, the factor is worked out again from what is really reached, so
    // frame and scale stay in step. At scale 4 with maximum 10, a factor of 3 asks for 12, becomes
    // 10, and k becomes 2.5.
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
    // The bounds are saved because scaleUnitSquareToSize shrinks them. Doubling a document of 600
    // from scale 1 takes the bounds to 300 and the frame to 1200; putting the bounds back to 600
    // leaves a ratio of 2, while the document keeps its own units.
    const Rect bounds = m_bounds;
    Rect frame = m_frame;
    frame.size = Size(frame.size.width * double(k), frame.size.height * double(k));
    scaleUnitSquareToSize(Size(k, k));
    setFrame(frame);
    setBounds(bounds);
    // Must follow setFrame: the bars clamp to their range, and the old range could cut off the new
    // position.
    scrollPointToCenter(centerAtPoint);
    setNeedsDisplay(true);
    if (m_pointer)
        updateCursor(*m_pointer);   // the document moved under a resting pointer
    // Posted last, so observers find the new scale, rectangles and scroll position in place.
    ZVNotificationCenter::defaultCenter().postNotificationName(ZVZoomViewDidChangeScaleNotification, runtimeObject());
}

void ZVZoomView::zoomViewByFactor(float factor)
{
    // The centre is read before anything changes, so the middle of the visible part stays in the
    // middle as far as scrolling allows.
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
    // A viewport 900 high and a height of 600 give 1.5. The adjustment divided out on the next
    // line is multiplied back in by zoomViewByFactor, so 1.5 is the scale reached, within the
    // range.
    const float s = float(double(viewport()->height()) / double(height));
    zoomViewToAbsoluteScale(s / _resolutionAdjustment(), centerAtPoint);
}

void ZVZoomView::zoomFitInWindow()
{
    zoomViewToFitRect(Rect(0, 0, viewport()->width(), viewport()->height()));
}

void ZVZoomView::zoomViewToFitRect(const Rect& rect)
{
    // Compares with the frame, which already includes the current scale, so the quotient is a
    // relative factor. A frame of 1000 × 2000 and a rectangle of 500 × 500 give 0.5 and 0.25; the
    // smaller one makes both sides fit.
    const float wide = float(rect.size.width / m_frame.size.width);
    const float high = float(rect.size.height / m_frame.size.height);
    zoomViewByFactor(std::min(wide, high));
}

void ZVZoomView::zoomViewToRect(const Rect& rect)
{
    const Rect visible = documentVisibleRect();
    // Both sizes are in document units here. With 400 × 300 visible, a rectangle of 100 × 100
    // gives 4 and 3, and 3 keeps all of it in view.
    const float factor = std::min(float(visible.size.width / rect.size.width), float(visible.size.height / rect.size.height));
    zoomViewByFactor(factor, Point(rect.origin.x + rect.size.width * 0.5, rect.origin.y + rect.size.height * 0.5));
}

void ZVZoomView::zoomWithScrollWheelDelta(float delta, Point centerAtPoint)
{
    // Only the sign of the delta counts, not its size; zero zooms out.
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
    // Has to use the same steps and limits as zoomWithScrollWheelDelta and zoomViewByFactor; if
    // they differed, the document would slide under the pointer.
    const float reached = std::clamp(current * _resolutionAdjustment() * (delta > 0 ? 1.1f : 0.9f), minimumScale(),
                                     maximumScale());
    const Size scale = documentScale();
    const double ratio = double(reached) / double(current);
    const QPointF pointer = convertPointToViewport(anchor);
    // In a viewport 800 wide with the pointer at 600, going from scale 1 to 1.1 gives 200 / 1.1,
    // about 181.8. A centre that far left of the anchor puts the anchor 200 points right of the
    // middle again, under the pointer.
    const double dx = (pointer.x() - viewport()->width() / 2.0) / (scale.width * ratio);
    const double dy = (pointer.y() - viewport()->height() / 2.0) / (scale.height * ratio);
    // Viewport y runs down, so the vertical offset changes sign when the document's y runs up.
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
    // With y up, bar value 0 shows the document's top, its largest y, and the origin lies one
    // viewport height below. For bounds 1000 high, scale 2, a viewport of 400 and value 100, the
    // top is 950 and the origin 750.
    const double top = m_bounds.origin.y + m_bounds.size.height - verticalScrollBar()->value() / scale.height;
    return Rect(x, top - height, width, height);
}

Rect ZVZoomView::documentVisibleRect() const
{
    // A viewport larger than the document reaches beyond it, so the result is cut to the bounds;
    // with no overlap it is the zero rectangle.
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
    // A target outside the bar's range is clamped by setValue, so a point near an edge may not
    // reach the wanted place.
    horizontalScrollBar()->setValue(int(std::lround((point.x - m_bounds.origin.x) * scale.width)));
    if (isFlipped()) {
        verticalScrollBar()->setValue(int(std::lround((point.y - m_bounds.origin.y) * scale.height)));
    } else {
        const double top = m_bounds.origin.y + m_bounds.size.height;
        // The reverse of viewportRectInDocument: y 750 in bounds 1000 high at scale 2 with a
        // viewport of 400 gives 250 × 2 − 400 = 100.
        verticalScrollBar()->setValue(int(std::lround((top - point.y) * scale.height - viewport()->height())));
    }
}

void ZVZoomView::updateScrollBars()
{
    // The small subtraction absorbs rounding noise from repeated zooming: 1200.0000000001 stays
    // 1200 and does not become 1201, which would add a point of needless scrolling.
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

void ZVZoomView::setNeedsDisplayInRect(const Rect& rect)
{
    const Rect r = rect.standardized();
    const QPointF a = convertPointToViewport(r.origin);
    const QPointF b = convertPointToViewport(Point(r.maxX(), r.maxY()));
    // Outward to whole points, so the edges' antialiased pixels are drawn again too.
    const QRect area = QRectF(a, b).normalized().toAlignedRect().intersected(viewport()->rect());
    if (!area.isEmpty())
        viewport()->update(area);
}

bool ZVZoomView::autoscroll(const platform::Event& event)
{
    // Events carry window coordinates, so the point is moved into the viewport before its distance
    // outside is measured.
    const Point inWindow = ZVAppKit::locationInWindow(event, window());
    const QPointF p = viewport()->mapFrom(window(), QPointF(inWindow.x, inWindow.y));
    const double width = viewport()->width(), height = viewport()->height();
    // How far outside the viewport, at most a viewport.
    auto beyond = [](double v, double extent) {
        // In a viewport 400 wide, a position of 430 gives 30 and one of −900 gives −400; less than
        // half a point outside rounds to no scrolling.
        if (v < 0)
            return std::max(v, -extent);
        if (v > extent)
            return std::min(v - extent, extent);
        return 0.0;
    };
    const int dx = int(std::lround(beyond(p.x(), width)));
    const int dy = int(std::lround(beyond(p.y(), height)));
    if (dx == 0 && dy == 0)
        return false;
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    const int x = horizontal->value(), y = vertical->value();
    horizontal->setValue(x + dx);
    vertical->setValue(y + dy);
    // The bars clamp what they are given, so comparing their values afterwards shows whether
    // anything moved.
    return horizontal->value() != x || vertical->value() != y;
}

// ---- Cursor and tracking rectangles

void ZVZoomView::addCursorRect(const Rect& rect, const QCursor* cursor)
{
    if (!cursor || rect.isEmpty())
        return;
    const Rect r = rect.standardized();
    m_cursorRects.push_back({r.minX(), r.minY(), r.maxX(), r.maxY(), cursor});
    updateMouseTracking();
}

void ZVZoomView::resetCursorRects() {}

void ZVZoomView::invalidateCursorRects()
{
    m_cursorRectsValid = false;
    // Without tracking Qt drops the moves that are to rebuild the list; the rebuild
    // stops tracking again when the list stays empty.
    if (!viewport()->hasMouseTracking()) {
        viewport()->setMouseTracking(true);
        m_tracksForRects = true;
    }
}

void ZVZoomView::validateCursorRects()
{
    if (m_cursorRectsValid)
        return;
    // Set before resetCursorRects, so that an invalidation made during the rebuild is kept and
    // leads to another one.
    m_cursorRectsValid = true;
    m_cursorRects.clear();
    resetCursorRects();
    // Needed even when nothing was added, as this is what ends the tracking invalidateCursorRects
    // started.
    updateMouseTracking();
}

const QCursor* ZVZoomView::cursorAtPoint(Point point) const
{
    // As Rect::contains: the min edges inside, the max edges outside.
    for (auto it = m_cursorRects.rbegin(); it != m_cursorRects.rend(); ++it)
        if (point.x >= it->minX && point.x < it->maxX && point.y >= it->minY && point.y < it->maxY)
            return it->cursor;
    return nullptr;
}

int ZVZoomView::addTrackingRect(const Rect& rect, platform::Responder* owner, void* userData, bool assumeInside)
{
    // Tags count upward and a removed one is not handed out again, so an old tag does not match a
    // later rectangle.
    const int tag = m_nextTrackingTag++;
    m_trackingRects.push_back({tag, rect.standardized(), owner, userData, assumeInside});
    updateMouseTracking();
    return tag;
}

void ZVZoomView::removeTrackingRect(int tag)
{
    std::erase_if(m_trackingRects, [tag](const TrackingRect& t) { return t.tag == tag; });
    updateMouseTracking();
}

void ZVZoomView::updateMouseTracking()
{
    // Both lists share one tracking switch. It is turned off only when this class turned it on, so
    // tracking enabled elsewhere survives.
    const bool wanted = !m_cursorRects.empty() || !m_trackingRects.empty();
    if (wanted && !viewport()->hasMouseTracking()) {
        viewport()->setMouseTracking(true);
        m_tracksForRects = true;
    } else if (!wanted && m_tracksForRects) {
        viewport()->setMouseTracking(false);
        m_tracksForRects = false;
    }
}

void ZVZoomView::updateCursor(QPointF point)
{
    const QCursor* cursor = cursorAtPoint(convertPointFromViewport(point));
    // Compares addresses, which spares the viewport a cursor change at every move within the same
    // rectangle.
    if (cursor == m_shownCursor)
        return;
    m_shownCursor = cursor;
    if (cursor)
        viewport()->setCursor(*cursor);
    else
        viewport()->unsetCursor();
}

void ZVZoomView::pointerMoved(QPointF point, const platform::Event* event)
{
    m_pointer = point;
    // Has to come before the cursor lookup, which would otherwise search an outdated list.
    validateCursorRects();
    // While a drag session is tracking, the cursor is left as it is.
    if (!eventRouter().dragSession() || !eventRouter().dragSession()->isTracking())
        updateCursor(point);
    // Crossing events copy their location, modifiers and window from the move, so without a
    // converted event the tracking rectangles are not examined.
    if (m_trackingRects.empty() || !event)
        return;
    const Point location = convertPointFromViewport(point);
    // By tag, afresh each time: an owner may add or remove rectangles.
    std::vector<int> tags;
    for (const TrackingRect& t : m_trackingRects)
        tags.push_back(t.tag);
    for (const int tag : tags) {
        const auto it = std::find_if(m_trackingRects.begin(), m_trackingRects.end(),
                                     [tag](const TrackingRect& t) { return t.tag == tag; });
        if (it == m_trackingRects.end() || !it->owner)
            continue;
        platform::Responder* owner = it->owner;
        const bool inside = it->rect.contains(location);
        if (inside != it->inside) {
            // Stored before the owner is called: the owner may change the list, after which the
            // iterator can no longer be used. The owner pointer is copied for the same reason.
            it->inside = inside;
            const platform::Event crossing = platform::Event::enterExitEvent(
                inside ? platform::EventType::MouseEntered : platform::EventType::MouseExited, event->locationInWindow(),
                event->modifierFlags(), event->timestamp(), event->window(), tag, it->userData);
            const platform::CurrentEventScope current(crossing);
            // A move that crosses the edge brings only the enter or exit; mouseMoved begins with
            // the next move inside.
            inside ? owner->mouseEntered(crossing) : owner->mouseExited(crossing);
        } else if (inside && owner != this) {
            const platform::CurrentEventScope current(*event);
            owner->mouseMoved(*event);
        }
    }
}

void ZVZoomView::pointerLeft()
{
    m_pointer.reset();
    if (m_shownCursor) {
        m_shownCursor = nullptr;
        viewport()->unsetCursor();
    }
    // Works from a list of tags as pointerMoved does, since an owner called here may remove
    // rectangles; each is looked up again and skipped if gone or no longer inside.
    std::vector<int> tags;
    for (const TrackingRect& t : m_trackingRects)
        if (t.inside)
            tags.push_back(t.tag);
    // The leave handler is given no event, so location and modifiers come from the current one.
    const platform::Event& last = platform::currentEvent();
    for (const int tag : tags) {
        const auto it = std::find_if(m_trackingRects.begin(), m_trackingRects.end(),
                                     [tag](const TrackingRect& t) { return t.tag == tag; });
        if (it == m_trackingRects.end() || !it->inside || !it->owner)
            continue;
        it->inside = false;
        const platform::Event exit =
            platform::Event::enterExitEvent(platform::EventType::MouseExited, last.locationInWindow(),
                                            last.modifierFlags(), platform::Event::currentTimestamp(), window(), tag,
                                            it->userData);
        const platform::CurrentEventScope current(exit);
        it->owner->mouseExited(exit);
    }
}

// ---- Coordinates

Point ZVZoomView::convertPointFromViewport(QPointF point) const
{
    const Size scale = documentScale();
    // The bar value plus the viewport position is the distance from the frame's left edge in view
    // points; dividing by the scale turns it into document units.
    const double x = m_bounds.origin.x + (horizontalScrollBar()->value() + point.x()) / scale.width;
    const double down = (verticalScrollBar()->value() + point.y()) / scale.height;
    return Point(x, isFlipped() ? m_bounds.origin.y + down : m_bounds.origin.y + m_bounds.size.height - down);
}

QPointF ZVZoomView::convertPointToViewport(Point point) const
{
    // The exact reverse of convertPointFromViewport; a change to one has to be made in the other,
    // or painting and hit testing drift apart.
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
        // Tab and Backtab skip the responder and go straight to Qt, which uses them to move the
        // focus.
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && m_router.handle(event) && event->isAccepted())
            return true;
        // The responder may have left the event ignored; the scroll area is to receive it
        // accepted, as Qt delivers key events.
        event->setAccepted(true);
    }
    return QAbstractScrollArea::event(event);
}

bool ZVZoomView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // The list is rebuilt before painting, so the first paint after an invalidation is enough
        // to renew it.
        validateCursorRects();
        paintViewport(static_cast<QPaintEvent*>(event));
        return true;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        const std::optional<platform::Event> e = platform::Event::fromMouseEvent(*move, viewport());
        // Breaks out of the switch afterwards, so the router still receives the move.
        pointerMoved(move->position(), e ? &*e : nullptr);
        break;
    }
    case QEvent::Leave: pointerLeft(); break;
    default: break;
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
    // Uses the uncut rectangle: its origin must match the viewport's corner even where the
    // document does not fill the viewport, or the drawing would be shifted.
    const Rect visible = viewportRectInDocument();
    const Size scale = documentScale();
    m_backing.paint(painter, event->rect(), QSizeF(viewport()->size()), viewport()->devicePixelRatioF(), isFlipped(),
                    [&](platform::GraphicsContext& context, const Rect& dirty) {
                        // Viewport points to document units.
                        context.scaleCTM(scale.width, scale.height);
                        // Follows the scaling, so the shift is in document units: a point p lands
                        // at (p − origin) × scale.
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
    // The ranges depend on the viewport's size as well as the frame's; the scale itself is kept.
    updateScrollBars();
}

void ZVZoomView::scrollContentsBy(int, int)
{
    // Redraws the whole viewport at the new offset. The document has also moved under a resting
    // pointer, so the cursor is chosen again without waiting for a mouse move.
    viewport()->update();
    if (m_pointer)
        updateCursor(*m_pointer);
}
