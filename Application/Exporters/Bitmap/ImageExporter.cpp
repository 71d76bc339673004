/*
 * Fills the format and resolution menus from a property list, restores the stored choices as
 * indexes into them, and runs the page loop. initializeUI has to come first, because format() and
 * dpi() answer only their fallbacks, 3 and 0, while nothing is selected. Once the save panel ends
 * with 1, the loop stores the settings, begins and prepares the export, then passes each page's
 * data to exportImageData. It closes with finishExport or, after a cancel, cleanUpExportFolder;
 * exportDidEnd calls endExport whatever the outcome.
 */
#include <Application/Exporters/Bitmap/ImageExporter.h>

#include <Application/Exporters/Base/ExporterStrings.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Core/UserDefaults.h>

#include <QDir>

#include <cstdlib>

using ToonfoldExporters::localized;

namespace {

QList<ImageExporter::MenuItem> menuItems(const platform::Value& list)
{
    QList<ImageExporter::MenuItem> items;
    for (const platform::Value& entry : list.toList()) {
        const platform::ValueMap& item = entry.toMap();
        // An entry without a numeric tag is dropped, since the tag is the value that format() and
        // dpi() hand to the renderer.
        if (item.value(QStringLiteral("tag")).isNumber())
            items.append({item.value(QStringLiteral("title")).toString(), item.value(QStringLiteral("tag")).toInt()});
    }
    return items;
}

// The first of several items with the same tag wins; -1 is also the members' value for no
// selection.
int indexOfTag(const QList<ImageExporter::MenuItem>& items, int tag)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].tag == tag)
            return i;
    return -1;
}

QString menuDescription(const QList<ImageExporter::MenuItem>& items)
{
    QStringList titles;
    for (const ImageExporter::MenuItem& item : items)
        titles.append(QStringLiteral("%1 (%2)").arg(item.title).arg(item.tag));
    return QStringLiteral("(") + titles.join(QStringLiteral(", ")) + QStringLiteral(")");
}

}  // namespace

const platform::ClassInfo& ImageExporter::staticClassInfo()
{
    static const platform::ClassInfo info(QStringLiteral("ImageExporter"), &BitmapFormatExporter::staticClassInfo(), nullptr);
    return info;
}

void ImageExporter::loadInterfaceFile()
{
    const QString path = platform::Bundle::mainBundle().pathForResource(QStringLiteral("Interfaces/") + nibName(),
                                                                        QStringLiteral("plist"));
    if (path.isEmpty())
        return;   // no interface file: the menus stay empty
    const platform::ValueMap file = platform::PropertyListSerialization::propertyListWithContentsOfFile(path).toMap();
    _formatItems = menuItems(file.value(QStringLiteral("FormatMenu")));
    _dpiItems = menuItems(file.value(QStringLiteral("ResolutionMenu")));
}

void ImageExporter::initializeUI()
{
    BitmapFormatExporter::initializeUI();
    // The menus must be filled before anything is selected, because the selections below are
    // indexes into them.
    loadInterfaceFile();
    auto& defaults = platform::UserDefaults::standard();

    // The format: the stored code, else JPEG; an unknown code falls back to JPEG.
    int format = 3;
    if (!formatPreferenceKey().isNull() && defaults.objectForKey(formatPreferenceKey()).isNumber())
        format = int(defaults.integerForKey(formatPreferenceKey()));
    _selectedFormat = indexOfTag(_formatItems, format);
    if (_selectedFormat < 0) {
        ZV_WARN(QStringLiteral("Default image exporter format unknown : %1").arg(format));
        _selectedFormat = indexOfTag(_formatItems, 3);
        if (_selectedFormat < 0)
            ZV_WARN(QStringLiteral("Image exporter format not found in the format menu : %1 - %2")
                        .arg(format)
                        .arg(menuDescription(_formatItems)));
        // With 9 stored and no such item, the quality box below is then judged by 3 instead of 9.
        format = 3;
    }

    // The resolution: the stored one, else the first item. A stored value that no item
    // has selects the nearest item, the lower of two equally near.
    _selectedDpi = _dpiItems.isEmpty() ? -1 : 0;
    if (!dpiPreferenceKey().isNull() && defaults.objectForKey(dpiPreferenceKey()).isNumber())
        selectResolution(int(defaults.integerForKey(dpiPreferenceKey())));

    // The quality: the stored one, else 0.5.
    float quality = 0.5f;
    if (!jpegQualityPreferenceKey().isNull() && defaults.hasValueForKey(jpegQualityPreferenceKey()))
        quality = defaults.floatForKey(jpegQualityPreferenceKey());
    setQuality(quality);

    _qualityBoxHidden = !formatTakesQuality(format);
}

int ImageExporter::format() const
{
    return _selectedFormat >= 0 ? _formatItems[_selectedFormat].tag : 3;
}

int ImageExporter::dpi() const
{
    return _selectedDpi >= 0 ? _dpiItems[_selectedDpi].tag : 0;
}

void ImageExporter::chooseFormat(int tag)
{
    const int index = indexOfTag(_formatItems, tag);
    if (index >= 0)
        _selectedFormat = index;
    _qualityBoxHidden = !formatTakesQuality(tag);
    formatChanged();
}

