// The zoom view's input helpers on each offscreen screen (device pixel ratios 1 and 2):
// the front cursor rectangle under the pointer sets the cursor at zoom 1 and 2 and after
// a scroll, the list is rebuilt once after invalidateCursorRects, tracking rectangles
// tell their owner of entering, moving and leaving once each (also after a zoom),
// autoscroll scrolls only from outside, a partial repaint touches only its area, a drag
// whose release is lost ends as released; the cursor stack, and the modifier queries
// reading the current event.

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Views/ZVZoomView.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/UI/Cursors/CursorStack.h>
#include <Platform/UI/Events/CurrentEvent.h>
#include <Platform/UI/Events/DragSession.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

namespace {

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// Made once the application exists.
const QCursor& crossCursor()
{
    static const QCursor cursor(Qt::CrossCursor);
    return cursor;
}
const QCursor& handCursor()
{
    static const QCursor cursor(Qt::PointingHandCursor);
    return cursor;
}

// A 1000 × 800 document (y down) in a 400 × 400 viewport. Its cursor rectangles: a large
// one, and a small one in front of it. Each paint fills the dirty part with the colour
// of the moment and notes the part.
class InputZoomView : public ZVZoomView {
public:
    explicit InputZoomView(QScreen* screen) : ZVZoomView(Rect(0, 0, 1000, 800))
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setScreen(screen);
        setGeometry(QRect(screen->geometry().topLeft() + QPoint(20, 20), QSize(400, 400)));
        show();
        QCoreApplication::processEvents();   // the first paint
    }
    bool isFlipped() const override { return true; }

    std::vector<std::pair<Rect, const QCursor*>> rects{{Rect(100, 100, 200, 200), &crossCursor()},
                                                       {Rect(150, 150, 50, 50), &handCursor()}};
    int resets = 0;
    void resetCursorRects() override
    {
        ++resets;
        for (const auto& [rect, cursor] : rects)
            addCursorRect(rect, cursor);
    }

    platform::RGBAColor colour{1, 0, 0, 1};
    std::vector<Rect> dirty;
    void drawRect(const Rect& rect) override
    {
        dirty.push_back(rect);
        auto* c = platform::GraphicsContext::current();
        c->setFillColor(colour);
        c->fillRect(rect);
    }

    // The pointer moved (no button) to the viewport point that shows the document point.
    void moveTo(Point documentPoint)
    {
        const QPointF p = convertPointToViewport(documentPoint);
        QMouseEvent e(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &e);
    }
    // The cursor shown over the viewport; nothing when none is set.
    std::optional<Qt::CursorShape> cursorShape() const
    {
        if (!viewport()->testAttribute(Qt::WA_SetCursor))
            return std::nullopt;
        return viewport()->cursor().shape();
    }
    Point windowLocation(QPointF viewportPoint) const
    {
        const QPointF p = viewport()->mapTo(window(), viewportPoint);
        return Point(p.x(), p.y());
    }
};

// Notes what a tracking rectangle's owner hears.
class Owner : public platform::Responder {
public:
    std::vector<std::string> heard;
    std::vector<int> tags;
    std::vector<void*> data;
    void mouseEntered(const Event& e) override
    {
        heard.push_back("entered");
        tags.push_back(e.trackingNumber());
        data.push_back(e.userData());
    }
    void mouseExited(const Event& e) override
    {
        heard.push_back("exited");
        tags.push_back(e.trackingNumber());
        data.push_back(e.userData());
    }
    void mouseMoved(const Event&) override { heard.push_back("moved"); }
};

class ZoomInput : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        screen = screenNamed(QString::fromLatin1(GetParam()));
        if (!screen)
            GTEST_SKIP() << "no screen " << GetParam();
        view.emplace(screen);
    }
    QScreen* screen = nullptr;
    std::optional<InputZoomView> view;
};

