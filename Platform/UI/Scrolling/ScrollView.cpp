/*
 * Shows a document view inside Qt's scroll area, with scrollers and rulers of its own placed in
 * the viewport margins. The scroll position lives in the two scrollers: scrolling sets their
 * values, and their change signal makes layoutDocument() move the document. tile() divides the
 * area between rulers, scrollers and viewport and ends with layoutDocument(), which sets the
 * scroll ranges from the resulting sizes. The conversions between document points and widget
 * pixels serve the rulers as well. Drag events are translated and handed to this object when it is
 * a DraggingDestination.
 */
#include <Platform/UI/Scrolling/ScrollView.h>

#include <Platform/UI/Rulers/RulerView.h>
#include <Platform/UI/Views/View.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Shared by all scroll views of the process and empty until setRulerViewClass() fills it;
// makeRuler() then falls back to the plain RulerView.
ScrollView::RulerFactory& rulerFactory()
{
    static ScrollView::RulerFactory factory;
    return factory;
}

Rect boundsOf(const QWidget* document)
{
    // A document may have bounds that differ from its widget size, as when it is zoomed. Other
    // widgets count one unit per pixel from 0.
    if (const auto* bounded = dynamic_cast<const DocumentBounds*>(document))
        return bounded->documentBounds();
    return Rect(0, 0, document->width(), document->height());
}

bool flippedDocument(const QWidget* document)
{
    const auto* view = dynamic_cast<const View*>(document);
    // A widget that is no View has Qt's y axis, which runs down, so it counts as flipped.
    return !view || view->isFlipped();
}

}  // namespace

ScrollView::ScrollView(QWidget* parent)
    : QAbstractScrollArea(parent), m_horizontalScroller(new QScrollBar(Qt::Horizontal, this)),
      m_verticalScroller(new QScrollBar(Qt::Vertical, this))
{
    // Qt's own scroll bars stay off, because tile() places the two made above; otherwise both
    // pairs could take up room.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    for (QScrollBar* scroller : {m_horizontalScroller, m_verticalScroller})
        QObject::connect(scroller, &QScrollBar::valueChanged, this, [this] { layoutDocument(); });
    tile();
}

ScrollView::~ScrollView() = default;

// ---- The document

void ScrollView::setDocumentView(QWidget* view)
{
    if (view == m_documentView)
        return;
    // The scroll view owns its document: the old one is deleted here, so callers must not keep
    // using it.
    delete m_documentView.data();
    m_documentView = view;
    if (view) {
        view->setParent(viewport());
        view->installEventFilter(this);
        // Qt hides a widget when its parent is set, so it has to be shown again.
        view->show();
    }
    layoutDocument();
    for (RulerView* ruler : {m_horizontalRuler.data(), m_verticalRuler.data()})
        if (ruler)
            ruler->invalidateHashMarks();
}

Rect ScrollView::documentViewFrame() const
{
    return m_documentView ? Rect(0, 0, m_documentView->width(), m_documentView->height()) : Rect();
}

Rect ScrollView::documentViewBounds() const
{
    return m_documentView ? boundsOf(m_documentView) : Rect();
}

QRectF ScrollView::documentVisibleRect() const
{
    if (!m_documentView)
        return QRectF();
    // The viewport is the document view's parent: its origin in the document view.
    const QRectF shown(QPointF(m_documentView->mapFromParent(QPoint(0, 0))), QSizeF(viewport()->size()));
    // Cut to the document: one 300 wide in a viewport of 500 gives a visible width of 300.
    return shown.intersected(QRectF(m_documentView->rect()));
}

void ScrollView::scrollToPoint(QPointF point)
{
    // The scroller limits the value to its range, and the document moves through the change
    // signal. An unchanged value moves nothing.
    m_horizontalScroller->setValue(int(std::lround(point.x())));
    m_verticalScroller->setValue(int(std::lround(point.y())));
}

Rect ScrollView::documentBoundsOf(const QWidget* document)
{
    return document ? boundsOf(document) : Rect();
}

