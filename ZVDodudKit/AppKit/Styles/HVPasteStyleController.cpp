/*
 * Runs the sheet that names a copied style before it is pasted. pasteStyleWithName opens the
 * sheet, the button actions check the name and end it with a code, and sheetDidEnd turns that code
 * into a call to the delegate. Nothing about the style is kept in between: the name stays in the
 * text field and the style on the pasteboard, and both are read again at the end.
 */
#include <ZVDodudKit/AppKit/Styles/HVPasteStyleController.h>

#include <ZVDodudKit/Model/Styles/StyleDef.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString localized(const QString& text) { return platform::Bundle::mainBundle().localizedString(text); }

}  // namespace

HVPasteStyleController::HVPasteStyleController() : HVPasteStyleController(HVStylePasteboard()) {}

HVPasteStyleController::HVPasteStyleController(HVStylePasteboard pasteboard) : m_pasteboard(std::move(pasteboard))
{
    // The actions are registered before loadNib, so their names are already known while the
    // interface is loaded and its buttons are connected.
    registerAction(HVPasteAsNewStyleAction, [this](QObject* sender) { pasteAsNewStyle(sender); });
    registerAction(HVPasteAndReplaceStyleAction, [this](QObject* sender) { pasteAndReplaceStyle(sender); });
    registerAction(HVCancelPasteStyleAction, [this](QObject* sender) { cancelPasteStyle(sender); });
    loadNib();
}

HVPasteStyleController::~HVPasteStyleController()
{
    // The alert is a child of the sheet, so it is deleted while the sheet still exists. If it has
    // already closed and deleted itself, the QPointer is null and delete does nothing.
    delete m_alert.data();
    // The sheet goes with the base; its end must not reach this controller any more.
    if (_pasteStyleSheet)
        QObject::disconnect(_pasteStyleSheet, &QDialog::finished, nullptr, nullptr);
}

QMessageBox* HVPasteStyleController::alert() const { return m_alert; }

void HVPasteStyleController::pasteStyleWithName(const QString& proposedName)
{
    // Without the sheet or its field there is nothing to ask with, so the paste ends here and the
    // delegate hears nothing.
    if (!_pasteStyleSheet || !_pasteStyleNameField)
        return;
    _pasteStyleNameField->setText(proposedName);
    _pasteStyleNameField->selectAll();
    platform::Window* window = _delegate ? _delegate->windowForPasteStyleController(this) : nullptr;
    // beginSheet gets a callback that captures this controller by plain pointer, which is why the
    // destructor disconnects the sheet's finished signal.
    platform::Application::sharedApplication().beginSheet(_pasteStyleSheet, window, [this](int code) { sheetDidEnd(code); });
    _pasteStyleNameField->setFocus();
}

QString HVPasteStyleController::enteredName() const
{
    // A missing field gives an empty name, which both paste actions refuse.
    return _pasteStyleNameField ? _pasteStyleNameField->text() : QString();
}

void HVPasteStyleController::pasteAsNewStyle(QObject*)
{
    const QString name = enteredName();
    if (name.isEmpty()) {
        showAlert(localized(QStringLiteral("You must specify a new style name.")),
                  localized(QStringLiteral("Enter a new style name in the field provided.")));
        return;
    }
    // The style is read here for its type alone, which the delegate needs to judge the name. With
    // no readable style the type is empty and the delegate decides on that.
    const std::optional<HVStylePasteboard::Contents> contents = m_pasteboard.readStyle();
    const QString type = contents ? contents->type : QString();
    // This three-argument overload just asks whether the name may be used; the four-argument one
    // in sheetDidEnd does the adding.
    if (_delegate && _delegate->pasteStyleController(this, name, type)) {
        endSheet(1);
        return;
    }
    showAlert(localized(QStringLiteral("You must specify a unique new style name.")),
              localized(QStringLiteral("The style name you provided is already in use.")));
}

void HVPasteStyleController::pasteAndReplaceStyle(QObject*)
{
    // A style needs a name here too; whether it is taken is not asked.
    if (enteredName().isEmpty()) {
        showAlert(localized(QStringLiteral("You must specify a new style name.")),
                  localized(QStringLiteral("Enter a new style name in the field provided.")));
        return;
    }
    endSheet(2);
}

void HVPasteStyleController::cancelPasteStyle(QObject*) { endSheet(0); }

void HVPasteStyleController::showAlert(const QString& message, const QString& information)
{
    // At most one alert exists at a time: a second refusal replaces the first. WA_DeleteOnClose
    // below destroys a closed alert, and m_alert then becomes null by itself.
    delete m_alert.data();
    auto* alert = new QMessageBox(_pasteStyleSheet);
    alert->setObjectName(QStringLiteral("pasteStyleAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(message);
    alert->setInformativeText(information);
    alert->setDefaultButton(alert->addButton(localized(QStringLiteral("OK")), QMessageBox::AcceptRole));
    m_alert = alert;
    // On the sheet only: the document window stays as it is behind it.
    alert->open();
}

void HVPasteStyleController::endSheet(int code)
{
    // The alert is modal to the sheet, so it is closed before the sheet under it ends.
    if (m_alert)
        m_alert->close();
    if (_pasteStyleSheet)
        platform::Application::sharedApplication().endSheet(_pasteStyleSheet, code);
}

void HVPasteStyleController::sheetDidEnd(int code)
{
    if (code == 0 || !_delegate)
        return;
    // Each read decodes a new StyleDef, so setting the name below changes neither the pasteboard
    // nor the style that was copied.
    const std::optional<HVStylePasteboard::Contents> contents = m_pasteboard.readStyle();
    if (!contents) {
        ZV_WARN(QStringLiteral("no style to paste on the style pasteboard"));
        return;
    }
    contents->style->setName(enteredName());
    // Code 2 passes true and applies the style to the selection; code 1 passes false and just adds
    // it.
    _delegate->pasteStyleController(this, contents->style, contents->type, code == 2);
}
