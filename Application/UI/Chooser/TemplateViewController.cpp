/*
 * Turns template folders on disk into rows of collections and serves the selected row's templates
 * to an image browser. A reload rebuilds the vector of collections, refills the list from it one
 * row per entry, then selects a row, which makes the browser ask for its items again. Row numbers
 * index the vector directly, so the two must change together. Folder changes arrive from a watcher
 * shared by the class, hop to the main thread and restart a timer whose end triggers the reload.
 * The set of watched paths is shared by the controllers and guarded by a mutex.
 */
#include <Application/UI/Chooser/TemplateViewController.h>

#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationFolders.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/UI/Chooser/DodudTemplate.h>
#include <Application/UI/Chooser/DodudTemplatesCollection.h>

#include <ZVAppKit/Browser/ZVImageBrowser.h>
#include <ZVFoundation/FolderWatcher/ZVKQueue.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/MainThread.h>
#include <Platform/Core/NotificationCenter.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/Graphics/Color.h>
#include <Platform/UI/Images/Image.h>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSet>

#include <mutex>

namespace {

constexpr unsigned kUserDomain = 1;
constexpr unsigned kLocalDomain = 2;
constexpr double kReloadDelay = 2.0;

QString localized(const QString& key)
{
    return platform::Bundle::mainBundle().localizedString(key);
}

// Guards the set below. Hold it across both the test and the insert, or two callers could find the
// same path new and add it twice.
std::mutex& watchedLock()
{
    static std::mutex lock;
    return lock;
}

QSet<QString>& watchedFolders()
{
    static QSet<QString> folders;
    return folders;
}

// The user's folder is where the installed storage saves templates.
QString userTemplatesFolder()
{
    if (const auto& storage = ToonfoldDocuments::ApplicationStorage::shared())
        return storage->userTemplatesFolder();
    return ToonfoldDocuments::ApplicationFolders::system().templatesPathForDomain(kUserDomain);
}

// Looks at the text after the last dot alone, and case counts: "Strip.v2.tftemplate" is a package,
// "Strip.TFTEMPLATE" is not.
bool isTemplatePackageName(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix == QLatin1String("tf2tpl") || suffix == QLatin1String("tftemplate");
}

}  // namespace

// ---- The class's watcher

const std::shared_ptr<ZVKQueue>& TemplateViewController::watcher()
{
    static const std::shared_ptr<ZVKQueue> queue = [] {
        ZV_INFO(QStringLiteral("monitoring template paths"));
        return ZVKQueue::create();
    }();
    return queue;
}

void TemplateViewController::initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        watcher();
        const ToonfoldDocuments::ApplicationFolders folders = ToonfoldDocuments::ApplicationFolders::system();
        needsToObserveDirectory(folders.templatesPathForDomain(kLocalDomain));
        needsToObserveDirectory(userTemplatesFolder());
    });
}

// A path counts as watched once it is in the set, and it is compared as plain text. Recording it
// under the lock before addPath means a second caller turns back early, while the call to the
// watcher itself is made with the lock released.
void TemplateViewController::needsToObserveDirectory(const QString& path)
{
    if (path.isEmpty() || !watcher())
        return;
    {
        std::lock_guard guard(watchedLock());
        if (watchedFolders().contains(path))
            return;
        // A folder that is not there yet is tried again the next time it is named.
        if (!QFileInfo(path).isDir())
            return;
        watchedFolders().insert(path);
    }
    watcher()->addPath(path);
}

// ---- Life

TemplateViewController::TemplateViewController()
{
    // The order matters. The lists are loaded before the interface file, while _categories is
    // still null, so this first load touches no rows and leaves the stored row number alone.
    // awakeFromNib then has collections to show, and the browser already has its data source when
    // the first row is selected.
    initialize();
    m_reloadTimer.setAction([this] { reloadTemplateList(); });
    handleReloadTemplateList();
    loadNib();
    configureBrowser();
    awakeFromNib();

    // The watcher posts on its own thread; the work hops to the main thread without
    // waiting for it.
    std::weak_ptr<char> alive = m_alive;
    // The token is tested on the main thread, where the controller is also destroyed, so it cannot
    // vanish between the test and the call. The lambda holds only a weak pointer; a strong one
    // would keep the token from expiring.
    if (watcher())
        m_watchToken = platform::NotificationCenter::defaultCenter().addObserverForName(
            ZVFileWatcherWriteNotification, watcher().get(), nullptr, [this, alive](const platform::Notification&) {
                platform::performOnMainThread([this, alive] {
                    if (!alive.expired())
                        mainReloadTemplateList();
                }, false);
            });
    if (_templateBrowser)
        _templateBrowser->selectItemAtIndex(0);
}

