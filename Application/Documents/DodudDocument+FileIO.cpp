// The comic document's files: which reader or writer a type goes to, and what the
// document hands them. The package reader and writer (Files/) do the work; this is where
// the document's comic, script, working storage, dirty pages and window seams meet them.

#include <Application/Documents/DodudDocument.h>

#include <Application/Documents/Files/DodudDocument+LegacyFileFormats.h>
#include <Application/Documents/Files/DodudDocumentTypes.h>
#include <Application/Documents/Files/PackageReader.h>
#include <Application/Documents/Files/PackageWriter.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Window/DodudWindowController.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UserDefaults.h>

#include <QFileInfo>

namespace {

using namespace ToonfoldDocuments;

// Hidden user defaults: off unless set by hand.
const QString EmitPanelpop2MaskKey = QStringLiteral("EmitPanelpop2Mask");
// Both defaults are read as floats and put into the view settings of a comic opened from a
// template.
const QString DefaultZoomKey = QStringLiteral("DefaultZoom");
const QString VerticalEditorLayoutKey = QStringLiteral("VerticalEditorLayout");

// The hook lives in a function-local static, so it exists from the first call on, whatever order
// static objects are built in. The reference lets setPasteboardElementsHook assign through it.
DodudDocument::PasteboardElementsHook& pasteboardElementsHook()
{
    static DodudDocument::PasteboardElementsHook hook;
    return hook;
}

bool isTemplateType(const QString& identifier)
{
    return identifier == TFTemplateUTIType || identifier == TF2TemplateUTIType;
}

}  // namespace

QString DodudDocument::UTIFromTypeName(const QString& typeName)
{
    return DodudDocumentTypes::UTIFromTypeName(typeName);
}

// The factory ignores the type it is handed: one document class serves every declared type, and
// the differences are settled when a document is read or saved.
void DodudDocument::configureDocumentController(platform::DocumentController& controller)
{
    controller.setDocumentTypes(DodudDocumentTypes::declarations());
    controller.setDocumentFactory([](const QString&) { return std::make_shared<DodudDocument>(); });
}

void DodudDocument::setPasteboardElementsHook(PasteboardElementsHook hook)
{
    pasteboardElementsHook() = std::move(hook);
}

// --- Reading

bool DodudDocument::readFromURL(const QUrl& url, const QString& type, platform::Error* error)
{
    const QString identifier = UTIFromTypeName(type);
    bool ok = false;
    if (identifier == TFArchiveUTIType || identifier == TFDocumentUTIType || identifier == TFTemplateUTIType
        || identifier == TF2ArchiveUTIType || identifier == TF2DocumentUTIType || identifier == TF2TemplateUTIType) {
        ok = readDocumentFromURL(url, identifier, error);
    } else if (identifier == TF1ArchiveUTIType) {
        // A first-version archive is read into today's model; its package and template
        // forms are not read.
        ok = readLegacyXMLArchiveFromURL(*this, url, error);
    } else {
        ZV_ERROR(QStringLiteral("unable to read documents of type: %1").arg(identifier));
        return false;
    }
    // This waits for a successful read: after a failed one the file URL and file type stay as they
    // were.
    if (ok && !DodudDocumentTypes::isCurrentGenerationType(identifier)) {
        // Saving such a document asks for a new place and writes the current format.
        setFileURL(QUrl());
        setFileType(preferredSaveType());
    }
    return ok;
}

bool DodudDocument::readDocumentFromURL(const QUrl& url, const QString& type, platform::Error* error)
{
    const QString identifier = UTIFromTypeName(type);
    m_documentWarningsArray.clear();
    if (!url.isLocalFile()) {
        ZV_ERROR(QStringLiteral("unable to open a comic that is not a file: %1").arg(url.toString()));
        return false;
    }
    const QString path = url.toLocalFile();
    // The readers fill a local error, so the failure can be logged here even when the caller
    // passed no error object.
    platform::Error readError;
    bool ok;
    if (identifier == TFArchiveUTIType || identifier == TF2ArchiveUTIType) {
        m_archiveDoc = true;
        ok = _readArchiveFromPath(path, &readError);
    } else {
        m_archiveDoc = false;
        ok = _readPackageFromPath(path, identifier, &readError);
    }
    // The error's domain decides, not `ok`. A read that fails without naming an error returns
    // false and leaves the caller's error untouched.
    if (!readError.domain().isEmpty()) {
        ZV_ERROR(QStringLiteral("error opening comic: %1").arg(readError.localizedDescription()));
        platform::setError(error, readError);
    }
    return ok;
}

