#pragma once

// The crash reporter's window: the report with the log excerpt (editable, sent as
// shown), the user's description, name and e-mail address, Cancel and Send; and the
// sheet shown while a report is being sent.

#include <QWidget>

#include <functional>

class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tumblewire {

class CrashReporterWindow : public QWidget {
public:
    explicit CrashReporterWindow(const QString& applicationName);

    QPlainTextEdit* logTextView() const { return m_logTextView; }
    QPlainTextEdit* descriptionTextView() const { return m_descriptionTextView; }
    QLineEdit* contactNameField() const { return m_contactNameField; }
    QLineEdit* emailAddressField() const { return m_emailAddressField; }
    QPushButton* sendButton() const { return m_sendButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QDialog* progressSheet() const { return m_progressSheet; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QPushButton* progressCancelButton() const { return m_progressCancelButton; }

    // Called once when the window is about to close, however it closes.
    void setWillClose(std::function<void()> willClose) { m_willClose = std::move(willClose); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildProgressSheet();

    QPlainTextEdit* m_logTextView = nullptr;
    QPlainTextEdit* m_descriptionTextView = nullptr;
    QLineEdit* m_contactNameField = nullptr;
    QLineEdit* m_emailAddressField = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QDialog* m_progressSheet = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QPushButton* m_progressCancelButton = nullptr;
    std::function<void()> m_willClose;
};

}  // namespace tumblewire
