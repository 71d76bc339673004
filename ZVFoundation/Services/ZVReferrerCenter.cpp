/*
 * Keeps a two-level table, from object to referrer to the keys registered, and uses it to set
 * links to nil when an object dies. addReferrer fills the table and attaches the death tracker to
 * both sides; a death then arrives at objectDied. Clearing goes through forgetObject to
 * clearReferrer, which calls the referrers' setters, while forgetReferrer only drops records.
 * Because those setters may re-enter the registry under the recursive lock, code that runs them
 * works on copies and looks entries up again afterwards.
 */
#include <ZVFoundation/Services/ZVReferrerCenter.h>

#include <ZVFoundation/Services/ZVDeallocCallback.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <QSet>

#include <stdexcept>

namespace {

QString address(platform::ObjectIdentity identity)
{
    return QStringLiteral("0x%1").arg(identity, 0, 16);
}

}  // namespace

ZVReferrerCenter& ZVReferrerCenter::defaultCenter()
{
    // Never destroyed: objects may die, and tell it, while the process ends.
    static ZVReferrerCenter* const center = new ZVReferrerCenter;
    return *center;
}

void ZVReferrerCenter::addReferrer(platform::Object* referrer, platform::Object* object, const QString& key)
{
    if (!referrer || !object) {
        ZV_DEBUG(QStringLiteral("attempted to add %1 referrer toObject: %2 withKey: '%3' - ignoring")
                     .arg(referrer ? QStringLiteral("a") : QStringLiteral("nil"),
                          object ? object->description() : QStringLiteral("(null)"), key));
        return;
    }
    std::weak_ptr<platform::Object> weakReferrer = referrer->weak_from_this();
    // This is also true for a referrer already in its destructor. The check comes before the table
    // is touched, so a throw leaves no half-made entry.
    if (weakReferrer.expired())
        throw std::logic_error("a referrer must be owned by a shared_ptr");

    std::lock_guard guard(m_lock);
    Referenced& referenced = m_referrerDict[object->identity()];
    // An empty map means the entry was just created, since entries are removed when their last
    // referrer goes.
    if (referenced.referrers.empty())
        referenced.className = object->className();
    referenced.referrers[referrer->identity()].push_back({std::move(weakReferrer), referrer->className(), key});
    ZVDeallocCallback::setReferrerTracker(this, *referrer);
    ZVDeallocCallback::setReferrerTracker(this, *object);
}

void ZVReferrerCenter::removeReferrer(const platform::Object* referrer, const platform::Object* object)
{
    if (!referrer || !object)
        return;
    // Declared before the guard so that it is destroyed after it: if this holds the last reference
    // to a referrer, that referrer's destructor runs once this call has released its lock.
    KeepAlive keepAlive;
    std::lock_guard guard(m_lock);
    clearReferrer(referrer->identity(), object->identity(), object->weak_from_this().expired(), keepAlive);
}

void ZVReferrerCenter::removeReferrer(const platform::Object* referrer)
{
    if (!referrer)
        return;
    std::lock_guard guard(m_lock);
    // No setter runs on this path, so there is nothing to keep alive.
    forgetReferrer(referrer->identity());
}

void ZVReferrerCenter::removeAllReferrersToObject(const platform::Object* object)
{
    if (!object)
        return;
    KeepAlive keepAlive;
    std::lock_guard guard(m_lock);
    forgetObject(object->identity(), object->weak_from_this().expired(), keepAlive);
}

void ZVReferrerCenter::objectDied(platform::ObjectIdentity deadObject)
{
    KeepAlive keepAlive;
    std::lock_guard guard(m_lock);
    // Forgetting comes first so that an object registered as its own referrer is dropped from the
    // table and not treated as a holder to clear.
    forgetReferrer(deadObject);
    forgetObject(deadObject, true, keepAlive);
}

QHash<platform::ObjectIdentity, QStringList> ZVReferrerCenter::referencesToObject(const platform::Object* object) const
{
    QHash<platform::ObjectIdentity, QStringList> references;
    if (!object)
        return references;
    std::lock_guard guard(m_lock);
    const auto referenced = m_referrerDict.find(object->identity());
    if (referenced == m_referrerDict.end())
        return references;
    for (const auto& [referrer, records] : referenced->second.referrers) {
        QStringList& keys = references[referrer];
        for (const Record& record : records)
            keys << record.key;
    }
    return references;
}

