/*
 * Ties one window to a document's responder and routes the window's closing through it. Attaching
 * installs an event filter; on a close event the filter asks windowShouldClose, which lets the
 * event go on or holds it back while the responder puts its question. A yes marks the close
 * approved and closes the window again, and that second pass goes straight through. A queued check
 * then reports a close that succeeded to the responder.
 */
#include <Platform/UI/Documents/DocumentWindowController.h>

#include <Platform/Core/Documents/Document.h>
#include <Platform/UI/Documents/DocumentResponder.h>
#include <Platform/UI/Windows/MenuDescription.h>
#include <Platform/UI/Windows/Window.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>

namespace platform {

// Sees the window's close events before the window does.
class DocumentWindowController::CloseFilter : public QObject {
public:
    explicit CloseFilter(DocumentWindowController& controller) : m_controller(controller) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        if (!m_controller.windowShouldClose()) {
            // Returning true only keeps the event from the window; it is the ignored event that
            // makes Qt leave the window open.
            event->ignore();
            return true;
        }
        // Whether the close went through is known once the window has handled it.
        QPointer<CloseFilter> self(this);
        // The controller owns the filter, so the guarded pointer turns this call into nothing when
        // both are gone before it runs.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self)
                self->m_controller.windowMayHaveClosed();
        }, Qt::QueuedConnection);
        return false;
    }

private:
    DocumentWindowController& m_controller;
};

DocumentWindowController::DocumentWindowController(const QString& windowNibName) : WindowController(windowNibName) {}

DocumentWindowController::DocumentWindowController(Window* window) : WindowController(window) {}

DocumentWindowController::~DocumentWindowController()
{
    if (m_closeFilter && isWindowLoaded())
        if (Window* w = window())
            w->removeEventFilter(m_closeFilter.get());
}

// Null detaches the controller: the filter stays installed, but windowShouldClose then lets a
// close through without a question.
void DocumentWindowController::setDocumentResponder(DocumentResponder* responder)
{
    m_responder = responder;
    m_document = responder ? responder->document() : nullptr;
    setDocument(responder);
    Window* w = window();
    if (!w)
        return;
    if (!m_closeFilter) {
        m_closeFilter = std::make_unique<CloseFilter>(*this);
        w->installEventFilter(m_closeFilter.get());
    }
    if (responder && responder->menuDescription())
        w->setMenuBarFromDescription(*responder->menuDescription());
    synchronizeWindowTitleWithDocumentName();
}

// With two windows open, closing the first finds the other unapproved and answers false, so no
// question is asked; closing the second finds no open one left and answers true.
bool DocumentWindowController::shouldCloseDocument() const
{
    if (!m_responder)
        return false;
    for (const auto& controller : m_responder->windowControllers()) {
        if (controller.get() == this)
            continue;
        if (controller->isWindowLoaded() && controller->window() && !controller->m_closeApproved)
            return false;
    }
    return true;
}

void DocumentWindowController::synchronizeWindowTitleWithDocumentName()
{
    Window* w = isWindowLoaded() ? window() : nullptr;
    if (!w || !m_document)
        return;
    w->setWindowTitle(windowTitleForDocumentDisplayName(m_document->displayName()) + QStringLiteral("[*]"));
    w->setWindowModified(m_document->isDocumentEdited());
}

void DocumentWindowController::documentIsClosing()
{
    // Approved before hiding, so the document's other controllers stop counting this window as
    // open and a later close event passes unasked.
    m_closeApproved = true;
    if (Window* w = isWindowLoaded() ? window() : nullptr)
        w->hide();
}

bool DocumentWindowController::windowShouldClose()
{
    if (m_closeApproved || !m_responder || !m_document || !shouldCloseDocument() || !m_document->isDocumentEdited())
        return true;
    // The question is a sheet: the window stays until its answer closes it.
    m_responder->canCloseDocument([this, alive = std::weak_ptr<char>(m_alive)](bool canClose) {
        // The controller may be deleted before the answer comes, so this test must precede any use
        // of its members.
        if (!canClose || alive.expired())
            return;
        // Set first because close() sends a new close event through the filter, which would
        // otherwise ask again.
        m_closeApproved = true;
        if (Window* w = window())
            w->close();
    });
    return false;
}

void DocumentWindowController::windowMayHaveClosed()
{
    Window* w = window();
    // A window still visible refused the close in its own handler, so nothing is reported.
    if (m_responder && w && !w->isVisible()) {
        m_closeApproved = true;
        m_responder->windowControllerDidClose(this);
    }
}

}  // namespace platform
