#pragma once

// The catalogue of the assets shipped with the application that the user picks from
// palettes: textures (type 0, the resources' "Textures" folder), fills (1, "Fills") and
// filter chains (2, "Filters", whose every collection starts with the entry "None").
// A collection is a subfolder of the type's folder (the folder itself, named "", when it
// has none); an asset is a file of a collection's folder. Both are listed sorted by name.
//
// It names and labels them, says what choosing one puts into a comic, finds the asset of
// a value a comic already holds, and gives each asset's thumbnail through a memory cache
// (50 thumbnails) and a disk cache in the user's cache folder. Making and storing
// pictures is left to a subclass (HVAppKitBundledAssetsManager): here those hooks give
// nothing and write nothing.
//
// One instance serves the process; the first class asked for it decides its class.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Dodud;
class ZVLRUTable;

class HVBundledAssetsManager : public platform::Object {
public:
    enum AssetType : int { TextureAssets = 0, FillAssets = 1, FilterAssets = 2 };

    ~HVBundledAssetsManager() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The process's catalogue, made as this class when no class asked before.
    static std::shared_ptr<HVBundledAssetsManager> sharedBundledAssetsManager();

    // ---- The disk cache
    // "BundledAssetsCaches".
    QString cacheDirectoryName() const;
    // <user cache folder>/<bundle identifier>/BundledAssetsCaches/Thumbnails, computed
    // once and created whenever it is missing (an ERROR line when it cannot be).
    QString assetsCacheFolder();
    // Removes the folder with everything in it; the memory caches stay.
    void deleteAssetsCacheFolder();
    QString assetsCacheFolderForAssetsOfType(int type, long collection);

    // ---- Types and collections
    // "Textures", "Fills", "Filters"; null (an ERROR line) for any other type.
    QString nameForAssetType(int type) const;
    QString labelForAssetType(int type) const;
    // The collection folders (full paths), sorted; only "" when the type's folder has no
    // subfolder. Read anew at every call.
    QStringList collectionsOfAssetsOfType(int type) const;
    long countOfCollectionsOfAssetsOfType(int type) const;
    QString nameForCollectionOfType(int type, long collection) const;
    QString labelForCollectionOfType(int type, long collection) const;
    // "Textures/Paper", or "Textures" for the unnamed collection.
    QString subpathForAssetsOfType(int type, long collection) const;

    // ---- Assets
    // The full paths of the collection's files, sorted, "None" first for filters; read
    // once per collection.
    QStringList pathsForAssetsOfType(int type, long collection);
    long countOfAssetsOfType(int type, long collection);
    QString pathForAssetOfType(int type, long collection, long item);
    QString labelForAssetOfType(int type, long collection, long item);
    // What choosing the asset puts into the comic: the picture store's handle of a
    // texture or fill file, "None" or the filter name ("Comic/Pen") of a filter; nil for
    // other types or items.
    platform::Value representedObjectForAssetOfType(int type, long collection, long item, Dodud& dodud);
    // Finds the asset a comic's value stands for (a picture handle, a filter name) and
    // gives its indexes; false, the indexes untouched, when it is no shipped asset.
    bool hasBundledAssetOfTypeWithRepresentedObject(int type, const platform::Value& object, long* collection, long* item);
    bool hasBundledAssetOfTypeWithRelativePath(int type, const QString& relativePath, long* collection, long* item);

    // ---- Thumbnails
    // The asset's thumbnail: from memory, else from the disk cache, else made (at most
    // 128 x 128) and written to the disk cache.
    std::shared_ptr<platform::Object> imageForAssetOfType(int type, long collection, long item);
    // Collections have no picture.
    virtual std::shared_ptr<platform::Object> imageForCollectionOfType(int type, long collection);

    // ---- The hooks of the subclass that makes pictures
    virtual QString extensionForCachedImage() const;
    virtual std::shared_ptr<platform::Object> imageAtPath(const QString& path);
    virtual void writeImage(const std::shared_ptr<platform::Object>& image, const QString& path);
    virtual std::shared_ptr<platform::Object> thumbnailForAssetOfType(int type, const QString& path, platform::Size maxSize);

protected:
    HVBundledAssetsManager();
    // The process's catalogue, made by `make` when none exists yet.
    static std::shared_ptr<HVBundledAssetsManager> sharedInstance(
        const std::function<std::shared_ptr<HVBundledAssetsManager>()>& make);

private:
    std::mutex _pathsLock;
    QHash<QString, QStringList> _assetPaths;   // "%d-%ld" (type, collection) -> paths
    std::shared_ptr<ZVLRUTable> _thumbnails;   // "%d-%ld-%ld" -> thumbnail
    std::mutex _folderLock;
    std::optional<QString> _cacheFolder;
};
