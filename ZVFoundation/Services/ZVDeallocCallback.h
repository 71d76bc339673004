#pragma once

// The death sentinel: attaches a tracker to a host object so that the tracker learns of
// the host's destruction. A host carries at most one sentinel per kind of tracker (the
// association), whatever number of times it is attached. The tracker is not retained:
// trackers are shared instances that live as long as the process.

#include <ZVFoundation/Services/ZVDeathTracker.h>

#include <Platform/Core/Object.h>

class ZVDeallocCallback {
public:
    // Attaches the tracker to the host under `association` (an opaque address) unless
    // the host already carries a sentinel under it.
    static void setTracker(ZVDeathTracker* tracker, platform::Object& object, const void* association);
    // The same under the notification facade's association.
    static void setNotificationTracker(ZVDeathTracker* tracker, platform::Object& object);
    // The same under the back-reference registry's association.
    static void setReferrerTracker(ZVDeathTracker* tracker, platform::Object& object);
};
