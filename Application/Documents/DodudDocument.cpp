/*
 * Keeps one comic together with what it needs while open: undo manager, working folder, page
 * thumbnailer and list of pages to redraw. Every change of comic goes through setDodud, which
 * detaches the old one before attaching the new, so a new document, a read and a revert share one
 * path. Notifications from the comic and its elements then feed the dirty list, while observed
 * keys are passed on to the window if there is one. Working storage is made on first need and must
 * exist before a comic gets its pictures. Closing undoes the registrations before the comic itself
 * is closed.
 */
#include <Application/Documents/DodudDocument.h>

#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Files/TFFileIOError.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/Documents/Window/DodudWindowController.h>

#include <ZVDodudKit/Logic/HVSmartUndoMonitor.h>
#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Dodud/DodudNotifications.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Script/Script.h>

#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>

#include <Platform/Core/Bundle.h>

#include <QDir>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace {

// The category of the document's registrations, and of those made for the current comic
// alone (removed when the comic is replaced).
const QString kCategory = QStringLiteral("DodudDocument");
const QString kComicCategory = QStringLiteral("DodudDocument:dodud");

// Adding and removing observers both walk this one list, so the two stay matched. A key added here
// also needs a branch in observeValueForKeyPath, or its changes are dropped.
const QStringList& observedComicKeys()
{
    static const QStringList keys = {QStringLiteral("pages"), QStringLiteral("elements"), QStringLiteral("facingPages")};
    return keys;
}

// How many numbered names the working storage tries after its own name.
constexpr int kWorkingStorageAttempts = 10000;

std::shared_ptr<HVPageImager> makePageImager(const platform::Rect& frame, const std::shared_ptr<Dodud>& dodud)
{
    return std::make_shared<HVPageImager>(frame, dodud);
}

// The factory is shared by all documents and starts as makePageImager, so documents made before
// any call to the setter get a normal imager.
DodudDocument::PageThumbnailerFactory& thumbnailerFactory()
{
    static DodudDocument::PageThumbnailerFactory factory = makePageImager;
    return factory;
}

QString localized(const QString& text)
{
    return platform::Bundle::mainBundle().localizedString(text);
}

}  // namespace

DodudDocument::DodudDocument()
{
    // The manager is made once and handed to each comic in setDodud. The rest of the class uses it
    // without a null test, so it must exist from construction on.
    m_coalescingUndoManager = std::make_shared<ZVCoalescingUndoManager>();
    setUndoManager(m_coalescingUndoManager);
}

std::shared_ptr<DodudDocument> DodudDocument::documentWithDodud(std::shared_ptr<Dodud> dodud)
{
    auto document = std::make_shared<DodudDocument>();
    document->setDodud(std::move(dodud));
    return document;
}

DodudDocument::~DodudDocument()
{
    // A document freed without closing leaves nothing behind on a comic that lives on.
    if (m_dodud) {
        for (const QString& key : observedComicKeys())
            m_dodud->removeObserver(this, key);
    }
    // Without a category this drops the registrations of both categories, including the one for
    // elements, which is not bound to a comic.
    ZVNotificationCenter::defaultCenter().removeObserver(this);
    ZVReferrerCenter::defaultCenter().removeAllReferrersToObject(this);
}

const platform::ClassInfo& DodudDocument::staticClassInfo()
{
    // "script": the inspectors read "document.script.metaData".
    static const platform::ClassInfo info = platform::ClassBuilder<DodudDocument, platform::Document>("DodudDocument")
        .property("script", [](const DodudDocument& d) { return platform::Value(d.script()); },
                  [](DodudDocument& d, const platform::Value& v) {
                      // A value that yields no Script is ignored, so the script cannot be cleared
                      // through this property; setScript can do that.
                      if (auto script = v.objectAs<Script>())
                          d.setScript(std::move(script));
                  })
        .build();
    return info;
}

// --- The comic