TEST_P(ZoomInput, TheFrontCursorRectangleUnderThePointerSetsTheCursor)
{
    using Shape = std::optional<Qt::CursorShape>;
    struct Case {
        const char* name;
        std::function<void(InputZoomView&)> setUp;
        Point at;   // document point the pointer moves to
        Shape cursor;
    };
    const Case cases[] = {
        {"the large one", [](InputZoomView&) {}, Point(120, 120), Qt::CrossCursor},
        {"the small one in front", [](InputZoomView&) {}, Point(160, 160), Qt::PointingHandCursor},
        {"outside both", [](InputZoomView&) {}, Point(50, 50), std::nullopt},
        {"zoom 2, the large one", [](InputZoomView& v) { v.zoomViewToAbsoluteScale(2, Point(150, 150)); },
         Point(280, 280), Qt::CrossCursor},
        {"zoom 2, the small one", [](InputZoomView& v) { v.zoomViewToAbsoluteScale(2, Point(150, 150)); },
         Point(199, 199), Qt::PointingHandCursor},
        {"zoom 2, just outside", [](InputZoomView& v) { v.zoomViewToAbsoluteScale(2, Point(150, 150)); },
         Point(301, 200), std::nullopt},
        {"after a scroll", [](InputZoomView& v) { v.scrollPoint(Point(140, 140)); }, Point(175, 175),
         Qt::PointingHandCursor},
    };
    for (const Case& c : cases) {
        view.emplace(screen);
        c.setUp(*view);
        view->moveTo(c.at);
        EXPECT_EQ(view->cursorShape(), c.cursor) << c.name;
    }
    // A scroll under the resting pointer changes the cursor without a move.
    view.emplace(screen);
    view->moveTo(Point(160, 160));
    ASSERT_EQ(view->cursorShape(), Shape(Qt::PointingHandCursor));
    view->scrollPoint(Point(100, 0));   // the document moves 100 left under the pointer
    EXPECT_EQ(view->cursorShape(), Shape(Qt::CrossCursor));
    view->scrollPoint(Point(400, 0));
    EXPECT_EQ(view->cursorShape(), Shape());
}

TEST_P(ZoomInput, InvalidatedCursorRectanglesAreRebuiltOnceBeforeTheNextMove)
{
    view->moveTo(Point(10, 10));
    const int before = view->resets;
    EXPECT_GE(before, 1);
    EXPECT_TRUE(view->viewport()->hasMouseTracking());   // there are rectangles
    view->rects = {{Rect(0, 0, 50, 50), &handCursor()}};
    view->invalidateCursorRects();
    view->invalidateCursorRects();
    EXPECT_EQ(view->resets, before);
    view->moveTo(Point(20, 20));
    view->moveTo(Point(25, 25));
    EXPECT_EQ(view->resets, before + 1);
    EXPECT_EQ(view->cursorRectCount(), 1u);
    EXPECT_EQ(view->cursorShape(), std::optional<Qt::CursorShape>(Qt::PointingHandCursor));
    // Rebuilt before a paint too.
    view->invalidateCursorRects();
    view->viewport()->repaint();
    EXPECT_EQ(view->resets, before + 2);
    // No rectangles: the viewport no longer tracks the mouse for them.
    view->rects.clear();
    view->invalidateCursorRects();
    view->moveTo(Point(20, 20));
    EXPECT_FALSE(view->viewport()->hasMouseTracking());
    EXPECT_EQ(view->cursorShape(), std::optional<Qt::CursorShape>());
}

TEST_P(ZoomInput, TrackingRectanglesTellEnteringMovingAndLeavingOnce)
{
    view->rects.clear();
    view->invalidateCursorRects();
    view->moveTo(Point(10, 10));
    ASSERT_FALSE(view->viewport()->hasMouseTracking());
    Owner owner;
    int data = 0;
    const int tag = view->addTrackingRect(Rect(100, 100, 50, 50), &owner, &data, false);
    EXPECT_TRUE(view->viewport()->hasMouseTracking());
    const std::vector<std::string> once{"entered", "moved", "exited"};
    auto crossIt = [&] {
        owner.heard.clear();
        view->moveTo(Point(90, 90));
        view->moveTo(Point(110, 110));
        view->moveTo(Point(120, 130));
        view->moveTo(Point(160, 160));
        view->moveTo(Point(170, 170));
    };
    crossIt();
    EXPECT_EQ(owner.heard, once);
    EXPECT_EQ(owner.tags, (std::vector<int>{tag, tag}));
    EXPECT_EQ(owner.data, (std::vector<void*>{&data, &data}));
    view->zoomViewToAbsoluteScale(2, Point(130, 130));
    crossIt();
    EXPECT_EQ(owner.heard, once) << "after a zoom";
    // Assumed inside while the pointer is out: it leaves at the first move.
    Owner assuming;
    view->addTrackingRect(Rect(300, 300, 10, 10), &assuming, nullptr, true);
    view->moveTo(Point(130, 130));
    EXPECT_EQ(assuming.heard, std::vector<std::string>{"exited"});
    // Removed: nothing more; the pointer leaving the viewport leaves what it was in.
    view->removeTrackingRect(tag);
    owner.heard.clear();
    view->moveTo(Point(90, 90));
    EXPECT_TRUE(owner.heard.empty());
    view->moveTo(Point(305, 305));
    EXPECT_EQ(assuming.heard, (std::vector<std::string>{"exited", "entered"}));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view->viewport(), &leave);
    EXPECT_EQ(assuming.heard, (std::vector<std::string>{"exited", "entered", "exited"}));
}

