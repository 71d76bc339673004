// The zoom view: the scale cases as a table (no change, limits, clamping to a new
// range, absolute scales, zooming to a rect), the zoom point coming to the middle, Alt
// or Ctrl with the wheel keeping the point under the pointer, plain wheel events
// scrolling, subclasses seeing every change in order, the notification after each
// effective change only, and the document drawn through the zoom.

#include <ZVAppKit/Views/ZVZoomView.h>

#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <Platform/Graphics/GraphicsContext.h>

#include <tests/support/Screenshots.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QKeyEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// A zoom view over a 1000 × 800 document with a 400 × 400 visible area.
class TestZoomView : public ZVZoomView {
public:
    // The flag is passed in because a y-up and a flipped document scroll in opposite vertical
    // directions, so the geometry tests build one view of each kind.
    explicit TestZoomView(bool flipped = false) : ZVZoomView(Rect(0, 0, 1000, 800)), m_flipped(flipped)
    {
        // Hidden bars take no room from the viewport, so it keeps the full 400 × 400 on which the
        // expected fit scales depend. The bars still hold the scroll position, and the wheel and
        // key tests read it from them.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        resize(400, 400);
        show();   // lays the viewport out (offscreen)
    }
    bool isFlipped() const override { return m_flipped; }

    // Names are pushed on entry, before the base method runs, so an outer call stands before the
    // calls it makes. The order test compares the whole list, which means building and showing the
    // view must leave it empty.
    std::vector<std::string> calls;
    // Filled by the three geometry overrides only, each reading currentScale() before it hands
    // over to the base class.
    std::vector<float> scalesSeen;
    void zoomViewByFactor(float factor, Point centre) override
    {
        calls.push_back("zoomViewByFactor");
        ZVZoomView::zoomViewByFactor(factor, centre);
    }
    void scaleUnitSquareToSize(Size size) override
    {
        calls.push_back("scaleUnitSquareToSize");
        scalesSeen.push_back(currentScale());
        ZVZoomView::scaleUnitSquareToSize(size);
    }
    void setFrame(const Rect& frame) override
    {
        calls.push_back("setFrame");
        scalesSeen.push_back(currentScale());
        ZVZoomView::setFrame(frame);
    }
    void setBounds(const Rect& bounds) override
    {
        calls.push_back("setBounds");
        scalesSeen.push_back(currentScale());
        ZVZoomView::setBounds(bounds);
    }
    // The colours are far enough apart for the pixel checks: the cream ground has a green of about
    // 0.96 × 255 = 245, the square about 26 with a red of 204. The limits of 200, 60 and 180 leave
    // room for rounding. The dirty rectangle is ignored and the entire document painted.
    void drawRect(const Rect&) override
    {
        auto* c = platform::GraphicsContext::current();
        c->setFillColor({0.97, 0.96, 0.92, 1});
        c->fillRect(bounds());
        c->setFillColor({0.8, 0.1, 0.1, 1});
        c->fillRect(Rect(100, 100, 50, 50));   // a panel near the document's origin
        c->setStrokeColor({0.1, 0.1, 0.1, 1});
        c->setLineWidth(2);
        c->strokeRect(Rect(20, 20, 960, 760));
    }

private:
    bool m_flipped;
};

// Counts the view's notifications while it lives.
class NotificationCount {
public:
    // Observes this one view's object, so changes in other views don't count. The block keeps a
    // pointer to this counter, so the counter must stay where it was built until its destructor
    // has removed the observer.
    explicit NotificationCount(const ZVZoomView& view)
    {
        m_token = ZVNotificationCenter::defaultCenter().addObserverForName(
            ZVZoomViewDidChangeScaleNotification, view.runtimeObject().get(), nullptr, QStringLiteral("ZoomTest"),
            [this](const platform::Notification&) { ++count; });
    }
    // Without the removal the centre would go on calling a block whose counter is gone. In the
    // table test the counter is declared after the view and therefore goes first.
    ~NotificationCount() { ZVNotificationCenter::defaultCenter().removeObserver(m_token.get()); }
    int count = 0;

private:
    std::shared_ptr<platform::Object> m_token;
};

