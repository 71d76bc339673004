/*
 * Lays out the crash window and its progress dialog, and leaves what the buttons do to the owner,
 * which reaches the widgets through the accessors and connects them itself. The constructor fills
 * the main form and then calls buildProgressSheet, whose dialog stays hidden until the owner opens
 * it. The single path back to the owner is the callback given to setWillClose, which closeEvent
 * runs when a close is accepted.
 */
#include <crash-reporter/Reporter/detail/CrashReporterWindow.h>

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tumblewire {

CrashReporterWindow::CrashReporterWindow(const QString& applicationName)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Crash Reporter"));
    setObjectName(QStringLiteral("zvCrashReporterWindow"));

    auto* heading = new QLabel(QStringLiteral("%1 quit unexpectedly the last time it was used.").arg(applicationName));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.15);
    heading->setFont(headingFont);

    auto* explanation = new QLabel(QStringLiteral(
        "Sending the report below to zorvane helps us find and fix the problem. Everything shown here is sent "
        "as it stands, your name and e-mail address included; you can change or remove any of it first."));
    explanation->setWordWrap(true);

    // The widgets are made without a parent; the layout installed on the window further down
    // adopts them, so the window deletes them and the member pointers are plain references.
    m_logTextView = new QPlainTextEdit;
    m_logTextView->setObjectName(QStringLiteral("crashLogTextView"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    m_logTextView->setFont(fixed);
    m_logTextView->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_descriptionTextView = new QPlainTextEdit;
    m_descriptionTextView->setObjectName(QStringLiteral("crashDescriptionTextView"));
    m_descriptionTextView->setPlaceholderText(QStringLiteral("What were you doing when the problem happened?"));
    // Tab moves on to the name field instead of putting a tab character into the description.
    m_descriptionTextView->setTabChangesFocus(true);
    m_descriptionTextView->setFixedHeight(90);

    m_contactNameField = new QLineEdit;
    m_contactNameField->setObjectName(QStringLiteral("contactNameTextField"));
    m_emailAddressField = new QLineEdit;
    m_emailAddressField->setObjectName(QStringLiteral("contactEmailAddressTextField"));
    auto* contact = new QFormLayout;
    contact->addRow(QStringLiteral("Name:"), m_contactNameField);
    contact->addRow(QStringLiteral("E-mail address:"), m_emailAddressField);

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    m_sendButton = new QPushButton(QStringLiteral("Send"));
    m_sendButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_sendButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(explanation);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("Problem report and system log:")));
    // The stretch factor gives the log view the extra height when the window grows.
    layout->addWidget(m_logTextView, 1);
    layout->addWidget(new QLabel(QStringLiteral("Description:")));
    layout->addWidget(m_descriptionTextView);
    layout->addLayout(contact);
    layout->addLayout(buttons);
    resize(720, 600);

    buildProgressSheet();
}

void CrashReporterWindow::buildProgressSheet()
{
    m_progressSheet = new QDialog(this);
    m_progressSheet->setObjectName(QStringLiteral("progressSheet"));
    // Blocks the crash window while the dialog is open, so the form cannot be edited or sent again
    // during an upload; other windows stay usable.
    m_progressSheet->setWindowModality(Qt::WindowModal);
    m_progressSheet->setWindowTitle(QStringLiteral("Sending"));
    m_progressIndicator = new QProgressBar;
    m_progressIndicator->setTextVisible(false);
    // A range of 0 to 1 keeps the bar still. The owner sets 0 to 0 during an upload, which Qt
    // shows as a busy bar without a percentage.
    m_progressIndicator->setRange(0, 1);
    m_progressCancelButton = new QPushButton(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_progressCancelButton);
    auto* layout = new QVBoxLayout(m_progressSheet);
    layout->addWidget(new QLabel(QStringLiteral("Sending the crash report…")));
    layout->addWidget(m_progressIndicator);
    layout->addLayout(buttons);
    m_progressSheet->setFixedWidth(320);
}

// The base class handles the event first, so that a close that is not accepted leaves the callback
// in place for a later one.
void CrashReporterWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_willClose) {
        // The callback is taken out of the member before it runs: a second close event finds
        // nothing to call, and the function stays alive even if the member is changed meanwhile.
        // The explicit null is needed because a moved-from std::function has an unspecified state.
        auto willClose = std::move(m_willClose);
        m_willClose = nullptr;
        willClose();
    }
}

}  // namespace tumblewire
