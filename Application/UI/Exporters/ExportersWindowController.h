#pragma once

// The exporter picker: a sheet on the document window with a row of tiles, one per
// exporter of the registry (ExporterFactory), the chosen exporter's description and
// options view, and Cancel and Next. Choosing a tile makes a fresh exporter of its class
// (its settings read again) and shows its options; the sheet's height follows the
// options view, its top edge and width stay. Next closes the sheet and starts the
// exporter on the document window; Cancel only closes it. Either way the delegate is
// told once, last, and may release the picker then: an export that goes on holds its
// exporter itself.
//
// Main thread only.

#include <Application/Exporters/Base/ExporterClass.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>
#include <ZVAppKit/Browser/ZVImageBrowserDataSource.h>
#include <ZVAppKit/Browser/ZVImageBrowserDelegate.h>
#include <ZVAppKit/Views/ZVSolidColorView.h>

#include <Platform/UI/Windows/Window.h>
#include <Platform/UI/Windows/WindowController.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <memory>

class Dodud;
class Exporter;
class ExporterDelegate;
class ExporterOptionsController;
class WindowExporterSheets;

class ExportersWindowController : public platform::WindowController,
                                  public ZVImageBrowserDataSource,
                                  public ZVImageBrowserDelegate {
public:
    static const QString CancelAction;   // "cancel:"
    static const QString NextAction;     // "next:"

    static std::unique_ptr<ExportersWindowController> exportersWindowControllerForDodud(std::shared_ptr<Dodud> dodud);

    explicit ExportersWindowController(std::shared_ptr<Dodud> dodud);
    // Forgets the browser's links to it and the exporter's link back, then releases the
    // exporter (which lives on while its export runs) and, later, its window.
    ~ExportersWindowController() override;

    const std::shared_ptr<Dodud>& dodud() const { return _dodud; }
    platform::Window* mainWindow() const { return _mainWindow; }
    void setMainWindow(platform::Window* window) { _mainWindow = window; }
    const QString& displayName() const { return _displayName; }
    void setDisplayName(const QString& name) { _displayName = name; }
    ExporterDelegate* delegate() const { return _delegate; }
    void setDelegate(ExporterDelegate* delegate) { _delegate = delegate; }
    // The sheets the export shows on the document window; the picker makes its own for
    // the main window when none is given.
    const std::shared_ptr<WindowExporterSheets>& sheets() const { return _sheets; }
    void setSheets(const std::shared_ptr<WindowExporterSheets>& sheets) { _sheets = sheets; }

    // Selects the class's tile (which makes its exporter current); a class that is not in
    // the registry selects nothing.
    void setSelectedExporterClass(const ExporterClass* cls);
    // Begins the picker as a sheet on the main window.
    void show();
    // The buttons.
    void cancel();
    void next();
    void setNextEnabled(bool flag);

    const std::shared_ptr<Exporter>& currentExporter() const { return _currentExporter; }
    void setCurrentExporter(const std::shared_ptr<Exporter>& exporter);
    ExporterOptionsController* optionsController() const { return _options.get(); }

    // The browser's data source and delegate.
    std::size_t numberOfItemsInImageBrowser(ZVImageBrowser& browser) override;
    std::shared_ptr<platform::Image> imageBrowserImageForItemAtIndex(ZVImageBrowser& browser, std::size_t index) override;
    QString imageBrowserLabelForItemAtIndex(ZVImageBrowser& browser, std::size_t index) override;
    void imageBrowserDidSelectItemAtIndex(ZVImageBrowser& browser, std::size_t index) override;

    // Outlets. The window is the picker's own (not the interface file's top-level object):
    // it is freed once control is back in the event loop.
    QPointer<platform::Window> _window;
    QPointer<ZVImageBrowser> _exportersBrowser;
    QPointer<QLabel> _exporterDescription;
    QPointer<QWidget> _exporterOptions;
    QPointer<ZVSolidColorView> _backgroundView;
    QPointer<QPushButton> _nextButton;

protected:
    void windowDidLoad() override;

private:
    void showOptionsView(QWidget* view);
    void closeSheet(int returnCode);

    std::shared_ptr<Dodud> _dodud;
    QPointer<platform::Window> _mainWindow;
    QString _displayName;
    std::shared_ptr<Exporter> _currentExporter;
    std::unique_ptr<ExporterOptionsController> _options;
    ExporterDelegate* _delegate = nullptr;
    std::shared_ptr<WindowExporterSheets> _sheets;
};