TemplateViewController::~TemplateViewController()
{
    // Removing the observer stops new notifications; dropping the token makes reloads already
    // queued for the main thread do nothing.
    if (m_watchToken)
        platform::NotificationCenter::defaultCenter().removeObserver(m_watchToken.get());
    m_alive.reset();
    close();
}

// Can run twice, since an owner may call it before the destructor does. The browser is told to
// forget this object, and the timer is stopped so that no reload fires later.
void TemplateViewController::close()
{
    if (_templateBrowser) {
        _templateBrowser->setDataSource(nullptr);
        _templateBrowser->setDelegate(nullptr);
        _templateBrowser->setTarget(nullptr);
    }
    m_reloadTimer.stop();
    ZVNibController::close();
}

void TemplateViewController::configureBrowser()
{
    ZVImageBrowser* browser = _templateBrowser;
    if (!browser)
        return;
    // Dark labels: the browser lies on the comic view's light grey, where white would
    // not read.
    browser->setLabelColor(platform::Color::colorWithCalibratedWhite(0.12));
    browser->setImagePosition(5);
    browser->setAutosizeCells(false);
    browser->setCellSize(platform::Size(150, 150));
    browser->setShouldDrawShadow(true);
    browser->setShouldDrawFrame(false);
    browser->setShouldSelectBeforeShowingPopUp(true);
    // The browser is flipped (top down); previews are stored top down too.
    browser->setShouldFlipImages(true);
    browser->setShouldShowTooltips(true);
    browser->setDataSource(this);
    browser->setDelegate(this);
    browser->setTarget(this);
    browser->setDoubleAction(QStringLiteral("doubleClick:"));
    registerAction(QStringLiteral("doubleClick:"), [this](QObject*) { doubleClick(); });
    browser->reloadData();
}

void TemplateViewController::awakeFromNib()
{
    if (!_categories)
        return;
    // Rows also change while the list is being refilled; the flag keeps those changes from moving
    // the browser or overwriting the stored row.
    QObject::connect(_categories, &QListWidget::currentRowChanged, _categories, [this](int) {
        if (!m_refilling)
            selectionDidChange();
    });
    refillCategories();
    const qint64 stored = ToonfoldDocuments::DocumentSettings::userDefaults().integerForKey(TFLastTemplateCollectionSelectedKey);
    // The stored number may date from a longer list: with 5 collections, 0 to 4 are accepted and 7
    // falls back to row 0.
    if (stored >= 0 && stored < qint64(m_templateCollections.size()))
        selectCollectionAtIndex(int(stored));
    else
        selectCollectionAtIndex(0);
}

void TemplateViewController::setShowsScripts(bool flag)
{
    if (m_showsScripts == flag)
        return;
    m_showsScripts = flag;
    handleReloadTemplateList();
}

// ---- Selection

std::shared_ptr<DodudTemplatesCollection> TemplateViewController::selectedCollection() const
{
    const int row = _categories ? _categories->currentRow() : -1;
    if (row < 0 || row >= int(m_templateCollections.size()))
        return nullptr;
    return m_templateCollections[std::size_t(row)];
}

std::shared_ptr<DodudTemplate> TemplateViewController::selectedTemplate() const
{
    const std::shared_ptr<DodudTemplatesCollection> collection = selectedCollection();
    if (!collection || !_templateBrowser)
        return nullptr;
    const std::size_t index = _templateBrowser->selectedItem();
    if (index == ZVImageBrowser::NotFound || index >= collection->countOfTemplates())
        return nullptr;
    return collection->objectInTemplatesAtIndex(index);
}