TEST_P(ZoomInput, AutoscrollScrollsOnlyFromOutside)
{
    view->scrollPoint(Point(500, 200));
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    const int x = h->value(), y = v->value();
    auto dragAt = [&](QPointF viewportPoint) {
        return Event::mouseEvent(EventType::LeftMouseDragged, view->windowLocation(viewportPoint), 0,
                                 Event::currentTimestamp(), view->window());
    };
    EXPECT_FALSE(view->autoscroll(dragAt(QPointF(200, 200))));
    EXPECT_FALSE(view->autoscroll(dragAt(QPointF(0, 399))));
    EXPECT_EQ(h->value(), x);
    EXPECT_EQ(v->value(), y);
    // 30 beyond the right edge and 10 above the top.
    EXPECT_TRUE(view->autoscroll(dragAt(QPointF(430, -10))));
    EXPECT_EQ(h->value(), x + 30);
    EXPECT_EQ(v->value(), y - 10);
    // Far beyond: at most a viewport a call.
    EXPECT_TRUE(view->autoscroll(dragAt(QPointF(-2000, 200))));
    EXPECT_EQ(h->value(), x + 30 - 400);
    // At the end already: nothing to scroll.
    view->scrollPoint(Point(0, 0));
    EXPECT_FALSE(view->autoscroll(dragAt(QPointF(-50, -50))));
}

TEST_P(ZoomInput, PartialRepaintTouchesOnlyItsArea)
{
    for (const float scale : {1.0f, 2.0f}) {
        view.emplace(screen);
        view->zoomViewToAbsoluteScale(scale, Point(200, 200));
        view->viewport()->repaint();
        const QImage before = view->backingContext()->image().copy();
        view->dirty.clear();
        view->colour = {0, 0, 1, 1};
        const Rect area(150, 160, 40, 30);
        view->setNeedsDisplayInRect(area);
        QCoreApplication::processEvents();
        ASSERT_FALSE(view->dirty.empty()) << scale;
        for (const Rect& d : view->dirty) {
            // Whole points of the viewport around it, no more.
            const double slack = 1.0 / scale + 1e-9;
            EXPECT_TRUE(area.insetBy(-slack, -slack).contains(d)) << scale;
            EXPECT_TRUE(d.contains(area)) << scale;
        }
        const QImage after = view->backingContext()->image();
        const double ratio = view->viewport()->devicePixelRatioF();
        const QPointF inside = view->convertPointToViewport(Point(170, 175)) * ratio;
        const QPointF outside = view->convertPointToViewport(Point(140, 175)) * ratio;
        EXPECT_EQ(QColor(after.pixel(inside.toPoint())), QColor(Qt::blue)) << scale;
        EXPECT_EQ(QColor(after.pixel(outside.toPoint())), QColor(before.pixel(outside.toPoint()))) << scale;
        int changed = 0;
        for (int row = 0; row < after.height(); ++row)
            for (int col = 0; col < after.width(); ++col)
                changed += after.pixel(col, row) != before.pixel(col, row);
        // The area in device pixels, its edges rounded out to whole points.
        const double side = scale * ratio;
        EXPECT_GE(changed, int(40 * side * 30 * side)) << scale;
        EXPECT_LE(changed, int((40 * scale + 2) * (30 * scale + 2) * ratio * ratio)) << scale;
    }
}

