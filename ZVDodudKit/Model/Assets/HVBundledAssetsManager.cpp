/*
 * Finds the texture, fill and filter files in the application's resources and addresses each by
 * type, collection and item index. A type is a folder, its subfolders are the collections, and a
 * type without subfolders counts as one collection. Index lookups go through pathsForAssetsOfType,
 * which remembers its lists, to a label, a represented object or a thumbnail; the hasBundledAsset
 * methods go the other way, from an object or path to the indices. Thumbnails are looked for in
 * memory, then in a cache folder on disk, and are otherwise made. The image hooks at the end
 * return null or do nothing, so this class by itself yields no thumbnails.
 */
#include <ZVDodudKit/Model/Assets/HVBundledAssetsManager.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Filters/FilterFactory.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>

#include <Platform/Core/Bundle.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVLRUTable.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

using platform::Value;

namespace {

const QString kNone = QStringLiteral("None");
const QString kFilterExtension = QStringLiteral("iFilter");
const platform::Size kThumbnailSize(128, 128);

// Covers gShared and its creation; the cache folder path and the path lists have locks of their
// own in the instance.
std::mutex gSharedLock;
std::shared_ptr<HVBundledAssetsManager> gShared;   // never freed

// Cuts at the last dot, so Oak.dark.png gives Oak.dark. A name whose only dot comes first, such as
// .hidden, stays whole.
QString withoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

// Empty parts are skipped, so a trailing slash does no harm: a/b/ gives b.
QString lastComponent(const QString& path)
{
    return path.section(u'/', -1, -1, QString::SectionSkipEmpty);
}

// Entries of a folder by name, in one order on every system.
QStringList sortedEntries(const QString& folder, QDir::Filters filters)
{
    QStringList names = QDir(folder).entryList(filters | QDir::NoDotAndDotDot);
    // Assets are addressed by their position in these lists, so the order must not depend on
    // locale or file system. The comparison goes by character code, which puts Zebra before apple.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
    return names;
}

// A path relative to the resources that stays inside them (it may come from a document).
bool isSafeRelativePath(const QString& path)
{
    // Textures/Wood/Oak.png passes; /Oak.png, Textures//Oak.png, Textures/ and Textures/../Oak.png
    // do not. The plain form also matters because the folder part is later compared as text with
    // subpathForAssetsOfType.
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    for (const QString& part : path.split(u'/'))
        if (part.isEmpty() || part == u"." || part == u".." || part.contains(QChar(0)))
            return false;
    return true;
}

QString resources()
{
    return platform::Bundle::mainBundle().resourcePath();
}

}  // namespace

const platform::ClassInfo& HVBundledAssetsManager::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVBundledAssetsManager, platform::Object>("HVBundledAssetsManager").build();
    return info;
}

// At most 50 thumbnails are held in memory; one that was pushed out is looked for on disk again by
// imageForAssetOfType.
HVBundledAssetsManager::HVBundledAssetsManager()
    : _thumbnails(ZVLRUTable::LRUTableWithCapacity(50))
{
}

HVBundledAssetsManager::~HVBundledAssetsManager() = default;

std::shared_ptr<HVBundledAssetsManager> HVBundledAssetsManager::sharedInstance(
    const std::function<std::shared_ptr<HVBundledAssetsManager>()>& make)
{
    // The lock is held while make runs, so threads that arrive together get the same instance.
    // make must not call back into this method, since a std::mutex cannot be locked twice by one
    // thread. The first successful make decides which object is shared; later ones are not called.
    // If make returns null, the next call tries again.
    std::lock_guard guard(gSharedLock);
    if (!gShared)
        gShared = make();
    return gShared;
}

std::shared_ptr<HVBundledAssetsManager> HVBundledAssetsManager::sharedBundledAssetsManager()
{
    return sharedInstance([] { return std::shared_ptr<HVBundledAssetsManager>(new HVBundledAssetsManager); });
}

// ---- The disk cache

QString HVBundledAssetsManager::cacheDirectoryName() const
{
    return QStringLiteral("BundledAssetsCaches");
}

