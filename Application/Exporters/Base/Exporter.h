#pragma once

// The base of every exporter (PDF, image files, EPUB, CBZ, ...). An exporter holds what
// the controls of its options view show — the page mode (all pages or a range), the
// from and to fields with their clamping, and what subclasses add — and supplies what
// every export shares: the page range, the progress sheet with its Cancel flag, the
// folder the save panel opens in, a private temporary folder and the extensions of the
// picture formats. What it shows the user goes through ExporterSheets, which the window
// layer (or a test) provides.
//
// An exporter lives from the picker's choice of its tile to the end of its export; an
// export that continues in a sheet holds the exporter itself until it ends. Main thread
// only.

#include <Application/Exporters/Base/ExporterClass.h>
#include <Application/Exporters/Base/ExporterSheets.h>

#include <Platform/Core/Error.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <QByteArray>
#include <QString>

#include <memory>

class Dodud;
class Page;
class ZVImage;

class Exporter : public platform::Object {
public:
    // The columns of the page matrix.
    enum class PageMode { AllPages = 0, Range = 1 };
    enum class PageField { From, To };

    // exporterForDodud:displayName: — a new exporter with its controls set up (the
    // interface file loaded and awake).
    template <class T>
    static std::shared_ptr<T> exporterForDodud(std::shared_ptr<Dodud> dodud, const QString& displayName)
    {
        auto exporter = std::make_shared<T>(std::move(dodud), displayName);
        exporter->awakeFromNib();
        return exporter;
    }

    Exporter(std::shared_ptr<Dodud> dodud, QString displayName);
    ~Exporter() override;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The class-level answers ("Exporter", "Undefined", no key, no tool).
    static const ExporterClass& staticExporterClass();
    virtual const ExporterClass& exporterClass() const { return staticExporterClass(); }
    QString nibName() const { return exporterClass().nibName(); }

    // --- Class-wide

    // The process-wide flag: whether a save panel of this run has been opened in the
    // default folder.
    static bool initializedSavePanelFolder();
    static void initializeSavePanelFolder();
    // The folder stored under "ExporterDirectory", else the fallback with "~" expanded.
    static QString defaultSavePanelFolder(const QString& fallbackPath);
    // Stores the folder under "ExporterDirectory"; an empty path stores nothing.
    static void saveDefaultSavePanelFolder(const QString& path);
    // Where the first save panel of the run opens ("ExporterDirectory", else
    // "~/Documents"), which sets the flag; empty afterwards (the panel's own folder).
    static QString savePanelStartDirectory();
    // The extension of a picture-format code: 0 "tiff", 1 "bmp", 2 "gif", 3 "jpg",
    // 4 "png", 5 "jp2", any other "jpg".
    static QString typeToExtension(int format);
    // A fresh private folder (mode 0700) for the exporter's work, in the application's
    // working folder (named in its list), its name beginning with `name`; null with the
    // reason when none can be made.
    static QString tempFolderPathForExporter(const QString& name, platform::Error* error = nullptr);

    // --- Set-up

    // Calls initializeUI (the interface file has been loaded).
    void awakeFromNib();
    // Sets up the controls; subclasses call the base first.
    virtual void initializeUI();

    // --- The export

    // Starts the export on the window (keeps it, not retained); subclasses call the base
    // first. False when the export cannot start.
    virtual bool exportInWindow(const std::shared_ptr<ExporterSheets>& window);
    // The Cancel button of the progress sheet: disables it and asks the export to end
    // after the page being made.
    void cancel();
    bool exportShouldEnd() const { return _exportShouldEnd; }
    bool cancelButtonEnabled() const { return _cancelButtonEnabled; }

    // The encoded picture of one page in a picture format (quality 0 to 1, dots per inch,
    // size in pixels); empty in the base.
    virtual QByteArray generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality, int dpi,
                                                platform::Size destinationSize);
    // The same at the page's size for the resolution.
    virtual QByteArray generateImageDataForPage(const std::shared_ptr<Page>& page, int format, float quality, int dpi);

    // Clears the cancel flag; subclasses call the base first.
    virtual bool beginExport();
    // Closes the exporter's interface file; subclasses release their export state first.
    virtual void endExport();
    bool isClosed() const { return _closed; }

    // --- The page range (one-based, inclusive)

    int fromPageNumber() const;
    int toPageNumber() const;
    // toPageNumber − fromPageNumber + 1; below 1 when the first page comes after the last.
    int numPages() const;
    int pageCount() const;

    PageMode pageMode() const { return _pageMode; }
    // choosePagesMode: — the page matrix's action.
    void choosePagesMode(PageMode mode);
    void pageModeChanged();
    bool rangeFieldsEnabled() const { return _rangeFieldsEnabled; }

    // The fields as typed, and their integer values (a leading number, else 0).
    QString fieldText(PageField field) const;
    int fieldValue(PageField field) const;
    // controlTextDidChange: — the field's text after a keystroke; the field's action
    // follows at once, so the clamping and the thumbnails follow every keystroke.
    void controlTextDidChange(PageField field, const QString& text);
    // setFromPage: / setToPage: — clamp the field to 1 … page count.
    void setFromPage();
    void setToPage();
    void fromPageChanged();
    void toPageChanged();
    void initPageMatrix();
    // The thumbnails shown at both ends of the range.
    const std::shared_ptr<ZVImage>& fromPageImage() const { return _fromPageImage; }
    const std::shared_ptr<ZVImage>& toPageImage() const { return _toPageImage; }

    // --- The progress sheet

    void beginProgressSheet();
    // Shows the position of the page (its zero-based index in the comic) inside the range.
    void showPageProgress(int index);
    void pumpProgress();
    void endProgressSheet();
    // Shows an alert on the window.
    void showAlert(const QString& title, const QString& message, const QString& button, bool critical = false);

    // --- Properties

    const std::shared_ptr<Dodud>& dodud() const { return _dodud; }
    std::shared_ptr<ExporterSheets> mainWindow() const { return _mainWindow.lock(); }
    QString displayName() const { return _displayName; }
    void setDisplayName(const QString& name) { _displayName = name; }
    std::shared_ptr<platform::Object> controller() const { return _controller.lock(); }
    void setController(const std::shared_ptr<platform::Object>& controller) { _controller = controller; }

private:
    void setFieldText(PageField field, const QString& text);
    void clampField(PageField field);
    void showThumbnail(PageField field);

    bool _exportShouldEnd = false;
    bool _cancelButtonEnabled = true;
    bool _closed = false;
    std::weak_ptr<ExporterSheets> _mainWindow;
    std::shared_ptr<Dodud> _dodud;
    QString _displayName;
    std::weak_ptr<platform::Object> _controller;

    PageMode _pageMode = PageMode::AllPages;
    bool _rangeFieldsEnabled = false;
    QString _fromPageText;
    QString _toPageText;
    std::shared_ptr<ZVImage> _fromPageImage;
    std::shared_ptr<ZVImage> _toPageImage;
};
