/*
 * Checks that an undo manager folds repeated changes of one key path on one object into a single
 * undo action per group. An element's setter stores the new value and then registers the old one,
 * naming the comic as undoer. When the manager undoes, it calls the comic, which counts the action
 * and has the old value written back; that write registers the redo. The tests therefore compare
 * two things: the values the element ends with and the comic's count of actions carried out.
 */
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <Platform/Core/ClassInfo.h>

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <new>

namespace {

using platform::Object;
using platform::Point;
using platform::Value;

class Element;

// The comic: the undoer of every change, counting the undo actions it carries out.
class Comic : public Object, public ZVKeyPathUndoer {
public:
    // Counts redo actions as well as undo actions and never goes back to zero: two actions undone
    // and then redone leave it at 4.
    void undoKeyPath(const QString& keyPath, Object& object, const Value& value) override
    {
        ++undone;
        ZVKeyPathUndoer::undoKeyPath(keyPath, object, value);
    }
    int undone = 0;
};

// An element whose setters hand the old value to the manager, as the model's undo
// tracking does; it exempts "transactionLevel" from coalescing.
class Element : public Object, public ZVKeyPathUndoer {
public:
    Element(std::shared_ptr<ZVCoalescingUndoManager> manager, std::shared_ptr<Comic> comic)
        : m_manager(std::move(manager)), m_comic(std::move(comic))
    {
    }
    // Built on the first call and shared afterwards. The names given here must equal the keys the
    // setters pass to change(), because an undo finds the property again by that name.
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Element, Object>("Element")
                                                    .property("center", &Element::center, &Element::setCenter)
                                                    .property("angle", &Element::angle, &Element::setAngle)
                                                    .property("transactionLevel", &Element::transactionLevel, &Element::setTransactionLevel)
                                                    .build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    bool canCoalesceChangesForKeyPath(const QString& keyPath) const override { return keyPath != u"transactionLevel"; }

    Point center() const { return m_center; }
    // The old value is copied into a Value while the arguments are built, before the lambda
    // overwrites m_center, so the manager receives the value from before the change.
    void setCenter(Point p) { change(u"center", Value(m_center), [&] { m_center = p; }); }
    double angle() const { return m_angle; }
    void setAngle(double a) { change(u"angle", Value(m_angle), [&] { m_angle = a; }); }
    int transactionLevel() const { return m_level; }
    void setTransactionLevel(int l) { change(u"transactionLevel", Value(m_level), [&] { m_level = l; }); }

private:
    // Stores first and registers second, with the comic as undoer and this element as the object
    // to restore. shared_from_this() needs an owner, so setters may be called only on elements
    // held by a shared_ptr.
    template <class F>
    void change(QStringView key, const Value& old, F store)
    {
        store();
        m_manager->registerUndoer(m_comic, shared_from_this(), old, key.toString());
    }
    std::shared_ptr<ZVCoalescingUndoManager> m_manager;
    std::shared_ptr<Comic> m_comic;
    Point m_center;
    double m_angle = 0;
    int m_level = 0;
};

// The members are initialised in the order written, so manager and comic must stay above element,
// whose constructor takes both. Each test gets a fresh fixture, hence a count that starts at 0.
class CoalescingTest : public ::testing::Test {
protected:
    std::shared_ptr<ZVCoalescingUndoManager> manager = std::make_shared<ZVCoalescingUndoManager>();
    std::shared_ptr<Comic> comic = std::make_shared<Comic>();
    std::shared_ptr<Element> element = std::make_shared<Element>(manager, comic);

