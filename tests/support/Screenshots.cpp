#include <tests/support/Screenshots.h>

#include <QDir>

#include <gtest/gtest.h>

namespace tftest {

bool saveScreenshot(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral("/tmp/toonfold-shots");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool saved = image.save(path);
    EXPECT_TRUE(saved) << qPrintable(path);
    return saved;
}

}  // namespace tftest
