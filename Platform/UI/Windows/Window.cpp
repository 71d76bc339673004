/*
 * Implements a QDialog that speaks y-up screen coordinates and reports its life to the shared
 * Application. The constructor and destructor announce the window, event() passes on activation
 * and hiding, and key and main status are asked back from Application, not stored here. Menu bar,
 * toolbar and content view are set separately, and each setter has layOutContent rebuild the one
 * layout that stacks them. The autosave in event() writes to the user defaults what
 * setFrameUsingName reads back.
 */
#include <Platform/UI/Windows/Window.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/Core/Bundle.h>
#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Toolbar/Toolbar.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/MenuDescription.h>
#include <Platform/UI/Windows/ScreenGeometry.h>

#include <Platform/Core/NotificationCenter.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace platform {

namespace {

Qt::WindowFlags flagsFor(unsigned styleMask, Qt::WindowType type)
{
    Qt::WindowFlags flags(type);
    if (!(styleMask & TitledWindowMask))
        flags |= Qt::FramelessWindowHint;
    return flags;
}

}  // namespace

Window::Window(const Rect& contentRect, unsigned styleMask, Qt::WindowType windowType)
    : QDialog(nullptr, flagsFor(styleMask, windowType)), m_styleMask(styleMask),
      m_backgroundColor(Color::colorWithCalibratedWhite(0.93))
{
    // setGeometry takes the content without the window manager's frame, so the rectangle needs no
    // correction here, unlike in setFrame.
    setGeometry(globalRectFromScreen(contentRect).toRect());
    Application::sharedApplication().windowWasMade(this);
}

Window::~Window()
{
    m_going = true;
    Application::sharedApplication().windowWillGo(this);
}

Rect Window::frame() const
{
    return screenRectFromGlobal(QRectF(frameGeometry()));
}

void Window::setFrame(const Rect& frame)
{
    // The window manager's frame around the content stays what it is.
    const QRect outer = frameGeometry(), inner = geometry();
    // Each content edge is set in from the target's by what the current frame takes up. With a
    // title bar of 30 and no other border, a target 600 high gives content that starts 30 lower
    // and is 570 high. Without a frame the two rectangles agree and nothing is adjusted.
    const QRect target = globalRectFromScreen(frame).toRect();
    setGeometry(target.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                inner.right() - outer.right(), inner.bottom() - outer.bottom()));
}

void Window::setFrameOrigin(Point origin)
{
    // move() wants the frame's top left corner while the origin is its bottom left, so the current
    // size goes in to find the top edge.
    const QRectF target = globalRectFromScreen(Rect(origin, frame().size));
    move(target.topLeft().toPoint());
}

namespace {

QString frameDefaultsKey(const QString& name)
{
    return QStringLiteral("NSWindow Frame ") + name;
}

}  // namespace

bool Window::setFrameUsingName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QString text = UserDefaults::standard().stringForKey(frameDefaultsKey(name));
    const Rect saved = NSRectFromString(text);
    // Text that yields no positive width and height counts as no saved frame, so a damaged entry
    // cannot collapse the window.
    if (text.isEmpty() || !(saved.size.width > 0) || !(saved.size.height > 0))
        return false;
    setFrame(saved);
    return true;
}

void Window::saveFrameUsingName(const QString& name) const
{
    if (!name.isEmpty())
        UserDefaults::standard().setString(frameDefaultsKey(name), NSStringFromRect(frame()));
}

Rect Window::convertRectToScreen(const Rect& rect) const
{
    // Both systems have y up, so shifting by the frame's origin is enough and nothing is flipped.
    const Rect f = frame();
    return rect.offsetBy(f.origin.x, f.origin.y);
}

Rect Window::screenVisibleFrame() const
{
    return platform::screenVisibleFrame(screen());
}

void Window::setContentView(QWidget* view)
{
    // Without this check, setting the same view again would schedule it for deletion and then keep
    // it as the content.
    if (view == m_contentView)
        return;
    if (m_contentView)
        m_contentView->deleteLater();
    m_contentView = view;
    layOutContent();
}

void Window::setMenuBarFromDescription(const MenuDescription& description)
{
    delete m_menuBar;
    m_menuBar = description.makeMenuBar(this);
    layOutContent();
}

