#pragma once

// The exporters that turn pages into pictures: one page rendered by a page imager made
// for the export and encoded in a picture format (by its bitmap file-type number: 0 TIFF,
// 1 BMP, 2 GIF, 3 JPEG, 4 PNG, 5 JPEG 2000) at a resolution and quality. JPEG pages are
// drawn on white; every other format keeps the page's transparency. Each encoded file
// records the resolution where its format has a field for it.

#include <Application/Exporters/Base/Exporter.h>

#include <QImage>

class HVPageImager;

class BitmapFormatExporter : public Exporter {
public:
    using Exporter::Exporter;
    ~BitmapFormatExporter() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The encoder's type identifier of a format code (JPEG for an unknown code).
    static QString imageTypeForFormat(int format);
    // Whether the format takes a quality (JPEG and JPEG 2000).
    static bool formatTakesQuality(int format);
    // The size in pixels of a page rendered at the resolution, as the export makes it.
    static platform::Size destinationSizeForPageSize(platform::Size pageSize, int dpi);

    // A new page imager over the comic's page rectangle, then the base's.
    bool beginExport() override;
    // The page's size at dpi ÷ 72.
    QByteArray generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality, int dpi) override;
    // Renders the page at the destination size (high quality) and encodes it; empty when
    // the page cannot be rendered or encoded (the reason is logged). The decoded-picture
    // cache is emptied after the page, so memory does not grow with the page count.
    QByteArray generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality, int dpi,
                                        platform::Size destinationSize) override;
    // Releases the imager, then the base's.
    void endExport() override;

    // The encoded form of a rendered page.
    static QByteArray encodePicture(const QImage& picture, int format, float quality, int dpi, platform::Error* error = nullptr);

protected:
    // The imager of the running export (made on demand outside one).
    HVPageImager& pageImager();

private:
    std::shared_ptr<HVPageImager> _pageImager;
};
