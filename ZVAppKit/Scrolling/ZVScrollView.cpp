/*
 * Holds the four margin views and fits scrollers and rulers around them. The setters only swap
 * views through replace; tile does the layout. It first finds the limits at each of the four
 * corners, from the margin view there or else from the scrollers and rulers, and then applies
 * them. Each scroller or ruler gets a new start and length along its own direction, while its
 * thickness and cross position stay as the platform's tiling left them.
 */
#include <ZVAppKit/Scrolling/ZVScrollView.h>

#include <Platform/UI/Rulers/RulerView.h>

#include <cmath>

// The margin views need no deleting here: replace made them children, and a QWidget deletes its
// children.
ZVScrollView::~ZVScrollView() = default;

void ZVScrollView::replace(QPointer<QWidget>& field, QWidget* view)
{
    // Without this test, setting the same view again would delete it and then go on using it.
    if (view == field)
        return;
    // The old view is deleted at once, so callers must not keep pointers to it. If it was already
    // destroyed elsewhere, the QPointer is null and the delete does nothing.
    delete field.data();
    field = view;
    if (view) {
        view->setParent(this);
        // setParent leaves a widget hidden, so it has to be shown again.
        view->show();
        view->raise();
    }
}

void ZVScrollView::setCornerView(QWidget* view)
{
    replace(_zvCornerView, view);
}

void ZVScrollView::setRulerOriginView(QWidget* view)
{
    replace(_rulerOriginView, view);
}

void ZVScrollView::setBottomLeftAccessoryView(QWidget* view)
{
    replace(_bottomLeftAccessoryView, view);
}

void ZVScrollView::setTopRightAccessoryView(QWidget* view)
{
    replace(_topRightAccessoryView, view);
}

void ZVScrollView::tile()
{
    // Must come first, since the geometries it sets are read and adjusted below.
    platform::ScrollView::tile();
    const QRect b = rect();
    // Computed from x and width because QRect::right() is one less: 199 for a width of 200 at 0.
    const int right = b.x() + b.width(), bottom = b.y() + b.height();
    const int sw = int(std::lround(scrollerWidthForStyle(scrollerStyle())));
    const int overlay = int(std::lround(scrollerWidthForStyle(platform::ScrollerStyle::Overlay)));
    QScrollBar* vScroller = hasVerticalScroller() ? verticalScroller() : nullptr;
    QScrollBar* hScroller = hasHorizontalScroller() ? horizontalScroller() : nullptr;
    platform::RulerView* vRuler = tiledVerticalRuler();
    platform::RulerView* hRuler = tiledHorizontalRuler();

    // The corner.
    int cx, cy;
    if (_zvCornerView) {
        const QSize s = _zvCornerView->size();
        _zvCornerView->move(right - s.width(), bottom - s.height());
        cx = right - s.width();
        cy = bottom - s.height();
    } else {
        cx = right - (vScroller ? overlay : 0);
        cy = bottom - (hScroller ? overlay : 0);
    }
    // Where the rulers meet.
    int rw, rh;
    // The origin view's width sets where the horizontal ruler starts, its height where the
    // vertical one does.
    if (_rulerOriginView) {
        _rulerOriginView->move(b.x(), b.y());
        rw = _rulerOriginView->width();
        rh = _rulerOriginView->height();
    } else {
        rw = vRuler ? vRuler->width() : 0;
        rh = hRuler ? hRuler->height() : 0;
    }
    // The strip left of the horizontal scroller.
    int bw, by;
    if (_bottomLeftAccessoryView) {
        const QSize s = _bottomLeftAccessoryView->size();
        _bottomLeftAccessoryView->move(b.x(), bottom - s.height());
        bw = s.width();
        by = bottom - s.height();
    } else {
        bw = vRuler ? vRuler->width() : 0;
        by = hScroller ? bottom - sw : bottom;
    }
    // The strip above the vertical scroller.
    int tx, th;
    if (_topRightAccessoryView) {
        const QSize s = _topRightAccessoryView->size();
        _topRightAccessoryView->move(right - s.width(), b.y());
        tx = right - s.width();
        th = s.height();
    } else {
        tx = vScroller ? right - sw : right;
        th = hRuler ? hRuler->height() : 0;
    }

    if (vRuler) {
        const QRect g = vRuler->geometry();
        // The vertical ruler runs from below the origin view to the top of the bottom-left strip.
        // The clamp keeps the height from going negative when the window is too small for its
        // margins; the fits below do the same.
        vRuler->setGeometry(g.x(), b.y() + rh, g.width(), std::max(0, by - (b.y() + rh)));
    }
    if (hScroller) {
        const QRect g = hScroller->geometry();
        // In a view 800 wide with a strip of 120 and a corner view of 15, the scroller starts at
        // 120 and is 785 - 120 = 665 wide.
        hScroller->setGeometry(b.x() + bw, g.y(), std::max(0, cx - (b.x() + bw)), g.height());
    }
    if (hRuler) {
        const QRect g = hRuler->geometry();
        hRuler->setGeometry(b.x() + rw, g.y(), std::max(0, tx - (b.x() + rw)), g.height());
    }
    if (vScroller) {
        const QRect g = vScroller->geometry();
        vScroller->setGeometry(g.x(), b.y() + th, g.width(), std::max(0, cy - (b.y() + th)));
    }
}
