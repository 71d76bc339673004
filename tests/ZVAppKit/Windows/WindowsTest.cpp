// Pop-up and floating windows: the placement beside a rectangle as a table on given
// screens; a pop-up shown next to a rectangle or a view of a window (its child, above
// it) and closed by a click outside it, which goes no further; a floating palette that
// follows its document window's main status until closed, moves when dragged by its
// background, and a picture of one beside its window; the window addition's point
// conversion.

#include <ZVAppKit/Additions/NSWindow+ZVAdditions.h>
#include <ZVAppKit/Cells/ZVGradientButtonCell.h>
#include <ZVAppKit/Theme/ZVAppTheme.h>
#include <ZVAppKit/Views/ZVGradientView.h>
#include <ZVAppKit/Windows/ZVFloatingWindow.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>
#include <ZVAppKit/Windows/ZVWindowPlacement.h>

#include <Platform/UI/Controls/Button.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/ScreenGeometry.h>

#include <tests/support/Screenshots.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

TEST(WindowPlacement, BesideARectangle)
{
    // Rectangles are in screen coordinates with y going up, and origin is the window's expected
    // lower left corner.
    struct Case {
        const char* name;
        Rect target;
        Rect screen;
        Point origin;
    };
    const Rect wide(0, 0, 1440, 877);
    // The window is 200 × 150 throughout. Under the first rectangle it goes to x = 100 + 2 and y =
    // 500 - 150 + 2 = 352, overlapping by 2. Where y would be 100 - 150 + 2 = -48, it goes above,
    // to 100 + 20 - 2 = 118. On the 200 high screen its top would then be 268, so it stays at -48.
    // Past the right edge x is 1300 + 80 + 4 - 200 = 1184, and left of the screen it is -50 + 2 +
    // 80 = 32.
    const Case cases[] = {
        {"hangs under the rectangle", Rect(100, 500, 80, 20), wide, Point(102, 352)},
        {"no room below: above", Rect(100, 100, 80, 20), wide, Point(102, 118)},
        {"past the right edge: ends 4 right of the rectangle", Rect(1300, 500, 80, 20), wide, Point(1184, 352)},
        {"left of the screen: moved right by the rectangle's width", Rect(-50, 500, 80, 20), wide, Point(32, 352)},
        {"no room below nor above: stays below", Rect(100, 100, 80, 20), Rect(0, 0, 1440, 200), Point(102, -48)},
        {"a screen that starts higher", Rect(100, 520, 80, 20), Rect(0, 400, 1440, 477), Point(102, 538)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVAppKit::windowOriginNextToRect(c.target, Size(200, 150), c.screen), c.origin) << c.name;
}

// The caller owns the window returned, and the tests put it straight into a unique_ptr.
platform::Window* documentWindow(Rect frame = Rect(100, 100, 600, 400))
{
    auto* window = new platform::Window(frame, platform::TitledWindowMask | platform::ClosableWindowMask);
    window->setWindowTitle(QStringLiteral("Comic"));
    return window;
}

TEST(TitlelessKeyWindow, AKeyPopUpWithoutATitleBar)
{
    // Asks for a title bar and a close button on purpose: the class must drop the title whatever
    // mask it's given.
    ZVTitlelessKeyWindow popup(Rect(0, 0, 200, 150), platform::TitledWindowMask | platform::ClosableWindowMask);
    EXPECT_FALSE(popup.styleMask() & platform::TitledWindowMask);
    EXPECT_TRUE(popup.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(popup.windowType(), Qt::Popup);
    EXPECT_TRUE(popup.canBecomeKeyWindow());
    EXPECT_FALSE(popup.canBecomeMainWindow());
    EXPECT_TRUE(popup.worksWhenModal());
}

TEST(TitlelessKeyWindow, ShownNextToARectAndAView)
{
    std::unique_ptr<platform::Window> document(documentWindow());
    auto* anchor = new QWidget(document.get());
    anchor->setGeometry(40, 30, 80, 20);
    // Shown first, because the placement reads the document's screen and the anchor's position on
    // it.
    document->makeKeyAndOrderFront();

    auto* popup = new ZVTitlelessKeyWindow(Rect(0, 0, 200, 150), platform::BorderlessWindowMask);
    const Rect target(300, 500, 80, 20);
    popup->displayNextToRect(target, document.get());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWindow(), document.get());
    // The expected origin comes from the placement function, which has its own table, because the
    // screen's size depends on where the test runs.
    EXPECT_EQ(popup->frame().origin,
              ZVAppKit::windowOriginNextToRect(target, Size(200, 150), document->screenVisibleFrame()));
    popup->orderOut();

    popup->displayNextToView(anchor);
    // Qt's global coordinates run downwards and the placement's upwards, so the anchor's rectangle
    // is converted before it's compared.
    const Rect anchorOnScreen =
        platform::screenRectFromGlobal(QRectF(QPointF(anchor->mapToGlobal(QPoint(0, 0))), QSizeF(80, 20)));
    EXPECT_EQ(popup->frame().origin,
              ZVAppKit::windowOriginNextToRect(anchorOnScreen, Size(200, 150), document->screenVisibleFrame()));
    // The pop-up hangs from the view: its top edge 2 above the view's bottom edge.
    EXPECT_EQ(popup->frameGeometry().top(), anchor->mapToGlobal(QPoint(0, 20)).y() - 2);
    popup->orderOut();
}

TEST(TitlelessKeyWindow, AClickOutsideClosesItAndGoesNoFurther)
{
    std::unique_ptr<platform::Window> document(documentWindow());
    auto* button = new platform::Button(document.get());
    button->setGeometry(300, 300, 100, 30);
    int clicks = 0;
    class Counter : public platform::Responder {
    public:
        // Counts through a reference to the test's variable. The name registered here must match
        // the button's action below for the click to arrive.
        explicit Counter(int& n) { registerAction(QStringLiteral("count:"), [&n](QObject*) { ++n; }); }
    } counter(clicks);
    button->setAction(QStringLiteral("count:"));
    button->setTarget(&counter);
    document->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(document.get()));

    // Sent to the native window and not to the button, so it takes Qt's normal route, on which an
    // open pop-up gets the click first. The point (350, 315) is the middle of the button.
    QTest::mouseClick(document->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(350, 315));
    ASSERT_EQ(clicks, 1);   // the button works

    auto* popup = new ZVTitlelessKeyWindow(Rect(0, 0, 200, 150), platform::BorderlessWindowMask);
    popup->displayNextToView(document.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // The click below is only caught if Qt regards this window as the active pop-up.
    ASSERT_EQ(QApplication::activePopupWidget(), popup);
    QTest::mouseClick(document->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(350, 315));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(clicks, 1);   // eaten
    // The same click works again once the pop-up is gone, so only the one that closed it was
    // swallowed.
    QTest::mouseClick(document->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(350, 315));
    EXPECT_EQ(clicks, 2);
}

TEST(FloatingWindow, AFloatingPanel)
{
    ZVFloatingWindow palette(Rect(0, 0, 120, 200), platform::TitledWindowMask);
    // The title bar asked for above is dropped here too.
    EXPECT_EQ(palette.styleMask(), unsigned(platform::BorderlessWindowMask));
    EXPECT_EQ(palette.windowType(), Qt::Tool);
    // Together with the clear background colour, this lets whatever is behind show where the
    // content paints nothing, such as around rounded corners.
    EXPECT_FALSE(palette.isOpaque());
    EXPECT_TRUE(palette.hasShadow());
    EXPECT_TRUE(palette.isMovableByWindowBackground());
    EXPECT_TRUE(palette.hidesOnDeactivate());
    EXPECT_EQ(palette.level(), platform::FloatingWindowLevel);
    EXPECT_EQ(palette.backgroundColor(), platform::Color::clearColor());
    EXPECT_FALSE(palette.canBecomeMainWindow());
}

TEST(FloatingWindow, FollowsItsWindowsMainStatus)
{
    std::unique_ptr<platform::Window> a(documentWindow());
    std::unique_ptr<platform::Window> b(documentWindow(Rect(720, 100, 400, 300)));
    a->makeKeyAndOrderFront();
    // Given a window instead of a style mask, the palette follows that window. The one built below
    // from a mask has none to follow.
    auto* palette = new ZVFloatingWindow(Rect(710, 300, 120, 200), a.get());
    EXPECT_FALSE(palette->isVisible());   // its maker orders it front
    palette->orderFront();
    ZVFloatingWindow loose(Rect(900, 300, 120, 200), platform::BorderlessWindowMask);
    loose.orderFront();

    // Makes b the main window, so a loses that status and its palette hides.
    b->makeKeyAndOrderFront();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(loose.isVisible());   // made without a window: follows none
    a->makeKeyAndOrderFront();
    EXPECT_TRUE(palette->isVisible());
    // The palette taking the focus leaves the document window main.
    palette->makeKeyAndOrderFront();
    // The palette can become key but never main. If it took the main status from its own window,
    // it would hide as soon as it was clicked.
    EXPECT_TRUE(a->isMainWindow());
    EXPECT_TRUE(palette->isVisible());

    palette->close();
    // Repeats the switch away and back that brought the palette up before, so staying hidden shows
    // that close() ended the following.
    b->makeKeyAndOrderFront();
    a->makeKeyAndOrderFront();
    EXPECT_FALSE(palette->isVisible());   // closed: follows no longer
}

TEST(FloatingWindow, DraggedByItsBackground)
{
    ZVFloatingWindow palette(Rect(400, 300, 120, 200), platform::BorderlessWindowMask);
    palette.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    const QPoint before = palette.pos();
    QTest::mousePress(&palette, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The move names no changed button but has the left one held, as in a real drag. Its global
    // position is worked out before the window moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), QPointF(palette.mapToGlobal(QPoint(40, 30))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&palette, &move);
    QTest::mouseRelease(&palette, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    // From (10, 10) to (40, 30) is 30 right and 20 down, and the window moves by the same amount.
    EXPECT_EQ(palette.pos(), before + QPoint(30, 20));
}

TEST(WindowAdditions, ConvertBaseToScreen)
{
    platform::Window window(Rect(300, 400, 200, 100), platform::BorderlessWindowMask);
    // The window's origin is added: 300 + 10 and 400 + 20.
    EXPECT_EQ(ZVAppKit::zvConvertBaseToScreen(&window, Point(10, 20)), Point(310, 420));
    // Without a window the result is the zero point, not the point passed in.
    EXPECT_EQ(ZVAppKit::zvConvertBaseToScreen(nullptr, Point(10, 20)), Point(0, 0));
}

// The look of a floating palette of the handles: a rounded, translucent panel in the
// window colour with a few buttons.
class PaletteBackground : public platform::View {
public:
    // The inset of 1 keeps the curved edge inside the view's bounds. The corners stay unpainted,
    // so the palette's clear background shows there.
    void drawRect(const Rect&) override
    {
        platform::setFillColor(platform::Color::colorWithCalibratedWhite(0.12, 0.82));
        platform::BezierPath::bezierPathWithRoundedRect(bounds().insetBy(1, 1), 9, 9).fill();
    }
};

TEST(FloatingWindow, Screenshot)
{
    std::unique_ptr<platform::Window> document(documentWindow(Rect(60, 200, 520, 360)));
    auto* page = new ZVGradientView();
    page->setColor(platform::Color::colorWithCalibratedWhite(0.86));
    document->setContentView(page);
    document->makeKeyAndOrderFront();

    auto* palette = new ZVFloatingWindow(Rect(600, 330, 132, 150), document.get());
    auto* background = new PaletteBackground();
    palette->setContentView(background);
    const char* titles[] = {"Round", "Cloud", "Spiky", "Whisper"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new platform::Button(std::make_unique<ZVGradientButtonCell>(), background);
        button->setTitle(QString::fromLatin1(titles[i]));
        // The second button is a toggle and is switched on, so the picture shows the pressed look
        // beside the normal one.
        button->setButtonType(i == 1 ? platform::ButtonType::PushOnPushOff : platform::ButtonType::MomentaryPushIn);
        button->setState(i == 1 ? platform::ControlState::On : platform::ControlState::Off);
        // Tops at 14, 46, 78 and 110, so the last button ends at 134 in a content height of 150.
        // Across, 14 + 104 + 14 = 132 fills the width.
        button->setGeometry(14, 14 + i * 32, 104, 24);
    }
    palette->orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(document.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));

    // Both windows with their frames and 12 points around them, in global coordinates.
    const QRect area = document->frameGeometry().united(palette->frameGeometry()).adjusted(-12, -12, 12, 12);
    QImage shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // What the X server shows, the window manager's part and all.
        QTest::qWait(300);
        shot = document->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    } else {
        // On other platforms the picture is put together from the two widgets over a plain ground.
        // Subtracting the area's corner turns global positions into picture positions, and the
        // palette is drawn last so that it lies on top and blends with what's under it.
        shot = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(QColor(70, 74, 80));
        QPainter painter(&shot);
        painter.drawPixmap(document->geometry().topLeft() - area.topLeft(), document->grab());
        painter.drawPixmap(palette->geometry().topLeft() - area.topLeft(), palette->grab());
    }
    tftest::saveScreenshot(shot, QStringLiteral("ui-floating-palette"));
}

}  // namespace
