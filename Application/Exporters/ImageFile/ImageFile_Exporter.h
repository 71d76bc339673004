#pragma once

// Writes the chosen pages as picture files in one of six formats at a chosen
// resolution: one page becomes one file with the name the user typed; several pages
// become a folder of that name holding Page_<n>.<extension>, n padded to the digits of
// the comic's page count.
//
// The output is written into a fresh sibling of the destination and swapped in only
// when the export ends well (at least one page written, not cancelled), so a failed or
// cancelled export removes only what it wrote and the previous output stays.
//
// The resolution menu offers only the resolutions whose page bitmap the drawing context
// can hold: sides of at most 32767 pixels and at most 1 GiB of ARGB pixels.

#include <Application/Exporters/Bitmap/ImageExporter.h>

#include <Platform/Core/SafeReplacement.h>

#include <optional>

class ImageFile_Exporter : public ImageExporter {
public:
    ImageFile_Exporter(std::shared_ptr<Dodud> dodud, QString displayName);
    ~ImageFile_Exporter() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    // Registers the class's defaults ("ImageExporterFormat" 3, "ImageExporterDPI" 300,
    // "ImageExporterJPEGQuality" 0.75) at its first use.
    static const ExporterClass& staticExporterClass();
    const ExporterClass& exporterClass() const override { return staticExporterClass(); }

    // Whether a bitmap of these pixel sides can be made for export.
    static bool bitmapFits(platform::Size pixels);

    void initializeUI() override;
    bool exportInWindow(const std::shared_ptr<ExporterSheets>& window) override;
    void exportDidEnd(const ExporterSheets::SavePanelResult& result) override;
    void endExport() override;

    bool prepareForExport() override;
    void exportImageData(const QByteArray& data, const QString& path, bool isLastPage) override;
    void finishExport() override;
    void cleanUpExportFolder() override;
    QString filename() const override;
    QString fullFilepathForFile(const QString& name) const override;
    QString formattedFilenameForFile(const QString& stem, int leadingZeros, int pageNumber,
                                     const QString& extension) const override;
    QString formatPreferenceKey() const override { return QStringLiteral("ImageExporterFormat"); }
    QString dpiPreferenceKey() const override { return QStringLiteral("ImageExporterDPI"); }
    QString jpegQualityPreferenceKey() const override { return QStringLiteral("ImageExporterJPEGQuality"); }
    void saveDefaults() override;

    // Whether the export covers one page: the comic has one, or the range's ends agree.
    bool exportsSinglePage() const;

private:
    void trimResolutionMenu();
    // Where a page file of the destination is written while the export runs.
    QString stagingPathForPath(const QString& path) const;
    void failedToWriteTo(const QString& path);

    std::optional<platform::SafeReplacement> _replacement;
    int _pagesWritten = 0;
};
