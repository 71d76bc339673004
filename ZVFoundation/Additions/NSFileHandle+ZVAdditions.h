#pragma once

// Additions to file handles: new temporary files, created exclusively under a name the
// C library picks (never a name predicted to be free).

#include <QFile>
#include <QString>

#include <memory>

namespace ZVAdditions {

// Creates a new file in the user's temporary folder, named `name`, six characters the
// library picks and, with an extension, "." and the extension; readable and writable by
// the user only. Returns it open for writing on its descriptor (closed when the handle
// goes; the QFile has no file name) and stores the path in `generatedFileName` when one
// is given; null when it cannot be created or when the name or extension holds a "/".
std::unique_ptr<QFile> temporaryFileHandleWithName(const QString& name, const QString& extension, QString* generatedFileName);
std::unique_ptr<QFile> temporaryFileHandle();

// Writes the string's UTF-8 bytes; false when not all were written.
bool writeString(QFile& file, const QString& string);

}  // namespace ZVAdditions
