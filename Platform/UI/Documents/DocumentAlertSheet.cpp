#include <Platform/UI/Documents/DocumentAlertSheet.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <vector>

namespace platform {

QMessageBox* DocumentAlertSheet::begin(QWidget* window, const Alert& alert, std::function<void(int button)> handler)
{
    auto* box = new QMessageBox(alert.icon, window ? window->windowTitle().remove(QStringLiteral("[*]")) : QString(),
                                alert.message, QMessageBox::NoButton, window);
    box->setInformativeText(alert.informativeText);
    auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
    for (int i = 0; i < alert.buttons.size(); ++i) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (i == alert.cancelButton)
            role = QMessageBox::RejectRole;
        else if (i == alert.destructiveButton)
            role = QMessageBox::DestructiveRole;
        QPushButton* button = box->addButton(alert.buttons[i], role);
        buttons->push_back(button);
        if (i == 0)
            box->setDefaultButton(button);
        if (i == alert.cancelButton)
            box->setEscapeButton(button);
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Told once: by the answer, or as the cancel button when the box goes unanswered
    // (its window went), so a flow waiting for it never hangs.
    auto told = std::make_shared<bool>(false);
    auto tellLater = [handler, told](int answer) {
        if (*told)
            return;
        *told = true;
        // After the box has gone: the answer may close the window the box sits on.
        if (handler)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handler, answer] { handler(answer); }, Qt::QueuedConnection);
    };
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, tellLater, cancel = alert.cancelButton] {
        int answer = cancel;
        for (std::size_t i = 0; i < buttons->size(); ++i)
            if (box->clickedButton() == (*buttons)[i])
                answer = int(i);
        tellLater(answer);
    });
    QObject::connect(box, &QObject::destroyed, [tellLater, cancel = alert.cancelButton] { tellLater(cancel); });
    box->open();
    if (window) {
        // Along the top of the document window, as sheets are (not in its middle, where
        // the box would place itself).
        box->adjustSize();
        const QRect parent = window->geometry();
        box->move(parent.x() + (parent.width() - box->frameGeometry().width()) / 2, parent.y());
    }
    return box;
}

}  // namespace platform