void DodudDocument::setDodud(std::shared_ptr<Dodud> dodud)
{
    // The monitor was made for the outgoing comic, so it goes before that comic is let go.
    _smartUndoMonitor.reset();
    if (m_dodud)
        stopObservingDodud(m_dodud);

    // The window hears of the change while dodud() still gives the old comic. It is told again at
    // the very end, when the monitor, dirty list and thumbnailer already match the new one.
    if (m_windowController)
        m_windowController->dodudWillChange();
    // The page size is read from the comic, so observers of either key must be told. The did calls
    // close the will calls in reverse order, around the assignment.
    willChangeValueForKey(u"dodud");
    willChangeValueForKey(u"pageSizeStr");
    m_dodud = std::move(dodud);
    if (m_dodud)
        m_dodud->setUndoManager(m_coalescingUndoManager);
    didChangeValueForKey(u"pageSizeStr");
    didChangeValueForKey(u"dodud");

    // With a null comic nothing is observed, and the monitor and thumbnailer stay null.
    if (m_dodud) {
        observeDodud(m_dodud);
        _smartUndoMonitor = std::make_shared<HVSmartUndoMonitor>(m_dodud);
    }
    // The pages of another comic are no longer this document's to draw.
    m_dirtyPages.clear();
    makePageThumbnailer();
    if (m_windowController)
        m_windowController->dodudDidChange();
}

void DodudDocument::observeDodud(const std::shared_ptr<Dodud>& dodud)
{
    for (const QString& key : observedComicKeys())
        dodud->addObserver(this, key, platform::KeyValueObservingOptionNew | platform::KeyValueObservingOptionOld, nullptr);
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    // Passing the comic as the sender limits these two to its own posts. Their category lets
    // stopObservingDodud remove them without touching the element registration.
    center.addObserver(this, &DodudDocument::dodudChanged, DodudChangedNotification, kComicCategory, dodud.get());
    center.addObserver(this, &DodudDocument::imageFileReplaced, HVImageFileReplacedNotification, kComicCategory, dodud.get());
    // Elements post their changes themselves, so the document hears every element and
    // keeps those of its own comic.
    if (!m_observesElements) {
        // The null sender means elements of any comic are heard, so this registration survives a
        // change of comic. The flag keeps repeated setDodud calls from registering again, until
        // close() clears it.
        center.addObserver(this, &DodudDocument::elementChanged, ElementChangedNotification, kCategory, nullptr);
        m_observesElements = true;
    }
}

void DodudDocument::stopObservingDodud(const std::shared_ptr<Dodud>& dodud)
{
    for (const QString& key : observedComicKeys())
        dodud->removeObserver(this, key);
    ZVNotificationCenter::defaultCenter().removeObserver(this, kComicCategory);
}

void DodudDocument::makePageThumbnailer()
{
    const PageThumbnailerFactory& factory = thumbnailerFactory();
    // The imager is built for a fixed page rectangle, so this must run again after each change of
    // comic or page size.
    m_pageThumbnailer = m_dodud && factory ? factory(m_dodud->pageRect(), m_dodud) : nullptr;
}

void DodudDocument::setPageThumbnailerFactory(PageThumbnailerFactory factory)
{
    thumbnailerFactory() = factory ? std::move(factory) : PageThumbnailerFactory(makePageImager);
}

void DodudDocument::setWindowController(std::shared_ptr<ToonfoldDocuments::DodudWindowController> controller)
{
    m_windowController = std::move(controller);
}

bool DodudDocument::isRespondingToUserInput() const
{
    return m_windowController && m_windowController->isRespondingToUserInput();
}

// --- A new document's comic

bool DodudDocument::initWithType(const QString& type, platform::Error* error)
{
    // The base class goes first; if it fails, no comic is chosen and its error stands.
    return platform::Document::initWithType(type, error) && chooseInitialDodud(error);
}

