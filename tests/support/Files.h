#pragma once

// Files and folders of a test.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tftest {

// Writes the bytes to the file, making the folders on the way and replacing what was
// there; false (and a test failure recorded) when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// A path in a temporary folder that lives as long as the test program.
QString temporaryPath(const QString& name);
// Writes the bytes to temporaryPath(name) and answers that path.
QString writeTemporaryFile(const QString& name, const QByteArray& bytes);

// Every file below the folder (hidden ones too), as paths relative to it, sorted.
QStringList filesBelow(const QString& folder);
// The gzip file inflated by `gzip -dc` (a test failure recorded when that fails).
QByteArray gunzipped(const QString& path);

// A PDF's bytes without its creation and modification dates, which change with the
// second it was written in: two writes of one drawing compare equal.
QByteArray withoutPDFDates(const QByteArray& pdf);

}  // namespace tftest