    // Calling this again inside changes opens a nested group, as one of the tests does.
    void group(const std::function<void()>& changes)
    {
        manager->beginUndoGrouping();
        changes();
        manager->endUndoGrouping();
    }
};

TEST_F(CoalescingTest, OneGroupRecordsOnlyTheFirstOldValuePerKeyPath)
{
    group([&] {
        element->setCenter(Point(1, 1));
        element->setCenter(Point(2, 2));
        element->setCenter(Point(3, 3));
        element->setAngle(10);
        element->setAngle(20);
    });
    // The centers replaced were (0,0), (1,1) and (2,2), the angles 0 and 10. Just the first of
    // each is kept, so two actions bring back (0,0) and 0.
    manager->undo();
    EXPECT_EQ(element->center(), Point(0, 0));
    EXPECT_EQ(element->angle(), 0);
    EXPECT_EQ(comic->undone, 2);   // one action per key path

    // Redo registered during undo coalesces the same way and restores the last values.
    manager->redo();
    // The undo replaced (3,3) and 20, so those became the old values registered for redo. Two more
    // actions raise the count from 2 to 4.
    EXPECT_EQ(element->center(), Point(3, 3));
    EXPECT_EQ(element->angle(), 20);
    EXPECT_EQ(comic->undone, 4);
}

TEST_F(CoalescingTest, SeparateGroupsRecordSeparately)
{
    group([&] { element->setCenter(Point(1, 1)); element->setCenter(Point(2, 2)); });
    group([&] { element->setCenter(Point(5, 5)); element->setCenter(Point(6, 6)); });
    // The second group's first change replaced (2,2), so this undo stops there; the next one
    // reaches the (0,0) recorded by the first group.
    manager->undo();
    EXPECT_EQ(element->center(), Point(2, 2));
    manager->undo();
    EXPECT_EQ(element->center(), Point(0, 0));
    EXPECT_EQ(comic->undone, 2);
}

TEST_F(CoalescingTest, ExemptKeyPathRegistersEveryChange)
{
    group([&] {
        element->setTransactionLevel(1);
        element->setCenter(Point(4, 4));
        element->setTransactionLevel(0);
    });
    // Level changes record 0 and then 1, and the center records (0,0), which makes three actions.
    // They must run newest first: the level goes back to 1 and then to 0, whereas the opposite
    // order would leave it at 1.
    manager->undo();
    EXPECT_EQ(comic->undone, 3);
    EXPECT_EQ(element->transactionLevel(), 0);
    EXPECT_EQ(element->center(), Point(0, 0));
}

TEST_F(CoalescingTest, NestedGroupRegistersAgainAndTheOuterRecordAppliesAfterIt)
{
    group([&] {
        element->setCenter(Point(1, 1));
        group([&] {
            element->setCenter(Point(2, 2));   // registered again inside the nested group
            element->setCenter(Point(3, 3));
        });
        element->setCenter(Point(4, 4));       // coalesces into the outer group's first change
    });
    // The outer group holds (0,0) and the nested one (1,1). The nested record has to be undone
    // first; if it came last, the center would end at (1,1).
    manager->undo();
    EXPECT_EQ(element->center(), Point(0, 0));
    EXPECT_EQ(comic->undone, 2);
}

TEST_F(CoalescingTest, ChangeOutsideAGroupCoalescesUntilTheEventEnds)
{
    // Three changes made by one event: one undo step, one action (plus the empty one).
    QTimer::singleShot(0, [&] {
        element->setCenter(Point(1, 1));
        element->setCenter(Point(2, 2));
        element->setCenter(Point(3, 3));
        // No group was opened by hand, so level 1 shows that the first change opened one by itself
        // and the later two joined it.
        EXPECT_EQ(manager->groupingLevel(), 1);
    });
    QEventLoop loop;
    // Keeps the loop running well past the event that made the changes, so the automatic group has
    // closed before the checks below.
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(manager->groupingLevel(), 0);
    ASSERT_TRUE(manager->canUndo());
    manager->undo();
    EXPECT_EQ(element->center(), Point(0, 0));
    EXPECT_EQ(comic->undone, 1);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(CoalescingTest, NoUndoOrRedoWhileAGroupIsOpen)
{
    group([&] { element->setCenter(Point(1, 1)); });
    group([&] { element->setCenter(Point(2, 2)); });
    // Leaves one step to undo and one to redo, so the two refusals below come from the open group
    // and not from empty stacks.
    manager->undo();
    ASSERT_TRUE(manager->canUndo());
    ASSERT_TRUE(manager->canRedo());
    manager->beginUndoGrouping();
    EXPECT_FALSE(manager->canUndo());
    EXPECT_FALSE(manager->canRedo());
    manager->endUndoGrouping();
    EXPECT_TRUE(manager->canUndo());

    // Ends without an open group are harmless, and groups still work afterwards.
    manager->endUndoGrouping();
    manager->endUndoGrouping();
    // The center is (1,1) at this point, so that is the one old value this group records.
    group([&] { element->setCenter(Point(7, 7)); element->setCenter(Point(8, 8)); });
    manager->undo();
    EXPECT_EQ(element->center(), Point(1, 1));
}

TEST_F(CoalescingTest, AnObjectMadeWhereAChangedOneDiedInTheSameGroupIsRecorded)
{
    // Actions removed mid-group let a changed object die while its record stays; a new
    // object at its address must not coalesce into that record.
    alignas(Element) static unsigned char storage[sizeof(Element)];
    // The storage is static and not from the heap, so the deleter runs the destructor and frees
    // nothing.
    auto destroyOnly = [](Element* e) { e->~Element(); };
    manager->beginUndoGrouping();
    std::shared_ptr<Element> first(new (storage) Element(manager, comic), destroyOnly);
    first->setCenter(Point(1, 1));
    // Drops the recorded action's hold on first, so the reset below destroys it while the group is
    // still open.
    manager->removeAllActions();
    first.reset();
    std::shared_ptr<Element> second(new (storage) Element(manager, comic), destroyOnly);
    second->setCenter(Point(2, 2));
    manager->endUndoGrouping();
    // Had the second object coalesced into the dead one's record, nothing would have been
    // registered for it and its center would stay at (2,2).
    manager->undo();
    EXPECT_EQ(second->center(), Point(0, 0));
    EXPECT_EQ(comic->undone, 1);
    second.reset();
}

TEST_F(CoalescingTest, UndoerMustTakeTheUndoerRole)
{
    auto notAnUndoer = std::make_shared<Object>();
    // A plain Object is refused at registration, before any undo could try to call it.
    EXPECT_THROW(manager->registerUndoer(notAnUndoer, element, Value(), QStringLiteral("center")), std::logic_error);
}

}  // namespace