bool DodudDocument::chooseInitialDodud(platform::Error* error)
{
    platform::Error cacheError;
    std::shared_ptr<ToonfoldDocuments::ApplicationStorage> storage = ToonfoldDocuments::ApplicationStorage::shared();
    // The folder is tested before anything else, so even a document that already holds a comic
    // fails here when there is no cache.
    if (storage->tempFolder(&cacheError).isNull()) {
        const QString message =
            localized(QStringLiteral("Toonfold is unable to create the image cache, which is necessary for its operation. "
                                     "Please contact support at %1."))
                .arg(ToonfoldDocuments::DocumentSettings::userDefaults().stringForKey(ToonfoldDocuments::SupportAddressKey));
        // The cause's domain, code and other details are kept; the description and the recovery
        // suggestion are replaced by texts meant for the user.
        QVariantMap info = cacheError.userInfo();
        info.insert(platform::NSLocalizedDescriptionKey, localized(QStringLiteral("Cache Error")));
        info.insert(QStringLiteral("NSLocalizedRecoverySuggestion"), message);
        platform::setError(error, platform::Error(cacheError.domain(), cacheError.code(), info));
        return false;
    }
    if (m_dodud)
        return true;
    if (ToonfoldDocuments::DocumentSettings::userDefaults().hasValueForKey(ToonfoldDocuments::CreateReallyBlankDocumentKey))
        return createNewDodud(error);
    if (_script)
        return true;   // a script alone: script editing, no comic
    // A template that cannot be read has told the user so; a blank comic is better than
    // a document without one.
    return createNewDodudFromDefaultTemplate(nullptr) || createNewDodud(error);
}

bool DodudDocument::createNewDodud(platform::Error* error)
{
    // The pictures of the comic live in the working storage: without it there is no
    // document to make.
    const QString storage = workingStorage(error);
    if (storage.isNull())
        return false;

    std::shared_ptr<Dodud> dodud = Dodud::newDodudWithPageFormat(*PageFormat::pageFormatWithName(QString()));
    platform::UserDefaults& defaults = ToonfoldDocuments::DocumentSettings::userDefaults();
    // The spacing is stored in points, 72 to the inch. The metric cases describe the same length:
    // 20 mm and 2 cm are both about 56.7 points. Any other unit keeps the spacing the comic came
    // with.
    switch (defaults.integerForKey(ToonfoldDocuments::PageSizeUnitsPreferenceKey)) {
    case ZVDodudModel::PageSizeUnitsInches:
    case ZVDodudModel::PageSizeUnitsPoints:
        dodud->viewSettings()->setMajorGridSpacing(72.0f);
        break;
    case ZVDodudModel::PageSizeUnitsMillimeters:
        dodud->viewSettings()->setMajorGridSpacing(PageFormat::convertValueToPointsFromUnits(20.0f, ZVDodudModel::PageSizeUnitsMillimeters));
        break;
    case ZVDodudModel::PageSizeUnitsCentimeters:
        dodud->viewSettings()->setMajorGridSpacing(PageFormat::convertValueToPointsFromUnits(2.0f, ZVDodudModel::PageSizeUnitsCentimeters));
        break;
    default:
        break;
    }
    // The comic must be in place before addNewPage below, which works on m_dodud.
    setDodud(dodud);
    setFileType(preferredSaveType());
    dodud->setImportImages(!defaults.boolForKey(ToonfoldDocuments::DontImportImagesKey));
    dodud->setUndoManager(m_coalescingUndoManager);
    // A failure here is logged but does not stop the work: the document keeps its comic and the
    // method still returns true.
    platform::Error folderError;
    if (!dodud->imageManager()->setWorkingImageDir(QDir(storage).filePath(QStringLiteral("Images")), &folderError))
        ZV_ERROR(QStringLiteral("couldn't set the working image folder: %1").arg(folderError.localizedFailureReason()));
    addNewPage(dodud->newPage());
    // Adding the first page is part of making the document, so it must not be left as a step the
    // user can undo.
    m_coalescingUndoManager->removeAllActions();
    return true;
}

