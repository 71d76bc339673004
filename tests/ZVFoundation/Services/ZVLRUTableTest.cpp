/*
 * Checks a least-recently-used table that tells a delegate when it is full and which objects leave
 * it. Most tests pair a table with a recorder that turns each message into a short string, then
 * compare the whole list, so a missing, extra or misplaced message fails. One test replays a long
 * random run against a simple list model. Others cover delegates and destructors that call back
 * into the table, keys based on object identity, and several threads sharing one table.
 */
#include <tests/support/Printers.h>
#include <ZVFoundation/Services/ZVLRUTable.h>
#include <ZVFoundation/Services/ZVObjectIdentityKey.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>

#include <Platform/Core/KeyValueCoding.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <new>
#include <random>
#include <set>
#include <thread>

namespace {

using platform::Value;

class Thing : public platform::Object {};

// Records what the table tells it; optional hooks run inside the messages.
class Recorder : public ZVLRUTableDelegate {
public:
    // The event is written before the hook runs, so whatever the hook causes is listed after
    // "full".
    void lruTableReachedCapacity(ZVLRUTable& table) override
    {
        events << QStringLiteral("full");
        if (onFull)
            onFull(table);
    }
    // A null placeholder is written as "-null" to tell it apart from text. Here too the event
    // precedes the hook, which may change the table again.
    void lruTable(ZVLRUTable& table, const Value& object) override
    {
        events << (object.isNull() ? QStringLiteral("-null") : QStringLiteral("-") + object.toString());
        if (onRemove)
            onRemove(table, object);
    }
    QStringList events;
    std::function<void(ZVLRUTable&)> onFull;
    std::function<void(ZVLRUTable&, const Value&)> onRemove;
};

// Keys are "a", "b"...; each key's object is its upper-case letter.
void put(ZVLRUTable& table, const char* key)
{
    // Because object and key differ in case, "-A" in the events shows that the delegate was handed
    // the object and not the key.
    table.setObject(Value(QString::fromUtf8(key).toUpper()), Value(key));
}

QStringList sortedKeys(const ZVLRUTable& table)
{
    QStringList keys;
    for (const Value& key : table.allKeys())
        keys << key.toString();
    // Sorted so that the comparisons don't depend on the order in which the table lists its keys.
    keys.sort();
    return keys;
}

// Holds the recorder for as long as the table is used, because the table itself doesn't keep its
// delegate alive.
struct Fixture {
    explicit Fixture(std::uint64_t capacity) : table(ZVLRUTable::LRUTableWithCapacity(capacity)), recorder(std::make_shared<Recorder>())
    {
        table->setDelegate(recorder);
    }
    std::shared_ptr<ZVLRUTable> table;
    std::shared_ptr<Recorder> recorder;
};

// Each step is a small program: "+k" stores key k, "?k" reads it, "-k" removes it,
// "cN" sets the capacity to N, "clear" clears.
struct Scenario {
    const char* name;
    std::uint64_t capacity;
    QStringList steps;
    QStringList expectedEvents;
    QStringList expectedKeys;
};

void run(ZVLRUTable& table, const QStringList& steps)
{
    for (const QString& step : steps) {
        const QByteArray key = step.mid(1).toUtf8();
        // Must be tested before the "c" branch: "clear" also starts with c, and its rest, "lear",
        // would parse as capacity 0.
        if (step == u"clear")
            table.clear();
        else if (step.startsWith(u'+'))
            put(table, key.constData());
        else if (step.startsWith(u'?'))
            table.objectForKey(Value(key.constData()));
        else if (step.startsWith(u'-'))
            table.removeObjectForKey(Value(key.constData()));
        else if (step.startsWith(u'c'))
            table.setCapacity(step.mid(1).toULongLong());
    }
}

TEST(ZVLRUTable, EvictionOrderAndDelegateMessages)
{
    // Two rows are easy to misread. Lowering 3 to 1 with a, b, c stored makes a and b the victims,
    // and b is told before a. Capacity 0 still holds one entry: a goes in without a message, then
    // b brings "full" and pushes a out.
    const Scenario scenarios[] = {
        {"a read moves a key to the newest end", 2, {"+a", "+b", "?a", "+c"}, {"full", "-B"}, {"a", "c"}},
        {"without reads the oldest goes", 2, {"+a", "+b", "+c"}, {"full", "-A"}, {"b", "c"}},
        {"storing under a present key evicts nothing and renews it", 2, {"+a", "+b", "+a", "+c"}, {"full", "-B"}, {"a", "c"}},
        {"reading a missing key changes no order", 2, {"+a", "+b", "?z", "+c"}, {"full", "-A"}, {"b", "c"}},
        {"removing a missing key tells nothing", 2, {"+a", "-z"}, {}, {"a"}},
        {"removing the newest key frees its room", 2, {"+a", "+b", "-b", "+c", "+d"}, {"-B", "full", "-A"}, {"c", "d"}},
        {"a lower capacity evicts newest victim first", 3, {"+a", "+b", "+c", "c1"}, {"-B", "-A"}, {"c"}},
        {"a higher capacity evicts nothing", 2, {"+a", "+b", "c4", "+c", "+d"}, {}, {"a", "b", "c", "d"}},
        {"clearing tells every object and keeps the capacity", 3, {"+a", "+b", "clear", "+c", "+d", "+e", "+f"},
         {"-A", "-B", "full", "-C"}, {"d", "e", "f"}},
        {"capacity 0 keeps the newest entry", 0, {"+a", "+b"}, {"full", "-A"}, {"b"}},
        {"many touches of few keys keep the order", 2, {"+a", "+b", "?a", "?b", "?a", "?b", "?a", "+c"}, {"full", "-B"}, {"a", "c"}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Fixture f(s.capacity);
        run(*f.table, s.steps);
        QStringList events = f.recorder->events;
        // The two messages from clearing are the first two events of that scenario, so sorting
        // just those keeps the order of the later ones under test.
        if (s.steps.contains(QStringLiteral("clear"))) {
            // Clearing tells in no particular order.
            std::sort(events.begin(), events.begin() + 2);
        }
        EXPECT_EQ(events, s.expectedEvents);
        EXPECT_EQ(sortedKeys(*f.table), s.expectedKeys);
        EXPECT_EQ(f.table->count(), std::uint64_t(s.expectedKeys.size()));
    }
}

TEST(ZVLRUTable, LookupReturnsTheStoredObjectAndReplacementReleasesTheOld)
{
    Fixture f(2);
    auto first = std::make_shared<platform::Object>();
    std::weak_ptr<platform::Object> firstLink = first;
    f.table->setObject(Value(first), Value("k"));
    // The table is now the only owner, so the weak link shows whether it still holds the object.
    first.reset();
    EXPECT_FALSE(firstLink.expired());
    EXPECT_TRUE(f.table->objectForKey(Value("k")).toObject() == firstLink.lock());

    // Replacement releases the old object at once but sends no message, as the empty event list at
    // the end confirms.
    f.table->setObject(Value("second"), Value("k"));
    EXPECT_TRUE(firstLink.expired());
    EXPECT_EQ(f.table->objectForKey(Value("k")), Value("second"));
    EXPECT_TRUE(f.table->objectForKey(Value("missing")).isNil());
    EXPECT_TRUE(f.recorder->events.isEmpty());
}

TEST(ZVLRUTable, DelegateMayRaiseTheCapacityWhenFull)
{
    // As the comic view does: double the capacity from the full message.
    Fixture f(2);
    // The table has to look at its capacity again after this message. Storing c at capacity 2
    // raises it to 4, and storing e raises it to 8, so there is room both times and nothing is
    // evicted.
    f.recorder->onFull = [](ZVLRUTable& table) { table.setCapacity(table.capacity() * 2); };
    for (const char* key : {"a", "b", "c", "d", "e"})
        put(*f.table, key);
    EXPECT_EQ(f.table->capacity(), 8u);
    EXPECT_EQ(f.table->count(), 5u);
    EXPECT_EQ(f.recorder->events, QStringList({"full", "full"}));
}

TEST(ZVLRUTable, DelegateMayChangeTheTableFromItsMessages)
{
    // Removing other entries while one is being evicted must leave a consistent table.
    Fixture f(3);
    // Storing d evicts a, and this hook then removes b while that eviction is still under way.
    // That leaves c and d, so e fits without a message and f pushes out c.
    f.recorder->onRemove = [](ZVLRUTable& table, const Value& object) {
        if (object == Value("A"))
            table.removeObjectForKey(Value("b"));
    };
    for (const char* key : {"a", "b", "c", "d"})
        put(*f.table, key);
    EXPECT_EQ(f.recorder->events, QStringList({"full", "-A", "-B"}));
    EXPECT_EQ(sortedKeys(*f.table), QStringList({"c", "d"}));
    put(*f.table, "e");
    put(*f.table, "f");
    EXPECT_EQ(sortedKeys(*f.table), QStringList({"d", "e", "f"}));
}

TEST(ZVLRUTable, NullPlaceholderObjectsLeaveSilentlyOnlyByEviction)
{
    Fixture f(2);
    f.table->setObject(Value::null(), Value("a"));
    put(*f.table, "b");
    put(*f.table, "c");                       // evicts a without a message
    f.table->setObject(Value::null(), Value("d"));   // evicts b with a message
    f.table->setCapacity(1);                  // evicts c with a message, d stays
    EXPECT_EQ(f.recorder->events, QStringList({"full", "full", "-B", "-C"}));
    // Unlike eviction, removal by key and clearing do report a null placeholder, one "-null" each.
    // Removing d first also empties the single place, so storing e sends no "full".
    f.table->removeObjectForKey(Value("d"));
    f.table->setObject(Value::null(), Value("e"));
    f.table->clear();
    EXPECT_EQ(f.recorder->events, QStringList({"full", "full", "-B", "-C", "-null", "-null"}));
}

TEST(ZVLRUTable, DelegateIsNotRetained)
{
    auto table = ZVLRUTable::LRUTableWithCapacity(1);
    auto recorder = std::make_shared<Recorder>();
    table->setDelegate(recorder);
    EXPECT_EQ(table->delegate(), recorder);
    // This was the last owner. The table must now report no delegate, and storing b must still
    // evict a with nobody to tell.
    recorder.reset();
    EXPECT_EQ(table->delegate(), nullptr);
    put(*table, "a");
    put(*table, "b");
    EXPECT_EQ(sortedKeys(*table), QStringList({"b"}));
}

TEST(ZVLRUTable, DelegateIsClearedThroughTheBackReferenceRegistry)
{
    // As the comic view does: the table refers to the view under "delegate".
    class View : public platform::Object, public ZVLRUTableDelegate {};
    auto table = ZVLRUTable::LRUTableWithCapacity(2);
    auto view = std::make_shared<View>();
    table->setValueForKey(Value(view), u"delegate");
    EXPECT_EQ(table->delegate(), view);
    EXPECT_EQ(table->valueForKey(u"delegate"), Value(view));
    ZVReferrerCenter::defaultCenter().addReferrer(table.get(), view.get(), QStringLiteral("delegate"));
    // Thing lacks the delegate role, so setting it by key is refused with an exception.
    EXPECT_THROW(table->setValueForKey(Value(std::make_shared<Thing>()), u"delegate"), platform::KeyValueCodingError);

    // Destroys the view. Both the direct getter and the read by key must then come back empty.
    view.reset();
    EXPECT_EQ(table->delegate(), nullptr);
    EXPECT_TRUE(table->valueForKey(u"delegate").isNil());
}

TEST(ZVLRUTable, ObjectsThatLeaveMayUseTheTableFromTheirDestructors)
{
    // A layer whose destruction stores a note in the table it left.
    class Layer : public platform::Object {
    public:
        // A weak link, because the table owns the layer and a shared one would form a cycle. It
        // also makes the destructor do nothing once the table itself is going away.
        explicit Layer(std::weak_ptr<ZVLRUTable> table) : m_table(std::move(table)) {}
        ~Layer() override
        {
            if (auto table = m_table.lock())
                table->setObject(Value("note"), Value("left"));
        }
        std::weak_ptr<ZVLRUTable> m_table;
    };
    // Each entry makes "layer" leave by a different path. At capacity 2, for example, x fits
    // beside it and y then evicts it as the oldest.
    const std::pair<const char*, std::function<void(ZVLRUTable&)>> ways[] = {
        {"eviction", [](ZVLRUTable& t) { put(t, "x"); put(t, "y"); }},
        {"removal", [](ZVLRUTable& t) { t.removeObjectForKey(Value("layer")); }},
        {"replacement", [](ZVLRUTable& t) { put(t, "layer"); }},
        {"clearing", [](ZVLRUTable& t) { t.clear(); }},
        {"lower capacity", [](ZVLRUTable& t) { put(t, "x"); t.setCapacity(1); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        auto table = ZVLRUTable::LRUTableWithCapacity(2);
        // The Value made here is temporary, so the table is left as sole owner and the destructor
        // runs inside leave().
        table->setObject(Value(std::make_shared<Layer>(table)), Value("layer"));
        leave(*table);
        // The note stored from the destructor must survive the operation that was under way, and
        // the checks after it make sure that extra store broke neither the limit nor the count.
        EXPECT_EQ(table->objectForKey(Value("left")), Value("note"));
        EXPECT_LE(table->count(), table->capacity());
        EXPECT_EQ(std::uint64_t(table->allKeys().size()), table->count());
    }
}

TEST(ZVLRUTable, RefusesNilKeysAndObjects)
{
    Fixture f(2);
    // A nil key or object is ignored without an exception. Nil is not the null placeholder, which
    // the table accepts as an object.
    f.table->setObject(Value("A"), Value());
    f.table->setObject(Value(), Value("a"));
    EXPECT_EQ(f.table->count(), 0u);
}

// The table against a plain list model over a long random run: every eviction must name
// the entry the model says is least recently used.
TEST(ZVLRUTable, AgreesWithAListModel)
{
    Fixture f(5);
    std::deque<int> model;   // least recently used first
    QStringList expected;
    // A fixed seed makes every run take the same steps, so a failure can be repeated.
    std::mt19937 random(7);
    std::uint64_t capacity = 5;
    for (int i = 0; i < 5000; ++i) {
        const int key = int(random() % 12);
        const Value k(key);
        // The position is looked up before the switch and stays valid inside it, since each case
        // erases through it before adding to the model.
        const auto at = std::find(model.begin(), model.end(), key);
        switch (random() % 10) {
        case 0: {
            f.table->removeObjectForKey(k);
            if (at != model.end()) {
                expected << QStringLiteral("-%1").arg(key);
                model.erase(at);
            }
            break;
        }
        case 1: {
            // Gives 1 to 8, never 0, so the model is not empty when a store below finds it full
            // and takes its front.
            capacity = 1 + random() % 8;
            if (capacity < model.size()) {
                const std::size_t victims = model.size() - capacity;
                // Walks from the newest victim to the oldest, as the table does. With 7 entries
                // and a new capacity of 4 there are 3 victims, told as model[2], model[1],
                // model[0]. The test comes before the decrement, so the unsigned index stops
                // cleanly at 0.
                for (std::size_t v = victims; v-- > 0;)
                    expected << QStringLiteral("-%1").arg(model[v]);
                model.erase(model.begin(), model.begin() + std::ptrdiff_t(victims));
            }
            f.table->setCapacity(capacity);
            break;
        }
        case 2: case 3: case 4: {
            const Value found = f.table->objectForKey(k);
            ASSERT_EQ(found.isNil(), at == model.end());
            // A successful read makes the key the newest; a miss leaves the order alone.
            if (at != model.end()) {
                model.erase(at);
                model.push_back(key);
            }
            break;
        }
        // Half of the draws, 5 to 9, end here. A key already present just moves to the newest end
        // with no message, even when the table is full.
        default: {
            f.table->setObject(Value(QString::number(key)), k);
            if (at != model.end()) {
                model.erase(at);
            } else if (model.size() >= capacity) {
                expected << QStringLiteral("full") << QStringLiteral("-%1").arg(model.front());
                model.pop_front();
            }
            model.push_back(key);
        }
        }
    }
    EXPECT_EQ(f.recorder->events, expected);
    EXPECT_EQ(f.table->count(), model.size());
}

TEST(ZVLRUTable, IdentityKeyOfADeadObjectNeverMatchesANewObjectAtItsAddress)
{
    // Two objects made one after the other in the same storage, so the second has the
    // first one's address, as a reused allocation would give.
    alignas(Thing) static unsigned char storage[sizeof(Thing)];
    auto destroyOnly = [](Thing* t) { t->~Thing(); };

    Fixture f(4);
    std::shared_ptr<Thing> first(new (storage) Thing, destroyOnly);
    f.table->setObject(Value("first's layer"), ZVObjectIdentityKey::keyForObject(*first));
    EXPECT_EQ(f.table->objectForKey(ZVObjectIdentityKey::keyForObject(*first)), Value("first's layer"));
    // Saved before the object dies so that the next step can prove the address was really reused.
    const platform::ObjectIdentity address = first->identity();
    first.reset();

    std::shared_ptr<Thing> second(new (storage) Thing, destroyOnly);
    ASSERT_EQ(second->identity(), address);
    // The entry of the dead object is still in the table, yet a key made for the new object must
    // not find it.
    EXPECT_TRUE(f.table->objectForKey(ZVObjectIdentityKey::keyForObject(*second)).isNil());
    f.table->setObject(Value("second's layer"), ZVObjectIdentityKey::keyForObject(*second));
    // Both entries exist side by side: an object's death alone doesn't remove what was stored
    // under its identity.
    EXPECT_EQ(f.table->count(), 2u);
    EXPECT_EQ(f.table->objectForKey(ZVObjectIdentityKey::keyForObject(*second)), Value("second's layer"));
    second.reset();
}

TEST(ZVLRUTable, AnObjectCanDropItsEntryWhileItDies)
{
    class Cached : public platform::Object {
    public:
        explicit Cached(std::shared_ptr<ZVLRUTable> table) : m_table(std::move(table)) {}
        // No shared_ptr owns the object any more when its destructor runs, yet the key made here
        // must equal the one made while it was alive, or the entry would stay behind.
        ~Cached() override { m_table->removeObjectForKey(ZVObjectIdentityKey::keyForObject(*this)); }
        std::shared_ptr<ZVLRUTable> m_table;
    };
    Fixture f(4);
    auto cached = std::make_shared<Cached>(f.table);
    f.table->setObject(Value("layer"), ZVObjectIdentityKey::keyForObject(*cached));
    put(*f.table, "a");
    // Destroys the object, which works only because the key in the table doesn't keep it alive.
    cached.reset();
    EXPECT_EQ(sortedKeys(*f.table), QStringList({"a"}));
    EXPECT_EQ(f.recorder->events, QStringList({"-layer"}));
}

TEST(ZVLRUTable, IdentityKeyNeedsAnOwnedObject)
{
    // Lives on the stack with no shared_ptr owner, and a key for such an object is refused.
    Thing loose;
    EXPECT_THROW(ZVObjectIdentityKey::keyForObject(loose), std::logic_error);
}

// Several threads share one table: each stores objects under keys of its own, reads
// everybody's, removes some of its own and lowers or raises the capacity now and then,
// while the delegate doubles the capacity from the full message up to a limit. Every
// object that leaves the table must be told exactly once, and nothing may be lost.
TEST(ZVLRUTable, ConcurrentUseFromSeveralThreads)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 4000;
    auto table = ZVLRUTable::LRUTableWithCapacity(16);

    class Counter : public ZVLRUTableDelegate {
    public:
        void lruTableReachedCapacity(ZVLRUTable& table) override
        {
            // Growth stops once the capacity is 64 or more, which can overshoot: from 15 it goes
            // to 30, 60 and 120.
            if (table.capacity() < 64)
                table.setCapacity(table.capacity() * 2);
        }
        // Called with the table's lock held, so the set needs no lock of its own.
        void lruTable(ZVLRUTable&, const Value& object) override
        {
            // insert() reports false when the id is already in the set, which means the same
            // object was told before.
            if (!told.insert(object.toInt64()).second)
                ++toldTwice;
        }
        std::set<std::int64_t> told;
        int toldTwice = 0;
    };
    auto counter = std::make_shared<Counter>();
    table->setDelegate(counter);

    std::atomic<int> hits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random{unsigned(t)};
            for (int i = 0; i < kPerThread; ++i) {
                // Gives each thread its own range, 0 to 3999 for the first and 4000 to 7999 for
                // the second, so every stored object has a unique number.
                const std::int64_t id = std::int64_t(t) * kPerThread + i;
                table->setObject(Value(id), Value(QStringLiteral("key %1").arg(id)));
                // Picks the same position in a random thread's range, possibly its own. If the
                // threads advance at a similar pace, that key is recent enough to have a chance of
                // still being stored.
                const std::int64_t other = std::int64_t(random() % kThreads) * kPerThread + i;
                if (!table->objectForKey(Value(QStringLiteral("key %1").arg(other))).isNil())
                    ++hits;
                // Names the key stored one step earlier, which may already have been evicted.
                // Removing a missing key tells nothing, so the tally stays right either way.
                if (random() % 4 == 0)
                    table->removeObjectForKey(Value(QStringLiteral("key %1").arg(id - 1)));
                if (random() % 200 == 0)
                    table->setCapacity(8 + random() % 8);
                // The results are dropped; these calls just run the reading paths while other
                // threads change the table.
                table->count();
                table->allKeys();
            }
        });
    }
    // All threads must have finished before the counter is read below without a lock.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(counter->toldTwice, 0);
    EXPECT_LE(table->count(), table->capacity());
    // Starts from the objects told and adds those still kept. The two sets may not overlap, and
    // together they must hold all 4 * 4000 = 16000 numbers, so nothing was lost or told twice.
    std::set<std::int64_t> everything = counter->told;
    for (const Value& object : table->allValues())
        EXPECT_TRUE(everything.insert(object.toInt64()).second) << "an object both told and kept";
    EXPECT_EQ(everything.size(), std::size_t(kThreads * kPerThread));
    // Guards against a run in which no read found anything, which would leave successful lookups
    // untested.
    EXPECT_GT(hits.load(), 0);
}

}  // namespace
