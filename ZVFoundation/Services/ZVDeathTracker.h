#pragma once

// What an object that watches other objects' deaths answers. The notification facade
// and the back-reference registry are trackers; ZVDeallocCallback attaches them.

#include <Platform/Core/Object.h>

class ZVDeathTracker {
public:
    virtual ~ZVDeathTracker() = default;
    // Runs once, on the destroying thread, after the object's destructors: only its
    // identity may be used.
    virtual void objectDied(platform::ObjectIdentity deadObject) = 0;
};
