#pragma once

// The registry of weak back-references. A caller that stores a link it does not own
// registers it as (referrer, object, key): the referrer holds the object under the
// key-value-coding key. When the object dies, every live referrer whose value for the
// key still names it gets nil for the key through key-value coding (its setter runs and
// its observers are told); when the referrer dies, its registrations are forgotten.
//
// Every operation holds one recursive lock on the registry, key-value-coding reads and
// writes included: a referrer's setter runs with the registry locked, on the thread that
// destroyed the object, and must not wait for another thread that uses the registry.

#include <ZVFoundation/Services/ZVDeathTracker.h>

#include <Platform/Core/Object.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class ZVReferrerCenter final : public ZVDeathTracker {
public:
    // The shared registry, made at first use and kept for the life of the process.
    static ZVReferrerCenter& defaultCenter();

    // Records that `referrer` holds `object` under `key`, retaining neither, and attaches
    // the registry's death sentinel to both. The referrer must be owned by a shared_ptr
    // (std::logic_error otherwise); the object may still be in its constructor. A nil
    // referrer or object is ignored with a DEBUG line. The same triple registered twice
    // is recorded twice.
    void addReferrer(platform::Object* referrer, platform::Object* object, const QString& key);
    // Sets to nil the referrer's keys that still name the object, and forgets them.
    void removeReferrer(const platform::Object* referrer, const platform::Object* object);
    // Forgets every record of the referrer, changing nothing.
    void removeReferrer(const platform::Object* referrer);
    // Sets to nil every referrer's key that still names the object, and forgets the
    // object. An object may call it for itself while it is being destroyed.
    void removeAllReferrersToObject(const platform::Object* object);

    // The death sentinel's message: the dead object's records as a referrer are
    // forgotten, then its referrers are cleared.
    void objectDied(platform::ObjectIdentity deadObject) override;

    // A copy of the object's referrers: each referrer's identity with its keys, one
    // entry per record. Empty when the object has none.
    QHash<platform::ObjectIdentity, QStringList> referencesToObject(const platform::Object* object) const;

    // A text dump of every record, for debugging.
    QString description() const;

private:
    ZVReferrerCenter() = default;

    struct Record {
        std::weak_ptr<platform::Object> referrer;
        QString referrerClass;
        QString key;
    };
    struct Referenced {
        QString className;
        // Keyed by the referrer's identity. Identities stay unique while they are keys:
        // the death sentinel removes them before the dead object's memory can be reused.
        std::unordered_map<platform::ObjectIdentity, std::vector<Record>> referrers;
    };
    using KeepAlive = std::vector<std::shared_ptr<platform::Object>>;

    // `objectIsGone`: the object is dead or dying, so its weak links already read nil.
    void clearReferrer(platform::ObjectIdentity referrer, platform::ObjectIdentity object, bool objectIsGone, KeepAlive& keepAlive);
    void forgetReferrer(platform::ObjectIdentity referrer);
    void forgetObject(platform::ObjectIdentity object, bool objectIsGone, KeepAlive& keepAlive);

    mutable std::recursive_mutex m_lock;
    std::unordered_map<platform::ObjectIdentity, Referenced> m_referrerDict;
};
