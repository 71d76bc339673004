#pragma once

// Where a test program finds its fixtures and leaves its output, found when it runs:
// the checkout it was built from and its build folder. No path is compiled in, so the
// objects of a clone in any folder are the same and every clone shares one compiler
// cache.

#include <QString>
#include <QStringList>

namespace tftest {

// <checkout>/<relative>: fixtures and resources.
QString sourcePath(const QString& relative = QString());
// The test photos (tests/fixtures/photos, or the folder $TOONFOLD_PHOTOS_DIR names), or one
// of them by file name.
QString photosPath(const QString& name = QString());
// The four full-size photos of that folder, in name order. A missing one throws
// std::runtime_error naming it, so a test without its fixtures fails instead of crashing.
QStringList photoFiles();
// <build folder>/<relative>: programs built beside the tests ("bin/Vectorsmith").
QString buildPath(const QString& relative = QString());
// <build folder>/contact-sheets/<name>, its folder made.
QString contactSheetPath(const QString& name);
// <build folder>/test-output/<relative>, its folder made.
QString testOutputPath(const QString& relative);

}  // namespace tftest
