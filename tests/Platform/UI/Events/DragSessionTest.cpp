// Gestures and undo: a drag through a drag session (press, 20 moves, release) is one
// undo group; a cancelled drag leaves nothing to undo or redo; every other input event
// is a group of its own even when events come faster than the event loop waits; pinch
// gestures are one group; periodic events repeat the last location after 200 ms and
// then every 50 ms. Every gesture is driven by synthetic events.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/UndoManager.h>
#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Events/UndoGestureGroup.h>
#include <Platform/UI/Views/View.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A model value whose every change registers its undo.
class TestModel : public Object {
public:
    explicit TestModel(std::shared_ptr<UndoManager> undo) : m_undo(std::move(undo)) {}
    double x() const { return m_x; }
    void setX(double x)
    {
        const double old = m_x;
        m_undo->registerUndo(std::static_pointer_cast<TestModel>(shared_from_this()),
                             [old](TestModel& model) { model.setX(old); });
        m_x = x;
        ++changes;
    }
    int changes = 0;

private:
    std::shared_ptr<UndoManager> m_undo;
    double m_x = 0;
};

// A view whose drags move the model's value with the pointer and whose keys nudge it.
class DraggingView : public View, public DragSessionClient {
public:
    DraggingView(std::shared_ptr<UndoManager> undo, std::shared_ptr<TestModel> model)
        : m_undo(std::move(undo)), m_model(std::move(model))
    {
        resize(200, 100);
        setFocusPolicy(Qt::StrongFocus);
    }
    bool periodic = false;
    bool changeOnPress = false;
    std::vector<Event> moves;
    int began = 0, ended = 0, cancelled = 0;

    UndoManager* undoManager() const override { return m_undo.get(); }
    void mouseDown(const Event& event) override
    {
        if (changeOnPress)
            m_model->setX(-1);   // before the session: the press's own change
        beginDragSession(std::make_shared<DragSession>(*this, m_undo.get(), periodic), event);
    }
    void keyDown(const Event& event) override { m_model->setX(m_model->x() + (event.keyCode() == Qt::Key_Right ? 1 : -1)); }
    void magnifyWithEvent(const Event& event) override { m_model->setX(m_model->x() + event.magnification()); }

    void dragSessionBegan(const Event&) override { ++began; }
    void dragSessionMoved(const Event& event) override
    {
        moves.push_back(event);
        m_model->setX(event.locationInWindow().x);
    }
    void dragSessionEnded(const Event&) override { ++ended; }
    void dragSessionCancelled() override { ++cancelled; }

private:
    std::shared_ptr<UndoManager> m_undo;
    std::shared_ptr<TestModel> m_model;
};

class Gestures : public testing::Test {
protected:
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
    std::shared_ptr<TestModel> model = std::make_shared<TestModel>(undo);
    DraggingView view{undo, model};

