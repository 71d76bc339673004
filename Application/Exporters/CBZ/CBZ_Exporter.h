#pragma once

// Writes the chosen pages as a comic-book archive: a zip archive of one JPEG picture per
// page at 132 dpi, deflated at level 9, named "Page-<n>.jpg" with the page's number in the
// comic padded so that the names sort in reading order (CBZPageNames.h).
//
// The archive is written beside the destination and swapped in when it is complete, so a
// failed export leaves the file that was there. Cancel keeps an archive of the pages done.
// A range that leaves no page writes nothing.

#include <Application/Exporters/Bitmap/ImageExporter.h>

#include <Platform/Core/Value.h>

class CBZ_Exporter : public ImageExporter {
public:
    CBZ_Exporter(std::shared_ptr<Dodud> dodud, QString displayName);
    ~CBZ_Exporter() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ExporterClass& staticExporterClass();
    const ExporterClass& exporterClass() const override { return staticExporterClass(); }

    // The quality: the stored one, else 0.5.
    QString jpegQualityPreferenceKey() const override { return QStringLiteral("CBZExporterJPEGQuality"); }
    void saveDefaults() override;

    // Always JPEG at 132 dpi.
    static constexpr int format() { return 3; }
    static constexpr int dpi() { return 132; }

    bool exportInWindow(const std::shared_ptr<ExporterSheets>& window) override;
    // Writes the archive when the save panel ended with OK.
    void exportDidEnd(const ExporterSheets::SavePanelResult& result) override;

    QString exportName() const { return _exportName; }
    void setExportName(const QString& name) { _exportName = name; }
    const platform::ValueMap& properties() const { return _properties; }
    void setProperties(const platform::ValueMap& properties) { _properties = properties; }

private:
    bool writeArchive(int first, int last, bool* cancelled, platform::Error* error);
    void exportFailed(const platform::Error& error);

    QString _exportName;
    platform::ValueMap _properties;
};
