/*
 * Turns comic pages into encoded picture files in memory. For each page, a shared page imager
 * renders at the requested pixel size, the page's caches are dropped, and encodePicture then
 * writes the picture in the chosen format. beginExport makes the imager and endExport releases it,
 * so its life matches one export. Failures are logged and come back as empty data, which the
 * caller has to check.
 */
#include <Application/Exporters/Bitmap/BitmapFormatExporter.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Graphics/ImageDestination.h>
#include <Platform/Graphics/ImageTypes.h>

#include <malloc.h>

BitmapFormatExporter::~BitmapFormatExporter() = default;

const platform::ClassInfo& BitmapFormatExporter::staticClassInfo()
{
    static const platform::ClassInfo info(QStringLiteral("BitmapFormatExporter"), &Exporter::staticClassInfo(), nullptr);
    return info;
}

QString BitmapFormatExporter::imageTypeForFormat(int format)
{
    switch (format) {
    case 0: return platform::ImageTypeTIFF;
    case 1: return platform::ImageTypeBMP;
    case 2: return platform::ImageTypeGIF;
    case 4: return platform::ImageTypePNG;
    case 5: return platform::ImageTypeJPEG2000;
    default: return platform::ImageTypeJPEG;
    }
}

// Codes 3 and 5 are JPEG and JPEG 2000; the quality value is left out of the properties for the
// others.
bool BitmapFormatExporter::formatTakesQuality(int format)
{
    return format == 3 || format == 5;
}

platform::Size BitmapFormatExporter::destinationSizeForPageSize(platform::Size pageSize, int dpi)
{
    // Unlike the base class, this does not divide by the screen scale: a page of 612 by 792 at 144
    // dpi becomes 1224 by 1584 pixels.
    const float factor = float(dpi) / 72.0f;
    return platform::Size(pageSize.width * factor, pageSize.height * factor);
}

bool BitmapFormatExporter::beginExport()
{
    // Replaces an imager that pageImager may have made earlier, so the export starts with the
    // current page rectangle.
    _pageImager = std::make_shared<HVPageImager>(dodud()->pageRect(), dodud());
    return Exporter::beginExport();
}

void BitmapFormatExporter::endExport()
{
    _pageImager.reset();
    Exporter::endExport();
}

HVPageImager& BitmapFormatExporter::pageImager()
{
    // Lets a page be rendered without beginExport, or after endExport has dropped the imager.
    if (!_pageImager)
        _pageImager = std::make_shared<HVPageImager>(dodud()->pageRect(), dodud());
    return *_pageImager;
}

QByteArray BitmapFormatExporter::generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality,
                                                          int dpi)
{
    return generateImageDataForPage(page, format, quality, dpi, destinationSizeForPageSize(dodud()->pageRect().size, dpi));
}

QByteArray BitmapFormatExporter::generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality,
                                                          int dpi, platform::Size destinationSize)
{
    ZV_DEBUG(QStringLiteral("page: %1, format: %2, quality: %3, dpi: %4, destinationSize: %5")
                 .arg(page ? page->description() : QStringLiteral("(null)"))
                 .arg(format)
                 .arg(double(quality), 0, 'f', 6)
                 .arg(dpi)
                 .arg(platform::NSStringFromSize(destinationSize)));
    HVPageImager& imager = pageImager();
    imager.setIconRect(platform::Rect(platform::Point(0, 0), destinationSize));
    // The imager is reused from page to page, so its setting is remembered here and put back
    // before the early return for a failed render.
    const bool highRes = imager.highRes();
    imager.setHighRes(true);
    QImage picture;
    {
        // The block releases the rendered image before the caches are cleared and the heap is
        // trimmed; only the picture is carried on to the encoder.
        platform::Error error;
        std::shared_ptr<ZVImage> image = imager.zvimageForPage(page, format != 3, &error);
        if (image)
            picture = image->CGImage();
        else
            ZV_ERROR(QStringLiteral("couldn't render the page: %1").arg(error.localizedDescription()));
    }
    // What this page decoded and derived for drawing is not needed by the next one, so
    // memory does not grow with the number of pages.
    ZVImageRep::clearImageRepCache();
    if (page)
        page->purge();
    // The page's bitmap and encoder buffers were freed; hand the heap's free memory back
    // so that the resident set does not keep the largest page's high-water mark.
    ::malloc_trim(0);
    imager.setHighRes(highRes);
    if (picture.isNull())
        return {};

    platform::Error error;
    // Encoding waits until the page's own memory has been given up, so the two do not add to the
    // same peak.
    QByteArray data = encodePicture(picture, format, quality, dpi, &error);
    if (data.isEmpty())
        ZV_ERROR(QStringLiteral("couldn't encode the page: %1").arg(error.localizedDescription()));
    return data;
}

QByteArray BitmapFormatExporter::encodePicture(const QImage& picture, int format, float quality, int dpi,
                                               platform::Error* error)
{
    // An unsupported type ends here with no destination, and the error is passed on to the
    // caller's log line.
    auto destination = platform::ImageDestination::createWithData(imageTypeForFormat(format), error);
    if (!destination)
        return {};
    platform::ImageDestination::Properties properties;
    // The resolution is only recorded in the file; the pixel count was already fixed when the page
    // was rendered.
    properties.dpiWidth = dpi;
    properties.dpiHeight = dpi;
    if (formatTakesQuality(format))
        properties.lossyCompressionQuality = quality;
    // LZW is lossless, so the TIFF gets smaller without changing a pixel.
    if (format == 0)
        properties.tiffCompression = platform::ImageDestination::TIFFCompression::LZW;
    destination->addImage(picture, properties);
    // The data is complete only after finalize, so it must not be read before this succeeds.
    if (!destination->finalize(error))
        return {};
    return destination->data();
}
