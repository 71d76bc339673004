/*
 * Writes pages as image files through a staging location that replaces the destination at the end.
 * The save panel's result sets the folder, and prepareForExport() opens _replacement beside it.
 * exportImageData() then writes each page into the staging location and counts it, and
 * finishExport() commits if that count is above zero, while cleanUpExportFolder() and endExport()
 * drop what was not committed. An empty _replacement means that no output is in progress, and the
 * methods that use it check for that. The naming methods switch between one file and a folder of
 * files on singlePage().
 */
#include <Application/Exporters/ImageFile/ImageFile_Exporter.h>

#include <Application/Exporters/Base/ExporterStrings.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/Graphics/ImageSource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using ToonfoldExporters::localized;

namespace {

constexpr double kMaxBitmapSide = 32767;   // the drawing context's limit for each side
constexpr double kMaxBitmapBytes = double(platform::ImageSource::maxDecodedMegabytes) * 1024 * 1024;

platform::Size pixelSizeOfPage(platform::Size pageSize, int dpi)
{
    // The size the export renders at (the imager rounds its output to whole pixels).
    const platform::Size size = BitmapFormatExporter::destinationSizeForPageSize(pageSize, dpi);
    return ZVRoundRect(platform::Rect(platform::Point(0, 0), size)).size;
}

}  // namespace

ImageFile_Exporter::ImageFile_Exporter(std::shared_ptr<Dodud> dodud, QString displayName)
    : ImageExporter(std::move(dodud), std::move(displayName))
{
    // Makes sure the preferences have their registered values before initializeUI() runs on this
    // object.
    staticExporterClass();   // the class's defaults
}

ImageFile_Exporter::~ImageFile_Exporter() = default;

const platform::ClassInfo& ImageFile_Exporter::staticClassInfo()
{
    static const platform::ClassInfo info(QStringLiteral("ImageFile_Exporter"), &ImageExporter::staticClassInfo(), nullptr);
    return info;
}

const ExporterClass& ImageFile_Exporter::staticExporterClass()
{
    // Registering inside the static's initializer makes it happen once, however often and from
    // whichever thread this is called.
    static const ExporterClass cls = [] {
        platform::UserDefaults::standard().registerDefaults({
            {QStringLiteral("ImageExporterFormat"), platform::Value(3)},
            {QStringLiteral("ImageExporterDPI"), platform::Value(300)},
            {QStringLiteral("ImageExporterJPEGQuality"), platform::Value(0.75f)},
        });
        return ExporterClass{
            .name = QStringLiteral("ImageFile_Exporter"),
            .localizedNameKey = QStringLiteral("Export to Image(s)..."),
            .keyEquivalent = QStringLiteral("S"),
            .keyEquivalentModifierMask = ExporterCommandKeyMask | ExporterAlternateKeyMask,
            .toolIconName = QStringLiteral("export-images"),
            .toolNameKey = QStringLiteral("Images"),
            .toolDescriptionKey = QStringLiteral("Export to images"),
            .make = [](std::shared_ptr<Dodud> dodud, const QString& name) -> std::shared_ptr<Exporter> {
                return Exporter::exporterForDodud<ImageFile_Exporter>(std::move(dodud), name);
            },
        };
    }();
    return cls;
}

bool ImageFile_Exporter::bitmapFits(platform::Size pixels)
{
    // Phrased as conditions that must hold, so a side that is not a number fails as well. 2550 by
    // 3300 pixels take 33,660,000 bytes and pass; 32767 by 32767 pass the test of the sides but
    // take 4,294,705,156 bytes, well over 1 GiB, and fail.
    return pixels.width >= 1 && pixels.height >= 1 && pixels.width <= kMaxBitmapSide && pixels.height <= kMaxBitmapSide
           && pixels.width * pixels.height * 4 <= kMaxBitmapBytes;
}

void ImageFile_Exporter::initializeUI()
{
    ImageExporter::initializeUI();
    // Comes after the base class's setup because it removes items from the menu in place.
    trimResolutionMenu();
}

