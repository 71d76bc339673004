/*
 * Builds the export's forms and windows as Qt widgets, one builder function for each interface
 * name. Registration hands the builders to the shared registry, and a builder later works on a
 * loader that knows the owner to connect. The option builders take the exporter from that owner,
 * fill the controls from its settings and write changes back through weak pointers. They bracket
 * their work between beginOptionsView and endOptionsView, the second of which publishes the
 * finished view. The picker and the progress sheet connect outlets and button actions instead,
 * leaving the behaviour to their owners.
 */
#include <Application/UI/Exporters/ExporterInterfaces.h>

#include <Application/UI/Exporters/ExporterOptionsController.h>
#include <Application/UI/Exporters/ExportersWindowController.h>
#include <Application/UI/Exporters/PageRangeControls.h>
#include <Application/UI/Exporters/WindowExporterSheets.h>

#include <Application/Exporters/Bitmap/ImageExporter.h>
#include <Application/Exporters/EPUB/ePub_Exporter.h>
#include <Application/Exporters/PDF/PDFFormatExporter.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>
#include <ZVAppKit/Views/ZVSolidColorView.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace ToonfoldUI {

namespace {

// The picker's measures: the width of its content, and its tiles.
constexpr int kPickerWidth = 520;
constexpr int kTileWidth = 96;
constexpr int kTileHeight = 84;
// The slider works in whole steps while the exporter's quality is a fraction: step 85 stands for
// 0.85.
constexpr int kQualitySteps = 100;

// A list of the interface file's property list (Resources/Interfaces/<name>.plist).
platform::ValueList interfaceList(const QString& nibName, const QString& key)
{
    const QString path =
        platform::Bundle::mainBundle().pathForResource(QStringLiteral("Interfaces/") + nibName, QStringLiteral("plist"));
    // Without a property list the result is empty; the genre box then has no menu but still
    // accepts typed text.
    if (path.isEmpty())
        return {};
    return platform::PropertyListSerialization::propertyListWithContentsOfFile(path).toMap().value(key).toList();
}

// A pop-up of menu items (title, tag) with the item of `selectedTag` selected.
template <class Item>
QComboBox* tagPopUp(const QList<Item>& items, int selectedTag)
{
    // Created without a parent; the form layout it is added to gives it one, and so an owner.
    auto* popUp = new QComboBox();
    for (const Item& item : items) {
        popUp->addItem(item.title, item.tag);
        // The item just added is the last, hence count() − 1. If several items share the tag the
        // last one wins; if none has it, Qt leaves the first item showing.
        if (item.tag == selectedTag)
            popUp->setCurrentIndex(popUp->count() - 1);
    }
    return popUp;
}

// The options view: a column with the form rows first and the page range last.
struct OptionsView {
    // Plain pointers are enough here: both layouts belong to the view and are deleted with it.
    QWidget* view = nullptr;
    QFormLayout* rows = nullptr;
    QVBoxLayout* column = nullptr;
};

// Starts a form whose rows and column the caller then fills. The view has no parent and is not
// known to the loader until endOptionsView, so a builder must do all its checks before calling
// this.
OptionsView beginOptionsView()
{
    OptionsView options;
    options.view = new QWidget();
    options.column = new QVBoxLayout(options.view);
    options.column->setContentsMargins(24, 10, 24, 14);
    options.column->setSpacing(10);
    options.rows = new QFormLayout();
    options.rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    options.rows->setFormAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Fields do not stretch with the form, which is why the ePub form sets a minimum width on its
    // own.
    options.rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    options.rows->setHorizontalSpacing(8);
    options.rows->setVerticalSpacing(8);
    options.column->addLayout(options.rows);
    return options;
}

// The JPEG quality box: a slider from "Least" to "Best", shown for the formats that take
// a quality; hidden, it keeps its place so the view does not jump.
QGroupBox* qualityBox(platform::InterfaceLoader& load, const std::shared_ptr<ImageExporter>& exporter)
{
    auto* box = new QGroupBox(load.localized(QStringLiteral("Quality")));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 12, 8);
    row->setSpacing(8);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, kQualitySteps);
    // Rounded, not truncated, so a product slightly below a whole step does not lose one: 28.9999
    // gives 29. The value is set before the signal is connected, so opening the form changes
    // nothing in the exporter.
    slider->setValue(int(std::lround(exporter->quality() * kQualitySteps)));
    row->addWidget(new QLabel(load.localized(QStringLiteral("Least"))));
    row->addWidget(slider, 1);
    row->addWidget(new QLabel(load.localized(QStringLiteral("Best"))));
    // The connection must not keep the exporter alive. Once the exporter is gone, lock() gives
    // null and moving the slider does nothing.
    std::weak_ptr<ImageExporter> weak = exporter;
    QObject::connect(slider, &QSlider::valueChanged, slider, [weak](int value) {
        if (auto e = weak.lock())
            e->setQuality(float(value) / kQualitySteps);
    });
    QSizePolicy policy = box->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    box->setSizePolicy(policy);
    // Follows the exporter's state at build time only; a form that can change the format has to
    // update it later, as the image form does.
    box->setVisible(!exporter->qualityBoxHidden());
    load.connectOutlet(&ExporterOptionsController::_jpegQualityBox, box);
    return box;
}

