#pragma once

// Writes the chosen pages as a fixed-layout EPUB 2 book: one page document and one JPEG
// picture (72 dpi, one pixel a point) per page, the navigation file, the package file with
// the book's title, author, genre and a new identifier, and the display options that ask
// readers for a fixed layout (EPubBookFiles.h has the texts).
//
// The book is written beside the destination and swapped in when it is complete, so a
// failed export leaves the file that was there. Cancel keeps a complete book of the pages
// done. A range that leaves no page writes nothing.

#include <Application/Exporters/Bitmap/ImageExporter.h>

#include <Platform/Core/Value.h>

class ePub_Exporter : public ImageExporter {
public:
    ePub_Exporter(std::shared_ptr<Dodud> dodud, QString displayName);
    ~ePub_Exporter() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ExporterClass& staticExporterClass();
    const ExporterClass& exporterClass() const override { return staticExporterClass(); }

    // The quality (the stored one, else 0.5), the author (the user's full name) and the
    // title (the display name).
    void initializeUI() override;
    QString jpegQualityPreferenceKey() const override { return QStringLiteral("ePubExporterJPEGQuality"); }
    void saveDefaults() override;

    // Always JPEG at 72 dpi.
    static constexpr int format() { return 3; }
    static constexpr int dpi() { return 72; }

    bool exportInWindow(const std::shared_ptr<ExporterSheets>& window) override;
    // Writes the book when the save panel ended with OK.
    void exportDidEnd(const ExporterSheets::SavePanelResult& result) override;

    // --- The fields of the options view

    QString title() const { return _title; }
    void setTitle(const QString& title) { _title = title; }
    QString author() const { return _author; }
    void setAuthor(const QString& author) { _author = author; }
    QString genre() const { return _genre; }
    void setGenre(const QString& genre) { _genre = genre; }

    // --- The running export

    QString dodudName() const { return _dodudName; }
    void setDodudName(const QString& name) { _dodudName = name; }
    QString exportName() const { return _exportName; }
    void setExportName(const QString& name) { _exportName = name; }
    const platform::ValueMap& properties() const { return _properties; }
    void setProperties(const platform::ValueMap& properties) { _properties = properties; }

private:
    bool writeBook(int first, int last, bool* cancelled, platform::Error* error);
    void exportFailed(const platform::Error& error);

    QString _dodudName;
    QString _exportName;
    platform::ValueMap _properties;
    QString _title;
    QString _author;
    QString _genre;
};
