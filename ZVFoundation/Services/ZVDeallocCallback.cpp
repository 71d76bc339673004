#include <ZVFoundation/Services/ZVDeallocCallback.h>

namespace {

// Each association is the address of its own installing operation's marker.
const char kNotificationTrackerKey = 0;
const char kReferrerTrackerKey = 0;

}  // namespace

void ZVDeallocCallback::setTracker(ZVDeathTracker* tracker, platform::Object& object, const void* association)
{
    if (!tracker)
        return;
    // Refused when the host already carries a callback of this association.
    object.addDeathCallback(association, [tracker](platform::ObjectIdentity dead) { tracker->objectDied(dead); });
}

void ZVDeallocCallback::setNotificationTracker(ZVDeathTracker* tracker, platform::Object& object)
{
    setTracker(tracker, object, &kNotificationTrackerKey);
}

void ZVDeallocCallback::setReferrerTracker(ZVDeathTracker* tracker, platform::Object& object)
{
    setTracker(tracker, object, &kReferrerTrackerKey);
}
