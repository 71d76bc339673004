/*
 * Carries out the saving, closing, reverting and printing commands of one document and keeps its
 * window controllers. Commands arrive as registered actions; those that need an answer show a
 * panel or sheet and go on in a callback, which checks a lifetime token before it touches the
 * responder. Saves, with a panel or without, meet in saveToURL(), and the result travels back
 * through a completion. canCloseDocument() only answers whether closing may go on, while close()
 * does it without asking. m_closing and m_questionShown keep these steps from running twice at
 * once.
 */
#include <Platform/UI/Documents/DocumentResponder.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UndoManager.h>
#include <Platform/UI/Documents/DocumentAlertSheet.h>
#include <Platform/UI/Documents/DocumentFilePanel.h>
#include <Platform/UI/Documents/DocumentWindowController.h>
#include <Platform/UI/Windows/MenuDescription.h>
#include <Platform/UI/Windows/Window.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

namespace {

QString localized(const char* text)
{
    return Bundle::mainBundle().localizedString(QString::fromUtf8(text));
}

// Hears the document's "documentEdited" (the observer must be an object of its own).
class EditedObserver : public Object {
public:
    // The callback captures the responder's bare pointer, so the observer has to be unregistered
    // before the responder goes; the destructor does that.
    explicit EditedObserver(std::function<void()> changed) : m_changed(std::move(changed)) {}
    void observeValueForKeyPath(QStringView, Object*, const KeyValueChange&, const void*) override { m_changed(); }

private:
    std::function<void()> m_changed;
};

// Completions are optional: an action that passes none has nobody to tell.
void tell(const DocumentResponder::Completion& completion, bool succeeded)
{
    if (completion)
        completion(succeeded);
}

}  // namespace

// The document is given the observer's bare pointer, so m_editedObserver is what keeps it alive
// while it is registered.
DocumentResponder::DocumentResponder(std::shared_ptr<Document> document) : m_document(std::move(document))
{
    m_editedObserver = std::make_shared<EditedObserver>([this] { documentEditedChanged(); });
    if (m_document)
        m_document->addObserver(m_editedObserver.get(), u"documentEdited", 0, nullptr);

    registerAction(QStringLiteral("saveDocument:"), [this](QObject*) { saveDocument(); });
    registerAction(QStringLiteral("saveDocumentAs:"), [this](QObject*) { runSavePanel(Document::SaveOperation::SaveAs); });
    registerAction(QStringLiteral("saveDocumentTo:"), [this](QObject*) { runSavePanel(Document::SaveOperation::SaveTo); });
    registerAction(QStringLiteral("revertDocumentToSaved:"), [this](QObject*) { revertDocumentToSaved(); });
    registerAction(QStringLiteral("performClose:"), [this](QObject*) {
        canCloseDocument([this](bool canClose) {
            if (canClose)
                close();
        });
    });
    registerAction(QStringLiteral("printDocument:"), [this](QObject*) { printDocument(); });
    registerAction(QStringLiteral("runPageLayout:"), [this](QObject*) { runPageLayout(); });
}

DocumentResponder::~DocumentResponder()
{
    // The document is shared and may outlive this responder; a registration left behind would call
    // into a destroyed observer.
    if (m_document)
        m_document->removeObserver(m_editedObserver.get(), u"documentEdited");
}

UndoManager* DocumentResponder::undoManager() const
{
    // Null when there is no document.
    return m_document ? m_document->undoManager().get() : nullptr;
}

// ---- Windows

void DocumentResponder::addWindowController(std::shared_ptr<DocumentWindowController> controller)
{
    if (!controller)
        return;
    // The responder shares ownership of the controller, while the controller gets just a plain
    // pointer back. It is listed first, so it can already be found when it is told.
    m_windowControllers.push_back(controller);
    controller->setDocumentResponder(this);
}

// The first controller, in the order added, that has a window. Null is a usual result, and a save
// panel then opens without a parent.
Window* DocumentResponder::windowForSheet() const
{
    for (const auto& controller : m_windowControllers)
        if (Window* window = controller->window())
            return window;
    return nullptr;
}

// Goes backwards so that the controller added first is shown last; it is also the first one
// windowForSheet() tries.
void DocumentResponder::showWindows()
{
    for (auto it = m_windowControllers.rbegin(); it != m_windowControllers.rend(); ++it)
        (*it)->showWindow();
}

// Null replaces the stored description but leaves the menu bars already built as they are.
void DocumentResponder::setMenuDescription(const MenuDescription* description)
{
    m_menuDescription = description;
    if (!description)
        return;
    // Windows not loaded yet are passed over, and isWindowLoaded() is asked before window() for
    // that reason.
    for (const auto& controller : m_windowControllers)
        if (controller->isWindowLoaded())
            if (Window* window = controller->window())
                window->setMenuBarFromDescription(*description);
}

