/*
 * Saves a picture as a PNG under the test output folder, recording a non-fatal test failure when
 * the write fails.
 */
#include <tests/support/Screenshots.h>

#include <tests/support/TestPaths.h>

#include <gtest/gtest.h>

namespace tftest {

bool saveScreenshot(const QImage& image, const QString& name)
{
    const QString path = testOutputPath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    const bool saved = image.save(path);
    EXPECT_TRUE(saved) << qPrintable(path);
    return saved;
}

}  // namespace tftest
