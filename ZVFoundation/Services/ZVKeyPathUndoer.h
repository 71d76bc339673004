#pragma once

// The two roles around a coalesced undo registration. The undoer (the comic, the
// stylesheet) carries out the undo action; the changed object may exempt a key path
// from coalescing. A class takes either role by deriving from this and overriding what
// it needs.

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

class ZVKeyPathUndoer {
public:
    virtual ~ZVKeyPathUndoer() = default;

    // The undo action: sets the object's value for the key path back to `value`.
    virtual void undoKeyPath(const QString& keyPath, platform::Object& object, const platform::Value& value)
    {
        object.setValueForKeyPath(value, keyPath);
    }

    // Asked of the changed object: false makes every change of the key path within one
    // group register its own undo action.
    virtual bool canCoalesceChangesForKeyPath(const QString& keyPath) const
    {
        (void)keyPath;
        return true;
    }
};