void ImageFile_Exporter::trimResolutionMenu()
{
    // An allocation probe tells nothing under overcommit: offer a resolution only when
    // its bitmap is within the drawing context's sides and the picture size limit.
    const platform::Size pageSize = dodud()->pageFormat()->size();
    // Runs from the last item to the first because a removal shifts the items behind it. Counting
    // upwards, removing item 1 would move item 2 into its place and the loop would step over it.
    for (int i = int(resolutionItems().size()) - 1; i >= 0; --i) {
        const int tag = resolutionItems()[i].tag;
        const platform::Size pixels = pixelSizeOfPage(pageSize, tag);
        if (!bitmapFits(pixels)) {
            ZV_WARN(QStringLiteral("bitmap of size: %1 failed").arg(platform::NSStringFromSize(pixels)));
            removeResolutionItemAt(i);
        } else {
            // Nothing is allocated here. The byte count is a figure for the log, twice the bitmap
            // at four bytes a pixel: 67,320,000 for 2550 by 3300.
            ZV_INFO(QStringLiteral("dpi: %1 malloc(%2) and bitmap of size: %3 succeeded")
                        .arg(tag)
                        .arg(quint64(pixels.width * pixels.height * 4 * 2))
                        .arg(platform::NSStringFromSize(pixels)));
        }
    }
}

// A twelve-page comic with the range 5 to 5 counts as a single page; equal fields mean nothing
// while another page mode is chosen.
bool ImageFile_Exporter::exportsSinglePage() const
{
    return pageCount() == 1
           || (pageMode() == PageMode::Range && fieldValue(PageField::From) == fieldValue(PageField::To));
}

bool ImageFile_Exporter::exportInWindow(const std::shared_ptr<ExporterSheets>& window)
{
    if (!window)
        return false;
    ImageExporter::exportInWindow(window);
    const platform::Size pageSize = dodud()->pageFormat()->size();
    const platform::Size inches(pageSize.width / 72, pageSize.height / 72);
    ZV_INFO(QStringLiteral("page size in inches: %1").arg(platform::NSStringFromSize(inches)));
    // Trimming can empty the menu. No resolution is left to export at then, so the export stops
    // before a panel opens.
    if (resolutionItems().isEmpty()) {
        ZV_ERROR(QStringLiteral("page size is too large to export: %1 pts").arg(platform::NSStringFromSize(pageSize)));
        showAlert(localized(QStringLiteral("The page is too large")),
                  localized(QStringLiteral("Your computer does not have the capacity to export images at this page size. "
                                           "Try making the page smaller.")),
                  localized(QStringLiteral("OK")), true);
        return false;
    }

    ExporterSheets::SavePanel panel;
    panel.prompt = localized(QStringLiteral("Export"));
    panel.nameFieldValue = displayName();
    panel.directory = savePanelStartDirectory();
    // A single file gets the extension of the chosen format. Several pages go into a folder, whose
    // name needs none.
    if (exportsSinglePage())
        panel.allowedExtensions = {typeToExtension(format())};
    // The panel's completion holds the exporter until the export has ended.
    auto self = std::static_pointer_cast<ImageFile_Exporter>(shared_from_this());
    window->beginSavePanel(panel, [self](const ExporterSheets::SavePanelResult& result) { self->exportDidEnd(result); });
    return true;
}

void ImageFile_Exporter::exportDidEnd(const ExporterSheets::SavePanelResult& result)
{
    // Set before the base class receives the result, because prepareForExport() and the naming
    // methods read the destination from getFolder().
    setFolder(result.path);
    saveDefaultSavePanelFolder(result.directory);
    ImageExporter::exportDidEnd(result);
}

// After finishExport() or cleanUpExportFolder() the replacement is already empty; the reset
// matters for an export that ended without reaching either.
void ImageFile_Exporter::endExport()
{
    _replacement.reset();   // discards what an unfinished export wrote
    ImageExporter::endExport();
}

void ImageFile_Exporter::saveDefaults()
{
    // These are the keys that staticExporterClass() registers values for, so a renamed key has to
    // change in both places.
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(formatPreferenceKey(), format());
    defaults.setInteger(dpiPreferenceKey(), dpi());
    defaults.setFloat(jpegQualityPreferenceKey(), quality());
}