void DocumentResponder::synchronizeWindowTitles()
{
    for (const auto& controller : m_windowControllers)
        controller->synchronizeWindowTitleWithDocumentName();
}

void DocumentResponder::documentEditedChanged()
{
    synchronizeWindowTitles();
}

// One window has closed. Depending on its controller, that closes the whole document or just drops
// this controller from the list.
void DocumentResponder::windowControllerDidClose(DocumentWindowController* controller)
{
    // close() is walking the controllers at this point; erasing one here would upset its loop.
    if (m_closing)
        return;
    if (controller->shouldCloseDocument()) {
        close();
        return;
    }
    // Freed once the close event that got here has been handled.
    auto it = std::find_if(m_windowControllers.begin(), m_windowControllers.end(),
                           [controller](const auto& listed) { return listed.get() == controller; });
    if (it == m_windowControllers.end())
        return;
    // Holds the controller past the erase. The queued empty lambda then carries the last reference
    // kept here and lets it go on a later turn of the event loop.
    std::shared_ptr<DocumentWindowController> gone = *it;
    m_windowControllers.erase(it);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [gone] {}, Qt::QueuedConnection);
}

// ---- Saving

void DocumentResponder::saveDocument(Completion completion)
{
    if (!m_document) {
        tell(completion, false);
        return;
    }
    // A document without a file has to be given a name first. This branch comes before willSave()
    // because runSavePanel() calls it itself, and the hook would otherwise run twice.
    if (m_document->fileURL().isEmpty()) {
        runSavePanel(Document::SaveOperation::SaveAs, std::move(completion));
        return;
    }
    willSave(Document::SaveOperation::Save);
    saveToURL(m_document->fileURL(), m_document->fileType(), Document::SaveOperation::Save, completion);
}

void DocumentResponder::runSavePanel(Document::SaveOperation operation, Completion completion)
{
    if (!m_document) {
        tell(completion, false);
        return;
    }
    // Runs before the panel appears, so it is also called for a save the user then cancels.
    willSave(operation);
    std::vector<DocumentType> types;
    std::shared_ptr<DocumentController> controller = m_document->documentController();
    for (const QString& identifier : m_document->writableTypesForSaveOperation(operation)) {
        // An identifier the controller doesn't know, or a document without a controller, still
        // gets an entry built from the identifier, so the pop-up lists each type the document can
        // write.
        const DocumentType* type = controller ? controller->documentTypeNamed(identifier) : nullptr;
        if (type)
            types.push_back(*type);
        else
            types.push_back(DocumentType{identifier, identifier, {}, false, {}, {}, true});
    }
    auto* panel = new DocumentFilePanel(DocumentFilePanel::Mode::Save, windowForSheet(), std::move(types));
    const QUrl file = m_document->fileURL();
    QString folder = preferredSaveDirectory();
    // The preferred folder wins, then the folder of the document's present file, then the
    // documents folder for one that has no local file.
    if (folder.isEmpty())
        folder = file.isLocalFile() ? QFileInfo(file.toLocalFile()).absolutePath() : DocumentFilePanel::documentsFolder();
    panel->setDirectoryPath(folder);
    // Has to come before the name is worked out. The extension follows the type the panel really
    // shows, which differs from the document's own type when that one is not writable for this
    // operation.
    panel->setSelectedType(m_document->fileType());
    QString name = m_document->displayName();
    if (const DocumentType* type = controller ? controller->documentTypeNamed(panel->selectedType()) : nullptr)
        name = DocumentFilePanel::fileNameForType(name, *type);
    panel->setNameFieldStringValue(name);
    // A subclass's last chance to adjust the panel or refuse it. A refused panel has not begun and
    // so would not free itself, hence the deleteLater().
    if (!prepareSavePanel(*panel)) {
        panel->deleteLater();
        tell(completion, false);
        return;
    }
    QPointer<DocumentFilePanel> guard(panel);
    // The answer comes through the event queue, when the responder or the panel may already be
    // gone. The token is tested before any member is used, and the guard before the panel is read.
    panel->begin([this, alive = lifetime(), guard, operation, completion](bool accepted) {
        if (alive.expired()) {
            tell(completion, false);
            return;
        }
        if (!accepted || !guard || guard->URL().isEmpty()) {
            tell(completion, false);
            return;
        }
        saveToURL(guard->URL(), guard->selectedType(), operation, completion);
    });
}

