// Windows: screen coordinates with y up, frames and the window manager's placement;
// key and main status kept explicitly (palettes and pop-ups never become main) with
// their notifications; hiding on deactivation; sheets opened window-modally with
// open() and ended with a code; modal loops and sessions (pumped once per call).

#include <Platform/Core/NotificationCenter.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/ScreenGeometry.h>
#include <Platform/UI/Windows/Window.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The primary screen's height: the y of its bottom edge in Qt's coordinates.
double baselineY()
{
    // Adds the height itself because QRect::bottom() is one less than y plus height: a screen at y
    // 0 and 600 high gives 600 here, where bottom() would give 599.
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    return g.y() + g.height();
}

TEST(ScreenGeometry, YUpFromThePrimaryScreensBottomLeft)
{
    const double h = baselineY();
    // A rectangle's origin moves from its top left corner to its bottom left one, so its height
    // counts too: the bottom edge lies at 20 + 50 = 70 in Qt's coordinates, which is h - 70 from
    // below.
    EXPECT_EQ(screenRectFromGlobal(QRectF(10, 20, 100, 50)), Rect(10, h - 70, 100, 50));
    EXPECT_EQ(globalRectFromScreen(Rect(10, h - 70, 100, 50)), QRectF(10, 20, 100, 50));
    // A point has no height to take off, so y simply becomes h - y, and the same sum leads back.
    EXPECT_EQ(screenPointFromGlobal(QPointF(5, 0)), Point(5, h));
    EXPECT_EQ(globalPointFromScreen(Point(5, 0)), QPointF(5, h));
    // A null screen is accepted and gives an empty rectangle.
    EXPECT_EQ(screenFrame(nullptr), Rect());
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Only y is turned round: x is carried over as Qt reports it, while the primary screen's
    // bottom edge is y 0 by definition.
    EXPECT_EQ(screenFrame(primary).origin, Point(primary->geometry().x(), 0));
}

TEST(Window, FrameAndOriginInScreenCoordinates)
{
    Window window(Rect(300, 400, 200, 150), BorderlessWindowMask);
    EXPECT_EQ(window.frame(), Rect(300, 400, 200, 150));
    window.setFrameOrigin(Point(10, 20));
    EXPECT_EQ(window.frame(), Rect(10, 20, 200, 150));
    window.setFrame(Rect(50, 60, 120, 80));
    EXPECT_EQ(window.frame(), Rect(50, 60, 120, 80));
    // The window's origin is added and the size kept: 50 + 10 = 60 and 60 + 20 = 80, with y up in
    // both systems.
    EXPECT_EQ(window.convertRectToScreen(Rect(10, 20, 5, 5)), Rect(60, 80, 5, 5));
    // A borderless window has no title bar.
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    Window titled(Rect(0, 0, 50, 50), TitledWindowMask);
    EXPECT_FALSE(titled.windowFlags() & Qt::FramelessWindowHint);
}

// The window notifications the application posts, as "name window".
class WindowNotes {
public:
    // The observers hold a pointer to this object, so it has to stay where it was built for as
    // long as they are registered. The windows themselves are used only here, which lets one be
    // deleted while its notes live on.
    WindowNotes(std::initializer_list<std::pair<Window*, const char*>> windows)
    {
        for (const auto& [window, label] : windows) {
            for (const QString& name : {NSWindowDidBecomeMainNotification, NSWindowDidResignMainNotification,
                                        NSWindowDidBecomeKeyNotification, NSWindowDidResignKeyNotification}) {
                // Strips the common prefix and suffix, so NSWindowDidBecomeKeyNotification for the
                // window labelled "A" is noted as "BecomeKey A".
                const std::string text = QString(name).remove(QStringLiteral("NSWindowDid")).remove(QStringLiteral("Notification")).toStdString()
                                         + " " + label;
                // Each observer is tied to one window's runtime object, so a note carries the
                // label of the window that posted it. The text is captured by value because it
                // ends with the loop pass.
                m_tokens.push_back(NotificationCenter::defaultCenter().addObserverForName(
                    name, window->runtimeObject().get(), nullptr, [this, text](const Notification&) { seen.push_back(text); }));
            }
        }
    }
    ~WindowNotes()
    {
        // Without this the notification centre could still call a handler whose object is gone.
        for (const auto& token : m_tokens)
            NotificationCenter::defaultCenter().removeObserver(token.get());
    }
    // One list for all the windows, so the order of notes between different windows can be checked
    // as well.
    std::vector<std::string> seen;

private:
    std::vector<std::shared_ptr<Object>> m_tokens;
};

