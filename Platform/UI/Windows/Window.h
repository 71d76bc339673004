#pragma once

// The platform's window: a top-level widget that is also a responder, with the
// platform's frame in screen coordinates (points, y up, see ScreenGeometry.h), its
// style bits, key and main status, child windows and the few appearance flags the kits
// set. Sheets and panels are windows too: it is a QDialog, so a sheet opens
// window-modally with open() (Application::beginSheet). Its keys are a plain window's:
// Escape and Return are not taken over as a dialog would take them.
//
// Key and main status: the key window takes keyboard input; the main window is the
// document window the commands act on. X11 has no window levels and every window that
// gets the focus is "active", so the main window is kept explicitly by the application
// (Application): only a window that can become main (a titled window that is not a
// tool, pop-up or sheet) takes that role, and palettes that take the focus leave it
// where it is.
//
// Main thread only.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/Color.h>
#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Toolbar/Toolbar.h>

#include <QDialog>
#include <QMenuBar>
#include <QPointer>

#include <vector>

namespace platform {

class MenuDescription;
class WindowController;

// Posted by the application with the window's runtime object as the object.
inline const QString NSWindowDidBecomeKeyNotification = QStringLiteral("NSWindowDidBecomeKeyNotification");
inline const QString NSWindowDidResignKeyNotification = QStringLiteral("NSWindowDidResignKeyNotification");
inline const QString NSWindowDidBecomeMainNotification = QStringLiteral("NSWindowDidBecomeMainNotification");
inline const QString NSWindowDidResignMainNotification = QStringLiteral("NSWindowDidResignMainNotification");
// Posted by the window itself when a close goes through (with its runtime object).
inline const QString NSWindowWillCloseNotification = QStringLiteral("NSWindowWillCloseNotification");

// The style bits, by the platform's numbers.
enum WindowStyleMask : unsigned {
    BorderlessWindowMask = 0,
    TitledWindowMask = 1u << 0,
    ClosableWindowMask = 1u << 1,
    MiniaturizableWindowMask = 1u << 2,
    ResizableWindowMask = 1u << 3,
    UtilityWindowMask = 1u << 4,
};

// Window levels, by the platform's numbers.
enum : int { NormalWindowLevel = 0, FloatingWindowLevel = 3 };

// How a child window is ordered against its parent.
enum class WindowOrderingMode : int { Below = -1, Out = 0, Above = 1 };

class Window : public QDialog, public Responder {
public:
    // `contentRect` in screen coordinates. Titled windows get the window manager's
    // frame; borderless ones none. `windowType` is Qt's kind of top-level window
    // (Qt::Window, Qt::Dialog, Qt::Tool, Qt::Popup).
    Window(const Rect& contentRect, unsigned styleMask, Qt::WindowType windowType = Qt::Window);
    ~Window() override;

    unsigned styleMask() const { return m_styleMask; }

    // True from the start of the window's destruction: the notifications it posts then
    // (resigning key or main) reach observers while only this base part is left.
    bool isGoing() const { return m_going; }

    // ---- Frame, in screen coordinates (the window manager's frame included).
    Rect frame() const;
    void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin);
    // From window coordinates (points, y up from the frame's bottom left) to the screen.
    Rect convertRectToScreen(const Rect& rect) const;
    // The visible frame of the window's screen; the zero rectangle without one.
    Rect screenVisibleFrame() const;
    // Frames kept in the user defaults under a name ("NSWindow Frame <name>").
    // setFrameUsingName answers false (and leaves the frame) when none is saved.
    bool setFrameUsingName(const QString& name);
    void saveFrameUsingName(const QString& name) const;
    // From now on every move and resize of the shown window saves its frame.
    void setFrameAutosaveName(const QString& name) { m_frameAutosaveName = name; }
    const QString& frameAutosaveName() const { return m_frameAutosaveName; }

    // The content view: the widget that fills the window (null until set).
    QWidget* contentView() const { return m_contentView; }
    void setContentView(QWidget* view);

    // A menu bar above the content view, built from a description (every document
    // window is given the same one, so all have the same menus). Its items send their
    // commands through the action router and are validated there.
    void setMenuBarFromDescription(const MenuDescription& description);
    QMenuBar* menuBar() const { return m_menuBar; }

    // The window's toolbar, above the content view (below a menu bar); the window takes
    // it and the one it replaces goes. Its items are loaded, watched by the action
    // router and validated. The window then answers "toggleToolbarShown:" (shows or
    // hides it; the title follows) and "runToolbarCustomizationPalette:" (enabled when
    // the toolbar allows customisation and its dialog is not open).
    virtual void setToolbar(Toolbar* toolbar);
    Toolbar* toolbar() const { return m_toolbar; }
    void toggleToolbarShown(QObject* sender = nullptr);
    bool validateUserInterfaceItem(UserInterfaceItem& item) override;

    // Told by Application::beginSheet just before a sheet opens on this window, so the
    // window can dress it (a dark window darkens its toolbar's customisation dialog).
    virtual void willBeginSheet(Window* /*sheet*/) {}

    // ---- Ordering and status
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;
    // Whether the window takes input while another window runs modally.
    virtual bool worksWhenModal() const { return false; }
    bool isKeyWindow() const;
    bool isMainWindow() const;
    bool isVisible() const { return QWidget::isVisible(); }
    void orderFront();
    void orderOut();
    void makeKeyAndOrderFront();
    void makeKeyWindow();
    void makeMainWindow();

    // ---- Child windows: shown above (or below) the parent and moved with it; a child
    // belongs to its parent's widget tree, so it goes when the parent goes.
    void addChildWindow(Window* child, WindowOrderingMode ordering);
    void removeChildWindow(Window* child);
    Window* parentWindow() const;
    std::vector<Window*> childWindows() const;

    // ---- Appearance and behaviour flags
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque);
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool flag) { m_hasShadow = flag; }   // the window manager draws shadows
    void invalidateShadow() {}
    bool isMovableByWindowBackground() const { return m_movableByBackground; }
    void setMovableByWindowBackground(bool flag) { m_movableByBackground = flag; }
    // Hidden while the application is not active, shown again when it is.
    bool hidesOnDeactivate() const { return m_hidesOnDeactivate; }
    void setHidesOnDeactivate(bool flag) { m_hidesOnDeactivate = flag; }
    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);

    // ---- The controller that owns the window (its next responder for commands).
    WindowController* windowController() const { return m_controller; }
    void setWindowController(WindowController* controller) { m_controller = controller; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layOutContent();

    unsigned m_styleMask;
    QPointer<QMenuBar> m_menuBar;
    QPointer<Toolbar> m_toolbar;
    bool m_going = false;
    QString m_frameAutosaveName;
    QPointer<QWidget> m_contentView;
    WindowController* m_controller = nullptr;
    bool m_opaque = true;
    bool m_hasShadow = true;
    bool m_movableByBackground = false;
    bool m_hidesOnDeactivate = false;
    int m_level = NormalWindowLevel;
    Color m_backgroundColor;
    bool m_dragging = false;
    QPointF m_dragOffset;   // global pointer position minus the window's position
};

}  // namespace platform
