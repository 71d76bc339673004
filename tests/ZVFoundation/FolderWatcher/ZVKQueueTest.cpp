// The folder watcher on real inotify: what a change of a watched folder or file posts,
// in which order, the lists of watched paths, and a destruction that never waits for
// the watcher thread.

#include <ZVFoundation/FolderWatcher/ZVKQueue.h>

#include <Platform/Core/NotificationCenter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Name and path are copied out of the notification, so a test can look at them after the callback
// has returned.
struct Received {
    QString name;
    QString path;
};

// Collects the notifications of one watcher, on whatever thread posts them.
class Recorder {
public:
    explicit Recorder(const std::shared_ptr<ZVKQueue>& watcher)
    {
        // An empty name takes notifications of every name, and the watcher as sender keeps out
        // those of other watchers. The callback holds this, so the recorder must stay alive and in
        // place until its destructor removes the observer.
        m_token = platform::NotificationCenter::defaultCenter().addObserverForName(
            QString(), watcher.get(), nullptr, [this](const platform::Notification& n) {
                {
                    // The inner block frees the lock before notify_all, so a woken waiter can take
                    // it at once.
                    std::lock_guard guard(m_lock);
                    m_received.push_back({n.name(), n.userInfo().value(QStringLiteral("path")).toString()});
                }
                m_changed.notify_all();
            });
    }
    ~Recorder() { platform::NotificationCenter::defaultCenter().removeObserver(m_token.get()); }

    // Waits until a notification of that name came (for that path), or 5 s passed.
    bool waitFor(const QString& name, const QString& path)
    {
        std::unique_lock guard(m_lock);
        // The condition is tested before the first wait, so a notification that came before this
        // call counts too. A timeout returns the condition's last value, normally false.
        return m_changed.wait_for(guard, 5s, [&] {
            return std::any_of(m_received.begin(), m_received.end(),
                               [&](const Received& r) { return r.name == name && r.path == path; });
        });
    }
    std::vector<Received> received()
    {
        // Returns a copy made under the lock, since the posting thread may still be appending.
        std::lock_guard guard(m_lock);
        return m_received;
    }

private:
    std::shared_ptr<platform::Object> m_token;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Received> m_received;
};

bool writeFile(const QString& path, const QByteArray& data, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    // A short write counts as failure. The file is closed when the function returns, so buffered
    // data has been handed to the system before the caller goes on to wait.
    return file.open(mode) && file.write(data) == data.size();
}

}  // namespace

TEST(ZVKQueue, WritingIntoAWatchedFolderPostsTheWriteNotification)
{
    QTemporaryDir dir;
    auto watcher = ZVKQueue::create();
    ASSERT_TRUE(watcher);
    // Listens before the path is added, so that no early notification is missed.
    Recorder recorder(watcher);
    watcher->addPath(dir.path());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("page.txt")), "ink"));
    EXPECT_TRUE(recorder.waitFor(ZVFileWatcherWriteNotification, dir.path()));
    // The path posted is that of the watched folder, not of page.txt inside it.
    for (const Received& r : recorder.received())
        EXPECT_EQ(r.path, dir.path());
}

TEST(ZVKQueue, RenamingAWatchedFolderPostsRenameBeforeAnyOther)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Comics"));
    ASSERT_TRUE(QDir().mkdir(folder));
    auto watcher = ZVKQueue::create();
    ASSERT_TRUE(watcher);
    Recorder recorder(watcher);
    watcher->addPath(folder);
    ASSERT_EQ(::rename(QFile::encodeName(folder).constData(), QFile::encodeName(dir.filePath(QStringLiteral("Old"))).constData()), 0);
    // The notification carries the path as it was added, although the folder is called Old by now.
    ASSERT_TRUE(recorder.waitFor(ZVFileWatcherRenameNotification, folder));
    EXPECT_EQ(recorder.received().front().name, ZVFileWatcherRenameNotification);
}

TEST(ZVKQueue, APathAddedTwiceAndRemovedOnceIsStillWatched)
{
    QTemporaryDir dir;
    auto watcher = ZVKQueue::create();
    ASSERT_TRUE(watcher);
    watcher->addPath(dir.path());
    // The list keeps duplicates: two additions give two entries, and one removal takes away just
    // one of them.
    watcher->addPath(dir.path());
    watcher->addPath(dir.filePath(QStringLiteral("missing")));   // not watched, no trace
    EXPECT_EQ(watcher->watchedPaths(), QStringList({dir.path(), dir.path()}));
    watcher->removePath(dir.path());
    watcher->removePath(QStringLiteral("/not/listed"));
    EXPECT_EQ(watcher->watchedPaths(), QStringList({dir.path()}));
    EXPECT_EQ(watcher->description(),
              QStringLiteral("ZVKQueue { watchedPaths = (%1), alwaysNotify = NO }").arg(dir.path()));

    // Starts to listen only after the removal, so what it receives shows that the watch outlived
    // it.
    Recorder recorder(watcher);
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("a")), "x"));
    EXPECT_TRUE(recorder.waitFor(ZVFileWatcherWriteNotification, dir.path()));

    watcher->removeAllPathsFromQueue();
    EXPECT_TRUE(watcher->watchedPaths().isEmpty());
}

