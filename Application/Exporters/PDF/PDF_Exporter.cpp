/*
 * Asks for a destination through a save panel and prints the chosen pages into one PDF there.
 * Control runs from exportInWindow through the panel's completion to savePanelDidEnd, which calls
 * exportToFile and then endExport. exportToFile starts with beginExport, because that creates the
 * print view the job draws through, and leaves endExport to its caller. Cancelling, in the panel
 * or on the progress sheet, ends the export without an alert.
 */
#include <Application/Exporters/PDF/PDF_Exporter.h>

#include <Application/Exporters/Base/ExporterStrings.h>

#include <Application/Exporters/Printing/PDFPrintOperation.h>
#include <Application/Exporters/Printing/RVPrintView.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/GeometryText.h>

using ToonfoldExporters::localized;

PDF_Exporter::PDF_Exporter(std::shared_ptr<Dodud> dodud, QString displayName)
    : PDFFormatExporter(std::move(dodud), std::move(displayName))
{
}

PDF_Exporter::~PDF_Exporter() = default;

const platform::ClassInfo& PDF_Exporter::staticClassInfo()
{
    static const platform::ClassInfo info(QStringLiteral("PDF_Exporter"), &PDFFormatExporter::staticClassInfo(), nullptr);
    return info;
}

const ExporterClass& PDF_Exporter::staticExporterClass()
{
    static const ExporterClass cls{
        .name = QStringLiteral("PDF_Exporter"),
        .localizedNameKey = QStringLiteral("Export to PDF..."),
        .toolIconName = QStringLiteral("export-pdf"),
        .toolNameKey = QStringLiteral("PDF"),
        .toolDescriptionKey = QStringLiteral("Export to PDF"),
        .make = [](std::shared_ptr<Dodud> dodud, const QString& name) -> std::shared_ptr<Exporter> {
            return Exporter::exporterForDodud<PDF_Exporter>(std::move(dodud), name);
        },
    };
    return cls;
}

bool PDF_Exporter::exportInWindow(const std::shared_ptr<ExporterSheets>& window)
{
    PDFFormatExporter::exportInWindow(window);
    ExporterSheets::SavePanel panel;
    panel.prompt = localized(QStringLiteral("Export"));
    panel.nameFieldValue = displayName();
    panel.directory = savePanelStartDirectory();
    panel.allowedExtensions = {QStringLiteral("pdf")};
    if (!panel.directory.isEmpty())
        ZV_INFO(QStringLiteral("default folder: %1 ...").arg(panel.directory));
    // The panel's completion holds the exporter until the export has ended.
    auto self = std::static_pointer_cast<PDF_Exporter>(shared_from_this());
    window->beginSavePanel(panel, [self](const ExporterSheets::SavePanelResult& result) { self->savePanelDidEnd(result); });
    return true;
}

void PDF_Exporter::savePanelDidEnd(const ExporterSheets::SavePanelResult& result)
{
    // A return code of 0 means the panel was cancelled: the export still has to be ended, but
    // nothing is remembered or written.
    if (result.returnCode == 0) {
        endExport();
        return;
    }
    // The folder is stored before the export runs, so it is remembered even when writing fails.
    saveDefaultSavePanelFolder(result.directory);
    platform::Error error;
    // A stopped export also returns false, so exportShouldEnd() keeps the user's own Cancel from
    // being reported as a failure.
    if (!exportToFile(result.path, &error) && !exportShouldEnd()) {
        QString message = localized(QStringLiteral("Unable to export to: %1")).arg(result.path);
        // The failure reason is preferred and the description is the fallback; when both are empty
        // the alert names only the destination.
        const QString reason = error.localizedFailureReason().isEmpty() ? error.localizedDescription()
                                                                        : error.localizedFailureReason();
        if (!reason.isEmpty())
            message += QStringLiteral("\n") + reason;
        showAlert(localized(QStringLiteral("Export Failed")), message, localized(QStringLiteral("OK")), true);
    }
    endExport();
}

bool PDF_Exporter::exportToFile(const QString& destination, platform::Error* error)
{
    beginExport();
    // Without a page format the comic's page rectangle supplies the paper size, and the log then
    // says portrait.
    const std::shared_ptr<PageFormat>& format = dodud()->pageFormat();
    // The paper is the page format's size, which already follows its orientation.
    const platform::Size paper = format ? format->size() : dodud()->pageRect().size;
    ZV_INFO(QStringLiteral("setting paper size and orientation... %1 %2")
                .arg(platform::NSStringFromSize(paper), format && !format->portrait() ? QStringLiteral("landscape")
                                                                                     : QStringLiteral("portrait")));
    tfexport::PDFPrintOperation job(printView(), paper);
    ZV_INFO(QStringLiteral("setting page range from: %1 to %2 ...").arg(fromPageNumber()).arg(toPageNumber()));
    job.setPageRange(fromPageNumber(), toPageNumber());
    job.setDrawsHeaderAndFooter(false);
    // The progress sheet follows the sheets; its Cancel stops the job before the next.
    job.setWillDrawSheet([this](std::int64_t sheet) {
        // Sheets count from 1 and the progress from 0, so sheet 1 reports page 0. pumpProgress()
        // runs before exportShouldEnd() is read, so that a Cancel it lets through stops the job
        // before this sheet, not the next.
        showPageProgress(int(sheet) - 1);
        pumpProgress();
        return !exportShouldEnd();
    });
    ZV_INFO(QStringLiteral("setting save URL to: %1 ...").arg(destination));
    ZV_INFO(QStringLiteral("running print operation..."));
    // A local error receives the reason, so it can be logged even when the caller passes no error
    // object.
    platform::Error failure;
    beginProgressSheet();
    const bool written = job.runToFile(destination, &failure);
    endProgressSheet();
    // Tested before the failure case, as a cancelled run also returns false but is logged only as
    // information.
    if (job.cancelled()) {
        ZV_INFO(QStringLiteral("user cancelled export..."));
        platform::setError(error, failure);
    } else if (!written) {
        ZV_ERROR(QStringLiteral("couldn't export to %1: %2").arg(destination, failure.localizedDescription()));
        platform::setError(error, failure);
    }
    return written;
}
