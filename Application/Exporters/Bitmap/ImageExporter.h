#pragma once

// The exporters of the image family (image files, EPUB, CBZ, the photo libraries): the
// controls for picture format, resolution and JPEG quality with their remembered
// settings, the output place, the naming of the page files, and the page loop that runs
// the export on the modal progress sheet — preparation, one rendered page handed on per
// step with a chance to cancel between pages, then the final step or the clean-up.
//
// The format and resolution menus are content of the exporter's interface file
// (Resources/Interfaces/<nibName>.plist): items with a title and a tag, the format code
// or the dots per inch.

#include <Application/Exporters/Bitmap/BitmapFormatExporter.h>

#include <QList>
#include <QString>

class ImageExporter : public BitmapFormatExporter {
public:
    struct MenuItem {
        QString title;
        int tag = 0;
    };

    using BitmapFormatExporter::BitmapFormatExporter;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Reads the menus of the interface file, then sets up the controls from the stored
    // settings: the format (JPEG when nothing or an unknown code is stored), the
    // resolution, the quality and whether the quality box shows.
    void initializeUI() override;

    // --- The controls

    const QList<MenuItem>& formatItems() const { return _formatItems; }
    const QList<MenuItem>& resolutionItems() const { return _dpiItems; }
    // The tag of the selected format item (3 when the menu is empty).
    int format() const;
    // The tag of the selected resolution item (0 when the menu is empty).
    int dpi() const;
    float quality() const { return _quality; }
    bool qualityBoxHidden() const { return _qualityBoxHidden; }
    // chooseFormat: — the format menu's action: selects the item of the tag (nothing
    // when none has it), shows the quality box for JPEG and JPEG 2000, then formatChanged.
    void chooseFormat(int tag);
    // Selects the resolution item nearest to `dpi` (the lower of two equally near).
    void selectResolution(int dpi);
    // The slider, 0 to 1.
    void setQuality(float quality);
    // Removes a resolution item; the selection moves to the item nearest to the one removed.
    void removeResolutionItemAt(int index);

    // --- The output place

    QString getFolder() const { return _folder; }
    void setFolder(const QString& folder) { _folder = folder; }
    bool singlePage() const { return _singlePage; }

    // --- Hooks of the page loop

    virtual void formatChanged() {}
    // Answers false after reporting its own failure.
    virtual bool prepareForExport() { return true; }
    virtual QString formatPreferenceKey() const { return {}; }
    virtual QString dpiPreferenceKey() const { return {}; }
    virtual QString jpegQualityPreferenceKey() const { return {}; }
    // What to do with one page's data (empty when the page could not be made).
    virtual void exportImageData(const QByteArray& data, const QString& path, bool isLastPage);
    // The final step after the last page, and the step after a cancelled export.
    virtual void finishExport() {}
    virtual void cleanUpExportFolder() {}
    // The stem of the page file names.
    virtual QString filename() const { return QStringLiteral("Page"); }
    virtual QString fullFilepathForFile(const QString& name) const;
    // "<stem>_<number padded with zeros to the width>.<extension>".
    virtual QString formattedFilenameForFile(const QString& stem, int leadingZeros, int pageNumber,
                                             const QString& extension) const;
    // Stores the controls' values under the preference keys.
    virtual void saveDefaults() {}

    // The page loop, run when the save panel ends with `returnCode` (1 for OK).
    void commonExportDidEnd(int returnCode);
    // The page loop, then endExport.
    virtual void exportDidEnd(const ExporterSheets::SavePanelResult& result);

    // The number of decimal digits of a page count (at least 1).
    static int digitsOfPageCount(int pageCount);

protected:
    void setSinglePage(bool singlePage) { _singlePage = singlePage; }

private:
    void loadInterfaceFile();
    void selectResolutionIndexNearest(int dpi);

    QList<MenuItem> _formatItems;
    QList<MenuItem> _dpiItems;
    int _selectedFormat = -1;   // index into the menu, -1 for none
    int _selectedDpi = -1;
    float _quality = 0.5f;
    bool _qualityBoxHidden = false;
    QString _folder;
    bool _singlePage = false;
};
