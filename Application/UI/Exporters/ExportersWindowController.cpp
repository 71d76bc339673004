/*
 * Lets the user pick an exporter and starts it; the registry's order ties tiles to classes, tile n
 * being entry n of ExporterFactory::availableExporters(). A selection comes back from the browser,
 * makes the exporter, builds its options controller and fits the sheet to the options view. The
 * outlets are null until window() has loaded the interface, so the methods check them. The main
 * window, display name and delegate are read at the moment of use and so belong set before the
 * picker is shown.
 */
#include <Application/UI/Exporters/ExportersWindowController.h>

#include <Application/UI/Exporters/ExporterOptionsController.h>
#include <Application/UI/Exporters/WindowExporterSheets.h>

#include <Application/Exporters/Base/Exporter.h>
#include <Application/Exporters/Base/ExporterDelegate.h>
#include <Application/Exporters/Base/ExporterFactory.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>
#include <ZVAppKit/Views/ZVSolidColorView.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <QLayout>

namespace {

// The tiles' cells, each picture above its label.
constexpr double kTileWidth = 96;
constexpr double kTileHeight = 84;

// Null for an index past the end, which the callers take as no picture, no label and no choice:
// with 5 classes, index 4 is the last one served and 5 gives null.
const ExporterClass* registryClassAt(std::size_t index)
{
    const auto& classes = ExporterFactory::availableExporters();
    return index < std::size_t(classes.size()) ? classes[qsizetype(index)] : nullptr;
}

}  // namespace

const QString ExportersWindowController::CancelAction = QStringLiteral("cancel:");
const QString ExportersWindowController::NextAction = QStringLiteral("next:");

std::unique_ptr<ExportersWindowController> ExportersWindowController::exportersWindowControllerForDodud(
    std::shared_ptr<Dodud> dodud)
{
    return std::make_unique<ExportersWindowController>(std::move(dodud));
}

ExportersWindowController::ExportersWindowController(std::shared_ptr<Dodud> dodud)
    : platform::WindowController(QStringLiteral("ExportersWindowController")), _dodud(std::move(dodud))
{
    registerAction(CancelAction, [this](QObject*) { cancel(); });
    registerAction(NextAction, [this](QObject*) { next(); });
}

ExportersWindowController::~ExportersWindowController()
{
    // The browser isn't deleted here and would otherwise keep pointers to a destroyed data source
    // and delegate.
    if (_exportersBrowser) {
        _exportersBrowser->setDataSource(nullptr);
        _exportersBrowser->setDelegate(nullptr);
    }
    // The options view goes with its form before the exporter is let go.
    _options.reset();
    if (_currentExporter)
        _currentExporter->setController(nullptr);
    _currentExporter.reset();
    // Cancel and Next can lead here from inside a button's click in this very window, so it is
    // hidden now and deleted only later.
    if (platform::Window* sheet = _window) {
        sheet->hide();
        sheet->deleteLater();
    }
}

// Sets the browser up as a single row of fixed cells. With 4 exporters the row is 4 × 96 = 384
// wide; an empty registry still gets one tile's width, 96.
void ExportersWindowController::windowDidLoad()
{
    platform::WindowController::windowDidLoad();
    ZVImageBrowser* browser = _exportersBrowser;
    if (!browser)
        return;
    browser->setAutosizeCells(false);
    browser->setCellSize(platform::Size(kTileWidth, kTileHeight));
    browser->setLabelFont(platform::Font::labelFontOfSize(10));
    browser->setImagePosition(ZVAppKit::ImageBrowserImageAbove);
    browser->setShouldDrawFrame(false);
    browser->setShouldDrawShadow(false);
    browser->setShouldFlipImages(true);
    browser->setShouldDrawSelectionBackground(true);
    browser->setSelectionColor(platform::Color::colorWithCalibratedWhite(0.8, 1.0));
    browser->setBackgroundColor(platform::Color::clearColor());
    // One row: as wide as the tiles.
    browser->setFixedWidth(int(kTileWidth) * int(std::max<std::size_t>(numberOfItemsInImageBrowser(*browser), 1)));
    browser->reloadData();
    // The sheet is as tall as its content: the options view's height decides it.
    if (platform::Window* w = window(); w && w->layout()) {
        // SetFixedSize holds the window at its layout's size hint, so a new fixed height on the
        // options container is enough to resize the sheet.
        w->layout()->setSizeConstraint(QLayout::SetFixedSize);
        w->layout()->activate();
    }
}

// The class's index in the registry is its tile's index. A null or unregistered class gives -1 and
// leaves the selection alone, though the interface is loaded all the same. The display name has to
// be set by now, as the selection hands it to the new exporter.
void ExportersWindowController::setSelectedExporterClass(const ExporterClass* cls)
{
    const auto& classes = ExporterFactory::availableExporters();
    const qsizetype index = cls ? classes.indexOf(cls) : -1;
    window();   // loads the interface file
    if (index < 0 || !_exportersBrowser)
        return;
    _exportersBrowser->selectItemAtIndex(std::size_t(index));
}

