/*
 * Exports a page range as one zip archive with a loop of its own, which replaces the image
 * family's loop by overriding exportDidEnd. The save panel gives the destination and
 * archivePageRange the zero-based first and last page; writeArchive then renders each page, adds
 * it to a replacement archive and commits that at the end. Errors come back through a
 * platform::Error to exportFailed. Each way out of exportDidEnd reaches endExport once, and the
 * progress sheet is closed wherever it was opened.
 */
#include <Application/Exporters/CBZ/CBZ_Exporter.h>

#include <Application/Exporters/Base/ExporterStrings.h>
#include <Application/Exporters/Archive/ArchivePagePictureError.h>

#include <Application/Exporters/Archive/ArchivePageRange.h>
#include <Application/Exporters/Archive/ArchiveReplacement.h>
#include <Application/Exporters/CBZ/CBZPageNames.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/UserDefaults.h>

using namespace ToonfoldExporters;

CBZ_Exporter::CBZ_Exporter(std::shared_ptr<Dodud> dodud, QString displayName)
    : ImageExporter(std::move(dodud), std::move(displayName))
{
}

CBZ_Exporter::~CBZ_Exporter() = default;

const platform::ClassInfo& CBZ_Exporter::staticClassInfo()
{
    static const platform::ClassInfo info(QStringLiteral("CBZ_Exporter"), &ImageExporter::staticClassInfo(), nullptr);
    return info;
}

const ExporterClass& CBZ_Exporter::staticExporterClass()
{
    static const ExporterClass cls{
        .name = QStringLiteral("CBZ_Exporter"),
        .localizedNameKey = QStringLiteral("Export to CBZ..."),
        .keyEquivalent = QString(""),
        .toolIconName = QStringLiteral("export-cbz"),
        .toolNameKey = QStringLiteral("CBZ"),
        .toolDescriptionKey = QStringLiteral("Export to CBZ"),
        .make = [](std::shared_ptr<Dodud> dodud, const QString& name) -> std::shared_ptr<Exporter> {
            return Exporter::exporterForDodud<CBZ_Exporter>(std::move(dodud), name);
        },
    };
    return cls;
}

void CBZ_Exporter::saveDefaults()
{
    // Only the quality is stored, because format and resolution are constants in this class.
    platform::UserDefaults::standard().setFloat(jpegQualityPreferenceKey(), quality());
}

bool CBZ_Exporter::exportInWindow(const std::shared_ptr<ExporterSheets>& window)
{
    ZV_DEBUG(QStringLiteral("displayName: %1").arg(displayName()));
    ImageExporter::exportInWindow(window);
    ExporterSheets::SavePanel panel;
    panel.prompt = localized(QStringLiteral("Export"));
    panel.nameFieldValue = displayName();
    panel.directory = savePanelStartDirectory();
    if (!panel.directory.isEmpty())
        ZV_INFO(QStringLiteral("exporting to folder: %1").arg(panel.directory));
    panel.allowedExtensions = {QStringLiteral("cbz")};
    // The panel's completion holds the exporter until the export has ended.
    auto self = std::static_pointer_cast<CBZ_Exporter>(shared_from_this());
    window->beginSavePanel(panel, [self](const ExporterSheets::SavePanelResult& result) { self->exportDidEnd(result); });
    return true;
}

void CBZ_Exporter::exportDidEnd(const ExporterSheets::SavePanelResult& result)
{
    _exportName = result.path;
    saveDefaultSavePanelFolder(result.directory);
    if (result.returnCode == 0) {
        ZV_DEBUG(QStringLiteral("cancelled"));
        endExport();
        return;
    }

    const auto range = archivePageRange(*this);
    if (!range) {
        ZV_WARN(QStringLiteral("nothing to export"));
        showAlert(localized(QStringLiteral("Export to CBZ")),
                  localized(QStringLiteral("There is nothing to export: the chosen range holds no pages.")),
                  localized(QStringLiteral("OK")));
        endExport();
        return;
    }
    ZV_DEBUG(QStringLiteral("exporting from page: %1 to: %2").arg(range->first).arg(range->last));

    // Comes after the two early returns, so a cancelled panel or an empty range leaves the stored
    // quality as it was.
    saveDefaults();
    _properties.clear();
    // From here getFolder() answers the path of the archive, not that of a directory.
    setFolder(_exportName);
    // The bitmap base's preparation only: the file at the destination stays until the new
    // archive replaces it.
    BitmapFormatExporter::beginExport();
    prepareForExport();
    beginProgressSheet();

    bool cancelled = false;
    platform::Error error;
    // False means failure only; a cancel returns true and is told through the flag. exportFailed
    // closes the sheet and ends the export itself, so nothing may follow it here.
    if (!writeArchive(range->first, range->last, &cancelled, &error)) {
        exportFailed(error);
        return;
    }
    // An override of this hook must spare the destination, which by now may hold the archive of
    // the pages done.
    if (cancelled)
        cleanUpExportFolder();
    endProgressSheet();
    endExport();
}

// A failure returns before commit, so the destination is not replaced. A cancel leaves the loop
// and still commits what was written: with first 4 and last 9, a cancel seen at index 6 keeps the
// pages numbered 5 and 6.
bool CBZ_Exporter::writeArchive(int first, int last, bool* cancelled, platform::Error* error)
{
    auto archive = ArchiveReplacement::begin(_exportName, error);
    if (!archive)
        return false;
    const auto& pages = dodud()->pages();
    const int pageCount = int(pages.size());
    const int count = last - first + 1;
    int written = 0;
    for (int i = first; i <= last; ++i) {
        ZV_DEBUG(QStringLiteral("exporting page %1 of %2").arg(i).arg(count));
        if (exportShouldEnd()) {
            ZV_DEBUG(QStringLiteral("ending export"));
            *cancelled = true;
            break;
        }
        showPageProgress(i);
        // format() and dpi() are this class's constants, 3 and 132, which hide the menu getters of
        // ImageExporter. Those are not virtual, so code in the base class would still read the
        // menus.
        const QByteArray picture = generateImageDataForPage(pages[std::size_t(i)], format(), quality(), dpi());
        // One page that cannot be made fails the whole archive, so no archive is committed with a
        // gap in it.
        if (picture.isEmpty()) {
            platform::setError(error, pagePictureError(i));
            return false;
        }
        // The width comes from the whole comic, not the range: index 9 of 120 pages is named
        // Page-010.
        if (!archive->zip().addFile(cbzPageEntryName(i + 1, pageCount, typeToExtension(format())),
                                    ZipWriter::Compression::Deflated, picture, error))
            return false;
        ++written;
        pumpProgress();
    }
    // Cancelled before the first page: an empty archive does not replace what was there.
    if (written == 0)
        return true;
    return archive->commit(error);
}

void CBZ_Exporter::exportFailed(const platform::Error& error)
{
    ZV_ERROR(QStringLiteral("file error: %1").arg(error.localizedDescription()));
    showAlert(localized(QStringLiteral("Export to CBZ")),
              localized(QStringLiteral("There was a problem creating the CBZ document. The export cannot continue.")),
              localized(QStringLiteral("OK")));
    endProgressSheet();
    endExport();
}
