/*
 * Keeps a document's file, type, edited state and untitled number, and runs saving and reverting
 * around the reading and writing that subclasses supply. Undo manager notifications drive the
 * change count, from which the edited state follows. A save writes to a sibling and swaps it in
 * before the document's own state changes; a revert reads into a second document and takes over
 * its contents only on success. The controller supplies types and untitled numbers and is told
 * when the document closes.
 */
#include <Platform/Core/Documents/Document.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/Documents/DocumentErrorPresenter.h>
#include <Platform/Core/SafeReplacement.h>
#include <Platform/Core/UndoManager.h>

#include <QDebug>
#include <QFileInfo>

#include <mutex>

namespace platform {

namespace {

// Guards the presenter pointer, which all documents share.
std::mutex gPresenterLock;
std::shared_ptr<DocumentErrorPresenter> gPresenter;

Error documentError(qint32 code, const QString& description, const QUrl& url)
{
    QVariantMap info;
    info.insert(NSLocalizedDescriptionKey, description);
    if (url.isLocalFile())
        info.insert(NSFilePathErrorKey, url.toLocalFile());
    return Error(DocumentErrorDomain, code, info);
}

QString localized(const char* text)
{
    return Bundle::mainBundle().localizedString(QString::fromUtf8(text));
}

}  // namespace

Document::Document() = default;

// The undo handler holds a bare pointer to this document, so it must be gone before the document
// is.
Document::~Document()
{
    if (m_undoManager)
        m_undoManager->notificationHandlers().remove(m_undoToken);
    releaseUntitledNumber();
}

const ClassInfo& Document::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<Document, Object>("Document").build();
    return info;
}

void Document::setFileURL(const QUrl& url)
{
    if (url == m_fileURL)
        return;
    // The assignment runs inside changeValueForKey so that it is announced as a change of the key;
    // an equal URL has already returned without an announcement.
    changeValueForKey(u"fileURL", [&] { m_fileURL = url; });
    // A document with a file is named after it: its untitled number is free again.
    if (!m_fileURL.isEmpty())
        releaseUntitledNumber();
}

void Document::setFileType(const QString& type)
{
    if (type == m_fileType)
        return;
    changeValueForKey(u"fileType", [&] { m_fileType = type; });
}

QString Document::displayName() const
{
    if (!m_fileURL.isEmpty())
        return QFileInfo(m_fileURL.toLocalFile()).fileName();
    // The number is drawn on the first request for a name and then kept, so the name stays the
    // same. Without a controller it remains 0 and the next call tries again.
    if (m_untitledNumber == 0) {
        if (std::shared_ptr<DocumentController> controller = documentController()) {
            m_untitledNumber = controller->takeUntitledNumber();
            // The issuer is remembered separately, because the number must go back to the
            // controller that gave it out.
            m_numberOwner = controller;
        }
    }
    return DocumentController::untitledName(m_untitledNumber);
}

std::shared_ptr<DocumentController> Document::documentController() const
{
    if (std::shared_ptr<DocumentController> controller = m_controller.lock())
        return controller;
    return DocumentController::sharedDocumentController();
}

void Document::setDocumentController(const std::shared_ptr<DocumentController>& controller)
{
    // A number from the old controller means nothing to the new one; the next displayName draws a
    // fresh one.
    releaseUntitledNumber();
    m_controller = controller;
}

// Zero means that no number is held, so repeated calls give it back once. If the issuing
// controller is gone, the number is simply forgotten.
void Document::releaseUntitledNumber()
{
    if (m_untitledNumber == 0)
        return;
    if (std::shared_ptr<DocumentController> controller = m_numberOwner.lock())
        controller->releaseUntitledNumber(m_untitledNumber);
    m_untitledNumber = 0;
}

// --- Undo and the edited state

void Document::setUndoManager(std::shared_ptr<UndoManager> undoManager)
{
    if (undoManager == m_undoManager)
        return;
    if (m_undoManager)
        m_undoManager->notificationHandlers().remove(m_undoToken);
    m_undoManager = std::move(undoManager);
    m_undoToken = 0;
    if (!m_undoManager)
        return;
    // Changes completed before the manager was attached are taken as already seen and do not mark
    // this document edited.
    m_seenCompletedChanges = m_undoManager->completedChangeCount();
    // The callback captures no owner: the manager may outlive the document, so the
    // document removes it in its destructor (and here, for a replaced manager).
    m_undoToken = m_undoManager->notificationHandlers().add(
        [this](UndoManager& manager, const QString& name) { undoManagerNotification(manager, name); });
}

