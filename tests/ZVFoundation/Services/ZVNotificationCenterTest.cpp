/*
 * Exercises the notification center shared by the whole process, and the category names that group
 * an observer's registrations. A Listener notes what it hears and on which thread; the tests
 * register it, post, and compare its notes with the expected list. Because the center outlives
 * each test, a test removes its observers or lets them die. A worker's plain post needs the main
 * thread's event loop for its delivery, while one that passes false as the last argument does not,
 * and the threading tests differ mainly in whether that loop runs.
 */
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>
#include <tests/support/Printers.h>

#include <ZVFoundation/Services/ZVNotificationCenter.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

using namespace tftest;

namespace {

using platform::Notification;
using platform::Object;

// Records "<tag>:<name>" for every notification it hears, and the thread it heard on.
class Listener : public Object {
public:
    explicit Listener(QString tag) : m_tag(std::move(tag)) {}
    // Runs on whatever thread delivers the notification, so the text and the thread id are written
    // under one lock; some tests read them from another thread through the getters.
    void heard(const Notification& n)
    {
        std::lock_guard guard(m_lock);
        m_heard << m_tag + u':' + n.name();
        m_thread = std::this_thread::get_id();
    }
    QStringList heardSoFar() const
    {
        std::lock_guard guard(m_lock);
        return m_heard;
    }
    std::thread::id thread() const
    {
        std::lock_guard guard(m_lock);
        return m_thread;
    }
    QString category() const { return ZVNotificationCategory(__PRETTY_FUNCTION__); }
    QString lambdaCategory() const
    {
        // Inside a lambda the macro names the lambda's call operator, which is nested in
        // lambdaCategory(). The category must still come out as the class, the same as from
        // category().
        return [] { return ZVNotificationCategory(__PRETTY_FUNCTION__); }();
    }

private:
    QString m_tag;
    mutable std::mutex m_lock;
    QStringList m_heard;
    std::thread::id m_thread;
};

class Sender : public Object {};

ZVNotificationCenter& facade()
{
    return ZVNotificationCenter::defaultCenter();
}

// Runs the main thread's event loop until `done` holds or a second has passed.
bool processEventsUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(1000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

const QString A = QStringLiteral("A"), B = QStringLiteral("B"), N = QStringLiteral("N"), M = QStringLiteral("M");

TEST(ZVNotificationCategory, ClassNameOrFunctionNameWithOptionalSuffix)
{
    struct Case {
        const char* function;
        const char* suffix;
        const char* expected;
    };
    // The rules by example: a method gives its class with any enclosing namespaces, a
    // parenthesised Objective-C category is dropped, and a suffix follows after a colon. A free
    // function gives its own name with a leading space, which sets it apart from a class name. The
    // anonymous namespace comes out in braces, as GCC spells it, also when the text is clang's.
    const Case cases[] = {
        {"-[HVDodudView awakeFromNib]", nullptr, "HVDodudView"},
        {"-[HVDodudView(Drawing) awakeFromNib]", nullptr, "HVDodudView"},
        {"+[ZVGLContext threadContextTable]", nullptr, "ZVGLContext"},
        {"-[HVDodudView awakeFromNib]", "ImageFileReplaced", "HVDodudView:ImageFileReplaced"},
        {"void HVDodudView::awakeFromNib()", nullptr, "HVDodudView"},
        {"static QHash<int, int>* ZVGLContext::threadContextTable()", nullptr, "ZVGLContext"},
        {"const QString& zv::Outer::Inner::name() const", nullptr, "zv::Outer::Inner"},
        {"HVDodudView::HVDodudView(platform::Rect)", "ImageFileReplaced", "HVDodudView:ImageFileReplaced"},
        // clang's spelling of the same functions.
        {"static QHash<int, int> *ZVGLContext::threadContextTable()", nullptr, "ZVGLContext"},
        {"const QString &zv::Outer::Inner::name() const", nullptr, "zv::Outer::Inner"},
        {"QString (anonymous namespace)::Listener::category() const", nullptr, "{anonymous}::Listener"},
        {"auto (anonymous namespace)::Listener::lambdaCategory()::(anonymous class)::operator()() const", nullptr,
         "{anonymous}::Listener"},
        {"void cleanThreadContext(void)", nullptr, " cleanThreadContext"},
        {"void cleanThreadContext(void)", "x", " cleanThreadContext:x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(ZVNotificationCategory(c.function, c.suffix ? QString::fromUtf8(c.suffix) : QString()), QString::fromUtf8(c.expected));
    }
    // The compiler's own full name of a method, lambda inside it or not.
    const Listener listener(A);
    EXPECT_TRUE(listener.category().endsWith(u"::Listener"));
    EXPECT_EQ(listener.lambdaCategory(), listener.category());
}

TEST(ZVNotificationCenter, RemovingACategoryEndsEveryNameInItAndNothingElse)
{
    auto listener = std::make_shared<Listener>(QStringLiteral("l"));
    auto one = std::make_shared<Sender>(), two = std::make_shared<Sender>();
    // N twice under A, for two senders: recorded once, both registrations end with A.
    facade().addObserver(listener.get(), &Listener::heard, N, A, one.get());
    facade().addObserver(listener.get(), &Listener::heard, N, A, two.get());
    facade().addObserver(listener.get(), &Listener::heard, QStringLiteral("N2"), A, nullptr);
    facade().addObserver(listener.get(), &Listener::heard, M, B, nullptr);
    EXPECT_EQ(facade().categoriesOfObserver(listener.get()).value(A), QStringList({"N", "N2"}));

    facade().removeObserver(listener.get(), QStringLiteral("never used"));
    // Posted by `one`, so only the first of the two N registrations matches and the listener hears
    // it once.
    facade().postNotificationName(N, one);
    EXPECT_EQ(listener->heardSoFar(), QStringList({"l:N"}));

    facade().removeObserver(listener.get(), A);
    // Four posts, but the three for names under A have no registration left; only M, under B, adds
    // to the list.
    for (const auto& [name, sender] : {std::pair{N, one}, std::pair{N, two}, std::pair{QStringLiteral("N2"), one}, std::pair{M, one}})
        facade().postNotificationName(name, sender);
    EXPECT_EQ(listener->heardSoFar(), QStringList({"l:N", "l:M"}));
    EXPECT_EQ(facade().categoriesOfObserver(listener.get()).keys(), QStringList({"B"}));

    facade().removeObserver(listener.get(), B);
    EXPECT_TRUE(facade().categoriesOfObserver(listener.get()).isEmpty());
}

// Removal by category works on names: ending A ends every registration of the names recorded under
// A, under whatever category it was made. N sits under both A and B, so once A is gone a post of N
// no longer reaches the listener.
TEST(ZVNotificationCenter, RemovingOneCategoryEndsTheNameUnderTheOtherToo)
{
    auto listener = std::make_shared<Listener>(QStringLiteral("l"));
    facade().addObserver(listener.get(), &Listener::heard, N, A, nullptr);
    facade().addObserver(listener.get(), &Listener::heard, N, B, nullptr);
    facade().removeObserver(listener.get(), A);
    facade().postNotificationName(N, nullptr);
    EXPECT_TRUE(listener->heardSoFar().isEmpty());
    // The record for B stays behind and still lists N, though nothing is delivered for it any
    // more, so the records can't be read as a list of live registrations.
    EXPECT_EQ(facade().categoriesOfObserver(listener.get()).value(B), QStringList({"N"}));
    facade().removeObserver(listener.get(), QString());
    EXPECT_TRUE(facade().categoriesOfObserver(listener.get()).isEmpty());
}

TEST(ZVNotificationCenter, BlockObserversAreRecordedByTheirToken)
{
    int calls = 0;
    // The returned token takes the observer's place, so it is the key for both the records and the
    // removal. The block captures the local counter by reference, so the registration must end
    // before this test returns.
    auto token = facade().addObserverForName(N, nullptr, nullptr, A, [&](const Notification&) { ++calls; });
    EXPECT_EQ(facade().categoriesOfObserver(token.get()).value(A), QStringList({"N"}));
    facade().postNotificationName(N, nullptr);
    facade().removeObserver(token.get(), A);
    facade().postNotificationName(N, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(ZVNotificationCenter, ADeadObserverIsRemovedAndItsRecordsAreNotInherited)
{
    // Static, suitably aligned memory lets two listeners live one after the other at the same
    // address, which ordinary allocations would not guarantee.
    alignas(Listener) static unsigned char storage[sizeof(Listener)];
    auto destroyOnly = [](Listener* l) { l->~Listener(); };
    ZVLoggingLevelScope level(ZVLogLevelDebug);
    LogCapture log;

    std::shared_ptr<Listener> first(new (storage) Listener(QStringLiteral("first")), destroyOnly);
    const platform::ObjectIdentity address = first->identity();
    facade().addObserver(first.get(), &Listener::heard, N, A, nullptr);
    // Dies while still registered under A; its destruction must end the registration and log
    // exactly one line, with the address in hexadecimal.
    first.reset();
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(u"DEBUG: "));
    EXPECT_TRUE(log.lines().first().endsWith(QStringLiteral("| last ditch removal of object at 0x%1 as observer").arg(address, 0, 16)));

    // A new object where the dead one lived starts with no categories.
    std::shared_ptr<Listener> second(new (storage) Listener(QStringLiteral("second")), destroyOnly);
    ASSERT_EQ(second->identity(), address);
    EXPECT_TRUE(facade().categoriesOfObserver(second.get()).isEmpty());
    facade().postNotificationName(N, nullptr);
    EXPECT_TRUE(second->heardSoFar().isEmpty());
    // Its own registration works and is told of its death as well.
    facade().addObserver(second.get(), &Listener::heard, M, B, nullptr);
    facade().postNotificationName(M, nullptr);
    EXPECT_EQ(second->heardSoFar(), QStringList({"second:M"}));
    second.reset();
    EXPECT_EQ(log.lines().size(), 2);
}

// No event loop runs here, so both listeners can only have been called inside the post itself: 1 +
// 1 = 2.
TEST(ZVNotificationCenter, MainThreadPostHasReachedEveryObserverOnReturn)
{
    auto one = std::make_shared<Listener>(QStringLiteral("one")), two = std::make_shared<Listener>(QStringLiteral("two"));
    facade().addObserver(one.get(), &Listener::heard, N, A, nullptr);
    facade().addObserver(two.get(), &Listener::heard, N, A, nullptr);
    facade().postNotificationName(N, nullptr, {{QStringLiteral("details"), platform::Value(1)}});
    EXPECT_EQ(one->heardSoFar().size() + two->heardSoFar().size(), 2);
}

TEST(ZVNotificationCenter, WorkerPostRunsObserversOnTheMainThreadBeforeThePosterGoesOn)
{
    auto listener = std::make_shared<Listener>(QStringLiteral("l"));
    facade().addObserver(listener.get(), &Listener::heard, N, A, nullptr);
    std::atomic<bool> posted{false};
    QStringList seenByWorker;
    std::thread worker([&] {
        facade().postNotificationName(N, nullptr);
        // Read right after the post returns: if the list already holds the notification, the post
        // has waited for the main thread to deliver it.
        seenByWorker = listener->heardSoFar();
        posted = true;
    });
    EXPECT_TRUE(processEventsUntil([&] { return posted.load(); }));
    worker.join();
    EXPECT_EQ(seenByWorker, QStringList({"l:N"}));
    EXPECT_EQ(listener->thread(), std::this_thread::get_id());
}

TEST(ZVNotificationCenter, PostOnTheCallingThreadWhenAsked)
{
    auto listener = std::make_shared<Listener>(QStringLiteral("l"));
    facade().addObserver(listener.get(), &Listener::heard, N, A, nullptr);
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        facade().postNotificationName(N, nullptr, false);
    });
    worker.join();   // no event loop needed
    EXPECT_EQ(listener->heardSoFar(), QStringList({"l:N"}));
    EXPECT_EQ(listener->thread(), workerId);
}

// The main thread waits for a worker that posts: the worker must not hang forever. It
// goes on after the wait limit with a warning, and the notification is delivered on the
// main thread once its event loop runs again.
TEST(ZVNotificationCenter, WorkerPostingWhileTheMainThreadWaitsForItDoesNotHang)
{
    auto listener = std::make_shared<Listener>(QStringLiteral("l"));
    facade().addObserver(listener.get(), &Listener::heard, N, A, nullptr);
    // The limit belongs to the whole process. With 200 ms the blocked post gives up soon; the last
    // line of the test sets 5000 ms for the tests that follow.
    ZVNotificationCenter::setMainThreadWaitLimit(std::chrono::milliseconds(200));
    ZVLoggingLevelScope level(ZVLogLevelWarn);
    LogCapture log;

    QStringList seenByWorker;
    std::thread worker([&] {
        facade().postNotificationName(N, nullptr);
        seenByWorker = listener->heardSoFar();
    });
    worker.join();   // the main thread blocks without running its event loop
    EXPECT_TRUE(seenByWorker.isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(u" WARN: "));

    EXPECT_TRUE(processEventsUntil([&] { return !listener->heardSoFar().isEmpty(); }));
    EXPECT_EQ(listener->heardSoFar(), QStringList({"l:N"}));
    EXPECT_EQ(listener->thread(), std::this_thread::get_id());
    ZVNotificationCenter::setMainThreadWaitLimit(std::chrono::milliseconds(5000));
}

// Has no expectations of its own: it passes by finishing without a crash or a deadlock. Three
// threads register 300 short-lived listeners each, 900 in all, while a fourth keeps posting M.
TEST(ZVNotificationCenter, ConcurrentRegistrationRemovalAndPosts)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                auto listener = std::make_shared<Listener>(QStringLiteral("l"));
                const QString category = QStringLiteral("C%1").arg(t);
                facade().addObserver(listener.get(), &Listener::heard, N, category, nullptr);
                facade().addObserver(listener.get(), &Listener::heard, M, category, nullptr);
                // Posts with false, since the main thread is blocked in join below and runs no
                // event loop.
                facade().postNotificationName(N, nullptr, false);
                // Rotates through three ways a registration can end: i = 0 removes by category, i
                // = 1 removes the observer as a whole, i = 2 leaves it to the listener's
                // destruction.
                if (i % 3 == 0)
                    facade().removeObserver(listener.get(), category);
                else if (i % 3 == 1)
                    facade().removeObserver(listener.get());
                // else it dies registered
            }
        });
    }
    std::thread poster([&] {
        while (!stop)
            facade().postNotificationName(M, nullptr, false);
    });
    for (auto& thread : threads)
        thread.join();
    stop = true;
    poster.join();
}

}  // namespace