// Null takes the toolbar away. Nothing here unregisters the two actions of an earlier toolbar, but
// their handlers then do nothing and validateUserInterfaceItem answers false for both.
void Window::setToolbar(Toolbar* toolbar)
{
    if (toolbar == m_toolbar)
        return;
    if (m_toolbar)
        m_toolbar->deleteLater();
    m_toolbar = toolbar;
    if (toolbar) {
        toolbar->setParent(this);
        toolbar->loadItems();
        ActionRouter::shared().watchToolbar(toolbar);
        registerAction(ToggleToolbarShownAction, [this](QObject* sender) { toggleToolbarShown(sender); });
        // Looks at m_toolbar when it runs and does not capture the toolbar passed in, so it acts
        // on whichever toolbar the window has by then.
        registerAction(RunToolbarCustomizationPaletteAction, [this](QObject* sender) {
            if (m_toolbar)
                m_toolbar->runCustomizationPalette(sender);
        });
    }
    layOutContent();
    if (toolbar)
        toolbar->validateVisibleItems();
}

void Window::toggleToolbarShown(QObject*)
{
    if (!m_toolbar)
        return;
    m_toolbar->setHidden(!m_toolbar->isHidden());
    m_toolbar->configurationDidChange();
}

bool Window::validateUserInterfaceItem(UserInterfaceItem& item)
{
    if (item.action() == ToggleToolbarShownAction) {
        // The title names what the action would do next, so a shown toolbar offers to hide.
        // Without a toolbar the item reads as the show command and is disabled.
        const bool shown = m_toolbar && !m_toolbar->isHidden();
        item.setTitle(Bundle::mainBundle().localizedString(shown ? QStringLiteral("Hide Toolbar") : QStringLiteral("Show Toolbar"),
                                                           QString()));
        return m_toolbar != nullptr;
    }
    if (item.action() == RunToolbarCustomizationPaletteAction)
        return m_toolbar && m_toolbar->allowsUserCustomization() && !m_toolbar->customizationPaletteIsRunning();
    return Responder::validateUserInterfaceItem(item);
}

void Window::layOutContent()
{
    // A widget has one layout at a time, so the old one must go before the new one is made.
    // Deleting a layout leaves the widgets it arranged alive, ready to be added again.
    delete layout();
    if (!m_contentView && !m_menuBar && !m_toolbar)
        return;
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    if (m_menuBar)
        fill->setMenuBar(m_menuBar);
    if (m_toolbar)
        fill->addWidget(m_toolbar);
    if (m_contentView)
        fill->addWidget(m_contentView, 1);
}

bool Window::canBecomeKeyWindow() const
{
    return (m_styleMask & TitledWindowMask) != 0;
}

// Decided afresh at each call: a window attached with addChildWindow stops qualifying, and can
// qualify again once it is removed. A mask of 1 | 16 = 17 is titled but also a utility window, so
// it is refused.
bool Window::canBecomeMainWindow() const
{
    // Document windows only: panels, tool windows, pop-ups and sheets never.
    return (m_styleMask & TitledWindowMask) && !(m_styleMask & UtilityWindowMask) && windowType() == Qt::Window
           && !parentWindow();
}

bool Window::isKeyWindow() const
{
    return Application::sharedApplication().keyWindow() == this;
}

bool Window::isMainWindow() const
{
    return Application::sharedApplication().mainWindow() == this;
}

namespace {

// Raises a window above its siblings; the offscreen platform has no stacking order
// (and warns at every request).
void raiseWindow(QWidget* window)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
}

}  // namespace

void Window::orderFront()
{
    show();
    raiseWindow(this);
}

void Window::orderOut()
{
    hide();
}

void Window::makeKeyAndOrderFront()
{
    // Shown first, since only a visible window can become the active one. A window that cannot
    // become key still comes to the front, as makeKeyWindow then just returns.
    orderFront();
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    if (!canBecomeKeyWindow())
        return;
    // The application is told at once and not only when the WindowActivate event arrives. That
    // event makes the same call from event(), so windowDidBecomeActive can run twice for one
    // activation.
    activateWindow();
    Application::sharedApplication().windowDidBecomeActive(this);
}

void Window::makeMainWindow()
{
    if (canBecomeMainWindow())
        Application::sharedApplication().setMainWindow(this);
}

