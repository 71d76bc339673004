#include <Application/Documents/Files/PackageWriter.h>

#include <Application/Documents/Files/PackageInfo.h>
#include <Application/Documents/Files/PageThumbnails.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVFoundation/Additions/NSFileManager+ZVAdditions.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Images/ZVImageRep.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ToonfoldDocuments {

namespace {

// Files go into the fresh folder of a safe replacement, synced as a whole when it is
// swapped in, or into the working storage: neither is synced file by file.
bool writeAtomically(const QString& path, const QByteArray& data)
{
    return ZVAdditions::writeFileUnsynced(path, data);
}

bool fail(platform::Error* error, qint32 code, const QString& path)
{
    platform::setError(error, ZVFileIOError::fileIOError(code, path));
    return false;
}

void call(const std::function<void()>& f)
{
    if (f)
        f();
}

template <class F, class T>
void call(const F& f, const T& value)
{
    if (f)
        f(value);
}

bool isDirty(const PackageWriter::Source& source, const std::shared_ptr<Page>& page)
{
    return source.isDirty && source.isDirty(page);
}

// One page picture into one file: -1004 for the path when it cannot be written.
bool writePicture(const QByteArray& data, const QString& path, platform::Error* error)
{
    if (data.isEmpty() || !writeAtomically(path, data)) {
        ZV_ERROR(QStringLiteral("Unable to write image data to path: %1").arg(path));
        return fail(error, ZVFileIOErrorWriteData, path);
    }
    return true;
}

bool isPlainFile(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The last good package's file of that name becomes the new package's too when it is a
// plain file holding these bytes; otherwise the bytes are written.
bool linkOrWrite(const QString& last, const QByteArray& data, const QString& path, platform::Error* error)
{
    if (isPlainFile(last) && QFileInfo(last).size() == data.size() && readFile(last) == data
        && ::link(QFile::encodeName(last).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    return writePicture(data, path, error);
}

// The document's XML into the fresh folder: written in place, since the folder as a whole
// is synced and swapped in, not file by file.
bool archiveIntoPackage(const platform::Value& root, const QString& path, ZVGzipMemberCache* members = nullptr)
{
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(root);
    return archiver.writeToFile(path, false, nullptr, members);
}

// The kept bytes of that member of the package opened; null when none are kept.
QByteArray keptMember(const PackageWriter::Source& source, QStringView name)
{
    if (source.memo)
        for (const auto& kept : source.memo->keptMembers)
            if (kept.name == name)
                return kept.bytes;
    return QByteArray();
}

// With TOONFOLD_CHECK_TAKEN_PAGES set (the tests set it), a save that takes the last
// save's pages also encodes them afresh and fails on any difference: what guards the
// rule that every change of a comic moves its edition.
bool checksTakenPages()
{
    return !qEnvironmentVariableIsEmpty("TOONFOLD_CHECK_TAKEN_PAGES");
}

void checkTakenPages(const PackageWriter::Source& source)
{
    ZVXMLRecordedValue fresh(source.memo->pages.key());
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.setRecordedValue(&fresh, false);
    archiver.encodeRootObject(platform::Value(source.dodud));
    if (!fresh.leavesTheSameAs(source.memo->pages))
        throw std::logic_error("the pages taken from the last save differ from the comic's: a change did not move its edition");
}

// The index, taking the last save's pages where the comic and its edition are the same
// (and recording them for the next save otherwise).
bool archiveDodudIntoPackage(const PackageWriter::Source& source, const QString& path)
{
    PackageWriter::Memo* memo = source.memo.get();
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    if (memo) {
        const bool sameComic = memo->pagesComic.lock() == source.dodud;
        const bool mayTake = sameComic && source.modelEdition && memo->pagesEdition == source.modelEdition;
        // A recording not taken is of another comic or edition: whatever this save does
        // not record again (a template has no pages) must not be taken later.
        if (!mayTake)
            memo->pages.clear();
        archiver.setRecordedValue(&memo->pages, mayTake);
    }
    archiver.encodeRootObject(platform::Value(source.dodud));
    if (memo) {
        memo->tookPages = archiver.tookRecordedValue();
        memo->pagesComic = source.dodud;
        memo->pagesEdition = memo->pages.isComplete() ? source.modelEdition : std::nullopt;
        if (memo->tookPages && checksTakenPages())
            checkTakenPages(source);
    }
    return archiver.writeToFile(path, false, nullptr, memo ? &memo->index : nullptr);
}

PackageWriter::Memo::FileStamp stampOf(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool link(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString inLastPackage(const PackageWriter::Source& source, const QString& folder, const QString& name)
{
    return source.lastPackagePath.isEmpty() ? QString() : QDir(source.lastPackagePath).filePath(folder + u'/' + name);
}

// The file bytes a thumbnail held in memory was decoded from; null when it has none.
QByteArray heldBytes(const PackageWriter::Source& source, const std::shared_ptr<ZVImage>& picture, bool dirty)
{
    if (dirty || !picture || !source.memo)
        return {};
    for (const auto& held : source.memo->heldThumbnails)
        if (held.picture.lock() == picture)
            return held.jpeg;
    return {};
}

}  // namespace

PackageWriter::Memo::Memo() : pages(QStringView(Dodud::PagesCodingKey).toString()) {}

bool PackageWriter::savePackageToPath(const Source& source, const QString& path, platform::Error* error)
{
    call(source.disableSyncTimers);
    ZV_INFO(QStringLiteral("Saving package to path: %1 ...").arg(path));
    bool ok = false;
    try {
        ok = PackageInfo::writeContents(path, error);
        if (ok) {
            ZV_INFO(QStringLiteral("Adding Info.plist to package..."));
            ok = writeInfoPList(source, path, error) && saveScriptToPath(source, path, error);
        }
        if (ok && source.dodud) {
            ok = saveDodudToPath(source, path, error);
        } else if (ok) {
            // An index that did not read stays as it was.
            if (source.memo)
                for (const auto& kept : source.memo->keptMembers)
                    if (kept.name.startsWith(QStringLiteral("index")) && !kept.bytes.isNull()) {
                        const QString member = QDir(path).filePath(kept.name);
                        if (!writeAtomically(member, kept.bytes)) {
                            ZV_ERROR(QStringLiteral("couldn't write data to path: %1").arg(member));
                            ok = fail(error, ZVFileIOErrorWriteData, member);
                        }
                    }
        }
        if (ok && !source.dodud) {
            // A script alone: its own Quick Look image.
            const QString quickLook = QDir(path).filePath(QuickLookFolderName);
            if (!QDir().mkpath(quickLook))
                ZV_ERROR(QStringLiteral("unable to create %1: %2").arg(quickLook, QString::fromLocal8Bit(std::strerror(errno))));
            const QString thumbnail = QDir(quickLook).filePath(QuickLookFileName);
            if (!writeAtomically(thumbnail, source.scriptThumbnailPNG))
                ZV_ERROR(QStringLiteral("unable to write thumbnail %1 to %2").arg(QStringLiteral("(script)"), thumbnail));
        }
    } catch (const std::exception& exception) {
        ZV_ERROR(QStringLiteral("exception thrown during save: %1").arg(QString::fromLocal8Bit(exception.what())));
        ok = false;
    }
    call(source.enableSyncTimers);
    return ok;
}

bool PackageWriter::writeInfoPList(const Source& source, const QString& path, platform::Error* error)
{
    QList<qint64> dirty;
    platform::PropertyListSerialization::OrderedDictionary info;
    if (source.dodud) {
        qint64 index = 0;
        for (const auto& page : source.dodud->pages()) {
            if (isDirty(source, page))
                dirty.append(index);
            ++index;
        }
        info = PackageInfo::infoForDodud(*source.dodud, dirty, source.emitPanelpop2Mask);
    } else {
        info = {{ModelVersionKey, platform::Value(qint64(CurrentModelVersion))}, {HasPanelsKey, platform::Value(false)}};
    }
    return PackageInfo::writeInfoPList(info, Dodud::infoPListPathForPath(path), error);
}

bool PackageWriter::saveScriptToPath(const Source& source, const QString& path, platform::Error* error)
{
    // The script editor's RTF; none counts as written.
    if (!source.scriptRTF.isEmpty()) {
        const QString rtf = QDir(path).filePath(QStringLiteral("script.rtf"));
        if (!writeAtomically(rtf, source.scriptRTF)) {
            ZV_ERROR(QStringLiteral("couldn't write script to file: %1").arg(rtf));
            return fail(error, ZVFileIOErrorWriteData, rtf);
        }
    }
    ZVXMLArchiver::setCustomNamespacePrefix(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    ZV_INFO(QStringLiteral("Writing XML data to package..."));
    const QString xml = QDir(path).filePath(QStringLiteral("script.xml"));
    const std::shared_ptr<Script> script = source.script ? source.script : std::make_shared<Script>();
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(platform::Value(script));
    // The stored script did not read and nothing changed the placeholder since: the
    // stored file stays as it was.
    const QByteArray kept = keptMember(source, u"script.xml");
    if (!kept.isNull() && archiver.xmlData() == source.memo->placeholderScriptXML) {
        if (!writeAtomically(xml, kept)) {
            ZV_ERROR(QStringLiteral("Failed to write data to %1").arg(xml));
            return false;
        }
        return true;
    }
    if (!archiver.writeToFile(xml, false, nullptr)) {
        ZV_ERROR(QStringLiteral("Failed to write data to %1").arg(xml));
        return false;
    }
    return true;
}

bool PackageWriter::saveDodudToPath(const Source& source, const QString& path, platform::Error* error)
{
    Dodud& dodud = *source.dodud;
    if (source.isTemplate)
        dodud.setSavingAsTemplate(true);
    ZVXMLArchiver::setCustomNamespacePrefix(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    ZV_INFO(QStringLiteral("Writing XML data to package..."));
    const QString index = QDir(path).filePath(QStringLiteral("index.xml.gz"));
    if (!archiveDodudIntoPackage(source, index)) {
        ZV_ERROR(QStringLiteral("Failed to write data to %1").arg(index));
        return false;
    }
    ZV_INFO(QStringLiteral("Copying images to package..."));
    if (const auto store = dodud.imageManager(); store && !store->copyImagesToPath(path, error, source.lastPackagePath))
        return false;
    ZV_INFO(QStringLiteral("Adding QuickLook thumbnail to package..."));
    if (!addQuickLookThumbnailToPath(source, path, error))
        return false;
    ZV_INFO(QStringLiteral("Adding page thumbnails to package..."));
    if (!writePageThumbnailsToPath(source, path, error))
        return false;
    if (source.emitPanelpop2Mask && source.thumbnailer) {
        ZV_INFO(QStringLiteral("Adding pages masks to package..."));
        PageThumbnails::writePageMasks(*source.thumbnailer, dodud, path);
    }
    return true;
}

bool PackageWriter::addQuickLookThumbnailToPath(const Source& source, const QString& path, platform::Error* error)
{
    const QString folder = QDir(path).filePath(QuickLookFolderName);
    QDir().mkpath(folder);
    const auto& pages = source.dodud->pages();
    const std::shared_ptr<Page> first = pages.empty() ? nullptr : pages.front();
    const QString destination = QDir(folder).filePath(QuickLookFileName);
    // The first page is as it was at the last save: its thumbnail is the same picture
    // and it is not waiting for a new one.
    const QString last = inLastPackage(source, QuickLookFolderName, QuickLookFileName);
    const bool unchanged = first && source.memo && first->thumbnail()
        && source.memo->quickLookThumbnail.lock() == first->thumbnail() && !isDirty(source, first);
    if (unchanged && isPlainFile(last)
        && ::link(QFile::encodeName(last).constData(), QFile::encodeName(destination).constData()) == 0)
        return true;
    if (unchanged && !source.memo->quickLookPNG.isEmpty())
        return writePicture(source.memo->quickLookPNG, destination, error);
    const QByteArray png = PageThumbnails::quickLookPNG(*source.thumbnailer, first);
    if (source.memo)
        source.memo->quickLookPNG = png;
    return writePicture(png, destination, error);
}

bool PackageWriter::saveThumbnail(const Source& source, const std::shared_ptr<Page>& page, bool dirty, const QString& name,
                                  const QString& working, const QString& package, QHash<QString, Memo::SameThumbnail>* same,
                                  platform::Error* error)
{
    const QString workingFile = working.isEmpty() ? QString() : QDir(working).filePath(name);
    const QString packageFile = QDir(package).filePath(name);
    const QString last = inLastPackage(source, ThumbnailsFolderName, name);
    // A thumbnail that is the working storage's file of this page (read from it, or
    // written there by the last save) is saved as those bytes, not encoded again.
    const std::shared_ptr<ZVImage> held = page->thumbnail();
    const bool isWorkingFile = !dirty && held && !workingFile.isEmpty() && held->URL().isLocalFile()
        && held->URL().toLocalFile() == workingFile && isPlainFile(workingFile);
    // Both files as the last save left them, holding the same bytes: linked unread.
    if (isWorkingFile && source.memo) {
        const auto it = source.memo->thumbnails.constFind(name);
        if (it != source.memo->thumbnails.cend() && it->working.size >= 0 && it->working == stampOf(workingFile)
            && it->packaged == stampOf(last) && link(last, packageFile)) {
            same->insert(name, *it);
            return true;
        }
    }
    // An archive's package lives only until it is packed, and nothing writes into a file
    // of the working storage (a new thumbnail is a new file): it may share that file.
    if (isWorkingFile && source.isArchive && last.isEmpty() && link(workingFile, packageFile)) {
        same->insert(name, {stampOf(workingFile), stampOf(packageFile)});
        return true;
    }
    QByteArray jpeg = isWorkingFile ? readFile(workingFile) : heldBytes(source, held, dirty);
    if (jpeg.isNull())
        jpeg = PageThumbnails::thumbnailJPEGForSaving(*source.thumbnailer, page, dirty);
    if (!workingFile.isEmpty() && !isWorkingFile) {
        if (!writePicture(jpeg, workingFile, error))
            return false;
        // The thumbnail is now that file, as after opening the package.
        ZVImageRep::uncacheImageWithKey(QUrl::fromLocalFile(workingFile));
        page->setThumbnail(ZVImage::initByReferencingFile(workingFile));
    }
    if (!linkOrWrite(last, jpeg, packageFile, error))
        return false;
    if (!workingFile.isEmpty())
        same->insert(name, {stampOf(workingFile), stampOf(packageFile)});
    return true;
}

bool PackageWriter::writePageThumbnailsToPath(const Source& source, const QString& path, platform::Error* error)
{
    const Dodud& dodud = *source.dodud;
    const QString package = QDir(path).filePath(ThumbnailsFolderName);
    const QString working = source.workingStorage.isEmpty() ? QString() : QDir(source.workingStorage).filePath(ThumbnailsFolderName);
    QDir().mkpath(package);
    if (!working.isEmpty())
        QDir().mkpath(working);
    const double count = double(dodud.pages().size());
    call(source.progress.setMaximum, source.isArchive ? 2 * count : count);
    qint64 number = 1;
    double value = 0;
    QHash<QString, Memo::SameThumbnail> same;
    for (const auto& page : dodud.pages()) {
        const bool dirty = isDirty(source, page);
        const QString name = PageThumbnails::pageName(number, QStringLiteral("jpg"));
        if (dirty && source.markWritten)
            source.markWritten(page);
        if (!saveThumbnail(source, page, dirty, name, working, package, &same, error))
            return false;
        if (source.thumbnailWritten)
            source.thumbnailWritten(name);
        call(source.progress.setValue, ++value);
        call(source.progress.runModalSessionOnce);
        ++number;
    }
    number = 1;
    for (const auto& page : dodud.templatePages()) {
        const QString name = PageThumbnails::templatePageName(number++, QStringLiteral("jpg"));
        if (!saveThumbnail(source, page, false, name, working, package, &same, error))
            return false;
    }
    if (source.memo)
        source.memo->thumbnails = std::move(same);
    if (source.isArchive)
        call(source.progress.setText, ArchivingDodudText);
    else
        call(source.progress.finalizeSave);
    if (source.memo)
        source.memo->quickLookThumbnail = dodud.pages().empty() ? std::weak_ptr<ZVImage>() : dodud.pages().front()->thumbnail();
    call(source.syncPageIconView);
    return true;
}

}  // namespace ToonfoldDocuments
