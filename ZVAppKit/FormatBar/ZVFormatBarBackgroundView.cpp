/*
 * Paints the bar's background in shades that depend on whether its window is main, and spreads its
 * subviews across the width. Two notification observers, tied to the current window, request a
 * repaint when that status changes; drawing then reads the status afresh. Moving to another parent
 * swaps the observers. awakeFromNib must measure the subviews before a width change lays them out,
 * as the spacing is derived from that measurement.
 */
#include <ZVAppKit/FormatBar/ZVFormatBarBackgroundView.h>

#include <ZVAppKit/Additions/NSView+ZVAdditions.h>

#include <ZVFoundation/Services/ZVNotificationCategory.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Windows/Window.h>

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

std::vector<QWidget*> subviewsOf(const QWidget& view)
{
    std::vector<QWidget*> subviews;
    // Child windows, such as dialogs parented to the view, take no room in the bar, so they count
    // neither in the measured width nor in the layout.
    for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            subviews.push_back(child);
    return subviews;
}

}  // namespace

ZVFormatBarBackgroundView::ZVFormatBarBackgroundView(QWidget* parent)
    : platform::View(parent), m_category(ZVNotificationCategory("ZVFormatBarBackgroundView"))
{
    if (parent)
        startObservingWindow();
}

ZVFormatBarBackgroundView::~ZVFormatBarBackgroundView()
{
    // The observers' callback captures this view, so they must be gone before it is.
    stopObservingWindow();
}

void ZVFormatBarBackgroundView::awakeFromNib()
{
    // The width needed at the smallest gap, 5 before, between and after the subviews: widths 100,
    // 60 and 40 give 5 + 105 + 65 + 45 = 220.
    float width = 5;
    for (const QWidget* subview : subviewsOf(*this))
        width = width + float(subview->width()) + 5.0f;
    _minWidth = width;
    // The subviews keep their sizes; setFrame places them (no layout of their own).
    m_laidOutWidth = this->width();
}

platform::Color ZVFormatBarBackgroundView::backgroundColor() const
{
    return platform::Color::colorWithCalibratedWhite(windowIsMain() ? 0.6 : 0.8, 1.0);
}

void ZVFormatBarBackgroundView::layoutSubviewsForWidth(double width)
{
    const int w = int(width);
    if (w == m_laidOutWidth)
        return;
    m_laidOutWidth = w;
    std::vector<QWidget*> subviews = subviewsOf(*this);
    if (subviews.empty())
        return;
    float gap = 5;
    // With a minimum of 220 and three subviews, width 250 gives a gap of 30 / 3 = 10, width 300
    // gives 26.7, cut to 15, and width 230 gives 3.3, raised to 5.
    if (float(width) > _minWidth)
        gap = std::max(std::min((float(width) - _minWidth) / float(subviews.size()), 15.0f), 5.0f);
    // Children come in child order, not by position, so sorting by x keeps their left-to-right
    // order. Those that compare equal stay in child order.
    std::stable_sort(subviews.begin(), subviews.end(),
                     [](const QWidget* a, const QWidget* b) { return ZVAppKit::compareSubviewsByX(*a, *b) < 0; });
    float x = 0;
    for (QWidget* subview : subviews) {
        x = x + gap;
        // Only the position passed on is truncated; x keeps its fraction, so rounding does not add
        // up along the row.
        subview->move(int(x), subview->y());
        x = x + float(subview->width());
    }
}

void ZVFormatBarBackgroundView::drawRect(const platform::Rect& rect)
{
    const bool main = windowIsMain();
    const platform::Rect b = bounds();
    platform::setFillColor(backgroundColor());
    platform::BezierPath::fillRect(rect);
    const platform::Rect top(b.minX(), b.height() - 1, b.width(), 1);
    if (rect.intersects(top)) {
        platform::setFillColor(platform::Color::colorWithCalibratedWhite(main ? 0.8 : 0.9, 1.0));
        platform::BezierPath::fillRect(top);
    }
    const platform::Rect bottom(b.minX(), 0, b.width(), 1);
    if (rect.intersects(bottom)) {
        platform::setFillColor(platform::Color::colorWithCalibratedWhite(main ? 0.4 : 0.6, 1.0));
        platform::BezierPath::fillRect(bottom);
    }
}

bool ZVFormatBarBackgroundView::event(QEvent* event)
{
    // The old observers go before the parent changes, and new ones are added only afterwards, when
    // window() answers for the new place.
    if (event->type() == QEvent::ParentAboutToChange)
        stopObservingWindow();
    else if (event->type() == QEvent::ParentChange && parentWidget())
        startObservingWindow();
    return platform::View::event(event);
}

void ZVFormatBarBackgroundView::resizeEvent(QResizeEvent* event)
{
    platform::View::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        layoutSubviewsForWidth(event->size().width());
}

bool ZVFormatBarBackgroundView::windowIsMain() const
{
    // In a window of another kind the bar counts as not main and gets the lighter shades.
    const auto* w = dynamic_cast<const platform::Window*>(window());
    return w && w->isMainWindow();
}

void ZVFormatBarBackgroundView::startObservingWindow()
{
    // Dropping the previous pair first means repeated calls never leave two sets registered.
    stopObservingWindow();
    // The window it is in now; outside a window, main changes of any window.
    const auto* w = dynamic_cast<const platform::Window*>(window());
    const platform::Object* object = w ? w->runtimeObject().get() : nullptr;
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    auto redisplay = [this](const platform::Notification&) { setNeedsDisplay(); };
    m_resignMainObserver = center.addObserverForName(platform::NSWindowDidResignMainNotification, object, nullptr, m_category, redisplay);
    m_becomeMainObserver = center.addObserverForName(platform::NSWindowDidBecomeMainNotification, object, nullptr, m_category, redisplay);
}

void ZVFormatBarBackgroundView::stopObservingWindow()
{
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    if (m_resignMainObserver)
        center.removeObserver(m_resignMainObserver.get(), m_category);
    if (m_becomeMainObserver)
        center.removeObserver(m_becomeMainObserver.get(), m_category);
    // Clearing the pointers makes a second stop do nothing.
    m_resignMainObserver.reset();
    m_becomeMainObserver.reset();
}