void DodudDocument::addNewPage(const std::shared_ptr<Page>& page)
{
    // The page needs its comic before changes are tracked: elementChanged drops elements whose
    // page belongs to no comic or another one.
    page->setDodud(m_dodud);
    const Dodud::PageList& pages = m_dodud->pages();
    // Without a pages controller there is no selected page: a new page goes at the end.
    const std::size_t index = pages.size();
    m_dodud->startUndoTrackingElement(page);
    m_dodud->addPage(page, index);
    // This covers pages pushed back by an insertion. As the new page goes last, the range is
    // empty: with 4 pages the index is 4, the count becomes 5, and 5 to 5 marks nothing. The new
    // page itself is marked below.
    markDirtyPagesFrom(qint64(index) + 1, qint64(m_dodud->pages().size()));
    ZV_DEBUG(QStringLiteral("added new page at index: %1").arg(index));
    // Its thumbnail is made with the others once a window shows them.
    if (!page->thumbnail())
        m_dirtyPages.mark(page);
}

// --- Working storage

QString DodudDocument::workingStorage(platform::Error* error)
{
    if (m_workingStorage.isNull() && !createWorkingStorage(error))
        return QString();
    return m_workingStorage;
}

bool DodudDocument::createWorkingStorage(platform::Error* error)
{
    std::shared_ptr<ToonfoldDocuments::ApplicationStorage> storage = ToonfoldDocuments::ApplicationStorage::shared();
    const QString cache = storage->tempFolder(error);
    if (cache.isNull())
        return false;

    QString name = displayName();
    // A slash would split the name into nested folders. A document called "1/2" gets the one
    // folder "1:2".
    name.replace(u'/', u':');
    name = name.trimmed();
    // These would name the cache folder itself or its parent: take a numbered name.
    const bool nameIsUsable = !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..");

    QString path;
    bool made = false;
    // Attempt 0 is the bare name and later ones add a number: "Comic", "Comic 1", "Comic 2", up to
    // "Comic 10000". An unusable name starts at 1, so ".." becomes ".. 1", an ordinary folder
    // inside the cache.
    for (int attempt = nameIsUsable ? 0 : 1; attempt <= kWorkingStorageAttempts && !made; ++attempt) {
        path = QDir(cache).filePath(attempt == 0 ? name : QStringLiteral("%1 %2").arg(name).arg(attempt));
        // Exclusive: a folder that is there already belongs to another document (or to a
        // run that crashed, whose work the shell offers to recover).
        errno = 0;
        // mkdir tests and creates in one step, so two documents cannot both take the same name.
        // Mode 0700 keeps the folder to the current user.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) {
            made = true;
        } else if (errno != EEXIST) {
            // Any failure other than a taken name ends the search at once, since another number
            // would not cure, say, a missing permission.
            platform::setError(error, TFFileIOError::fileIOError(ZVFileIOErrorCreateFolder, path));
            ZV_ERROR(QStringLiteral("couldn't create directory: %1").arg(path));
            return false;
        }
    }
    if (!made) {
        // Sharing another document's folder would mix their pictures and delete them
        // with the other document's at quit: no folder is better.
        ZV_WARN(QStringLiteral("createTempFile bailing out after %1 iterations").arg(kWorkingStorageAttempts));
        // The last attempt left EEXIST behind; it is cleared so that it is not still set when the
        // error is built.
        errno = 0;
        platform::setError(error, TFFileIOError::fileIOError(ZVFileIOErrorCreateFolder, QDir(cache).filePath(name)));
        return false;
    }

    // createNewDodud points the image manager at this same "Images" name, so the two must change
    // together.
    const QString images = QDir(path).filePath(QStringLiteral("Images"));
    errno = 0;
    if (::mkdir(QFile::encodeName(images).constData(), 0700) != 0) {
        platform::setError(error, TFFileIOError::fileIOError(ZVFileIOErrorCreateFolder, images));
        ZV_ERROR(QStringLiteral("couldn't create directory: %1").arg(images));
        // The half-made folder is removed so that it does not occupy the name; m_workingStorage is
        // still null, so a later call starts afresh.
        QDir(path).removeRecursively();
        return false;
    }
    // The path is kept only once both folders exist, so a non-null m_workingStorage means a
    // complete one.
    m_workingStorage = path;
    storage->addDocumentTempPathForCleanup(path);
    return true;
}

