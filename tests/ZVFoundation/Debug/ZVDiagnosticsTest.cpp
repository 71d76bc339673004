/*
 * Exercises the debugging and service helpers: the list of tracked objects with its marks and
 * filter, the counter for repeated waking, network reachability, the operation queue and the timer
 * extensions. Sprite is the object being tracked, and dump() turns what the tracker prints into a
 * string. The tracked list, its filter, the log sink and the logging level outlive a single test,
 * so the fixture resets the first three and tests that change the level put it back to Warn. Tests
 * read the collected log lines to see what was reported.
 */
#include <ZVFoundation/Debug/NSObject+ZVDebug.h>
#include <ZVFoundation/Services/NSTimer+RVTimerExtensions.h>
#include <ZVFoundation/Debug/ZVAwakeFromNibDebug.h>
#include <ZVFoundation/Debug/ZVDebug.h>
#include <ZVFoundation/Debug/ZVDebugObjectKeyPathFilter.h>
#include <ZVFoundation/Services/ZVInvocationOperation.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVFoundation/Services/ZVOperationQueue.h>
#include <ZVFoundation/Services/ZVReachability.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/SystemLog.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <atomic>
#include <thread>

using namespace ZVFoundation;

namespace {

using namespace ZVDebug;
using platform::Value;

// A small object with what the tests need to see: a class name and a description for the dump, and
// a "tag" that the key path filter can look up through the class info. Without arguments the name
// is empty and the tag is nil.
class Sprite : public platform::Object {
public:
    explicit Sprite(QString name = {}, Value tag = {}) : m_name(std::move(name)), m_tag(std::move(tag)) {}
    static const platform::ClassInfo& staticClassInfo()
    {
        // Built at the first call and shared by all sprites. The language guarantees that a local
        // static is initialised once even if several threads arrive together, which matters as one
        // test makes sprites on a worker thread.
        static const platform::ClassInfo info =
            platform::ClassBuilder<Sprite, platform::Object>("Sprite").property("tag", &Sprite::tag).build();
        return info;
    }
    // Lets code that holds only a platform::Object reference find the class "Sprite" and its "tag"
    // property.
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    QString description() const override { return QStringLiteral("sprite ") + m_name; }
    Value tag() const { return m_tag; }

private:
    QString m_name;
    Value m_tag;
};

// Redirects standard output for the length of one dump, so whatever else is printed meanwhile
// lands in the result too. GoogleTest allows one capture at a time; two dumps must not overlap.
QString dump(bool withStack = false)
{
    ::testing::internal::CaptureStdout();
    ZVDebugDumpInfoWithStack(withStack);
    return QString::fromStdString(::testing::internal::GetCapturedStdout());
}

class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink keeps a pointer to this fixture, so TearDown has to take it away before the
        // object dies; a later log line would otherwise be written to freed memory.
        platform::setSystemLogSink([this](const QString& line) { log << line; });
        ZVDebugReset(true);
        // A filter set by an earlier test would still hide objects from the dumps of the next one.
        ZVDebugSetFilter(nullptr);
    }
    void TearDown() override { platform::setSystemLogSink({}); }
    QStringList log;
};

TEST_F(DiagnosticsTest, TrackedObjectsAndMarksAreDumpedInOrderWhileTheyLive)
{
    auto a = std::make_shared<Sprite>(QStringLiteral("a"));
    auto b = std::make_shared<Sprite>(QStringLiteral("b"));
    zvdebug_trackWithDescription(*a, QStringLiteral("made by the test"));
    ZVDebugAddMark(Value("after a"));
    zvdebug_track(*b);

    const QString address = QString::number(a->identity(), 16);
    // Entries come in the order of the calls, the mark between the two sprites. The description
    // given to the tracker has a line of its own, which b lacks because it was tracked without
    // one.
    EXPECT_EQ(dump(), QStringLiteral("<Sprite:0x%1> - sprite a\n -- made by the test\n"
                                     "-------------- after a ----------------\n"
                                     "<Sprite:0x%2> - sprite b\n")
                          .arg(address, QString::number(b->identity(), 16)));
    EXPECT_TRUE(log.contains(QStringLiteral("Automatic instance tracking is not available on this platform")));
    // Turning on automatic tracking is refused, yet tracking by hand goes on working, as the calls
    // below show.
    EXPECT_FALSE(ZVDebugEnable(true));

    // Tracking again keeps one entry and adds to the description.
    zvdebug_trackWithDescription(*a, QStringLiteral("again"));
    EXPECT_EQ(zvdebug_description(*a), QStringLiteral("made by the test - again"));
    EXPECT_EQ(dump().count(QStringLiteral("sprite a")), 1);

    // With the stack: the frames where tracking began.
    EXPECT_FALSE(zvdebug_stack(*a).isEmpty());
    EXPECT_GT(dump(true).count(QStringLiteral("\n        ")), 1);

    // A dead object leaves the list and its associated values go with it.
    const platform::ObjectIdentity deadIdentity = b->identity();
    b.reset();
    EXPECT_FALSE(dump().contains(QString::number(deadIdentity, 16)));

    ZVDebugReset(false);
    EXPECT_EQ(dump(), QString());
}

