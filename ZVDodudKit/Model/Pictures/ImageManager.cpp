/*
 * Keeps the pictures of one document: a table of ImageFile records by image ID, a handle for each,
 * and the set of file names already taken. A picture comes in by path, as data or from another
 * document's directory, and its record either owns a file in the working folder or points outside
 * it. Both folders must be set before preservePackagedImages, which copies the package's files
 * into the working folder; copyImagesToPath writes them back into a package. Images are loaded on
 * first request, with a search when the file has moved. One lock guards the tables and folder
 * paths; files are copied and compared outside it.
 */
#include <ZVDodudKit/Model/Pictures/ImageManager.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pictures/ImageFile.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVFoundation/Additions/NSFileManager+ZVAdditions.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Coder.h>
#include <Platform/Core/MainThread.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using platform::Value;
using platform::ValueMap;

namespace {

const QString ImagesKey = QStringLiteral("images");

// Package names compare lower-cased and canonically precomposed.
QString packagedKey(const QString& name)
{
    // "Photo.PNG" and "photo.png" give one key, as do an accented letter typed as one character
    // and as letter plus accent. Every insertion, lookup and removal in the set of packaged names
    // has to go through here, or a name could seem free while it is taken.
    return name.normalized(QString::NormalizationForm_C).toLower();
}

QString joined(const QString& folder, const QString& name)
{
    // An empty result means "no such place", and callers test for it. Without the check an empty
    // folder would turn "a.png" into "/a.png", a path at the root of the file system.
    return folder.isEmpty() || name.isEmpty() ? QString() : folder + u'/' + name;
}

// Symbolic links stand for the platform's aliases: the file they lead to. A path that
// names nothing stays as it is.
QString resolvedPath(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// Whether the path lies inside the folder (both as the file system resolves them); the
// path relative to it when it does.
std::optional<QString> pathInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return std::nullopt;
    // Both sides are resolved first, so a folder reached through a link still matches a file given
    // by its real path.
    const QString base = resolvedPath(folder);
    const QString file = resolvedPath(path);
    // The added slash keeps a sibling with a longer name out: for the folder "/work/Images",
    // "/work/Images2/a.png" does not match, while "/work/Images/sub/a.png" gives "sub/a.png". The
    // folder itself is not inside itself.
    if (!file.startsWith(base + u'/'))
        return std::nullopt;
    return file.mid(base.size() + 1);
}

void splitName(const QString& name, QString* base, QString* extension)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot counts only when at least one character stands between it and the last slash.
    // "sub/a.png" splits into "sub/a" and "png"; ".hidden", "sub/.hidden" and "v1.2/cover" have no
    // extension and stay whole.
    if (dot > slash + 1) {
        *base = name.left(dot);
        *extension = name.mid(dot + 1);
    } else {
        *base = name;
        extension->clear();
    }
}

bool sameFileContents(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    // The sizes are compared before either file is opened, so most different pictures are told
    // apart without reading them. A file that cannot be opened equals nothing.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    // Reading in blocks of 65536 bytes keeps large pictures out of memory: a file of 150000 bytes
    // takes three reads, the last of 18928 bytes, and the first unequal block ends the comparison.
    constexpr qint64 Chunk = 1 << 16;
    while (!fa.atEnd()) {
        if (fa.read(Chunk) != fb.read(Chunk))
            return false;
    }
    return fb.atEnd();
}

// Same content: equal files, or folders (layered pictures) of equal entries.
bool sameItem(const QString& a, const QString& b)
{
    const QFileInfo ia(a), ib(b);
    // A missing item is never the same as another, and a file never matches a folder. Callers rely
    // on this when the destination has not been written yet.
    if (!ia.exists() || !ib.exists() || ia.isDir() != ib.isDir())
        return false;
    if (!ia.isDir())
        return sameFileContents(a, b);
    const QDir::Filters filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    // Both lists are sorted by name, so comparing them as lists finds an added, missing or renamed
    // entry before any content is read. Hidden entries count too. Two empty folders are equal.
    const QStringList entries = QDir(a).entryList(filter, QDir::Name);
    if (entries != QDir(b).entryList(filter, QDir::Name))
        return false;
    // Each entry goes back through sameItem, so folders within folders are compared down to their
    // files.
    return std::all_of(entries.begin(), entries.end(),
                       [&](const QString& entry) { return sameItem(a + u'/' + entry, b + u'/' + entry); });
}

// Saving into a fresh folder: the file of the last good package becomes the new
// package's too (a second name of the same file, so nothing is copied) when it is a
// plain file whose content is the working file's. False when it is not, or the link
// cannot be made (another file system): the caller copies.
bool linkUnchangedFile(const QString& previous, const QString& source, const QString& destination)
{
    struct stat st;
    // lstat looks at the entry itself and not at what a link leads to, so a symbolic link or a
    // folder in the previous package is refused here and left to the caller's copy.
    if (previous.isEmpty() || ::lstat(QFile::encodeName(previous).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (QFileInfo::exists(destination) || !sameFileContents(source, previous))
        return false;
    // link() does not create folders, and a picture's name may hold one, as in "layers/1.png".
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // Afterwards both packages name the same file on disk. Writing into it in place through either
    // name would change both, so such a file must be replaced by a new one and not edited.
    return ::link(QFile::encodeName(previous).constData(), QFile::encodeName(destination).constData()) == 0;
}

bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    // A link to a folder is a link first: only the link is removed, not the contents of the folder
    // it leads to. A path with nothing at it counts as removed, which lets callers clear a place
    // without checking it.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return !info.exists() && !info.isSymLink() ? true : QFile::remove(path);
}

// Pictures are copied into the working storage, which need not outlive a crash, or into
// a package's fresh folder, which is synced as a whole when it is swapped in: neither
// waits for the disk file by file.
bool copyFileReplacing(const QString& source, const QString& destination, QString* reason)
{
    return ZVAdditions::copyFileUnsynced(source, destination, reason);
}

// Copies a file or a folder onto the destination, replacing what is there only once the
// copy is complete (a folder is copied beside it first).
bool copyItemReplacing(const QString& source, const QString& destination, QString* reason)
{
    const QFileInfo info(source);
    if (!info.exists()) {
        *reason = QStringLiteral("No such file or directory");
        return false;
    }
    // The destination may lie in a subfolder that does not exist yet, when the picture's name has
    // more than one component.
    QDir().mkpath(QFileInfo(destination).absolutePath());
    if (!info.isDir())
        return copyFileReplacing(source, destination, reason);
    const QString staging = destination + QStringLiteral(".copying");
    // An earlier copy that was cut short may have left its staging folder behind, and its files
    // would be mixed into this one.
    removeItem(staging);
    bool ok = QDir().mkpath(staging);
    // A folder is listed before its contents, so mkpath has made it by the time its files are
    // copied. With the source "/a/pic" and the destination "/b/pic", the entry
    // "/a/pic/layers/1.png" goes to "/b/pic.copying/layers/1.png".
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (ok && it.hasNext()) {
        const QString entry = it.next();
        const QString target = staging + u'/' + QDir(source).relativeFilePath(entry);
        ok = it.fileInfo().isDir() ? QDir().mkpath(target) : copyFileReplacing(entry, target, reason);
    }
    // The old item is removed first because rename does not replace a folder that has contents.
    // This happens only after a complete copy, so a failure while copying leaves the old item
    // untouched.
    if (ok && !(removeItem(destination) && QDir().rename(staging, destination))) {
        *reason = QStringLiteral("the copy could not be moved into place");
        ok = false;
    }
    if (!ok)
        removeItem(staging);
    return ok;
}

platform::Error fileError(qint32 code, const QString& path, const QString& reason = QString())
{
    return ZVFileIOError::fileIOError(code, path, reason);
}

}  // namespace

