/*
 * Builds two floating utility panels, the inspector and the list of document warnings, and
 * registers their builders by name. Both are tool windows that stay above ordinary windows and are
 * connected to the loader's owner through outlets and actions. The inspector starts with its tab
 * row alone, and the warnings panel with an empty table, so their contents come from the owners.
 */
#include <ZVAppKit/Interfaces/PanelInterfaces.h>

#include <ZVAppKit/Inspectors/ZVInspectorPanel.h>
#include <ZVAppKit/Inspectors/ZVInspectorPanelSegmentedControl.h>
#include <ZVAppKit/Warnings/ZVDocumentWarningsController.h>

#include <Platform/UI/Controls/TableView.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/ScreenGeometry.h>
#include <Platform/UI/Windows/Window.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ZVAppKit {

namespace {

// "ZVInspectorPanel": a utility panel 234 points wide with the tab row along the top 20
// points of its content; it starts near the top right of the screen.
void buildInspectorPanel(platform::InterfaceLoader& load)
{
    // The panel keeps 40 points from the right and top edges, with y growing upwards. On a visible
    // frame of 1920 by 1040 at the origin, x is 1920 - 234 - 40 = 1646 and y is 1040 - 140 = 900,
    // so the panel of height 100 ends at 1000. On a frame too small for this, std::max falls back
    // to its left or bottom edge.
    const platform::Rect screen = platform::screenVisibleFrame(QGuiApplication::primaryScreen());
    const platform::Rect content(std::max(screen.minX(), screen.maxX() - 234 - 40), std::max(screen.minY(), screen.maxY() - 140),
                                 234, 100);
    auto* panel = new platform::Window(content, platform::TitledWindowMask | platform::ClosableWindowMask |
                                                    platform::UtilityWindowMask,
                                       Qt::Tool);
    panel->setLevel(platform::FloatingWindowLevel);
    auto* root = new QWidget();
    auto* tabs = new ZVInspectorPanelSegmentedControl(root);
    tabs->setGeometry(0, 0, 234, 20);
    // One tab is selected at a time, and choosing another releases the previous one.
    tabs->segmentedCell()->setTrackingMode(platform::SegmentedCell::TrackingMode::SelectOne);
    panel->setContentView(root);
    panel->resize(234, 100);
    // The tab row also needs its own link back to the inspector, apart from the action below. It
    // stays unset if the owner is of another type.
    if (auto* owner = load.ownerAs<ZVInspectorPanel>())
        tabs->_panel = owner;

    load.addTopLevelObject(panel);
    load.connectOutlet(&platform::WindowController::setWindow, panel);
    // The same window goes to the owner twice: once as the window of the base controller, once as
    // the inspector's own panelWindow.
    load.connectOutlet(&ZVInspectorPanel::panelWindow, panel);
    load.connectOutlet(&ZVInspectorPanel::_tabBar, tabs);
    load.connectAction(tabs, ZVInspectorPanel::SelectTabAction);
}

// "ZVDocumentWarningsController": a floating panel with the two-column table, Clear at
// the left and the resolve button at the right.
void buildDocumentWarnings(platform::InterfaceLoader& load)
{
    auto* panel = new platform::Window(platform::Rect(0, 0, 520, 260),
                                       platform::TitledWindowMask | platform::ClosableWindowMask |
                                           platform::ResizableWindowMask | platform::UtilityWindowMask,
                                       Qt::Tool);
    panel->setLevel(platform::FloatingWindowLevel);
    // Warnings may turn up while the user is typing, and this attribute lets the panel appear
    // without taking the keyboard focus from the document.
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setWindowTitle(load.localized(QStringLiteral("Document Warnings")));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* table = new platform::TableView();
    // The identifiers "type" and "description" are not translated, unlike the headings, so they
    // can name the columns in any language.
    table->addTableColumn(QStringLiteral("type"), load.localized(QStringLiteral("Type")), 130);
    table->addTableColumn(QStringLiteral("description"), load.localized(QStringLiteral("Description")));
    // The table alone stretches, so resizing the panel gives it the added height while the button
    // row keeps its own.
    column->addWidget(table, 1);
    auto* row = new QHBoxLayout();
    auto* clear = new QPushButton(load.localized(QStringLiteral("Clear")));
    row->addWidget(clear);
    row->addStretch(1);
    auto* resolve = new QPushButton(load.localized(QStringLiteral("Resolve")));
    row->addWidget(resolve);
    column->addLayout(row);
    panel->setContentView(content);
    panel->resize(520, 260);

    load.addTopLevelObject(panel);
    load.connectOutlet(&ZVDocumentWarningsController::_documentWarningsPanel, panel);
    load.connectOutlet(&ZVDocumentWarningsController::_documentWarningsTable, table);
    // Resolve has an outlet so that the controller can adapt the button to the warning at hand;
    // Clear needs only its action.
    load.connectOutlet(&ZVDocumentWarningsController::_resolveWarningButton, resolve);
    load.connectAction(clear, ZVDocumentWarningsController::ClearAllDocumentWarningsAction);
    load.connectAction(resolve, ZVDocumentWarningsController::ResolveWarningAction);
}

}  // namespace

// Registers functions and creates no window, so the screen's size is read when the inspector is
// built and not at this point.
void registerPanelInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(QStringLiteral("ZVInspectorPanel"), buildInspectorPanel);
    registry.registerInterface(QStringLiteral("ZVDocumentWarningsController"), buildDocumentWarnings);
}

}  // namespace ZVAppKit
