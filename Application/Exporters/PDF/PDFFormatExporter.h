#pragma once

// The exporters that write PDF through the print view: the view of the running export
// and the resolution at which element pictures go into the PDF (0 for none: each picture
// at its own resolution). The resolution menu is content of the exporter's interface
// file (Resources/Interfaces/<nibName>.plist, "ResolutionMenu": items with a title and
// a tag, the dots per inch).

#include <Application/Exporters/Base/Exporter.h>

#include <QList>
#include <QString>

#include <memory>

class RVPrintView;

class PDFFormatExporter : public Exporter {
public:
    struct MenuItem {
        QString title;
        int tag = 0;
    };

    using Exporter::Exporter;
    ~PDFFormatExporter() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Reads the resolution menu, then selects the item of the resolution stored under
    // dpiPreferenceKey; the first item when nothing is stored or no item has it.
    void initializeUI() override;
    // Where the last non-zero resolution is remembered; none here.
    virtual QString dpiPreferenceKey() const { return {}; }

    const QList<MenuItem>& resolutionItems() const { return _dpiItems; }
    // The tag of the selected resolution item (0 when the menu is empty).
    int dpi() const;
    // Selects the item of the tag; false (nothing changes) when no item has it.
    bool selectResolution(int tag);

    // A new print view of the comic's pages at the selected resolution (a non-zero one
    // is remembered first), then the base's.
    bool beginExport() override;
    // The page drawn through the view into PDF data, that drawn at the destination size
    // and encoded in the picture format (no exporter reaches it: the export prints).
    QByteArray generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality, int dpi,
                                        platform::Size destinationSize) override;
    using Exporter::generateImageDataForPage;
    // Releases the view, then the base's.
    void endExport() override;

    const std::shared_ptr<RVPrintView>& printView() const { return _view; }

private:
    std::shared_ptr<RVPrintView> _view;
    QList<MenuItem> _dpiItems;
    int _selectedDpi = -1;   // index into the menu, -1 for none
};
