/*
 * Remembers the identity of each object that arrives and logs an error when the same identity
 * arrives again before that object's death. The first arrival puts it in a mutex-guarded set and
 * attaches a tracker through ZVDeallocCallback; the tracker's call at death leads to objectDied,
 * which takes the identity out again.
 */
#include <ZVFoundation/Debug/ZVAwakeFromNibDebug.h>

#include <ZVFoundation/Services/ZVDeallocCallback.h>
#include <ZVFoundation/Services/ZVDeathTracker.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <QSet>

#include <mutex>

namespace {

// The association of the death sentinel: one per object.
const char awakeFromNibTracker = 0;

// The sentinel's tracker: the class's own objectDied.
struct AwakeFromNibTracker final : ZVDeathTracker {
    void objectDied(platform::ObjectIdentity deadObject) override { ZVAwakeFromNibDebug::objectDied(deadObject); }
};

AwakeFromNibTracker& tracker()
{
    static AwakeFromNibTracker shared;
    return shared;
}

struct WokenObjects {
    std::mutex lock;   // objects die on worker threads too
    QSet<platform::ObjectIdentity> set;
};

WokenObjects& woken()
{
    static WokenObjects objects;
    return objects;
}

QString address(platform::ObjectIdentity identity)
{
    return QStringLiteral("0x") + QString::number(identity, 16);
}

}  // namespace

void ZVAwakeFromNibDebug::trackAwakeFromNibForObject(platform::Object& object)
{
    const platform::ObjectIdentity key = keyForObject(object);
    {
        std::lock_guard guard(woken().lock);
        if (woken().set.contains(key)) {
            ZV_ERROR(QStringLiteral("awakeFromNib called several times for %1:%2").arg(object.className(), address(key)));
            return;
        }
        woken().set.insert(key);
    }
    ZV_INFO(QStringLiteral("Registering awakeFromNib counter %1:%2").arg(address(key), object.className()));
    // Attached after the lock is released: objectDied takes the same std::mutex, which is not
    // recursive, so a death reported on this thread inside the block would deadlock.
    ZVDeallocCallback::setTracker(&tracker(), object, &awakeFromNibTracker);
}

platform::ObjectIdentity ZVAwakeFromNibDebug::keyForObject(const platform::Object& object)
{
    return object.identity();
}

void ZVAwakeFromNibDebug::objectDied(platform::ObjectIdentity object)
{
    ZV_INFO(QStringLiteral("Unregistering awakeFromNib counter for %1").arg(address(object)));
    std::lock_guard guard(woken().lock);
    // Without this removal a later object that gets the same identity would be reported as woken
    // twice.
    woken().set.remove(object);
}
