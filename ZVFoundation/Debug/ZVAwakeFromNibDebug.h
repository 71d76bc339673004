#pragma once

// Detects interface objects woken more than once: a controller's wake hook calls
// trackAwakeFromNibForObject, which logs an ERROR line the second time the same living
// object arrives. Each object is forgotten at its death. Callable from any thread.

#include <Platform/Core/Object.h>

class ZVAwakeFromNibDebug {
public:
    static void trackAwakeFromNibForObject(platform::Object& object);
    // The key under which an object is remembered (it does not keep the object alive).
    static platform::ObjectIdentity keyForObject(const platform::Object& object);
    static void objectDied(platform::ObjectIdentity object);

    ZVAwakeFromNibDebug() = delete;
};
