#include "LayeredTestSupport.h"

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

QRgb pixelOf(const QImage& image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

QRgb pixelOf(const QString& path, int x, int y)
{
    const QImage image(path);
    EXPECT_FALSE(image.isNull()) << path.toStdString();
    return image.isNull() ? 0 : pixelOf(image, x, y);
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
        if (!skip.isEmpty() && (relative == skip || relative.startsWith(skip + u'/')))
            continue;
        const QFileInfo info(item);
        const QString entry = info.isDir() && !info.isSymLink()
                                  ? relative + u'/'
                                  : relative + QStringLiteral(": ") +
                                        QString::fromLatin1(QCryptographicHash::hash(readFile(item), QCryptographicHash::Md5).toHex());
        items.push_back(entry.toStdString());
    }
    std::sort(items.begin(), items.end());
    return items;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void PackageTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    ZVImageRep::clearImageRepCache();
}

void PackageTest::TearDown()
{
    ZVImageRep::clearImageRepCache();
}

}  // namespace layeredtest
