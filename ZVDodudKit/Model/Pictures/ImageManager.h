#pragma once

// A comic's picture store. Model objects hold an ImageHandle that names a picture by
// its image identifier; the store maps the identifier to an ImageFile record that knows
// where the file is and holds the picture once loaded. Identifiers are UUID strings for
// the document's own pictures (the stored table) and resource names for pictures
// shipped with the application, which are found by name and never copied into a
// document.
//
// A record belongs to the package when its file lies in the working image folder (the
// "Images" folder of the open document's working storage) under the record's name; it
// is written into the package's "Images" folder on save. Other records are external:
// the document refers to the file where it is.
//
// The tables change on the main thread. Lookups and the lazy first load of a picture
// may come from worker threads drawing element copies: the tables are guarded by the
// store's lock, each record's load by the record's own lock. The picture-replaced
// notification is posted on the main thread.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Error.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Dodud;
class Element;
class ImageFile;
class ImageHandle;
class QTimer;
class ZVImage;

// Posted (object the comic, no user info) on the main thread 0.1 s after missing
// pictures were found again, once for a burst of such finds.
inline const QString HVImageFileReplacedNotification = QStringLiteral("HVImageFileReplacedNotification");

namespace ZVDodudModel {
// The keys of the image-directory dictionary that travels with copied elements.
inline const QString WorkingImageDirKey = QStringLiteral("workingImageDir");
inline const QString PackageImageDirKey = QStringLiteral("packageImageDir");
inline const QString ImagesKey = QStringLiteral("images");
// The pasteboard type of that dictionary.
inline const QString HVImagePboardType = QStringLiteral("HVImagePboardType");
}  // namespace ZVDodudModel

class ImageManager : public platform::Object {
public:
    ImageManager();
    explicit ImageManager(const std::shared_ptr<Dodud>& dodud);   // initWithDodud:
    ~ImageManager() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // "images": the table of records. After decoding every identifier gets a handle and
    // the names of the package's records are reserved.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

    // ---- The comic and the folders
    std::shared_ptr<Dodud> dodud() const { return _dodud.lock(); }
    void setDodud(const std::shared_ptr<Dodud>& dodud) { _dodud = dodud; }
    QString packagedImageDir() const;
    void setPackagedImageDir(const QString& path);
    QString workingImageDir() const;
    // Creates the folder when it does not exist (false, with the error, when it cannot
    // be made; the path is kept) and points every record of the package at its file there.
    bool setWorkingImageDir(const QString& path, platform::Error* error = nullptr);
    // Cancels the pending picture-replaced notification.
    void dodudWillClose();

    // ---- Bringing pictures in
    // A path inside the application's resources gives that resource picture's handle;
    // any other path is taken in under a new identifier.
    virtual std::shared_ptr<ImageHandle> trackImageAtLocation(const QString& path, platform::Error* error);
    // Copies the file into the working folder (under a unique name), unless it lies
    // there already or the comic keeps pictures external and the path is stable. A
    // picture whose bytes equal those of a picture the store holds gets that picture's
    // handle instead of a second copy.
    std::shared_ptr<ImageHandle> trackImageAtLocation(const QString& path, const QString& imageID, platform::Error* error);
    // Writes picture data (pasted, dropped, made by a tool) into the working folder as
    // "pastedImage.<extension>" (made unique) and takes it in.
    std::shared_ptr<ImageHandle> cacheImageData(const QByteArray& data, const QString& extension, platform::Error* error);
    // The same with the extension of the data's picture kind ("pdf" for vector data,
    // "tiff" when the kind is not known).
    std::shared_ptr<ImageHandle> imageHandleFromData(const QByteArray& data, bool isVector, platform::Error* error);
    // A new handle of the resource picture (not entered in the table); null when the
    // application has no such picture.
    std::shared_ptr<ImageHandle> imageWithName(const QString& name);
    // Copies the pictures described by an image-directory dictionary (another comic's,
    // or the pasteboard's) into this store. False, with the error, when a file could not
    // be copied (its record then shows the source's file); the others are taken all the same.
    bool importImagesFromDirectory(const platform::ValueMap& directory, platform::Error* error);