void Document::undoManagerNotification(UndoManager& manager, const QString& name)
{
    if (name == UndoManagerDidCloseUndoGroupNotification) {
        // Only a user change that recorded something: undo and redo are counted by their
        // own notifications, and an empty group changed nothing.
        if (manager.groupingLevel() == 0 && manager.completedChangeCount() != m_seenCompletedChanges) {
            // Inner groups close at a level above 0 and are passed over. With 4 changes seen, the
            // outermost group closing at 5 counts once, and closing again at 5 counts nothing.
            m_seenCompletedChanges = manager.completedChangeCount();
            updateChangeCount(ChangeType::Done);
        }
    } else if (name == UndoManagerDidUndoChangeNotification) {
        updateChangeCount(ChangeType::Undone);
    } else if (name == UndoManagerDidRedoChangeNotification) {
        updateChangeCount(ChangeType::Redone);
    }
}

// The count is the signed distance from the last cleared state. Two changes give 2, a save gives
// 0, an undo then gives −1, which is still edited, and a redo returns to 0.
void Document::updateChangeCount(ChangeType change)
{
    const bool wasEdited = isDocumentEdited();
    // Unlike the change count, this one never goes down: an undo raises it and clearing leaves it
    // alone.
    if (change != ChangeType::Cleared)
        ++m_changeEvents;
    std::int64_t count = m_changeCount;
    switch (change) {
    case ChangeType::Done:
    case ChangeType::Redone:
        ++count;
        break;
    case ChangeType::Undone:
        --count;
        break;
    case ChangeType::Cleared:
        count = 0;
        break;
    }
    // Observers hear only when the edited state flips: going from 0 to 1 is announced, from 1 to 2
    // is not.
    if ((count != 0) == wasEdited) {
        m_changeCount = count;
        return;
    }
    changeValueForKey(u"documentEdited", [&] { m_changeCount = count; });
}

// --- Contents

bool Document::initWithType(const QString& type, Error*)
{
    setFileType(type);
    return true;
}

// --- Reading and writing

bool Document::readFromURL(const QUrl& url, const QString&, Error* error)
{
    // The base class knows no format, so reading fails until a subclass overrides it; writeToURL
    // below does likewise.
    setError(error, documentError(DocumentErrorFileReadUnsupportedType, localized("The document could not be opened."), url));
    return false;
}

bool Document::writeToURL(const QUrl& url, const QString&, Error* error)
{
    setError(error, documentError(DocumentErrorFileWriteUnknown, localized("The document could not be saved."), url));
    return false;
}

bool Document::writesPackageOfType(const QString& type) const
{
    // Without a controller, or for a type it does not know, the document is written as a single
    // file.
    std::shared_ptr<DocumentController> controller = documentController();
    const DocumentType* entry = controller ? controller->documentTypeNamed(type) : nullptr;
    return entry && entry->isPackage;
}

QStringList Document::writableTypesForSaveOperation(SaveOperation) const
{
    QStringList types;
    if (std::shared_ptr<DocumentController> controller = documentController()) {
        for (const DocumentType& type : controller->documentTypes()) {
            if (type.isWritable)
                types.append(type.identifier);
        }
    }
    return types;
}

