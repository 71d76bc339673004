/*
 * Watches paths with inotify and reports changes as named notifications. A detached thread waits
 * in poll, turns the kernel's events into flags for each listed path, and hands each resulting
 * notification to postNotification, which chooses the delegate, the notification center or both.
 * The descriptors, the path list and the delegate live in a Core shared by the watcher and its
 * thread, with a mutex over the list and the delegate settings. The thread refers to the watcher
 * only weakly between notifications, so dropping the last outside reference ends the watching.
 */
#include <ZVFoundation/FolderWatcher/ZVKQueue.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/MainThread.h>
#include <Platform/Core/NotificationCenter.h>

#include <QFile>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Changes to the entries of a watched directory; they count as a Write to the directory.
constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// Several flags can share one kernel event: Write and SizeIncrease both ask for IN_MODIFY, and the
// two attribute flags both ask for IN_ATTRIB. The kernel therefore may report more than an entry
// wants, and gather sorts that out.
std::uint32_t inotifyMaskForFlags(std::uint32_t flags)
{
    std::uint32_t mask = 0;
    if (flags & ZVKQueue::Rename)
        mask |= IN_MOVE_SELF;
    if (flags & ZVKQueue::Write)
        mask |= kEntryEvents | IN_MODIFY;
    if (flags & ZVKQueue::Delete)
        mask |= IN_DELETE_SELF;
    if (flags & (ZVKQueue::AttributeChange | ZVKQueue::LinkCountChange))
        mask |= IN_ATTRIB;
    if (flags & ZVKQueue::SizeIncrease)
        mask |= IN_MODIFY;
    // IN_UNMOUNT comes with every watch.
    return mask;
}

// In the order they are posted for one change.
struct Kind {
    ZVKQueue::Flag flag;
    const QString* name;
};
const Kind kKinds[] = {
    {ZVKQueue::Rename, &ZVFileWatcherRenameNotification},
    {ZVKQueue::Write, &ZVFileWatcherWriteNotification},
    {ZVKQueue::Delete, &ZVFileWatcherDeleteNotification},
    {ZVKQueue::AttributeChange, &ZVFileWatcherAttributeChangeNotification},
    {ZVKQueue::SizeIncrease, &ZVFileWatcherSizeIncreaseNotification},
    {ZVKQueue::LinkCountChange, &ZVFileWatcherLinkCountChangeNotification},
    {ZVKQueue::AccessRevocation, &ZVFileWatcherAccessRevocationNotification},
};

bool statPath(const QString& path, qint64& size, qint64& links)
{
    struct stat st {};
    // stat follows symbolic links, as inotify_add_watch does here, so the figures belong to the
    // file that is watched.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    size = qint64(st.st_size);
    links = qint64(st.st_nlink);
    return true;
}

}  // namespace

// Owned jointly by the watcher and the running thread, so the descriptors stay open until both
// have let go, whichever finishes last.
struct ZVKQueue::Core {
    struct Entry {
        QString path;
        // The kernel's watch number, shared by entries for the same file; -1 once the kernel has
        // dropped the watch.
        int wd;
        std::uint32_t flags;
        // Size and link count as last seen, the baseline against which growth and link changes are
        // judged.
        qint64 size;
        qint64 links;
    };
    struct Change {
        QString path;
        std::uint32_t flags;
    };

    int queue = -1;
    int wake = -1;
    std::atomic<bool> keepThreadRunning{true};
    mutable std::mutex lock;
    std::vector<Entry> entries;
    // Weak, because the watcher owns this Core: a strong pointer would form a cycle and the
    // watcher would never be destroyed.
    std::weak_ptr<ZVKQueue> owner;
    ZVKQueueDelegate* delegate = nullptr;
    bool alwaysNotify = false;

    ~Core()
    {
        if (queue >= 0 && ::close(queue) != 0)
            ZV_ERROR(QStringLiteral("release: Couldn't close main kqueue (%1)").arg(errno));
        if (wake >= 0)
            ::close(wake);
    }

