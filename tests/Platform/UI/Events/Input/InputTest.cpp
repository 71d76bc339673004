// The input layer as editing tools meet it: the current event inside and after routing
// (nested dispatches, periodic steps), modifier keys as FlagsChanged from Qt's key
// events (also during a drag), click counts over Qt's presses and double clicks, drags
// whose release is lost ending with their changes kept, Escape undoing a drag, and the
// end of pinch and rotate gestures reported once. Qt events go through a view shown on
// each offscreen screen (device pixel ratios 1 and 2).

#include <Platform/Core/Timers/ManualClock.h>
#include <Platform/Core/UndoManager.h>
#include <Platform/UI/Events/CurrentEvent.h>
#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Views/View.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Compares names exactly and gives null when no screen matches, which QtInput::SetUp turns into a
// skipped test instead of a failure.
QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// A model value whose every change registers its undo.
class TestModel : public Object {
public:
    // The model must be owned by a shared_ptr, because setX calls shared_from_this; the tests
    // build it with make_shared for that reason.
    explicit TestModel(std::shared_ptr<UndoManager> undo) : m_undo(std::move(undo)) {}
    double x() const { return m_x; }
    // The old value is read before the assignment and captured by the registered undo, which calls
    // setX again. Going from 0 to 3 registers setX(0); undoing runs that, and this call in turn
    // registers setX(3), which is what redo replays. Setting an equal value still registers an
    // action.
    void setX(double x)
    {
        const double old = m_x;
        m_undo->registerUndo(std::static_pointer_cast<TestModel>(shared_from_this()),
                             [old](TestModel& model) { model.setX(old); });
        m_x = x;
    }

private:
    std::shared_ptr<UndoManager> m_undo;
    double m_x = 0;
};

// What a handler saw: the event, and the current event at that moment.
struct Seen {
    // The fields are copied while the handler runs, since the current event may be a different one
    // by the time a test checks it. Keeping the handed event and the current event side by side
    // lets a test see that the two agree.
    std::string handler;
    EventType type;
    std::uint64_t flags;
    int clickCount;
    Point location;
    EventType currentType;
    std::uint64_t currentFlags;
};

// A view whose drags move the model's value with the pointer; it notes every event.
class InputView : public View, public DragSessionClient {
public:
    InputView(std::shared_ptr<UndoManager> undo, std::shared_ptr<TestModel> model)
        : m_undo(std::move(undo)), m_model(std::move(model))
    {
        resize(200, 100);
    }
    // When false, mouseDown only records the press and starts no session, so the matching release
    // arrives at mouseUp and can be recorded with its click count.
    bool drags = true;
    bool periodic = false;
    // Runs after keyDown has noted its own event, so whatever the callback dispatches is recorded
    // behind the key in seen.
    std::function<void(const Event&)> onKeyDown;
    std::vector<Seen> seen;
    std::vector<Event> ends;
    int began = 0, ended = 0, cancelled = 0;

    // Reads currentEvent() at the moment of the call, so it has to be called from inside the
    // handler; calling it later would record whichever event is current by then.
    void note(const char* handler, const Event& e)
    {
        seen.push_back({handler, e.type(), e.modifierFlags(), e.clickCount(), e.locationInWindow(),
                        currentEvent().type(), currentEvent().modifierFlags()});
    }
    // Needs at least one recorded event, as back() on an empty vector is undefined. Tests that
    // clear seen must route something before asking for it.
    const Seen& last() const { return seen.back(); }

    // Returns the same manager that mouseDown hands to the session, so changes made by drags, keys
    // and gestures all land in one undo history.
    UndoManager* undoManager() const override { return m_undo.get(); }
    // The press is noted before the session begins, so it precedes all entries of the drag. The
    // session refers back to this view as its client, and the view's own beginDragSession starts
    // it.
    void mouseDown(const Event& e) override
    {
        note("mouseDown", e);
        if (drags)
            beginDragSession(std::make_shared<DragSession>(*this, m_undo.get(), periodic), e);
    }
    void mouseUp(const Event& e) override { note("mouseUp", e); }
    void rightMouseDown(const Event& e) override { note("rightMouseDown", e); }
    void mouseMoved(const Event& e) override { note("mouseMoved", e); }
    void keyDown(const Event& e) override
    {
        note("keyDown", e);
        if (onKeyDown)
            onKeyDown(e);
    }
    void keyUp(const Event& e) override { note("keyUp", e); }
    void flagsChanged(const Event& e) override { note("flagsChanged", e); }
    // Adds to the model without noting the event, so gesture steps never show up in seen; the
    // gesture test looks only at ends.
    void magnifyWithEvent(const Event& e) override { m_model->setX(m_model->x() + e.magnification()); }
    void rotateWithEvent(const Event&) override {}
    // Keeps the whole event rather than a count, so a test can tell which event type reported the
    // end.
    void endGestureWithEvent(const Event& e) override { ends.push_back(e); }