// On failure the user is told here and _replacement stays empty, which turns the later
// finishExport() and cleanUpExportFolder() into no-ops. The page count starts over so that pages
// of an earlier run cannot make finishExport() commit an empty output.
bool ImageFile_Exporter::prepareForExport()
{
    // The destination is replaced only when the export ends well: everything is
    // written into a fresh sibling first.
    _pagesWritten = 0;
    platform::Error error;
    const auto kind = singlePage() ? platform::SafeReplacement::Kind::File : platform::SafeReplacement::Kind::Folder;
    _replacement = platform::SafeReplacement::begin(getFolder(), kind, &error);
    if (_replacement)
        return true;
    showAlert(localized(QStringLiteral("Export to Image failed")),
              localized(QStringLiteral("Unable to export image to: %1")).arg(getFolder()), localized(QStringLiteral("OK")));
    const QString line = singlePage() ? QStringLiteral("couldn't create file: %1") : QStringLiteral("couldn't create directory: %1");
    ZV_ERROR(line.arg(getFolder()) + QStringLiteral(" - ") + error.localizedDescription());
    return false;
}

QString ImageFile_Exporter::stagingPathForPath(const QString& path) const
{
    if (!_replacement)
        return {};
    if (_replacement->kind() == platform::SafeReplacement::Kind::File)
        return _replacement->path();
    return QDir(_replacement->path()).filePath(QFileInfo(path).fileName());
}

void ImageFile_Exporter::failedToWriteTo(const QString& path)
{
    showAlert(localized(QStringLiteral("Export to Image failed")),
              localized(QStringLiteral("Unable to export image to: %1. Reducing the DPI might help.")).arg(path),
              localized(QStringLiteral("OK")));
    ZV_ERROR(QStringLiteral("couldn't write file: %1").arg(path));
}

void ImageFile_Exporter::exportImageData(const QByteArray& data, const QString& path, bool)
{
    const QString staging = stagingPathForPath(path);
    QFile file(staging);
    // The tests stop at the first failure, so empty page data never creates a file. write() may
    // only fill a buffer, which is why flush() is checked too: a full disk can first show there.
    if (data.isEmpty() || staging.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(data) != data.size() || !file.flush()) {
        failedToWriteTo(path);
        return;
    }
    file.close();
    // Closing can fail after a good flush, so the error is read once more before the page counts
    // as written.
    if (file.error() != QFileDevice::NoError) {
        failedToWriteTo(path);
        return;
    }
    // Only a page that passed all the checks is counted, and finishExport() relies on that.
    ++_pagesWritten;
}

void ImageFile_Exporter::finishExport()
{
    if (!_replacement)
        return;
    // An export that wrote no page leaves the previous output as it was.
    if (_pagesWritten == 0) {
        _replacement->discard();
        _replacement.reset();
        return;
    }
    platform::Error error;
    // Until this succeeds the earlier output is still in place. The user is told of a failure
    // here, and the replacement is dropped in both cases.
    if (!_replacement->commit(&error)) {
        showAlert(localized(QStringLiteral("Export to Image failed")),
                  localized(QStringLiteral("Unable to export image to: %1")).arg(getFolder()), localized(QStringLiteral("OK")));
        ZV_ERROR(QStringLiteral("couldn't replace: %1 - %2").arg(getFolder(), error.localizedDescription()));
    }
    _replacement.reset();
}

// Acts on the staging location and leaves the path in getFolder() alone, since the user's earlier
// output may be there.
void ImageFile_Exporter::cleanUpExportFolder()
{
    if (_replacement)
        _replacement->discard();
    _replacement.reset();
}

QString ImageFile_Exporter::filename() const
{
    return QFileInfo(getFolder()).fileName();
}

// For a single page getFolder() is the picture's own path, so the name is placed in its parent:
// with a folder of /out/Cover.png, the name Cover.png gives /out/Cover.png again rather than a
// path below the file.
QString ImageFile_Exporter::fullFilepathForFile(const QString& name) const
{
    if (singlePage())
        return QDir(QFileInfo(getFolder()).path()).filePath(name);
    return ImageExporter::fullFilepathForFile(name);
}

QString ImageFile_Exporter::formattedFilenameForFile(const QString& stem, int leadingZeros, int pageNumber,
                                                     const QString& extension) const
{
    // The stem comes back untouched, so a typed name keeps its own extension. For several pages
    // the stem is ignored in favour of a fixed one.
    if (singlePage())
        return stem;
    return ImageExporter::formattedFilenameForFile(QStringLiteral("Page"), leadingZeros, pageNumber, extension);
}
