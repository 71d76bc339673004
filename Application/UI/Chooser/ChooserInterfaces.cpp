/*
 * Builds three widget trees in code, each standing for an interface that is loaded by name. A
 * builder creates the widgets, lets Qt layouts take them over as children, then hands the loader
 * the outlets and actions that tie them to a controller. The template view and the two windows are
 * separate interfaces: each window leaves an empty hosting widget and passes it out through an
 * outlet. Outlets are member pointers checked by the compiler, while actions are strings and are
 * not.
 */
#include <Application/UI/Chooser/ChooserInterfaces.h>

#include <Application/UI/Chooser/MakeDodudSheet.h>
#include <Application/UI/Chooser/TemplateViewController.h>
#include <Application/UI/Chooser/TemplateWindowController.h>
#include <Application/UI/Chrome/ChromeDrawing.h>
#include <Application/UI/Chrome/CustomWindow.h>
#include <Application/UI/Chrome/TFColorScheme.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>

#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Scrolling/ScrollView.h>
#include <Platform/UI/Windows/Window.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ToonfoldUI {

namespace {

constexpr int kSidebarWidth = 180;

// The colour given here is what themeColor gets as its default for the theme's entry;
// browserColour works the same way.
QColor sidebarColour()
{
    return themeColor(TFSidebarBackgroundColor, QColor(222, 224, 232));
}

QColor browserColour()
{
    return themeColor(HVDodudViewBackgroundColor, QColor(186, 191, 199));
}

// The rows at the left, the grid of the row's templates at the right.
void buildTemplateView(platform::InterfaceLoader& load)
{
    // Created without a parent, as the loader receives it as a top-level object below. Its layout
    // makes the list, the edge and the well its children.
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("TemplateView"));
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* categories = new QListWidget();
    categories->setObjectName(QStringLiteral("TemplateCategories"));
    // The fixed width, with the stretch of 1 on the well, sends all extra window width to the
    // grid.
    categories->setFixedWidth(kSidebarWidth);
    categories->setFrameShape(QFrame::NoFrame);
    categories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    categories->setSpacing(0);
    // Works on a copy of the list's palette, so roles not set here keep their values; nothing
    // changes until setPalette.
    QPalette palette = categories->palette();
    palette.setColor(QPalette::Base, sidebarColour());
    palette.setColor(QPalette::Text, QColor(40, 42, 48));
    // The selection of the comic's own panes (the pages pane's selection colours).
    palette.setColor(QPalette::Highlight, QColor(122, 138, 166));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    categories->setPalette(palette);
    row->addWidget(categories);

    auto* edge = new QFrame();
    edge->setFixedWidth(1);
    // A plain frame does not paint its Window colour by itself; without this the one-pixel line
    // would show what lies behind it.
    edge->setAutoFillBackground(true);
    QPalette edgePalette = edge->palette();
    edgePalette.setColor(QPalette::Window, QColor(150, 153, 160));
    edge->setPalette(edgePalette);
    row->addWidget(edge);

    auto* scroll = new platform::ScrollView();
    auto* browser = new ZVImageBrowser();
    // Read once and used for the browser, the viewport and the well, so that the three surfaces
    // join without a visible seam.
    const QColor background = browserColour();
    browser->setBackgroundColor(platform::Color::colorWithCalibratedRed(background.redF(), background.greenF(), background.blueF()));
    scroll->setDocumentView(browser);
    // The grid is only as tall as its rows: the clip view shows the same grey below them.
    scroll->setHasHorizontalScroller(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(true);
    QPalette clip = scroll->viewport()->palette();
    // Both roles are set so that the fill has the right colour whichever of them the viewport uses
    // as its background role.
    clip.setColor(QPalette::Window, background);
    clip.setColor(QPalette::Base, background);
    scroll->viewport()->setPalette(clip);
    // A little air above the first row of the grid, in the grid's grey.
    auto* well = new QWidget();
    well->setAutoFillBackground(true);
    QPalette wellPalette = well->palette();
    wellPalette.setColor(QPalette::Window, background);
    well->setPalette(wellPalette);
    auto* wellLayout = new QVBoxLayout(well);
    // The 10 pixels are a margin of the well, outside the scroll view, so they stay in place while
    // the grid scrolls.
    wellLayout->setContentsMargins(0, 10, 0, 0);
    wellLayout->addWidget(scroll);
    row->addWidget(well, 1);

    load.addTopLevelObject(view);
    load.connectOutlet(&TemplateViewController::_view, view);
    load.connectOutlet(&TemplateViewController::_templateBrowser, browser);
    load.connectOutlet(&TemplateViewController::_categories, categories);
}

// Shared by the chooser window and the sheet, so that their buttons line up alike. The layout has
// no parent until the caller adds it to a column, which then owns it.
QHBoxLayout* buttonRow()
{
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(14, 10, 14, 12);
    buttons->setSpacing(8);
    return buttons;
}

// The chooser: the browser, then the recents, Open Existing File…, Cancel and Open.
void buildTemplateWindow(platform::InterfaceLoader& load)
{
    auto* window = new CustomWindow(platform::Rect(0, 0, 860, 560), platform::TitledWindowMask | platform::ClosableWindowMask
                                                                       | platform::MiniaturizableWindowMask | platform::ResizableWindowMask);
    window->setWindowTitle(load.localized(QStringLiteral("Choose a Template")));
    window->setMinimumSize(560, 360);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* hosting = new QWidget();
    // Left empty here. The stretch of 1 gives it all height that the edge and the buttons do not
    // need.
    column->addWidget(hosting, 1);

    auto* edge = new QFrame();
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Plain);
    edge->setFixedHeight(1);
    column->addWidget(edge);

