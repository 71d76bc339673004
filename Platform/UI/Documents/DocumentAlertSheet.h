#pragma once

// The questions and alerts of the document windows (save changes, revert, errors): a
// message box opened with open() as a sheet on the document's window, or
// application-modal when there is none. The answer (the index of the button pressed)
// comes to a handler; nothing waits in a nested event loop.
//
// Main thread only.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform {

class DocumentAlertSheet {
public:
    struct Alert {
        QString message;
        QString informativeText;
        QStringList buttons;          // in the order they stand, the default first
        int cancelButton = -1;        // what Escape and the window's close answer
        int destructiveButton = -1;   // set apart ("Don't Save")
        QMessageBox::Icon icon = QMessageBox::Warning;
    };

    // The box, deleted once answered. An index of -1 means closed without a button.
    static QMessageBox* begin(QWidget* window, const Alert& alert, std::function<void(int button)> handler);
};

}  // namespace platform