// Each change of a watched file, with every kind asked for, and what it must post.
TEST(ZVKQueue, EachChangeOfAFilePostsItsKinds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(writeFile(file, "1"));
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<QString> expected;   // in posting order
    };
    // The rows share one file and one watcher, so their order matters. The append takes the file
    // from 1 to 5 bytes, hence a size increase after the write. The link row creates the second
    // name l, and the delete row has to remove both names, because inotify reports the deletion of
    // a file itself only when its last link is gone.
    const std::vector<Case> cases = {
        {"append", [&] { writeFile(file, "2345", QIODevice::Append); },
         {ZVFileWatcherWriteNotification, ZVFileWatcherSizeIncreaseNotification}},
        {"chmod", [&] { ::chmod(QFile::encodeName(file).constData(), 0600); }, {ZVFileWatcherAttributeChangeNotification}},
        {"link", [&] { ::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath(QStringLiteral("l"))).constData()); },
         {ZVFileWatcherAttributeChangeNotification, ZVFileWatcherLinkCountChangeNotification}},
        {"delete", [&] { ::unlink(QFile::encodeName(dir.filePath(QStringLiteral("l"))).constData()); ::unlink(QFile::encodeName(file).constData()); },
         {ZVFileWatcherDeleteNotification}},
    };
    auto watcher = ZVKQueue::create();
    ASSERT_TRUE(watcher);
    watcher->addPathToQueue(file, 0x7F);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each row, so that kinds received in earlier rows do not count.
        Recorder recorder(watcher);
        c.change();
        // Waits for the last expected kind, since the ones before it should have been posted by
        // then.
        ASSERT_TRUE(recorder.waitFor(c.expected.back(), file));
        std::this_thread::sleep_for(100ms);   // anything else the change brings
        // Keeps the first occurrence of each kind, as one change may post a kind repeatedly:
        // write, size increase, write becomes write, size increase.
        std::vector<QString> names;
        for (const Received& r : recorder.received())
            if (std::find(names.begin(), names.end(), r.name) == names.end())
                names.push_back(r.name);
        // Every expected kind, in the table's order; deleting may bring attribute changes first.
        std::vector<QString> seen;
        for (const QString& name : names)
            if (std::find(c.expected.begin(), c.expected.end(), name) != c.expected.end())
                seen.push_back(name);
        EXPECT_EQ(seen, c.expected);
        // inotify reports a new mode and a new link count by the same attribute event, so this row
        // is compared strictly: a link count notification here would mean the two were mixed up.
        if (QString::fromLatin1(c.what) == QLatin1String("chmod")) {
            EXPECT_EQ(names, c.expected);   // the link count did not change
        }
    }
}

// Destroys first an idle watcher, then one whose thread is held inside an observer, and allows 200
// ms each time.
TEST(ZVKQueue, DestroyingReturnsAtOnceAlsoWhileANotificationIsPosted)
{
    QTemporaryDir dir;
    {
        auto watcher = ZVKQueue::create();
        ASSERT_TRUE(watcher);
        watcher->addPath(dir.path());
        const auto start = std::chrono::steady_clock::now();
        watcher.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    }

    auto watcher = ZVKQueue::create();
    ASSERT_TRUE(watcher);
    watcher->addPath(dir.path());
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false, release = false;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZVFileWatcherWriteNotification, watcher.get(), nullptr, [&](const platform::Notification&) {
            std::unique_lock guard(lock);
            inside = true;
            changed.notify_all();
            // Waiting gives up the lock, which lets the test thread see inside. The 10 s limit
            // turns a destruction that waits for this callback into a failed time check instead of
            // a hang.
            changed.wait_for(guard, 10s, [&] { return release; });
        });
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("b")), "x"));
    {
        std::unique_lock guard(lock);
        // Makes sure the watcher thread is in the callback before the reset; otherwise the test
        // could destroy an idle watcher again.
        ASSERT_TRUE(changed.wait_for(guard, 5s, [&] { return inside; }));
    }
    const auto start = std::chrono::steady_clock::now();
    watcher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    {
        std::lock_guard guard(lock);
        // Set only after the time was taken, so the callback was still blocked during the reset.
        release = true;
    }
    changed.notify_all();
    platform::NotificationCenter::defaultCenter().removeObserver(token.get());
    // The callback uses lock, changed and release by reference; the pause gives it time to return
    // while they still exist.
    std::this_thread::sleep_for(50ms);   // the thread lets go of the watcher
}