// One row of the table. The functions take the base type because TestZoomView's two-argument
// zoomViewByFactor hides the one-argument form that the rows call.
struct ScaleCase {
    const char* name;
    std::function<void(ZVZoomView&)> setUp;   // before counting
    std::function<void(ZVZoomView&)> act;
    // Compared with both currentScale() and userScale().
    float scale;       // afterwards
    int notifications;
    double frameGrowth;   // frame width afterwards ÷ before the act
};

TEST(ZoomScale, Cases)
{
    // The rows give the scale after clamping to the range, 0.01 to 10 unless a row sets another.
    // From 8, a factor of 2 asks for 16 and gets 10, so the frame grows by 10 / 8 = 1.25. From 10,
    // a factor of 1.1 asks for 11 and is held at 10, which is no change and posts nothing. Setting
    // the range to 0.5 to 2 leaves a scale of 4 alone, and the next zoom asks for 4.4 and gets 2.
    const ScaleCase cases[] = {
        {"factor one changes nothing", [](ZVZoomView&) {}, [](ZVZoomView& v) { v.zoomViewByFactor(1.0f); }, 1, 0, 1},
        {"up to the maximum", [](ZVZoomView& v) { v.zoomViewToAbsoluteScale(8); },
         [](ZVZoomView& v) { v.zoomViewByFactor(2); }, 10, 1, 1.25},
        {"beyond the maximum", [](ZVZoomView& v) { v.zoomViewToAbsoluteScale(10); },
         [](ZVZoomView& v) { v.zoomViewByFactor(1.1f); }, 10, 0, 1},
        {"down to the minimum", [](ZVZoomView& v) { v.zoomViewToAbsoluteScale(0.02f); },
         [](ZVZoomView& v) { v.zoomViewByFactor(0.1f); }, 0.01f, 1, 0.5},
        {"absolute scale", [](ZVZoomView&) {}, [](ZVZoomView& v) { v.zoomViewToAbsoluteScale(2); }, 2, 1, 2},
        {"a new range leaves the scale", [](ZVZoomView& v) { v.zoomViewToAbsoluteScale(4); },
         [](ZVZoomView& v) { v.setZoomRangeMinimum(0.5f, 2); }, 4, 0, 1},
        {"the next zoom clamps to it", [](ZVZoomView& v) { v.zoomViewToAbsoluteScale(4); v.setZoomRangeMinimum(0.5f, 2); },
         [](ZVZoomView& v) { v.zoomViewByFactor(1.1f); }, 2, 1, 0.5},
        {"a zero factor is raised to the minimum", [](ZVZoomView&) {}, [](ZVZoomView& v) { v.zoomViewByFactor(0); }, 0.01f, 1, 0.01},
        {"factors compose", [](ZVZoomView&) {}, [](ZVZoomView& v) { v.zoomViewByFactor(1.1f); v.zoomViewByFactor(1.1f); },
         1.1f * 1.1f, 2, 1.1f * 1.1f},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each row, so that no scale or range carries over to the next.
        TestZoomView view;
        c.setUp(view);
        // Read after setUp, so the ratio below measures the act alone.
        const double widthBefore = view.frame().size.width;
        // Built after setUp, whose own zooms would otherwise be counted too.
        NotificationCount notes(view);
        c.act(view);
        EXPECT_FLOAT_EQ(view.currentScale(), c.scale);
        EXPECT_FLOAT_EQ(view.userScale(), c.scale);
        EXPECT_EQ(notes.count, c.notifications);
        // The scale is a float and the frame is computed from it, so the widths are compared with
        // a tolerance instead of exactly.
        EXPECT_NEAR(view.frame().size.width / widthBefore, c.frameGrowth, 1e-5);
        // The bounds stay in document units; the frame is the document times the scale.
        EXPECT_EQ(view.bounds(), Rect(0, 0, 1000, 800));
        // At scale 10, for example, the frame is 10000 × 8000 while the bounds still read 1000 ×
        // 800.
        EXPECT_NEAR(view.frame().size.width, 1000 * view.currentScale(), 1e-3);
        EXPECT_NEAR(view.frame().size.height, 800 * view.currentScale(), 1e-3);
    }
}