// ---- Creating

ImageManager::ImageManager() = default;

// The document is held through a pointer that may run out: methods that need it ask dodud() for it
// and deal with a null answer.
ImageManager::ImageManager(const std::shared_ptr<Dodud>& dodud) : _dodud(dodud) {}

ImageManager::~ImageManager()
{
    // The timer exists only if a notification was ever scheduled. It belongs to the main thread,
    // and a QTimer must not be destroyed from another one, so elsewhere deleteLater leaves the
    // deletion to the main thread's event loop.
    if (!_replacedTimer)
        return;
    if (platform::isMainThread())
        delete _replacedTimer;
    else
        _replacedTimer->deleteLater();
}

const platform::ClassInfo& ImageManager::staticClassInfo()
{
    // Built once, on the first call. workingImageDir is registered without a setter: it is changed
    // through setWorkingImageDir, which also makes the folder, updates the records' paths and can
    // report an error.
    static const platform::ClassInfo info = platform::ClassBuilder<ImageManager, platform::Object>("ImageManager")
        .property("packagedImageDir", &ImageManager::packagedImageDir, &ImageManager::setPackagedImageDir)
        .property("workingImageDir", &ImageManager::workingImageDir)
        .build();
    return info;
}

void ImageManager::encodeWithCoder(platform::Coder& coder) const
{
    ValueMap images;
    {
        // The table is copied under the lock and encoded after the lock is let go, so the coder
        // does not run while other threads wait for the tables.
        const std::lock_guard guard(_lock);
        for (auto it = _images.cbegin(); it != _images.cend(); ++it)
            images.insert(it.key(), Value(it.value()));
    }
    coder.encodeObject(Value(images), ImagesKey);
}

bool ImageManager::initWithCoder(platform::Coder& coder)
{
    const Value images = coder.decodeObjectForKey(ImagesKey);
    // A missing table passes, but a value of another type means the data is not a picture store,
    // and decoding stops. A single bad record is milder: the loop reports it, leaves it out and
    // goes on with the rest.
    if (!images.isNilOrNull() && !images.isMap())
        throw platform::DecodingError("a picture store's table is not a table");
    const ValueMap& table = images.toMap();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        std::shared_ptr<ImageFile> file = it.value().objectAs<ImageFile>();
        if (!file) {
            ZVDodudModel::reportInvalidMember(coder, it.value(), "pictures");
            continue;
        }
        _images.insert(it.key(), std::move(file));
    }
    // Handles and taken names are not encoded; both are derived from the records, so they are
    // rebuilt once the table is full. The handles need shared_from_this, so the object must
    // already be owned by a shared pointer when it is decoded.
    _rebuildHandles();
    _rebuildPackagedFilenames();
    return true;
}

// ---- Folders

QString ImageManager::packagedImageDir() const
{
    const std::lock_guard guard(_lock);
    return _packagedImageDir;
}

void ImageManager::setPackagedImageDir(const QString& path)
{
    const std::lock_guard guard(_lock);
    // Only the path is noted. Copying the files out of this folder is left to
    // preservePackagedImages.
    _packagedImageDir = path;
}

QString ImageManager::workingImageDir() const
{
    const std::lock_guard guard(_lock);
    return _workingImageDir;
}

bool ImageManager::setWorkingImageDir(const QString& path, platform::Error* error)
{
    {
        // The lock covers only the assignment, because the steps below take it again through
        // workingImageDir() and _imageFiles().
        const std::lock_guard guard(_lock);
        _workingImageDir = path;
    }
    bool made = true;
    if (!path.isEmpty() && !QFileInfo(path).isDir()) {
        ZV_WARN(QStringLiteral("creating working image dir %1").arg(path));
        // When the folder cannot be made, the new path is kept all the same and the records are
        // still pointed at it; the caller learns of the failure from the result and the error.
        if (!QDir().mkpath(path)) {
            ZV_FATAL(QStringLiteral("cannot create: %1").arg(path));
            platform::setError(error, fileError(ZVFileIOErrorCreateFolder, path));
            made = false;
        }
    }
    _swizzleInPackageImageFiles();
    return made;
}

QString ImageManager::workingFile(const ImageFile& file) const
{
    // Built anew from the current folder and name on each call, so it stays right after either
    // changes. It is empty when the document has no working folder or the record has no name.
    return joined(workingImageDir(), file.name());
}

void ImageManager::_swizzleInPackageImageFiles()
{
    // The stored paths of package records are absolute and still lead to the previous working
    // folder. External records keep theirs, since their files do not move with the document.
    for (const auto& file : _imageFiles())
        if (file->inPackage())
            file->setPath(workingFile(*file));
}

void ImageManager::dodudWillClose()
{
    // A notification still waiting is dropped. The timer itself stays until the destructor, and a
    // later reconnection would start it again.
    if (_replacedTimer)
        _replacedTimer->stop();
}

// ---- Names

void ImageManager::addPackagedFilename(const QString& name)
{
    const std::lock_guard guard(_lock);
    // Names are entered when a picture gets its file in the working folder and leave the set in
    // discardUnusedImagesAndDelete. The set holds keys and not the names as written.
    _packagedFilenames.insert(packagedKey(name));
}

