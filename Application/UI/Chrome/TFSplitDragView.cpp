/*
 * Paints a grip and, while active, lets the user drag the first divider of the enclosing split
 * view. A left press stores that split view and starts tracking, moves turn the pointer's position
 * into pane sizes, and endTracking clears both on release, deactivation, hiding or a lost mouse
 * grab. Cursor and grip lines follow the split's orientation.
 */
#include <Application/UI/Chrome/TFSplitDragView.h>

#include <Application/UI/Chrome/ChromeDrawing.h>
#include <Application/UI/Chrome/TFColorScheme.h>

#include <ZVAppKit/Additions/NSView+ZVAdditions.h>
#include <ZVAppKit/Scrolling/ZVScrollView.h>
#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>

#include <algorithm>

using platform::Point;

namespace {

// Puts divider 0 of the split view at `position` (split-view coordinates along its
// direction), as far as its first two panes reach; the other panes keep their sizes.
void setPositionOfDividerZero(QSplitter& splitView, int position)
{
    QList<int> sizes = splitView.sizes();
    if (sizes.size() < 2)
        return;
    // The two panes trade space within a fixed sum. With sizes 200, 300 and 100, a position of 650
    // is clamped to 500 and gives 500, 0 and 100.
    const int pair = sizes[0] + sizes[1];
    sizes[0] = std::clamp(position, 0, pair);
    sizes[1] = pair - sizes[0];
    splitView.setSizes(sizes);
}

}  // namespace

TFSplitDragView::TFSplitDragView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFSplitDragView::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    if (!active)
        endTracking();
    updateCursor();
    update();
}

bool TFSplitDragView::splitsSideBySide() const
{
    // Qt::Horizontal means the panes lie side by side. Without an enclosing split view the answer
    // is false, which selects the vertical cursor and horizontal grip lines.
    const QSplitter* splitView = ZVAppKit::enclosingSplitView(*this);
    return splitView && splitView->orientation() == Qt::Horizontal;
}

void TFSplitDragView::updateCursor()
{
    if (_active)
        setCursor(splitsSideBySide() ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    else
        unsetCursor();
}

void TFSplitDragView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSizeF size = rect().size();
    const double w = size.width(), h = size.height();
    ToonfoldUI::fillThemeGradient(painter, rect(), TFSoftGrayGradient, -90, false);
    const QColor edge = ToonfoldUI::themeColor(ZVAppThemeEdgeColor, Qt::gray);
    const auto* scrollView = dynamic_cast<const ZVScrollView*>(parentWidget());
    // As a scroll view's corner or accessory view it gets lines along the top and left; elsewhere,
    // one along the bottom row.
    if (scrollView && (scrollView->cornerView() == this || scrollView->topRightAccessoryView() == this)) {
        ToonfoldUI::fillSharpLine(painter, size, Point(0, h - 1), Point(w, h - 1), false, edge);
        ToonfoldUI::fillSharpLine(painter, size, Point(0, 0), Point(0, h), false, edge);
    } else {
        ToonfoldUI::fillSharpLine(painter, size, Point(0, 0), Point(w, 0), false, edge);
    }
    if (!_active)
        return;
    const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    const double cx = w / 2, cy = h / 2;
    if (splitsSideBySide()) {
        // Each grey line has a white one right beside it, for an engraved look. At w = 20 the
        // centre is 10: grey rounds to columns 9 and 12, white to 10 and 13.
        for (double x : {cx - 1.5, cx + 1.5})
            ToonfoldUI::fillSharpLine(painter, size, Point(x, cy - 5), Point(x, cy + 5), false, grey);
        for (double x : {cx - 0.5, cx + 2.5})
            ToonfoldUI::fillSharpLine(painter, size, Point(x, cy - 5), Point(x, cy + 5), false, Qt::white);
    } else {
        for (double y : {cy - 1.5, cy + 1.5})
            ToonfoldUI::fillSharpLine(painter, size, Point(cx - 5, y), Point(cx + 5, y), false, grey);
        for (double y : {cy - 0.5, cy + 2.5})
            ToonfoldUI::fillSharpLine(painter, size, Point(cx - 5, y), Point(cx + 5, y), false, Qt::white);
    }
}

void TFSplitDragView::mousePressEvent(QMouseEvent* event)
{
    QSplitter* splitView = _active ? ZVAppKit::enclosingSplitView(*this) : nullptr;
    if (!splitView || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_splitView = splitView;
    m_tracking = true;
    event->accept();
}

void TFSplitDragView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking || !m_splitView) {
        event->ignore();
        return;
    }
    // The global position is mapped into the split view because this view can itself move as the
    // panes resize, which would shift its local coordinates during the drag.
    const QPointF inSplitView = m_splitView->mapFromGlobal(event->globalPosition());
    const double along = m_splitView->orientation() == Qt::Horizontal ? inSplitView.x() : inSplitView.y();
    setPositionOfDividerZero(*m_splitView, int(std::lround(along)));
    event->accept();
}

void TFSplitDragView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        event->ignore();
        return;
    }
    endTracking();
    event->accept();
}

bool TFSplitDragView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UngrabMouse:
    // A drag can be cut short without a release event, so tracking ends here too.
    case QEvent::Hide: endTracking(); break;
    case QEvent::ParentChange:
    // A new parent can mean another split view or none, so the cursor is chosen again.
    case QEvent::Show: updateCursor(); break;
    default: break;
    }
    return QWidget::event(event);
}

void TFSplitDragView::endTracking()
{
    m_tracking = false;
    m_splitView = nullptr;
}
