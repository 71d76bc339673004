#pragma once

// What a ZVLRUTable tells its delegate. Both messages arrive with the table's lock held,
// on the thread that changed the table: the delegate may call back into the table, but
// must not wait for another thread that uses it.

#include <Platform/Core/Value.h>

class ZVLRUTable;

class ZVLRUTableDelegate {
public:
    virtual ~ZVLRUTableDelegate() = default;

    // A new key is arriving while the table is full, before anything is evicted. The
    // delegate may raise the capacity from here; the table evicts only when it is then
    // still full.
    virtual void lruTableReachedCapacity(ZVLRUTable& table) { (void)table; }

    // `object` is about to leave the table by eviction, removal, clearing or a smaller
    // capacity.
    virtual void lruTable(ZVLRUTable& table, const platform::Value& willRemoveObject)
    {
        (void)table;
        (void)willRemoveObject;
    }
};
