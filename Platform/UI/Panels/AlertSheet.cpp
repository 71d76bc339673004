/*
 * Collects texts, a style and button titles, and builds a message box from them when the sheet
 * begins, so they must be set before that. The answer comes either from the box finishing or from
 * its destruction along with its window. Both paths end in finish(), which clears m_open, so
 * whichever path comes second finds no box awaited and does nothing.
 */
#include <Platform/UI/Panels/AlertSheet.h>

#include <Platform/Core/Bundle.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

std::shared_ptr<AlertSheet> AlertSheet::alert()
{
    return std::make_shared<AlertSheet>();
}

std::shared_ptr<AlertSheet> AlertSheet::alertWithMessage(const QString& title, const QString& message,
                                                         const QString& button, Style style)
{
    auto sheet = alert();
    sheet->setMessageText(title);
    sheet->setInformativeText(message);
    sheet->setAlertStyle(style);
    sheet->addButtonWithTitle(button.isEmpty() ? Bundle::mainBundle().localizedString(QStringLiteral("OK")) : button);
    return sheet;
}

AlertSheet::~AlertSheet()
{
    if (m_box)
        m_box->deleteLater();
}

int AlertSheet::addButtonWithTitle(const QString& title, bool isCancelButton)
{
    m_buttonTitles.append(title);
    const int index = int(m_buttonTitles.size()) - 1;
    // An explicit mark replaces any earlier cancel button, while the title counts only when none
    // is set yet. It is compared with the literal "Cancel", so a translated title needs the mark.
    // "Save" then "Cancel" answer 1000 and 1001, and m_cancelButton becomes 1.
    if (isCancelButton || (m_cancelButton < 0 && title == QStringLiteral("Cancel")))
        m_cancelButton = index;
    return AlertFirstButtonReturn + index;
}

void AlertSheet::beginSheetModalForWindow(QWidget* window, Completion completion)
{
    if (m_box)
        return;
    auto* box = new QMessageBox(window);
    m_box = box;
    m_open = box;
    m_completion = std::move(completion);
    // Lets the caller drop its pointer after this call. The sheet must already be owned by a
    // shared_ptr, or shared_from_this() throws.
    m_self = shared_from_this();

    switch (m_style) {
    case Style::Critical: box->setIcon(QMessageBox::Critical); break;
    case Style::Informational: box->setIcon(QMessageBox::Information); break;
    case Style::Warning: box->setIcon(QMessageBox::Warning); break;
    }
    box->setWindowTitle(m_messageText);
    box->setText(m_messageText);
    box->setInformativeText(m_informativeText);
    // Keeps Qt from reading angle brackets in a title or message as markup.
    box->setTextFormat(Qt::PlainText);
    // The platform's alert: the title in bold, the message under it in lines of a
    // readable length rather than Qt's narrow default.
    if (auto* title = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    if (auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        message->setMinimumWidth(320);
    // Goes into the title list itself, so the loop below treats it like any other button: index 0,
    // default, answer 1000.
    if (m_buttonTitles.isEmpty())
        addButtonWithTitle(Bundle::mainBundle().localizedString(QStringLiteral("OK")));
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        // Roles only place the buttons; the answer is the button's place in the list.
        const QMessageBox::ButtonRole role = i == m_cancelButton ? QMessageBox::RejectRole
                                             : i == 0            ? QMessageBox::AcceptRole
                                                                 : QMessageBox::DestructiveRole;
        QPushButton* button = box->addButton(m_buttonTitles[i], role);
        // The answer travels on the button because Qt may arrange the buttons in another order
        // than they were added.
        button->setProperty("tfAlertResponse", AlertFirstButtonReturn + i);
        if (i == 0)
            box->setDefaultButton(button);
        // Escape then counts as a click on this button and gives its response rather than
        // AlertNoButtonReturn.
        if (i == m_cancelButton)
            box->setEscapeButton(button);
    }
    QObject::connect(box, &QDialog::finished, box, [this] { boxFinished(); });
    // A box freed with its window before it ended answers no button.
    m_destroyedConnection = QObject::connect(box, &QObject::destroyed, [this, box] {
        // After a normal end m_open is already null and the connection cut, so this matches only
        // while an answer is still awaited.
        if (m_open == box) {
            // Not read again: the object is no longer of its class while it goes.
            m_box = nullptr;
            finish(AlertNoButtonReturn);
        }
    });
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

void AlertSheet::boxFinished()
{
    QMessageBox* box = m_box;
    if (!box || m_open != box)
        return;
    int response = AlertNoButtonReturn;
    // Null when the box ended without a button, which leaves the response at AlertNoButtonReturn.
    if (QAbstractButton* clicked = box->clickedButton()) {
        const QVariant value = clicked->property("tfAlertResponse");
        if (value.isValid())
            response = value.toInt();
    }
    // Cleared before the completion runs, so the completion sees a closed sheet and may begin it
    // again. The box is freed later because this runs inside its own signal.
    m_box = nullptr;
    box->deleteLater();
    finish(response);
}

void AlertSheet::finish(int response)
{
    m_open = nullptr;
    QObject::disconnect(m_destroyedConnection);
    // Moved to locals because a completion that begins the sheet again fills these members anew. A
    // moved-from std::function has no specified content, hence the explicit null.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    // The last reference may be this one: the completion and the release come last.
    std::shared_ptr<AlertSheet> self = std::move(m_self);
    if (completion)
        completion(response);
}

}  // namespace platform