TEST_P(ZoomInput, ADragWhoseReleaseIsLostEndsWithItsChangesKept)
{
    // The comic view's base: a drag in its viewport, then the window goes inactive or
    // the view is hidden before the release.
    struct DraggingZoomView : InputZoomView, platform::DragSessionClient {
        using InputZoomView::InputZoomView;
        int ended = 0, cancelled = 0;
        Point last;
        void mouseDown(const Event& e) override
        {
            eventRouter().beginDragSession(std::make_shared<platform::DragSession>(*this, nullptr), e);
        }
        void dragSessionBegan(const Event&) override {}
        void dragSessionMoved(const Event& e) override { last = convertPointFromWindow(e.locationInWindow()); }
        void dragSessionEnded(const Event& e) override
        {
            ++ended;
            last = convertPointFromWindow(e.locationInWindow());
        }
        void dragSessionCancelled() override { ++cancelled; }
    };
    for (const bool hide : {false, true}) {
        DraggingZoomView v(screen);
        auto mouse = [&](QEvent::Type type, Point at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            const QPointF p = v.convertPointToViewport(at);
            QMouseEvent e(type, p, v.viewport()->mapToGlobal(p), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(v.viewport(), &e);
        };
        mouse(QEvent::MouseButtonPress, Point(50, 50), Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, Point(120, 90), Qt::NoButton, Qt::LeftButton);
        if (hide) {
            v.hide();
        } else {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(&v, &deactivate);   // Qt hands it on to the viewport
        }
        EXPECT_EQ(v.ended, 1) << hide;
        EXPECT_EQ(v.cancelled, 0) << hide;
        EXPECT_NEAR(v.last.x, 120, 1e-9) << hide;
        EXPECT_NEAR(v.last.y, 90, 1e-9) << hide;
        EXPECT_EQ(v.eventRouter().dragSession(), nullptr) << hide;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ZoomInput, testing::Values("Display1", "Display2"),
                         [](const auto& info) { return std::string(info.param); });

TEST(CursorStack, PopsMatchPushesAndAnExtraPopDoesNothing)
{
    const QCursor foreign(Qt::WaitCursor);
    QGuiApplication::setOverrideCursor(foreign);   // someone else's, below ours
    platform::CursorStack::push(QCursor(Qt::CrossCursor));
    platform::CursorStack::push(QCursor(Qt::OpenHandCursor));
    platform::CursorStack::push(QCursor(Qt::ClosedHandCursor));
    EXPECT_EQ(platform::CursorStack::depth(), 3);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    for (int i = 0; i < 3; ++i)
        platform::CursorStack::pop();
    platform::CursorStack::pop();   // one too many: nothing
    EXPECT_EQ(platform::CursorStack::depth(), 0);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    platform::CursorStack::push(QCursor(Qt::CrossCursor));
    platform::CursorStack::push(QCursor(Qt::CrossCursor));
    platform::CursorStack::popAll();
    EXPECT_EQ(platform::CursorStack::depth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ModifierQueries, ReadTheCurrentEvent)
{
    ZVZoomView view(Rect(0, 0, 100, 100));
    using platform::AlternateKeyMask, platform::CommandKeyMask, platform::ControlKeyMask, platform::ShiftKeyMask;
    for (const std::uint64_t flags : {std::uint64_t(0), std::uint64_t(CommandKeyMask | ShiftKeyMask),
                                      std::uint64_t(AlternateKeyMask), std::uint64_t(ControlKeyMask)}) {
        view.eventRouter().dispatch(Event::keyEvent(EventType::FlagsChanged, QString(), Qt::Key_Shift, flags,
                                                    Event::currentTimestamp(), &view));
        EXPECT_EQ(ZVAppKit::commandKeyIsDown(), (flags & CommandKeyMask) != 0) << flags;
        EXPECT_EQ(ZVAppKit::optionKeyIsDown(), (flags & AlternateKeyMask) != 0) << flags;
        EXPECT_EQ(ZVAppKit::controlKeyIsDown(), (flags & ControlKeyMask) != 0) << flags;
        EXPECT_EQ(ZVAppKit::shiftKeyIsDown(), (flags & ShiftKeyMask) != 0) << flags;
    }
}

}  // namespace
