/*
 * Exercises the transaction calls of an Element: nesting and naming, the begin and end hooks, the
 * key paths that may be coalesced, and undo and redo of a transaction as one step. HookedElement
 * writes down the hooks it is sent, while Tracker observes chosen keys and passes the old values
 * to a ZVCoalescingUndoManager. The undo test joins the two: a change on the element travels
 * through the observation to the manager, and undo sets it back on the same element, whose hook
 * list then shows the order of the replay.
 */
#include <tests/support/ModelTestSupport.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/Services/ZVKeyPathUndoer.h>

using namespace platform;

namespace {

// An element that records the transaction hooks it is sent.
class HookedElement : public Element {
public:
    using Element::Element;
    std::shared_ptr<Object> copy() const override { return copyElement(*this); }
    void transactionWillBegin(const QString& name) override
    {
        // Recorded before the base class runs, so the list keeps the order in which the hooks
        // arrive.
        hooks << "begin " + name;
        Element::transactionWillBegin(name);
    }
    void transactionDidEnd(const QString& name) override
    {
        hooks << "end " + name;
        Element::transactionDidEnd(name);
    }
    QStringList hooks;
};

// What the comic's undo tracking does with each observed change: the old value goes to
// the coalescing undo manager with this object as undoer, then the element hears of it.
class Tracker : public Object, public ZVKeyPathUndoer {
public:
    Tracker(std::shared_ptr<ZVCoalescingUndoManager> manager) : m_manager(std::move(manager)) {}
    void track(Element& e, const QStringList& keys)
    {
        // Old and new values are both asked for, since undo needs the old one and the element is
        // handed both. The observer goes in as a raw pointer, so the test removes it for the same
        // keys before the tracker goes away.
        for (const QString& key : keys)
            e.addObserver(this, key, KeyValueObservingOptionOld | KeyValueObservingOptionNew, nullptr);
    }
    void observeValueForKeyPath(QStringView keyPath, Object* object, const KeyValueChange& change, const void*) override
    {
        // The cast is unchecked; it holds because track() registers this observer on Elements
        // alone.
        auto* e = static_cast<Element*>(object);
        // Both objects must already be owned by a shared_ptr, which is why the test makes them
        // with make_shared. The undo is registered before the element hears of the change, so
        // whatever the element does in reply comes after this entry.
        m_manager->registerUndoer(shared_from_this(), e->shared_from_this(), change.oldValue, keyPath.toString());
        e->keyPathChangedFromValue(keyPath.toString(), change.oldValue, change.newValue);
    }

private:
    std::shared_ptr<ZVCoalescingUndoManager> m_manager;
};

class ElementTransactionTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        element = std::make_shared<HookedElement>(Size(100, 50), Stylesheet::defaultStyleForType(QStringLiteral("Shape")));
    }
    std::shared_ptr<HookedElement> element;
};

}  // namespace

TEST_F(ElementTransactionTest, NestedTransactionsEndInReverseOrder)
{
    // The begin and end messages counted below are looked for at debug level, so the level scope
    // and the capture both have to be in place before the first transaction.
    tftest::ZVLoggingLevelScope level(ZVLogLevelDebug);
    tftest::LogCapture log;
    element->beginTransaction(QStringLiteral("A"));
    EXPECT_TRUE(element->isInTransaction());
    element->beginTransaction(QStringLiteral("B"));
    EXPECT_EQ(element->transactionLevel(), 2);
    EXPECT_EQ(element->transactionName(), QStringLiteral("B"));
    element->endTransaction();
    EXPECT_EQ(element->transactionLevel(), 1);
    EXPECT_EQ(element->transactionName(), QStringLiteral("A")) << "the enclosing transaction's name is back";
    element->endTransaction();

    EXPECT_EQ(element->hooks, (QStringList{"begin A", "begin B", "end B", "end A"}));
    EXPECT_EQ(element->transactionLevel(), 0);
    EXPECT_FALSE(element->isInTransaction());
    // Null and not just empty, so that reading the name by key gives nil once the outermost
    // transaction has ended.
    EXPECT_TRUE(element->transactionName().isNull());
    EXPECT_TRUE(element->valueForKey(u"transactionName").isNil());
    EXPECT_EQ(log.count("Transaction 'A' will begins"), 1);
    EXPECT_EQ(log.count("Transaction 'B' did end"), 1);

    // An end without a transaction changes nothing.
    element->hooks.clear();
    element->endTransaction();
    EXPECT_EQ(element->transactionLevel(), 0);
    EXPECT_TRUE(element->hooks.isEmpty());
    EXPECT_EQ(log.count("no transaction to end"), 1);
}

TEST_F(ElementTransactionTest, OnlyTheTransactionKeysAreNeverCoalesced)
{
    for (const char* key : {"transactionLevel", "transactionName"})
        EXPECT_FALSE(element->canCoalesceChangesForKeyPath(QString::fromUtf8(key))) << key;
    // The key "transaction" is here to show that the whole key is compared: a mere shared prefix
    // must not stop coalescing.
    for (const char* key : {"center", "angle", "fill_opacity", "transaction"})
        EXPECT_TRUE(element->canCoalesceChangesForKeyPath(QString::fromUtf8(key))) << key;

    for (const char* key : {"width", "height", "boundsX", "boundsY"})
        EXPECT_TRUE(element->isLockableKeyPath(QString::fromUtf8(key))) << key;
    EXPECT_FALSE(element->isLockableKeyPath(QStringLiteral("center")));
}

TEST_F(ElementTransactionTest, UndoReplaysATransactionStepByStep)
{
    auto manager = std::make_shared<ZVCoalescingUndoManager>();
    // With grouping by event off, the test brackets the edit itself, so that one undo() takes back
    // the whole transaction.
    manager->setGroupsByEvent(false);
    auto tracker = std::make_shared<Tracker>(manager);
    tracker->track(*element, {QStringLiteral("transactionName"), QStringLiteral("transactionLevel"), QStringLiteral("center")});
    const Point start = element->center();

    manager->beginUndoGrouping();
    element->beginTransaction(kHVElementTransactionExtent);
    // The centre goes from x 50 over 60 and 70 to 80. Undo has to land on 50 and not on 70, and
    // redo on 80.
    for (double x : {60.0, 70.0, 80.0})
        element->setCenter(Point(x, 25));
    element->endTransaction();
    manager->endUndoGrouping();
    const QString hook = kHVElementTransactionExtent;
    EXPECT_EQ(element->hooks, (QStringList{"begin " + hook, "end " + hook}));

    // The centre comes back from its first old value; level and name step back through
    // every change, so the hooks run again, begin before end.
    element->hooks.clear();
    // The level went 0, 1, 0 in the edit. Taken backwards it rises to 1 again and then falls to 0,
    // which is why a begin comes first here too. Coalesced, the level would run from 0 to 0 and
    // there would be no step left to replay.
    manager->undo();
    EXPECT_EQ(element->center(), start);
    EXPECT_EQ(element->hooks, (QStringList{"begin " + hook, "end " + hook}));
    EXPECT_EQ(element->transactionLevel(), 0);
    EXPECT_TRUE(element->transactionName().isNull());

    element->hooks.clear();
    manager->redo();
    EXPECT_EQ(element->center(), Point(80, 25));
    EXPECT_EQ(element->hooks, (QStringList{"begin " + hook, "end " + hook}));
    EXPECT_EQ(element->transactionLevel(), 0);
    EXPECT_TRUE(element->transactionName().isNull());

    for (const char* key : {"transactionName", "transactionLevel", "center"})
        element->removeObserver(tracker.get(), QString::fromUtf8(key));
}
