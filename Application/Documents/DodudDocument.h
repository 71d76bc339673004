#pragma once

// The application's document: one per open comic. It owns the comic (Dodud), the
// script, the undo manager and a working-storage folder in the application's cache
// folder, keeps the list of pages whose thumbnails are out of date, and chooses the
// comic a new document starts with.
//
// This is the document without its window. The window half is a window controller that
// the document owns (ToonfoldDocuments::DodudWindowController): the document tells it
// what the comic does and asks it whether the user is at work in the comic view. Opening
// a comic for an import or an export, and the tests, use the document with no window.
//
// Main thread only.

#include <Application/Documents/detail/DirtyPageList.h>

#include <Platform/Core/Documents/Document.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Notification.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Dodud;
class HVPageImager;
class HVSmartUndoMonitor;
class Page;
class Script;
class ZVCoalescingUndoManager;

namespace ToonfoldDocuments {
class DodudWindowController;
}

class DodudDocument : public platform::Document {
public:
    // init: an empty warnings list and dirty list, and a ZVCoalescingUndoManager as the
    // document's undo manager.
    DodudDocument();
    // initWithDodud:
    static std::shared_ptr<DodudDocument> documentWithDodud(std::shared_ptr<Dodud> dodud);
    ~DodudDocument() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // --- The comic

    const std::shared_ptr<Dodud>& dodud() const { return m_dodud; }
    // Replaces the comic: the previous one is no longer observed, the new one gets the
    // document's undo manager, a new smart undo monitor and a new page thumbnailer, and
    // its changes, page-format changes and replaced picture files reach the document.
    void setDodud(std::shared_ptr<Dodud> dodud);
    const std::shared_ptr<Script>& script() const { return _script; }
    void setScript(std::shared_ptr<Script> script) { _script = std::move(script); }
    const QByteArray& scriptData() const { return _scriptData; }
    void setScriptData(QByteArray data) { _scriptData = std::move(data); }
    const std::shared_ptr<ZVCoalescingUndoManager>& coalescingUndoManager() const { return m_coalescingUndoManager; }
    const std::shared_ptr<HVSmartUndoMonitor>& smartUndoMonitor() const { return _smartUndoMonitor; }

    bool isArchive() const { return m_isArchive; }
    void setIsArchive(bool archive) { m_isArchive = archive; }
    bool isArchiveDoc() const { return m_archiveDoc; }
    void setArchiveDoc(bool archive) { m_archiveDoc = archive; }
    bool isEditingMaster() const { return _editingMasterPage; }
    bool isAutoflowing() const { return m_isAutoflowing; }
    void setIsAutoflowing(bool autoflowing) { m_isAutoflowing = autoflowing; }
    bool isPrinting() const { return false; }
    // Warnings gathered while reading (each a map of a type and a description).
    platform::ValueList& documentWarnings() { return m_documentWarningsArray; }

    // --- A new document's comic

    // An untitled document: the type, then its first comic (chooseInitialDodud).
    bool initWithType(const QString& type, platform::Error* error) override;

    // The comic a new document starts with: when the application's cache folder is
    // missing, the "Cache Error" error and no comic (the document must not open); with
    // "CreateReallyBlankDocument" set, createNewDodud; otherwise, unless the document
    // holds a script alone, the default template's comic, for now also createNewDodud.
    bool chooseInitialDodud(platform::Error* error);
    // A new comic of the default page format with one page: grid spacing from the
    // page-size units, the preferred save type, pictures imported unless
    // "DontImportImages", its pictures in the working storage, no undo history. Fails,
    // leaving the document without a comic, when the working storage cannot be made.
    bool createNewDodud(platform::Error* error = nullptr);

    // --- Working storage

    // The document's folder in the application's cache folder, made at the first call
    // (createWorkingStorage) and put on the quit list. Null with a -1001 file error when
    // it cannot be made; the next call tries again.
    QString workingStorage(platform::Error* error = nullptr);
    bool createWorkingStorage(platform::Error* error = nullptr);

    // --- Page thumbnails

    // Pages whose thumbnails must be made again, in marking order, each once.
    const ToonfoldDocuments::DirtyPageList& dirtyPages() const { return m_dirtyPages; }
    ToonfoldDocuments::DirtyPageList& dirtyPages() { return m_dirtyPages; }
    // Marks the pages at the indexes from `from` up to, not including, `to` (limited to
    // the comic's pages); nothing when `from` is not below `to`.
    void markDirtyPagesFrom(qint64 from, qint64 to);
    // The fast imager over the comic's page rectangle.
    const std::shared_ptr<HVPageImager>& pageThumbnailer() const { return m_pageThumbnailer; }
    // What makes the page thumbnailer (an HVPageImager of the frame and comic; null puts
    // that back); tests watch what it is asked.
    using PageThumbnailerFactory = std::function<std::shared_ptr<HVPageImager>(const platform::Rect& frame, const std::shared_ptr<Dodud>& dodud)>;
    static void setPageThumbnailerFactory(PageThumbnailerFactory factory);

    // --- Reactions to the comic (observers)

    // The page format changed: every page and the master page are marked, and the
    // thumbnailer is made again for the new page size.
    void dodudChanged(const platform::Notification& notification);
    // An element of this document's comic changed: its page is marked, every page when
    // it is on the master page.
    void elementChanged(const platform::Notification& notification);
    // A picture file of the comic was replaced: the document is edited.
    void imageFileReplaced(const platform::Notification& notification);
    void observeValueForKeyPath(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // --- Save types

    // The single-file archive when the administrator settings say "DefaultToArchive";
    // else the package when "NewDocumentSaveAsPackage" is set, else the archive.
    static QString preferredSaveType();
    QStringList writableTypesForSaveOperation(SaveOperation operation) const override;
    bool writesPackageOfType(const QString& type) const override;

    // --- The window half

    const std::shared_ptr<ToonfoldDocuments::DodudWindowController>& windowController() const { return m_windowController; }
    void setWindowController(std::shared_ptr<ToonfoldDocuments::DodudWindowController> controller);

    // --- Closing

    // Runs once; a second call logs and returns.
    void close() override;
    bool isClosing() const { return m_closing; }

protected:
    std::shared_ptr<platform::Document> makeDocumentForRevert() const override;
    // The fresh document's comic, script and working storage become this one's.
    void takeContentsOfDocument(platform::Document& fresh) override;

private:
    void observeDodud(const std::shared_ptr<Dodud>& dodud);
    void stopObservingDodud(const std::shared_ptr<Dodud>& dodud);
    void makePageThumbnailer();
    bool isRespondingToUserInput() const;
    // The add-page command's steps for a page, without a sender: no sound, no view.
    void addNewPage(const std::shared_ptr<Page>& page);

    std::shared_ptr<HVSmartUndoMonitor> _smartUndoMonitor;
    std::shared_ptr<Script> _script;
    std::shared_ptr<Dodud> m_dodud;
    bool m_isArchive = false;
    bool m_archiveDoc = false;
    std::shared_ptr<HVPageImager> m_pageThumbnailer;
    ToonfoldDocuments::DirtyPageList m_dirtyPages;
    QString m_workingStorage;
    platform::ValueList m_documentWarningsArray;
    bool m_closing = false;
    bool m_isAutoflowing = false;
    bool _editingMasterPage = false;
    QByteArray _scriptData;

    std::shared_ptr<ZVCoalescingUndoManager> m_coalescingUndoManager;
    std::shared_ptr<ToonfoldDocuments::DodudWindowController> m_windowController;
    bool m_observesElements = false;
};
