#include <Application/Documents/Files/PackageWriter.h>

#include <Application/Documents/Files/PackageInfo.h>
#include <Application/Documents/Files/PageThumbnails.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <exception>

namespace ToonfoldDocuments {

namespace {

bool writeAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush() && file.commit();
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

}  // namespace

bool PackageWriter::savePackageToPath(const Source& source, const QString& path, platform::Error* error)
{
    ZV_INFO(QStringLiteral("Saving package to path: %1 ...").arg(path));
    try {
        if (!PackageInfo::writeContents(path, error))
            return false;
        ZV_INFO(QStringLiteral("Adding Info.plist to package..."));
        if (!writeInfoPList(source, path, error))
            return false;
        if (!saveScriptToPath(source, path, error))
            return false;
        if (source.dodud)
            return saveDodudToPath(source, path, error);
        // A script alone: its own Quick Look image.
        const QString quickLook = QDir(path).filePath(QuickLookFolderName);
        if (!QDir().mkpath(quickLook))
            ZV_ERROR(QStringLiteral("unable to create %1: %2").arg(quickLook, QString::fromLocal8Bit(std::strerror(errno))));
        const QString thumbnail = QDir(quickLook).filePath(QuickLookFileName);
        if (!writeAtomically(thumbnail, source.scriptThumbnailPNG))
            ZV_ERROR(QStringLiteral("unable to write thumbnail %1 to %2").arg(QStringLiteral("(script)"), thumbnail));
        return true;
    } catch (const std::exception& exception) {
        ZV_ERROR(QStringLiteral("exception thrown during save: %1").arg(QString::fromLocal8Bit(exception.what())));
        return false;
    }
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
    if (!ZVXMLArchiver::archiveRootObject(platform::Value(script), xml, ZVDodudModel::DocumentNamespacePrefix,
                                          ZVDodudModel::DocumentNamespaceURL)) {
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
    if (!ZVXMLArchiver::archiveRootObject(platform::Value(source.dodud), index, ZVDodudModel::DocumentNamespacePrefix,
                                          ZVDodudModel::DocumentNamespaceURL)) {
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
    return writePicture(PageThumbnails::quickLookPNG(*source.thumbnailer, pages.empty() ? nullptr : pages.front()),
                        QDir(folder).filePath(QuickLookFileName), error);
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
    for (const auto& page : dodud.pages()) {
        const bool dirty = isDirty(source, page);
        const QByteArray jpeg = PageThumbnails::thumbnailJPEGForSaving(*source.thumbnailer, page, dirty);
        if (dirty && source.markWritten)
            source.markWritten(page);
        const QString name = PageThumbnails::pageName(number, QStringLiteral("jpg"));
        if (!working.isEmpty() && !writePicture(jpeg, QDir(working).filePath(name), error))
            return false;
        if (!writePicture(jpeg, QDir(package).filePath(name), error))
            return false;
        if (source.thumbnailWritten)
            source.thumbnailWritten(name);
        call(source.progress.setValue, ++value);
        call(source.progress.runModalSessionOnce);
        ++number;
    }
    number = 1;
    for (const auto& page : dodud.templatePages()) {
        const QByteArray jpeg = PageThumbnails::thumbnailJPEGForSaving(*source.thumbnailer, page, false);
        const QString name = PageThumbnails::templatePageName(number++, QStringLiteral("jpg"));
        if (!working.isEmpty() && !writePicture(jpeg, QDir(working).filePath(name), error))
            return false;
        if (!writePicture(jpeg, QDir(package).filePath(name), error))
            return false;
    }
    if (source.isArchive)
        call(source.progress.setText, ArchivingDodudText);
    else
        call(source.progress.finalizeSave);
    call(source.syncPageIconView);
    return true;
}

}  // namespace ToonfoldDocuments