QString HVBundledAssetsManager::assetsCacheFolder()
{
    std::lock_guard guard(_folderLock);
    // The path is worked out once and then kept: cache location, bundle identifier,
    // cacheDirectoryName, Thumbnails. The temporary folder stands in when the system names no
    // cache location.
    if (!_cacheFolder) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        const QString identifier =
            platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::CFBundleIdentifierKey).toString();
        _cacheFolder = base + u'/' + identifier + u'/' + cacheDirectoryName() + QStringLiteral("/Thumbnails");
        ZV_INFO(QStringLiteral("Bundled Assets cache storage path: %1").arg(*_cacheFolder));
    }
    // Checked on each call and not just the first, because deleteAssetsCacheFolder may have
    // removed the folder since. A failure is logged and the path is returned all the same.
    if (!QFileInfo(*_cacheFolder).isDir() && !QDir().mkpath(*_cacheFolder))
        ZV_ERROR(QStringLiteral("Can't create bundled assets cache at '%1' - %2")
                     .arg(*_cacheFolder, QStringLiteral("the folder could not be created")));
    return *_cacheFolder;
}

// Removes the files on disk; thumbnails already held in _thumbnails stay there. The next call of
// assetsCacheFolder creates the folder again.
void HVBundledAssetsManager::deleteAssetsCacheFolder()
{
    const QString folder = assetsCacheFolder();
    ZV_DEBUG(QStringLiteral("Deleting assets cache folder at '%1'").arg(folder));
    QDir(folder).removeRecursively();
}

QString HVBundledAssetsManager::assetsCacheFolderForAssetsOfType(int type, long collection)
{
    return assetsCacheFolder() + u'/' + subpathForAssetsOfType(type, collection);
}

// ---- Types and collections

QString HVBundledAssetsManager::nameForAssetType(int type) const
{
    switch (type) {
    case TextureAssets: return QStringLiteral("Textures");
    case FillAssets: return QStringLiteral("Fills");
    case FilterAssets: return QStringLiteral("Filters");
    // The null string marks an unknown type, and labelForAssetType, collectionsOfAssetsOfType and
    // pathsForAssetsOfType test for it.
    default:
        ZV_ERROR(QStringLiteral("Unknown asset type : %1").arg(type));
        return QString();
    }
}

QString HVBundledAssetsManager::labelForAssetType(int type) const
{
    const QString name = nameForAssetType(type);
    return name.isNull() ? name : platform::Bundle::mainBundle().localizedString(name);
}

QStringList HVBundledAssetsManager::collectionsOfAssetsOfType(int type) const
{
    const QString name = nameForAssetType(type);
    QStringList collections;
    if (!name.isNull()) {
        const QString folder = resources() + u'/' + name;
        for (const QString& sub : sortedEntries(folder, QDir::Dirs))
            collections << folder + u'/' + sub;
    }
    // The list has at least one entry, so collection 0 exists even for a type without subfolders,
    // and callers can loop over the count without a special case.
    if (collections.isEmpty())
        collections << QStringLiteral("");
    return collections;
}

long HVBundledAssetsManager::countOfCollectionsOfAssetsOfType(int type) const
{
    return long(collectionsOfAssetsOfType(type).size());
}

QString HVBundledAssetsManager::nameForCollectionOfType(int type, long collection) const
{
    // An index out of range gives null; the callers test with isEmpty and fall back to the type's
    // name.
    const QStringList collections = collectionsOfAssetsOfType(type);
    if (collection < 0 || collection >= collections.size())
        return QString();
    return lastComponent(collections[collection]);
}

QString HVBundledAssetsManager::labelForCollectionOfType(int type, long collection) const
{
    const QString name = nameForCollectionOfType(type, collection);
    return platform::Bundle::mainBundle().localizedString(name.isEmpty() ? nameForAssetType(type) : name);
}

// The collection Wood of the textures gives Textures/Wood, and without a collection name the
// result is Textures. This text is used both as the subfolder of the disk cache and for matching
// in hasBundledAssetOfTypeWithRelativePath, so a change of its form affects both.
QString HVBundledAssetsManager::subpathForAssetsOfType(int type, long collection) const
{
    const QString typeName = nameForAssetType(type);
    const QString name = nameForCollectionOfType(type, collection);
    return name.isEmpty() ? typeName : typeName + u'/' + name;
}

