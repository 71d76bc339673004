#include <Platform/Core/UndoManager.h>

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

namespace {

using platform::Object;
using platform::UndoManager;

// A value whose setter registers its own inverse, as model setters do.
class Counter : public Object {
public:
    explicit Counter(std::shared_ptr<UndoManager> manager) : m_manager(std::move(manager)) {}
    int value() const { return m_value; }
    void setValue(int v)
    {
        const int old = m_value;
        m_value = v;
        m_manager->registerUndo(std::static_pointer_cast<Counter>(shared_from_this()), [old](Counter& c) { c.setValue(old); });
    }

private:
    std::shared_ptr<UndoManager> m_manager;
    int m_value = 0;
};

// Counts the groups it is asked to open and close, as the coalescing manager does.
class CountingManager : public UndoManager {
public:
    void beginUndoGrouping() override
    {
        ++begins;
        UndoManager::beginUndoGrouping();
    }
    void endUndoGrouping() override
    {
        ++ends;
        UndoManager::endUndoGrouping();
    }
    int begins = 0, ends = 0;
};

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class UndoTest : public ::testing::Test {
protected:
    std::shared_ptr<CountingManager> manager = std::make_shared<CountingManager>();
    std::shared_ptr<Counter> counter = std::make_shared<Counter>(manager);
};

TEST_F(UndoTest, NestedGroupsUndoAndRedoAsOneStep)
{
    manager->beginUndoGrouping();
    counter->setValue(1);
    manager->beginUndoGrouping();
    counter->setValue(2);
    counter->setValue(3);
    manager->endUndoGrouping();
    EXPECT_EQ(manager->groupingLevel(), 1);
    manager->endUndoGrouping();
    EXPECT_EQ(manager->groupingLevel(), 0);
    manager->beginUndoGrouping();
    counter->setValue(4);
    manager->endUndoGrouping();

    manager->undo();
    EXPECT_EQ(counter->value(), 3);
    manager->undo();   // the nested group goes with its enclosing one
    EXPECT_EQ(counter->value(), 0);
    EXPECT_FALSE(manager->canUndo());
    manager->redo();
    EXPECT_EQ(counter->value(), 3);
    manager->redo();
    EXPECT_EQ(counter->value(), 4);
    EXPECT_FALSE(manager->canRedo());
    manager->undo();
    EXPECT_EQ(counter->value(), 3);
}

// Actions registered while undoing become the redo step, those registered while
// redoing the undo step; a new change outside both drops what could be redone.
TEST_F(UndoTest, RegistrationDuringUndoLandsOnRedo)
{
    manager->beginUndoGrouping();
    counter->setValue(5);
    manager->endUndoGrouping();
    manager->undo();
    EXPECT_EQ(counter->value(), 0);
    EXPECT_TRUE(manager->canRedo());
    EXPECT_FALSE(manager->canUndo());
    manager->redo();
    EXPECT_EQ(counter->value(), 5);
    EXPECT_TRUE(manager->canUndo());
    EXPECT_FALSE(manager->canRedo());
    manager->undo();
    manager->beginUndoGrouping();
    counter->setValue(7);
    manager->endUndoGrouping();
    EXPECT_FALSE(manager->canRedo());
    manager->undo();
    EXPECT_EQ(counter->value(), 0);
}

// A registration without an open group opens one through the virtual begin; it closes
// (through the virtual end) when the event loop next waits, so each event is one step.
TEST_F(UndoTest, GroupsByEventWithARunningEventLoop)
{
    counter->setValue(1);
    counter->setValue(2);
    EXPECT_EQ(manager->groupingLevel(), 1);
    EXPECT_EQ(manager->begins, 1);
    runEventLoop(20);
    EXPECT_EQ(manager->groupingLevel(), 0);
    EXPECT_EQ(manager->ends, 1);

    QTimer::singleShot(0, [this] { counter->setValue(3); });
    runEventLoop(20);
    EXPECT_EQ(manager->groupingLevel(), 0);
    EXPECT_EQ(manager->begins, 2);

    manager->undo();
    EXPECT_EQ(counter->value(), 2);
    manager->undo();
    EXPECT_EQ(counter->value(), 0);
    manager->redo();
    EXPECT_EQ(counter->value(), 2);
}

// Undo closes the group the current event opened before it undoes it.
TEST_F(UndoTest, UndoClosesTheEventGroupFirst)
{
    counter->setValue(9);
    EXPECT_TRUE(manager->canUndo());
    manager->undo();
    EXPECT_EQ(counter->value(), 0);
    EXPECT_EQ(manager->groupingLevel(), 0);
    // With an unbalanced nested group open nothing is undone.
    manager->beginUndoGrouping();
    counter->setValue(1);
    manager->beginUndoGrouping();
    manager->undo();
    EXPECT_EQ(counter->value(), 1);
    manager->endUndoGrouping();
    manager->endUndoGrouping();
    manager->endUndoGrouping();   // no group open: harmless
    EXPECT_EQ(manager->groupingLevel(), 0);
    manager->setGroupsByEvent(false);
    EXPECT_THROW(counter->setValue(2), std::logic_error);
}

TEST_F(UndoTest, LevelsNamesAndRegistrationSwitch)
{
    manager->setLevelsOfUndo(2);
    for (int v = 1; v <= 4; ++v) {
        manager->beginUndoGrouping();
        counter->setValue(v);
        manager->setActionName(QStringLiteral("Set %1").arg(v));
        manager->endUndoGrouping();
    }
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Set 4"));
    manager->undo();
    EXPECT_EQ(manager->redoActionName(), QStringLiteral("Set 4"));
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Set 3"));
    manager->undo();
    EXPECT_FALSE(manager->canUndo());   // only two levels kept
    EXPECT_EQ(counter->value(), 2);

    manager->disableUndoRegistration();
    manager->disableUndoRegistration();
    manager->enableUndoRegistration();
    EXPECT_FALSE(manager->isUndoRegistrationEnabled());
    counter->setValue(10);
    manager->enableUndoRegistration();
    manager->enableUndoRegistration();   // beyond the matching disable: nothing
    EXPECT_TRUE(manager->isUndoRegistrationEnabled());
    EXPECT_EQ(manager->groupingLevel(), 0);
    EXPECT_TRUE(manager->canRedo());     // the disabled change registered nothing
}

TEST_F(UndoTest, TargetsAreHeldWeaklyAndCanBeRemoved)
{
    auto other = std::make_shared<Counter>(manager);
    manager->beginUndoGrouping();
    counter->setValue(1);
    other->setValue(1);
    manager->endUndoGrouping();
    manager->beginUndoGrouping();
    other->setValue(2);
    manager->endUndoGrouping();

    manager->removeAllActionsWithTarget(other.get());
    EXPECT_TRUE(manager->canUndo());
    manager->undo();                  // the step with only `other` is gone
    EXPECT_EQ(counter->value(), 0);
    EXPECT_EQ(other->value(), 2);
    EXPECT_FALSE(manager->canUndo());

    manager->beginUndoGrouping();
    other->setValue(3);
    counter->setValue(4);
    manager->endUndoGrouping();
    other.reset();                    // a dead target's action is skipped
    manager->undo();
    EXPECT_EQ(counter->value(), 0);
    manager->removeAllActions();
    EXPECT_FALSE(manager->canUndo());
    EXPECT_FALSE(manager->canRedo());
}

TEST_F(UndoTest, NotificationsInOrder)
{
    QStringList seen;
    manager->notificationHandlers().add([&](UndoManager&, const QString& name) {
        seen << QString(name).remove(QStringLiteral("NSUndoManager")).remove(QStringLiteral("Notification"));
    });
    manager->beginUndoGrouping();
    counter->setValue(1);
    manager->endUndoGrouping();
    manager->undo();
    manager->redo();
    const QStringList expected{
        "Checkpoint", "DidOpenUndoGroup", "WillCloseUndoGroup", "DidCloseUndoGroup",
        "WillUndoChange", "Checkpoint", "DidOpenUndoGroup", "WillCloseUndoGroup", "DidCloseUndoGroup", "DidUndoChange",
        "WillRedoChange", "Checkpoint", "DidOpenUndoGroup", "WillCloseUndoGroup", "DidCloseUndoGroup", "DidRedoChange",
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace
