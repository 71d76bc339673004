/*
 * Builds the script inspector's pane from widgets in code and registers the builder under a form
 * name. When the builder runs, it puts a type popup, a two-page stack of keyword tables and a row
 * of buttons into one column, then hands the pane to the loader. The loader ties the widgets to
 * the owner's outlets and actions. The owner becomes the tables' data source and is woken last,
 * when its outlets are already set. Popup order and page order are both part of the contract with
 * HVScriptInspector.
 */
#include <ZVDodudKit/AppKit/ScriptEditing/ScriptInspectorInterface.h>

#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptInspector.h>

#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Controls/TableView.h>
#include <Platform/UI/Controls/TextField.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ZVDodudKit {

namespace {

// The pane is as wide as the inspector panel; the panel takes its height as it is.
constexpr int PaneWidth = 234;
constexpr int PaneHeight = 250;
constexpr int RowHeight = 20;

QToolButton* squareButton(const QString& title, const QString& toolTip)
{
    auto* button = new QToolButton();
    button->setText(title);
    button->setToolTip(toolTip);
    button->setFixedSize(24, 22);
    return button;
}

void buildScriptInspector(platform::InterfaceLoader& load)
{
    auto* pane = new QWidget();
    pane->resize(PaneWidth, PaneHeight);
    pane->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    // Items 0 to 3 and 5 name the element types (HVScriptInspector::keyFromIndex); 4 is
    // none. The balloon item's tag is the tab view's page of the balloon table.
    auto* popup = new platform::PopUpButton();
    platform::PopUpButtonCell* cell = popup->popUpCell();
    // The element type is found from an item's index, so titles can be translated freely, but
    // changing their order would change the type they select.
    for (const char* title : {"Page", "Panel", "Caption", "Lettering"})
        cell->addItemWithTitle(load.localized(QString::fromLatin1(title)));
    // The separator cannot be chosen but still takes up an index: the four titles get 0 to 3, the
    // separator 4 and the balloon item 5. Without it the balloon item would move to 4, which names
    // no type.
    platform::PopUpButtonCell::Item separator;
    separator.separator = true;
    separator.enabled = false;
    cell->addItem(separator);
    platform::PopUpButtonCell::Item balloon;
    balloon.title = load.localized(QStringLiteral("Balloon"));
    balloon.tag = HVScriptInspector::BalloonPageTag;
    cell->addItem(balloon);
    auto* typeRow = new QHBoxLayout();
    typeRow->setSpacing(6);
    typeRow->addWidget(new QLabel(load.localized(QStringLiteral("Keywords for:"))));
    typeRow->addWidget(popup, 1);
    column->addLayout(typeRow);

    auto* tabView = new QStackedWidget();
    auto* standard = new platform::TableView();
    standard->addTableColumn(HVScriptInspector::StandardColumnIdentifier, load.localized(QStringLiteral("Keyword")));
    auto* balloons = new platform::TableView();
    // The pane is 234 wide with margins of 10 on both sides, which leaves 214; with 130 for the
    // keyword, at most 84 remain for the type column.
    balloons->addTableColumn(HVScriptInspector::KeywordColumnIdentifier, load.localized(QStringLiteral("Keyword")), 130);
    balloons->addTableColumn(HVScriptInspector::SubtypeColumnIdentifier, load.localized(QStringLiteral("Type")));
    // The order of this list sets the page numbers: the standard table becomes page 0 and the
    // balloon table page 1. The balloon item's tag relies on that order.
    for (platform::TableView* table : {standard, balloons}) {
        table->setEditable(true);
        // Compact rows, as lists in a narrow panel have them; the columns fit the width.
        table->verticalHeader()->setMinimumSectionSize(RowHeight);
        table->verticalHeader()->setDefaultSectionSize(RowHeight);
        table->horizontalHeader()->setHighlightSections(false);
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tabView->addWidget(table);
    }
    column->addWidget(tabView, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    QToolButton* add = squareButton(QStringLiteral("+"), load.localized(QStringLiteral("Add a keyword")));
    // U+2212 is the minus sign, which matches the plus in width better than a hyphen does. It is
    // outside Latin-1, so it is built from its code.
    QToolButton* remove = squareButton(QString(QChar(0x2212)), load.localized(QStringLiteral("Delete the selected keyword")));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    // Kept for the form's owner; nothing reads it, so it is not shown.
    auto* terminator = new platform::TextField();
    terminator->hide();
    buttons->addWidget(terminator);
    // The widgets in the row were created without a parent. Adding the row to the pane's column
    // makes them children of the pane, which then owns them, the hidden field included.
    column->addLayout(buttons);

    load.addTopLevelObject(pane);
    load.connectOutlet(&ZVInspector::_view, pane);
    load.connectOutlet(&HVScriptInspector::tabView, tabView);
    load.connectOutlet(&HVScriptInspector::standardTableView, standard);
    load.connectOutlet(&HVScriptInspector::balloonTableView, balloons);
    load.connectOutlet(&HVScriptInspector::popup, popup);
    load.connectOutlet(&HVScriptInspector::terminatorTextField, terminator);
    load.connectAction(popup, HVScriptInspector::SelectTypeAction);
    load.connectAction(add, HVScriptInspector::AddMatchAction);
    load.connectAction(remove, HVScriptInspector::DeleteMatchAction);
    // This has to follow the outlet connections, because awakeFromNib may use the tables and the
    // popup through them. With an owner of another class the form is still built, but the tables
    // get no data source.
    if (auto* owner = load.ownerAs<HVScriptInspector>()) {
        standard->setDataSource(owner);
        balloons->setDataSource(owner);
        owner->awakeFromNib();
    }
}

}  // namespace

// Stores the builder without running it, so no widget is created here. The string is the key the
// form is looked up by and must match the name its owner asks for.
void registerScriptInspectorInterface()
{
    platform::InterfaceRegistry::shared().registerInterface(QStringLiteral("HVScriptInspector"), buildScriptInspector);
}

}  // namespace ZVDodudKit
