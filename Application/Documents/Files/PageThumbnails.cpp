/*
 * Renders, stores, copies and reads back page pictures, tying each picture to its page by
 * position: page index 0 is number 1 on disk. When reading, copyThumbnails fills a working folder,
 * readPageThumbnails attaches the files found there and lists the pages to redo, and
 * repairPageThumbnails can then fill in pages without a valid picture. When saving, the JPEG and
 * the Quick Look image both come from updateThumbnailForSavingPage. The saving methods borrow the
 * caller's imager, whose rectangle and modes are shared state, so their changes are bracketed
 * around the rendering.
 */
#include <Application/Documents/Files/PageThumbnails.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Additions/NSFileManager+ZVAdditions.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ToonfoldDocuments {

namespace {

const QString JPEGExtension = QStringLiteral("jpg");
const QString TIFFExtension = QStringLiteral("tiff");

QString numbered(const char* prefix, qint64 number, const QString& extension)
{
    // Three is a minimum width, not a limit: 7 becomes "007" and 1234 stays "1234", so pageName(7,
    // "jpg") gives "Page-007.jpg".
    QString name = QLatin1StringView(prefix) + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    if (!extension.isEmpty())
        name += u'.' + extension;
    return name;
}

// Puts the thumbnailer's icon rectangle back however the call ends.
class IconRectScope {
public:
    // The rectangle is saved here, so the scope has to be created before the first setIconRect of
    // a call. It keeps a reference, so the imager must outlive it.
    explicit IconRectScope(HVPageImager& imager) : m_imager(imager), m_saved(imager.iconRect()) {}
    ~IconRectScope() { m_imager.setIconRect(m_saved); }
    IconRectScope(const IconRectScope&) = delete;
    IconRectScope& operator=(const IconRectScope&) = delete;

private:
    HVPageImager& m_imager;
    platform::Rect m_saved;
};

QString systemErrorText(int number)
{
    // The text is copied into the QString at once, because strerror may reuse its buffer on a
    // later call.
    return QString::fromLocal8Bit(std::strerror(number));
}

// Copies the open file into the working storage; the reason on failure. The working
// storage need not outlive a crash, so the copy is not synced.
bool copyOpenFile(int fd, const QString& destination, QString* reason)
{
    // Taking a descriptor rather than a path means the bytes copied come from the very file the
    // caller has checked, even if its name now leads elsewhere.
    return ZVAdditions::copyFileUnsynced(fd, destination, reason);
}

}  // namespace

QString PageThumbnails::pageName(qint64 number, const QString& extension)
{
    return numbered("Page-", number, extension);
}

QString PageThumbnails::templatePageName(qint64 number, const QString& extension)
{
    return numbered("TemplatePage-", number, extension);
}

QString PageThumbnails::maskName(qint64 number, bool doubleSize)
{
    return numbered("Page-", number, QString()) + (doubleSize ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
}

std::shared_ptr<ZVImage> PageThumbnails::updateThumbnailForSavingPage(HVPageImager& thumbnailer, const std::shared_ptr<Page>& page,
                                                                      bool forQuickLook)
{
    // High resolution is on for this one rendering and is off afterwards, whatever it was before
    // the call.
    thumbnailer.setHighRes(true);
    std::shared_ptr<ZVImage> picture = thumbnailer.iconForPage(page);
    thumbnailer.setHighRes(false);
    // A failed rendering leaves the page's earlier thumbnail in place. A null page still gets its
    // picture returned, but there is nothing to store it in.
    if (!forQuickLook && picture && page)
        page->setThumbnail(picture);
    return picture;
}

QByteArray PageThumbnails::quickLookPNG(HVPageImager& thumbnailer, const std::shared_ptr<Page>& page)
{
    // Declared before the rectangle is changed, so the old one comes back on return, also when no
    // picture is made.
    IconRectScope scope(thumbnailer);
    platform::Rect frame = page ? page->frame() : platform::Rect();
    if (!page && thumbnailer.dodud())
        frame = thumbnailer.dodud()->pageRect();
    // Written as a negation so that a NaN side is caught along with zero and negative ones; the
    // imager's own frame then stands in.
    if (!(frame.size.width > 0 && frame.size.height > 0))
        frame = thumbnailer.frame();
    // Only the fitted size is used and the origin is reset to zero. A 1024 x 2048 page, for
    // example, is rendered at 256 x 512.
    const platform::Rect fitted = ZVFitRectInRect(frame, platform::Rect(0, 0, QuickLookSide, QuickLookSide), false);
    thumbnailer.setIconRect(platform::Rect(platform::Point(0, 0), fitted.size));
    const std::shared_ptr<ZVImage> picture = updateThumbnailForSavingPage(thumbnailer, page, true);
    return picture ? picture->PNGRepresentation() : QByteArray();
}

QByteArray PageThumbnails::thumbnailJPEGForSaving(HVPageImager& thumbnailer, const std::shared_ptr<Page>& page, bool isDirty)
{
    // The page must not be null here, unlike in quickLookPNG. If rendering a dirty page fails, its
    // previous thumbnail, if it has one, is what gets encoded below.
    if (isDirty)
        updateThumbnailForSavingPage(thumbnailer, page, false);
    std::shared_ptr<ZVImage> picture = page->thumbnail();
    if (!picture) {
        ZV_DEBUG(QStringLiteral("generating missing page thumbnail: %1").arg(page->description()));
        picture = updateThumbnailForSavingPage(thumbnailer, page, false);
    }
    return picture ? picture->JPEGRepresentation() : QByteArray();
}

void PageThumbnails::writePageMasks(HVPageImager& thumbnailer, const Dodud& dodud, const QString& packagePath)
{
    const QString folder = QDir(packagePath).filePath(MasksFolderName);
    QDir().mkpath(folder);
    IconRectScope scope(thumbnailer);
    // Both sizes derive from the comic's page rectangle, not from each page's own frame: 600 x 900
    // gives masks of 600 x 900 and 1200 x 1800.
    const platform::Size size = dodud.pageRect().size;
    const platform::Rect once(platform::Point(0, 0), size);
    const platform::Rect twice(platform::Point(0, 0), platform::Size(2 * size.width, 2 * size.height));
    // The mode stays on for the whole loop and is turned off after it; left on, later thumbnails
    // from the same imager would be rendered in mask mode too.
    thumbnailer.setShouldEmitPanelpop2Mask(true);
    qint64 number = 1;
    for (const auto& page : dodud.pages()) {
        thumbnailer.setIconRect(once);
        if (const auto picture = thumbnailer.iconForPage(page))
            picture->writeToFile(QDir(folder).filePath(maskName(number, false)));
        thumbnailer.setIconRect(twice);
        if (const auto picture = thumbnailer.iconForPage(page))
            picture->writeToFile(QDir(folder).filePath(maskName(number, true)));
        // Counts pages, not files written, so a page whose rendering fails leaves a gap and the
        // later masks keep the numbers of their pages.
        ++number;
    }
    thumbnailer.setShouldEmitPanelpop2Mask(false);
}

bool PageThumbnails::isSingleComponentName(const QString& name)
{
    // A NUL is refused because C file calls stop at it: a name of "a", NUL, "b" would reach the
    // file "a".
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

bool PageThumbnails::copyThumbnails(const QString& packageThumbnails, const QString& workingThumbnails, platform::Error* error)
{
    // Made before the package is looked at, so the working folder is there to be filled even when
    // the package has no thumbnails.
    QDir().mkpath(workingThumbnails);
    // The folder itself must be a folder of the package, not a link leading elsewhere.
    const int dirFD = ::open(QFile::encodeName(packageThumbnails).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFD < 0) {
        // A missing folder is an ordinary case and passes silently. Other failures, such as a link
        // in its place, are logged, but still count as success with nothing copied.
        if (errno != ENOENT)
            ZV_WARN(QStringLiteral("not reading thumbnails at %1: %2").arg(packageThumbnails, systemErrorText(errno)));
        return true;
    }
    // On success the stream owns the descriptor and closedir closes it, so it is closed by hand
    // only when this call fails. It stays usable for the lookups relative to the folder below.
    DIR* dir = ::fdopendir(dirFD);
    if (!dir) {
        ::close(dirFD);
        return true;
    }
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == u"." || name == u"..")
            continue;
        const QString source = QDir(packageThumbnails).filePath(name);
        struct stat st;
        // Looking before opening keeps FIFOs and devices from being opened in the normal case.
        // AT_SYMLINK_NOFOLLOW describes the link itself, so a link fails the S_ISREG test even
        // when its target is a plain file.
        if (!isSingleComponentName(name) || ::fstatat(dirFD, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
            ZV_WARN(QStringLiteral("skipping thumbnail that is no plain file: %1").arg(source));
            continue;
        }
        // Opened without following a link and without waiting for a writer, then checked
        // again: the entry may have changed since it was looked at.
        const int fd = ::openat(dirFD, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // The order matters: fstat runs only on a valid descriptor, and it overwrites the earlier
        // result with the facts of the file actually opened.
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            ZV_WARN(QStringLiteral("skipping thumbnail that is no plain file: %1").arg(source));
            continue;
        }
        const QString destination = QDir(workingThumbnails).filePath(name);
        QString reason;
        const bool copied = copyOpenFile(fd, destination, &reason);
        ::close(fd);
        // The first failed copy ends the loop, whereas an unsuitable entry is merely skipped.
        // Files copied before the failure stay in the working folder.
        if (!copied) {
            ZV_ERROR(QStringLiteral("unable to copy %1 to %2: %3").arg(source, destination, reason));
            platform::setError(error, ZVFileIOError::fileIOError(ZVFileIOErrorCopyFile, destination, reason));
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

std::shared_ptr<ZVImage> PageThumbnails::readThumbnailFromPath(const QString& path, qint64* size)
{
    struct stat st;
    // lstat does not follow a link in the last component, so a link gives null just as a missing
    // file does. In both cases `size` is left untouched, which is why callers set it to 0 first.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (size)
        *size = qint64(st.st_size);
    return ZVImage::initByReferencingFile(path);
}

QList<qint64> PageThumbnails::readPageThumbnails(const Dodud& dodud, const QString& thumbnailsFolder, bool isTemplate,
                                                 std::vector<HeldThumbnail>* held)
{
    const QDir folder(thumbnailsFolder);
    // The base name comes without an extension, so one lookup serves both formats; the tiff is
    // tried only when the jpg yields no picture.
    const auto find = [&folder](const QString& base, qint64* size) {
        std::shared_ptr<ZVImage> found = readThumbnailFromPath(folder.filePath(base + u'.' + JPEGExtension), size);
        if (!found)
            found = readThumbnailFromPath(folder.filePath(base + u'.' + TIFFExtension), size);
        return found;
    };
    QList<qint64> dirty;
    qint64 index = 0;
    for (const auto& page : dodud.pages()) {
        qint64 size = 0;
        // The list holds indexes from 0 while names count from 1: if "Page-003" is missing, 2 is
        // appended to it.
        const std::shared_ptr<ZVImage> found = find(pageName(index + 1), &size);
        if (!found) {
            ZV_WARN(QStringLiteral("no thumbnail found for: %1").arg(page->description()));
            dirty.append(index);
        } else if (size == 0) {
            dirty.append(index);
        } else {
            page->setThumbnail(found);
        }
        ++index;
    }
    index = 0;
    for (const auto& page : dodud.templatePages()) {
        qint64 size = 0;
        // The number is advanced inside the call so that the `continue` below cannot skip it.
        // Template pages without a usable file keep what they have and are not reported in the
        // result.
        std::shared_ptr<ZVImage> found = find(templatePageName(++index), &size);
        if (!found || size == 0)
            continue;
        if (isTemplate) {
            // Encoding and decoding again gives a picture backed by memory instead of the
            // template's file. The page and `held` share that same picture object, so the bytes
            // can be matched to it by pointer. If either step fails, the page's thumbnail is not
            // changed.
            const QByteArray data = found->JPEGRepresentation();
            found = data.isEmpty() ? nullptr : ZVImage::initWithData(data);
            if (found && held)
                held->push_back({found, data});
        }
        if (found)
            page->setThumbnail(found);
    }
    return dirty;
}

void PageThumbnails::repairPageThumbnails(const std::shared_ptr<Dodud>& dodud, const QString& thumbnailsFolder)
{
    if (!dodud)
        return;
    // A private imager with the page rectangle as its frame, so no caller's rectangle or mode
    // needs restoring.
    HVPageImager imager(dodud->pageRect(), dodud);
    const QDir folder(thumbnailsFolder);
    const auto repair = [&](const std::shared_ptr<Page>& page, const QString& name) {
        std::shared_ptr<ZVImage> picture = imager.iconForPage(page);
        if (picture && !thumbnailsFolder.isEmpty()) {
            const QString file = folder.filePath(name);
            const QByteArray jpeg = picture->JPEGRepresentation();
            if (!jpeg.isEmpty() && ZVAdditions::writeFileUnsynced(file, jpeg)) {
                // The file's content has just changed, so what is cached under its URL is dropped
                // before the new reference is made; otherwise the old picture could be shown.
                ZVImageRep::uncacheImageWithKey(QUrl::fromLocalFile(file));
                picture = ZVImage::initByReferencingFile(file);
            } else {
                ZV_WARN(QStringLiteral("unable to write the repaired thumbnail %1").arg(file));
            }
        }
        // Runs in every case: with the file reference, with the rendered picture when no file was
        // written, or with null when rendering failed.
        page->setThumbnail(picture);
    };
    qint64 number = 0;
    for (const auto& page : dodud->pages()) {
        // Advanced before the validity test, so skipped pages still count: if only the third page
        // is broken, "Page-003.jpg" is written. Being a jpg, it is found ahead of a tiff of the
        // same number.
        ++number;
        if (page->thumbnail() && page->thumbnail()->isValid())
            continue;
        ZV_WARN(QStringLiteral("repairing thumbnail for page: %1").arg(page->description()));
        repair(page, pageName(number, JPEGExtension));
    }
    number = 0;
    for (const auto& page : dodud->templatePages()) {
        ++number;
        if (page->thumbnail() && page->thumbnail()->isValid())
            continue;
        ZV_WARN(QStringLiteral("repairing thumbnail for template page: %1").arg(page->description()));
        repair(page, templatePageName(number, JPEGExtension));
    }
}

}  // namespace ToonfoldDocuments
