/*
 * Makes and stores the catalogue's thumbnails as platform pictures. A thumbnail request splits by
 * type: a filter's path is turned into a filter name and the sample photo is run through that
 * filter, while another asset's path is read as a picture file. Both ways then meet in one step
 * that shrinks a picture too large for the size asked for. Writing and reading back go through
 * files of TIFF data, and a failure in building a thumbnail comes out as null.
 */
#include <ZVDodudKit/AppKit/Assets/HVAppKitBundledAssetsManager.h>

#include <ZVDodudKit/Model/Filters/FilterFactory.h>

#include <ZVAppKit/Additions/NSImage+ZVAdditions.h>
#include <ZVAppKit/Additions/ZVImage+AppKitAdditions.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/UI/Images/Image.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <QSaveFile>

namespace {

const QString kNone = QStringLiteral("None");
constexpr double kSampleSize = 256;

// The dot must lie in the last path component and not be its first character. "Ink/Bold.png" gives
// "Ink/Bold", but "Ink.v2/Bold" and "Ink/.png" come back whole. With no slash the index is -1, so
// the same test also serves a bare file name.
QString withoutExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash + 1 ? path.left(dot) : path;
}

}  // namespace

const platform::ClassInfo& HVAppKitBundledAssetsManager::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVAppKitBundledAssetsManager, HVBundledAssetsManager>("HVAppKitBundledAssetsManager").build();
    return info;
}

std::shared_ptr<HVBundledAssetsManager> HVAppKitBundledAssetsManager::sharedBundledAssetsManager()
{
    // The protected constructor is out of reach of std::make_shared, hence the plain new inside
    // this member's lambda.
    return sharedInstance([] { return std::shared_ptr<HVBundledAssetsManager>(new HVAppKitBundledAssetsManager); });
}

std::shared_ptr<platform::Image> HVAppKitBundledAssetsManager::_thumbForFilter(const QString& name)
{
    if (name.isNull())
        return nullptr;
    ZV_DEBUG(QStringLiteral("building thumb for filter: %1").arg(name));
    std::shared_ptr<ZVImage> sample = ZVImage::imageNamed(QStringLiteral("DefaultImage.jpg"));
    if (!sample)
        return nullptr;
    // Only the width decides. A 1024 by 768 sample is drawn into a 256 by 192 copy, while a sample
    // 256 wide or less is filtered at its own size.
    if (sample->size().width > kSampleSize) {
        // Rendered from a small copy, so that every filter's thumbnail stays quick.
        const platform::Rect fitted = ZVFitRectInRect(platform::Rect(platform::Point(), sample->size()),
                                                      platform::Rect(0, 0, kSampleSize, kSampleSize), false);
        std::shared_ptr<ZVImage> small = ZVImage::initWithCGSize(fitted.size);
        small->lockFocus();
        // Drawn at the zero point, since only the size of the fitted rectangle matters for the
        // copy; the drawing has to stay between lockFocus and unlockFocus.
        sample->drawInRect(platform::Rect(platform::Point(), fitted.size), 0, 1.0);
        small->unlockFocus();
        sample = small;
    }
    const std::shared_ptr<ZVImage> filtered = FilterFactory::applyFilterNamed(name, sample, {});
    return filtered ? ZVAppKit::nsImage(*filtered) : nullptr;
}

QString HVAppKitBundledAssetsManager::extensionForCachedImage() const
{
    return QStringLiteral("tiff");
}

std::shared_ptr<platform::Object> HVAppKitBundledAssetsManager::thumbnailForAssetOfType(int type, const QString& path,
                                                                                      platform::Size maxSize)
{
    std::shared_ptr<platform::Image> picture;
    // A filter's name is its last folder and its file name without the extension:
    // "/Assets/Ink/Bold.png" gives "Ink/Bold". A path of one component other than "None" leaves
    // the name null, and _thumbForFilter then answers null.
    if (type == FilterAssets) {
        QString name;
        if (path == kNone) {
            name = kNone;
        } else {
            const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
            if (parts.size() > 1)
                name = withoutExtension(parts[parts.size() - 2] + u'/' + parts.last());
        }
        picture = _thumbForFilter(name);
    } else {
        picture = platform::Image::imageWithContentsOfFile(path);
    }
    if (!picture)
        return nullptr;
    const platform::Size size = picture->size();
    // One side over the limit is enough. A 300 by 100 picture asked for at 150 by 150 becomes 150
    // by 50; a smaller picture is returned as it is, not enlarged.
    if (size.width > maxSize.width || size.height > maxSize.height) {
        const platform::Rect fitted =
            ZVFitRectInRect(platform::Rect(platform::Point(), size), platform::Rect(platform::Point(), maxSize), false);
        return ZVAppKit::scaledImageWithSize(*picture, fitted.size, 1.0f);
    }
    return picture;
}

void HVAppKitBundledAssetsManager::writeImage(const std::shared_ptr<platform::Object>& image, const QString& path)
{
    const std::shared_ptr<platform::Image> picture = std::dynamic_pointer_cast<platform::Image>(image);
    if (!picture)
        return;
    const QByteArray tiff = picture->TIFFRepresentation();
    QSaveFile file(path);
    // Leaving before commit makes QSaveFile drop its temporary file, so after a failed or short
    // write an earlier file at the path keeps its content. Empty data is caught before the file is
    // opened.
    if (tiff.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(tiff) != tiff.size())
        return;
    file.commit();
}

std::shared_ptr<platform::Object> HVAppKitBundledAssetsManager::imageAtPath(const QString& path)
{
    return platform::Image::imageWithContentsOfFile(path);
}
