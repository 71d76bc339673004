#pragma once

// The types of key-value observation. Registration, the change announcements and the
// observer callback are members of Object.

#include <Platform/Core/Value.h>

#include <cstddef>
#include <vector>

namespace platform {

using KeyValueObservingOptions = unsigned;
enum : KeyValueObservingOptions {
    KeyValueObservingOptionNew = 0x01,      // the change carries the new value
    KeyValueObservingOptionOld = 0x02,      // the change carries the old value
    KeyValueObservingOptionInitial = 0x04,  // one notification at once, when registering
    KeyValueObservingOptionPrior = 0x08,    // also a notification before each change
};

enum class KeyValueChangeKind {
    Setting = 1,
    Insertion = 2,
    Removal = 3,
    Replacement = 4,
};

// Positions in a to-many property, ascending.
using IndexList = std::vector<std::size_t>;

// What an observer is told. For a setting, oldValue and newValue are the values at the
// observed key path (nil when there was none or the option was not asked for). For
// insertion, removal and replacement of a to-many property they are lists of the
// elements at `indexes`: the removed or replaced ones in oldValue, the inserted or
// replacing ones in newValue. A prior notification (isPrior) comes before the change and
// carries no new value.
struct KeyValueChange {
    KeyValueChangeKind kind = KeyValueChangeKind::Setting;
    Value oldValue;
    Value newValue;
    IndexList indexes;
    bool isPrior = false;
};

// The per-object record of observers; opaque outside the runtime.
class ObservationInfo;

}  // namespace platform
