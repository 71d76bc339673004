/*
 * Opens a package folder and turns it into a Result: script, comic, warnings, dirty pages and the
 * raw bytes of members that could not be fully read. The package is first checked for a known
 * member and a supported version, then the script is read, then the comic with its thumbnails and
 * pictures. Damage to the script or the information list becomes a warning and reading goes on,
 * while a comic that has an index but does not load ends the attempt. Thumbnails and pictures go
 * through the working storage named in the options, and the picture steps depend on their order.
 */
#include <Application/Documents/Files/PackageReader.h>

#include <Application/Documents/Files/PackageInfo.h>
#include <Application/Documents/Files/PageThumbnails.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/StringsFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>

namespace ToonfoldDocuments {

namespace {

// The refusals built here share code 0 in one domain, so the reason text is what tells them apart.
platform::Error contentError(const QString& reason)
{
    return platform::Error(ContentErrorDomain, 0, {{platform::NSLocalizedFailureReasonErrorKey, reason}});
}

// lstat describes the entry itself instead of following it, so a symbolic link is not a regular
// file here even when its target is one.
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
    // The bytes alone do not tell a missing file from one that would not open; isUnreadableMember
    // makes that distinction for the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether anything stands at the path (a link too, even one that leads nowhere).
bool entryExists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A problem the document shows, each once.
void addWarning(platform::ValueList& warnings, const QString& type, const QString& description)
{
    // Both texts are localized before the comparison, so duplicates are recognized by the wording
    // the user sees. Two entries of the same type with different descriptions, such as two
    // pictures, both stay.
    const platform::Bundle& bundle = platform::Bundle::mainBundle();
    platform::ValueMap warning;
    warning.insert(QStringLiteral("type"), platform::Value(bundle.localizedString(type)));
    warning.insert(QStringLiteral("description"), platform::Value(bundle.localizedString(description)));
    const platform::Value value(warning);
    if (!warnings.contains(value))
        warnings.append(value);
}

// A member that is there but is no plain file or cannot be opened: what is there is
// never read (a link may lead out of the package), and the document says so.
bool isUnreadableMember(const QString& path)
{
    if (!entryExists(path))
        return false;
    if (!isPlainFile(path))
        return true;
    QFile file(path);
    // Opening is the test for missing permissions, which lstat does not reveal. Nothing is read,
    // and the file closes when it goes out of scope.
    return !file.open(QIODevice::ReadOnly);
}

// Archives the script as it stands in memory, using the document's own namespace. For a script
// read in part, the result is what the program made of it, as opposed to the bytes in the package.
QByteArray encoded(const std::shared_ptr<Script>& script)
{
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(platform::Value(script));
    return archiver.xmlData();
}

// Every index name the comic's loader looks for, compressed or not.
const QStringList& indexNames()
{
    // Four base names give eight entries, each compressed form ahead of its plain one:
    // "index.xml.gz", "index.xml", "index.xml~.gz" and so on. The list is built once, at the first
    // call.
    static const QStringList names = [] {
        QStringList list;
        for (const char* base : {"index.xml", "index.xml~", "index-trad.xml", "index-iso.xml"})
            list << QLatin1String(base) + QStringLiteral(".gz") << QLatin1String(base);
        return list;
    }();
    return names;
}

}  // namespace

// Any one of the three members is enough, so a package that holds a script and no comic is valid.
// Only the presence of a script is checked; whether it can be read is found out later and leads to
// a warning.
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
    // An information list that is missing or does not parse is treated like one without a version:
    // the package is accepted, and readPackageFromPath adds the warning about a damaged list.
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
    // Keeps the language and drops the region: "de_DE" gives "de". The order tried is then
    // de.lproj, en.lproj, the Resources folder and the package root. An English locale tries
    // en.lproj twice, which changes nothing.
    const QString language = QLocale().name().section(u'_', 0, 0);
    if (!language.isEmpty())
        candidates << QStringLiteral("Contents/Resources/%1.lproj/").arg(language) + name;
    candidates << QStringLiteral("Contents/Resources/en.lproj/") + name << QStringLiteral("Contents/Resources/") + name << name;
    // A link or a folder at a candidate's path does not end the search; the next place is tried.
    for (const QString& candidate : candidates)
        if (isPlainFile(package.filePath(candidate)))
            return package.filePath(candidate);
    // A null string means that no place had a plain file, and callers test for it with isNull.
    return QString();
}