TEST(Window, OnlyDocumentWindowsBecomeMain)
{
    Window a(Rect(100, 100, 300, 200), TitledWindowMask | ClosableWindowMask);
    Window b(Rect(450, 100, 300, 200), TitledWindowMask | ClosableWindowMask);
    Window palette(Rect(100, 400, 100, 100), TitledWindowMask | UtilityWindowMask, Qt::Tool);
    Window popup(Rect(100, 400, 100, 100), BorderlessWindowMask, Qt::Popup);
    EXPECT_TRUE(a.canBecomeMainWindow());
    EXPECT_FALSE(palette.canBecomeMainWindow());
    EXPECT_FALSE(popup.canBecomeMainWindow());
    EXPECT_FALSE(popup.canBecomeKeyWindow());   // borderless

    WindowNotes notes({{&a, "A"}, {&b, "B"}, {&palette, "palette"}});
    a.makeKeyAndOrderFront();
    EXPECT_TRUE(a.isKeyWindow());
    EXPECT_TRUE(a.isMainWindow());
    // Key status moves to the palette alone; A stays main, and so the notes show no "ResignMain A"
    // until B comes forward.
    palette.makeKeyAndOrderFront();
    EXPECT_TRUE(palette.isKeyWindow());
    EXPECT_TRUE(a.isMainWindow());
    b.makeKeyAndOrderFront();
    EXPECT_TRUE(b.isMainWindow());
    b.orderOut();   // a window ordered out gives up key and main status
    // Main status is not handed on to A by itself; it stays empty until a window asks for it.
    EXPECT_EQ(Application::sharedApplication().mainWindow(), nullptr);
    a.makeMainWindow();
    EXPECT_TRUE(a.isMainWindow());
    // The old holder resigns before the new one becomes, and key status changes before main
    // status. The last entry has no "BecomeKey A" beside it, since makeMainWindow() gives main
    // status only.
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"BecomeKey A", "BecomeMain A", "ResignKey A", "BecomeKey palette",
                                                    "ResignKey palette", "BecomeKey B", "ResignMain A", "BecomeMain B",
                                                    "ResignKey B", "ResignMain B", "BecomeMain A"}));
}

TEST(Window, AWindowThatGoesResignsItsStatus)
{
    Window a(Rect(100, 100, 300, 200), TitledWindowMask);
    auto* b = new Window(Rect(450, 100, 300, 200), TitledWindowMask);
    a.makeKeyAndOrderFront();
    b->makeKeyAndOrderFront();
    // Registered after B has become key and main, so only what its deletion posts is noted.
    WindowNotes notes({{b, "B"}});
    delete b;
    EXPECT_EQ(Application::sharedApplication().mainWindow(), nullptr);
    EXPECT_EQ(Application::sharedApplication().keyWindow(), nullptr);
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"ResignKey B", "ResignMain B"}));
}

TEST(Window, HiddenWhileTheApplicationIsInactive)
{
    Application& app = Application::sharedApplication();
    Window document(Rect(100, 100, 300, 200), TitledWindowMask);
    Window palette(Rect(500, 100, 100, 100), BorderlessWindowMask, Qt::Tool);
    // Only the palette asks for this, so the document window serves as the counterexample.
    palette.setHidesOnDeactivate(true);
    document.show();
    palette.show();
    app.setActive(false);
    EXPECT_FALSE(palette.isVisible());
    EXPECT_TRUE(document.isVisible());
    app.setActive(true);
    EXPECT_TRUE(palette.isVisible());
}

TEST(Window, ChildWindowsBelongToTheirParent)
{
    Window parent(Rect(100, 100, 300, 200), TitledWindowMask);
    Window* child = new Window(Rect(120, 150, 50, 50), BorderlessWindowMask, Qt::Tool);
    parent.show();
    child->show();
    // The child is already on screen here, so joining the parent must neither hide nor move it.
    parent.addChildWindow(child, WindowOrderingMode::Above);
    EXPECT_EQ(child->parentWindow(), &parent);
    EXPECT_EQ(parent.childWindows(), std::vector<Window*>{child});
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->frame().origin, Point(120, 150));   // still where it was
    // Detached before it is deleted, so that the parent no longer counts it among its children.
    parent.removeChildWindow(child);
    EXPECT_EQ(child->parentWindow(), nullptr);
    delete child;
}