TEST(ZoomScale, ZoomToARectAndToFit)
{
    TestZoomView view;
    // The expected scales below all divide this 400 by a document length, so the test stops here
    // if the layout differs.
    ASSERT_EQ(view.documentVisibleRect().size, Size(400, 400));
    // 400 / 100 = 4 and 400 / 50 = 8. At 8 the 100 wide rectangle would need 800 across and be cut
    // off.
    view.zoomViewToRect(Rect(0, 0, 100, 50));   // the smaller of 4 and 8
    EXPECT_FLOAT_EQ(view.currentScale(), 4);
    // The zoom to a rectangle goes through the virtual zoomViewByFactor, so a subclass overriding
    // that method sees it as well.
    EXPECT_EQ(view.calls.front(), "zoomViewByFactor");

    TestZoomView fit;
    fit.zoomFitInWindow();   // 400 / 1000 or 400 / 800: the smaller
    EXPECT_FLOAT_EQ(fit.currentScale(), 0.4f);
    // The result is 400 / 100 = 4 whatever the scale was before. It isn't multiplied by the 0.4
    // left by the fit above.
    fit.zoomToFitHeight(100, Point(500, 400));
    EXPECT_FLOAT_EQ(fit.currentScale(), 4);
    // 400 / 800 = 0.5 is only calculated. The view stays at 4, as the next two conversions show:
    // 10 × 20 becomes 40 × 80, and dividing by 4 brings it back.
    EXPECT_FLOAT_EQ(fit.calcScaleForHeight(800), 0.5f);
    EXPECT_EQ(fit.scaleFullSizeToCurrentZoom(Size(10, 20)), Size(40, 80));
    EXPECT_EQ(fit.scaleSizeToScreen(Size(40, 80)), Size(10, 20));
}

TEST(ZoomPoint, ComesToTheMiddleOfTheVisibleRect)
{
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "y up");
        // At 2.5 the visible part is 400 / 2.5 = 160 units square, so a middle can lie from 80 to
        // 920 across and from 80 to 720 up. The three points are inside that, and scrolling can
        // reach them exactly but for rounding.
        for (Point p : {Point(500, 400), Point(300, 200), Point(700, 650)}) {
            TestZoomView view(flipped);
            view.zoomViewByFactor(2.5f, p);
            const Point middle = view.centeredPointInDocView();
            // Scroll bars hold whole pixels, so the middle may be off by half a pixel, which is
            // 0.5 / 2.5 = 0.2 document units here.
            EXPECT_NEAR(middle.x, p.x, 0.5 / view.currentScale() + 1e-9);
            EXPECT_NEAR(middle.y, p.y, 0.5 / view.currentScale() + 1e-9);
        }
        // As far as scrolling allows: a point near the corner cannot come to the middle.
        TestZoomView view(flipped);
        // The visible part is now 200 units square, so its middle can come no nearer to the origin
        // than (100, 100). The view stops with its visible rectangle at (0, 0).
        view.zoomViewByFactor(2, Point(0, 0));
        const Rect visible = view.documentVisibleRect();
        EXPECT_EQ(visible.size, Size(200, 200));
        EXPECT_EQ(visible.origin, Point(0, 0));
    }
}

TEST(ZoomPoint, SubclassesSeeEveryChangeInOrder)
{
    TestZoomView view;
    view.zoomViewToAbsoluteScale(3);
    // The absolute scale is turned into a factor and sent through zoomViewByFactor. Comparing the
    // full list also proves that each step runs once.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"zoomViewByFactor", "scaleUnitSquareToSize", "setFrame", "setBounds"}));
    // The new scale is already in place when the three geometry methods are entered, so an
    // override may rely on currentScale() for the scale being applied.
    for (float seen : view.scalesSeen)
        EXPECT_FLOAT_EQ(seen, 3);
}

// Builds an event located in window coordinates, which is why the viewport point is mapped first.
// The helper takes deltaY before deltaX, the event the other way round.
platform::Event wheel(ZVZoomView& view, QPointF inViewport, double deltaY, std::uint64_t flags, double deltaX = 0)
{
    const QPointF inWindow = view.viewport()->mapTo(view.window(), inViewport);
    return platform::Event::scrollWheelEvent(Point(inWindow.x(), inWindow.y()), flags, deltaX, deltaY, 0, view.window());
}

