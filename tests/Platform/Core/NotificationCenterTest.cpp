/*
 * Registers observers with a NotificationCenter, by method or by block, posts to them and checks
 * from a log or a counter which registrations were reached, in what order and on which thread. A
 * post is expected to return only after its observers have run, even when a block belongs to a
 * thread pool, so results are read right after posting. Observers and senders are owned by
 * shared_ptr, and several tests end those lifetimes around a post to check that a registration
 * does not outlive the object it was made for.
 */
#include <Platform/Core/NotificationCenter.h>
#include <tests/support/Printers.h>

#include <gtest/gtest.h>

#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace {

using platform::Notification;
using platform::NotificationCenter;
using platform::Object;

// Writes "<its tag>:<name>" for each notification it hears into a shared log.
class Listener : public Object {
public:
    // The log is borrowed and must outlive the listener. heard() appends to it without a lock, so
    // listeners sharing a log must not be called from two threads at once.
    Listener(QString tag, QStringList* log) : m_tag(std::move(tag)), m_log(log) {}
    void heard(const Notification& n) { *m_log << m_tag + u':' + n.name(); }

private:
    QString m_tag;
    QStringList* m_log;
};

class Sender : public Object {};

// A centre, one listener "l" writing into `log`, and senders 1 and 2 (0 stands for none).
struct Stage {
    NotificationCenter center;
    QStringList log;
    // The index is the sender number used in the case tables: senders[0] is null, which means any
    // sender when observing and no sender when posting.
    std::shared_ptr<Sender> senders[3] = {nullptr, std::make_shared<Sender>(), std::make_shared<Sender>()};
    // Keeps the address of this Stage's log, so log is declared before it and the Stage has to
    // stay in place.
    std::shared_ptr<Listener> listener = std::make_shared<Listener>(QStringLiteral("l"), &log);
};

