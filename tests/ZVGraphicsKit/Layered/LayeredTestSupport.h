#pragma once

// Fixtures for the layered-package tests: a private folder per test, solid pictures,
// layers with content, and a record of everything in a
// folder tree (to show that nothing outside a package was touched).

#include <Platform/Core/Geometry.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

class ZVImage;
class ZVLayeredBitmapImageRep;
class ZVLayeredBitmapLayer;

namespace layeredtest {

// A picture of w × h pixels in one colour (not premultiplied).
std::shared_ptr<ZVImage> solid(int w, int h, QRgb color);

// The representation of a picture by reference to a package.
std::shared_ptr<ZVLayeredBitmapImageRep> packageRep(const ZVImage& picture);

// A new sublayer of `parent` with its size and extent set to `extent` and, when a
// picture is given, its content written.
std::shared_ptr<ZVLayeredBitmapLayer> addLayer(ZVLayeredBitmapLayer& parent, const platform::Rect& extent,
                                                ZVImage* content = nullptr);

// Every item below the folder as "relative path: digest of its bytes" (folders
// "relative path/"), sorted, without the items below `skip` (a relative path).
std::vector<std::string> snapshot(const QString& folder, const QString& skip = QString());

// A private folder for each test, emptied from the picture cache before and after.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A path inside the test's folder.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

}  // namespace layeredtest
