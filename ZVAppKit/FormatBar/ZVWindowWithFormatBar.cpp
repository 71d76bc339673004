/*
 * Showing or hiding the bar attaches or detaches its view, resizes the window through growBy, and
 * divides the content view again in _updateFormatBarFrame. That last method is the single place
 * where the bar and the pseudo content view get their frames; an event filter on the content view
 * also calls it on resize. Geometry is computed with y up and turned into Qt's y down by frameOf
 * and setFrameOf.
 */
#include <ZVAppKit/FormatBar/ZVWindowWithFormatBar.h>

#include <ZVAppKit/FormatBar/ZVFormatBar.h>

#include <Platform/Core/Bundle.h>
#include <Platform/UI/Windows/ScreenGeometry.h>

#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace {

// Frames here are the platform's: y up from the bottom left of the superview.
platform::Rect frameOf(const QWidget& view)
{
    const QWidget* superview = view.parentWidget();
    const QRect g = view.geometry();
    const int height = superview ? superview->height() : g.height();
    // In a superview 400 high, a widget at Qt y 0 with height 30 gets the platform y 400 - 0 - 30
    // = 370.
    return platform::Rect(g.x(), height - g.y() - g.height(), g.width(), g.height());
}

void setFrameOf(QWidget& view, const platform::Rect& frame)
{
    const QWidget* superview = view.parentWidget();
    const double height = superview ? superview->height() : frame.height();
    view.setGeometry(QRectF(frame.minX(), height - frame.maxY(), frame.width(), frame.height()).toRect());
}

}  // namespace

ZVWindowWithFormatBar::ZVWindowWithFormatBar(const platform::Rect& contentRect, unsigned styleMask)
    : platform::Window(contentRect, styleMask, Qt::Window)
{
    setContentView(new QWidget());
    resize(platform::globalRectFromScreen(contentRect).toRect().size());
    registerAction(ToggleFormatBarShownAction, [this](QObject* sender) { toggleFormatBarShown(sender); });
    registerAction(ShowFormatBarAction, [this](QObject* sender) { showFormatBar(sender); });
    registerAction(HideFormatBarAction, [this](QObject* sender) { hideFormatBar(sender); });
}

ZVWindowWithFormatBar::~ZVWindowWithFormatBar()
{
    // The content view can outlive this destructor body, so the filter comes off here; the
    // QPointer is null if the view has already been deleted.
    if (m_watchedContentView)
        m_watchedContentView->removeEventFilter(this);
}

void ZVWindowWithFormatBar::setFormatBar(std::shared_ptr<ZVFormatBar> formatBar, QWidget* pseudoContentView)
{
    if (formatBar == _formatBar)
        return;
    // Must run before _formatBar is replaced, because hideFormatBar works on the bar held there;
    // the window loses the old bar's height before the new one adds its own.
    if (_formatBar)
        hideFormatBar(this);
    _formatBar = std::move(formatBar);
    _pseudoContentView = pseudoContentView;
    if (_pseudoContentView && contentView() && _pseudoContentView->parentWidget() != contentView()) {
        _pseudoContentView->setParent(contentView());
        _pseudoContentView->show();
    }
    // Width and height sizable: the frame follows the content view (_updateFormatBarFrame).
    if (_formatBar)
        showFormatBar(this);
    else
        _updateFormatBarFrame();
}

void ZVWindowWithFormatBar::showFormatBar(QObject*)
{
    if (!_formatBar || _formatBar->isVisible() || !_formatBar->view() || !contentView())
        return;
    QWidget* bar = _formatBar->view();
    bar->setParent(contentView());
    // Qt hides a widget when its parent changes, so show has to follow setParent.
    bar->show();
    _updateFormatBarFrame();
    growBy(_formatBar->formatBarHeight());
}

void ZVWindowWithFormatBar::hideFormatBar(QObject*)
{
    if (!_formatBar || !_formatBar->isVisible())
        return;
    QWidget* bar = _formatBar->view();
    bar->hide();
    // Without a parent the bar's view is no longer deleted along with the content view's children.
    bar->setParent(nullptr);
    growBy(-double(_formatBar->formatBarHeight()));
    _updateFormatBarFrame();
}

void ZVWindowWithFormatBar::toggleFormatBarShown(QObject* sender)
{
    if (formatBarIsVisible())
        hideFormatBar(sender);
    else
        showFormatBar(sender);
    // Told after the change, and also when there is no bar, in which case the bar passed is null.
    // Direct calls to showFormatBar and hideFormatBar do not come through here.
    if (m_delegate)
        m_delegate->windowDidToggleFormatBar(this, _formatBar.get());
}

bool ZVWindowWithFormatBar::formatBarIsVisible() const
{
    return _formatBar && _formatBar->isVisible();
}

float ZVWindowWithFormatBar::formatBarHeight() const
{
    // The bar's own height, whether it is shown or hidden; 0 without a bar.
    return _formatBar ? _formatBar->formatBarHeight() : 0.0f;
}

bool ZVWindowWithFormatBar::validateUserInterfaceItem(platform::UserInterfaceItem& item)
{
    if (item.action() == ToggleFormatBarShownAction) {
        const QString title = formatBarIsVisible() ? QStringLiteral("Hide Format Bar") : QStringLiteral("Show Format Bar");
        item.setTitle(platform::Bundle::mainBundle().localizedString(title, QString()));
        return _formatBar != nullptr;
    }
    if (item.action() == ShowFormatBarAction || item.action() == HideFormatBarAction)
        return _formatBar != nullptr;
    return platform::Window::validateUserInterfaceItem(item);
}

void ZVWindowWithFormatBar::_updateFormatBarFrame()
{
    QWidget* content = contentView();
    if (!content)
        return;
    // The filter follows the content view: when that has been replaced, the old one is released
    // first so that its resizes no longer cause a layout here.
    if (m_watchedContentView != content) {
        if (m_watchedContentView)
            m_watchedContentView->removeEventFilter(this);
        m_watchedContentView = content;
        content->installEventFilter(this);
    }
    const platform::Rect a(0, 0, content->width(), content->height());
    platform::Rect r = a;
    if (formatBarIsVisible()) {
        const double h = _formatBar->formatBarHeight();
        // With a content view of 600 by 400 and a bar of 30, the bar gets (0, 370, 600, 30) and
        // the pseudo content view (0, 0, 600, 370). Without a visible bar the latter gets the
        // whole area.
        const platform::Rect barFrame(0, a.height() - h, a.width(), h);
        if (frameOf(*_formatBar->view()) != barFrame)
            setFrameOf(*_formatBar->view(), barFrame);
        r.size.height -= h;
    }
    if (_pseudoContentView && frameOf(*_pseudoContentView) != r)
        setFrameOf(*_pseudoContentView, r);
}

bool ZVWindowWithFormatBar::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed; the base class still decides whether the event is consumed.
    if (watched == m_watchedContentView && event->type() == QEvent::Resize)
        _updateFormatBarFrame();
    return platform::Window::eventFilter(watched, event);
}

void ZVWindowWithFormatBar::growBy(double height)
{
    platform::Rect frame = this->frame();
    // With y up, lowering the origin by the added height keeps the top edge still: y 100 and
    // height 400 grown by 30 become y 70 and height 430, with the top at 500 both times. A
    // negative height shrinks the window in the same way.
    frame.origin.y -= height;
    frame.size.height += height;
    setFrame(frame);
    // The content view follows the window through its layout; settle it now so the bar
    // and the content are in place before the next paint.
    if (QLayout* fill = layout())
        fill->activate();
    _updateFormatBarFrame();
}