bool Document::saveToURL(const QUrl& url, const QString& type, SaveOperation operation, Error* error)
{
    if (!url.isLocalFile()) {
        setError(error, documentError(DocumentErrorFileWriteUnsupportedURL, localized("The document can only be saved to a file."), url));
        return false;
    }
    const QString destination = url.toLocalFile();
    const SafeReplacement::Kind kind = writesPackageOfType(type) ? SafeReplacement::Kind::Folder : SafeReplacement::Kind::File;
    std::optional<SafeReplacement> replacement = SafeReplacement::begin(destination, kind, error);
    if (!replacement)
        return false;
    // Until the swap the sibling is the only thing written; an exception or a failure
    // discards it (the replacement's destructor) and the last good copy stays.
    Error writeError;
    // The override receives the sibling's URL, not the destination, and must write there. A
    // separate error object shows whether it gave a reason; an empty domain means it did not, and
    // a general message is used.
    if (!writeToURL(QUrl::fromLocalFile(replacement->path()), type, &writeError)) {
        replacement->discard();
        if (writeError.domain().isEmpty())
            writeError = documentError(DocumentErrorFileWriteUnknown, localized("The document could not be saved."), url);
        setError(error, writeError);
        return false;
    }
    // The document's state changes only after this succeeds, so a failed save leaves its URL, type
    // and edited state as they were.
    if (!replacement->commit(error))
        return false;
    // SaveTo writes a copy elsewhere: the document keeps its own file and type, and unsaved
    // changes stay unsaved.
    if (operation != SaveOperation::SaveTo) {
        setFileURL(url);
        setFileType(type);
        updateChangeCount(ChangeType::Cleared);
    }
    // The hook runs after every successful save, SaveTo included, and sees the updated state.
    didSaveToURL(url, type, operation);
    return true;
}

bool Document::save(Error* error)
{
    if (m_fileURL.isEmpty()) {
        setError(error, documentError(DocumentErrorFileWriteUnknown, localized("The document has no file to be saved to."), m_fileURL));
        return false;
    }
    // Both fields are passed as references to themselves; the setters in saveToURL find them equal
    // and return early.
    return saveToURL(m_fileURL, m_fileType, SaveOperation::Save, error);
}

bool Document::revertToContentsOfURL(const QUrl& url, const QString& type, Error* error)
{
    // Reading into a second document means that a failed read leaves this one's contents, undo
    // history and edited state untouched.
    std::shared_ptr<Document> fresh = makeDocumentForRevert();
    if (!fresh) {
        setError(error, documentError(DocumentErrorFileReadUnknown, localized("The document could not be reverted."), url));
        return false;
    }
    // The controller is set first because reading may need its types, and close() reports to it.
    fresh->setDocumentController(documentController());
    fresh->setFileURL(url);
    fresh->setFileType(type);
    if (!fresh->readFromURL(url, type, error)) {
        fresh->close();
        return false;
    }
    takeContentsOfDocument(*fresh);
    fresh->close();
    setFileURL(url);
    setFileType(type);
    // The recorded actions belong to the replaced contents. The count is cleared last, so anything
    // the takeover added to it is dropped too.
    if (m_undoManager)
        m_undoManager->removeAllActions();
    updateChangeCount(ChangeType::Cleared);
    return true;
}

std::shared_ptr<Document> Document::makeDocumentForRevert() const
{
    std::shared_ptr<DocumentController> controller = documentController();
    // No error is passed on, so a failure here surfaces as the caller's general revert message.
    return controller ? controller->makeDocumentOfType(m_fileType, nullptr) : nullptr;
}

// The base class holds no contents to take over; a subclass that has some must move them here for
// reverting to have an effect.
void Document::takeContentsOfDocument(Document&) {}

void Document::didSaveToURL(const QUrl&, const QString&, SaveOperation) {}

// --- Errors and closing

void Document::presentError(const Error& error) const
{
    // The pointer is copied under the lock and used outside it, so a presenter may replace itself
    // while showing an error, and the copy keeps it alive meanwhile.
    std::shared_ptr<DocumentErrorPresenter> presenter = errorPresenter();
    if (presenter)
        presenter->presentError(error, this);
    else
        qWarning().noquote() << "document error:" << error.domain() << error.code() << error.localizedDescription()
                             << error.localizedFailureReason();
}

void Document::setErrorPresenter(std::shared_ptr<DocumentErrorPresenter> presenter)
{
    std::lock_guard guard(gPresenterLock);
    gPresenter = std::move(presenter);
}

std::shared_ptr<DocumentErrorPresenter> Document::errorPresenter()
{
    std::lock_guard guard(gPresenterLock);
    return gPresenter;
}

void Document::close()
{
    if (m_closed)
        return;
    // Set before the controller is told, so a call back into close() returns at once. Removal
    // comes last because the controller may drop its reference to the document, and no member is
    // touched afterwards.
    m_closed = true;
    releaseUntitledNumber();
    if (std::shared_ptr<DocumentController> controller = documentController())
        controller->removeDocument(*this);
}

}  // namespace platform