void Window::addChildWindow(Window* child, WindowOrderingMode ordering)
{
    if (!child || child == this)
        return;
    // Reparenting can lose both visibility and position, so they are noted first and put back
    // afterwards. Passing the window flags along keeps the child a window of its own; setParent
    // without them would embed it in the parent.
    const bool wasVisible = child->isVisible();
    const QPoint position = child->pos();
    if (child->parentWidget() != this)
        child->setParent(this, child->windowFlags());   // setParent hides it
    child->move(position);
    if (wasVisible)
        child->show();
    // Below and Out attach the child just the same; only Above raises it.
    if (ordering == WindowOrderingMode::Above && child->isVisible())
        raiseWindow(child);
}

void Window::removeChildWindow(Window* child)
{
    if (!child || child->parentWidget() != this)
        return;
    const bool wasVisible = child->isVisible();
    const QPoint position = child->pos();
    child->setParent(nullptr, child->windowFlags());
    child->move(position);
    if (wasVisible)
        child->show();
}

Window* Window::parentWindow() const
{
    return dynamic_cast<Window*>(parentWidget());
}

std::vector<Window*> Window::childWindows() const
{
    std::vector<Window*> children;
    // Child windows sit in the ordinary QObject child list beside the layout, menu bar, toolbar
    // and content view, and the cast picks them out.
    for (QObject* child : QObject::children())
        if (auto* w = dynamic_cast<Window*>(child))
            children.push_back(w);
    return children;
}

void Window::setOpaque(bool opaque)
{
    m_opaque = opaque;
    setAttribute(Qt::WA_TranslucentBackground, !opaque);
}

void Window::setBackgroundColor(const Color& color)
{
    // Kept even when the colour has no RGBA form; the palette then stays as it was and paintEvent
    // fills nothing.
    m_backgroundColor = color;
    if (const auto rgba = color.rgbaColor()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor::fromRgbF(float(rgba->r), float(rgba->g), float(rgba->b),
                                                      float(rgba->a)));
        setPalette(p);
    }
    update();
}

bool Window::event(QEvent* event)
{
    // The cases break and do not return, so QDialog still handles every event afterwards.
    switch (event->type()) {
    case QEvent::WindowActivate: Application::sharedApplication().windowDidBecomeActive(this); break;
    case QEvent::Hide:
        saveFrameUsingName(m_frameAutosaveName);
        Application::sharedApplication().windowDidHide(this);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Moves and resizes of a hidden window, such as the constructor's setGeometry, must not
        // overwrite the saved frame.
        if (isVisible())
            saveFrameUsingName(m_frameAutosaveName);
        break;
    default: break;
    }
    return QDialog::event(event);
}

void Window::closeEvent(QCloseEvent* event)
{
    // The base handler runs first because it can refuse the close; the notification goes out only
    // when the event is still accepted.
    QDialog::closeEvent(event);
    if (event->isAccepted())
        NotificationCenter::defaultCenter().postNotificationName(NSWindowWillCloseNotification, runtimeObject());
}

void Window::keyPressEvent(QKeyEvent* event)
{
    // A plain window's keys: the dialog's Escape and Return handling stays out.
    QWidget::keyPressEvent(event);
}

void Window::mousePressEvent(QMouseEvent* event)
{
    if (m_movableByBackground && event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset is fixed at the press and each move is worked out from it, so rounding does
        // not add up. A press at (500, 300) on a window at (400, 250) gives (100, 50); a pointer
        // at (520, 310) then puts the window at (420, 260).
        m_dragOffset = event->globalPosition() - QPointF(pos());
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void Window::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        move((event->globalPosition() - m_dragOffset).toPoint());
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void Window::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends the drag; releasing another one leaves it running.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void Window::paintEvent(QPaintEvent* event)
{
    // A window that is not opaque shows its background colour (clear by default for
    // such windows), which the system background does not paint.
    if (!m_opaque) {
        if (const auto rgba = m_backgroundColor.rgbaColor(); rgba && rgba->a > 0) {
            QPainter painter(this);
            painter.fillRect(rect(), QColor::fromRgbF(float(rgba->r), float(rgba->g), float(rgba->b),
                                                      float(rgba->a)));
        }
    }
    QDialog::paintEvent(event);
}

}  // namespace platform