TEST(ZoomWheel, AltOrCtrlZoomsKeepingThePointUnderThePointer)
{
    // Only the direction counts, not the size: deltas of 3 and 1 both give 1.1. With deltaY at
    // zero a positive deltaX stands in for it, and with both at zero the view zooms out.
    const struct {
        const char* name;
        double deltaY, deltaX;
        std::uint64_t flags;
        float factor;
    } cases[] = {
        {"Alt up", 3, 0, platform::AlternateKeyMask, 1.1f},
        {"Alt down", -3, 0, platform::AlternateKeyMask, 0.9f},
        {"Alt no delta zooms out", 0, 0, platform::AlternateKeyMask, 0.9f},
        {"Alt as Qt turns it sideways", 0, 1, platform::AlternateKeyMask, 1.1f},
        {"Ctrl up", 1, 0, platform::CommandKeyMask, 1.1f},
        {"Ctrl down", -1, 0, platform::CommandKeyMask, 0.9f},
    };
    for (bool flipped : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flipped ? ", flipped" : ", y up"));
            // In the middle of the viewport, centring on the point would pass as well. The second
            // position, off the middle, tells keeping the point in place apart from centring it.
            for (QPointF pointer : {QPointF(200, 200), QPointF(90, 310)}) {
                TestZoomView view(flipped);
                // Starting at 2 in the middle of the document leaves room to scroll in every
                // direction, so the edges don't interfere.
                view.zoomViewToAbsoluteScale(2, Point(500, 400));
                // Taken in document units before the event. Converting it back with the new scale
                // shows where that same spot has moved.
                const Point under = view.convertPointFromViewport(pointer);
                EXPECT_TRUE(view.eventRouter().dispatch(wheel(view, pointer, c.deltaY, c.flags, c.deltaX)));
                EXPECT_FLOAT_EQ(view.currentScale(), 2 * c.factor);
                const QPointF after = view.convertPointToViewport(under);
                // Half a pixel for whole-pixel scrolling, and a little for floating-point error.
                EXPECT_NEAR(after.x(), pointer.x(), 0.51);
                EXPECT_NEAR(after.y(), pointer.y(), 0.51);
            }
        }
    }
}

TEST(ZoomWheel, PlainWheelScrolls)
{
    TestZoomView view;
    // At 2 the frame is 1600 high in a 400 high viewport, so there is something to scroll.
    view.zoomViewToAbsoluteScale(2, Point(500, 400));
    const int before = view.verticalScrollBar()->value();
    EXPECT_FALSE(view.eventRouter().dispatch(wheel(view, QPointF(200, 200), -1, 0)));   // passed on
    // The router declined the event, so a real Qt event now goes to the viewport to test the
    // scrolling itself. An angle of -120 is one notch towards the user, which raises the scroll
    // bar's value.
    QWheelEvent down(QPointF(200, 200), view.viewport()->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &down);
    EXPECT_GT(view.verticalScrollBar()->value(), before);
    EXPECT_FLOAT_EQ(view.currentScale(), 2);
    // The same wheel with Alt through Qt zooms.
    QWheelEvent zoom(QPointF(200, 200), view.viewport()->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::AltModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &zoom);
    // 2 × 1.1, one step in for one notch up.
    EXPECT_FLOAT_EQ(view.currentScale(), 2.2f);
}

TEST(ZoomDrawing, TheDocumentIsDrawnThroughTheZoom)
{
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "y up");
        TestZoomView view(flipped);
        // The middle of the red square comes to the middle of the view. The visible part then runs
        // from 25 to 225 both ways and holds the whole square.
        view.zoomViewByFactor(2, Point(125, 125));
        const QImage shown = view.viewport()->grab().toImage();
        // At one device pixel per point, the picture's pixels match viewport coordinates, and the
        // lookups below depend on that.
        ASSERT_EQ(shown.size(), QSize(400, 400));
        // The red square (100..150 in document units) shows at twice its size.
        const QPointF centre = view.convertPointToViewport(Point(125, 125));
        const QColor inside(shown.pixel(centre.toPoint()));
        EXPECT_GT(inside.red(), 180);
        EXPECT_LT(inside.green(), 60);
        // One unit inside the square's corner, two pixels at this scale. With the probe three
        // units outside the left edge, this pins down the place and size of the square and not
        // just its colour.
        const QPointF corner = view.convertPointToViewport(Point(101, 101));
        EXPECT_GT(QColor(shown.pixel(corner.toPoint())).red(), 180);
        const QPointF outside = view.convertPointToViewport(Point(97, 125));
        EXPECT_GT(QColor(shown.pixel(outside.toPoint())).green(), 200);
        if (!flipped)
            tftest::saveScreenshot(shown, QStringLiteral("ui-zoom-view"));
    }
}

}  // namespace

