#pragma once

// Writes the chosen pages of the comic into one PDF file: the save panel asks for the
// file, then the print view's job writes every page of the range one to one on a sheet
// of the page format's size and orientation, as vectors with the fonts embedded.
//
// The file is written beside the destination and swapped in only when it is complete:
// a failed export reports its error, leaves no file and keeps a previous one.

#include <Application/Exporters/PDF/PDFFormatExporter.h>

#include <Platform/Core/Error.h>

class PDF_Exporter : public PDFFormatExporter {
public:
    PDF_Exporter(std::shared_ptr<Dodud> dodud, QString displayName);
    ~PDF_Exporter() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const ExporterClass& staticExporterClass();
    const ExporterClass& exporterClass() const override { return staticExporterClass(); }

    QString dpiPreferenceKey() const override { return QStringLiteral("PDFImageDPIExport"); }

    // The base's, then the save panel ("Export", only "pdf", the display name, the
    // starting folder of the run); its end goes to savePanelDidEnd.
    bool exportInWindow(const std::shared_ptr<ExporterSheets>& window) override;
    // Cancel writes nothing. Otherwise the panel's folder is remembered, the PDF written
    // on the progress sheet (a failure shown as the alert "Export Failed" with the
    // reason; the sheet's Cancel leaves no file) and the export ended.
    void savePanelDidEnd(const ExporterSheets::SavePanelResult& result);
    // The export into the file, with the progress sheet when there is a window: success,
    // or false with the reason (also when Cancel stopped it: exportShouldEnd()).
    bool exportToFile(const QString& destination, platform::Error* error = nullptr);
};