TEST_F(DiagnosticsTest, ObjectsDyingOnOtherThreadsWhileDumping)
{
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // Each sprite dies at the end of its pass, so entries come and go while the main thread
        // walks the list. The loop below has no expectations; the test is that it ends without a
        // crash or a report from a sanitizer.
        while (!stop) {
            auto s = std::make_shared<Sprite>(QStringLiteral("w"));
            zvdebug_trackWithDescription(*s, QStringLiteral("worker"));
        }
    });
    for (int i = 0; i < 200; ++i)
        dump(true);
    stop = true;
    // Joined before the last dump, because until then a sprite of the worker could still be alive
    // and rightly listed.
    worker.join();
    EXPECT_FALSE(dump().contains(QStringLiteral("sprite w")));
}

TEST_F(DiagnosticsTest, KeyPathFilterDecides)
{
    // The message: "isEqual:" on numbers; strings do not answer it.
    const ZVDebugObjectKeyPathFilter::Selector isEqual = [](const Value& receiver, const Value& argument) -> std::optional<std::int32_t> {
        // No value means that the receiver does not understand the message, which is different
        // from the answer 0.
        if (receiver.kind() != Value::Kind::Number)
            return std::nullopt;
        return receiver == argument ? 1 : 0;
    };
    // Reads: send the message with 7 to the object's "tag" and expect 1. Tag 7 answers 1 and is
    // dumped, tag 8 answers 0 and is hidden. Where no answer can be had (nil, text, no such key)
    // the object is dumped, so the filter hides only what it could really judge.
    auto filter = std::make_shared<ZVDebugObjectKeyPathFilter>(QStringLiteral("tag"), isEqual, Value(7), 1);

    const struct {
        const char* name;
        std::shared_ptr<platform::Object> object;
        bool dumped;
    } cases[] = {
        {"answer equals the result", std::make_shared<Sprite>(QStringLiteral("seven"), Value(7)), true},
        {"answer differs", std::make_shared<Sprite>(QStringLiteral("eight"), Value(8)), false},
        {"nil value", std::make_shared<Sprite>(QStringLiteral("none")), true},
        {"value does not answer", std::make_shared<Sprite>(QStringLiteral("text"), Value("7")), true},
        {"key path not defined", std::make_shared<platform::Object>(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter->debug_shouldDumpObject(*c.object), c.dumped) << c.name;

    for (const auto& c : cases)
        zvdebug_track(*c.object);
    // Set after the objects were tracked: the filter is applied when dumping and does not change
    // the list.
    ZVDebugSetFilter(filter);
    const QString out = dump();
    EXPECT_TRUE(out.contains(QStringLiteral("sprite seven")));
    EXPECT_FALSE(out.contains(QStringLiteral("sprite eight")));
    EXPECT_TRUE(out.contains(QStringLiteral("<Object:0x")));
}

TEST_F(DiagnosticsTest, RepeatedWakingIsReportedUntilTheObjectDies)
{
    zvSetLoggingLevel(ZVLogLevelInfo);
    auto view = std::make_shared<Sprite>();
    ZVAwakeFromNibDebug::trackAwakeFromNibForObject(*view);
    EXPECT_TRUE(log.filter(QStringLiteral("awakeFromNib called several times")).isEmpty());
    ZVAwakeFromNibDebug::trackAwakeFromNibForObject(*view);
    ASSERT_EQ(log.filter(QStringLiteral("awakeFromNib called several times for Sprite:0x")).size(), 1);

    // Objects made after the first died, possibly at its address, start afresh.
    view.reset();
    EXPECT_EQ(log.filter(QStringLiteral("Unregistering awakeFromNib counter")).size(), 1);
    // Each sprite dies before the next is made, so the allocator is likely to hand out the same
    // address again. A count that was kept by address and outlived its object would report a
    // second waking here.
    for (int i = 0; i < 20; ++i) {
        auto next = std::make_shared<Sprite>();
        ZVAwakeFromNibDebug::trackAwakeFromNibForObject(*next);
    }
    EXPECT_EQ(log.filter(QStringLiteral("awakeFromNib called several times")).size(), 1);
    zvSetLoggingLevel(ZVLogLevelWarn);
}

TEST_F(DiagnosticsTest, ReachabilityRules)
{
    const auto R = ZVReachabilityFlagReachable, c = ZVReachabilityFlagConnectionRequired,
               C = ZVReachabilityFlagConnectionOnTraffic, D = ZVReachabilityFlagConnectionOnDemand,
               i = ZVReachabilityFlagInterventionRequired, d = ZVReachabilityFlagIsDirect;
    // Network status is 1 when R is set and, if c is set too, C or D is there without i: R | c
    // gives 0, R | c | C gives 1, and adding i makes it 0 again. The local status asks only for R
    // and d together, so R | c | d gives 0 and 1.
    const struct {
        ZVReachabilityFlags flags;
        int network;
        int linkLocal;
    } cases[] = {
        {0, 0, 0}, {R, 1, 0}, {R | d, 1, 1}, {d, 0, 0}, {R | c, 0, 0}, {R | c | C, 1, 0},
        {R | c | D, 1, 0}, {R | c | C | i, 0, 0}, {c | C, 0, 0}, {R | c | d, 0, 1},
    };
    auto monitor = ZVReachability::reachabilityForInternetConnection();
    ASSERT_TRUE(monitor);
    for (const auto& k : cases) {
        EXPECT_EQ(monitor->networkStatusForFlags(k.flags), k.network) << k.flags;
        EXPECT_EQ(monitor->localWiFiStatusForFlags(k.flags), k.linkLocal) << k.flags;
    }

    zvSetLoggingLevel(ZVLogLevelDebug);
    log.clear();
    PrintReachabilityFlags(R | C | ZVReachabilityFlagIsLocalAddress | d, "networkStatusForFlags");
    ASSERT_EQ(log.size(), 1);
    // Flags that are set show as a letter in a fixed place, the others as a dash: of the eight
    // places, R, C, l and d are filled.
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("| Reachability Flag Status: R --C--ld networkStatusForFlags"))) << log[0].toStdString();
    zvSetLoggingLevel(ZVLogLevelWarn);
}