    bool send(EventType type, double x, std::uint64_t flags = 0)
    {
        return view.eventRouter().dispatch(Event::mouseEvent(type, Point(x, 50), flags, Event::currentTimestamp(), &view));
    }
    bool key(int code)
    {
        return view.eventRouter().dispatch(
            Event::keyEvent(EventType::KeyDown, QString(), code, 0, Event::currentTimestamp(), &view));
    }
    // Undo steps there are: undone one by one (and redone again).
    int undoSteps()
    {
        int steps = 0;
        while (undo->canUndo() && steps < 100) {
            undo->undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            undo->redo();
        return steps;
    }
};

TEST_F(Gestures, DragOfTwentyMovesIsOneUndoGroup)
{
    EXPECT_TRUE(send(EventType::LeftMouseDown, 10));
    for (int i = 1; i <= 20; ++i)
        EXPECT_TRUE(send(EventType::LeftMouseDragged, 10 + i * 5));
    EXPECT_TRUE(send(EventType::LeftMouseUp, 110));
    EXPECT_EQ(view.began, 1);
    EXPECT_EQ(view.ended, 1);
    EXPECT_EQ(model->changes, 20);
    EXPECT_EQ(model->x(), 110);
    EXPECT_EQ(view.dragSession(), nullptr);
    EXPECT_EQ(undoSteps(), 1);
    undo->undo();
    EXPECT_EQ(model->x(), 0);
    EXPECT_FALSE(undo->canUndo());
    undo->redo();
    EXPECT_EQ(model->x(), 110);
}

TEST_F(Gestures, ThePressesOwnChangeJoinsTheGesture)
{
    view.changeOnPress = true;
    send(EventType::LeftMouseDown, 10);
    for (int i = 1; i <= 3; ++i)
        send(EventType::LeftMouseDragged, 10 + i);
    send(EventType::LeftMouseUp, 13);
    EXPECT_EQ(undoSteps(), 1);
    undo->undo();
    EXPECT_EQ(model->x(), 0);
}

TEST_F(Gestures, CancelledDragLeavesNothingToUndo)
{
    key(Qt::Key_Right);   // an earlier edit, which stays
    ASSERT_EQ(model->x(), 1);
    send(EventType::LeftMouseDown, 10);
    for (int i = 1; i <= 5; ++i)
        send(EventType::LeftMouseDragged, 10 + i * 7);
    EXPECT_EQ(model->x(), 45);
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(view.cancelled, 1);
    EXPECT_EQ(view.ended, 0);
    EXPECT_EQ(model->x(), 1);           // what the drag changed is undone
    EXPECT_FALSE(undo->canRedo());      // and cannot come back
    EXPECT_EQ(undoSteps(), 1);          // only the earlier edit is left
    // The release that follows the cancel is an ordinary event again.
    EXPECT_FALSE(send(EventType::LeftMouseUp, 50));
    EXPECT_EQ(view.ended, 0);
}

// A view that is its own drag client, freed in the middle of a drag (its window closed):
// the session it owns is freed with it and must not call back into the half-destroyed
// view; what the drag did stays as one undo step.
TEST(DragSession, AViewFreedMidDragEndsItWithoutCallingBack)
{
    auto undo = std::make_shared<UndoManager>();
    auto model = std::make_shared<TestModel>(undo);
    auto view = std::make_unique<DraggingView>(undo, model);
    auto send = [&](EventType type, double x) {
        view->eventRouter().dispatch(Event::mouseEvent(type, Point(x, 50), 0, Event::currentTimestamp(), view.get()));
    };
    send(EventType::LeftMouseDown, 10);
    send(EventType::LeftMouseDragged, 30);
    send(EventType::LeftMouseDragged, 40);
    ASSERT_EQ(model->x(), 40);
    view.reset();
    EXPECT_EQ(model->x(), 40);
    EXPECT_EQ(undo->groupingLevel(), 0);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(model->x(), 0);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(Gestures, EveryOtherInputEventIsAGroupOfItsOwn)
{
    // Two keys handled one after the other, before the event loop waits.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Left);
    EXPECT_EQ(model->x(), 1);
    EXPECT_EQ(undoSteps(), 3);
    undo->undo();
    EXPECT_EQ(model->x(), 2);
}

TEST_F(Gestures, QtMouseEventsTakeTheSamePath)
{
    auto mouse = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(x, 50), view.mapToGlobal(QPointF(x, 50)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(mouse(QEvent::MouseButtonPress, 20, Qt::LeftButton));
    for (int i = 1; i <= 20; ++i)
        EXPECT_TRUE(mouse(QEvent::MouseMove, 20 + i, Qt::LeftButton));
    EXPECT_TRUE(mouse(QEvent::MouseButtonRelease, 40, Qt::NoButton));
    EXPECT_EQ(model->changes, 20);
    EXPECT_EQ(model->x(), 40);
    EXPECT_EQ(undoSteps(), 1);
    // Escape through Qt cancels a drag in progress.
    EXPECT_TRUE(mouse(QEvent::MouseButtonPress, 20, Qt::LeftButton));
    mouse(QEvent::MouseMove, 90, Qt::LeftButton);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &escape);
    EXPECT_EQ(model->x(), 40);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(Gestures, PinchIsOneGroupAndACancelledPinchIsUndone)
{
    auto pinch = [&](double amount, EventPhase phase) {
        view.eventRouter().dispatch(Event::magnifyEvent(Point(50, 50), amount, phase, Event::currentTimestamp(), &view));
    };
    pinch(0.1, EventPhase::Began);
    pinch(0.2, EventPhase::Changed);
    pinch(0.3, EventPhase::Changed);
    pinch(0.4, EventPhase::Ended);
    EXPECT_NEAR(model->x(), 1.0, 1e-12);
    EXPECT_EQ(undoSteps(), 1);
    pinch(0.5, EventPhase::Began);
    pinch(0.5, EventPhase::Changed);
    pinch(0, EventPhase::Cancelled);
    EXPECT_NEAR(model->x(), 1.0, 1e-12);
    EXPECT_EQ(undoSteps(), 1);
}

TEST(DragSession, StepsOutsideTheirStateAreIgnored)
{
    struct Recorder : DragSessionClient {
        std::vector<std::string> steps;
        void dragSessionBegan(const Event&) override { steps.push_back("began"); }
        void dragSessionMoved(const Event&) override { steps.push_back("moved"); }
        void dragSessionEnded(const Event&) override { steps.push_back("ended"); }
        void dragSessionCancelled() override { steps.push_back("cancelled"); }
    } client;
    const Event e = Event::mouseEvent(EventType::LeftMouseDragged, Point(1, 1), 0, 0, nullptr);
    {
        DragSession session(client, nullptr);
        session.mouseDragged(e);   // before the press
        session.mouseUp(e);
        EXPECT_EQ(session.state(), DragSession::State::Idle);
        session.mouseDown(e);
        session.mouseDown(e);      // a second press
        session.mouseDragged(e);
        session.mouseUp(e);
        session.mouseUp(e);        // a second release
        session.mouseDragged(e);
        session.cancel();
        EXPECT_EQ(session.state(), DragSession::State::Ended);
    }
    EXPECT_EQ(client.steps, (std::vector<std::string>{"began", "moved", "ended"}));
    client.steps.clear();
    {
        DragSession session(client, nullptr);
        session.mouseDown(e);
    }   // a session that goes away while tracking is cancelled
    EXPECT_EQ(client.steps, (std::vector<std::string>{"began", "cancelled"}));
}

TEST(DragSession, PeriodicEventsRepeatTheLastLocation)
{
    struct Recorder : DragSessionClient {
        QElapsedTimer clock;
        std::vector<qint64> periodicAt;
        Point lastLocation;
        void dragSessionBegan(const Event&) override { clock.start(); }
        void dragSessionMoved(const Event& e) override
        {
            if (e.type() == EventType::Periodic) {
                periodicAt.push_back(clock.elapsed());
                lastLocation = e.locationInWindow();
            }
        }
        void dragSessionEnded(const Event&) override {}
    } client;
    DragSession session(client, nullptr, true);
    session.mouseDown(Event::mouseEvent(EventType::LeftMouseDown, Point(5, 5), 0, 0, nullptr));
    session.mouseDragged(Event::mouseEvent(EventType::LeftMouseDragged, Point(190, 40), 0, 0, nullptr));
    // Wait for three periodic events (a loaded machine may delay them, never hasten them).
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    while (client.periodicAt.size() < 3 && waited.elapsed() < 5000)
        loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
    session.mouseUp(Event::mouseEvent(EventType::LeftMouseUp, Point(190, 40), 0, 0, nullptr));
    ASSERT_GE(client.periodicAt.size(), 3u);
    EXPECT_GE(client.periodicAt[0], 195);   // not before the first delay
    // A late tick may be followed by a prompt one, but on average they keep the period.
    const qint64 span = client.periodicAt.back() - client.periodicAt.front();
    EXPECT_GE(span, qint64(45 * (client.periodicAt.size() - 1)));
    EXPECT_EQ(client.lastLocation, Point(190, 40));
    // None after the release.
    const std::size_t count = client.periodicAt.size();
    QTimer::singleShot(120, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(client.periodicAt.size(), count);
}

TEST(UndoGestureGroup, CancelInsideAnEnclosingGroupKeepsTheRest)
{
    auto undo = std::make_shared<UndoManager>();
    auto model = std::make_shared<TestModel>(undo);
    undo->beginUndoGrouping();
    model->setX(3);
    {
        UndoGestureGroup gesture;
        gesture.begin(undo.get());
        model->setX(8);
        model->setX(9);
        gesture.cancel();
        EXPECT_FALSE(gesture.isOpen());
    }
    EXPECT_EQ(model->x(), 3);
    EXPECT_EQ(undo->groupingLevel(), 1);
    undo->endUndoGrouping();
    undo->undo();
    EXPECT_EQ(model->x(), 0);
    EXPECT_FALSE(undo->canUndo());
    // A gesture that changed nothing leaves nothing either way.
    UndoGestureGroup idle;
    idle.begin(undo.get());
    idle.cancel();
    EXPECT_EQ(undo->groupingLevel(), 0);
    EXPECT_TRUE(undo->canRedo());   // the earlier undo's redo is untouched
}

}  // namespace