bool ImageManager::hasPackagedFilename(const QString& name) const
{
    const std::lock_guard guard(_lock);
    return _packagedFilenames.contains(packagedKey(name));
}

bool ImageManager::fileExists(const QString& name) const
{
    // The set comes first: it knows names that are taken although no file is there yet, and it
    // ignores case, which the file system may not.
    if (hasPackagedFilename(name))
        return true;
    const QString file = joined(workingImageDir(), name);
    // QFileInfo::exists follows links and says no for one that leads nowhere. Such a link still
    // occupies its name, so it is asked about separately.
    return !file.isEmpty() && (QFileInfo::exists(file) || QFileInfo(file).isSymLink());
}

bool ImageManager::_nameIsUnique(const QString& name) const
{
    return !fileExists(name);
}

QString ImageManager::_uniquifyName(const QString& baseName, const QString& extension) const
{
    // The plain name is tried first, then numbered ones. With "cover.png" and "cover-1.png" taken,
    // the result is "cover-2.png". The name is not reserved by this: the caller must pass it to
    // addPackagedFilename, or the next picture could be given the same one.
    QString candidate = QStringLiteral("%1.%2").arg(baseName, extension);
    for (int counter = 1; !_nameIsUnique(candidate); ++counter)
        candidate = QStringLiteral("%1-%2.%3").arg(baseName).arg(counter).arg(extension);
    return candidate;
}

QString ImageManager::_uniquifyName(const QString& name) const
{
    QString base, extension;
    // The name is brought into its composed form before it is split, so the file is stored under
    // the same spelling however the source wrote it.
    splitName(name.normalized(QString::NormalizationForm_C), &base, &extension);
    return _uniquifyName(base, extension);
}

void ImageManager::_rebuildHandles()
{
    // Each handle gets a pointer to this store and looks its record up by ID, so the handles have
    // to be made again whenever the table is filled as a whole.
    const std::shared_ptr<ImageManager> self = std::static_pointer_cast<ImageManager>(shared_from_this());
    const std::lock_guard guard(_lock);
    _handles.clear();
    for (auto it = _images.cbegin(); it != _images.cend(); ++it)
        _handles.insert(it.key(), std::make_shared<ImageHandle>(self, it.key()));
}

void ImageManager::_rebuildPackagedFilenames()
{
    const std::lock_guard guard(_lock);
    _packagedFilenames.clear();
    // External records are passed over: their names are not used in the working folder, so another
    // picture may take them.
    for (const auto& file : std::as_const(_images))
        if (file->inPackage())
            _packagedFilenames.insert(packagedKey(file->name()));
}

std::vector<std::shared_ptr<ImageFile>> ImageManager::_imageFiles() const
{
    const std::lock_guard guard(_lock);
    // Callers loop over this copy without holding the lock, so they can do slow file work and may
    // even change the table meanwhile. The records are shared and not copied: a change to one is a
    // change to the document's.
    return {_images.cbegin(), _images.cend()};
}

std::vector<std::shared_ptr<ImageHandle>> ImageManager::_imageHandles() const
{
    const std::lock_guard guard(_lock);
    return {_handles.cbegin(), _handles.cend()};
}

std::shared_ptr<ImageHandle> ImageManager::_enter(const QString& imageID, const std::shared_ptr<ImageFile>& file)
{
    auto handle = std::make_shared<ImageHandle>(std::static_pointer_cast<ImageManager>(shared_from_this()), imageID);
    // Record and handle go in under one lock, so no other thread finds an ID with only one of
    // them. An ID that is already in use is given the new record and handle.
    const std::lock_guard guard(_lock);
    _images.insert(imageID, file);
    _handles.insert(imageID, handle);
    return handle;
}

// ---- Bringing pictures in

std::shared_ptr<ImageHandle> ImageManager::trackImageAtLocation(const QString& path, platform::Error* error)
{
    const QString resources = platform::Bundle::mainBundle().resourcePath();
    // A picture shipped with the application is used by name and gets no record. With resources in
    // "/app/res", the path "/app/res/stars/big.png" becomes the name "stars/big.png". Any other
    // file goes on with a fresh ID.
    if (!resources.isEmpty() && path.startsWith(resources + u'/'))
        return imageWithName(path.mid(resources.size() + 1));
    return trackImageAtLocation(path, ZVAdditions::stringWithUUID(), error);
}

bool ImageManager::_shouldImportImageAtPath(const QString& path) const
{
    // A file already in the working folder needs no second copy there.
    if (pathInside(path, workingImageDir()))
        return false;
    const std::shared_ptr<Dodud> comic = dodud();
    // Files are taken in when the document wants that or no longer exists. A temporary file is
    // taken in even when the document leaves pictures external, because it may be gone by the next
    // time it is needed.
    return (!comic || comic->importImages()) || ZVAdditions::isTemporaryPath(path);
}

std::shared_ptr<ImageHandle> ImageManager::_handleOfSamePicture(const QString& path) const
{
    const QFileInfo source(path);
    // Only plain files are matched; a layered picture, which is a folder, is always taken in as a
    // new one.
    if (!source.isFile())
        return nullptr;
    std::vector<std::pair<QString, std::shared_ptr<ImageFile>>> candidates;
    {
        // The records are listed under the lock and compared after it is let go, since reading
        // files may take long.
        const std::lock_guard guard(_lock);
        for (auto it = _images.cbegin(); it != _images.cend(); ++it)
            candidates.emplace_back(it.key(), it.value());
    }
    for (const auto& [imageID, file] : candidates) {
        const QString stored = file->inPackage() ? workingFile(*file) : file->path();
        // Equal size is a cheap test that spares reading most files. Only records of the same size
        // go on to the comparison of paths and then of contents.
        if (stored.isEmpty() || QFileInfo(stored).size() != source.size() || !QFileInfo(stored).isFile())
            continue;
        if (resolvedPath(stored) == resolvedPath(path) || sameFileContents(stored, path)) {
            const std::lock_guard guard(_lock);
            // The picture may have been discarded while its file was being read; the lookup then
            // gives null, and the caller takes the picture in as a new one.
            return _handles.value(imageID);
        }
    }
    return nullptr;
}