QString ZVReferrerCenter::description() const
{
    std::lock_guard guard(m_lock);
    QString text;
    text.reserve(100);
    text += address(reinterpret_cast<platform::ObjectIdentity>(this)) + u'\n';
    // Names come from the records, so no object is touched and dead ones can still be printed. The
    // maps are unordered, so the order of the lines may vary.
    for (const auto& [object, referenced] : m_referrerDict) {
        text += QStringLiteral(" %1:%2:\n").arg(referenced.className, address(object));
        for (const auto& [referrer, records] : referenced.referrers) {
            for (const Record& record : records)
                text += QStringLiteral("    <%1:%2>.%3\n").arg(record.referrerClass, address(referrer), record.key);
        }
    }
    return text;
}

void ZVReferrerCenter::clearReferrer(platform::ObjectIdentity referrer, platform::ObjectIdentity object, bool objectIsGone,
                                     KeepAlive& keepAlive)
{
    auto referenced = m_referrerDict.find(object);
    if (referenced == m_referrerDict.end())
        return;
    auto entry = referenced->second.referrers.find(referrer);
    if (entry == referenced->second.referrers.end())
        return;
    // A copy: the setters below may call back into the registry.
    const std::vector<Record> records = entry->second;
    // A key recorded twice must be set to nil once; without this set, a dead object's nil value
    // would match again and run the setter a second time.
    QSet<QString> cleared;
    for (const Record& record : records) {
        // A referrer that is already being destroyed is left alone; its own sentinel
        // forgets its records.
        std::shared_ptr<platform::Object> holder = record.referrer.lock();
        if (!holder || cleared.contains(record.key))
            continue;
        // The setter may drop the last other reference to the referrer, and this one postpones its
        // destruction until the caller's list goes.
        keepAlive.push_back(holder);
        try {
            const platform::Value value = holder->valueForKey(record.key);
            // A weak link to a dead object already reads nil; it still names that object
            // until its setter has run.
            const bool namesObject = value.isObject() ? value.toObject()->identity() == object : value.isNil() && objectIsGone;
            // For a dying object with identity 0x10, a value naming 0x10 is cleared, and so is
            // nil, so that the setter still runs. A value naming 0x20 was reassigned since and
            // stays. If the object is alive, nil is left alone.
            if (namesObject) {
                holder->setValueForKey(platform::Value(), record.key);
                cleared.insert(record.key);
            }
        } catch (const std::exception& error) {
            // One broken referrer must not keep the others from being cleared.
            ZV_WARN(QStringLiteral("cannot clear %1 of %2: %3").arg(record.key, holder->description(), QString::fromUtf8(error.what())));
        }
    }
    // Found again: the setters may have changed the records.
    referenced = m_referrerDict.find(object);
    if (referenced == m_referrerDict.end())
        return;
    // The records go even if a setter threw or the key now names something else.
    referenced->second.referrers.erase(referrer);
    if (referenced->second.referrers.empty())
        m_referrerDict.erase(referenced);
}

void ZVReferrerCenter::forgetReferrer(platform::ObjectIdentity referrer)
{
    // There is no index by referrer, so the whole table is scanned and the cost grows with the
    // number of registered objects.
    for (auto referenced = m_referrerDict.begin(); referenced != m_referrerDict.end();) {
        referenced->second.referrers.erase(referrer);
        if (referenced->second.referrers.empty())
            referenced = m_referrerDict.erase(referenced);
        else
            ++referenced;
    }
}

void ZVReferrerCenter::forgetObject(platform::ObjectIdentity object, bool objectIsGone, KeepAlive& keepAlive)
{
    const auto referenced = m_referrerDict.find(object);
    if (referenced == m_referrerDict.end())
        return;
    // The identities are copied first, because clearReferrer erases from this map and setters may
    // change it, which would break a loop over it.
    std::vector<platform::ObjectIdentity> referrers;
    for (const auto& [referrer, records] : referenced->second.referrers)
        referrers.push_back(referrer);
    for (platform::ObjectIdentity referrer : referrers)
        clearReferrer(referrer, object, objectIsGone, keepAlive);
    // The last clearReferrer has usually removed the entry already; this also drops registrations
    // that setters added for the object meanwhile.
    m_referrerDict.erase(object);
}