std::shared_ptr<platform::Object> HVBundledAssetsManager::imageForCollectionOfType(int, long)
{
    return nullptr;
}

// ---- Assets

QStringList HVBundledAssetsManager::pathsForAssetsOfType(int type, long collection)
{
    const QString key = QStringLiteral("%1-%2").arg(type).arg(collection);
    {
        // The lock is released before the folder is read, so a slow listing does not hold up other
        // threads. Two threads may then build the same list, and the second insert simply replaces
        // the first.
        std::lock_guard guard(_pathsLock);
        if (const auto found = _assetPaths.constFind(key); found != _assetPaths.constEnd())
            return *found;
    }
    QStringList paths;
    // Puts None at item 0 of each filter collection, which moves the files up by one: with
    // Blur.iFilter and Sepia.iFilter in the folder, Sepia is item 2. labelForAssetOfType and
    // representedObjectForAssetOfType rely on this position.
    if (type == FilterAssets)
        paths << kNone;
    const QStringList collections = collectionsOfAssetsOfType(type);
    // An unknown type or a collection out of range adds no files; that list is remembered as well.
    if (!nameForAssetType(type).isNull() && collection >= 0 && collection < collections.size()) {
        // An empty collection entry selects the type's own folder.
        const QString folder = collections[collection].isEmpty() ? resources() + u'/' + nameForAssetType(type)
                                                                 : collections[collection];
        for (const QString& file : sortedEntries(folder, QDir::Files))
            paths << folder + u'/' + file;
    }
    std::lock_guard guard(_pathsLock);
    // The result is copied out while the lock is still held, because another thread's insert could
    // move the stored entry.
    return *_assetPaths.insert(key, paths);
}

long HVBundledAssetsManager::countOfAssetsOfType(int type, long collection)
{
    return long(pathsForAssetsOfType(type, collection).size());
}

QString HVBundledAssetsManager::pathForAssetOfType(int type, long collection, long item)
{
    const QStringList paths = pathsForAssetsOfType(type, collection);
    // Null tells the callers that there is no such item; the label, the represented object and the
    // thumbnail all stop on it.
    return item >= 0 && item < paths.size() ? paths[item] : QString();
}

QString HVBundledAssetsManager::labelForAssetOfType(int type, long collection, long item)
{
    const QString path = pathForAssetOfType(type, collection, item);
    if (path.isNull())
        return path;
    // Item 0 of the filters holds the word None and not a file path, so its name is used directly.
    const QString name = (type == FilterAssets && item == 0) ? kNone : withoutExtension(QFileInfo(path).fileName());
    return platform::Bundle::mainBundle().localizedString(name);
}

Value HVBundledAssetsManager::representedObjectForAssetOfType(int type, long collection, long item, Dodud& dodud)
{
    const QString path = pathForAssetOfType(type, collection, item);
    if (path.isNull())
        return Value();
    if (type == TextureAssets || type == FillAssets) {
        // Textures and fills are represented by what the comic's image manager returns for the
        // file, so the result belongs to that comic. A comic without a manager gives an empty
        // value.
        const std::shared_ptr<ImageManager>& store = dodud.imageManager();
        return store ? Value(store->trackImageAtLocation(path, nullptr)) : Value();
    }
    if (type == FilterAssets) {
        if (item == 0)
            return Value(kNone);
        // For Filters/Artistic/Blur.iFilter this gives Artistic/Blur: collection and file name,
        // without type folder or extension.
        return Value(lastComponent(subpathForAssetsOfType(type, collection)) + u'/' +
                     withoutExtension(QFileInfo(path).fileName()));
    }
    return Value();
}

