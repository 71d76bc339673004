/*
 * Builds the find panel and the date editor and registers both by name. The find panel handles its
 * own buttons: they call its methods directly, and it is woken once its fields are set. The date
 * editor works with a controller, the loader's owner: changes in its controls are written to the
 * controller, and an updater installed there copies the controller's values back to the controls.
 * That updater blocks the controls' signals as it runs, since each copied value would otherwise be
 * written back as a new change.
 */
#include <ZVAppKit/Interfaces/SharedPanelInterfaces.h>

#include <ZVAppKit/DateEditor/ZVDateEditorPanelController.h>
#include <ZVAppKit/Find/ZVFindPanel.h>
#include <ZVAppKit/Windows/ZVTitlelessKeyWindow.h>

#include <Platform/Text/Font.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZVAppKit {

namespace {

// The kit's interface font, as its custom-drawn controls draw (one pixel per point).
QFont interfaceFont()
{
    // setPixelSize replaces the point size, so the text keeps one pixel per point whatever the
    // screen's resolution. The conversion drops a fraction: 12.5 would become 12.
    const double size = platform::Font::systemFontSizeForControlSize(0);
    QFont font = platform::Font::systemFontOfSize(size).qfont();
    font.setPixelSize(int(size));
    return font;
}

// "ZVFindPanel": the two fields above a row of buttons, the result message at the left
// of the row. Return in either field finds the next match.
void buildFindPanel(platform::InterfaceLoader& load)
{
    auto* panel = new ZVFindPanel();
    panel->setWindowTitle(load.localized(QStringLiteral("Find")));
    auto* content = new QWidget();
    content->setFont(interfaceFont());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(10);

    auto* fields = new QGridLayout();
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    auto* findLabel = new QLabel(load.localized(QStringLiteral("Find:")));
    auto* replaceLabel = new QLabel(load.localized(QStringLiteral("Replace with:")));
    findLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    replaceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* findField = new QLineEdit();
    auto* replaceField = new QLineEdit();
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(findField, 0, 1);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(replaceField, 1, 1);
    column->addLayout(fields);

    auto* results = new QLabel();
    results->setMinimumWidth(90);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    row->addWidget(results, 1);
    // The outer lambda captures by reference and is used only while this function runs. The inner
    // one outlives it and therefore copies the panel, the button and the method pointer. With the
    // panel as context, the connection ends when the panel is destroyed.
    auto button = [&](const QString& title, void (ZVFindPanel::*action)(QObject*)) {
        // A button title's "&" marks a mnemonic; these titles mean the character.
        auto* b = new QPushButton(load.localized(title).replace(u'&', QStringLiteral("&&")));
        // In a dialog an auto-default button takes over Return while it has the focus. Turning
        // that off leaves "Next" as the default.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, panel, [panel, b, action] { (panel->*action)(b); });
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("Replace All"), &ZVFindPanel::replaceAll);
    button(QStringLiteral("Replace"), &ZVFindPanel::replace);
    button(QStringLiteral("Replace & Find"), &ZVFindPanel::replaceAndFindNext);
    button(QStringLiteral("Previous"), &ZVFindPanel::findPrevious);
    button(QStringLiteral("Next"), &ZVFindPanel::findNext)->setDefault(true);
    column->addLayout(row);

    for (QLineEdit* field : {findField, replaceField})
        QObject::connect(field, &QLineEdit::returnPressed, panel, [panel] { panel->findNext(); });

    panel->setContentView(content);
    // The width is at least 520 and the height is the layout's own: a hint of 430 by 120 gives 520
    // by 120.
    panel->resize(content->sizeHint().expandedTo(QSize(520, 0)));
    // The panel is its own controller, so its fields are set directly, and before awakeFromNib,
    // which may rely on them.
    panel->_findTextField = findField;
    panel->_replaceTextField = replaceField;
    panel->_resultsField = results;
    load.addTopLevelObject(panel);
    panel->awakeFromNib();
}

// The format menu's items: (date style << 16) | time style.
constexpr int formatTag(int dateStyle, int timeStyle)
{
    // The time style has to fit the low 16 bits and neither value may be negative, or the two
    // would mix. formatTag(3, 1) is 196608 + 1 = 196609, and formatTag(0, 2) is just 2.
    return (dateStyle << 16) | timeStyle;
}

// "ZVDateEditorPanelController": the date with "Today" beside it, the format menu, the
// update-on-open check box and the calendar's disclosure, and the calendar part at the
// bottom (a fixed height, which the window grows and shrinks by).
void buildDateEditor(platform::InterfaceLoader& load)
{
    auto* window = new ZVTitlelessKeyWindow(platform::Rect(0, 0, 280, 300), platform::BorderlessWindowMask);
    auto* content = new QWidget();
    content->setFont(interfaceFont());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    // Without this the layout would impose its minimum size on the content and stop the window
    // from shrinking when the calendar is hidden.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    auto* dateRow = new QHBoxLayout();
    auto* dateField = new QDateTimeEdit();
    dateField->setCalendarPopup(false);
    auto* today = new QPushButton(load.localized(QStringLiteral("Today")));
    today->setAutoDefault(false);
    dateRow->addWidget(dateField, 1);
    dateRow->addWidget(today);
    column->addLayout(dateRow);

    auto* menu = new platform::PopUpButton();
    menu->setMinimumHeight(22);
    // Four formats have a date alone, five a date with a time, and the last two a time alone. The
    // items get a tag but no title here; the tag is what the updater below compares.
    for (const int tag : {formatTag(1, 0), formatTag(2, 0), formatTag(3, 0), formatTag(4, 0), formatTag(1, 1), formatTag(2, 1),
                          formatTag(3, 1), formatTag(4, 1), formatTag(3, 2), formatTag(0, 1), formatTag(0, 2)}) {
        platform::PopUpButtonCell::Item item;
        item.tag = tag;
        menu->popUpCell()->addItem(item);
    }
    column->addWidget(menu);

    auto* optionsRow = new QHBoxLayout();
    auto* updateOnOpen = new QCheckBox(load.localized(QStringLiteral("Update on open")));
    auto* disclosure = new QToolButton();
    disclosure->setCheckable(true);
    disclosure->setAutoRaise(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setText(load.localized(QStringLiteral("Calendar")));
    optionsRow->addWidget(updateOnOpen, 1);
    optionsRow->addWidget(disclosure);
    column->addLayout(optionsRow);

    auto* calendar = new QCalendarWidget();
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setFixedHeight(190);
    column->addWidget(calendar);

    window->setContentView(content);
    // The controller sizes the window as the calendar part comes and goes.
    if (window->layout())
        window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // The calendar is still part of the layout, so the hint includes its 190 points and the window
    // starts at its expanded height.
    window->resize(QSize(280, content->sizeHint().height()));

    load.addTopLevelObject(window);
    load.connectOutlet(&ZVDateEditorPanelController::_window, window);
    load.connectOutlet(&ZVDateEditorPanelController::_menu, menu);
    load.connectOutlet(&ZVDateEditorPanelController::_calendarView, static_cast<QWidget*>(calendar));
    load.connectAction(menu, ZVDateEditorSelectFormatAction);
    // The button passes itself as sender and the owner looks for a method to perform. This path
    // needs no ZVDateEditorPanelController, so it is set up before the check below.
    QObject::connect(today, &QPushButton::clicked, today, [owner = load.owner(), today] {
        if (owner)
            owner->tryToPerform(ZVDateEditorTodayAction, today);
    });

    // The controls stand for bindings to the controller's keys: each writes its key, and
    // the controller's changes come back to all of them.
    auto* controller = load.ownerAs<ZVDateEditorPanelController>();
    // Without a controller of this type the window and its outlets remain usable, but the date,
    // calendar, check box and disclosure are connected to nothing.
    if (!controller)
        return;
    // The lambdas hold the controller as a plain pointer, so it must live as long as the controls.
    // Each control is the context of its own connection, which ends with it.
    QObject::connect(dateField, &QDateTimeEdit::dateTimeChanged, dateField,
                     [controller](const QDateTime& date) { controller->setDate(date); });
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [controller](QDate day) {
        // A click in the calendar changes the day and keeps the time: with 3 May 14:30 set,
        // clicking 9 May gives 9 May 14:30. If there is no valid date yet, the time is midnight.
        controller->setDate(QDateTime(day, controller->date().isValid() ? controller->date().time() : QTime(0, 0)));
    });
    QObject::connect(updateOnOpen, &QCheckBox::toggled, updateOnOpen, [controller](bool on) { controller->setUpdateOnOpen(on); });
    QObject::connect(disclosure, &QToolButton::toggled, disclosure, [controller](bool on) { controller->setCalendarShown(on); });
    // The controller keeps this function and may call it after the window is gone. The QPointers
    // then read as null and the check below returns before a widget is touched.
    controller->setControlsUpdater([controller, dateField = QPointer(dateField), calendar = QPointer(calendar),
                                    updateOnOpen = QPointer(updateOnOpen), disclosure = QPointer(disclosure),
                                    menu = QPointer(menu)] {
        if (!dateField || !calendar || !updateOnOpen || !disclosure || !menu)
            return;
        // The blockers last until the function returns and cover the setters below. Without them
        // setDateTime would emit dateTimeChanged and call setDate again in the middle of the
        // update.
        const QSignalBlocker b1(dateField), b2(calendar), b3(updateOnOpen), b4(disclosure);
        dateField->setDateTime(controller->date());
        calendar->setSelectedDate(controller->date().date());
        updateOnOpen->setChecked(controller->updateOnOpen());
        disclosure->setChecked(controller->calendarShown());
        disclosure->setArrowType(controller->calendarShown() ? Qt::DownArrow : Qt::RightArrow);
        platform::PopUpButtonCell& items = *menu->popUpCell();
        // The value -1 remains when no item has the controller's combined style, for example date
        // style 4 with time style 2, which the menu doesn't offer.
        int chosen = -1;
        for (int i = 0; i < items.numberOfItems(); ++i)
            if (std::uint32_t(items.itemAtIndex(i)->tag) == controller->dateAndTimeStyle())
                chosen = i;
        items.selectItem(chosen);
    });
}

}  // namespace

// Both names have to be registered before the find panel or the date editor is loaded.
void registerSharedPanelInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(QStringLiteral("ZVFindPanel"), buildFindPanel);
    registry.registerInterface(QStringLiteral("ZVDateEditorPanelController"), buildDateEditor);
}

}  // namespace ZVAppKit
