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

#include <Application/Documents/Files/PackageWriter.h>
#include <Application/Documents/Files/ThumbnailCacheEntry.h>
#include <Application/Documents/Window/DocumentQuestion.h>
#include <Application/Documents/detail/DirtyPageList.h>

#include <ZVFoundation/Archive/ZVTarchiveDelegate.h>

#include <Platform/Core/Documents/Document.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Notification.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class Dodud;
class Element;
class HVPageImager;
class HVSmartUndoMonitor;
class Page;
class Script;
class ZVCoalescingUndoManager;

namespace platform {
class DocumentController;
}

namespace ToonfoldDocuments {
class DodudWindowController;
}

class DodudDocument : public platform::Document, public ZVTarchiveDelegate {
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
    // What each save leaves for the next.
    const std::shared_ptr<ToonfoldDocuments::PackageWriter::Memo>& packageMemo() const { return m_packageMemo; }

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
    // holds a script alone, the default template's comic (createNewDodud when the
    // template cannot be read, after its error was presented).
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

    // --- Files (DodudDocument+FileIO.cpp)

    // The identifier of a type name (a type's description; an identifier is its own).
    static QString UTIFromTypeName(const QString& typeName);
    // The application's type table and a factory of comic documents, on the controller.
    static void configureDocumentController(platform::DocumentController& controller);
    // Current and version-2 types are read as packages (archives by the archive reader),
    // a first-version archive by the legacy reader (readLegacyXMLArchiveFromURL); anything
    // else fails without an error. A document of an earlier generation then forgets its
    // file and takes the preferred save type.
    bool readFromURL(const QUrl& url, const QString& type, platform::Error* error) override;
    // A file URL only (else false, no error); the reading warnings start empty.
    bool readDocumentFromURL(const QUrl& url, const QString& type, platform::Error* error);
    // The save: the window's layout into the comic, then the save-progress panel and
    // the stopped thumbnail timer around saveDocumentToURL. The URL is the fresh sibling
    // the document's safe saving made.
    bool writeToURL(const QUrl& url, const QString& type, platform::Error* error) override;
    // The current archive type goes to the archive writer, every other type is written as
    // a package; the comic is no longer being saved as a template afterwards.
    bool saveDocumentToURL(const QUrl& url, const QString& type, platform::Error* error);
    // What the clipboard holds of elements, whose pictures an open must keep (the
    // clipboard fills it in; none without one).
    using PasteboardElementsHook = std::function<std::vector<std::shared_ptr<Element>>(Dodud&)>;
    static void setPasteboardElementsHook(PasteboardElementsHook hook);
    // The package steps, for the archive and template code.
    bool _readPackageFromPath(const QString& path, const QString& type, platform::Error* error);
    bool _savePackageToPath(const QString& path, const QString& type, platform::Error* error);

    // --- The single-file archive (Files/DodudDocument+Archive.cpp)

    // Unpacks the archive into the working storage and reads that as a package.
    bool _readArchiveFromPath(const QString& path, platform::Error* error);
    // Writes a package into a fresh private folder of the cache and packs it into the
    // file; the folder is removed on every way out.
    bool _saveArchiveToPath(const QString& path, platform::Error* error);
    // A fresh private folder (mode 0700) for one archive save, below "Archiving" in the
    // application's cache folder, named after the file; null with -1001 when it cannot
    // be made.
    QString _temporaryArchivePathForFile(const QString& name, platform::Error* error);
    // Packs the folder into the file with the document as the progress delegate; plays
    // "savedsound3" when it worked.
    bool archiveFolder(const QString& folder, const QString& toFile, const QString& type, platform::Error* error);
    // The archive's icon: the package's Quick Look image with a folded corner, fitted
    // into a clear 512 x 512 picture; null when the package has no Quick Look image.
    static QImage _iconForArchiveUsingPath(const QString& packagePath);
    // Extracts an archive (this format's or the first version's) into the working
    // storage. An archive that stops at a damaged entry asks whether to keep what came
    // before it ("Your file was unexpectedly short."). The working storage's path, or
    // null with the error.
    QString unarchiveIntoWorkingStorage(const QString& path, platform::Error* error);
    // The archiver's callbacks: packing moves the second half of the save bar; a short
    // archive asks the user.
    void archiveProgressForArchive(ZVTarchive* archiver, double fraction) override;
    bool unarchiveShouldContinueWithUnexpectedlyShortFileFromPath(ZVTarchive* sender, const QString& path) override;