bool HVBundledAssetsManager::hasBundledAssetOfTypeWithRepresentedObject(int type, const Value& object, long* collection,
                                                                       long* item)
{
    if (type == TextureAssets || type == FillAssets) {
        // The handle's imageID is used as a path relative to the resources, so an image that did
        // not come from the bundle normally fails the file test and gives false.
        const std::shared_ptr<ImageHandle> handle = object.objectAs<ImageHandle>();
        return handle && hasBundledAssetOfTypeWithRelativePath(type, handle->imageID(), collection, item);
    }
    if (type == FilterAssets) {
        const QString name = object.toString();
        if (name.isEmpty())
            return false;
        // None has no file to look up, so it is answered here. It stands first in each filter
        // collection, and collection 0 is the one reported. Both output pointers may be null.
        if (name == kNone) {
            if (collection)
                *collection = 0;
            if (item)
                *item = 0;
            return true;
        }
        const QString relative =
            nameForAssetType(type) + u'/' + FilterFactory::filterNameForName(name) + u'.' + kFilterExtension;
        return hasBundledAssetOfTypeWithRelativePath(type, relative, collection, item);
    }
    return false;
}

bool HVBundledAssetsManager::hasBundledAssetOfTypeWithRelativePath(int type, const QString& relativePath, long* collection,
                                                                  long* item)
{
    if (!isSafeRelativePath(relativePath))
        return false;
    const QString full = resources() + u'/' + relativePath;
    if (!QFileInfo(full).isFile())
        return false;
    // Textures/Wood/Oak.png is split so that Textures/Wood can be compared with the subpath of
    // each collection in turn. The item is then found by comparing full paths as text, so full has
    // to be put together in the same way as the entries of pathsForAssetsOfType.
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral("") : relativePath.left(slash);
    const long collections = countOfCollectionsOfAssetsOfType(type);
    for (long c = 0; c < collections; ++c) {
        if (subpathForAssetsOfType(type, c) != folder)
            continue;
        const qsizetype index = pathsForAssetsOfType(type, c).indexOf(full);
        // The folder names one collection, so a file missing from its list ends the search. That
        // can happen to a file added after the list was remembered. The outputs are written only
        // on success.
        if (index < 0)
            return false;
        if (collection)
            *collection = c;
        if (item)
            *item = long(index);
        return true;
    }
    return false;
}

// ---- Thumbnails

std::shared_ptr<platform::Object> HVBundledAssetsManager::imageForAssetOfType(int type, long collection, long item)
{
    // The key is built from indices, for example 2-0-5. It keeps meaning the same file because
    // pathsForAssetsOfType does not read a folder again once its list is stored.
    const Value key(QStringLiteral("%1-%2-%3").arg(type).arg(collection).arg(item));
    if (std::shared_ptr<platform::Object> cached = _thumbnails->objectForKey(key).toObject())
        return cached;
    const QString path = pathForAssetOfType(type, collection, item);
    if (path.isNull())
        return nullptr;
    // The subpath keeps assets of the same name in different collections apart on disk.
    const QString folder = assetsCacheFolderForAssetsOfType(type, collection);
    const QString file = folder + u'/' + withoutExtension(QFileInfo(path).fileName()) + u'.' + extensionForCachedImage();
    std::shared_ptr<platform::Object> thumbnail;
    if (QFileInfo(file).isFile())
        thumbnail = imageAtPath(file);
    if (!thumbnail) {
        // Not cached yet (or the cached file no longer reads): made and written.
        thumbnail = thumbnailForAssetOfType(type, path, kThumbnailSize);
        if (thumbnail) {
            if (!QFileInfo(folder).isDir())
                QDir().mkpath(folder);
            writeImage(thumbnail, file);
        }
    }
    // A failure is not stored, so the next request for this asset tries again. A thumbnail read
    // from disk is stored just like a new one.
    if (thumbnail)
        _thumbnails->setObject(Value(thumbnail), key);
    return thumbnail;
}

// ---- Hooks

QString HVBundledAssetsManager::extensionForCachedImage() const
{
    return QString();
}

std::shared_ptr<platform::Object> HVBundledAssetsManager::imageAtPath(const QString&)
{
    return nullptr;
}

void HVBundledAssetsManager::writeImage(const std::shared_ptr<platform::Object>&, const QString&) {}

std::shared_ptr<platform::Object> HVBundledAssetsManager::thumbnailForAssetOfType(int, const QString&, platform::Size)
{
    return nullptr;
}