// A null string tells callers that nothing is selected; they test for it with isNull().
QString TemplateViewController::selectedPath() const
{
    const std::shared_ptr<DodudTemplate> item = selectedTemplate();
    return item ? item->path() : QString();
}

void TemplateViewController::selectCollectionAtIndex(int row)
{
    if (!_categories)
        return;
    // Qt emits currentRowChanged only for a real change, so picking the current row again has to
    // run the refresh by hand.
    if (_categories->currentRow() == row)
        selectionDidChange();
    else
        _categories->setCurrentRow(row);
}

// A heading and a folder under it may share a name; the heading comes earlier and wins.
int TemplateViewController::indexOfCollectionNamed(const QString& name) const
{
    for (std::size_t i = 0; i < m_templateCollections.size(); ++i)
        if (m_templateCollections[i]->name() == name)
            return int(i);
    return -1;
}

void TemplateViewController::selectionDidChange()
{
    if (_templateBrowser) {
        _templateBrowser->reloadData();
        _templateBrowser->selectItemAtIndex(0);
        _templateBrowser->resetToTop();
    }
    // No row (-1) is not stored, so the last real choice is kept.
    if (_categories && _categories->currentRow() >= 0)
        ToonfoldDocuments::DocumentSettings::userDefaults().setInteger(TFLastTemplateCollectionSelectedKey, _categories->currentRow());
}

void TemplateViewController::refillCategories()
{
    if (!_categories)
        return;
    m_refilling = true;
    _categories->clear();
    for (const auto& collection : m_templateCollections) {
        // A heading is set off by its weight and a little air above it; the rows under
        // it are indented (the tab of the row's name).
        const bool heading = collection->categoryCollection();
        auto* item = new QListWidgetItem((heading ? QStringLiteral("  ") : QStringLiteral("      ")) + collection->name());
        QFont font = _categories->font();
        font.setPointSizeF(heading ? 11 : 10);
        font.setBold(heading);
        item->setFont(font);
        item->setSizeHint(QSize(0, heading ? 28 : 22));
        item->setTextAlignment(Qt::AlignLeft | (heading ? Qt::AlignBottom : Qt::AlignVCenter));
        _categories->addItem(item);
    }
    m_refilling = false;
}

// ---- Reloading

void TemplateViewController::mainReloadTemplateList()
{
    // Restarting the timer drops the pending request: a burst gives one reload.
    m_reloadTimer.start(kReloadDelay);
}

void TemplateViewController::reloadTemplateList()
{
    handleReloadTemplateList();
}

// Rebuilds everything from disk. The four folders are loaded in the order their headings appear,
// and "All" is made last because it needs their contents, then put in front so that it is row 0.
void TemplateViewController::handleReloadTemplateList()
{
    m_templateCollections.clear();
    const ToonfoldDocuments::ApplicationFolders folders = ToonfoldDocuments::ApplicationFolders::system();
    const QString user = userTemplatesFolder();
    const QString computer = folders.templatesPathForDomain(kLocalDomain);
    // A folder made since start (the first saved template) is watched from now on.
    needsToObserveDirectory(user);
    needsToObserveDirectory(computer);
    const QDir resources(platform::Bundle::mainBundle().resourcePath());
    loadCollectionsInFolder(user, localized(QStringLiteral("My Templates")));
    loadCollectionsInFolder(resources.filePath(QStringLiteral("Scripts")), localized(QStringLiteral("Scripts")));
    loadCollectionsInFolder(resources.filePath(QStringLiteral("Templates")), localized(QStringLiteral("Comics")));
    loadCollectionsInFolder(computer, localized(QStringLiteral("Shared Templates")));

    auto all = std::make_shared<DodudTemplatesCollection>(localized(QStringLiteral("All")), QString(), true);
    for (const auto& collection : m_templateCollections) {
        // Headings already hold their members' templates. With folders of 3 and 2 templates the
        // heading has 5; counting it too would give "All" 10.
        if (collection->categoryCollection())
            continue;
        for (const auto& item : collection->templates())
            all->insertObjectInTemplatesAtIndex(item, all->countOfTemplates());
    }
    m_templateCollections.insert(m_templateCollections.begin(), all);

    // Null during the constructor's first load. On later reloads the selection returns to "All",
    // whatever row was chosen before.
    if (_categories) {
        refillCategories();
        selectCollectionAtIndex(0);
    }
    m_reloadHandlers.call();
}