    // --- Templates (Files/DodudDocument+Templates.cpp)

    // The save-as-template command without its panel: the edited-styles question, the
    // user's template folder (made when missing; -1001 presented when it cannot be),
    // then `chooseTarget` (the save panel: the folder and the proposed name, answering
    // the chosen path or an empty one for Cancel), then the write.
    using TemplateTargetChooser = std::function<QString(const QString& folder, const QString& proposedName)>;
    bool saveAsTemplate(const TemplateTargetChooser& chooseTarget);
    // A comic with edited styles asks first ("Edited Styles in Dodud"): true for "Save
    // Anyway" and for a comic without edited styles.
    bool shouldSaveTemplateWithEditedStyles() const;
    // Writes the comic as a template package at the path: completely, beside it, then
    // swapped in. Failures are presented; with "EmitLocalizableTemplates" the comic's
    // texts go into "<language>.lproj/Localizable.strings" beside the template ("fr"
    // for a name ending in "iso", else "en"). The document keeps its own file and type.
    bool _doSaveDodudAsTemplateToPath(const QString& target);
    // The comic of the default template ("NewDocumentDefaultTemplatePreference", below
    // the resources unless absolute), detached: untitled, of the preferred save type.
    // False, with the error presented and given back, when it cannot be read.
    bool createNewDodudFromDefaultTemplate(platform::Error* error = nullptr);
    // The comic of a template (the start-comic sheet of a script alone): only the comic
    // is taken, the document's script, file and type stay. False with the error when the
    // package holds no comic or cannot be read.
    bool readDodudFromPath(const QString& path, const QString& type, platform::Error* error);

    // --- Questions and sounds

    // Asks the process's question presenter; without one the default button answers.
    // The index of the button chosen.
    int askQuestion(const ToonfoldDocuments::DocumentQuestion& question) const;
    using QuestionPresenter = std::function<int(const ToonfoldDocuments::DocumentQuestion&, const DodudDocument&)>;
    static void setQuestionPresenter(QuestionPresenter presenter);
    // Plays a sound of the application's (the interface layer's sounds); silent without.
    void playSound(const QString& name) const;
    using SoundPlayer = std::function<void(const QString& name)>;
    static void setSoundPlayer(SoundPlayer player);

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
    // An archive save of a comic leaves its icon in the desktop's thumbnail cache once
    // the file is in place.
    void didSaveToURL(const QUrl& url, const QString& type, SaveOperation operation) override;

private:
    // Refuses (false, no error) a URL that is no file URL and the template type, which
    // template saving writes; else the save-progress panel begins.
    bool _commonWriteToUrl(const QUrl& url, const QString& type, platform::Error* error);
    ToonfoldDocuments::PackageWriter::Source packageSource(const QString& type);
    // The comic's edition for the package writer: none without a comic, its undo tracking
    // or its undo manager, since changes then go unseen.
    std::optional<ToonfoldDocuments::PackageWriter::Edition> modelEdition() const;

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
    // What the last save left for the next one (see PackageWriter::Memo).
    std::shared_ptr<ToonfoldDocuments::PackageWriter::Memo> m_packageMemo = std::make_shared<ToonfoldDocuments::PackageWriter::Memo>();
    // The save bar's maximum as the thumbnail writer set it (packing moves its second half).
    double m_saveProgressMaximum = 0;
    // The icon of the archive being saved, written to the thumbnail cache after the swap.
    QImage m_pendingArchiveIcon;
    // The last archive icon, the Quick Look image it was drawn from and its encoded
    // sizes: a save whose Quick Look image did not change draws and encodes nothing again.
    QByteArray m_archiveIconSource;
    QImage m_archiveIcon;
    ToonfoldDocuments::ThumbnailCacheEntry::EncodedIcon m_archiveIconEncoded;
};
