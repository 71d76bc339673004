/*
 * Tests that an object's death, or an explicit call, ends the references other objects hold to it
 * by key. A referrer, its target and a key are registered with the center; when the target dies,
 * nil is written through the referrer's setter, provided the key still names that target. Table
 * supplies such keys and counts the nil writes, and Watcher counts the change messages that
 * result. The center is shared by the tests, and two of them check its whole description, so a
 * test must leave no records behind.
 */
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVFoundation/Services/ZVReferrerCenter.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/KeyValueObserving.h>

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <thread>

using namespace tftest;

namespace {

using platform::Object;
using platform::Value;

class View : public Object {};

// A referrer with two weak links; it counts the nil writes of its setters.
class Table : public Object {
public:
    // Names the properties through which a Table can be read and written by key: only "delegate"
    // and "dataSource" are declared, which another test uses to provoke an undefined key.
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Table, Object>("Table")
                                                    .property("delegate", &Table::delegate, &Table::setDelegate)
                                                    .property("dataSource", &Table::dataSource, &Table::setDataSource)
                                                    .build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    std::weak_ptr<Object> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<Object> d)
    {
        // Has to come before the move, which would leave d empty and so expired. A live object
        // adds 0; an empty pointer, or one whose object has died, adds 1.
        nilWrites += d.expired();
        // The assignment runs inside changeValueForKey so that key-value observers hear of it; a
        // bare assignment would clear the link without telling them.
        changeValueForKey(u"delegate", [&] { m_delegate = std::move(d); });
    }
    std::weak_ptr<Object> dataSource() const { return m_dataSource; }
    void setDataSource(std::weak_ptr<Object> d)
    {
        nilWrites += d.expired();
        changeValueForKey(u"dataSource", [&] { m_dataSource = std::move(d); });
    }

    int nilWrites = 0;

private:
    std::weak_ptr<Object> m_delegate;
    std::weak_ptr<Object> m_dataSource;
};

// Counts the changes of a table's "delegate" it hears of.
class Watcher : public Object {
public:
    void observeValueForKeyPath(QStringView, Object*, const platform::KeyValueChange&, const void*) override { ++changes; }
    int changes = 0;
};

ZVReferrerCenter& center()
{
    return ZVReferrerCenter::defaultCenter();
}

TEST(ZVReferrerCenter, ObjectDeathClearsTheKeyAndTellsObservers)
{
    auto table = std::make_shared<Table>();
    auto view = std::make_shared<View>();
    auto watcher = std::make_shared<Watcher>();
    table->setDelegate(view);
    // Added after the delegate is set, so the one change counted below is the clearing.
    table->addObserver(watcher.get(), u"delegate", platform::KeyValueObservingOptionNew, nullptr);
    center().addReferrer(table.get(), view.get(), QStringLiteral("delegate"));
    EXPECT_EQ(center().referencesToObject(view.get()).value(table->identity()), QStringList({"delegate"}));

    view.reset();
    EXPECT_TRUE(table->delegate().expired());
    // A weak link expires by itself when its object dies, so the check above would hold even
    // without the center; this count and the watcher's show that the setter was really called.
    EXPECT_EQ(table->nilWrites, 1);
    EXPECT_EQ(watcher->changes, 1);
    table->removeObserver(watcher.get(), u"delegate");
}

