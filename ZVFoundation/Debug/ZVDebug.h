#pragma once

// Debugging aids that nothing in the program calls: the list of tracked objects and
// marks (see NSObject+ZVDebug.h for tracking one object) and its dump to standard output.
// Automatic tracking of every instance is not available on this platform. Callable from
// any thread.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <memory>

class ZVDebugObjectKeyPathFilter;

// Always false: there is no automatic tracking to switch.
bool ZVDebugEnable(bool flag);
void ZVDebugTrackClass(const platform::ClassInfo& cls);
void ZVDebugUntrackClass(const platform::ClassInfo& cls);
// Prints every entry of the list in order: living tracked objects that the dump filter
// lets through, and marks as "-------------- mark ----------------".
void ZVDebugDumpInfoWithStack(bool withStack);
void ZVDebugDumpInfoForObject(const platform::Object& object);
void ZVDebugSetFilter(std::shared_ptr<const ZVDebugObjectKeyPathFilter> filter);
// Empties the list; with `resetClasses` also the tracked-class table.
void ZVDebugReset(bool resetClasses);
void ZVDebugAddMark(const platform::Value& mark);