    // The kinds one event means for each listed path of its watch, added to `changes`
    // (one record a path, in the order first met).
    void gather(const inotify_event& event, std::vector<Change>& changes)
    {
        std::lock_guard guard(lock);
        if (event.mask & IN_IGNORED) {
            // The kernel dropped the watch (the file went); its number may come back for
            // another path.
            for (Entry& entry : entries)
                if (entry.wd == event.wd)
                    entry.wd = -1;
            return;
        }
        for (Entry& entry : entries) {
            if (entry.wd != event.wd)
                continue;
            std::uint32_t kinds = 0;
            if (event.mask & IN_MOVE_SELF)
                kinds |= Rename;
            if (event.mask & (kEntryEvents | IN_MODIFY))
                kinds |= Write;
            if (event.mask & IN_DELETE_SELF)
                kinds |= Delete;
            if (event.mask & IN_ATTRIB)
                kinds |= AttributeChange;
            if (event.mask & IN_UNMOUNT)
                kinds |= AccessRevocation;
            // The kernel says that something changed but not how, so the file is measured again.
            // If stat fails, the old baseline stays and neither of the two derived kinds is
            // reported.
            if (event.mask & (IN_MODIFY | IN_ATTRIB)) {
                qint64 size = 0, links = 0;
                if (statPath(entry.path, size, links)) {
                    // A non-zero len means that the event names an entry inside a watched
                    // directory, which says nothing about the directory's own size or links. For a
                    // file, going from 100 to 150 bytes gives SizeIncrease, while shrinking from
                    // 150 to 100 only lowers the baseline.
                    if ((event.mask & IN_MODIFY) && event.len == 0 && size > entry.size)
                        kinds |= SizeIncrease;
                    if ((event.mask & IN_ATTRIB) && event.len == 0 && links != entry.links)
                        kinds |= LinkCountChange;
                    entry.size = size;
                    entry.links = links;
                }
            }
            // The watch carries the combined mask of all entries added for the file, so each entry
            // keeps only the kinds it asked for. The baseline was updated before this, even if
            // nothing remains to report.
            kinds &= entry.flags;
            if (!kinds)
                continue;
            auto at = std::find_if(changes.begin(), changes.end(), [&](const Change& c) { return c.path == entry.path; });
            if (at == changes.end())
                changes.push_back({entry.path, kinds});
            else
                at->flags |= kinds;
        }
    }

    static void run(std::shared_ptr<Core> core)
    {
        // Aligned because the bytes are read in place as inotify_event structures.
        alignas(inotify_event) char buffer[16 * 1024];
        while (core->keepThreadRunning.load()) {
            // The timeout of -1 blocks without limit; the second descriptor is what lets the
            // destructor end the wait when no file changes.
            pollfd fds[2] = {{core->queue, POLLIN, 0}, {core->wake, POLLIN, 0}};
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                ZV_ERROR(QStringLiteral("watcher thread: poll failed (%1)").arg(errno));
                break;
            }
            if (!core->keepThreadRunning.load() || (fds[1].revents & POLLIN))
                break;
            if (!(fds[0].revents & POLLIN))
                continue;
            const ssize_t length = ::read(core->queue, buffer, sizeof buffer);
            // The queue is non-blocking, so a read that finds nothing returns -1 and the loop goes
            // back to poll.
            if (length <= 0)
                continue;
            // Events from one read are merged by path. If a file grows from 100 to 150 bytes and
            // two IN_MODIFY events arrive, the first yields Write and SizeIncrease and the second
            // only Write, yet each notification is posted once.
            std::vector<Change> changes;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                core->gather(*event, changes);
                // Events vary in length: the name, with its padding, follows the fixed part and is
                // counted in len.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
            for (const Change& change : changes) {
                for (const Kind& kind : kKinds) {
                    if (!(change.flags & kind.flag))
                        continue;
                    if (!core->keepThreadRunning.load())
                        return;
                    // The watcher may be going: then nobody is left to tell.
                    std::shared_ptr<ZVKQueue> watcher = core->owner.lock();
                    if (!watcher)
                        return;
                    // An exception that left this detached thread would terminate the process, so
                    // it is logged and the next notification goes on.
                    try {
                        watcher->postNotification(*kind.name, change.path);
                    } catch (const std::exception& exception) {
                        ZV_ERROR(QStringLiteral("watcher thread: %1").arg(QString::fromUtf8(exception.what())));
                    }
                }
            }
        }
    }
};

std::shared_ptr<ZVKQueue> ZVKQueue::create()
{
    auto core = std::make_shared<Core>();
    core->queue = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    core->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Returns null when either descriptor is missing; the Core's destructor closes the one that
    // was opened.
    if (core->queue < 0 || core->wake < 0)
        return nullptr;
    std::shared_ptr<ZVKQueue> watcher(new ZVKQueue());
    // The owner and m_core must be set before the thread starts, since the thread reads the owner
    // without the lock and postNotification uses m_core.
    core->owner = watcher;
    watcher->m_core = core;
    std::thread(&Core::run, core).detach();
    return watcher;
}

std::shared_ptr<ZVKQueue> ZVKQueue::sharedFileWatcher()
{
    static std::mutex lock;
    static std::shared_ptr<ZVKQueue> shared;
    std::lock_guard guard(lock);
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!shared)
        shared = create();
    return shared;
}

ZVKQueue::~ZVKQueue()
{
    if (!m_core)
        return;
    {
        std::lock_guard guard(m_core->lock);
        m_core->delegate = nullptr;
        for (const Core::Entry& entry : m_core->entries)
            if (entry.wd >= 0)
                ::inotify_rm_watch(m_core->queue, entry.wd);
        m_core->entries.clear();
    }
    // The thread wakes at once and lets go of the queue, which closes with the last
    // reference; no waiting here (this may even run on that thread).
    m_core->keepThreadRunning.store(false);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_core->wake, &one, sizeof one);
}

