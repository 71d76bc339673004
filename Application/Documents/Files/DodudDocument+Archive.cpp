// The single-file archive: a package packed by ZVTarchive. Opening unpacks it into the
// document's working storage and reads that as a package; saving writes a package into
// a private folder of the cache and packs it into the file the safe save made. The
// archive's icon goes into the desktop's thumbnail cache once the file is in place.

#include <Application/Documents/DodudDocument.h>

#include <Application/Documents/Files/ThumbnailCacheEntry.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Files/TFFileIOError.h>
#include <Application/Documents/Files/DodudDocumentTypes.h>
#include <Application/Documents/Storage/ApplicationStorage.h>
#include <Application/Documents/Window/DodudWindowController.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVFoundation/Archive/ZVTarchive.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Graphics/BitmapContext.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <sys/stat.h>

namespace {

using namespace ToonfoldDocuments;

constexpr int kArchiveIconSide = 512;

DodudDocument::QuestionPresenter& questionPresenter()
{
    static DodudDocument::QuestionPresenter presenter;
    return presenter;
}

DodudDocument::SoundPlayer& soundPlayer()
{
    static DodudDocument::SoundPlayer player;
    return player;
}

QString localized(const QString& text)
{
    return platform::Bundle::mainBundle().localizedString(text);
}

// Removes a folder on every way out of a save.
class RemoveFolderOnExit {
public:
    explicit RemoveFolderOnExit(QString path) : m_path(std::move(path)) {}
    ~RemoveFolderOnExit()
    {
        if (!m_path.isEmpty() && !QDir(m_path).removeRecursively())
            ZV_WARN(QStringLiteral("couldn't remove temp storage: %1").arg(m_path));
    }
    RemoveFolderOnExit(const RemoveFolderOnExit&) = delete;
    RemoveFolderOnExit& operator=(const RemoveFolderOnExit&) = delete;

private:
    QString m_path;
};

// A folder of the cache that only this user may enter; made when missing.
bool makePrivateFolder(const QString& path)
{
    errno = 0;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The archive's name without its extension. A save writes into the safe replacement's
// sibling (".<name>.<random>.new"): the folder is named after the file it becomes.
QString archiveBaseName(const QString& path)
{
    static const QRegularExpression sibling(QStringLiteral("^\\.(.+)\\.[0-9a-f]{16}\\.new$"));
    QString name = QFileInfo(path).fileName();
    if (const QRegularExpressionMatch match = sibling.match(name); match.hasMatch())
        name = match.captured(1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString mimeTypeOf(const QString& identifier)
{
    for (const platform::DocumentType& type : DodudDocumentTypes::declarations()) {
        if (type.identifier == identifier)
            return type.mimeType;
    }
    return QString();
}

QImage loadPicture(const QString& path)
{
    QImage image;
    if (!path.isEmpty())
        image.load(path);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// --- Questions and sounds

int DodudDocument::askQuestion(const DocumentQuestion& question) const
{
    const QuestionPresenter& presenter = questionPresenter();
    const int answer = presenter ? presenter(question, *this) : question.defaultButton;
    return answer >= 0 && answer < question.buttons.size() ? answer : question.defaultButton;
}

void DodudDocument::setQuestionPresenter(QuestionPresenter presenter)
{
    questionPresenter() = std::move(presenter);
}

void DodudDocument::playSound(const QString& name) const
{
    if (const SoundPlayer& player = soundPlayer())
        player(name);
}

void DodudDocument::setSoundPlayer(SoundPlayer player)
{
    soundPlayer() = std::move(player);
}

// --- Opening

QString DodudDocument::unarchiveIntoWorkingStorage(const QString& path, platform::Error* error)
{
    const QString storage = workingStorage(error);
    if (storage.isNull())
        return QString();
    ZV_INFO(QStringLiteral("unarchiving comic to path: %1 ...").arg(storage));
    if (!ZVTarchive::unarchivePath(path, storage, this, error)) {
        ZV_ERROR(QStringLiteral("unable to unarchive file: %1").arg(path));
        return QString();
    }
    return storage;
}

bool DodudDocument::unarchiveShouldContinueWithUnexpectedlyShortFileFromPath(ZVTarchive*, const QString&)
{
    DocumentQuestion question;
    question.title = localized(QStringLiteral("Your file was unexpectedly short."));
    question.message = localized(QStringLiteral("Toonfold will attempt to display as much content from the file as possible"));
    question.buttons = {localized(QStringLiteral("OK")), localized(QStringLiteral("Cancel"))};
    question.defaultButton = 0;
    return askQuestion(question) == 0;
}

bool DodudDocument::_readArchiveFromPath(const QString& path, platform::Error* error)
{
    ZV_INFO(QStringLiteral("opening comic archive at path: %1 ...").arg(path));
    const QString storage = unarchiveIntoWorkingStorage(path, error);
    if (storage.isNull())
        return false;
    // Whatever the archive's own type, what it holds is a current package.
    return _readPackageFromPath(storage, TFDocumentUTIType, error);
}

// --- Saving

QString DodudDocument::_temporaryArchivePathForFile(const QString& name, platform::Error* error)
{
    const QString cache = ApplicationStorage::shared()->tempFolder(error);
    if (cache.isNull())
        return QString();
    const QString root = QDir(cache).filePath(QStringLiteral("Archiving"));
    if (!makePrivateFolder(root)) {
        platform::setError(error, TFFileIOError::fileIOError(ZVFileIOErrorCreateFolder, root));
        ZV_ERROR(QStringLiteral("unable to create temp path: %1").arg(root));
        return QString();
    }
    // Ours: a crash in the middle of a save leaves it to the next start's clean-up.
    ApplicationStorage::shared()->noteEntryMade(root);
    // A fresh name nobody else can have taken or planted a link at: mkdtemp makes the
    // folder itself, mode 0700.
    QString stem = name;
    stem.replace(u'/', u':');
    QByteArray pattern = QFile::encodeName(QDir(root).filePath(stem + QStringLiteral("-XXXXXX")));
    errno = 0;
    if (!::mkdtemp(pattern.data())) {
        platform::setError(error, TFFileIOError::fileIOError(ZVFileIOErrorCreateFolder, QFile::decodeName(pattern)));
        ZV_ERROR(QStringLiteral("unable to create temp path: %1").arg(QFile::decodeName(pattern)));
        return QString();
    }
    return QFile::decodeName(pattern);
}

bool DodudDocument::_saveArchiveToPath(const QString& path, platform::Error* error)
{
    ZV_INFO(QStringLiteral("Saving archive to path: %1 ...").arg(path));
    m_pendingArchiveIcon = QImage();
    m_saveProgressMaximum = 0;
    const QString temporary = _temporaryArchivePathForFile(archiveBaseName(path), error);
    if (temporary.isNull())
        return false;
    ZV_INFO(QStringLiteral("Creating temp storage at path: %1 ...").arg(temporary));
    RemoveFolderOnExit cleanup(temporary);

    if (!_savePackageToPath(temporary, TFDocumentUTIType, error))
        return false;
    ZV_INFO(QStringLiteral("Archiving package..."));
    const bool ok = archiveFolder(temporary, path, TFArchiveUTIType, error);
    // The icon is drawn now, from the package; it reaches the thumbnail cache once the
    // file is in its place.
    if (ok && m_dodud) {
        QFile quickLook(QDir(temporary).filePath(QStringLiteral("QuickLook/Thumbnail.png")));
        const QByteArray source = quickLook.open(QIODevice::ReadOnly) ? quickLook.readAll() : QByteArray();
        if (source.isEmpty() || source != m_archiveIconSource) {
            m_archiveIcon = _iconForArchiveUsingPath(temporary);
            m_archiveIconSource = m_archiveIcon.isNull() ? QByteArray() : source;
        }
        m_pendingArchiveIcon = m_archiveIcon;
    }
    ZV_INFO(QStringLiteral("Cleaning up temp storage..."));
    return ok;
}

bool DodudDocument::archiveFolder(const QString& folder, const QString& toFile, const QString&, platform::Error* error)
{
    platform::Error archiveError;
    const bool ok = ZVTarchive::archivePath(folder, toFile, this, &DodudDocument::archiveProgressForArchive, &archiveError);
    if (ok) {
        playSound(QStringLiteral("savedsound3"));
    } else {
        ZV_ERROR(QStringLiteral("archive of folder: %1 to file: %2 failed (error=%3)")
                     .arg(folder, toFile,
                          archiveError.domain().isEmpty() ? QStringLiteral("<no info>") : archiveError.localizedFailureReason()));
        if (!archiveError.domain().isEmpty())
            platform::setError(error, archiveError);
    }
    return ok;
}

void DodudDocument::archiveProgressForArchive(ZVTarchive*, double fraction)
{
    const SaveProgress progress = m_windowController ? m_windowController->saveProgress() : SaveProgress();
    if (fraction >= 1.0) {
        if (progress.finalizeSave)
            progress.finalizeSave();
        return;
    }
    const double half = std::trunc(m_saveProgressMaximum * 0.5);
    if (progress.setValue)
        progress.setValue(std::round(fraction * half + half));
}

QImage DodudDocument::_iconForArchiveUsingPath(const QString& packagePath)
{
    QImage thumbnail = loadPicture(QDir(packagePath).filePath(QStringLiteral("QuickLook/Thumbnail.png")));
    if (thumbnail.isNull())
        return QImage();
    const double w = thumbnail.width();
    const double h = thumbnail.height();
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    const QImage corner = loadPicture(bundle.pathForResource(QStringLiteral("corner.png")));
    const QImage mask = loadPicture(bundle.pathForResource(QStringLiteral("corner-mask.png")));

    // The folded corner: the mask cuts the page's corner away, the corner picture lays
    // the fold over it, 3 points past the top and right edges.
    if (!corner.isNull()) {
        std::unique_ptr<platform::BitmapContext> page = platform::BitmapContext::createWithImage(std::move(thumbnail));
        if (!page)
            return QImage();
        const platform::Rect cornerRect(w - corner.width() + 3, h - corner.height() + 3, corner.width(), corner.height());
        page->saveGState();
        // Destination-in is unbounded in cairo: outside what is drawn it would clear the
        // page. The clip keeps it to the corner, as the mask's own rectangle.
        page->clipToRect(cornerRect);
        if (!mask.isNull()) {
            page->setBlendMode(platform::BlendMode::DestinationIn);
            page->drawImage(cornerRect, mask);
        }
        page->setBlendMode(platform::BlendMode::Normal);
        page->drawImage(cornerRect, corner);
        page->restoreGState();
        thumbnail = page->image().copy();
    }

    const platform::Rect fitted = ZVFitRectInRect(platform::Rect(0, 0, w, h), platform::Rect(0, 0, kArchiveIconSide, kArchiveIconSide), false);
    std::unique_ptr<platform::BitmapContext> icon = platform::BitmapContext::create(kArchiveIconSide, kArchiveIconSide);
    if (!icon)
        return QImage();
    icon->setBlendMode(platform::BlendMode::Copy);
    icon->drawImage(fitted, thumbnail);
    return icon->image().copy();
}

void DodudDocument::didSaveToURL(const QUrl& url, const QString& type, SaveOperation)
{
    const QImage icon = std::exchange(m_pendingArchiveIcon, QImage());
    if (icon.isNull() || UTIFromTypeName(type) != TFArchiveUTIType || !url.isLocalFile())
        return;
    // As the icon's result always was, a thumbnail that cannot be written is no failure.
    ThumbnailCacheEntry::writeEntriesForFile(url.toLocalFile(), mimeTypeOf(TFArchiveUTIType), icon, &m_archiveIconEncoded);
}
