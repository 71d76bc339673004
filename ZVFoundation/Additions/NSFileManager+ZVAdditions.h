#pragma once

// Additions to the file manager: unique names in a folder, aliases (which do not exist
// here), type tests and paths relative to the resource and home folders.

#include <Platform/Core/Value.h>

#include <QByteArrayView>
#include <QString>

namespace ZVAdditions {

// A new item in `folder` named `prefix` (with "." and `extension` when one is given),
// else the prefix with " 2", " 3"... (counting from `firstNumber`) before the extension:
// the first name that is free. The item is created there exclusively (an empty file, or
// with `asFolder` an empty folder), so two callers never get the same name; the caller
// replaces it. A null string when the prefix or extension holds a "/" or the folder
// cannot be written.
QString uniqueFileInDirectory(const QString& folder, const QString& prefix, const QString& extension, bool asFolder = false,
                              int firstNumber = 2);

// Aliases are not resolved: the resolver gives nothing, the path stays as it is.
QString pathResolved(const QString& path, bool resolvingEmbeddedAliases);
QString resolveAliasPath(const QString& path);
QString resolveAliasPath(const QString& path, bool resolvingEmbeddedAliases);
bool isAliasPath(const QString& path);

// Whether the item at the path has one of the types: a string element is compared with
// the path's extension (case-sensitive), a number with the item's type code (always 0
// here). False when the item cannot be read, when it has neither, or for no types.
bool pathIsType(const QString& path, const platform::ValueList& types);

// A path inside the resource folder becomes the rest after it, one inside the home folder
// "~/" and the rest; any other path stays.
QString convertToRelativePath(const QString& path);
// The inverse: absolute paths stay, "~" is expanded, anything else is taken inside the
// resource folder.
QString convertFromRelativePath(const QString& path);

// Files whose durability is someone else's: those written into a folder that is synced as
// a whole when it is swapped in (a safe replacement's fresh sibling), and the working
// storage's copies, which need not outlive a crash. The bytes go into a new file beside
// `path` that is renamed over it once complete, so a reader never sees half a file, but
// nothing waits for the disk (a sync per file made saving and opening a comic wait on
// every thumbnail). False on failure with the reason (errno is set), and nothing is left
// behind.
bool writeFileUnsynced(const QString& path, QByteArrayView data, QString* reason = nullptr);
// The same with the bytes of an open file, read from its current offset to its end.
bool copyFileUnsynced(int sourceFD, const QString& destination, QString* reason = nullptr);
// From a path: a plain file only (a link counts as what it leads to); anything else (a
// FIFO, a device, a folder) fails at once, without waiting for a writer.
bool copyFileUnsynced(const QString& source, const QString& destination, QString* reason = nullptr);

}  // namespace ZVAdditions