// Finishes a form: puts the page range under everything added so far, sizes the view and passes it
// to the loader. Call it once and last, since a control added to the column afterwards would sit
// below the pages and miss the sizing.
void endOptionsView(platform::InterfaceLoader& load, OptionsView& options, const std::shared_ptr<Exporter>& exporter)
{
    auto* pages = new QGroupBox(load.localized(QStringLiteral("Pages")));
    auto* inside = new QVBoxLayout(pages);
    inside->setContentsMargins(12, 8, 12, 10);
    auto* range = new PageRangeControls(exporter);
    inside->addWidget(range);
    options.column->addWidget(pages);
    // The view is not inside a window yet, so it takes its size from its contents here.
    options.view->adjustSize();
    load.addTopLevelObject(options.view);
    // This outlet is what optionsView() returns; until it is connected the controller reports no
    // view.
    load.connectOutlet(&ExporterOptionsController::_accessoryView, options.view);
    load.connectOutlet(&ExporterOptionsController::_pageRange, range);
}

// "ImageFile": format, the resolutions that fit, the quality box, the pages.
void buildImageFileOptions(platform::InterfaceLoader& load)
{
    auto* owner = load.ownerAs<ExporterOptionsController>();
    // The interface is chosen by name, so the exporter's real type is checked here. With no owner
    // or another type, the builder returns before creating any widget and optionsView() stays
    // null.
    auto exporter = owner ? std::dynamic_pointer_cast<ImageExporter>(owner->exporter()) : nullptr;
    if (!exporter)
        return;
    OptionsView options = beginOptionsView();
    // Each item carries its tag as item data, and the handlers below read the tag back instead of
    // relying on the item's position.
    QComboBox* format = tagPopUp(exporter->formatItems(), exporter->format());
    QComboBox* resolution = tagPopUp(exporter->resolutionItems(), exporter->dpi());
    options.rows->addRow(load.localized(QStringLiteral("Format:")), format);
    options.rows->addRow(load.localized(QStringLiteral("Resolution:")), resolution);
    QGroupBox* quality = qualityBox(load, exporter);
    options.column->addWidget(quality);

    std::weak_ptr<ImageExporter> weak = exporter;
    // activated comes only from the user's choice, not from selecting an item in code. The raw
    // pointers are usable because both widgets live in the same view and the connection ends with
    // the pop-up.
    QObject::connect(format, &QComboBox::activated, format, [weak, format, quality](int index) {
        if (auto e = weak.lock()) {
            // The format has to be set first, because whether the quality box is hidden is then
            // asked of the exporter again.
            e->chooseFormat(format->itemData(index).toInt());
            quality->setVisible(!e->qualityBoxHidden());
        }
    });
    QObject::connect(resolution, &QComboBox::activated, resolution, [weak, resolution](int index) {
        // The item data is the tag that was compared with dpi() when the pop-up was filled.
        if (auto e = weak.lock())
            e->selectResolution(resolution->itemData(index).toInt());
    });
    endOptionsView(load, options, exporter);
}

// "PDF": the resolution of the pictures in the PDF, the pages.
void buildPDFOptions(platform::InterfaceLoader& load)
{
    auto* owner = load.ownerAs<ExporterOptionsController>();
    // A wrong exporter type leaves the form unbuilt, as in the image form.
    auto exporter = owner ? std::dynamic_pointer_cast<PDFFormatExporter>(owner->exporter()) : nullptr;
    if (!exporter)
        return;
    OptionsView options = beginOptionsView();
    QComboBox* resolution = tagPopUp(exporter->resolutionItems(), exporter->dpi());
    options.rows->addRow(load.localized(QStringLiteral("Picture resolution:")), resolution);
    std::weak_ptr<PDFFormatExporter> weak = exporter;
    // The pop-up is the connection's context object, so the handler goes away with the form even
    // if the exporter lives on.
    QObject::connect(resolution, &QComboBox::activated, resolution, [weak, resolution](int index) {
        if (auto e = weak.lock())
            e->selectResolution(resolution->itemData(index).toInt());
    });
    endOptionsView(load, options, exporter);
}

