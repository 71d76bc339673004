/*
 * Builds one-colour pictures and sized layers for the layered-package tests and records a folder
 * tree as comparable text. A picture from solid can go into addLayer, which attaches a new layer
 * to its parent before writing the content. Tests take a snapshot before and after working on a
 * package; equal records show that nothing outside the skipped path appeared, vanished or changed
 * its bytes. PackageTest clears the image representation cache around each test.
 */
#include "LayeredTestSupport.h"

#include <tests/support/Files.h>

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapImageRep.h>
#include <ZVGraphicsKit/Layered/ZVLayeredBitmapLayer.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace layeredtest {

std::shared_ptr<ZVImage> solid(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return ZVImage::initWithCGImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

std::shared_ptr<ZVLayeredBitmapImageRep> packageRep(const ZVImage& picture)
{
    return std::dynamic_pointer_cast<ZVLayeredBitmapImageRep>(picture.imageRep());
}

std::shared_ptr<ZVLayeredBitmapLayer> addLayer(ZVLayeredBitmapLayer& parent, const platform::Rect& extent, ZVImage* content)
{
    auto layer = ZVLayeredBitmapLayer::emptyLayer();
    layer->setSize(extent.size);
    parent.addSublayer(layer);
    if (content)
        EXPECT_TRUE(layer->updateContentWithImage(content, extent));
    else
        layer->setExtent(extent);
    return layer;
}

std::vector<std::string> snapshot(const QString& folder, const QString& skip)
{
    std::vector<std::string> items;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString item = it.next();
        const QString relative = base.relativeFilePath(item);
        // The added slash keeps siblings with a common prefix: skipping "pkg/Art" drops
        // "pkg/Art/a.png" but still records "pkg/Art2".
        if (!skip.isEmpty() && (relative == skip || relative.startsWith(skip + u'/')))
            continue;
        const QFileInfo info(item);
        const QString entry = info.isDir() && !info.isSymLink()
                                  ? relative + u'/'
                                  : relative + QStringLiteral(": ") +
                                        QString::fromLatin1(QCryptographicHash::hash(tftest::readFile(item), QCryptographicHash::Md5).toHex());
        items.push_back(entry.toStdString());
    }
    // QDirIterator promises no order, so two records compare equal only once sorted.
    std::sort(items.begin(), items.end());
    return items;
}

void PackageTest::SetUp()
{
    // A fatal failure here keeps the test body from running without a folder.
    ASSERT_TRUE(m_dir.isValid());
    ZVImageRep::clearImageRepCache();
}

void PackageTest::TearDown()
{
    ZVImageRep::clearImageRepCache();
}

}  // namespace layeredtest