TEST_F(DiagnosticsTest, ReachabilityOfThisHost)
{
    // The loopback address by number, so that the result does not depend on the
    // machine's hosts file or resolver.
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    // The address field is in network byte order, hence htonl. The cast to sockaddr below is the
    // usual one of the socket interface, where the family tells which structure follows.
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const auto& monitor : {ZVReachability::reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&loopback)),
                                ZVReachability::reachabilityWithHostName(QStringLiteral("127.0.0.1"))}) {
        ASSERT_TRUE(monitor);
        ZVReachabilityFlags flags = 0;
        ASSERT_TRUE(monitor->getFlags(&flags));
        // Compared whole, so a flag too many fails as well. With R set and no connection required,
        // the rules of the test above give status 1.
        EXPECT_EQ(flags, ZVReachabilityFlagReachable | ZVReachabilityFlagIsLocalAddress | ZVReachabilityFlagIsDirect);
        EXPECT_EQ(monitor->currentReachabilityStatus(), 1);
        EXPECT_FALSE(monitor->connectionRequired());
        EXPECT_TRUE(monitor->startNotifier());
        monitor->stopNotifier();
    }

    // A change of the flags is announced with the monitor as sender.
    auto monitor = ZVReachability::reachabilityWithHostName(QStringLiteral("127.0.0.1"));
    QList<std::shared_ptr<platform::Object>> senders;
    auto token = ZVNotificationCenter::defaultCenter().addObserverForName(
        kNetworkReachabilityChangedNotification, nullptr, nullptr, QStringLiteral("test"),
        [&](const platform::Notification& n) { senders << n.object(); });
    zvSetLoggingLevel(ZVLogLevelInfo);
    monitor->flagsChanged(ZVReachabilityFlagReachable);
    zvSetLoggingLevel(ZVLogLevelWarn);
    // The observer refers to the local list, so it must be removed before the list goes. The
    // notification has to arrive during flagsChanged: no event loop runs in between.
    ZVNotificationCenter::defaultCenter().removeObserver(token.get());
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders[0], monitor);
    EXPECT_EQ(log.filter(QStringLiteral("Reachability changed to 1")).size(), 1);

    sockaddr_un unixAddress{};
    unixAddress.sun_family = AF_UNIX;
    // An address family other than the internet ones tried above, a null address and a host name
    // of blanks give no monitor, so callers must check the result before using it.
    EXPECT_FALSE(ZVReachability::reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&unixAddress)));
    EXPECT_FALSE(ZVReachability::reachabilityWithAddress(nullptr));
    EXPECT_FALSE(ZVReachability::reachabilityWithHostName(QStringLiteral("  ")));
}

