/*
 * Builds the new-version, bug-report and mailing-list dialogs from Qt widgets and layouts, and
 * registers a builder for each. A builder assembles the content first, sets it in a window, and
 * then connects the window, the fields and the button actions to the loader's owner. The dialogs
 * hold no logic: texts left empty here and the reactions to buttons are the business of the
 * controllers, which reach the widgets through those outlets. Widgets created without a parent get
 * one when their layout becomes part of the content widget's layout.
 */
#include <ZVAppKit/Interfaces/NetworkDialogInterfaces.h>

#include <ZVAppKit/Network/ZVBugReporter.h>
#include <ZVAppKit/Network/ZVMailingListController.h>
#include <ZVAppKit/Network/ZVNewVersionController.h>

#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZVAppKit {

namespace {

// There is no resizable mask here, so the sizes set by the builders have to suit the texts.
constexpr unsigned kDialogStyle = platform::TitledWindowMask | platform::ClosableWindowMask;

// The plain text format matters for texts such as "Welcome to <APPNAME>!": with Qt's automatic
// detection the angle brackets could be taken for a tag and vanish. Top alignment keeps a short
// text at the start of its area when the layout gives it more height.
QLabel* wrappingLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Scales the label's present font, so a 10-point label with a scale of 1.3 becomes 13 points. The
// font must be sized in points, since one sized in pixels reports a point size of -1. A second
// call would scale the result again.
void emphasise(QLabel* label, double scale)
{
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
}

// "ZVNewVersion": the icon at the left; the summary, the body and the check box beside
// it; Cancel and Learn More at the bottom right.
void buildNewVersion(platform::InterfaceLoader& load)
{
    auto* window = new platform::Window(platform::Rect(0, 0, 480, 220), kDialogStyle, Qt::Dialog);
    auto* content = new QWidget();
    // Passing the content to the constructor installs the layout on it; the inner rows are made
    // without a parent and are attached by addLayout.
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    auto* icon = new QLabel();
    icon->setObjectName(QStringLiteral("icon"));
    // The fixed square keeps the texts from shifting, whatever the icon's size and even before
    // there is one.
    icon->setFixedSize(64, 64);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(8);
    // The summary, the body and the check box's title are left empty, to be filled in through the
    // outlets connected below.
    auto* summary = wrappingLabel();
    summary->setObjectName(QStringLiteral("summary"));
    emphasise(summary, 1.1);
    texts->addWidget(summary);
    auto* body = wrappingLabel();
    body->setObjectName(QStringLiteral("body"));
    // A wrapping label can shrink to a narrow column, so it needs a minimum. The available width
    // is 480 less two margins of 20, the icon's 64 and the spacing of 16, which is 360; 340 fits
    // within it.
    body->setMinimumWidth(340);
    // The stretch of 1 gives spare height to the body, which keeps the check box at the bottom of
    // the text column.
    texts->addWidget(body, 1);
    auto* dontTell = new QCheckBox();
    dontTell->setObjectName(QStringLiteral("dontTell"));
    texts->addWidget(dontTell);
    row->addLayout(texts, 1);
    column->addLayout(row, 1);
    auto* buttons = new QHBoxLayout();
    // The stretch takes the free width and so pushes both buttons to the right.
    buttons->addStretch(1);
    auto* cancel = new QPushButton(load.localized(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(cancel);
    auto* learnMore = new QPushButton(load.localized(QStringLiteral("Learn More")));
    learnMore->setObjectName(QStringLiteral("learnMore"));
    learnMore->setDefault(true);
    buttons->addWidget(learnMore);
    column->addLayout(buttons);
    window->setContentView(content);
    window->resize(480, 220);

    load.addTopLevelObject(window);
    // The window is handed to the base WindowController through its setter; the outlets after it
    // are the version controller's own.
    load.connectOutlet(&platform::WindowController::setWindow, window);
    load.connectOutlet(&ZVNewVersionController::_icon, icon);
    load.connectOutlet(&ZVNewVersionController::_summaryField, summary);
    load.connectOutlet(&ZVNewVersionController::_bodyText, body);
    load.connectOutlet(&ZVNewVersionController::_dontTellCheckbox, dontTell);
    load.connectAction(learnMore, ZVNewVersionLearnMoreAction);
    load.connectAction(cancel, ZVNewVersionCancelAction);
    // The check box sends its action when it is used, and its outlet lets the controller read the
    // state as well.
    load.connectAction(dontTell, ZVNewVersionDontTellMeAgainAction);
}

// "ZVBugReporter": the description, the contact details, the system-information box,
// Cancel and Send; and the progress sheet with its bar and Cancel.
void buildBugReporter(platform::InterfaceLoader& load)
{
    auto* window = new platform::Window(platform::Rect(0, 0, 520, 440), kDialogStyle, Qt::Dialog);
    window->setWindowTitle(load.localized(QStringLiteral("Report a Problem")));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto* prompt = wrappingLabel(load.localized(
        QStringLiteral("Please describe the problem: what you did, what you expected and what happened instead.")));
    column->addWidget(prompt);
    auto* description = new QPlainTextEdit();
    description->setObjectName(QStringLiteral("description"));
    // The description is the one item of the column with a stretch, so it takes the height that
    // the other rows leave.
    column->addWidget(description, 1);
    auto* form = new QFormLayout();
    // Some platform styles keep form fields at their size hint. This policy lets the two line
    // edits use the full width everywhere.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto* name = new QLineEdit();
    name->setObjectName(QStringLiteral("contactName"));
    form->addRow(load.localized(QStringLiteral("Name:")), name);
    auto* email = new QLineEdit();
    email->setObjectName(QStringLiteral("contactEmail"));
    form->addRow(load.localized(QStringLiteral("E-mail:")), email);
    column->addLayout(form);
    auto* systemInfo = new QCheckBox(load.localized(QStringLiteral("Include information about this computer")));
    systemInfo->setObjectName(QStringLiteral("sendSystemInfo"));
    // System information is included unless the user clears the box. The controller reads the
    // choice through the _sendSystemInfo outlet.
    systemInfo->setChecked(true);
    column->addWidget(systemInfo);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(load.localized(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(cancel);
    auto* send = new QPushButton(load.localized(QStringLiteral("Send")));
    send->setObjectName(QStringLiteral("send"));
    send->setDefault(true);
    buttons->addWidget(send);
    column->addLayout(buttons);
    window->setContentView(content);
    window->resize(520, 440);

    // The sheet is a second window of the same interface. It lacks the closable mask of the main
    // window, so its Cancel button is the control offered for ending a transfer.
    auto* sheet = new platform::Window(platform::Rect(0, 0, 360, 96), platform::TitledWindowMask, Qt::Dialog);
    sheet->setObjectName(QStringLiteral("progressSheet"));
    sheet->setWindowTitle(load.localized(QStringLiteral("Sending")));
    auto* sheetContent = new QWidget();
    auto* sheetColumn = new QVBoxLayout(sheetContent);
    sheetColumn->setContentsMargins(20, 16, 20, 14);
    sheetColumn->addWidget(new QLabel(load.localized(QStringLiteral("Sending the bug report…"))));
    auto* bar = new QProgressBar();
    bar->setTextVisible(false);
    // A range of 0 to 0 would make Qt show a moving busy bar. With 0 to 1 the bar stands empty
    // until real progress is set.
    bar->setRange(0, 1);
    sheetColumn->addWidget(bar);
    auto* sheetButtons = new QHBoxLayout();
    sheetButtons->addStretch(1);
    auto* sheetCancel = new QPushButton(load.localized(QStringLiteral("Cancel")));
    sheetCancel->setObjectName(QStringLiteral("progressCancel"));
    sheetButtons->addWidget(sheetCancel);
    sheetColumn->addLayout(sheetButtons);
    sheet->setContentView(sheetContent);
    sheet->resize(360, 96);

    // Both windows are registered with the loader, since neither is a child of the other.
    load.addTopLevelObject(window);
    load.addTopLevelObject(sheet);
    load.connectOutlet(&platform::WindowController::setWindow, window);
    load.connectOutlet(&ZVBugReporter::_bugReportTextView, description);
    load.connectOutlet(&ZVBugReporter::_contactNameTextField, name);
    load.connectOutlet(&ZVBugReporter::_contactEmailAddressTextField, email);
    load.connectOutlet(&ZVBugReporter::_sendSystemInfo, systemInfo);
    load.connectOutlet(&ZVBugReporter::_progressSheet, sheet);
    load.connectOutlet(&ZVBugReporter::_progressIndicator, bar);
    load.connectAction(send, ZVBugReporterSendAction);
    load.connectAction(cancel, ZVBugReporterCancelAction);
    // The two Cancel buttons have different actions: the one above belongs to the dialog, this one
    // to the progress sheet.
    load.connectAction(sheetCancel, ZVBugReporterProgressSheetCancelAction);
}

// "ZVMailingList": the welcome and description texts (with "<APPNAME>"), the e-mail
// field with Join, the status line, the check box and the two social buttons.
void buildMailingList(platform::InterfaceLoader& load)
{
    auto* window = new platform::Window(platform::Rect(0, 0, 440, 260), kDialogStyle, Qt::Dialog);
    window->setWindowTitle(load.localized(QStringLiteral("Mailing List")));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    // The "<APPNAME>" mark stays in the text, here and in the description. Both labels have
    // outlets so that the controller can put the name in, and a translation has to keep the mark
    // unchanged.
    auto* welcome = wrappingLabel(load.localized(QStringLiteral("Welcome to <APPNAME>!")));
    welcome->setObjectName(QStringLiteral("welcome"));
    emphasise(welcome, 1.3);
    column->addWidget(welcome);
    auto* description = wrappingLabel(load.localized(
        QStringLiteral("Join our mailing list to hear first about new versions of <APPNAME>, tips for making comics "
                       "and special offers.")));
    description->setObjectName(QStringLiteral("description"));
    // The content is 440 less two margins of 20 wide, which is 400, so a minimum of 380 fits and
    // stops the wrapped text from becoming a narrow column.
    description->setMinimumWidth(380);
    column->addWidget(description);
    auto* row = new QHBoxLayout();
    auto* email = new QLineEdit();
    email->setObjectName(QStringLiteral("email"));
    email->setPlaceholderText(load.localized(QStringLiteral("you@example.com")));
    row->addWidget(email, 1);
    auto* join = new QPushButton(load.localized(QStringLiteral("Join")));
    join->setObjectName(QStringLiteral("join"));
    join->setDefault(true);
    row->addWidget(join);
    column->addLayout(row);
    // The line starts empty and is the controller's place for a reply to Join, reached as
    // _emailConfirmField.
    auto* status = wrappingLabel();
    status->setObjectName(QStringLiteral("status"));
    column->addWidget(status);
    auto* dontShow = new QCheckBox(load.localized(QStringLiteral("Don't show this window at start-up")));
    dontShow->setObjectName(QStringLiteral("dontShow"));
    // The preference says "show" and the box says "don't show", so the value is inverted: a stored
    // true leaves the box clear. It is set before the action is connected below, so that filling
    // in the initial state isn't taken for a click.
    dontShow->setChecked(!platform::UserDefaults::standard().boolForKey(ZVShowMailingListDialogPreference));
    column->addWidget(dontShow);
    auto* social = new QHBoxLayout();
    social->addWidget(new QLabel(load.localized(QStringLiteral("Follow us:"))));
    auto* twitter = new QPushButton(load.localized(QStringLiteral("Twitter")));
    twitter->setObjectName(QStringLiteral("twitter"));
    social->addWidget(twitter);
    auto* facebook = new QPushButton(load.localized(QStringLiteral("Facebook")));
    facebook->setObjectName(QStringLiteral("facebook"));
    social->addWidget(facebook);
    social->addStretch(1);
    column->addLayout(social);
    window->setContentView(content);
    window->resize(440, 260);

    load.addTopLevelObject(window);
    load.connectOutlet(&platform::WindowController::setWindow, window);
    load.connectOutlet(&ZVMailingListController::_joinButton, join);
    load.connectOutlet(&ZVMailingListController::_emailField, email);
    load.connectOutlet(&ZVMailingListController::_welcomeField, welcome);
    load.connectOutlet(&ZVMailingListController::_descriptionField, description);
    load.connectOutlet(&ZVMailingListController::_emailConfirmField, status);
    load.connectAction(join, ZVMailingListJoinAction);
    // The box has no outlet, so the controller's access to its state is through the sender of this
    // action.
    load.connectAction(dontShow, ZVMailingListToggleCheckBoxAction);
    load.connectAction(twitter, ZVMailingListShowTwitterAction);
    load.connectAction(facebook, ZVMailingListFacebookAction);
}

}  // namespace

// The names here are the ones the controllers must load by; the builders are only stored, and the
// dialogs are built on loading.
void registerNetworkDialogInterfaces()
{
    platform::InterfaceRegistry& registry = platform::InterfaceRegistry::shared();
    registry.registerInterface(QStringLiteral("ZVNewVersion"), buildNewVersion);
    registry.registerInterface(QStringLiteral("ZVBugReporter"), buildBugReporter);
    registry.registerInterface(QStringLiteral("ZVMailingList"), buildMailingList);
}

}  // namespace ZVAppKit