// "ePub": the book's title, author and genre, the quality, the pages.
void buildEPubOptions(platform::InterfaceLoader& load)
{
    auto* owner = load.ownerAs<ExporterOptionsController>();
    auto exporter = owner ? std::dynamic_pointer_cast<ePub_Exporter>(owner->exporter()) : nullptr;
    if (!exporter)
        return;
    OptionsView options = beginOptionsView();
    auto* title = new QLineEdit(exporter->title());
    auto* author = new QLineEdit(exporter->author());
    auto* genre = new QComboBox();
    genre->setEditable(true);
    // The menu comes from the property list named after this interface, and each name is localized
    // before it is shown.
    for (const platform::Value& name : interfaceList(load.name(), QStringLiteral("GenreMenu")))
        genre->addItem(load.localized(name.toString()));
    // Must follow the loop, as adding the first item to an empty box makes it current. Since the
    // box is editable, a genre that is not in the menu is shown too.
    genre->setCurrentText(exporter->genre());
    // The casts give the braced list a single element type; three different pointer types would
    // not compile.
    for (QWidget* field : {static_cast<QWidget*>(title), static_cast<QWidget*>(author), static_cast<QWidget*>(genre)})
        field->setMinimumWidth(260);
    options.rows->addRow(load.localized(QStringLiteral("Title:")), title);
    options.rows->addRow(load.localized(QStringLiteral("Author:")), author);
    options.rows->addRow(load.localized(QStringLiteral("Genre:")), genre);
    // Works because this exporter is also an ImageExporter, so the same box and quality setting
    // serve both.
    options.column->addWidget(qualityBox(load, exporter));

    std::weak_ptr<ePub_Exporter> weak = exporter;
    // Sent at every change of the text, so the exporter is up to date without a separate step to
    // commit the fields.
    QObject::connect(title, &QLineEdit::textChanged, title, [weak](const QString& text) {
        if (auto e = weak.lock())
            e->setTitle(text);
    });
    QObject::connect(author, &QLineEdit::textChanged, author, [weak](const QString& text) {
        if (auto e = weak.lock())
            e->setAuthor(text);
    });
    // Covers both typing and picking from the menu. The exporter receives the text as shown, so a
    // picked genre arrives in its localized form.
    QObject::connect(genre, &QComboBox::currentTextChanged, genre, [weak](const QString& text) {
        if (auto e = weak.lock())
            e->setGenre(text);
    });
    endOptionsView(load, options, exporter);
}

// "CBZ": the quality, the pages.
void buildCBZOptions(platform::InterfaceLoader& load)
{
    auto* owner = load.ownerAs<ExporterOptionsController>();
    // Only the general image exporter type is needed here, since the form uses nothing beyond
    // quality and pages.
    auto exporter = owner ? std::dynamic_pointer_cast<ImageExporter>(owner->exporter()) : nullptr;
    if (!exporter)
        return;
    OptionsView options = beginOptionsView();
    // Goes straight into the column; the form rows above it stay empty.
    options.column->addWidget(qualityBox(load, exporter));
    endOptionsView(load, options, exporter);
}

