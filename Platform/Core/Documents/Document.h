#pragma once

// The window-less half of a document: where it lives (file URL and type), its name, its
// undo manager and the edited state, reading and the save operations, revert, and the
// error seam. Subclasses read and write their contents; the window half (window
// controllers, panels, sheets) sits on top and binds to these operations.
//
// Saving is safe: the subclass writes into a fresh sibling of the destination (a file,
// or a folder for a package type), which replaces the destination only once it is
// complete and synced. A failed or interrupted save leaves the last good copy as it was
// and nothing beside it. There is no autosave: the application keeps its working files
// apart and recovers those instead.
//
// Main thread only.

#include <Platform/Core/CallbackList.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Object.h>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace platform {

class DocumentController;
class DocumentErrorPresenter;
class UndoManager;

// The errors of the document architecture, in the platform's numbering.
inline const QString DocumentErrorDomain = QStringLiteral("NSCocoaErrorDomain");
enum DocumentErrorCode : qint32 {
    DocumentErrorFileReadUnknown = 256,
    DocumentErrorFileReadNoSuchFile = 260,
    DocumentErrorFileReadUnsupportedType = 262,
    DocumentErrorFileWriteUnknown = 512,
    DocumentErrorFileWriteUnsupportedURL = 518,
};

class Document : public Object {
public:
    enum class SaveOperation { Save, SaveAs, SaveTo };
    enum class ChangeType { Done, Undone, Redone, Cleared };

    Document();
    ~Document() override;
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    // --- Location, type and name

    const QUrl& fileURL() const { return m_fileURL; }
    void setFileURL(const QUrl& url);
    const QString& fileType() const { return m_fileType; }
    void setFileType(const QString& type);
    // The file's name; for an untitled document "Untitled", "Untitled 2", ... as the
    // controller hands the numbers out (taken at the first request and kept until the
    // document closes or is saved).
    virtual QString displayName() const;

    // The controller that made the document (or the shared one).
    std::shared_ptr<DocumentController> documentController() const;
    void setDocumentController(const std::shared_ptr<DocumentController>& controller);

    // --- Undo and the edited state

    const std::shared_ptr<UndoManager>& undoManager() const { return m_undoManager; }
    // The edited state follows the manager: a completed change marks the document
    // edited, undoing back to the saved state clears the mark again.
    void setUndoManager(std::shared_ptr<UndoManager> undoManager);
    bool isDocumentEdited() const { return m_changeCount != 0; }
    void updateChangeCount(ChangeType change);
    // Grows with every change counted (done, undone or redone; not the clearing of a
    // save): unlike the edited state it never comes back to an earlier value.
    std::uint64_t changeEventCount() const { return m_changeEvents; }

    // --- Contents

    // A new untitled document of the type (the controller calls it): takes the type; a
    // subclass makes its first contents. False, with the error, when it cannot: the
    // document is then not opened.
    virtual bool initWithType(const QString& type, Error* error);

    // --- Reading and writing (the subclass's part)

    // Reads the document's contents from the file or package at the URL.
    virtual bool readFromURL(const QUrl& url, const QString& type, Error* error);
    // Writes the contents into the URL, which names a fresh sibling of the destination:
    // a file not yet created, or an empty folder for a package type.
    virtual bool writeToURL(const QUrl& url, const QString& type, Error* error);
    // Whether documents of the type are folders (from the controller's type table).
    virtual bool writesPackageOfType(const QString& type) const;
    // The types a save of the kind may choose (the controller's writable types).
    virtual QStringList writableTypesForSaveOperation(SaveOperation operation) const;

    // --- The save operations

    // Writes the document to the URL in the type, safely. Save and Save As make the URL
    // and the type the document's and clear the edited state; Save To changes neither.
    bool saveToURL(const QUrl& url, const QString& type, SaveOperation operation, Error* error);
    // Save to the document's own URL and type; fails for a document without a file.
    bool save(Error* error);

    // Reads the file again into fresh contents and takes them over; the edited state and
    // the undo history are cleared. When the read fails the current contents stay.
    bool revertToContentsOfURL(const QUrl& url, const QString& type, Error* error);

    // --- Errors

    void presentError(const Error& error) const;
    // The process's presenter (null: errors are logged).
    static void setErrorPresenter(std::shared_ptr<DocumentErrorPresenter> presenter);
    static std::shared_ptr<DocumentErrorPresenter> errorPresenter();

    // --- Closing

    // Takes the document out of its controller and gives its untitled number back.
    // Subclasses release their contents and then call the base.
    virtual void close();
    bool isClosed() const { return m_closed; }

protected:
    // Revert's two steps: a fresh, hidden document of the same class (the default asks
    // the controller's factory), and taking over what it read. A subclass that reverts
    // implements both; takeContentsOfDocument leaves the fresh document empty.
    virtual std::shared_ptr<Document> makeDocumentForRevert() const;
    virtual void takeContentsOfDocument(Document& fresh);
    // A save has put the new version in place at the URL (after the swap, with the file
    // URL and type already taken for Save and Save As). Nothing by default.
    virtual void didSaveToURL(const QUrl& url, const QString& type, SaveOperation operation);

private:
    void undoManagerNotification(UndoManager& manager, const QString& name);
    void releaseUntitledNumber();

    QUrl m_fileURL;
    QString m_fileType;
    std::weak_ptr<DocumentController> m_controller;
    mutable int m_untitledNumber = 0;   // 0: none taken
    mutable std::weak_ptr<DocumentController> m_numberOwner;   // the controller that gave it
    std::shared_ptr<UndoManager> m_undoManager;
    CallbackList<UndoManager&, const QString&>::Token m_undoToken = 0;
    std::uint64_t m_seenCompletedChanges = 0;
    std::int64_t m_changeCount = 0;
    std::uint64_t m_changeEvents = 0;
    bool m_closed = false;
};

}  // namespace platform
