#pragma once

// Debugging aids that nothing in the program calls: debug descriptions and creation
// stacks attached to objects, a list of tracked objects and marks, and dumps of that
// list to standard output. Automatic tracking of every instance is not available on
// this platform; objects are tracked one by one with zvdebug_track.
//
// Everything here may be called from any thread. Tracked objects must be owned by a
// shared_ptr; the list never keeps them alive.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <memory>

class ZVDebugObjectKeyPathFilter;

// The object's debug description; a null string when it has none.
QString zvdebug_description(const platform::Object& object);
// Sets the debug description, or appends " - <description>" to the one it has.
void zvdebug_addDescription(platform::Object& object, const QString& description);
void zvSetDebug_stack(platform::Object& object, const QStringList& stack);
QStringList zvdebug_stack(const platform::Object& object);
// Does nothing: a place for a breakpoint.
void zvdebug_break(const platform::Object& object);

// Logs that automatic instance tracking is not available, and answers false.
bool zvdebug_enable(bool flag);

// Tracks the object (tracking it again keeps one entry and adds the description).
void zvdebug_trackWithDescription(platform::Object& object, const QString& description);
void zvdebug_track(platform::Object& object);

// Prints the object: "<Class:0xaddress> - description", its debug description and,
// with `withStack`, its creation stack.
void zvdebug_dumpInfoWithStack(const platform::Object& object, bool withStack);

bool ZVDebugEnable(bool flag);
void ZVDebugTrackClass(const platform::ClassInfo& cls);
void ZVDebugUntrackClass(const platform::ClassInfo& cls);
// Prints every entry of the tracked-object list in order: living tracked objects that
// the dump filter lets through, and marks as "-------------- mark ----------------".
void ZVDebugDumpInfoWithStack(bool withStack);
void ZVDebugDumpInfoForObject(const platform::Object& object);
void ZVDebugSetFilter(std::shared_ptr<const ZVDebugObjectKeyPathFilter> filter);
// Empties the tracked-object list; with `resetClasses` also the tracked-class table.
void ZVDebugReset(bool resetClasses);
void ZVDebugAddMark(const platform::Value& mark);
