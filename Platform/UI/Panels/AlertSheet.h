#pragma once

// The platform's alert as a sheet: a window-modal message box begun on a window with
// open(), never exec(), with a title, a message, buttons in the order they were added
// and a style. Its completion runs once with the button pressed: AlertFirstButtonReturn
// for the first one added, + 1 for each one after it. A button titled "Cancel" (or
// marked as the cancel button) answers Escape; closing the box otherwise answers
// AlertNoButtonReturn. The sheet holds itself while it is open; the box is freed after.
//
// Main thread only.

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <QMessageBox>
class QWidget;

namespace platform {

// The platform's alert answers.
enum : int { AlertNoButtonReturn = 0, AlertFirstButtonReturn = 1000, AlertSecondButtonReturn = 1001, AlertThirdButtonReturn = 1002 };

class AlertSheet : public std::enable_shared_from_this<AlertSheet> {
public:
    enum class Style { Warning, Informational, Critical };
    using Completion = std::function<void(int response)>;

    static std::shared_ptr<AlertSheet> alert();
    // An alert with a title, a message and one button ("OK" when none is given).
    static std::shared_ptr<AlertSheet> alertWithMessage(const QString& title, const QString& message,
                                                        const QString& button = QString(), Style style = Style::Warning);

    AlertSheet() = default;
    ~AlertSheet();
    AlertSheet(const AlertSheet&) = delete;
    AlertSheet& operator=(const AlertSheet&) = delete;

    // The title (the bold text) and the message under it.
    const QString& messageText() const { return m_messageText; }
    void setMessageText(const QString& text) { m_messageText = text; }
    const QString& informativeText() const { return m_informativeText; }
    void setInformativeText(const QString& text) { m_informativeText = text; }
    Style alertStyle() const { return m_style; }
    void setAlertStyle(Style style) { m_style = style; }
    // Adds a button; answers its response. The first one is the default button.
    int addButtonWithTitle(const QString& title, bool isCancelButton = false);
    const QStringList& buttonTitles() const { return m_buttonTitles; }

    // Opens the alert on the window (window-modal; without one application-modal) and
    // returns at once. An alert already open is not opened again.
    void beginSheetModalForWindow(QWidget* window, Completion completion);
    bool isOpen() const { return m_box != nullptr; }
    // The open box, for tests; null when closed.
    QMessageBox* messageBox() const { return m_box; }

private:
    void boxFinished();
    void finish(int response);

    QString m_messageText;
    QString m_informativeText;
    Style m_style = Style::Warning;
    QStringList m_buttonTitles;
    int m_cancelButton = -1;
    QPointer<QMessageBox> m_box;
    const QMessageBox* m_open = nullptr;   // the box whose answer is awaited (compared only)
    QMetaObject::Connection m_destroyedConnection;
    Completion m_completion;
    std::shared_ptr<AlertSheet> m_self;   // held while the box is open
};

}  // namespace platform