TEST_F(DiagnosticsTest, OperationQueueRunsOperationsOnWorkers)
{
    auto queue = std::make_shared<ZVOperationQueue>();
    queue->setMaxConcurrentOperationCount(2);
    std::atomic<int> running{0}, peak{0}, sum{0};
    const ZVInvocationOperation::Selector add = [&](platform::Object&, const Value& v) {
        const int now = ++running;
        // Raises peak to now unless another worker has already put it higher. A failed exchange
        // loads the current value into seen and the loop compares again: with now at 2 and seen at
        // 1 it tries to store 2, and stops once seen is 2 or more.
        for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
        // Keeps the operation running long enough for others to start beside it; without the
        // pause, a queue that ignored its limit might never be caught.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sum += v.toInt();
        --running;
    };
    auto target = std::make_shared<Sprite>();
    QList<std::shared_ptr<ZVInvocationOperation>> ops;
    for (int k = 1; k <= 10; ++k)
        ops << std::make_shared<ZVInvocationOperation>(target, add, Value(k));
    // This is the operation with the value 10, cancelled before it is queued. 1 to 10 add up to
    // 55, so 45 remain.
    ops[9]->cancel();
    for (const auto& op : ops)
        queue->addOperation(op);
    // The operations write to local variables of this test, so none may still be running when it
    // returns.
    queue->waitUntilAllOperationsAreFinished();

    EXPECT_EQ(sum, 45) << "the cancelled operation never ran";
    // At most 2, not exactly 2: whether two operations ever overlap is up to the scheduler.
    EXPECT_LE(peak, 2);
    EXPECT_TRUE(queue->operations().isEmpty());
    for (const auto& op : ops)
        EXPECT_TRUE(op->isFinished() && !op->isExecuting());
}

TEST_F(DiagnosticsTest, ResumedTimerFiresAtOnceThenKeepsItsInterval)
{
    QTimer timer;
    timer.setInterval(300);
    QList<qint64> fired;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        fired << clock.elapsed();
        if (fired.size() == 2)
            loop.quit();
    });
    timer.start();
    RVTimerExtensions::pause(timer);
    EXPECT_FALSE(timer.isActive());
    clock.start();
    RVTimerExtensions::resume(timer);
    RVTimerExtensions::resume(timer);   // twice before it fires: still one immediate firing
    // Ends the loop after three seconds if the timer does not fire twice, so that the test fails
    // at the size check and does not hang.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_EQ(fired.size(), 2);
    // Half the interval of 300 ms: a first firing below that cannot be the ordinary timeout.
    EXPECT_LT(fired[0], 150);
    // Qt's default coarse timers may fire up to 5% early, 285 ms here; 250 leaves some room and
    // still rules out a second immediate firing.
    EXPECT_GE(fired[1] - fired[0], 250);
    // The immediate firing must leave no shortened interval behind.
    EXPECT_EQ(timer.interval(), 300);
}

}  // namespace