// Each row makes one registration and one post on a fresh Stage, so the log ends with one entry or
// none. A null QString() stands for any name, while "" is empty but not null and is taken as a
// name: the last row does not hear "A".
TEST(NotificationCenter, DeliversByNameAndSender)
{
    struct Case {
        const char* name;
        QString observedName;      // null: any name
        int observedSender;        // 0: any sender, else 1 or 2
        QString postedName;
        int postedSender;          // 0: none
        bool delivered;
    };
    const Case cases[] = {
        {"name and any sender", "A", 0, "A", 1, true},
        {"name and no sender posted", "A", 0, "A", 0, true},
        {"other name", "A", 0, "B", 1, false},
        {"any name", QString(), 0, "B", 2, true},
        {"its sender", "A", 1, "A", 1, true},
        {"another sender", "A", 1, "A", 2, false},
        {"a sender required, none posted", "A", 1, "A", 0, false},
        {"any name from its sender", QString(), 2, "Z", 2, true},
        {"empty name is a name", "", 0, "A", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        auto& [center, log, senders, listener] = stage;
        center.addObserver(listener.get(), &Listener::heard, c.observedName, senders[c.observedSender].get());
        center.postNotificationName(c.postedName, senders[c.postedSender]);
        EXPECT_EQ(log.size(), c.delivered ? 1 : 0);
    }
}

TEST(NotificationCenter, CallsInRegistrationOrderOncePerRegistration)
{
    NotificationCenter center;
    QStringList log;
    auto a = std::make_shared<Listener>(QStringLiteral("a"), &log);
    auto b = std::make_shared<Listener>(QStringLiteral("b"), &log);
    center.addObserver(b.get(), &Listener::heard, QStringLiteral("N"), nullptr);
    center.addObserver(a.get(), &Listener::heard, QStringLiteral("N"), nullptr);
    // A second registration of b, this time for any name, is kept beside its first one, so a
    // single post of N calls b twice, before and after a.
    center.addObserver(b.get(), &Listener::heard, QString(), nullptr);
    center.postNotificationName(QStringLiteral("N"), nullptr);
    EXPECT_EQ(log, QStringList({"b:N", "a:N", "b:N"}));

    // Observers of one name and of every name, registered in turns, hear in that order;
    // those of other names stay out, and a removal by name leaves the rest in order.
    NotificationCenter mixed;
    log.clear();
    auto c = std::make_shared<Listener>(QStringLiteral("c"), &log);
    mixed.addObserver(a.get(), &Listener::heard, QString(), nullptr);
    mixed.addObserver(b.get(), &Listener::heard, QStringLiteral("N"), nullptr);
    mixed.addObserver(c.get(), &Listener::heard, QStringLiteral("M"), nullptr);
    mixed.addObserver(c.get(), &Listener::heard, QString(), nullptr);
    mixed.addObserver(a.get(), &Listener::heard, QStringLiteral("N"), nullptr);
    mixed.postNotificationName(QStringLiteral("N"), nullptr);
    EXPECT_EQ(log, QStringList({"a:N", "b:N", "c:N", "a:N"}));
    log.clear();
    // Takes away only a's last registration. Its first one, for any name, is not matched by a
    // removal of N and stays. N is then heard by a, b and c, and M by a, c and c, because c is
    // registered both for M and for any name.
    mixed.removeObserver(a.get(), QStringLiteral("N"), nullptr);
    mixed.postNotificationName(QStringLiteral("N"), nullptr);
    mixed.postNotificationName(QStringLiteral("M"), nullptr);
    EXPECT_EQ(log, QStringList({"a:N", "b:N", "c:N", "a:M", "c:M", "c:M"}));
}

TEST(NotificationCenter, NotificationCarriesSenderAndUserInfo)
{
    NotificationCenter center;
    auto sender = std::make_shared<Sender>();
    // Filled by a copy inside the block, so that the sender and the user info can be read after
    // the post has returned.
    Notification seen;
    auto token = center.addObserverForName(QStringLiteral("N"), nullptr, nullptr, [&](const Notification& n) { seen = n; });
    center.postNotificationName(QStringLiteral("N"), sender, {{QStringLiteral("details"), platform::Value("center")}});
    EXPECT_EQ(seen.object(), sender);
    EXPECT_EQ(seen.userInfo().value(QStringLiteral("details")), platform::Value("center"));
}

// Each row starts from the same three registrations, removes some of them and then posts once for
// each. The log does not tell senders apart: in the "one sender" row both registrations for sender
// 1 are gone, so the remaining l:A comes from sender 2.
TEST(NotificationCenter, RemovalByNameAndSender)
{
    struct Case {
        const char* name;
        QString removedName;   // null: any
        int removedSender;     // 0: any, 1 or 2
        QStringList expected;  // what is still heard of (A from 1, A from 2, B from 1)
    };
    const Case cases[] = {
        {"everything", QString(), 0, {}},
        {"one name", "A", 0, {"l:B"}},
        {"one sender", QString(), 1, {"l:A"}},
        {"one name from one sender", "A", 2, {"l:A", "l:B"}},
        {"a name never observed", "C", 0, {"l:A", "l:A", "l:B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        auto& [center, log, senders, listener] = stage;
        center.addObserver(listener.get(), &Listener::heard, QStringLiteral("A"), senders[1].get());
        center.addObserver(listener.get(), &Listener::heard, QStringLiteral("A"), senders[2].get());
        center.addObserver(listener.get(), &Listener::heard, QStringLiteral("B"), senders[1].get());
        center.removeObserver(listener.get(), c.removedName, senders[c.removedSender].get());
        center.postNotificationName(QStringLiteral("A"), senders[1]);
        center.postNotificationName(QStringLiteral("A"), senders[2]);
        center.postNotificationName(QStringLiteral("B"), senders[1]);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(NotificationCenter, ObserverRemovedDuringAPostIsNotCalled)
{
    NotificationCenter center;
    QStringList log;
    auto later = std::make_shared<Listener>(QStringLiteral("later"), &log);
    auto remover = center.addObserverForName(QStringLiteral("N"), nullptr, nullptr, [&](const Notification&) {
        center.removeObserver(later.get());
        log << QStringLiteral("remover");
    });
    // Registered after the remover, so its turn comes once it has been removed within the same
    // post. A post that worked through a list taken at its start, without checking it again, would
    // still log "later:N".
    center.addObserver(later.get(), &Listener::heard, QStringLiteral("N"), nullptr);
    center.postNotificationName(QStringLiteral("N"), nullptr);
    EXPECT_EQ(log, QStringList({"remover"}));
}

TEST(NotificationCenter, BlockTokenRemovedByItsOwnBlockLivesUntilTheBlockReturns)
{
    NotificationCenter center;
    int calls = 0;
    // Declared ahead of the registration because the block refers to it, while its value is set
    // only when addObserverForName returns.
    std::shared_ptr<Object> token;
    std::weak_ptr<Object> watch;
    token = center.addObserverForName(QStringLiteral("N"), nullptr, nullptr, [&](const Notification&) {
        center.removeObserver(token.get());
        token.reset();
        // Still goes through the block's captures after the registration and the test's own token
        // are gone, so the post has to keep the block alive until it returns.
        ++calls;
    });
    watch = token;
    center.postNotificationName(QStringLiteral("N"), nullptr);
    center.postNotificationName(QStringLiteral("N"), nullptr);
    EXPECT_EQ(calls, 1);
    // Shows that the center holds no reference to the token either once the posts are over.
    EXPECT_TRUE(watch.expired());
}

// Objects made one after the other in the same storage, as a reused allocation would
// place them.
template <class T>
struct SameAddress {
    alignas(T) unsigned char storage[sizeof(T)];
    template <class... A>
    std::shared_ptr<T> make(A&&... args)
    {
        // The deleter only runs the destructor, since the bytes were not allocated by new. There
        // is room for one T, so the earlier object must be destroyed before the next call. The
        // shared_ptr's control block lies outside the storage, so weak references to a dead object
        // stay valid while its place is used again.
        return std::shared_ptr<T>(new (storage) T(std::forward<A>(args)...), [](T* t) { t->~T(); });
    }
};

TEST(NotificationCenter, ADeadObserversRegistrationsNeverReachAnObjectAtItsAddress)
{
    NotificationCenter center;
    QStringList log;
    // Static, so that the storage outlives the center and both listeners.
    static SameAddress<Listener> place;
    auto first = place.make(QStringLiteral("first"), &log);
    center.addObserver(first.get(), &Listener::heard, QStringLiteral("N"), nullptr);
    first.reset();

    auto second = place.make(QStringLiteral("second"), &log);
    // second now sits at first's address but has no registration yet. A center that compared bare
    // addresses would call it here and log "second:N".
    center.postNotificationName(QStringLiteral("N"), nullptr);
    center.addObserver(second.get(), &Listener::heard, QStringLiteral("M"), nullptr);
    // Posts N again now that this address has a live registration for M, which must not bring the
    // dead one for N back.
    center.postNotificationName(QStringLiteral("N"), nullptr);
    center.postNotificationName(QStringLiteral("M"), nullptr);
    EXPECT_EQ(log, QStringList({"second:M"}));
    center.removeObserver(second.get());
    second.reset();
}

TEST(NotificationCenter, ASenderFilterNeverMatchesAnObjectAtADeadSendersAddress)
{
    NotificationCenter center;
    QStringList log;
    static SameAddress<Sender> place;
    auto listener = std::make_shared<Listener>(QStringLiteral("l"), &log);
    auto first = place.make();
    center.addObserver(listener.get(), &Listener::heard, QStringLiteral("N"), first.get());
    first.reset();
    auto second = place.make();
    // second has the very address the filter was given but is a different object, so the listener
    // must stay silent. Matching by pointer value alone would log "l:N".
    center.postNotificationName(QStringLiteral("N"), second);
    EXPECT_TRUE(log.isEmpty());
    second.reset();
}

TEST(NotificationCenter, ObserverCanRemoveItselfWhileItIsDestroyed)
{
    class Leaving : public Object {
    public:
        explicit Leaving(NotificationCenter& c) : center(c) {}
        // Runs after the last shared_ptr has let go, when no new shared_ptr to the object can be
        // obtained, so the removal has to work from the plain pointer.
        ~Leaving() override { center.removeObserver(this); }
        void heard(const Notification&) {}
        NotificationCenter& center;
    };
    NotificationCenter center;
    auto leaving = std::make_shared<Leaving>(center);
    center.addObserver(leaving.get(), &Leaving::heard, QStringLiteral("N"), nullptr);
    leaving.reset();
    // There is no value to check: the post has to return without calling the destroyed observer.
    center.postNotificationName(QStringLiteral("N"), nullptr);
}

TEST(NotificationCenter, UnownedObserverIsAProgrammingError)
{
    NotificationCenter center;
    QStringList log;
    Listener loose(QStringLiteral("x"), &log);
    // An object on the stack has no shared_ptr owner through which its lifetime could be followed,
    // so the registration is expected to throw rather than be accepted.
    EXPECT_THROW(center.addObserver(&loose, &Listener::heard, QStringLiteral("N"), nullptr), std::logic_error);
}

TEST(NotificationCenter, BlockWithAQueueRunsThereWhileThePosterWaits)
{
    NotificationCenter center;
    QThreadPool queue;
    queue.setMaxThreadCount(1);
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    auto token = center.addObserverForName(QStringLiteral("N"), nullptr, &queue, [&](const Notification&) {
        // Long enough that a post which did not wait for the queue would return while ran is still
        // false.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Stored before ran is set. Once the poster has seen ran as true, it can read this plain
        // variable without a race.
        ranOn = std::this_thread::get_id();
        ran = true;
    });
    center.postNotificationName(QStringLiteral("N"), nullptr);
    EXPECT_TRUE(ran.load());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    center.removeObserver(token.get());
}

TEST(NotificationCenter, PostFromInsideAQueueRunsItsBlocksThere)
{
    // With one thread in the queue, waiting for the queue from inside it would hang.
    NotificationCenter center;
    QThreadPool queue;
    queue.setMaxThreadCount(1);
    // Needs no lock: both blocks run on the pool's single thread while the test thread waits in
    // its post.
    QStringList log;
    auto inner = center.addObserverForName(QStringLiteral("inner"), nullptr, &queue, [&](const Notification&) { log << "inner"; });
    auto outer = center.addObserverForName(QStringLiteral("outer"), nullptr, &queue, [&](const Notification&) {
        // Posted from the queue's only thread, so the inner block runs within this call and
        // "inner" is logged before "outer".
        center.postNotificationName(QStringLiteral("inner"), nullptr);
        log << "outer";
    });
    center.postNotificationName(QStringLiteral("outer"), nullptr);
    EXPECT_EQ(log, QStringList({"inner", "outer"}));
}

// Four threads each register, post and drop 500 observers on one center, while steady stays
// registered throughout.
TEST(NotificationCenter, ConcurrentPostsRegistrationsAndDeaths)
{
    NotificationCenter center;
    std::atomic<int> heard{0};
    class Counter : public Object {
    public:
        explicit Counter(std::atomic<int>& n) : count(n) {}
        void heard(const Notification&) { ++count; }
        std::atomic<int>& count;
    };
    auto steady = std::make_shared<Counter>(heard);
    center.addObserver(steady.get(), &Counter::heard, QStringLiteral("N"), nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Counts calls to this thread's own passing observers. Each hears at least the post of
            // its own round, which gives 500, and may also hear posts from other threads, so the
            // check below is a lower bound.
            std::atomic<int> mine{0};
            for (int i = 0; i < 500; ++i) {
                auto passing = std::make_shared<Counter>(mine);
                center.addObserver(passing.get(), &Counter::heard, QStringLiteral("N"), nullptr);
                center.postNotificationName(QStringLiteral("N"), nullptr);
                // Odd rounds remove the observer explicitly. Even rounds let it die while still
                // registered, so both ways out run against posts from other threads.
                if (i % 2)
                    center.removeObserver(passing.get());
            }
            EXPECT_GE(mine.load(), 500);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // steady hears each post exactly once: 4 threads times 500 posts make 2000.
    EXPECT_EQ(heard.load(), 2000);
}

}  // namespace