QPointF ScrollView::documentPointToWidget(const QWidget* document, Point point)
{
    // Bounds 300 high in a widget 600 high give a scale of 2. In an unflipped document y 20
    // becomes 40 from the bottom, which is 600 - 40 = 560 in the widget. Empty bounds count as
    // scale 1, to avoid dividing by zero.
    const Rect b = boundsOf(document);
    const double sx = b.width() > 0 ? document->width() / b.width() : 1;
    const double sy = b.height() > 0 ? document->height() / b.height() : 1;
    const double x = (point.x - b.minX()) * sx, y = (point.y - b.minY()) * sy;
    return QPointF(x, flippedDocument(document) ? y : document->height() - y);
}

Point ScrollView::widgetPointToDocument(const QWidget* document, QPointF point)
{
    const Rect b = boundsOf(document);
    const double sx = b.width() > 0 ? document->width() / b.width() : 1;
    const double sy = b.height() > 0 ? document->height() / b.height() : 1;
    // The steps of documentPointToWidget() undone in reverse: 560 in a widget 600 high is 40 from
    // the bottom, and the scale of 2 makes it 20. The two must be changed together.
    const double y = flippedDocument(document) ? point.y() : document->height() - point.y();
    return Point(point.x() / sx + b.minX(), y / sy + b.minY());
}

void ScrollView::scrollRectToVisible(const QRectF& rect)
{
    if (!m_documentView)
        return;
    const QRectF shown = documentVisibleRect();
    const QSizeF view(viewport()->size());
    QPointF origin = shown.topLeft();
    // Scrolls no further than needed. With 100 to 150 shown, a range of 120 to 170 gives a start
    // of 120, one of 80 to 90 gives 80, and one of 110 to 140 changes nothing. A range longer than
    // the view is shown from its start.
    auto axis = [](double start, double length, double r0, double r1) {
        if (r1 - r0 > length || r0 < start)
            return r0;
        if (r1 > start + length)
            return r1 - length;
        return start;
    };
    origin.setX(axis(origin.x(), view.width(), rect.left(), rect.right()));
    origin.setY(axis(origin.y(), view.height(), rect.top(), rect.bottom()));
    scrollToPoint(origin);
}

void ScrollView::setVerticalLineScroll(double points)
{
    m_verticalLineScroll = points;
    layoutDocument();
}

void ScrollView::setVerticalPageScroll(double points)
{
    m_verticalPageScroll = points;
    layoutDocument();
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // The document's size sets the scroll ranges, so they are renewed when it resizes. The event
    // itself still goes on to the document.
    if (watched == m_documentView && event->type() == QEvent::Resize)
        layoutDocument();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ScrollView::layoutDocument()
{
    if (!m_documentView)
        return;
    const QSize doc = m_documentView->size(), shown = viewport()->size();
    // A smaller range can lower the value, and the change signal then runs this method again
    // inside the call. The values are therefore read from the scrollers only after the ranges are
    // set.
    m_horizontalScroller->setRange(0, std::max(0, doc.width() - shown.width()));
    m_horizontalScroller->setPageStep(std::max(1, shown.width()));
    m_verticalScroller->setRange(0, std::max(0, doc.height() - shown.height()));
    // The vertical page scroll is the part kept in sight: a viewport 400 high with 40 kept pages
    // by 360. The step is at least 1.
    m_verticalScroller->setPageStep(std::max(1, shown.height() - int(std::lround(m_verticalPageScroll))));
    if (m_verticalLineScroll > 0)
        m_verticalScroller->setSingleStep(std::max(1, int(std::lround(m_verticalLineScroll))));
    m_documentView->move(-m_horizontalScroller->value(), -m_verticalScroller->value());
    // A ruler shows the document along its own axis only: a vertical scroll leaves the
    // horizontal ruler as it is, and the other way round.
    const QRect geometry(-m_horizontalScroller->value(), -m_verticalScroller->value(), doc.width(), doc.height());
    const bool first = !m_rulerGeometry;
    const bool alongX = first || m_rulerGeometry->x() != geometry.x() || m_rulerGeometry->width() != geometry.width()
                        || m_rulerShown.width() != shown.width();
    const bool alongY = first || m_rulerGeometry->y() != geometry.y() || m_rulerGeometry->height() != geometry.height()
                        || m_rulerShown.height() != shown.height();
    m_rulerGeometry = geometry;
    m_rulerShown = shown;
    // Scrolling down changes y alone, so alongX is false, alongY is true and only the vertical
    // ruler is redrawn. When neither axis changed, the call had another cause and both are
    // redrawn.
    if (m_horizontalRuler && (alongX || !alongY))
        m_horizontalRuler->update();
    if (m_verticalRuler && (alongY || !alongX))
        m_verticalRuler->update();
}

// ---- Scrollers

void ScrollView::setHasHorizontalScroller(bool flag)
{
    m_hasHorizontalScroller = flag;
    tile();
}

void ScrollView::setHasVerticalScroller(bool flag)
{
    m_hasVerticalScroller = flag;
    tile();
}

double ScrollView::scrollerWidthForStyle(ScrollerStyle) const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_verticalScroller);
}