    // ---- Lookup
    // The store's handle; a resource name gives a new resource handle; null otherwise.
    virtual std::shared_ptr<ImageHandle> handleForID(const QString& imageID);
    std::shared_ptr<ImageHandle> handleForName(const QString& name) const;
    // The record, else the resource record of that name; null (logged) otherwise.
    std::shared_ptr<ImageFile> imageFileForID(const QString& imageID) const;
    std::shared_ptr<ImageFile> imageFileWithName(const QString& name) const;
    virtual QString pathForID(const QString& imageID) const;
    QString originalPathForID(const QString& imageID) const;
    QString nameForID(const QString& imageID) const;
    // The file to read: the working file for a record of the package, else the path.
    QString imagePathForID(const QString& imageID) const;
    // The picture, loaded at the first request (from any thread, once); the substitute
    // picture when there is no record or the file cannot be read.
    std::shared_ptr<ZVImage> imageForID(const QString& imageID);
    std::vector<std::shared_ptr<ImageHandle>> handlesOfImagesUsedByElements(
        const std::vector<std::shared_ptr<Element>>& elements) const;
    platform::ValueMap imageDirectory() const;
    // The dictionary of those handles' pictures (of every stored picture without a list).
    platform::ValueMap imageDirectoryForHandles(const std::optional<std::vector<std::shared_ptr<ImageHandle>>>& handles) const;

    // ---- Document life
    // Copies the pictures of the package being opened into the working folder. False,
    // with the error, when the working folder cannot be made (nothing else happens then).
    // `unreadable` gets the names of pictures the package holds that could not be copied.
    bool preservePackagedImages(platform::Error* error = nullptr, QStringList* unreadable = nullptr);
    void markAllPackagedImagesAsInPackage();
    void trackLegacyPackagedImages();
    void markAllImagesAsIgnoringRotation();
    // Forgets every picture that no holder counts and none of the elements uses; with
    // `deleteFiles` its working file goes too. True when one was forgotten.
    bool discardUnusedImagesAndDelete(bool deleteFiles, const std::vector<std::shared_ptr<Element>>& preserving);
    // Writes the pictures into the "Images" folder of the package being saved: a file
    // that is already there with the same content is left, another one replaced, and
    // files of pictures the store no longer has are removed. Saving into a fresh folder
    // beside the last good package (`previousPackagePath`, on the same file system), a
    // picture whose file there has the same content is linked to it, not copied.
    bool copyImagesToPath(const QString& packagePath, platform::Error* error, const QString& previousPackagePath = QString());
    bool canConsolidateAllExternalImages() const;
    bool consolidateExternalImages();
    bool consolidateImageFile(const std::shared_ptr<ImageFile>& file);
    std::vector<std::shared_ptr<ImageFile>> missingExternalImages() const;
    // A record of a copy of the record's file, beside it; not entered in the store.
    std::shared_ptr<ImageFile> duplicateImageFile(const std::shared_ptr<ImageFile>& file, platform::Error* error);
    void postImageFileReplacedNotification();

    // Whether the name (compared lower-cased and precomposed) is taken by the package.
    bool hasPackagedFilename(const QString& name) const;

private:
    void addPackagedFilename(const QString& name);
    bool fileExists(const QString& name) const;
    bool _nameIsUnique(const QString& name) const;
    QString _uniquifyName(const QString& baseName, const QString& extension) const;
    QString _uniquifyName(const QString& name) const;
    std::vector<std::shared_ptr<ImageFile>> _imageFiles() const;
    std::vector<std::shared_ptr<ImageHandle>> _imageHandles() const;
    bool _shouldImportImageAtPath(const QString& path) const;
    std::shared_ptr<ZVImage> _reconnectImageAtPath(const QString& path, const QString& name);
    std::shared_ptr<ZVImage> _locateAndReconnectImage(const std::shared_ptr<ImageFile>& file);
    std::shared_ptr<ZVImage> _loadImageForFile(const std::shared_ptr<ImageFile>& file);
    void _rebuildHandles();
    void _rebuildPackagedFilenames();
    void _swizzleInPackageImageFiles();
    // The handle of a stored picture with the same bytes as the file, if any.
    std::shared_ptr<ImageHandle> _handleOfSamePicture(const QString& path) const;
    // The stored record only (no resource lookup, no log line).
    std::shared_ptr<ImageFile> imageFileForIDIfStored(const QString& imageID) const;
    std::shared_ptr<ImageHandle> _enter(const QString& imageID, const std::shared_ptr<ImageFile>& file);
    QString workingFile(const ImageFile& file) const;
    void scheduleImageFileReplacedNotification();

    std::weak_ptr<Dodud> _dodud;
    mutable std::mutex _lock;   // the tables, the folders and the name set
    QString _packagedImageDir;
    QString _workingImageDir;
    QMap<QString, std::shared_ptr<ImageFile>> _images;
    QMap<QString, std::shared_ptr<ImageHandle>> _handles;
    mutable QMap<QString, std::shared_ptr<ImageFile>> _bundledImages;
    QSet<QString> _packagedFilenames;
    QTimer* _replacedTimer = nullptr;   // main thread; made at the first reconnection
};