namespace {

// A page of panels, for a person to look at the zoom view with its scroll bars, at two
// device pixels per point.
class PageView : public ZVZoomView {
public:
    PageView() : ZVZoomView(Rect(0, 0, 612, 792)) {}
    void drawRect(const Rect&) override
    {
        auto* c = platform::GraphicsContext::current();
        c->setFillColor({0.55, 0.58, 0.62, 1});
        // Painted well past the page on every side, and first, since it would otherwise cover the
        // page.
        c->fillRect(Rect(-2000, -2000, 5000, 5000));
        c->setFillColor({1, 1, 1, 1});
        c->fillRect(bounds());
        c->setStrokeColor({0.08, 0.08, 0.1, 1});
        c->setLineWidth(3);
        // The margins are 36 all round: 576 + 36 = 612 and 756 + 36 = 792. Rows are 24 apart, for
        // example 516 to 540, and the two middle panels 20 apart.
        const Rect panels[] = {Rect(36, 540, 540, 216), Rect(36, 288, 260, 228), Rect(316, 288, 260, 228),
                               Rect(36, 36, 540, 228)};
        const platform::RGBAColor tints[] = {{0.93, 0.85, 0.7, 1}, {0.75, 0.85, 0.95, 1}, {0.85, 0.93, 0.8, 1},
                                             {0.95, 0.8, 0.82, 1}};
        for (int i = 0; i < 4; ++i) {
            c->setFillColor(tints[i]);
            c->fillRect(panels[i]);
            c->strokeRect(panels[i]);
        }
        // The loop leaves the last tint as the fill colour, so white has to be set again for the
        // ellipse. The dark stroke colour still holds.
        c->setFillColor({1, 1, 1, 1});
        c->fillPath(platform::Path::ellipse(Rect(380, 600, 160, 110)));
        c->setLineWidth(2);
        c->strokePath(platform::Path::ellipse(Rect(380, 600, 160, 110)));
    }
};

TEST(ZoomDrawing, Screenshot)
{
    QScreen* hidpi = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == 2)
            hidpi = screen;
    if (!hidpi)
        GTEST_SKIP() << "no screen of ratio 2 (the test main's offscreen screens are not in use)";
    PageView view;
    // The screen is set before the view is shown, so that it's drawn at that screen's ratio.
    view.setScreen(hidpi);
    view.setGeometry(QRect(hidpi->geometry().topLeft() + QPoint(40, 40), QSize(420, 360)));
    view.show();
    view.zoomViewToAbsoluteScale(0.75f, Point(306, 500));
    QCoreApplication::processEvents();
    // Grabs the view and not its viewport, so the scroll bars are in the picture. 420 × 360 points
    // at ratio 2 make 840 × 720 pixels.
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(840, 720));
    tftest::saveScreenshot(shot, QStringLiteral("ui-zoom-view-page@2x"));
}

}  // namespace

namespace {

TEST(ZoomKeys, GoToTheResponderFirstAndOtherwiseScroll)
{
    // Handles the space key itself and passes other keys on, which gives the test one key of each
    // kind.
    struct KeyView : TestZoomView {
        int keys = 0;
        void keyDown(const platform::Event& event) override
        {
            if (event.keyCode() == Qt::Key_Space)
                ++keys;
            else
                passOn();
        }
    } view;
    // Zoomed in so that Page Down has somewhere to go. At scale 1 the view would show half the
    // document's height.
    view.zoomViewToAbsoluteScale(2, Point(500, 400));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&view, &space);
    EXPECT_EQ(view.keys, 1);
    const int before = view.verticalScrollBar()->value();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &down);
    // The key that keyDown passed on still reached the scroll view's own handling.
    EXPECT_GT(view.verticalScrollBar()->value(), before);
}

}  // namespace