// A sheet with two buttons that end it with 1 and 2.
struct Sheet {
    // Declared first because the buttons are built with it as their parent; deleting it deletes
    // them too.
    Window* window = new Window(Rect(0, 0, 240, 90), TitledWindowMask);
    QPushButton* one = new QPushButton(QStringLiteral("One"), window);
    QPushButton* two = new QPushButton(QStringLiteral("Two"), window);
    Sheet()
    {
        two->move(120, 0);
        // The window is also the connection's context object, so the connection ends with it. The
        // lambda keeps a copy of the window pointer and does not depend on the Sheet object.
        QObject::connect(one, &QPushButton::clicked, window, [w = window] { Application::sharedApplication().endSheet(w, 1); });
        QObject::connect(two, &QPushButton::clicked, window, [w = window] { Application::sharedApplication().endSheet(w, 2); });
    }
    ~Sheet() { delete window; }
};

TEST(Sheets, OpenWindowModallyAndEndWithTheirCode)
{
    Window document(Rect(100, 100, 500, 400), TitledWindowMask);
    document.makeKeyAndOrderFront();
    Sheet sheet;
    std::vector<int> codes;
    Application::sharedApplication().beginSheet(sheet.window, &document, [&](int code) { codes.push_back(code); });
    EXPECT_TRUE(sheet.window->isVisible());
    EXPECT_EQ(sheet.window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.window->parentWindow(), &document);
    EXPECT_FALSE(sheet.window->canBecomeMainWindow());
    // Along the top of the document window, centred.
    EXPECT_EQ(sheet.window->frameGeometry().top(), document.geometry().top());
    EXPECT_NEAR(sheet.window->frameGeometry().center().x(), document.geometry().center().x(), 1);
    EXPECT_TRUE(codes.empty());   // open() returned at once
    // click() emits its signal directly, so the sheet has ended and the handler has run before the
    // next line, without an event loop.
    sheet.two->click();
    EXPECT_EQ(codes, std::vector<int>{2});
    EXPECT_FALSE(sheet.window->isVisible());

    // Once more, ended by the window manager: code 0, the handler of the first run
    // is not called again.
    std::vector<int> second;
    Application::sharedApplication().beginSheet(sheet.window, &document, [&](int code) { second.push_back(code); });
    sheet.window->close();
    EXPECT_EQ(second, std::vector<int>{0});
    EXPECT_EQ(codes, std::vector<int>{2});
}

TEST(Modal, ARunEndsWithTheStopCode)
{
    Application& app = Application::sharedApplication();
    Window panel(Rect(100, 100, 200, 100), TitledWindowMask);
    // Queued beforehand because runModalForWindow() does not return until the run is stopped; the
    // timer fires inside its loop, where the modal state can be looked at.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(app.modalWindow(), &panel);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.windowModality(), Qt::ApplicationModal);
        app.stopModalWithCode(7);
    });
    EXPECT_EQ(app.runModalForWindow(&panel), 7);
    EXPECT_EQ(app.modalWindow(), nullptr);

    // Closed by the window manager while it runs: the run ends with 0.
    QTimer::singleShot(0, [&] { panel.close(); });
    // The same panel is run a second time, so a finished run must leave its window fit for
    // another, and the earlier 7 must not linger.
    EXPECT_EQ(app.runModalForWindow(&panel), 0);
}

TEST(Modal, ASessionHandlesOnlyWhatIsPendingWhenRun)
{
    Application& app = Application::sharedApplication();
    Window panel(Rect(100, 100, 200, 100), TitledWindowMask);
    Application::ModalSession* session = app.beginModalSessionForWindow(&panel);
    int ticks = 0;
    // A zero timer fires only when events are processed, so the count stays 0 until the session is
    // run.
    QTimer::singleShot(0, [&] { ++ticks; });
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(app.runModalSession(session), ModalResponseContinue);
    EXPECT_EQ(ticks, 1);
    QTimer::singleShot(0, [&] { app.stopModal(); });
    // The stop is requested by an event handled within this very call, and the call already
    // reports it.
    EXPECT_EQ(app.runModalSession(session), ModalResponseStop);
    // A stopped session stays stopped: with nothing new queued it still answers stop, not
    // continue.
    EXPECT_EQ(app.runModalSession(session), ModalResponseStop);
    // Stopping does not close the session; this call ends it, and afterwards no window is modal.
    app.endModalSession(session);
    EXPECT_EQ(app.modalWindow(), nullptr);
}

}  // namespace