// "ExportersWindowController": the tiles on a solid background, the description, the
// options container, Cancel and Next.
void buildExportersWindow(platform::InterfaceLoader& load)
{
    auto* window = new platform::Window(platform::Rect(0, 0, kPickerWidth, 200), platform::TitledWindowMask, Qt::Dialog);
    window->setWindowTitle(load.localized(QStringLiteral("Export")));

    auto* background = new ZVSolidColorView();
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(8);

    auto* browser = new ZVImageBrowser();
    // Fixed at 84 + 4 = 88, one row of tiles with a little room to spare.
    browser->setFixedHeight(kTileHeight + 4);
    column->addWidget(browser, 0, Qt::AlignHCenter);

    auto* description = new QLabel();
    description->setAlignment(Qt::AlignHCenter);
    column->addWidget(description);

    auto* options = new QWidget();
    // Starts with no height, so before a form is put in, the container takes up only the column's
    // spacing.
    options->setFixedSize(kPickerWidth, 0);
    column->addWidget(options);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(20, 4, 20, 0);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(load.localized(QStringLiteral("Cancel")));
    auto* next = new QPushButton(load.localized(QStringLiteral("Next")));
    // Next stays the default button (Return) wherever the focus is.
    cancel->setAutoDefault(false);
    next->setAutoDefault(false);
    next->setDefault(true);
    // Nothing here enables it again; the owner can do so through the _nextButton outlet.
    next->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(next);
    column->addLayout(buttons);

    window->setContentView(background);

    // The picker frees its window itself, later: Next and Cancel may release the picker
    // while the window is still handling the click.
    load.connectOutlet(&platform::WindowController::setWindow, window);
    // The same window goes to two places: the base controller's setter above and the picker's own
    // outlet here.
    load.connectOutlet(&ExportersWindowController::_window, window);
    load.connectOutlet(&ExportersWindowController::_exportersBrowser, browser);
    load.connectOutlet(&ExportersWindowController::_exporterDescription, description);
    load.connectOutlet(&ExportersWindowController::_exporterOptions, options);
    load.connectOutlet(&ExportersWindowController::_backgroundView, background);
    load.connectOutlet(&ExportersWindowController::_nextButton, next);
    load.connectAction(cancel, ExportersWindowController::CancelAction);
    load.connectAction(next, ExportersWindowController::NextAction);
    // Done after the outlets are connected, so a callback the browser makes at once already finds
    // them. Without an owner of this type the browser gets neither a data source nor a delegate.
    if (auto* owner = load.ownerAs<ExportersWindowController>()) {
        browser->setDataSource(owner);
        browser->setDelegate(owner);
    }
}

// The export progress sheet: what is exported, "n of m", the bar and Cancel.
void buildProgressSheet(platform::InterfaceLoader& load)
{
    auto* window = new platform::Window(platform::Rect(0, 0, 400, 110), platform::TitledWindowMask, Qt::Dialog);
    window->setWindowTitle(load.localized(QStringLiteral("Exporting")));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 14);
    column->setSpacing(8);

    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    auto* item = new QLabel(load.localized(QStringLiteral("Exporting page")));
    // The two numbers have labels of their own, apart from the words, so the owner can change them
    // through the outlets. Until then the line reads "1 of 1".
    auto* current = new QLabel(QStringLiteral("1"));
    auto* of = new QLabel(load.localized(QStringLiteral("of")));
    auto* count = new QLabel(QStringLiteral("1"));
    row->addWidget(item);
    row->addWidget(current);
    row->addWidget(of);
    row->addWidget(count);
    row->addStretch(1);
    column->addLayout(row);

    auto* bar = new QProgressBar();
    // The labels above already give the progress in numbers.
    bar->setTextVisible(false);
    column->addWidget(bar);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(load.localized(QStringLiteral("Cancel")));
    // Escape cancels; Return does not (a key meant for another window must not stop it).
    cancel->setAutoDefault(false);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    window->setContentView(content);
    // Comes after all controls are in place: the height from the constructor gives way to what the
    // contents ask for, while the width stays 400.
    window->resize(400, content->sizeHint().height());

    // Unlike the picker's window, this one is handed to the loader as a top-level object.
    load.addTopLevelObject(window);
    load.connectOutlet(&WindowExporterSheets::_progressSheet, window);
    load.connectOutlet(&WindowExporterSheets::_itemLabel, item);
    load.connectOutlet(&WindowExporterSheets::_currentPage, current);
    load.connectOutlet(&WindowExporterSheets::_numberOfPages, count);
    load.connectOutlet(&WindowExporterSheets::_progress, bar);
    load.connectOutlet(&WindowExporterSheets::_cancelButton, cancel);
    load.connectAction(cancel, WindowExporterSheets::CancelAction);
}

}  // namespace

// Call this before any of these interfaces is loaded. The option views are looked up by the
// exporter's nibName(), so a name changed on one side must be changed on the other.
void registerExporterInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(QStringLiteral("ImageFile"), buildImageFileOptions);
    registry.registerInterface(QStringLiteral("PDF"), buildPDFOptions);
    registry.registerInterface(QStringLiteral("ePub"), buildEPubOptions);
    registry.registerInterface(QStringLiteral("CBZ"), buildCBZOptions);
    registry.registerInterface(QStringLiteral("ExportersWindowController"), buildExportersWindow);
    registry.registerInterface(WindowExporterSheets::ProgressSheetNibName, buildProgressSheet);
}

}  // namespace ToonfoldUI