void ExportersWindowController::show()
{
    platform::Window* sheet = window();
    if (!sheet)
        return;
    if (_backgroundView) {
        const QColor color = sheet->palette().color(QPalette::Window);
        _backgroundView->setColor(platform::Color::colorWithCalibratedRed(color.redF(), color.greenF(), color.blueF()));
    }
    platform::Application::sharedApplication().beginSheet(sheet, _mainWindow);
    // The tiles take the keys (arrows choose); Return presses Next, the default button.
    if (_exportersBrowser)
        _exportersBrowser->setFocus();
}

void ExportersWindowController::closeSheet(int returnCode)
{
    if (platform::Window* sheet = window()) {
        platform::Application::sharedApplication().endSheet(sheet, returnCode);
        sheet->orderOut();
    }
}

void ExportersWindowController::cancel()
{
    closeSheet(0);
    if (ExporterDelegate* delegate = _delegate)
        delegate->exportDidEnd(nullptr);   // may release the picker: nothing after it
}

void ExportersWindowController::next()
{
    // The picker's sheet is ended first, so the export's own sheets don't open on a window that
    // still has this one.
    closeSheet(1);
    if (_currentExporter) {
        if (!_sheets)
            _sheets = std::make_shared<WindowExporterSheets>(_mainWindow);
        // Has to come before exportInWindow: the progress sheet's Cancel button reaches the
        // exporter through this link.
        _sheets->setExporter(_currentExporter);
        // The exporter holds itself (through its panel) while its export goes on.
        const std::shared_ptr<Exporter> exporter = _currentExporter;
        exporter->exportInWindow(_sheets);
    }
    if (ExporterDelegate* delegate = _delegate)
        delegate->exportDidEnd(nullptr);   // may release the picker: nothing after it
}

void ExportersWindowController::setNextEnabled(bool flag)
{
    if (_nextButton)
        _nextButton->setEnabled(flag);
}

// Unlinks the old exporter and links the new one. The old options controller goes first, and no
// new one is made here: optionsController() is null until imageBrowserDidSelectItemAtIndex builds
// it. Setting the same exporter again keeps its options.
void ExportersWindowController::setCurrentExporter(const std::shared_ptr<Exporter>& exporter)
{
    if (exporter == _currentExporter)
        return;
    _options.reset();
    if (_currentExporter)
        _currentExporter->setController(nullptr);
    _currentExporter = exporter;
    if (_currentExporter)
        _currentExporter->setController(runtimeObject());
}

// --- The tiles

std::size_t ExportersWindowController::numberOfItemsInImageBrowser(ZVImageBrowser&)
{
    return std::size_t(ExporterFactory::availableExporters().size());
}

std::shared_ptr<platform::Image> ExportersWindowController::imageBrowserImageForItemAtIndex(ZVImageBrowser&,
                                                                                            std::size_t index)
{
    const ExporterClass* cls = registryClassAt(index);
    return cls && !cls->toolIconName.isEmpty() ? platform::Image::imageNamed(cls->toolIconName) : nullptr;
}

QString ExportersWindowController::imageBrowserLabelForItemAtIndex(ZVImageBrowser&, std::size_t index)
{
    const ExporterClass* cls = registryClassAt(index);
    return cls ? cls->toolName() : QString();
}

void ExportersWindowController::imageBrowserDidSelectItemAtIndex(ZVImageBrowser&, std::size_t index)
{
    const ExporterClass* cls = registryClassAt(index);
    // A class that can't make an exporter leaves the earlier choice whole: description, exporter
    // and options stay as they were.
    if (!cls || !cls->make)
        return;
    if (_exporterDescription)
        _exporterDescription->setText(cls->toolDescription());
    // A fresh exporter each time: its settings are read again.
    setCurrentExporter(cls->make(_dodud, _displayName));
    setNextEnabled(true);
    _options = std::make_unique<ExporterOptionsController>(_currentExporter);
    showOptionsView(_options->optionsView());
}

// Swaps the options view and changes the sheet's height by the difference. With the container at
// 120, a view whose hint is 180 and a sheet of 400, delta is 60 and the sheet ends at 460; a null
// view shrinks the container to 0.
void ExportersWindowController::showOptionsView(QWidget* view)
{
    QWidget* container = _exporterOptions;
    platform::Window* sheet = window();
    if (!container || !sheet)
        return;
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != view)
            child->hide();
    const int viewHeight = view ? view->sizeHint().height() : 0;
    // Worked out before setFixedHeight below, which changes the container's height.
    const int delta = viewHeight - container->height();
    // The sheet keeps its top edge and width; only its height follows the view.
    const QPoint topLeft = sheet->pos();
    container->setFixedHeight(viewHeight);
    if (view) {
        // setParent hides a widget, so show() has to follow.
        view->setParent(container);
        view->setGeometry(0, 0, container->width(), viewHeight);
        view->show();
    }
    // With the content's size fixed, the sheet's height changes by exactly `delta`.
    const int height = sheet->height();
    // Works outwards from the container's parent up to and including the sheet, so that each outer
    // layout measures inner ones already brought up to date.
    for (QWidget* w = container->parentWidget(); w; w = w == sheet ? nullptr : w->parentWidget())
        if (QLayout* layout = w->layout()) {
            layout->invalidate();
            layout->activate();
        }
    // Covers a sheet whose layouts didn't bring about the change, for example one without a
    // layout.
    if (sheet->height() != height + delta)
        sheet->resize(sheet->width(), height + delta);
    sheet->move(topLeft);
}
