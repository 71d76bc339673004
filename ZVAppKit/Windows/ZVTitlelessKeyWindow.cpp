/*
 * A pop-up window that places itself beside a view or rectangle. The view form converts the bounds
 * to screen coordinates and hands them to the rectangle form, which positions the window, attaches
 * it to the parent and shows it.
 */
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <ZVAppKit/Windows/ZVWindowPlacement.h>

#include <Platform/UI/Windows/ScreenGeometry.h>

ZVTitlelessKeyWindow::ZVTitlelessKeyWindow(const platform::Rect& contentRect, unsigned styleMask)
    : platform::Window(contentRect, styleMask & ~unsigned(platform::TitledWindowMask), Qt::Popup)
{
    // The click that closes the pop-up is not handed on to what lies under it.
    setAttribute(Qt::WA_NoMouseReplay);
    setOpaque(true);
    setHasShadow(true);
}

void ZVTitlelessKeyWindow::displayNextToRect(const platform::Rect& rect, platform::Window* window)
{
    const platform::Rect visible = window ? window->screenVisibleFrame() : platform::Rect();
    // For a target at (100, 500) and a 180 × 150 window with room below, the origin is (102, 352).
    setFrameOrigin(ZVAppKit::windowOriginNextToRect(rect, frame().size, visible));
    if (window)
        window->addChildWindow(this, platform::WindowOrderingMode::Above);
    orderFront();
    invalidateShadow();
}

void ZVTitlelessKeyWindow::displayNextToView(QWidget* view)
{
    if (!view)
        return;
    const QRectF global(QPointF(view->mapToGlobal(QPoint(0, 0))), QSizeF(view->size()));
    // The cast gives null when the view's top-level widget is not a platform window; the pop-up
    // then shows without a parent.
    displayNextToRect(platform::screenRectFromGlobal(global), dynamic_cast<platform::Window*>(view->window()));
}

ZVTitlelessKeyWindow* ZVTitlelessKeyWindow::windowTakingContentOf(platform::Window* source)
{
    QWidget* content = source ? source->contentView() : nullptr;
    const QSize size = content ? content->size() : QSize(180, 150);
    auto* window = new ZVTitlelessKeyWindow(platform::Rect(0, 0, size.width(), size.height()),
                                            platform::BorderlessWindowMask);
    if (content) {
        // Detached first, so the source no longer owns the view and cannot delete it.
        content->setParent(nullptr);
        window->setContentView(content);
    }
    window->resize(size);
    return window;
}