bool DodudDocument::_readPackageFromPath(const QString& path, const QString& type, platform::Error* error)
{
    const bool isTemplate = isTemplateType(type);
    PackageReader::Options options;
    // The storage comes first because the reader needs it. A null path means it could not be made
    // and the error is already filled in; the script, memo and comic have not been touched yet.
    options.workingStorage = workingStorage(error);
    if (options.workingStorage.isNull())
        return false;
    options.isTemplate = isTemplate;
    options.pasteboardElements = pasteboardElementsHook();
    std::optional<PackageReader::Result> result = PackageReader::readPackageFromPath(path, options, error);
    if (!result)
        return false;
    // Past this point the read has succeeded, so the document's contents may be replaced. A failed
    // read returns above with the old script and memo still in place.
    _script = result->script;
    _scriptData = result->scriptRTF;
    m_documentWarningsArray.append(result->warnings);
    // The memo object is refilled, not exchanged, because packageSource shares this same object
    // with the writer. Clearing the lists first keeps a second read from adding to what an earlier
    // one held.
    m_packageMemo->heldThumbnails.clear();
    for (const auto& held : result->heldThumbnails)
        m_packageMemo->heldThumbnails.push_back({held.picture, held.jpeg});
    m_packageMemo->keptMembers.clear();
    for (const auto& kept : result->keptMembers)
        m_packageMemo->keptMembers.push_back({kept.name, kept.bytes});
    m_packageMemo->placeholderScriptXML = result->placeholderScriptXML;
    if (result->dodud) {
        // setDodud empties the dirty list, so the reader's dirty pages have to be marked after it.
        setDodud(result->dodud);
        // The range is half open, so each index marks one page: 3 gives the range 3 to 4 and marks
        // pages[3]. An index beyond the last page marks nothing, since markDirtyPagesFrom limits
        // the range.
        for (const qint64 index : result->dirtyPages)
            markDirtyPagesFrom(index, index + 1);
        if (isTemplate) {
            const platform::UserDefaults& defaults = DocumentSettings::userDefaults();
            if (const auto& settings = m_dodud->viewSettings()) {
                settings->setZoomLevel(defaults.floatForKey(DefaultZoomKey));
                // The cast cuts off the fraction before the test: 1.0 turns the vertical layout
                // on, while 0.5 becomes 0 and leaves it off.
                settings->setScriptVerticalLayout(int(defaults.floatForKey(VerticalEditorLayoutKey)) != 0);
            }
        }
    }
    if (isTemplate) {
        ZV_INFO(QStringLiteral("detaching new comic from source template..."));
        // Without a file URL the new comic has no tie to the template, so saving it does not write
        // over the template.
        setFileURL(QUrl());
        setFileType(preferredSaveType());
        if (m_dodud)
            m_dodud->setImportImages(!DocumentSettings::userDefaults().boolForKey(DontImportImagesKey));
    }
    // These two steps come last so that they also cover what the steps above registered: the comic
    // opens with nothing to undo and counts as unedited.
    m_coalescingUndoManager->removeAllActions();
    updateChangeCount(ChangeType::Cleared);
    return true;
}

// --- Writing

bool DodudDocument::writeToURL(const QUrl& url, const QString& type, platform::Error* error)
{
    // Every save operation stores the window's layout in the comic first.
    if (m_windowController)
        m_windowController->updateViewSettings();
    // A refusal returns before the timers are stopped, so this early way out has nothing to start
    // again.
    if (!_commonWriteToUrl(url, type, error))
        return false;
    if (m_windowController)
        m_windowController->disableSyncTimers();
    const bool ok = saveDocumentToURL(url, type, error);
    // This runs for a failed save too; otherwise the sheet would stay up and the timers would stay
    // stopped.
    if (m_windowController) {
        m_windowController->dismissSaveWarningSheet();
        m_windowController->enableSyncTimers();
    }
    return ok;
}

bool DodudDocument::_commonWriteToUrl(const QUrl& url, const QString& type, platform::Error* error)
{
    // A refusal returns false without setting an error, so an older failure left in the caller's
    // object must not be taken for its reason.
    if (error)
        *error = platform::Error();
    if (!url.isLocalFile() || UTIFromTypeName(type) == TFTemplateUTIType)
        return false;
    if (m_windowController)
        m_windowController->beginSaveProgress();
    return true;
}