void DocumentResponder::saveToURL(const QUrl& url, const QString& type, Document::SaveOperation operation,
                                  const Completion& completion)
{
    Error error;
    // An empty type, as from a panel with no type selected, means the document keeps its present
    // one.
    const QString saveType = type.isEmpty() ? m_document->fileType() : type;
    if (!m_document->saveToURL(url, saveType, operation, &error)) {
        // The presenter shows it once the write has returned.
        m_document->presentError(error);
        tell(completion, false);
        return;
    }
    // SaveTo writes a copy elsewhere, so the handler is not told of that URL as the document's
    // place.
    if (operation != Document::SaveOperation::SaveTo && m_savedHandler)
        m_savedHandler(url);
    synchronizeWindowTitles();
    didSave(operation);
    // Comes last because the completion may close the document: after "Save" in the closing
    // question it leads straight to close().
    tell(completion, true);
}

// ---- Closing and reverting

void DocumentResponder::canCloseDocument(Completion completion)
{
    if (!m_document || !m_document->isDocumentEdited() || m_closing) {
        tell(completion, true);
        return;
    }
    if (m_questionShown) {
        tell(completion, false);   // already asked: that question answers
        return;
    }
    willAskToClose();
    // Brings the windows up first, so the sheet appears on one the user can see.
    showWindows();
    DocumentAlertSheet::Alert alert;
    alert.message = localized("Do you want to save the changes made to the document “%1”?").arg(m_document->displayName());
    alert.informativeText = localized("Your changes will be lost if you don't save them.");
    alert.buttons = {localized("Save"), localized("Don't Save"), localized("Cancel")};
    // Positions in `buttons`, counted from 0; the callback gets the same numbers, so the order of
    // the three texts cannot change on its own.
    alert.destructiveButton = 1;
    alert.cancelButton = 2;
    m_questionShown = true;
    DocumentAlertSheet::begin(windowForSheet(), alert, [this, alive = lifetime(), completion](int button) {
        if (alive.expired()) {
            tell(completion, true);   // closed meanwhile: nothing left to ask about
            return;
        }
        // Reset before saving starts, so that after a cancelled or failed save the next attempt to
        // close can ask again.
        m_questionShown = false;
        // The save's own result becomes the answer: cancelling the save panel or failing to write
        // gives false and keeps the document open. Without saving, just button 1, "Don't Save",
        // allows closing.
        if (button == 0)
            saveDocument(completion);
        else
            tell(completion, button == 1);
    });
}

// Needs a file to go back to, so an untitled document is refused at once. The edits are dropped
// only after button 0, "Revert", has been chosen.
void DocumentResponder::revertDocumentToSaved(Completion completion)
{
    if (!m_document || m_document->fileURL().isEmpty()) {
        tell(completion, false);
        return;
    }
    DocumentAlertSheet::Alert alert;
    alert.message = localized("Do you want to revert to the most recently saved version of the document “%1”?").arg(m_document->displayName());
    alert.informativeText = localized("Your current changes will be lost.");
    alert.buttons = {localized("Revert"), localized("Cancel")};
    alert.cancelButton = 1;
    DocumentAlertSheet::begin(windowForSheet(), alert, [this, alive = lifetime(), completion](int button) {
        if (alive.expired()) {
            tell(completion, false);
            return;
        }
        if (button != 0) {
            tell(completion, false);
            return;
        }
        Error error;
        const bool reverted = m_document->revertToContentsOfURL(m_document->fileURL(), m_document->fileType(), &error);
        if (!reverted)
            m_document->presentError(error);
        // Done after a failure too, so the titles match whatever state the document was left in.
        synchronizeWindowTitles();
        tell(completion, reverted);
    });
}

void DocumentResponder::close()
{
    if (m_closing)
        return;
    // Set before the controllers are told, because a window that closes in answer comes back
    // through windowControllerDidClose().
    m_closing = true;
    for (const auto& controller : m_windowControllers)
        controller->documentIsClosing();
    if (m_document)
        m_document->close();
    // The windows are freed once the event that closes them has been handled (a sheet's
    // answer or a close button may be on the stack).
    auto controllers = std::move(m_windowControllers);
    // A moved-from vector has no promised content; clearing it makes sure that later calls find no
    // controllers.
    m_windowControllers.clear();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [controllers] {}, Qt::QueuedConnection);
    // Last on purpose: the handler may drop the final reference to this responder, so no member
    // can be used after it.
    if (m_closedHandler)
        m_closedHandler(*this);
}

// ---- Validation

bool DocumentResponder::validateUserInterfaceItem(UserInterfaceItem& item)
{
    const QString& action = item.action();
    // Asks for more than revertDocumentToSaved() does: an unedited document has nothing to revert,
    // so the item is disabled even though a file exists.
    if (action == u"revertDocumentToSaved:")
        return m_document && !m_document->fileURL().isEmpty() && m_document->isDocumentEdited();
    if (action == u"printDocument:" || action == u"runPageLayout:")
        return canPrintDocument();
    // The remaining commands, saving and closing among them, need just a document.
    return m_document != nullptr;
}

}  // namespace platform