// --- Page thumbnails

void DodudDocument::markDirtyPagesFrom(qint64 from, qint64 to)
{
    if (!m_dodud || from >= to)
        return;
    const Dodud::PageList& pages = m_dodud->pages();
    // Signed 64-bit values let a negative start be raised to 0 and an end past the list be cut.
    // With 5 pages, -2 to 9 marks pages 0 to 4.
    const qint64 end = std::min<qint64>(to, qint64(pages.size()));
    for (qint64 i = std::max<qint64>(from, 0); i < end; ++i)
        m_dirtyPages.mark(pages[std::size_t(i)]);
}

// --- Reactions to the comic

void DodudDocument::dodudChanged(const platform::Notification&)
{
    willChangeValueForKey(u"pageSizeStr");
    // While text is autoflowing, neither the thumbnailer nor the marks are renewed. This way out
    // still has to send the matching did call, or the key would stay in mid-change.
    if (m_isAutoflowing) {
        ZV_DEBUG(QStringLiteral("autoflowing: the page format's thumbnails wait"));
        didChangeValueForKey(u"pageSizeStr");
        return;
    }
    // The old imager was made for the former page rectangle, so it is replaced along with marking
    // the pages.
    makePageThumbnailer();
    for (const std::shared_ptr<Page>& page : m_dodud->pages())
        m_dirtyPages.mark(page);
    m_dirtyPages.mark(m_dodud->masterPage());
    if (m_windowController)
        m_windowController->pageFormatChanged();
    didChangeValueForKey(u"pageSizeStr");
}

void DodudDocument::elementChanged(const platform::Notification& notification)
{
    if (!m_dodud)
        return;
    // The cast gives null both for a notification without a sender and for a sender that is no
    // element.
    const auto* element = dynamic_cast<const Element*>(notification.object().get());
    if (!element)
        return;
    const std::shared_ptr<Page> page = element->page();
    // Every comic's elements are heard, so those of other documents are dropped here.
    if (!page || page->dodud() != m_dodud)
        return;
    if (page == m_dodud->masterPage()) {
        for (const std::shared_ptr<Page>& each : m_dodud->pages())
            m_dirtyPages.mark(each);
    } else {
        // A template page belongs to the comic too, but has no thumbnail of its own.
        if (!m_dirtyPages.contains(page.get())) {
            // A page already marked needs no search, which spares walking the list for each of
            // many changes to one page.
            const Dodud::PageList& pages = m_dodud->pages();
            if (std::find(pages.begin(), pages.end(), page) == pages.end()) {
                ZV_DEBUG(QStringLiteral("not from our comic"));
                return;
            }
            m_dirtyPages.mark(page);
        }
    }
    // While the user is at work in the comic view the toolbar is left alone, so it is not
    // refreshed for each step of an edit.
    if (m_windowController && !isRespondingToUserInput())
        m_windowController->refreshStyleToolbarItem();
}

void DodudDocument::imageFileReplaced(const platform::Notification&)
{
    updateChangeCount(ChangeType::Done);
}

