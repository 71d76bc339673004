/*
 * Turns the chosen pages into one EPUB archive after the save panel closes. exportInWindow() opens
 * the panel, whose completion calls exportDidEnd(); that checks the range, takes over the edited
 * title, prepares the base classes and the progress sheet, and hands over to writeBook().
 * writeBook() reports a failure by returning false with the error set, and a cancel through its
 * flag with a true result, so the caller can tell them apart. Each way out of exportDidEnd() goes
 * through endExport().
 */
#include <Application/Exporters/EPUB/ePub_Exporter.h>

#include <Application/Exporters/Base/ExporterStrings.h>
#include <Application/Exporters/Archive/ArchivePagePictureError.h>

#include <Application/Exporters/Archive/ArchivePageRange.h>
#include <Application/Exporters/Archive/ArchiveReplacement.h>
#include <Application/Exporters/EPUB/EPubBookFiles.h>
#include <Application/Exporters/EPUB/EPubPackageFile.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/Core/UserNames.h>

using namespace ToonfoldExporters;

ePub_Exporter::ePub_Exporter(std::shared_ptr<Dodud> dodud, QString displayName)
    : ImageExporter(std::move(dodud), std::move(displayName))
{
}

ePub_Exporter::~ePub_Exporter() = default;

const platform::ClassInfo& ePub_Exporter::staticClassInfo()
{
    static const platform::ClassInfo info(QStringLiteral("ePub_Exporter"), &ImageExporter::staticClassInfo(), nullptr);
    return info;
}

const ExporterClass& ePub_Exporter::staticExporterClass()
{
    static const ExporterClass cls{
        .name = QStringLiteral("ePub_Exporter"),
        .localizedNameKey = QStringLiteral("Export to ePub..."),
        .keyEquivalent = QString(""),
        .toolIconName = QStringLiteral("export-epub"),
        .toolNameKey = QStringLiteral("ePub"),
        .toolDescriptionKey = QStringLiteral("Export to ePub"),
        .make = [](std::shared_ptr<Dodud> dodud, const QString& name) -> std::shared_ptr<Exporter> {
            return Exporter::exporterForDodud<ePub_Exporter>(std::move(dodud), name);
        },
    };
    return cls;
}

void ePub_Exporter::initializeUI()
{
    // Author and title are set anew at each call and replace what was typed before; the genre
    // keeps its value.
    ImageExporter::initializeUI();   // the quality: the stored one, else 0.5
    _author = platform::fullUserName();
    _title = displayName();
}

void ePub_Exporter::saveDefaults()
{
    // Only the quality is stored, because format() and dpi() are constants in this class.
    platform::UserDefaults::standard().setFloat(jpegQualityPreferenceKey(), quality());
}

bool ePub_Exporter::exportInWindow(const std::shared_ptr<ExporterSheets>& window)
{
    ZV_DEBUG(QStringLiteral("displayName: %1").arg(displayName()));
    ImageExporter::exportInWindow(window);
    ExporterSheets::SavePanel panel;
    panel.prompt = localized(QStringLiteral("Export"));
    panel.nameFieldValue = displayName();
    panel.directory = savePanelStartDirectory();
    panel.allowedExtensions = {QStringLiteral("epub")};
    // The panel's completion holds the exporter until the export has ended.
    auto self = std::static_pointer_cast<ePub_Exporter>(shared_from_this());
    window->beginSavePanel(panel, [self](const ExporterSheets::SavePanelResult& result) { self->exportDidEnd(result); });
    // True says nothing about whether a book gets written; that is decided in exportDidEnd().
    return true;
}

void ePub_Exporter::exportDidEnd(const ExporterSheets::SavePanelResult& result)
{
    _exportName = result.path;
    // The panel's folder is remembered after a cancel too, since this runs before the return code
    // is checked.
    saveDefaultSavePanelFolder(result.directory);
    if (result.returnCode == 0) {
        ZV_DEBUG(QStringLiteral("cancelled"));
        endExport();
        return;
    }

    // An empty comic or a range beyond it would name a cover page that does not exist.
    const auto range = archivePageRange(*this);
    if (!range) {
        ZV_WARN(QStringLiteral("nothing to export"));
        showAlert(localized(QStringLiteral("Export to ePub")),
                  localized(QStringLiteral("There is nothing to export: the chosen range holds no pages.")),
                  localized(QStringLiteral("OK")));
        endExport();
        return;
    }

    saveDefaults();
    _properties.clear();
    // From here the book carries the title as the user left it: the navigation and package files
    // both read _dodudName.
    setDodudName(_title);
    setFolder(_exportName);
    // The bitmap base's preparation only: the file at the destination stays until the new
    // book replaces it.
    BitmapFormatExporter::beginExport();
    prepareForExport();
    beginProgressSheet();

    bool cancelled = false;
    platform::Error error;
    // A cancelled export also lands in this branch when finishing its partial book fails, so the
    // user then sees the failure message.
    if (!writeBook(range->first, range->last, &cancelled, &error)) {
        exportFailed(error);
        return;
    }
    if (cancelled)
        cleanUpExportFolder();
    endProgressSheet();
    endExport();
}