    void dragSessionBegan(const Event&) override { ++began; }
    void dragSessionMoved(const Event& e) override
    {
        note("dragSessionMoved", e);
        m_model->setX(e.locationInWindow().x);
    }
    void dragSessionEnded(const Event& e) override
    {
        ++ended;
        note("dragSessionEnded", e);
    }
    void dragSessionCancelled() override { ++cancelled; }

private:
    std::shared_ptr<UndoManager> m_undo;
    std::shared_ptr<TestModel> m_model;
};

class Input : public testing::Test {
public:   // the cases' tables act on it
    // Declaration order matters: model is built from undo, and view from both. Destruction runs in
    // reverse, so the view and any session it still holds go first, while the fixture's model and
    // undo manager still exist.
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
    std::shared_ptr<TestModel> model = std::make_shared<TestModel>(undo);
    InputView view{undo, model};

    // Only x varies, with y fixed at 50, so positions in the tests are (x, 50). The default time
    // is evaluated afresh on each call, not once for the fixture.
    bool send(EventType type, double x, std::uint64_t flags = 0, double time = Event::currentTimestamp())
    {
        return view.eventRouter().dispatch(Event::mouseEvent(type, Point(x, 50), flags, time, &view));
    }
    bool sendKey(EventType type, int code, std::uint64_t flags = 0)
    {
        return view.eventRouter().dispatch(Event::keyEvent(type, QString(), code, flags, Event::currentTimestamp(), &view));
    }
    // A Qt mouse event straight to the view, as the window system would deliver it.
    void qtMouse(QEvent::Type type, double x, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // button is the one that caused the event and buttons are those held after it, so a
        // release passes the button with NoButton held, and a move passes NoButton with the held
        // one. sendEvent delivers synchronously, which is why a stack event is enough.
        QMouseEvent e(type, QPointF(x, 50), view.mapToGlobal(QPointF(x, 50)), button, buttons, modifiers);
        QCoreApplication::sendEvent(&view, &e);
    }
    // Counts by really undoing until nothing is left, then redoes the same number of steps, so the
    // model and the history end where they started. The limit of 100 keeps a history that never
    // runs out from hanging the test.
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

TEST_F(Input, CurrentEventIsTheRoutedOneAndStaysAfterwards)
{
    view.drags = false;
    send(EventType::LeftMouseDown, 10, ShiftKeyMask);
    EXPECT_EQ(view.last().currentType, EventType::LeftMouseDown);
    EXPECT_EQ(view.last().currentFlags, ShiftKeyMask);
    // Afterwards, for timers and deferred work, still the last one.
    EXPECT_EQ(currentEvent().type(), EventType::LeftMouseDown);
    EXPECT_EQ(currentEvent().modifierFlags(), ShiftKeyMask);
    EXPECT_EQ(currentEvent().locationInWindow(), Point(10, 50));

    // A handler that routes another event: afterwards the outer one is current again.
    std::vector<EventType> afterNested;
    view.onKeyDown = [&](const Event&) {
        view.eventRouter().dispatch(Event::mouseEvent(EventType::MouseMoved, Point(1, 1), CommandKeyMask,
                                                      Event::currentTimestamp(), &view));
        // Taken after the inner dispatch has returned but while the key handler is still running,
        // which is the moment when the outer event must have been put back.
        afterNested.push_back(currentEvent().type());
    };
    sendKey(EventType::KeyDown, Qt::Key_A, AlternateKeyMask);
    // The three entries are the earlier mouseDown, then keyDown, then the nested mouseMoved, hence
    // index 2 below.
    ASSERT_EQ(view.seen.size(), 3u);
    EXPECT_EQ(view.seen[2].handler, "mouseMoved");
    EXPECT_EQ(view.seen[2].currentFlags, CommandKeyMask);
    EXPECT_EQ(afterNested, std::vector<EventType>{EventType::KeyDown});
    EXPECT_EQ(currentEvent().type(), EventType::KeyDown);
    // The nested event carried CommandKeyMask, so finding AlternateKeyMask shows that the whole
    // outer event is back, not just its type.
    EXPECT_EQ(currentEvent().modifierFlags(), AlternateKeyMask);
}

TEST_F(Input, PeriodicStepIsCurrentWithTheLastModifiers)
{
    // The clock is made before the press starts the session, so the periodic steps come from
    // advance() and the test does not wait in real time.
    ManualClock clock;
    view.periodic = true;
    send(EventType::LeftMouseDown, 10);
    send(EventType::LeftMouseDragged, 190);
    // Shift goes down while the pointer rests at the edge.
    sendKey(EventType::FlagsChanged, Qt::Key_Shift, ShiftKeyMask);
    EXPECT_EQ(view.last().handler, "flagsChanged");   // the responder hears it during the drag
    view.seen.clear();
    // 0.2 s is exactly the first delay, so one step is due and no more.
    clock.advance(0.2);
    ASSERT_EQ(view.seen.size(), 1u);
    EXPECT_EQ(view.last().type, EventType::Periodic);
    EXPECT_EQ(view.last().currentType, EventType::Periodic);
    // Both mouse events were sent without flags, so the Shift bit can only have come from the
    // FlagsChanged event sent in between.
    EXPECT_EQ(view.last().currentFlags, ShiftKeyMask);
    EXPECT_EQ(view.last().location, Point(190, 50));
    // Another 0.1 s brings the steps due at 0.25 s and 0.30 s, making three with the first.
    clock.advance(0.1);
    EXPECT_EQ(view.seen.size(), 3u);   // then every 50 ms
    EXPECT_EQ(currentEvent().type(), EventType::Periodic);
    send(EventType::LeftMouseUp, 190);
    view.seen.clear();
    // A timer still running would fire about twenty times in this second, so an empty list shows
    // that the release stopped it.
    clock.advance(1);
    EXPECT_TRUE(view.seen.empty());
}

// ---- Qt events through a view on each screen

class QtInput : public Input, public testing::WithParamInterface<const char*> {
protected:
    // GTEST_SKIP returns from SetUp and the test body is not run, so no case works on a view that
    // was never placed. The view is moved to 30 pixels inside the screen's corner before it is
    // shown.
    void SetUp() override
    {
        QScreen* screen = screenNamed(QString::fromLatin1(GetParam()));
        if (!screen)
            GTEST_SKIP() << "no screen " << GetParam();
        view.setScreen(screen);
        view.move(screen->geometry().topLeft() + QPoint(30, 30));
        view.show();
    }
};

TEST_P(QtInput, ModifierKeysGiveFlagsChangedWithTheFlagsAfterTheChange)
{
    view.drags = false;
    struct Case {
        Qt::Key key;
        std::uint64_t flag;
    };
    // The table pins a mapping that is easy to get backwards: Qt's Control key gives
    // CommandKeyMask, while Qt's Meta key gives ControlKeyMask.
    for (const Case& c : {Case{Qt::Key_Shift, ShiftKeyMask}, Case{Qt::Key_Control, CommandKeyMask},
                          Case{Qt::Key_Alt, AlternateKeyMask}, Case{Qt::Key_Meta, ControlKeyMask}}) {
        view.seen.clear();
        QTest::keyPress(&view, c.key);
        QTest::keyRelease(&view, c.key);
        ASSERT_EQ(view.seen.size(), 2u) << c.key;
        EXPECT_EQ(view.seen[0].handler, "flagsChanged") << c.key;
        EXPECT_EQ(view.seen[0].type, EventType::FlagsChanged) << c.key;
        EXPECT_EQ(view.seen[0].flags, c.flag) << c.key;
        EXPECT_EQ(view.seen[1].type, EventType::FlagsChanged) << c.key;
        EXPECT_EQ(view.seen[1].flags, 0u) << c.key;
    }
    // A second modifier while the first is held, one Qt event each (QTest would add
    // presses of the modifiers it is given); Qt may or may not count a key's own bit in
    // its release.
    auto key = [&](QEvent::Type type, Qt::Key code, Qt::KeyboardModifiers modifiers) {
        QKeyEvent e(type, code, modifiers);
        QCoreApplication::sendEvent(&view, &e);
    };
    view.seen.clear();
    // The press arrives without Shift in its modifiers and must still report ShiftKeyMask, so the
    // flag has to come from the key itself.
    key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier);
    // Here Qt's modifiers still include the Control key being released; the expected flags are
    // Shift alone, so the released key's bit has to be taken out.
    key(QEvent::KeyRelease, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_EQ(view.seen.size(), 4u);
    EXPECT_EQ(view.seen[0].flags, ShiftKeyMask);
    EXPECT_EQ(view.seen[1].flags, ShiftKeyMask | CommandKeyMask);
    EXPECT_EQ(view.seen[2].flags, ShiftKeyMask);
    EXPECT_EQ(view.seen[3].flags, 0u);
    EXPECT_EQ(view.seen[3].currentType, EventType::FlagsChanged);

    // Plain keys are still keys.
    view.seen.clear();
    QTest::keyClick(&view, Qt::Key_A);
    ASSERT_EQ(view.seen.size(), 2u);
    EXPECT_EQ(view.seen[0].type, EventType::KeyDown);
    EXPECT_EQ(view.seen[1].type, EventType::KeyUp);
    // For a key that is not a modifier the flags are simply those the event carries: Shift held
    // with A gives KeyDown with ShiftKeyMask.
    key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(view.last().type, EventType::KeyDown);
    EXPECT_EQ(view.last().flags, ShiftKeyMask);
}

TEST_P(QtInput, ModifierKeysReachTheViewDuringADragAndItsMadeUpRelease)
{
    qtMouse(QEvent::MouseButtonPress, 20, Qt::LeftButton, Qt::LeftButton);
    qtMouse(QEvent::MouseMove, 80, Qt::NoButton, Qt::LeftButton);
    QTest::keyPress(&view, Qt::Key_Alt);
    ASSERT_NE(view.dragSession(), nullptr);
    EXPECT_TRUE(view.dragSession()->isTracking());
    EXPECT_EQ(view.last().handler, "flagsChanged");
    EXPECT_EQ(view.last().flags, AlternateKeyMask);
    // The grab is lost: the release made up for it carries the modifiers now held.
    QEvent ungrab(QEvent::UngrabMouse);
    QCoreApplication::sendEvent(&view, &ungrab);
    EXPECT_EQ(view.ended, 1);
    EXPECT_EQ(view.last().handler, "dragSessionEnded");
    EXPECT_EQ(view.last().type, EventType::LeftMouseUp);
    // The last mouse event was a move without modifiers, so copying its flags would give 0. The
    // made-up release takes its place from that move, (80, 50), but its flags from the later Alt
    // press.
    EXPECT_EQ(view.last().flags, AlternateKeyMask);
    EXPECT_EQ(view.last().location, Point(80, 50));
    EXPECT_EQ(view.last().currentType, EventType::LeftMouseUp);
    QTest::keyRelease(&view, Qt::Key_Alt, Qt::AltModifier);
}

TEST_P(QtInput, PressesAndDoubleClicksCountOnePerPress)
{
    view.drags = false;
    // Qt's own sequence of a triple click: press, release, double click, release, press.
    qtMouse(QEvent::MouseButtonPress, 20, Qt::LeftButton, Qt::LeftButton);
    qtMouse(QEvent::MouseButtonRelease, 20, Qt::LeftButton, Qt::NoButton);
    // Qt sends this in place of the second press, so it must arrive as an ordinary mouseDown with
    // count 2. Dropping it would lose a press and leave the next one with the wrong count.
    qtMouse(QEvent::MouseButtonDblClick, 20, Qt::LeftButton, Qt::LeftButton);
    qtMouse(QEvent::MouseButtonRelease, 20, Qt::LeftButton, Qt::NoButton);
    // One pixel away from the earlier clicks, which is still near enough to count as the third.
    qtMouse(QEvent::MouseButtonPress, 21, Qt::LeftButton, Qt::LeftButton);
    qtMouse(QEvent::MouseButtonRelease, 21, Qt::LeftButton, Qt::NoButton);
    std::vector<std::pair<std::string, int>> counts;
    for (const Seen& s : view.seen)
        counts.emplace_back(s.handler, s.clickCount);
    EXPECT_EQ(counts, (std::vector<std::pair<std::string, int>>{
                          {"mouseDown", 1}, {"mouseUp", 1}, {"mouseDown", 2}, {"mouseUp", 2}, {"mouseDown", 3}, {"mouseUp", 3}}));
}

// The lambda names each run after its screen. Googletest allows only letters, digits and
// underscores in such names, which a new screen name has to respect.
INSTANTIATE_TEST_SUITE_P(Screens, QtInput, testing::Values("Display1", "Display2"),
                         [](const auto& info) { return std::string(info.param); });

// ---- Click counts by time, place and button (Qt's presses, on a manual clock)

TEST_F(Input, ClickCountsNeedTheSameButtonSoonAndNearby)
{
    ManualClock clock;
    view.drags = false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    // Qt gives the interval in milliseconds and the manual clock advances in seconds: 400 would
    // become 0.4.
    const double interval = hints->mouseDoubleClickInterval() / 1000.0;
    // Two pixels past Qt's double-click distance, so the press falls outside it whatever the
    // platform's setting is.
    const double far = hints->mouseDoubleClickDistance() + 2;
    struct Press {
        Qt::MouseButton button;
        double x;
        double wait;   // before the press
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::vector<int> counts;
    };
    const Qt::MouseButton L = Qt::LeftButton, R = Qt::RightButton;
    // The counts follow from comparing each press with the one before. In the second case the late
    // press starts again at 1 and the next, 0.05 s later, makes 2. In the last case the right
    // press breaks the run, so the left press after it is 1 again, although it is near the first
    // left press in time and place.
    const Case cases[] = {
        {"three quick presses", {{L, 10, 0}, {L, 10, 0.1}, {L, 11, 0.1}}, {1, 2, 3}},
        {"after the interval", {{L, 10, 0}, {L, 10, interval + 0.05}, {L, 10, 0.05}}, {1, 1, 2}},
        {"too far away", {{L, 10, 0}, {L, 10 + far, 0.05}}, {1, 1}},
        {"another button", {{L, 10, 0}, {R, 10, 0.05}, {L, 10, 0.05}}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        clock.advance(100);   // far from the case before
        view.seen.clear();
        for (const Press& p : c.presses) {
            clock.advance(p.wait);
            qtMouse(QEvent::MouseButtonPress, p.x, p.button, p.button);
            qtMouse(QEvent::MouseButtonRelease, p.x, p.button, Qt::NoButton);
        }
        std::vector<int> counts;
        // Releases repeat the count of their press, so they are left out. Filtering by mouseUp
        // rather than picking mouseDown keeps the right button's presses in the list.
        for (const Seen& s : view.seen)
            if (s.handler != "mouseUp")
                counts.push_back(s.clickCount);
        EXPECT_EQ(counts, c.counts) << c.name;
    }
    // An event made by hand keeps its own count.
    view.seen.clear();
    view.eventRouter().dispatch(
        Event::mouseEvent(EventType::LeftMouseDown, Point(10, 50), 0, Event::currentTimestamp(), &view, 2));
    EXPECT_EQ(view.last().clickCount, 2);
}

// ---- Drags whose release is lost

TEST_F(Input, LostReleaseEndsTheDragKeepingItAsOneUndoStepAndEscapeUndoesIt)
{
    // The view has to be visible for the hiding case to be a real change; the loop shows it again
    // for the cases that follow.
    view.show();
    struct Case {
        const char* name;
        // Each interruption gets the fixture as a parameter, so the lambdas capture nothing and
        // can use its view and helpers.
        std::function<void(Input&)> interrupt;
        bool kept;
        // With a second press the first session ends at that press and the new one at the release,
        // giving 2. After Escape the session was cancelled, so the later release must not count as
        // an end and the number stays 0.
        int ended;   // a second press's own session ends with the release below
    };
    const Case cases[] = {
        {"the grab is lost",
         [](Input& t) {
             QEvent e(QEvent::UngrabMouse);
             QCoreApplication::sendEvent(&t.view, &e);
         },
         true, 1},
        {"the window is deactivated",
         [](Input& t) {
             QEvent e(QEvent::WindowDeactivate);
             QCoreApplication::sendEvent(&t.view, &e);
         },
         true, 1},
        {"the view is hidden", [](Input& t) { t.view.hide(); }, true, 1},
        {"a second press", [](Input& t) { t.send(EventType::LeftMouseDown, 150); }, true, 2},
        {"Escape", [](Input& t) { t.sendKey(EventType::KeyDown, Qt::Key_Escape); }, false, 0},
    };
    for (const Case& c : cases) {
        view.show();
        // The reset has an order: setX registers an undo of its own, closeEventGroups closes the
        // group it may have opened, and removeAllActions then discards it. Otherwise this step
        // would be counted by undoSteps below.
        model->setX(0);
        UndoManager::closeEventGroups();
        undo->removeAllActions();
        view.began = view.ended = view.cancelled = 0;
        send(EventType::LeftMouseDown, 10);
        // Five moves, the last at 60, which is the value a kept drag leaves behind; undoing its
        // single group goes straight back to 0.
        for (int x = 20; x <= 60; x += 10)
            send(EventType::LeftMouseDragged, x);
        c.interrupt(*this);
        // A release after the end is an ordinary event.
        send(EventType::LeftMouseUp, 150);
        EXPECT_EQ(view.ended, c.ended) << c.name;
        EXPECT_EQ(view.cancelled, c.kept ? 0 : 1) << c.name;
        EXPECT_EQ(model->x(), c.kept ? 60 : 0) << c.name;
        // A second press adds no step: its session sees no move, so the model is not changed and
        // only the first drag's group exists.
        EXPECT_EQ(undoSteps(), c.kept ? 1 : 0) << c.name;
        if (c.kept) {
            undo->undo();
            EXPECT_EQ(model->x(), 0) << c.name;
        }
        EXPECT_EQ(view.dragSession(), nullptr) << c.name;
    }
}

// ---- The end of a gesture

TEST_F(Input, EveryGestureEndsOnce)
{
    auto magnify = [](EventPhase phase) {
        return Event::magnifyEvent(Point(50, 50), 0.1, phase, Event::currentTimestamp(), nullptr);
    };
    auto rotate = [](EventPhase phase) {
        return Event::rotateEvent(Point(50, 50), 5, phase, Event::currentTimestamp(), nullptr);
    };
    // Builds the events that carry no phase, BeginGesture and EndGesture, with a click count of 0.
    auto plain = [](EventType type) { return Event::mouseEvent(type, Point(50, 50), 0, Event::currentTimestamp(), nullptr, 0); };
    struct Case {
        const char* name;
        std::vector<Event> events;
        // The type of the event that endGestureWithEvent should receive, which shows which of the
        // possible ends was the one reported.
        EventType endType;
    };
    // An end can come from a phase (Ended or Cancelled) or from an EndGesture event. In the fourth
    // case no phase ends the pinch, so EndGesture reports it. In the last case the Ended phase has
    // already done so, and the EndGesture after it must not report again, hence Magnify.
    const Case cases[] = {
        {"a phased pinch ends",
         {magnify(EventPhase::Began), magnify(EventPhase::Changed), magnify(EventPhase::Ended)},
         EventType::Magnify},
        {"a phased pinch is cancelled",
         {magnify(EventPhase::Began), magnify(EventPhase::Changed), magnify(EventPhase::Cancelled)},
         EventType::Magnify},
        {"a phased rotation ends", {rotate(EventPhase::Began), rotate(EventPhase::Ended)}, EventType::Rotate},
        {"an EndGesture event",
         {plain(EventType::BeginGesture), magnify(EventPhase::Changed), plain(EventType::EndGesture)},
         EventType::EndGesture},
        {"a phased end and then EndGesture",
         {plain(EventType::BeginGesture), magnify(EventPhase::Began), magnify(EventPhase::Ended),
          plain(EventType::EndGesture)},
         EventType::Magnify},
    };
    for (const Case& c : cases) {
        view.ends.clear();
        for (const Event& e : c.events)
            view.eventRouter().dispatch(e);
        // An assertion that stops the test, since the next line reads element 0 and would be out
        // of bounds if no end had been reported.
        ASSERT_EQ(view.ends.size(), 1u) << c.name;
        EXPECT_EQ(view.ends[0].type(), c.endType) << c.name;
    }
}

}  // namespace
