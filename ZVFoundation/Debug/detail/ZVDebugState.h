#pragma once

// The process-wide state of the debugging aids (ZVDebug.h): the spied-object list, the
// tracked-class table, the dump filter and the debug descriptions and creation stacks of
// objects, all behind one recursive lock that exists from the start.
//
// Lock order: an object's own lock (taken by its death-callback operations) may be held
// when this lock is taken, never the other way round. So nothing adds or removes a
// death callback while holding this lock.

#include <ZVFoundation/Debug/ZVDebug.h>

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class ZVDebugObjectKeyPathFilter;

struct ZVDebugState {
    // An entry of the spied-object list: a tracked object (not owned) or a mark.
    struct Entry {
        platform::ObjectIdentity identity = 0;           // 0 for a mark
        std::weak_ptr<const platform::Object> object;
        platform::Value mark;
    };
    struct Associated {
        QString description;   // null when none
        QStringList stack;
    };

    static ZVDebugState& shared();

    std::recursive_mutex lock;
    std::vector<Entry> spied;
    std::vector<const platform::ClassInfo*> trackedClasses;   // cleared slots are null
    std::shared_ptr<const ZVDebugObjectKeyPathFilter> filter;
    QHash<platform::ObjectIdentity, Associated> associated;

    // Makes sure the object's associated values are dropped at its death. Call without
    // holding the lock.
    void watchAssociated(platform::Object& object);

    // Runs `work` under the lock with automatic tracking switched off, and restores the
    // previous answer afterwards.
    template <class F>
    void withTrackingOff(F&& work);

    // Writes the text to standard output in UTF-8.
    static void print(const QString& text);
};

template <class F>
void ZVDebugState::withTrackingOff(F&& work)
{
    std::lock_guard guard(lock);
    const bool previous = ZVDebugEnable(false);
    work();
    ZVDebugEnable(previous);
}