void TemplateViewController::loadCollectionsInFolder(const QString& folder, const QString& categoryName)
{
    const QDir dir(folder);
    QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCollator collator;
    // Digits compare as numbers: "Strip 2" comes before "Strip 10".
    collator.setNumericMode(true);
    std::sort(entries.begin(), entries.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });

    // The heading goes in first to hold its place above its rows, is filled once they are known,
    // and is taken out again if there are none.
    auto category = std::make_shared<DodudTemplatesCollection>(categoryName, QString(), true);
    m_templateCollections.push_back(category);
    std::vector<std::shared_ptr<DodudTemplatesCollection>> members;
    std::shared_ptr<DodudTemplatesCollection> classic;
    const auto append = [&](const std::shared_ptr<DodudTemplatesCollection>& collection) {
        m_templateCollections.push_back(collection);
        members.push_back(collection);
    };
    for (const QString& entry : entries) {
        const QString path = dir.filePath(entry);
        // A template package is itself a folder, so its suffix has to tell it apart from a folder
        // of templates.
        if (!QFileInfo(path).isDir() || isTemplatePackageName(entry))
            continue;
        // Watched even if it turns out empty and gets no row, so that a template added later is
        // noticed.
        needsToObserveDirectory(path);
        // completeBaseName() drops only what follows the last dot: a folder "Manga.v2" is listed
        // as "Manga".
        auto collection = std::make_shared<DodudTemplatesCollection>(QFileInfo(entry).completeBaseName(), path, false);
        collection->setCollectScripts(m_showsScripts);
        if (collection->countOfTemplates() == 0)
            continue;
        // "Classic" goes after its category's other rows.
        if (collection->name() == QLatin1String("Classic"))
            classic = collection;
        else
            append(collection);
    }
    if (classic)
        append(classic);
    // Made over the folder itself rather than a subfolder, and added after "Classic", so it is the
    // last row of its category.
    auto misc = std::make_shared<DodudTemplatesCollection>(localized(QStringLiteral("Misc")), folder, false);
    misc->setCollectScripts(true);
    if (misc->countOfTemplates() > 0)
        append(misc);

    if (members.empty()) {
        m_templateCollections.erase(std::find(m_templateCollections.begin(), m_templateCollections.end(), category));
        return;
    }
    // Members are walked in row order, so the heading shows the templates in the same sequence as
    // its rows.
    for (const auto& collection : members)
        for (const auto& item : collection->templates())
            category->insertObjectInTemplatesAtIndex(item, category->countOfTemplates());
}

// ---- The browser

void TemplateViewController::setPhotoCellSize(int size)
{
    if (!_templateBrowser)
        return;
    _templateBrowser->setCellSize(platform::Size(size, size));
    _templateBrowser->reloadData();
}

void TemplateViewController::doubleClick()
{
    // Nothing happens without a selected template or a delegate; the sheet and the chooser clear
    // the delegate when they go.
    const QString path = selectedPath();
    if (!path.isNull() && m_delegate)
        m_delegate->templateViewControllerOpenTemplateAtPath(*this, path);
}

std::size_t TemplateViewController::numberOfItemsInImageBrowser(ZVImageBrowser&)
{
    const auto collection = selectedCollection();
    return collection ? collection->countOfTemplates() : 0;
}

std::shared_ptr<platform::Image> TemplateViewController::imageBrowserImageForItemAtIndex(ZVImageBrowser&, std::size_t index)
{
    // Checked on each call, since the index comes from the browser and there may be no selected
    // row; a null image is the answer then.
    const auto collection = selectedCollection();
    if (!collection || index >= collection->countOfTemplates())
        return nullptr;
    return collection->objectInTemplatesAtIndex(index)->imageRepresentation();
}

QString TemplateViewController::imageBrowserLabelForItemAtIndex(ZVImageBrowser&, std::size_t index)
{
    const auto collection = selectedCollection();
    if (!collection || index >= collection->countOfTemplates())
        return {};
    return collection->objectInTemplatesAtIndex(index)->imageTitle();
}