// The ways a registration of (table, view, "delegate") can end, and whether the table's
// setter is then called with nil.
TEST(ZVReferrerCenter, ClearingOnlyWhileTheKeyStillNamesTheObject)
{
    struct Case {
        const char* name;
        bool repointFirst;                // the delegate is pointed at another view first
        void (*end)(Table&, std::shared_ptr<View>&);
        int expectedNilWrites;
    };
    // What counts is where the key points when the registration ends. In the second case the
    // delegate is already `other` when the view dies, so 0 nil writes follow and `other` stays.
    // The last case drops the referrer's registration without touching its key.
    const Case cases[] = {
        {"object dies", false, [](Table&, std::shared_ptr<View>& v) { v.reset(); }, 1},
        {"object dies after repointing", true, [](Table&, std::shared_ptr<View>& v) { v.reset(); }, 0},
        {"removeReferrer:toObject:", false, [](Table& t, std::shared_ptr<View>& v) { center().removeReferrer(&t, v.get()); }, 1},
        {"removeReferrer:toObject: after repointing", true,
         [](Table& t, std::shared_ptr<View>& v) { center().removeReferrer(&t, v.get()); }, 0},
        {"removeAllReferrersToObject:", false, [](Table&, std::shared_ptr<View>& v) { center().removeAllReferrersToObject(v.get()); }, 1},
        {"removeReferrer: forgets without clearing", false, [](Table& t, std::shared_ptr<View>&) { center().removeReferrer(&t); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = std::make_shared<Table>();
        auto view = std::make_shared<View>();
        auto other = std::make_shared<View>();
        table->setDelegate(view);
        center().addReferrer(table.get(), view.get(), QStringLiteral("delegate"));
        if (c.repointFirst)
            table->setDelegate(other);
        c.end(*table, view);
        EXPECT_EQ(table->nilWrites, c.expectedNilWrites);
        EXPECT_EQ(table->delegate().lock(), c.repointFirst ? other : c.expectedNilWrites ? nullptr : view);
        // Every way forgets the registration: the view's later death changes nothing.
        EXPECT_TRUE(center().referencesToObject(view.get()).isEmpty());
        view.reset();
        EXPECT_EQ(table->nilWrites, c.expectedNilWrites);
    }
}

TEST(ZVReferrerCenter, ADeadReferrersRegistrationsAreForgotten)
{
    // The second table is made where the first one lived, as a reused allocation would
    // place it: it must not inherit the first one's registration.
    alignas(Table) static unsigned char storage[sizeof(Table)];
    auto destroyOnly = [](Table* t) { t->~Table(); };
    auto view = std::make_shared<View>();

    std::shared_ptr<Table> first(new (storage) Table, destroyOnly);
    first->setDelegate(view);
    center().addReferrer(first.get(), view.get(), QStringLiteral("delegate"));
    first.reset();
    EXPECT_TRUE(center().referencesToObject(view.get()).isEmpty());

    std::shared_ptr<Table> second(new (storage) Table, destroyOnly);
    // Sets the same key without registering it. A registration inherited through the reused
    // address would find the view under this key and write nil.
    second->setDelegate(view);
    view.reset();
    EXPECT_EQ(second->nilWrites, 0);
    second.reset();
}

TEST(ZVReferrerCenter, SameTripleTwiceIsClearedOnceAndOtherKeysIndependently)
{
    auto table = std::make_shared<Table>();
    auto view = std::make_shared<View>();
    auto source = std::make_shared<View>();
    table->setDelegate(view);
    table->setDataSource(source);
    center().addReferrer(table.get(), view.get(), QStringLiteral("delegate"));
    // The duplicate is kept, so the key is listed twice, yet the view's death makes one nil write,
    // not two. The other key has its own target and is untouched until `source` dies, which brings
    // the count to 2.
    center().addReferrer(table.get(), view.get(), QStringLiteral("delegate"));
    center().addReferrer(table.get(), source.get(), QStringLiteral("dataSource"));
    EXPECT_EQ(center().referencesToObject(view.get()).value(table->identity()), QStringList({"delegate", "delegate"}));

    view.reset();
    EXPECT_EQ(table->nilWrites, 1);
    EXPECT_EQ(table->dataSource().lock(), source);
    source.reset();
    EXPECT_EQ(table->nilWrites, 2);
}

TEST(ZVReferrerCenter, AnObjectCanClearItsReferrersWhileItIsDestroyed)
{
    class Controller : public Object {
    public:
        // By the time this destructor runs, weak pointers to the object have expired, so locking
        // them can't tell whether a key still names it. The clearing must still happen, and only
        // once: the rest of the destruction adds no second nil write.
        ~Controller() override { ZVReferrerCenter::defaultCenter().removeAllReferrersToObject(this); }
    };
    auto window = std::make_shared<Table>();
    auto controller = std::make_shared<Controller>();
    window->setDelegate(controller);
    center().addReferrer(window.get(), controller.get(), QStringLiteral("delegate"));
    controller.reset();
    EXPECT_EQ(window->nilWrites, 1);
    EXPECT_TRUE(window->delegate().expired());
}

TEST(ZVReferrerCenter, NilReferrerIsIgnoredWithADebugLine)
{
    auto view = std::make_shared<View>();
    ZVLoggingLevelScope level(ZVLogLevelDebug);
    LogCapture log;
    center().addReferrer(nullptr, view.get(), QStringLiteral("delegate"));
    EXPECT_TRUE(center().referencesToObject(view.get()).isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(u"DEBUG: "));
    EXPECT_TRUE(log.lines().first().contains(u"attempted to add nil referrer toObject: "));
    EXPECT_TRUE(log.lines().first().endsWith(u" withKey: 'delegate' - ignoring"));
}

TEST(ZVReferrerCenter, UnownedReferrerIsAProgrammingError)
{
    // Lives on the stack with no shared_ptr owning it; registering such a referrer throws instead
    // of being ignored like a null one.
    Table loose;
    auto view = std::make_shared<View>();
    EXPECT_THROW(center().addReferrer(&loose, view.get(), QStringLiteral("delegate")), std::logic_error);
}

TEST(ZVReferrerCenter, AnUndefinedKeyDoesNotStopTheOtherReferrers)
{
    auto broken = std::make_shared<Table>();
    auto table = std::make_shared<Table>();
    auto view = std::make_shared<View>();
    table->setDelegate(view);
    ZVLoggingLevelScope level(ZVLogLevelWarn);
    LogCapture log;
    // Table has no such property, so this record can't be cleared through a setter. That costs one
    // log line and must not keep the other table from being cleared.
    center().addReferrer(broken.get(), view.get(), QStringLiteral("noSuchKey"));
    center().addReferrer(table.get(), view.get(), QStringLiteral("delegate"));
    view.reset();
    EXPECT_EQ(table->nilWrites, 1);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(ZVReferrerCenter, DescriptionListsEveryRecord)
{
    auto table = std::make_shared<Table>();
    auto view = std::make_shared<View>();
    center().addReferrer(table.get(), view.get(), QStringLiteral("delegate"));
    const QString hex = QStringLiteral("0x%1");
    const QString text = center().description();
    // One line for the center, one for the target, and one indented line for the key. View has no
    // class info of its own and is shown as Object, while Table has and is shown by name. The
    // comparison is exact, so records left by another test would break it.
    EXPECT_EQ(text, hex.arg(reinterpret_cast<std::uintptr_t>(&center()), 0, 16) + u'\n'
                        + QStringLiteral(" Object:%1:\n").arg(hex.arg(view->identity(), 0, 16))
                        + QStringLiteral("    <Table:%1>.delegate\n").arg(hex.arg(table->identity(), 0, 16)));
}

// Pairs registered, re-pointed and destroyed on several threads at once: every record
// goes with its objects, and every table whose delegate died was cleared.
TEST(ZVReferrerCenter, ConcurrentRegistrationAndDeath)
{
    constexpr int kThreads = 4;
    std::atomic<int> wrongClears{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random{unsigned(t)};
            for (int i = 0; i < 500; ++i) {
                auto table = std::make_shared<Table>();
                auto view = std::make_shared<View>();
                table->setDelegate(view);
                center().addReferrer(table.get(), view.get(), QStringLiteral("delegate"));
                // An odd draw destroys the table first, so there is nothing to clear. An even one
                // destroys the view first, and the nil write must have happened by the time
                // reset() returns.
                if (random() % 2) {
                    table.reset();
                    view.reset();
                } else {
                    view.reset();
                    if (table->nilWrites != 1)
                        ++wrongClears;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrongClears.load(), 0);
    // After 4 x 500 = 2000 pairs only the header line with its single newline remains; a leftover
    // record would add lines.
    EXPECT_EQ(center().description().count(u'\n'), 1);
}

}  // namespace