// ---- Rulers

void ScrollView::setRulerViewClass(RulerFactory factory)
{
    // Rulers that already exist stay as they are; the factory is used from the next makeRuler()
    // on.
    rulerFactory() = std::move(factory);
}

RulerView* ScrollView::makeRuler(RulerOrientation orientation)
{
    RulerView* ruler = rulerFactory() ? rulerFactory()(this, orientation) : nullptr;
    return ruler ? ruler : new RulerView(this, orientation);
}

void ScrollView::setHasHorizontalRuler(bool flag)
{
    // Switching the ruler off does not delete it: tile() hides it, and switching it on again
    // brings back the same one with its markers.
    m_hasHorizontalRuler = flag;
    if (flag && !m_horizontalRuler)
        m_horizontalRuler = makeRuler(RulerOrientation::Horizontal);
    tile();
}

void ScrollView::setHasVerticalRuler(bool flag)
{
    m_hasVerticalRuler = flag;
    if (flag && !m_verticalRuler)
        m_verticalRuler = makeRuler(RulerOrientation::Vertical);
    tile();
}

void ScrollView::setHorizontalRulerView(RulerView* ruler)
{
    // Without this return, setting the current ruler again would delete the very object passed in.
    if (ruler == m_horizontalRuler)
        return;
    delete m_horizontalRuler.data();
    m_horizontalRuler = ruler;
    if (ruler)
        ruler->setParent(this);
    tile();
}

void ScrollView::setVerticalRulerView(RulerView* ruler)
{
    if (ruler == m_verticalRuler)
        return;
    delete m_verticalRuler.data();
    m_verticalRuler = ruler;
    if (ruler)
        ruler->setParent(this);
    tile();
}

void ScrollView::setRulersVisible(bool flag)
{
    m_rulersVisible = flag;
    tile();
}

RulerView* ScrollView::tiledHorizontalRuler() const
{
    // Null when the ruler is hidden or was never made, and tile() then reserves no margin for it.
    return m_rulersVisible && m_hasHorizontalRuler ? m_horizontalRuler.data() : nullptr;
}

RulerView* ScrollView::tiledVerticalRuler() const
{
    return m_rulersVisible && m_hasVerticalRuler ? m_verticalRuler.data() : nullptr;
}

// ---- Tiling

void ScrollView::tile()
{
    // Changing the margins resizes the viewport, and Qt passes that event on to resizeEvent(),
    // which calls tile() again. The flag ends that loop; a nested request is dropped, not repeated
    // later.
    if (m_tiling)
        return;
    m_tiling = true;
    const QRect b = rect();
    const int sw = int(std::lround(scrollerWidthForStyle(scrollerStyle())));
    const int right = m_hasVerticalScroller ? sw : 0, bottom = m_hasHorizontalScroller ? sw : 0;
    RulerView* horizontal = tiledHorizontalRuler();
    RulerView* vertical = tiledVerticalRuler();
    const int top = horizontal ? int(std::lround(horizontal->requiredThickness())) : 0;
    const int left = vertical ? int(std::lround(vertical->requiredThickness())) : 0;

    // For an area 500 wide, a vertical ruler of 16 and a scroller of 15, the left and right
    // margins are 16 and 15. The horizontal ruler below then starts at 16 and is 500 - 16 - 15 =
    // 469 wide, in line with the viewport.
    setViewportMargins(left, top, right, bottom);
    m_verticalScroller->setGeometry(b.x() + b.width() - sw, b.y(), sw, std::max(0, b.height() - bottom));
    m_verticalScroller->setVisible(m_hasVerticalScroller);
    m_horizontalScroller->setGeometry(b.x(), b.y() + b.height() - sw, std::max(0, b.width() - right), sw);
    m_horizontalScroller->setVisible(m_hasHorizontalScroller);
    if (horizontal) {
        horizontal->setGeometry(b.x() + left, b.y(), std::max(0, b.width() - left - right), top);
        horizontal->show();
    }
    if (vertical) {
        vertical->setGeometry(b.x(), b.y() + top, left, std::max(0, b.height() - top - bottom));
        vertical->show();
    }
    // A ruler that got no room would otherwise stay visible at its old place.
    for (RulerView* ruler : {m_horizontalRuler.data(), m_verticalRuler.data()})
        if (ruler && ruler != horizontal && ruler != vertical)
            ruler->hide();
    // Comes last because the scroll ranges depend on the viewport size that the new margins leave.
    layoutDocument();
    m_tiling = false;
}

