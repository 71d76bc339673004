/*
 * Builds the sheet for pasting a style in code and registers the builder under the name its
 * controller loads. When the loader runs the builder, it creates the widgets, lays them out, and
 * only then connects them to the controller's outlets and actions. Each run makes a new sheet.
 */
#include <ZVDodudKit/AppKit/Interfaces/DodudKitInterfaces.h>

#include <ZVDodudKit/AppKit/Styles/HVPasteStyleController.h>

#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZVDodudKit {

namespace {

// "HVPasteStyle": what the sheet is for, the name field, then Cancel at the left and
// the two ways to paste at the right, the new style being the default.
void buildPasteStyle(platform::InterfaceLoader& load)
{
    auto* sheet = new platform::Window(platform::Rect(0, 0, 420, 128), platform::TitledWindowMask, Qt::Dialog);
    sheet->setWindowTitle(load.localized(QStringLiteral("Paste Style")));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto* title = new QLabel(load.localized(QStringLiteral("Paste the copied style into this comic")));
    // The label's font can be read but not changed in place, so a copy is made bold and set back.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* form = new QFormLayout();
    form->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit();
    field->setObjectName(QStringLiteral("pasteStyleNameField"));
    field->setMinimumWidth(240);
    form->addRow(load.localized(QStringLiteral("Style name:")), field);
    // The form has no parent widget until now; adding it to the column makes the content widget
    // the parent of its label and field. The same holds for the row of buttons further down.
    column->addLayout(form);
    column->addSpacing(4);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    auto* cancel = new QPushButton(load.localized(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("cancelPasteStyle"));
    // Return means the default button, whichever button had the focus last.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    // The stretch takes all the spare width, which holds Cancel at the left edge and pushes the
    // buttons added after it to the right.
    buttons->addStretch(1);
    auto* replace = new QPushButton(load.localized(QStringLiteral("Paste and Apply")));
    replace->setObjectName(QStringLiteral("pasteAndReplaceStyle"));
    replace->setAutoDefault(false);
    replace->setToolTip(load.localized(QStringLiteral("Adds the style and gives it to the selected elements")));
    buttons->addWidget(replace);
    auto* asNew = new QPushButton(load.localized(QStringLiteral("Paste as New Style")));
    asNew->setObjectName(QStringLiteral("pasteAsNewStyle"));
    // The one default button of the sheet, so Return adds the style without applying it to the
    // selection.
    asNew->setDefault(true);
    buttons->addWidget(asNew);
    column->addLayout(buttons);
    sheet->setContentView(content);
    sheet->resize(420, 128);

    // The loader is given the finished window first; the outlets then let the controller reach the
    // sheet and read the typed name, and each button gets its own action.
    load.addTopLevelObject(sheet);
    load.connectOutlet(&HVPasteStyleController::_pasteStyleSheet, sheet);
    load.connectOutlet(&HVPasteStyleController::_pasteStyleNameField, field);
    load.connectAction(cancel, HVCancelPasteStyleAction);
    load.connectAction(replace, HVPasteAndReplaceStyleAction);
    load.connectAction(asNew, HVPasteAsNewStyleAction);
}

}  // namespace

void registerInterfaces()
{
    // Only the function is stored here, so registration creates no widgets. The name has to match
    // the one the controller loads.
    platform::InterfaceRegistry::shared().registerInterface(QStringLiteral("HVPasteStyle"), buildPasteStyle);
}

}  // namespace ZVDodudKit
