#pragma once

// Debugging additions to every object: a debug description and a creation stack kept
// beside the object (dropped at its death), tracking for the dumps of ZVDebug.h, and
// the dump of one object. Callable from any thread.

#include <Platform/Core/Object.h>

#include <QString>
#include <QStringList>

namespace ZVDebug {

// The object's debug description; a null string when it has none.
QString zvdebug_description(const platform::Object& object);
// Sets the debug description, or appends " - <description>" to the one it has.
void zvdebug_addDescription(platform::Object& object, const QString& description);
void zvSetDebug_stack(platform::Object& object, const QStringList& stack);
QStringList zvdebug_stack(const platform::Object& object);
// Does nothing: a place for a breakpoint.
void zvdebug_break(const platform::Object& object);

// Logs that automatic instance tracking is not available on this platform, and
// answers false.
bool zvdebug_enable(bool flag);

// Tracks the object for the dumps; it must be owned by a shared_ptr, which the list
// never keeps alive. Tracking it again keeps one entry and adds the description.
void zvdebug_trackWithDescription(platform::Object& object, const QString& description);
void zvdebug_track(platform::Object& object);

// Prints the object to standard output: "<Class:0xaddress> - description" (at most 128
// bytes of it), " -- debug description" and, with `withStack`, its creation stack.
void zvdebug_dumpInfoWithStack(const platform::Object& object, bool withStack);

}  // namespace ZVDebug
