#pragma once

// Screenshots that tests write for a person to look at.

#include <QImage>
#include <QString>

namespace tftest {

// Writes the picture to the build's test-output/screenshots/<name>.png (the folder made
// on the way); false (and a test failure recorded) when it cannot.
bool saveScreenshot(const QImage& image, const QString& name);

}  // namespace tftest
