/*
 * Turns an error into a critical alert and queues it, so the reporting operation returns before
 * anything is shown. The window is looked up at once, while the document is at hand; only a
 * guarded pointer to it travels with the queued call, never the document.
 */
#include <Platform/UI/Documents/DocumentWindowErrorPresenter.h>

#include <Platform/Core/Bundle.h>
#include <Platform/UI/Documents/DocumentAlertSheet.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace platform {

DocumentWindowErrorPresenter::DocumentWindowErrorPresenter(std::function<QWidget*(const Document*)> windowForDocument)
    : m_windowForDocument(std::move(windowForDocument))
{
}

void DocumentWindowErrorPresenter::presentError(const Error& error, const Document* document)
{
    QPointer<QWidget> window = m_windowForDocument && document ? m_windowForDocument(document) : nullptr;
    const bool hadWindow = window != nullptr;
    DocumentAlertSheet::Alert alert;
    alert.message = error.localizedDescription();
    QString detail = error.localizedFailureReason();
    const QString suggestion = error.userInfo().value(QStringLiteral("NSLocalizedRecoverySuggestion")).toString();
    // The reason and the suggestion are parted by a blank line only when both exist.
    if (!suggestion.isEmpty())
        detail = detail.isEmpty() ? suggestion : detail + QStringLiteral("\n\n") + suggestion;
    alert.informativeText = detail;
    alert.buttons = {Bundle::mainBundle().localizedString(QStringLiteral("OK"))};
    alert.cancelButton = 0;
    alert.icon = QMessageBox::Critical;
    // Visibility is tested when the call runs, so a window hidden since the error was reported
    // also gets no sheet.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [window, hadWindow, alert] {
        // A window that went meanwhile leaves the alert on its own.
        DocumentAlertSheet::begin(hadWindow && window && window->isVisible() ? window.data() : nullptr, alert, {});
    }, Qt::QueuedConnection);
}

}  // namespace platform
