#pragma once

// Where a test program finds its fixtures and leaves its output, found when it runs:
// the checkout it was built from and its build folder. No path is compiled in, so the
// objects of a clone in any folder are the same and every clone shares one compiler
// cache.

#include <QString>

namespace tftest {

// <checkout>/<relative>: fixtures, resources, the shared photos ("../shared/photos").
QString sourcePath(const QString& relative = QString());
// <build folder>/<relative>: programs built beside the tests ("bin/Vectorsmith").
QString buildPath(const QString& relative = QString());
// <build folder>/contact-sheets/<name>, its folder made.
QString contactSheetPath(const QString& name);
// <build folder>/test-output/<relative>, its folder made.
QString testOutputPath(const QString& relative);

}  // namespace tftest