const platform::ClassInfo& ZVKQueue::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVKQueue, platform::Object>("ZVKQueue").build();
    return info;
}

int ZVKQueue::queueFD() const
{
    return m_core->queue;
}

void ZVKQueue::addPathToQueue(const QString& path, std::uint32_t flags)
{
    // IN_MASK_ADD widens an existing watch on the same file instead of replacing its mask, so an
    // earlier entry keeps receiving its events. The kernel then returns the same watch number for
    // both.
    const int wd = ::inotify_add_watch(m_core->queue, QFile::encodeName(path).constData(),
                                       inotifyMaskForFlags(flags) | IN_MASK_ADD);
    if (wd < 0)
        return;
    qint64 size = 0, links = 0;
    statPath(path, size, links);
    std::lock_guard guard(m_core->lock);
    m_core->entries.push_back({path, wd, flags, size, links});
}

void ZVKQueue::removePathFromQueue(const QString& path)
{
    std::lock_guard guard(m_core->lock);
    auto& entries = m_core->entries;
    // Only the first match goes, so a path that was added twice has to be removed twice.
    auto at = std::find_if(entries.begin(), entries.end(), [&](const Core::Entry& e) { return e.path == path; });
    if (at == entries.end())
        return;
    const int wd = at->wd;
    entries.erase(at);
    // One kernel watch serves every entry of the same file.
    const bool stillUsed = std::any_of(entries.begin(), entries.end(), [&](const Core::Entry& e) { return e.wd == wd; });
    // A number of -1 has no kernel watch left to remove.
    if (wd >= 0 && !stillUsed && ::inotify_rm_watch(m_core->queue, wd) != 0)
        ZV_ERROR(QStringLiteral("removePathFromQueue: Couldn't close file descriptor (%1)").arg(errno));
}

void ZVKQueue::removeAllPathsFromQueue()
{
    std::lock_guard guard(m_core->lock);
    std::vector<int> removed;
    for (const Core::Entry& entry : m_core->entries) {
        // Entries for one file share a number, and a second removal of the same number would fail.
        if (entry.wd < 0 || std::find(removed.begin(), removed.end(), entry.wd) != removed.end())
            continue;
        removed.push_back(entry.wd);
        ::inotify_rm_watch(m_core->queue, entry.wd);
    }
    m_core->entries.clear();
}

QStringList ZVKQueue::watchedPaths() const
{
    std::lock_guard guard(m_core->lock);
    QStringList paths;
    for (const Core::Entry& entry : m_core->entries)
        paths.append(entry.path);
    return paths;
}

void ZVKQueue::postNotification(const QString& name, const QString& path)
{
    bool hasDelegate = false;
    bool always = false;
    {
        std::lock_guard guard(m_core->lock);
        hasDelegate = m_core->delegate != nullptr;
        always = m_core->alwaysNotify;
    }
    // With a delegate the notification center is skipped unless alwaysNotify is set; without one
    // it is always used, on the calling thread.
    if (hasDelegate) {
        std::weak_ptr<Core> weakCore = m_core;
        platform::performOnMainThread([weakCore, name, path] {
            // The queued call holds only weak references, so it does not prolong the watcher's
            // life. The delegate is read again at this point because it may have been changed or
            // cleared since the call was queued.
            std::shared_ptr<Core> core = weakCore.lock();
            std::shared_ptr<ZVKQueue> watcher = core ? core->owner.lock() : nullptr;
            if (!watcher)
                return;
            ZVKQueueDelegate* delegate = watcher->delegate();
            if (delegate)
                delegate->watcherReceivedNotification(*watcher, name, path);
        }, false);
        if (!always)
            return;
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(
        name, shared_from_this(), platform::ValueMap{{QStringLiteral("path"), platform::Value(path)}});
}

ZVKQueueDelegate* ZVKQueue::delegate() const
{
    std::lock_guard guard(m_core->lock);
    return m_core->delegate;
}

void ZVKQueue::setDelegate(ZVKQueueDelegate* delegate)
{
    std::lock_guard guard(m_core->lock);
    m_core->delegate = delegate;
}

bool ZVKQueue::alwaysNotify() const
{
    std::lock_guard guard(m_core->lock);
    return m_core->alwaysNotify;
}

void ZVKQueue::setAlwaysNotify(bool flag)
{
    std::lock_guard guard(m_core->lock);
    m_core->alwaysNotify = flag;
}

QString ZVKQueue::description() const
{
    // Each getter takes the non-recursive lock itself, so this must not be called with the lock
    // held.
    return QStringLiteral("%1 { watchedPaths = (%2), alwaysNotify = %3 }")
        .arg(className(), watchedPaths().join(QStringLiteral(", ")), alwaysNotify() ? QStringLiteral("YES") : QStringLiteral("NO"));
}
