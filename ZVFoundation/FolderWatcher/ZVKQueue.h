#pragma once

// Watches files and folders for changes (inotify) on a thread of its own and announces
// each change as a notification of the watcher, with {"path": the watched path} as user
// info, on the process's notification centre, posted from the watcher thread: observers
// that touch the interface move their work to the main thread themselves.
//
// The kinds of change keep their event-queue numbers (the flag sets of addPathToQueue);
// docs/folder-watcher.md has the table of inotify events behind each kind. The changes
// of one read of the kernel's queue are gathered per watched path and posted in the
// order of the kinds (rename first).
//
// A path added twice is listed twice (one inotify watch serves both entries); removing
// it once leaves it watched. Destroying the watcher wakes its thread at once (an
// eventfd) and never waits for it: a post running on the thread finishes by itself, and
// the thread then closes the queue.
//
// Safe to use from any thread.

#include <Platform/Core/Object.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <thread>

inline const QString ZVFileWatcherRenameNotification = QStringLiteral("ZVFileWatcherRenameNotification");
inline const QString ZVFileWatcherWriteNotification = QStringLiteral("ZVFileWatcherWriteNotification");
inline const QString ZVFileWatcherDeleteNotification = QStringLiteral("ZVFileWatcherDeleteNotification");
inline const QString ZVFileWatcherAttributeChangeNotification = QStringLiteral("ZVFileWatcherAttributeChangeNotification");
inline const QString ZVFileWatcherSizeIncreaseNotification = QStringLiteral("ZVFileWatcherSizeIncreaseNotification");
inline const QString ZVFileWatcherLinkCountChangeNotification = QStringLiteral("ZVFileWatcherLinkCountChangeNotification");
inline const QString ZVFileWatcherAccessRevocationNotification = QStringLiteral("ZVFileWatcherAccessRevocationNotification");

class ZVKQueue;

// Told of every change, on the main thread (posted, not waited for).
class ZVKQueueDelegate {
public:
    virtual ~ZVKQueueDelegate() = default;
    virtual void watcherReceivedNotification(ZVKQueue& watcher, const QString& notification, const QString& path) = 0;
};

class ZVKQueue : public platform::Object {
public:
    // The kinds of change (the event queue's vnode numbers).
    enum Flag : std::uint32_t {
        Delete = 0x01,
        Write = 0x02,
        SizeIncrease = 0x04,
        AttributeChange = 0x08,
        LinkCountChange = 0x10,
        Rename = 0x20,
        AccessRevocation = 0x40,
    };
    // What addPath watches: delete, write, attribute change and rename.
    static constexpr std::uint32_t DefaultFlags = Delete | Write | AttributeChange | Rename;

    // Null when the kernel's queue (or the thread's wake-up descriptor) cannot be made.
    static std::shared_ptr<ZVKQueue> create();
    // One watcher for the process, made at first use.
    static std::shared_ptr<ZVKQueue> sharedFileWatcher();

    ZVKQueue(const ZVKQueue&) = delete;
    ZVKQueue& operator=(const ZVKQueue&) = delete;
    ~ZVKQueue() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    int queueFD() const;

    // A path that cannot be watched (missing, unreadable) is left out without a trace.
    void addPath(const QString& path) { addPathToQueue(path, DefaultFlags); }
    void addPathToQueue(const QString& path) { addPathToQueue(path, DefaultFlags); }
    void addPathToQueue(const QString& path, std::uint32_t flags);
    // The first entry of the path; nothing when it is not listed.
    void removePath(const QString& path) { removePathFromQueue(path); }
    void removePathFromQueue(const QString& path);
    void removeAllPathsFromQueue();
    QStringList watchedPaths() const;

    // The delegate's message (on the main thread), then, unless a delegate is set and
    // alwaysNotify is off, the notification on this thread.
    void postNotification(const QString& name, const QString& path);

    ZVKQueueDelegate* delegate() const;
    // Not retained: a delegate clears itself before it goes.
    void setDelegate(ZVKQueueDelegate* delegate);
    bool alwaysNotify() const;
    void setAlwaysNotify(bool flag);

    QString description() const;

    // What the watcher thread shares with the watcher (the descriptors, the lists).
    struct Core;

private:
    ZVKQueue() = default;

    std::shared_ptr<Core> m_core;
};