    QHBoxLayout* buttons = buttonRow();
    auto* recents = new QPushButton(load.localized(QStringLiteral("Open Recent")));
    auto* existing = new QPushButton(load.localized(QStringLiteral("Open Existing File…")));
    auto* cancel = new QPushButton(load.localized(QStringLiteral("Cancel")));
    auto* open = new QPushButton(load.localized(QStringLiteral("Choose")));
    // An auto-default button in a dialog can take over the Enter key when it has the focus;
    // switching it off leaves that to the button made default below.
    for (QPushButton* button : {recents, existing, cancel})
        button->setAutoDefault(false);
    open->setDefault(true);
    buttons->addWidget(recents);
    buttons->addWidget(existing);
    // The stretch pushes Cancel and Choose to the right edge and leaves the two file buttons at
    // the left.
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(open);
    column->addLayout(buttons);
    window->setContentView(content);

    // The window goes to the controller through its setter, not a member, and the cast passes it
    // as the base class.
    load.connectOutlet(&platform::WindowController::setWindow, static_cast<platform::Window*>(window));
    load.connectOutlet(&TemplateWindowController::_hostingView, hosting);
    // The recents button gets an outlet but no action here, unlike the other three.
    load.connectOutlet(&TemplateWindowController::_recentsPopUp, recents);
    // The names, with their closing colon, have to match the controller's actions exactly; a
    // misspelt one still compiles. The button labelled "Choose" sends "open:".
    load.connectAction(existing, QStringLiteral("openExistingFile:"));
    load.connectAction(cancel, QStringLiteral("cancel:"));
    load.connectAction(open, QStringLiteral("open:"));
}

// The start-comic sheet: a line of explanation, the browser, Cancel and Choose.
void buildMakeDodudSheet(platform::InterfaceLoader& load)
{
    // Qt::Dialog makes this a dialog window, and the mask asks for a title bar without close,
    // minimize or resize.
    auto* sheet = new platform::Window(platform::Rect(0, 0, 760, 500), platform::TitledWindowMask, Qt::Dialog);
    sheet->setWindowTitle(load.localized(QStringLiteral("Start a Comic")));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(load.localized(QStringLiteral("Choose a template for the comic of this script.")));
    title->setContentsMargins(16, 12, 16, 10);
    // A copy of the label's font: changing it has no effect until it is set again, and family and
    // size stay as they were.
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    auto* hosting = new QWidget();
    column->addWidget(hosting, 1);
    QHBoxLayout* buttons = buttonRow();
    auto* cancel = new QPushButton(load.localized(QStringLiteral("Cancel")));
    auto* choose = new QPushButton(load.localized(QStringLiteral("Choose")));
    cancel->setAutoDefault(false);
    choose->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(choose);
    column->addLayout(buttons);
    sheet->setContentView(content);

    // The sheet is registered as a top-level object and also connected to the controller's member,
    // so both lines refer to one window.
    load.addTopLevelObject(sheet);
    load.connectOutlet(&MakeDodudSheet::_makeDodudSheet, sheet);
    load.connectOutlet(&MakeDodudSheet::_templateHostingView, hosting);
    load.connectAction(cancel, QStringLiteral("cancelMakeDodudSheet:"));
    load.connectAction(choose, QStringLiteral("chooseMakeDodudTemplate:"));
}

}  // namespace

// Hands over the builder functions under the names used to load them. It has to run before one of
// these interfaces is asked for, and a renamed key must be changed wherever it is loaded.
void registerChooserInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(QStringLiteral("TemplateViewController"), buildTemplateView);
    registry.registerInterface(QStringLiteral("TemplateWindowController"), buildTemplateWindow);
    registry.registerInterface(QStringLiteral("MakeDodud"), buildMakeDodudSheet);
}

}  // namespace ToonfoldUI