bool ePub_Exporter::writeBook(int first, int last, bool* cancelled, platform::Error* error)
{
    auto book = ArchiveReplacement::begin(_exportName, error);
    if (!book)
        return false;
    ZipWriter& zip = book->zip();
    // One identifier serves both the navigation file and the package file, which have to agree on
    // it.
    const QString identifier = ZVAdditions::stringWithUUID();
    // The EPUB container format wants the mimetype entry first in the archive and uncompressed, so
    // that a reader can recognise the file from its first bytes. Keep this call ahead of the
    // others and Stored. The chain stops at the first entry that fails, leaving that entry's error
    // for the caller.
    if (!zip.addFile(EPubMimetypeEntry, ZipWriter::Compression::Stored, epubMimetype(), error)
        || !zip.addFile(EPubContainerEntry, ZipWriter::Compression::Deflated, epubContainerFile(), error)
        || !zip.addFile(EPubDisplayOptionsEntry, ZipWriter::Compression::Deflated, epubDisplayOptionsFile(), error)
        || !zip.addFile(EPubNavigationEntry, ZipWriter::Compression::Deflated,
                        epubNavigationFile(identifier, _dodudName, first), error))
        return false;

    EPubPackageFile package({_dodudName, _author, _genre, identifier, first});
    // The picture size at 72 dpi: the page format's size, each side cut to an integer.
    const platform::Size pageSize = dodud()->pageRect().size;
    // A page of 595.28 by 841.89 points becomes 595 by 841 pixels.
    const int width = int(pageSize.width), height = int(pageSize.height);
    const platform::Size pictureSize(width, height);
    const auto& pages = dodud()->pages();
    // Both ends are zero-based indices and included: 2 to 4 renders pages[2], pages[3] and
    // pages[4].
    for (int i = first; i <= last; ++i) {
        // Asked before a page is begun, so a cancel falls between pages and the ones already added
        // are complete.
        if (exportShouldEnd()) {
            ZV_INFO(QStringLiteral("User cancelled export"));
            *cancelled = true;
            break;
        }
        showPageProgress(i);
        // Rendered at exactly the size the page document gives it.
        const QByteArray picture = generateImageDataForPage(pages[std::size_t(i)], format(), quality(), dpi(), pictureSize);
        // Empty data is the sign of a failed rendering and brings no error with it, so the error
        // is filled in here.
        if (picture.isEmpty()) {
            platform::setError(error, pagePictureError(i));
            return false;
        }
        package.addPage(i);
        if (!zip.addFile(epubPageDocumentName(i), ZipWriter::Compression::Deflated, epubPageDocument(i, width, height), error)
            || !zip.addFile(epubPagePictureName(i), ZipWriter::Compression::Deflated, picture, error))
            return false;
        pumpProgress();
    }
    // Cancelled before the first page: a book without pages would name a cover that is
    // not there, so nothing replaces what was at the destination.
    if (package.pageCount() == 0)
        return true;
    // This has to follow the loop, when the package lists just the pages whose files are in the
    // archive. A cancel before index 3 of the range 0 to 9 leaves pages 0 to 2 listed.
    if (!zip.addFile(EPubPackageEntry, ZipWriter::Compression::Deflated, package.text(), error))
        return false;
    return book->commit(error);
}

// Ends the export itself, so the caller must return straight after it.
void ePub_Exporter::exportFailed(const platform::Error& error)
{
    ZV_ERROR(QStringLiteral("file error: %1").arg(error.localizedDescription()));
    showAlert(localized(QStringLiteral("Export to ePub")),
              localized(QStringLiteral("There was a problem creating the ePub document. The export cannot continue.")),
              localized(QStringLiteral("OK")));
    endProgressSheet();
    endExport();
}