std::shared_ptr<ImageHandle> ImageManager::trackImageAtLocation(const QString& path, const QString& imageID, platform::Error* error)
{
    QString source = resolvedPath(path);
    // Conversion comes before the search for a duplicate because the converted file is what gets
    // stored: comparing the unconverted one would not find the picture taken in earlier.
    if (ZVImage::fileNeedsConversion(source)) {
        const QString converted = ZVImage::convertFileAtPath(source);
        if (converted.isEmpty()) {
            ZV_WARN(QStringLiteral("unable to convert image: %1").arg(source));
            platform::setError(error, fileError(ZVFileIOErrorCopyFile, source, QStringLiteral("The picture could not be converted.")));
            return nullptr;
        }
        source = converted;
    }
    // The same picture taken in twice is one picture of the document.
    if (std::shared_ptr<ImageHandle> same = _handleOfSamePicture(source))
        return same;

    std::shared_ptr<ImageFile> file;
    const QString working = workingImageDir();
    if (const std::optional<QString> inside = pathInside(source, working)) {
        // A file of the working folder is the document's own: the folder is removed when
        // the application quits, so it must be written into the package like any other.
        ZV_INFO(QStringLiteral("image already in working folder: %1").arg(source));
        // The name is the path relative to the working folder, so a file in a subfolder keeps it:
        // "sub/a.png" and not "a.png".
        file = ImageFile::initWithName(*inside);
        file->setPath(joined(working, *inside));
        addPackagedFilename(*inside);
    } else if (_shouldImportImageAtPath(source)) {
        ZV_INFO(QStringLiteral("importing image: %1").arg(source));
        const QString name = _uniquifyName(QFileInfo(source).fileName());
        const QString destination = joined(working, name);
        // This text stands when there is no destination, as the condition below then stops before
        // the copy that would set another.
        QString reason = QStringLiteral("The document has no working folder.");
        if (destination.isEmpty() || !copyItemReplacing(source, destination, &reason)) {
            ZV_WARN(QStringLiteral("failed to save file: %1 in temp file: %2 error: %3").arg(source, destination, reason));
            platform::setError(error, fileError(ZVFileIOErrorCopyFile, destination.isEmpty() ? source : destination, reason));
            return nullptr;
        }
        // The name is entered only once the file is in place, so a failed copy leaves neither a
        // record nor a taken name.
        addPackagedFilename(name);
        file = ImageFile::initWithName(name);
        file->setOriginalPath(source);
        file->setPath(destination);
    } else {
        ZV_INFO(QStringLiteral("allowing image to remain external: %1").arg(source));
        // Nothing is copied and no name is reserved; the document depends on the file staying
        // where it is.
        file = ImageFile::initWithPath(source);
    }
    return _enter(imageID, file);
}

std::shared_ptr<ImageHandle> ImageManager::cacheImageData(const QByteArray& data, const QString& extension, platform::Error* error)
{
    const QString working = workingImageDir();
    // Pasted pictures share one base name, so the numbering tells them apart: "pastedImage.png",
    // then "pastedImage-1.png".
    const QString name = _uniquifyName(QStringLiteral("pastedImage"), extension);
    const QString path = joined(working, name);
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and commit() moves it to its name, so a failed write
    // leaves no half picture there. The conditions stop at the first failure, and an empty path is
    // caught before any folder is made.
    const bool written = !path.isEmpty() && QDir().mkpath(working) && out.open(QIODevice::WriteOnly)
                         && out.write(data) == data.size() && out.flush() && out.commit();
    if (!written) {
        ZV_ERROR(QStringLiteral("failed to cache image data to file: %1").arg(path));
        platform::setError(error, fileError(ZVFileIOErrorWriteData, path.isEmpty() ? name : path, out.errorString()));
        return nullptr;
    }
    std::shared_ptr<ImageFile> file = ImageFile::initWithPath(path);
    file->setInPackage(true);
    addPackagedFilename(name);
    return _enter(ZVAdditions::stringWithUUID(), file);
}

std::shared_ptr<ImageHandle> ImageManager::imageHandleFromData(const QByteArray& data, bool isVector, platform::Error* error)
{
    QString extension = QStringLiteral("pdf");
    if (!isVector) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        // The format is read from the bytes, so PNG data gives "png" whatever its source called
        // it. Data that Qt does not recognise gives an empty format and is stored as tiff. Vector
        // data is not examined and is always stored as pdf.
        extension = QString::fromLatin1(QImageReader::imageFormat(&buffer));
        if (extension.isEmpty())
            extension = QStringLiteral("tiff");
    }
    return cacheImageData(data, extension, error);
}