// Scans the whole list, so the items need no order, and leaves -1 when it is empty. With items 72,
// 150 and 300, a request for 111 is 39 away from both 72 and 150, and the tie goes to 72.
void ImageExporter::selectResolutionIndexNearest(int dpi)
{
    _selectedDpi = -1;
    for (int i = 0; i < _dpiItems.size(); ++i) {
        if (_selectedDpi < 0) {
            _selectedDpi = i;
            continue;
        }
        const int best = std::abs(_dpiItems[_selectedDpi].tag - dpi);
        const int here = std::abs(_dpiItems[i].tag - dpi);
        if (here < best || (here == best && _dpiItems[i].tag < _dpiItems[_selectedDpi].tag))
            _selectedDpi = i;
    }
}

void ImageExporter::selectResolution(int dpi)
{
    selectResolutionIndexNearest(dpi);
}

void ImageExporter::setQuality(float quality)
{
    _quality = std::clamp(quality, 0.0f, 1.0f);
}

void ImageExporter::removeResolutionItemAt(int index)
{
    if (index < 0 || index >= _dpiItems.size())
        return;
    // Read before the removal, because dpi() finds the tag through _selectedDpi, which no longer
    // points at that item afterwards.
    const int selected = dpi();
    const bool wasSelected = index == _selectedDpi;
    _dpiItems.removeAt(index);
    // Removing the selected 150 from 72, 150 and 300 selects 72, which is 78 away against 150 for
    // 300. Removing an item before the selection only shifts its index, so 2 becomes 1.
    if (wasSelected)
        selectResolutionIndexNearest(selected);
    else if (_selectedDpi > index)
        --_selectedDpi;
}

void ImageExporter::exportImageData(const QByteArray&, const QString&, bool) {}

QString ImageExporter::fullFilepathForFile(const QString& name) const
{
    return QDir(_folder).filePath(name);
}

QString ImageExporter::formattedFilenameForFile(const QString& stem, int leadingZeros, int pageNumber,
                                                const QString& extension) const
{
    // leadingZeros is the full width of the number, not a count of zeros: stem Page, width 3, page
    // 7 and png give Page_007.png.
    return QStringLiteral("%1_%2.%3").arg(stem).arg(pageNumber, leadingZeros, 10, QLatin1Char('0')).arg(extension);
}

// Counts how often the number can be divided by ten: 250 goes to 25, then 2, which makes 3 digits.
// Zero gives 1.
int ImageExporter::digitsOfPageCount(int pageCount)
{
    int digits = 1;
    for (int n = pageCount; n >= 10; n /= 10)
        ++digits;
    return digits;
}

void ImageExporter::exportDidEnd(const ExporterSheets::SavePanelResult& result)
{
    commonExportDidEnd(result.returnCode);
    endExport();
}

void ImageExporter::commonExportDidEnd(int returnCode)
{
    if (returnCode != 1)
        return;
    // Saved before beginExport, so the choices are kept even when the export cannot begin.
    saveDefaults();
    if (!beginExport()) {
        showAlert(localized(QStringLiteral("Export Failed")),
                  localized(QStringLiteral("Unable to export to: %1")).arg(_folder), localized(QStringLiteral("OK")));
        return;
    }

    const Dodud::PageList& pages = dodud()->pages();
    const int pageCount = int(pages.size());
    const int first = fromPageNumber();
    const int last = toPageNumber();
    // Read once so that all pages and file names of the run agree; this-> is needed because each
    // local hides the getter of its name.
    const float quality = this->quality();
    const int format = this->format();
    const int dpi = this->dpi();
    beginProgressSheet();
    // Set before prepareForExport, so an override can already ask singlePage().
    _singlePage = first == last;

    ZV_INFO(QStringLiteral("preparing for export..."));
    if (!prepareForExport()) {
        endProgressSheet();
        return;
    }

    const QString extension = typeToExtension(format);
    const int leadingZeros = digitsOfPageCount(pageCount);
    // Page numbers count from one and the list from zero: pages 3 to 5 visit indexes 2, 3 and 4.
    for (int i = first - 1; i <= last - 1 && !exportShouldEnd(); ++i) {
        if (i < 0 || i >= pageCount)
            continue;
        showPageProgress(i);
        ZV_INFO(QStringLiteral("generating page image %1 of %2 ...").arg(i + 1).arg(pageCount));
        const QByteArray data = generateImageDataForPage(pages[std::size_t(i)], format, quality, dpi);
        const QString path = fullFilepathForFile(formattedFilenameForFile(filename(), leadingZeros, i + 1, extension));
        ZV_INFO(QStringLiteral("exporting image data to path: %1").arg(path));
        exportImageData(data, path, i == last - 1);
        pumpProgress();
    }

    // Asked again after the loop, so a cancel during the last page also leads to the clean-up.
    if (exportShouldEnd()) {
        ZV_INFO(QStringLiteral("user cancelled export..."));
        cleanUpExportFolder();
    } else {
        finishExport();
    }
    endProgressSheet();
}