// Returns false both for a template without a strings file and for one whose file does not parse.
// Neither stops the opening: the caller goes on with the texts stored in the template.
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
    // Copied into a QHash because that is the form handed to applyLocalizations.
    QHash<QString, QString> localizations;
    for (auto it = table->begin(); it != table->end(); ++it)
        localizations.insert(it.key(), it.value());
    dodud.applyLocalizations(localizations);
    return true;
}

// Returns nothing in four cases: no known member, a future version, a comic that does not load, or
// packaged pictures that cannot be preserved. The last passes on the picture store's own error. A
// result without a comic is a success, so callers must test its dodud before using it.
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
    // Registered ahead of the script and the comic, which are both decoded further down.
    ZVXMLUnarchiver::setCustomNamespacePrefix(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    const QDir package(path);
    Result result;
    // The information list is made anew by every save; one that does not read loses the
    // pages marked for new thumbnails, which the document then makes again.
    const QString infoFile = Dodud::infoPListFileForPath(path);
    if (!infoFile.isNull() && !Dodud::infoPListForPath(path)) {
        ZV_WARN(QStringLiteral("the information list %1 does not read").arg(infoFile));
        addWarning(result.warnings, QStringLiteral("Damaged information list"),
                   QStringLiteral("The document's information list could not be read; saving writes a new one."));
    }

    // The script.
    const QString rtf = options.isTemplate ? resourcePath(path, QStringLiteral("script.rtf")) : package.filePath(QStringLiteral("script.rtf"));
    // A template without a plain script file in any searched place falls back to the path in the
    // package root. If a link stands there, resourcePath has skipped it, and the check below can
    // still report it.
    const QString rtfPath = rtf.isNull() ? package.filePath(QStringLiteral("script.rtf")) : rtf;
    result.scriptRTF = readPlainFile(rtfPath);
    // Tested apart from the read: an absent script leaves the text empty without a warning, while
    // one that is present but unreadable is reported.
    if (isUnreadableMember(rtfPath)) {
        ZV_WARN(QStringLiteral("the script's text at %1 is no readable file").arg(rtfPath));
        addWarning(result.warnings, QStringLiteral("Unreadable script"),
                   QStringLiteral("The script's text could not be read. Saving writes the script as it is shown."));
    }
    const QString scriptXML = package.filePath(QStringLiteral("script.xml"));
    if (isPlainFile(scriptXML)) {
        QList<ZVXMLUnarchiver::Warning> found;
        // The loader is given the package's path, not that of script.xml.
        result.script = Script::scriptWithContentsOfFile(path, &found);
        for (const ZVXMLUnarchiver::Warning& warning : found)
            if (!result.warnings.contains(platform::Value(warning)))
                result.warnings.append(platform::Value(warning));
        // Read only in part, or not at all: the stored file stays until the script changes.
        if (!found.isEmpty() && result.script) {
            // The stored bytes and the encoding of what was understood are kept side by side,
            // since the two differ when part of the file was not read.
            result.keptMembers.push_back({QStringLiteral("script.xml"), readPlainFile(scriptXML)});
            result.placeholderScriptXML = encoded(result.script);
        }
    } else if (entryExists(scriptXML)) {
        ZV_WARN(QStringLiteral("%1 is no plain file: using the default keyword tables").arg(scriptXML));
        addWarning(result.warnings, QStringLiteral("Damaged script"),
                   QStringLiteral("The script's keywords could not be read and have been reset."));
    }
    // Covers a missing script.xml, one that is no plain file and a loader that returned nothing,
    // so each result handed back has a script.
    if (!result.script)
        result.script = std::make_shared<Script>();

    // The comic.
    if (Dodud::indexXMLForPath(path).isNull()) {
        // The validity check has passed without an index here, so a script.rtf was found in the
        // package.
        ZV_INFO(QStringLiteral("no comic data found - assuming user is still working on their script"));
        // An index that is there but cut short (or no file) is no comic to open, nor one
        // that a save of the script may drop: its files stay as they are.
        bool unusable = false;
        for (const QString& name : indexNames()) {
            const QString member = package.filePath(name);
            if (!entryExists(member))
                continue;
            // Set for whatever stands under an index name, a link included, so the user is warned.
            // The bytes are kept only for plain files, because a link is not read.
            unusable = true;
            if (isPlainFile(member))
                result.keptMembers.push_back({name, readPlainFile(member)});
        }
        if (unusable)
            addWarning(result.warnings, QStringLiteral("Unreadable comic"),
                       QStringLiteral("The comic's pages could not be read: its file is damaged. Only the script is shown."));
        // Leaves before the thumbnail and picture steps, which all need a loaded comic.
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
    // The reference is valid as long as the result holds the comic, which it does to the end of
    // the method.
    Dodud& dodud = *result.dodud;
    ZV_INFO(QStringLiteral("done loading comic data..."));
    ZV_INFO(QStringLiteral("loading page thumbnails..."));
    const QString working = options.workingStorage;
    const QString workingThumbnails = QDir(working).filePath(ThumbnailsFolderName);
    const QString packageThumbnails = package.filePath(ThumbnailsFolderName);
    // When the working storage is the package folder itself, source and target are the same and
    // there is nothing to copy. The comparison is by absolute path text and does not resolve
    // links.
    if (QFileInfo(packageThumbnails).absoluteFilePath() != QFileInfo(workingThumbnails).absoluteFilePath())
        PageThumbnails::copyThumbnails(packageThumbnails, workingThumbnails);
    // Reads from the working folder, so it has to follow the copy. The pages returned here start
    // the dirty list, which the template step and the information list below add to.
    result.dirtyPages = PageThumbnails::readPageThumbnails(dodud, workingThumbnails, options.isTemplate, &result.heldThumbnails);

    const std::shared_ptr<ImageManager> store = dodud.imageManager();
    // The store needs both folders before pictures are preserved or reconnected. A comic without a
    // store skips each step that goes through it.
    if (store) {
        store->setPackagedImageDir(package.filePath(QStringLiteral("Images")));
        store->setWorkingImageDir(QDir(working).filePath(QStringLiteral("Images")));
    }
    if (options.isTemplate) {
        ZV_INFO(QStringLiteral("creating new comic from template..."));
        ZV_INFO(QStringLiteral("marking all template images as in package..."));
        if (store)
            store->markAllPackagedImagesAsInPackage();
        // The return value is not needed, as a template without usable strings still opens. The
        // history is reset afterwards, so anything this step may record there goes as well.
        localizeTemplate(path, dodud);
        dodud.resetRevisionHistory();
        // The bound i < 1 limits the loop to the first page: index 0 is added unless it is listed
        // already, and a template without pages adds nothing.
        for (qint64 i = 0; i < qint64(dodud.pages().size()) && i < 1; ++i)
            if (!result.dirtyPages.contains(i))
                result.dirtyPages.append(i);
    }
    ZV_INFO(QStringLiteral("preserving packaged images..."));
    if (store) {
        platform::Error storeError;
        QStringList unreadable;
        // Two kinds of failure are kept apart: false ends the opening, while single pictures that
        // could not be read come back by name and only lead to warnings.
        if (!store->preservePackagedImages(&storeError, &unreadable)) {
            platform::setError(error, storeError);
            return std::nullopt;
        }
        // Shown as missing; a save takes them from this package as they stand.
        for (const QString& name : unreadable)
            addWarning(result.warnings, QStringLiteral("Unreadable picture"),
                       platform::Bundle::mainBundle()
                           .localizedString(QStringLiteral("The picture %@ could not be read."))
                           .replace(QStringLiteral("%@"), name));
    }
    ZV_INFO(QStringLiteral("reconnecting images..."));
    // Follows the preserving step and precedes the discarding one, which must not run while
    // elements are still without their pictures.
    dodud.reconnectImages();
    std::vector<std::shared_ptr<Element>> preserving;
    if (options.pasteboardElements) {
        // The callback is optional. The elements it returns are connected to this comic's pictures
        // and then passed to the discarding step, so that pictures used only on the pasteboard are
        // not taken for unused.
        preserving = options.pasteboardElements(dodud);
        if (!preserving.empty())
            ZV_INFO(QStringLiteral("elements on pasteboard; will check for images to preserve"));
        for (const auto& element : preserving)
            element->reconnectImagesFromDodud(dodud);
    }
    ZV_INFO(QStringLiteral("discarding unused images (if any)"));
    if (store)
        store->discardUnusedImagesAndDelete(true, preserving);
    PageThumbnails::repairPageThumbnails(result.dodud, workingThumbnails);

    // The page count comes from the loaded comic, so an index beyond its last page is dropped.
    // Entries are merged without repeats: with page 0 already dirty and 2, 0 listed, the result is
    // 0, 2.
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