bool DodudDocument::saveDocumentToURL(const QUrl& url, const QString& type, platform::Error* error)
{
    const QString identifier = UTIFromTypeName(type);
    const QString path = url.toLocalFile();
    bool ok;
    if (identifier == TFArchiveUTIType) {
        // The flag is set before the writing starts because packageSource copies it into the
        // writer's source.
        m_isArchive = true;
        ok = _saveArchiveToPath(path, error);
    } else {
        m_isArchive = false;
        ok = _savePackageToPath(path, identifier, error);
    }
    if (ok)
        ZV_INFO(QStringLiteral("save succeeded."));
    if (m_dodud)
        m_dodud->setSavingAsTemplate(false);
    return ok;
}

ToonfoldDocuments::PackageWriter::Source DodudDocument::packageSource(const QString& type)
{
    PackageWriter::Source source;
    source.dodud = m_dodud;
    source.script = _script;
    // Null and empty differ here. A null text falls back to the script data kept by the document,
    // while an empty but non-null one is an emptied script and is written as such.
    const QByteArray editorRTF = m_windowController ? m_windowController->scriptRTFData() : QByteArray();
    source.scriptRTF = editorRTF.isNull() ? _scriptData : editorRTF;
    if (m_windowController)
        source.scriptThumbnailPNG = m_windowController->scriptThumbnailPNG();
    source.thumbnailer = m_pageThumbnailer;
    // The member is read directly, not through workingStorage(), so describing a save does not
    // create a folder; the path may be null.
    source.workingStorage = m_workingStorage;
    // The package this document was opened from or last saved to: unchanged pictures and
    // thumbnails are linked from it. The sibling being written is never it.
    if (fileURL().isLocalFile() && !m_archiveDoc) {
        // isDir() follows links and is true for a link to a folder, hence the separate link test.
        // If the package is gone or is a link, lastPackagePath stays unset.
        const QFileInfo last(fileURL().toLocalFile());
        if (last.isDir() && !last.isSymLink())
            source.lastPackagePath = last.absoluteFilePath();
    }
    // Both callbacks capture the document by raw pointer, so the source must not outlive it. Pages
    // are looked up by address.
    source.isDirty = [this](const std::shared_ptr<Page>& page) { return m_dirtyPages.contains(page.get()); };
    source.markWritten = [this](const std::shared_ptr<Page>& page) { m_dirtyPages.remove(page.get()); };
    source.isTemplate = type == TFTemplateUTIType;
    source.isArchive = m_isArchive;
    source.emitPanelpop2Mask = DocumentSettings::userDefaults().boolForKey(EmitPanelpop2MaskKey);
    source.memo = m_packageMemo;
    source.modelEdition = modelEdition();
    if (m_windowController) {
        DodudWindowController* window = m_windowController.get();
        // The window's own setMaximum is copied into the capture before the wrapper takes its
        // place, so the wrapper calls the window's function and not itself. A maximum of 40 is
        // stored as 40 and then passed on unchanged. The window is held by raw pointer, so these
        // callbacks must be finished with before the window controller goes.
        source.progress = window->saveProgress();
        // Packing an archive moves the second half of the bar: keep its maximum.
        source.progress.setMaximum = [this, set = source.progress.setMaximum](double maximum) {
            m_saveProgressMaximum = maximum;
            if (set)
                set(maximum);
        };
        source.disableSyncTimers = [window] { window->disableSyncTimers(); };
        source.enableSyncTimers = [window] { window->enableSyncTimers(); };
        source.syncPageIconView = [window] { window->syncPageIconView(); };
    }
    return source;
}

std::optional<PackageWriter::Edition> DodudDocument::modelEdition() const
{
    if (!m_dodud || !m_dodud->undoTrackingIsActive())
        return std::nullopt;
    const std::shared_ptr<ZVCoalescingUndoManager> manager = m_dodud->undoManager();
    if (!manager)
        return std::nullopt;
    // The edition is a set of counters taken together. The revisions of all styles are added up,
    // so two styles at 2 and 3 contribute 5. The drawn-writes counter comes from a static call and
    // is not tied to this comic.
    PackageWriter::Edition edition;
    edition.trackingSessions = m_dodud->undoTrackingSessionCount();
    edition.undoEvents = manager->changeEventCount();
    edition.documentEvents = changeEventCount();
    edition.drawnWrites = Element::drawnFieldWrites();
    if (const std::shared_ptr<Stylesheet>& stylesheet = m_dodud->stylesheet())
        for (const Stylesheet::StyleList& styles : stylesheet->styles())
            for (const std::shared_ptr<StyleDef>& style : styles)
                edition.styleRevisions += style->revision();
    return edition;
}

bool DodudDocument::_savePackageToPath(const QString& path, const QString& type, platform::Error* error)
{
    return PackageWriter::savePackageToPath(packageSource(type), path, error);
}
