#include <Application/Documents/Files/PackageReader.h>

#include <Application/Documents/Files/PackageInfo.h>
#include <Application/Documents/Files/PageThumbnails.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/StringsFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>

namespace ToonfoldDocuments {

namespace {

platform::Error contentError(const QString& reason)
{
    return platform::Error(ContentErrorDomain, 0, {{platform::NSLocalizedFailureReasonErrorKey, reason}});
}

bool isPlainFile(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A plain file of the package (never through a link), its bytes; null otherwise.
QByteArray readPlainFile(const QString& path)
{
    if (!isPlainFile(path))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

bool PackageReader::isValidTFDocFile(const QString& path)
{
    const QDir package(path);
    return QFileInfo::exists(package.filePath(QStringLiteral("script.rtf")))
        || QFileInfo::exists(package.filePath(QStringLiteral("Contents/Resources/en.lproj/script.rtf")))
        || !Dodud::indexXMLForPath(path).isNull();
}

bool PackageReader::isSupportedDocumentVersion(const QString& path)
{
    const std::optional<platform::ValueMap> info = Dodud::infoPListForPath(path);
    if (!info || !info->contains(ModelVersionKey)) {
        ZV_INFO(QStringLiteral("opening pre-2.1 file %1").arg(path));
        return true;
    }
    if (PackageInfo::versionOfInfo(*info) == PackageInfo::Version::Future) {
        ZV_ERROR(QStringLiteral("%1 is a future version (%2) we don't understand")
                     .arg(path, info->value(ModelVersionKey).description().left(80)));
        return false;
    }
    return true;
}

QString PackageReader::resourcePath(const QString& path, const QString& name)
{
    const QDir package(path);
    QStringList candidates;
    const QString language = QLocale().name().section(u'_', 0, 0);
    if (!language.isEmpty())
        candidates << QStringLiteral("Contents/Resources/%1.lproj/").arg(language) + name;
    candidates << QStringLiteral("Contents/Resources/en.lproj/") + name << QStringLiteral("Contents/Resources/") + name << name;
    for (const QString& candidate : candidates)
        if (isPlainFile(package.filePath(candidate)))
            return package.filePath(candidate);
    return QString();
}

bool PackageReader::localizeTemplate(const QString& path, Dodud& dodud)
{
    const QString strings = resourcePath(path, QStringLiteral("Localizable.strings"));
    ZV_INFO(QStringLiteral("Checking for localized strings at path: '%1' ...").arg(strings));
    if (strings.isNull()) {
        ZV_INFO(QStringLiteral("no localized strings file found..."));
        return false;
    }
    platform::Error error;
    const std::optional<platform::StringsFile::Table> table = platform::StringsFile::tableWithData(readPlainFile(strings), &error);
    if (!table) {
        ZV_WARN(QStringLiteral("found a template localization file that was unparseable: '%1' - exception: %2")
                    .arg(strings, error.localizedFailureReason()));
        ZV_WARN(QStringLiteral("strings file was found, but was not loadable!"));
        return false;
    }
    ZV_INFO(QStringLiteral("localizing template..."));
    QHash<QString, QString> localizations;
    for (auto it = table->begin(); it != table->end(); ++it)
        localizations.insert(it.key(), it.value());
    dodud.applyLocalizations(localizations);
    return true;
}

std::optional<PackageReader::Result> PackageReader::readPackageFromPath(const QString& path, const Options& options,
                                                                        platform::Error* error)
{
    ZV_INFO(QStringLiteral("opening comic package at path: %1 ...").arg(path));
    ZV_INFO(QStringLiteral("validating package..."));
    if (!isValidTFDocFile(path)) {
        platform::setError(error, contentError(InvalidFileReason));
        return std::nullopt;
    }
    ZV_INFO(QStringLiteral("checking version of document..."));
    if (!isSupportedDocumentVersion(path)) {
        platform::setError(error, contentError(NewerVersionReason));
        return std::nullopt;
    }
    ZVXMLUnarchiver::setCustomNamespacePrefix(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    const QDir package(path);
    Result result;

    // The script.
    const QString rtf = options.isTemplate ? resourcePath(path, QStringLiteral("script.rtf")) : package.filePath(QStringLiteral("script.rtf"));
    result.scriptRTF = readPlainFile(rtf.isNull() ? package.filePath(QStringLiteral("script.rtf")) : rtf);
    const QString scriptXML = package.filePath(QStringLiteral("script.xml"));
    if (isPlainFile(scriptXML))
        result.script = Script::scriptWithContentsOfFile(scriptXML);
    if (!result.script)
        result.script = std::make_shared<Script>();

    // The comic.
    if (Dodud::indexXMLForPath(path).isNull()) {
        ZV_INFO(QStringLiteral("no comic data found - assuming user is still working on their script"));
        return result;
    }
    ZV_INFO(QStringLiteral("loading comic data..."));
    QList<platform::ValueMap> warnings;
    platform::Error loadError;
    result.dodud = Dodud::dodudWithContentsOfFile(path, &warnings, &loadError);
    for (const auto& warning : warnings)
        result.warnings.append(platform::Value(warning));
    if (!result.dodud) {
        ZV_ERROR(QStringLiteral("unable to load comic from file: %1").arg(path));
        platform::setError(error, contentError(UnloadableDataReason));
        return std::nullopt;
    }
    Dodud& dodud = *result.dodud;
    ZV_INFO(QStringLiteral("done loading comic data..."));
    ZV_INFO(QStringLiteral("loading page thumbnails..."));
    const QString working = options.workingStorage;
    const QString workingThumbnails = QDir(working).filePath(ThumbnailsFolderName);
    const QString packageThumbnails = package.filePath(ThumbnailsFolderName);
    if (QFileInfo(packageThumbnails).absoluteFilePath() != QFileInfo(workingThumbnails).absoluteFilePath())
        PageThumbnails::copyThumbnails(packageThumbnails, workingThumbnails);
    result.dirtyPages = PageThumbnails::readPageThumbnails(dodud, workingThumbnails, options.isTemplate, &result.heldThumbnails);

    const std::shared_ptr<ImageManager> store = dodud.imageManager();
    if (store) {
        store->setPackagedImageDir(package.filePath(QStringLiteral("Images")));
        store->setWorkingImageDir(QDir(working).filePath(QStringLiteral("Images")));
    }
    if (options.isTemplate) {
        ZV_INFO(QStringLiteral("creating new comic from template..."));
        ZV_INFO(QStringLiteral("marking all template images as in package..."));
        if (store)
            store->markAllPackagedImagesAsInPackage();
        localizeTemplate(path, dodud);
        dodud.resetRevisionHistory();
        for (qint64 i = 0; i < qint64(dodud.pages().size()) && i < 1; ++i)
            if (!result.dirtyPages.contains(i))
                result.dirtyPages.append(i);
    }
    ZV_INFO(QStringLiteral("preserving packaged images..."));
    if (store) {
        platform::Error storeError;
        if (!store->preservePackagedImages(&storeError)) {
            platform::setError(error, storeError);
            return std::nullopt;
        }
    }
    ZV_INFO(QStringLiteral("reconnecting images..."));
    dodud.reconnectImages();
    std::vector<std::shared_ptr<Element>> preserving;
    if (options.pasteboardElements) {
        preserving = options.pasteboardElements(dodud);
        if (!preserving.empty())
            ZV_INFO(QStringLiteral("elements on pasteboard; will check for images to preserve"));
        for (const auto& element : preserving)
            element->reconnectImagesFromDodud(dodud);
    }
    ZV_INFO(QStringLiteral("discarding unused images (if any)"));
    if (store)
        store->discardUnusedImagesAndDelete(true, preserving);
    PageThumbnails::repairPageThumbnails(result.dodud);

    if (const std::optional<platform::ValueMap> info = Dodud::infoPListForPath(path)) {
        const QList<qint64> listed = PackageInfo::dirtyPageIndexesOfInfo(*info, qint64(dodud.pages().size()));
        if (!listed.isEmpty()) {
            QStringList logged;
            for (const qint64 index : listed) {
                logged << QString::number(index);
                if (!result.dirtyPages.contains(index))
                    result.dirtyPages.append(index);
            }
            ZV_INFO(QStringLiteral("Found dirty pages: (%1)").arg(logged.join(QStringLiteral(", "))));
        }
    }
    return result;
}

}  // namespace ToonfoldDocuments