void DodudDocument::observeValueForKeyPath(QStringView keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                           const void* context)
{
    // Anything not sent by the current comic belongs to the base class.
    if (!m_dodud || object != m_dodud.get()) {
        platform::Document::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    if (!m_windowController)
        return;
    if (keyPath == u"pages")
        m_windowController->pagesChanged(change);
    else if (keyPath == u"elements")
        m_windowController->elementsChanged(change);
    else if (keyPath == u"facingPages")
        m_windowController->facingPagesChanged();
}

// --- Save types

QString DodudDocument::preferredSaveType()
{
    // The administrator's setting can force the archive but not the package: when it is false or
    // absent, the user's default decides.
    const platform::Value toArchive =
        ToonfoldDocuments::DocumentSettings::administratorSettings()->valueForKey(ToonfoldDocuments::AdminDefaultToArchiveKey);
    if (!toArchive.isNilOrNull() && toArchive.toBool())
        return TFArchiveUTIType;
    return ToonfoldDocuments::DocumentSettings::userDefaults().boolForKey(ToonfoldDocuments::NewDocumentSaveAsPackageKey)
               ? TFDocumentUTIType
               : TFArchiveUTIType;
}

QStringList DodudDocument::writableTypesForSaveOperation(SaveOperation operation) const
{
    // Save As and Save To offer a single type, so the user's preference decides the format.
    if (operation == SaveOperation::SaveAs || operation == SaveOperation::SaveTo)
        return {preferredSaveType()};
    return platform::Document::writableTypesForSaveOperation(operation);
}

bool DodudDocument::writesPackageOfType(const QString& type) const
{
    // Only the current archive type is one file; every other type is saved as a package.
    return type != TFArchiveUTIType;
}

// --- Revert

std::shared_ptr<platform::Document> DodudDocument::makeDocumentForRevert() const
{
    // The fresh document has no comic or window of its own. What is read into it is moved over by
    // takeContentsOfDocument.
    auto fresh = std::make_shared<DodudDocument>();
    fresh->setDocumentController(documentController());
    return fresh;
}

void DodudDocument::takeContentsOfDocument(platform::Document& freshDocument)
{
    // The cast relies on makeDocumentForRevert, which makes a DodudDocument.
    auto& fresh = static_cast<DodudDocument&>(freshDocument);
    // The fresh document lets go of its comic without closing it; this one's comic and
    // working storage go (the storage stays on the quit list).
    std::shared_ptr<Dodud> dodud = fresh.m_dodud;
    // The fresh document must detach first: its setDodud removes its observers, and the call on
    // this document then gives the comic this one's undo manager. The local pointer keeps the
    // comic alive in between.
    if (dodud)
        fresh.setDodud(nullptr);
    // The old comic is held until the new one is in place and closed only then, when this document
    // no longer observes it. The comparison keeps a comic from being closed while it is still in
    // use here.
    std::shared_ptr<Dodud> previous = m_dodud;
    setDodud(dodud);
    if (previous && previous != dodud)
        previous->close();
    _script = std::move(fresh._script);
    _scriptData = std::move(fresh._scriptData);
    m_archiveDoc = fresh.m_archiveDoc;
    m_isArchive = fresh.m_isArchive;
    m_documentWarningsArray = std::move(fresh.m_documentWarningsArray);
    // The new comic's pictures live in the fresh document's folder, so the folder moves with it.
    // If the fresh document made none, this one keeps its own.
    if (!fresh.m_workingStorage.isNull()) {
        m_workingStorage = fresh.m_workingStorage;
        fresh.m_workingStorage.clear();
    }
    // setDodud emptied the dirty list, so every page is marked for a new thumbnail.
    if (m_dodud)
        markDirtyPagesFrom(0, qint64(m_dodud->pages().size()));
}

// --- Closing

void DodudDocument::close()
{
    if (m_closing) {
        ZV_DEBUG(QStringLiteral("already closing so bailing"));
        return;
    }
    // The flag is set before anything else happens, so a close() triggered by one of the steps
    // below returns at once.
    m_closing = true;
    if (m_windowController)
        m_windowController->documentWillClose();
    if (_smartUndoMonitor && _smartUndoMonitor->undoMonitoringIsActive())
        _smartUndoMonitor->endMonitoring();
    m_coalescingUndoManager->removeAllActions();
    ZVNotificationCenter& center = ZVNotificationCenter::defaultCenter();
    // Both registrations go before the comic is closed, so nothing it posts on the way out can
    // mark pages or count as an edit.
    center.removeObserver(this, kComicCategory);
    center.removeObserver(this, kCategory);
    m_observesElements = false;
    if (m_dodud) {
        for (const QString& key : observedComicKeys())
            m_dodud->removeObserver(this, key);
        m_dodud->close();
    }
    m_windowController.reset();
    // This static call names no document, so it is not limited to the pictures of this comic.
    ZVImageRep::clearImageRepCache();
    platform::Document::close();
}