QRect ScrollView::viewportFrame() const
{
    return viewport()->geometry();
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    tile();
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    // The larger part of the wheel's movement picks the scroller, and a tie goes to the vertical
    // one. The scroller handles the event itself, so its steps and range apply.
    const bool across = std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y());
    QScrollBar* scroller = across ? m_horizontalScroller : m_verticalScroller;
    QCoreApplication::sendEvent(scroller, event);
}

// ---- Drags: over the viewport (and the document view, which takes no drops of its own)
// or over the margins.

namespace {

DraggingInfo infoFor(const QDropEvent* event, const QWidget* receiver)
{
    // The event's position is in the receiver's coordinates, so the receiver must be the widget
    // that got the event, or the point in the window would be off by the margins.
    const QPointF inWindow = receiver->mapTo(receiver->window(), event->position());
    return DraggingInfo(event->mimeData(), Point(inWindow.x(), inWindow.y()),
                        DraggingInfo::operationsFromQt(event->possibleActions()), receiver->window());
}

// The destination's answer to an enter or a move becomes Qt's proposed action.
void answer(QDragMoveEvent* event, std::uint64_t operation)
{
    const Qt::DropAction action = DraggingInfo::dropActionFromOperation(operation);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    // A plain accept keeps the action just set, where acceptProposedAction() would put Qt's
    // proposal back.
    event->accept();
}

bool handleDrag(DraggingDestination* destination, QEvent* event, const QWidget* receiver)
{
    // True means the event is dealt with, even if the drop was refused; false leaves it to the
    // caller's base class.
    if (!destination)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // A destination that gives no answer counts as refusing the drag.
        answer(e, destination->draggingEntered(infoFor(e, receiver)).value_or(DragOperationNone));
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        answer(e, destination->draggingUpdated(infoFor(e, receiver)).value_or(DragOperationNone));
        return true;
    }
    case QEvent::DragLeave:
        // Qt's leave event carries neither data nor a position, so there is no info to pass.
        destination->draggingExited(nullptr);
        event->accept();
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const DraggingInfo info = infoFor(e, receiver);
        // Performing is tried only after the preparation agreed, and concluding follows only a
        // success. draggingEnded() is called in either case.
        const bool done = destination->prepareForDragOperation(info).value_or(false)
                          && destination->performDragOperation(info).value_or(false);
        if (done) {
            destination->concludeDragOperation(info);
            e->acceptProposedAction();
        } else {
            e->ignore();
        }
        destination->draggingEnded(info);
        return true;
    }
    default: return false;
    }
}

}  // namespace

bool ScrollView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        layoutDocument();
    // The cast gives null when this object is no destination, and Qt's own handling then takes
    // over.
    if (handleDrag(dynamic_cast<DraggingDestination*>(this), event, viewport()))
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void ScrollView::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags over the margins reach the scroll view itself and not the viewport, so the receiver
    // here is this widget.
    if (!handleDrag(dynamic_cast<DraggingDestination*>(this), event, this))
        QAbstractScrollArea::dragEnterEvent(event);
}

void ScrollView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!handleDrag(dynamic_cast<DraggingDestination*>(this), event, this))
        QAbstractScrollArea::dragMoveEvent(event);
}

void ScrollView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (!handleDrag(dynamic_cast<DraggingDestination*>(this), event, this))
        QAbstractScrollArea::dragLeaveEvent(event);
}

void ScrollView::dropEvent(QDropEvent* event)
{
    if (!handleDrag(dynamic_cast<DraggingDestination*>(this), event, this))
        QAbstractScrollArea::dropEvent(event);
}

}  // namespace platform