namespace {

// The file of a picture shipped with the application: a name of one component among the
// resources, a longer one as its last component inside the folder of the rest; when that
// does not exist, the same with the extension png, jpg, pdf or bmp. Names that would
// leave the resource folder find nothing.
QString resourcePathForName(const QString& name)
{
    // The name may come from a document, so it is checked before it is joined to the resource
    // folder.
    if (!ZVDodudModel::isSafeImageFileName(name))
        return QString();
    const QString path = platform::Bundle::mainBundle().resourcePath() + u'/' + name;
    if (QFileInfo::exists(path))
        return path;
    QString base, extension;
    // The whole path is split, not just the name; a dot in one of its folders is not mistaken for
    // an extension. A missing "star.gif" is looked for as "star.png", "star.jpg", "star.pdf" and
    // "star.bmp", in that order.
    splitName(path, &base, &extension);
    for (const char* other : {"png", "jpg", "pdf", "bmp"}) {
        const QString candidate = base + u'.' + QLatin1String(other);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

}  // namespace

std::shared_ptr<ImageHandle> ImageManager::imageWithName(const QString& name)
{
    if (resourcePathForName(name).isEmpty()) {
        ZV_ERROR(QStringLiteral("Unable to find the image named '%1'").arg(name));
        return nullptr;
    }
    // The name itself serves as the ID. The handle is new on each call and enters neither table;
    // imageFileForID later finds the file through the same name.
    auto handle = std::make_shared<ImageHandle>(std::static_pointer_cast<ImageManager>(shared_from_this()), name);
    handle->setIsBundledImage(true);
    return handle;
}

bool ImageManager::importImagesFromDirectory(const ValueMap& directory, platform::Error* error)
{
    const QString sourceFolder = directory.value(ZVDodudModel::WorkingImageDirKey).toString();
    const QString working = workingImageDir();
    // When the working folders are the same, the pictures are already here. Copying would only
    // give each of them a second file.
    if (sourceFolder == working)
        return true;   // pictures of this very comic
    const QString resources = platform::Bundle::mainBundle().resourcePath();
    bool copiedAll = true;
    const ValueMap images = directory.value(ZVDodudModel::ImagesKey).toMap();
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        const std::shared_ptr<ImageFile> given = it.value().objectAs<ImageFile>();
        if (!given || it.key().isEmpty())
            continue;
        // Shipped pictures are found by name; they are never entered in the table.
        if (!given->inPackage() && !resources.isEmpty() && given->path().startsWith(resources + u'/'))
            continue;
        // A picture this comic already holds (pasted before) is not copied again.
        if (const std::shared_ptr<ImageFile> held = imageFileForIDIfStored(it.key());
            held && QFileInfo::exists(held->inPackage() ? workingFile(*held) : held->path()))
            continue;
        // Name and path are changed below. Working on a copy keeps those changes away from the
        // record in the given directory, which the other document may still use.
        auto file = std::static_pointer_cast<ImageFile>(given->copy());
        if (file->inPackage()) {
            if (!ZVDodudModel::isSafeImageFileName(file->name()))
                continue;
            const QString source = joined(sourceFolder, file->name());
            // The ID stays the same but the name may not: if this document has its own "a.png",
            // the incoming one becomes "a-1.png". Elements find their picture by ID, so they do
            // not notice.
            const QString name = _uniquifyName(file->name());
            const QString destination = joined(working, name);
            file->setName(name);
            addPackagedFilename(name);
            QString reason = QStringLiteral("The document has no working folder.");
            if (!destination.isEmpty() && copyItemReplacing(source, destination, &reason)) {
                file->setPath(destination);
            } else {
                ZV_WARN(QStringLiteral("unable to copy image at path: %1 to path: %2 error: %3").arg(source, destination, reason));
                platform::setError(error, fileError(ZVFileIOErrorCopyFile, destination.isEmpty() ? source : destination, reason));
                file->setPath(source);   // still shown from the other comic's folder
                // One failed copy does not stop the others. The picture is entered all the same,
                // and the result tells the caller that not every file arrived.
                copiedAll = false;
            }
        }
        _enter(it.key(), file);
    }
    return copiedAll;
}

// ---- Lookup

std::shared_ptr<ImageFile> ImageManager::imageFileForIDIfStored(const QString& imageID) const
{
    const std::lock_guard guard(_lock);
    return _images.value(imageID);
}

std::shared_ptr<ImageHandle> ImageManager::handleForID(const QString& imageID)
{
    if (imageID.isNull())
        return nullptr;
    {
        const std::lock_guard guard(_lock);
        // An ID without a handle is tried as the name of a shipped picture, which has no entry
        // here. The lock is let go before that search in the file system.
        if (std::shared_ptr<ImageHandle> handle = _handles.value(imageID))
            return handle;
    }
    return imageWithName(imageID);
}

std::shared_ptr<ImageHandle> ImageManager::handleForName(const QString& name) const
{
    const std::lock_guard guard(_lock);
    for (auto it = _handles.cbegin(); it != _handles.cend(); ++it) {
        const std::shared_ptr<ImageFile> file = _images.value(it.key());
        // The name must match exactly, case included, unlike the test for taken names. Should
        // several records share a name, the first in the table's order is returned.
        if (file && file->name() == name)
            return it.value();
    }
    return nullptr;
}

std::shared_ptr<ImageFile> ImageManager::imageFileForID(const QString& imageID) const
{
    // The document's own records come first, so an ID in the table is never taken for the name of
    // a shipped picture.
    if (std::shared_ptr<ImageFile> file = imageFileForIDIfStored(imageID))
        return file;
    if (std::shared_ptr<ImageFile> file = imageFileWithName(imageID))
        return file;
    ZV_ERROR(QStringLiteral("unable to locate file for imageID: '%1'").arg(imageID));
    return nullptr;
}

std::shared_ptr<ImageFile> ImageManager::imageFileWithName(const QString& name) const
{
    {
        const std::lock_guard guard(_lock);
        // Records of shipped pictures are kept apart from the document's, so they are neither
        // encoded nor copied into a package. Keeping them here means that a picture is searched
        // for and loaded once.
        if (std::shared_ptr<ImageFile> file = _bundledImages.value(name))
            return file;
    }
    const QString path = resourcePathForName(name);
    if (path.isEmpty()) {
        ZV_ERROR(QStringLiteral("Unable to locate image named '%1'").arg(name));
        return nullptr;
    }
    const std::lock_guard guard(_lock);
    std::shared_ptr<ImageFile>& file = _bundledImages[name];
    if (!file)   // another thread may have found it meanwhile
        file = ImageFile::initWithPath(path);
    return file;
}

QString ImageManager::pathForID(const QString& imageID) const
{
    const std::shared_ptr<ImageFile> file = imageFileForID(imageID);
    return file ? file->path() : QString();
}

QString ImageManager::originalPathForID(const QString& imageID) const
{
    const std::shared_ptr<ImageFile> file = imageFileForID(imageID);
    return file ? file->originalPath() : QString();
}

QString ImageManager::nameForID(const QString& imageID) const
{
    const std::shared_ptr<ImageFile> file = imageFileForID(imageID);
    return file ? file->name() : QString();
}

QString ImageManager::imagePathForID(const QString& imageID) const
{
    const std::shared_ptr<ImageFile> file = imageFileForID(imageID);
    if (!file)
        return QString();
    // This is the path to read the picture from. For a package record it is worked out from the
    // current folder, while pathForID gives the stored path as it is.
    return file->inPackage() ? workingFile(*file) : file->path();
}

std::shared_ptr<ZVImage> ImageManager::imageForID(const QString& imageID)
{
    const std::shared_ptr<ImageFile> file = imageFileForID(imageID);
    // An unknown ID still gives something to draw: the substitute image, not null.
    if (!file)
        return ImageFile::substituteImage()->image();
    if (std::shared_ptr<ZVImage> image = file->image())
        return image;
    return _loadImageForFile(file);
}

std::shared_ptr<ZVImage> ImageManager::_loadImageForFile(const std::shared_ptr<ImageFile>& file)
{
    // Concurrent first requests wait here for the one load.
    const std::lock_guard loading(file->loadLock());
    // A second look is needed: the thread that held this lock before may have loaded the image
    // while this one was waiting.
    if (std::shared_ptr<ZVImage> image = file->image())
        return image;
    const auto valid = [](const std::shared_ptr<ZVImage>& image) { return image && image->isValid(); };

    std::shared_ptr<ZVImage> image;
    if (file->inPackage()) {
        image = ZVImage::initByReferencingFile(workingFile(*file));
        if (!valid(image))
            image = _locateAndReconnectImage(file);
    } else {
        image = ZVImage::initByReferencingFile(file->path());
        const QString original = file->originalPath();
        // For an external picture, the place it first came from is the second chance. If it works,
        // it becomes the record's path, so later uses go straight there.
        if (!valid(image) && !original.isEmpty()) {
            std::shared_ptr<ZVImage> fromOriginal = ZVImage::initByReferencingFile(original);
            if (valid(fromOriginal)) {
                image = std::move(fromOriginal);
                file->setPath(original);
            }
        }
    }
    if (valid(image)) {
        // Older documents' pictures are shown as stored, whatever the file says.
        if (file->ignoreImageOrientation())
            image->updateOrientation(1);
        file->setImage(image);
    } else {
        ZV_WARN(QStringLiteral("unable to load image for file: %1").arg(file->description()));
        // The substitute is stored like a real image. While the record holds it, further requests
        // return it at once and do not search the disk again.
        file->setImage(ImageFile::substituteImage()->image());
    }
    return file->image();
}

std::shared_ptr<ZVImage> ImageManager::_reconnectImageAtPath(const QString& path, const QString& name)
{
    QString source = resolvedPath(path);
    QString copyName = name;
    if (ZVImage::fileNeedsConversion(source)) {
        source = ZVImage::convertFileAtPath(source);
        if (source.isEmpty())
            return nullptr;
        // Conversion may change the extension, so the copy is named after the converted file.
        copyName = QFileInfo(source).fileName();
    }
    std::shared_ptr<ZVImage> image = ZVImage::initByReferencingFile(source);
    if (image && image->isValid()) {
        const QString destination = joined(workingImageDir(), copyName);
        // Where the file is already there (or cannot be copied) the copy is not needed.
        if (!destination.isEmpty() && resolvedPath(destination) != source && !QFileInfo::exists(destination)) {
            QDir().mkpath(QFileInfo(destination).absolutePath());
            QFile::copy(source, destination);
        }
    }
    return image;
}

std::shared_ptr<ZVImage> ImageManager::_locateAndReconnectImage(const std::shared_ptr<ImageFile>& file)
{
    std::shared_ptr<ZVImage> image;
    const QString name = file->name();
    // The places are tried in this order until one gives a valid image; the rest are then skipped.
    // A picture whose import failed is found this way: its path still leads to the other
    // document's folder, and the reconnection tries the copy again.
    for (const QString& candidate : {file->path(), file->originalPath(), workingFile(*file)}) {
        if (candidate.isEmpty() || (image && image->isValid()))
            continue;
        image = _reconnectImageAtPath(candidate, name);
    }
    // Without a valid image, or one that comes from a file, there is no path to note, and the
    // record stays as it was.
    if (!image || !image->isValid() || !image->URL().isLocalFile())
        return image;
    const QString found = image->URL().toLocalFile();
    file->setPath(found);
    // A record of the package keeps its name: its file was copied into the working
    // folder under it, and another name could be another picture's.
    if (!file->inPackage())
        file->setName(QFileInfo(found).fileName());
    ZV_WARN(QStringLiteral("Missing image '%1' reconected to '%2'").arg(name, found));
    scheduleImageFileReplacedNotification();
    return image;
}

void ImageManager::scheduleImageFileReplacedNotification()
{
    // A burst of reconnections (from any thread) gives one notification, 0.1 s after the
    // last one, from a timer of the main thread.
    const std::weak_ptr<ImageManager> weakSelf = std::static_pointer_cast<ImageManager>(shared_from_this());
    auto restart = [weakSelf] {
        const std::shared_ptr<ImageManager> self = weakSelf.lock();
        if (!self)
            return;
        if (!self->_replacedTimer) {
            self->_replacedTimer = new QTimer();
            self->_replacedTimer->setSingleShot(true);
            QObject::connect(self->_replacedTimer, &QTimer::timeout, [weakSelf] {
                if (const std::shared_ptr<ImageManager> store = weakSelf.lock())
                    store->postImageFileReplacedNotification();
            });
        }
        // Starting a running timer begins its 100 ms again: reconnections at 0 and 60 ms give one
        // notification, at 160 ms. The timer is made on first use and only on the main thread, so
        // it needs no lock.
        self->_replacedTimer->start(100);
    };
    if (platform::isMainThread())
        restart();
    else
        platform::performOnMainThread(restart, false);
}

void ImageManager::postImageFileReplacedNotification()
{
    // The notification is posted in the document's name, so there is none once the document is
    // gone.
    if (const std::shared_ptr<Dodud> comic = dodud())
        ZVNotificationCenter::defaultCenter().postNotificationName(HVImageFileReplacedNotification, comic, true);
}

std::vector<std::shared_ptr<ImageHandle>> ImageManager::handlesOfImagesUsedByElements(
    const std::vector<std::shared_ptr<Element>>& elements) const
{
    std::vector<std::shared_ptr<ImageHandle>> handles;
    for (const auto& element : elements) {
        if (!element)
            continue;
        // Handles are compared by isEqual and not by address, so two elements with the same
        // picture add it once. The order is that of first use.
        for (const auto& handle : element->imageHandles())
            if (handle && std::none_of(handles.begin(), handles.end(), [&](const auto& h) { return h->isEqual(*handle); }))
                handles.push_back(handle);
    }
    return handles;
}

ValueMap ImageManager::imageDirectory() const
{
    return imageDirectoryForHandles(_imageHandles());
}

ValueMap ImageManager::imageDirectoryForHandles(const std::optional<std::vector<std::shared_ptr<ImageHandle>>>& handles) const
{
    ValueMap directory{{ZVDodudModel::WorkingImageDirKey, Value(workingImageDir())}};
    if (const QString packaged = packagedImageDir(); !packaged.isEmpty())
        directory.insert(ZVDodudModel::PackageImageDirKey, Value(packaged));
    ValueMap images;
    // No list at all means every picture, read straight from the table. An empty list is
    // different: it gives a directory without pictures.
    if (!handles) {
        const std::lock_guard guard(_lock);
        for (auto it = _images.cbegin(); it != _images.cend(); ++it)
            images.insert(it.key(), Value(it.value()));
    } else {
        // A handle whose record cannot be found (logged by the lookup) adds nothing.
        for (const auto& handle : *handles)
            if (handle)
                if (std::shared_ptr<ImageFile> file = imageFileForID(handle->imageID()))
                    images.insert(handle->imageID(), Value(file));
    }
    directory.insert(ZVDodudModel::ImagesKey, Value(images));
    return directory;
}

// ---- Document life

bool ImageManager::preservePackagedImages(platform::Error* error, QStringList* unreadable)
{
    const QString packaged = packagedImageDir();
    const QString working = workingImageDir();
    // When both folders are the same the files are already in place, and copying would put each
    // one onto itself.
    if (packaged == working)
        return true;
    if (working.isEmpty() || !QDir().mkpath(working)) {
        // Only this document cannot be opened; the others stay open.
        ZV_ERROR(QStringLiteral("unable to create directory at path: %1 error: %2").arg(working, QString::fromLocal8Bit(strerror(errno))));
        platform::setError(error, fileError(ZVFileIOErrorCreateFolder, working));
        return false;
    }
    for (const auto& file : _imageFiles()) {
        if (!file->inPackage())
            continue;
        ZV_INFO(QStringLiteral("preserving imageFile: %1").arg(file->description()));
        QString reason;
        // The name comes from the document's data, so it is checked before any path is built from
        // it. A picture that cannot be copied does not stop the opening: the loop goes on, and the
        // result is still true.
        if (!ZVDodudModel::isSafeImageFileName(file->name())
            || !copyItemReplacing(joined(packaged, file->name()), workingFile(*file), &reason)) {
            ZV_ERROR(QStringLiteral("Unable to preserve packaged imageFile: %1 error: %2").arg(file->description(), reason));
            struct stat st;
            if (unreadable && ZVDodudModel::isSafeImageFileName(file->name())
                && ::lstat(QFile::encodeName(joined(packaged, file->name())).constData(), &st) == 0)
                unreadable->append(file->name());
        }
    }
    return true;
}

void ImageManager::markAllPackagedImagesAsInPackage()
{
    const QString packaged = packagedImageDir();
    for (const auto& file : _imageFiles()) {
        if (file->inPackage())
            continue;
        // The file's presence in the package decides, not the flag in the record. A record without
        // a match stays external and keeps its path.
        if (QFileInfo::exists(joined(packaged, file->name()))) {
            file->setInPackage(true);
            file->setPath(workingFile(*file));
        } else {
            ZV_WARN(QStringLiteral("imageFile: '%1' should be in package but is not. Will use image at: '%2'")
                        .arg(file->name(), file->originalPath()));
        }
    }
    // Records have just changed to package ones, so the set of taken names is derived again from
    // the whole table.
    _rebuildPackagedFilenames();
}

void ImageManager::trackLegacyPackagedImages()
{
    const QString working = workingImageDir();
    if (working.isEmpty())
        return;
    // The files here have no records to go with them, so each entry found gets one under a new ID,
    // named by its path within the folder. preservePackagedImages copies by record, so it does not
    // bring such files here.
    QDirIterator it(working, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(working).relativeFilePath(path);
        std::shared_ptr<ImageFile> file = ImageFile::initWithName(name);
        file->setPath(path);
        addPackagedFilename(name);
        _enter(ZVAdditions::stringWithUUID(), file);
        ZV_INFO(QStringLiteral("tracking legacy image: %1").arg(name));
    }
}

void ImageManager::markAllImagesAsIgnoringRotation()
{
    for (const auto& file : _imageFiles())
        file->setIgnoreImageOrientation(true);
}

bool ImageManager::discardUnusedImagesAndDelete(bool deleteFiles, const std::vector<std::shared_ptr<Element>>& preserving)
{
    bool forgotten = false;
    // The loop runs over a copy of the handles, because entries are removed from the table on the
    // way.
    for (const auto& handle : _imageHandles()) {
        if (handle->isUsed())
            continue;
        // A picture no element of the document uses may still be needed by the elements passed in,
        // such as those on the pasteboard. It then keeps both its record and its file.
        if (std::any_of(preserving.begin(), preserving.end(), [&](const auto& e) { return e && e->isUsingImage(*handle); })) {
            ZV_INFO(QStringLiteral("preserving image handle %1 because of pasteboard").arg(handle->description()));
            continue;
        }
        const QString imageID = handle->imageID();
        const std::shared_ptr<ImageFile> file = imageFileForIDIfStored(imageID);
        if (deleteFiles) {
            // Only a record of the package owns a file in the working folder; a file of an
            // external record's name there may be another picture's.
            if (file && file->inPackage()) {
                const QString path = workingFile(*file);
                // The entry itself goes (a link as a link), but only where the folders on
                // its way stay in the working folder: a name through a link to a folder
                // elsewhere ("linked/picture.jpg") would remove a file outside it.
                const QString parent = QFileInfo(path).path();
                const QString working = workingImageDir();
                // The parent folder is compared and not the file, since resolving the file would
                // follow a link that is itself the entry to remove. The working folder itself is
                // allowed, as pathInside says no for it.
                if (resolvedPath(parent) != resolvedPath(working) && !pathInside(parent, working)) {
                    ZV_WARN(QStringLiteral("not removing unused image at %1: it lies outside the working folder").arg(path));
                } else {
                    ZV_INFO(QStringLiteral("removing unused image at %1").arg(path));
                    if (!removeItem(path))
                        ZV_ERROR(QStringLiteral("unable to remove unused image file at %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
                }
            }
        } else {
            ZV_INFO(QStringLiteral("forgetting unused image %1").arg(handle->description()));
        }
        // The record goes even when its file could not be removed. Its name is freed only after
        // the removal, so it is not given to a new picture while the old file is being deleted.
        const std::lock_guard guard(_lock);
        _handles.remove(imageID);
        _images.remove(imageID);
        // The name is free again for the next picture.
        if (file && file->inPackage())
            _packagedFilenames.remove(packagedKey(file->name()));
        forgotten = true;
    }
    return forgotten;
}

bool ImageManager::copyImagesToPath(const QString& packagePath, platform::Error* error, const QString& previousPackagePath)
{
    const QString folder = packagePath + QStringLiteral("/Images");
    const QString previousFolder = previousPackagePath.isEmpty() ? QString() : previousPackagePath + QStringLiteral("/Images");
    if (!QDir().mkpath(folder)) {
        ZV_ERROR(QStringLiteral("can't create Images folder: %1 error: %2").arg(folder, QString::fromLocal8Bit(strerror(errno))));
        platform::setError(error, fileError(ZVFileIOErrorCreateFolder, folder));
        // Without the folder nothing can be saved, so this ends the save, as does a failed copy
        // further down. A picture whose file is merely missing does not.
        return false;
    }
    QSet<QString> written;   // names in the folder that belong to a picture
    for (const auto& file : _imageFiles()) {
        if (!file->inPackage()) {
            const QString path = file->path();
            if (path.isEmpty() || !ZVAdditions::isTemporaryPath(path))
                continue;   // stays external
            // A temporary file is taken into the document first, under a name of its own
            // (its plain name may be another picture's in the package).
            if (!consolidateImageFile(file)) {
                ZV_ERROR(QStringLiteral("unable to copy file at path: %1 to path: %2 error: %3")
                             .arg(path, folder, QStringLiteral("it could not be taken into the document")));
                platform::setError(error, fileError(ZVFileIOErrorCopyFile, joined(folder, file->name())));
                return false;
            }
        }
        const QString name = file->name();
        // The cleaning at the end looks only at the top level of the folder, so the first
        // component is noted: "layers/1.png" protects "layers". It is noted before the copy, so a
        // picture whose working file is missing keeps what the package already holds.
        written.insert(name.section(u'/', 0, 0));
        const QString source = workingFile(*file);
        const QString destination = joined(folder, name);
        if (!QFileInfo::exists(source)) {
            // A picture that did not reach the working folder when the package opened
            // stays as the last good package holds it.
            const QString previous = joined(previousFolder, name);
            struct stat st;
            if (!previous.isEmpty() && ::lstat(QFile::encodeName(previous).constData(), &st) == 0 && S_ISREG(st.st_mode)
                && !QFileInfo::exists(destination)) {
                QDir().mkpath(QFileInfo(destination).absolutePath());
                QString reason;
                // A link is tried first as it costs nothing; where it cannot be made, for example
                // across file systems, the file is copied.
                if (::link(QFile::encodeName(previous).constData(), QFile::encodeName(destination).constData()) == 0
                    || copyFileReplacing(previous, destination, &reason))
                    continue;
            }
            ZV_WARN(QStringLiteral("unable to copy missing item at path: %1").arg(source));
            continue;
        }
        if (sameItem(source, destination))
            continue;   // written by an earlier save
        // The order goes from cheap to dear: nothing to do, then a link to the previous package's
        // file, then a full copy. Without a previous package the path is empty and the link is
        // refused at once.
        if (linkUnchangedFile(joined(previousFolder, name), source, destination))
            continue;   // the same file as in the last good package
        // An existing file of that name is another picture's (a name freed and taken
        // again): it is replaced.
        QString reason;
        if (!copyItemReplacing(source, destination, &reason)) {
            ZV_ERROR(QStringLiteral("unable to copy item at path: %1 to path: %2 error: %3").arg(source, destination, reason));
            platform::setError(error, fileError(ZVFileIOErrorCopyFile, destination, reason));
            return false;
        }
    }
    // Pictures the document no longer has leave the package.
    if (resolvedPath(folder) != resolvedPath(workingImageDir())) {
        // Hidden entries and those Qt counts as system files, such as links that lead nowhere, are
        // listed as well, so they do not stay behind in the package.
        for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (written.contains(entry))
                continue;
            ZV_INFO(QStringLiteral("removing unused packaged image %1").arg(entry));
            removeItem(joined(folder, entry));
        }
    }
    return true;
}

bool ImageManager::canConsolidateAllExternalImages() const
{
    for (const auto& file : _imageFiles()) {
        if (file->inPackage())
            continue;
        const QString original = file->originalPath();
        // Nothing is copied here, and the first external picture without a file at its original
        // path settles the answer.
        if (original.isEmpty() || !QFileInfo::exists(original)) {
            ZV_WARN(QStringLiteral("Missing image: %1").arg(original.isEmpty() ? file->path() : original));
            return false;
        }
    }
    return true;
}

bool ImageManager::consolidateExternalImages()
{
    bool all = true;
    for (const auto& file : _imageFiles())
        all = consolidateImageFile(file) && all;
    return all;
}

bool ImageManager::consolidateImageFile(const std::shared_ptr<ImageFile>& file)
{
    // A package record already has its file in the working folder, so calling this twice does no
    // harm.
    if (file->inPackage())
        return true;
    const QString path = file->path();
    QString reason = QStringLiteral("the picture has no file");
    // A record without a name takes the file's. Either way the name is made unique, since "a.png"
    // from another folder may meet an "a.png" that is already here.
    const QString name = _uniquifyName(file->name().isEmpty() ? QFileInfo(path).fileName() : file->name());
    const QString destination = joined(workingImageDir(), name);
    if (path.isEmpty() || destination.isEmpty() || !copyItemReplacing(path, destination, &reason)) {
        ZV_WARN(QStringLiteral("failed to copy path: %1 err: %2").arg(path, reason));
        return false;
    }
    // The record changes only after the copy has succeeded, so a failure leaves it external and
    // usable. The name is set before the flag, because a reader that sees inPackage() builds the
    // path from the name.
    file->setName(name);
    addPackagedFilename(name);
    file->setInPackage(true);
    return true;
}

std::vector<std::shared_ptr<ImageFile>> ImageManager::missingExternalImages() const
{
    std::vector<std::shared_ptr<ImageFile>> missing;
    for (const auto& file : _imageFiles()) {
        if (file->inPackage())
            continue;
        const auto exists = [](const QString& p) { return !p.isEmpty() && QFileInfo::exists(p); };
        // A picture is missing only when neither its current nor its original path leads to a
        // file; with either one, loading still has a place to try.
        if (!exists(file->path()) && !exists(file->originalPath()))
            missing.push_back(file);
    }
    return missing;
}

std::shared_ptr<ImageFile> ImageManager::duplicateImageFile(const std::shared_ptr<ImageFile>& file, platform::Error* error)
{
    const QString source = file->inPackage() ? workingFile(*file) : file->path();
    const QFileInfo info(source);
    QString base, extension;
    splitName(info.fileName(), &base, &extension);
    // The copy is made beside its source, so a package picture's copy lands in the working folder
    // and an external one's stays outside it.
    const QString copy = ZVAdditions::uniqueFileInDirectory(info.absolutePath(), base, extension);
    QString reason = QStringLiteral("no free name for the copy");
    if (copy.isEmpty() || !copyItemReplacing(source, copy, &reason)) {
        if (!copy.isEmpty())
            QFile::remove(copy);
        platform::setError(error, fileError(ZVFileIOErrorCopyFile, copy.isEmpty() ? source : copy, reason));
        return nullptr;
    }
    // The record is returned without an ID: it is not entered in the table here. It takes over
    // whether the picture belongs to the package and whether its stored rotation is ignored, so
    // the copy is shown like its source.
    std::shared_ptr<ImageFile> duplicate = ImageFile::initWithPath(copy);
    duplicate->setInPackage(file->inPackage());
    duplicate->setIgnoreImageOrientation(file->ignoreImageOrientation());
    return duplicate;
}
