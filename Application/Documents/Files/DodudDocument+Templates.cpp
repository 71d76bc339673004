// Saving a comic as a template, and a new document's comic from the default template.
//
// A template is written completely into a fresh sibling of its target (the safe
// replacement) and swapped in only then: saving over a template never removes the old
// one before the new one is there.

#include <Application/Documents/DodudDocument.h>

#include <Application/Documents/Files/Dodud+TFAdditions.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Files/PackageReader.h>
#include <Application/Documents/Files/TFFileIOError.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Settings/RegisteredDefaults.h>
#include <Application/Documents/Storage/ApplicationStorage.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/SafeReplacement.h>
#include <Platform/Core/StringsFile.h>
#include <Platform/Core/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

using namespace ToonfoldDocuments;

QString localized(const QString& text)
{
    return platform::Bundle::mainBundle().localizedString(text);
}

// The strings file as UTF-16 text (little-endian, with its byte-order mark), as the
// translators' tools expect a template's table.
QByteArray utf16StringsData(const platform::StringsFile::Table& table)
{
    const QString text = platform::StringsFile::textWithTable(table);
    // The explicit length 2 takes just the two mark bytes, without the literal's closing zero.
    QByteArray data("\xFF\xFE", 2);
    // Low byte first: U+00E9 goes out as E9 00. A character beyond U+FFFF is already two QChars,
    // so its surrogate pair is written in order without special care.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        data.append(char(unit & 0xFF)).append(char(unit >> 8));
    }
    return data;
}

// Returns nothing, since a template counts as saved with or without its strings: a failure here
// ends in a log line or a silent return.
void writeLocalizableStrings(const Dodud& dodud, const QString& target)
{
    ZV_WARN(QStringLiteral("emitting a localized template..."));
    ZV_INFO(QStringLiteral("extracting localizable strings from comic..."));
    const platform::StringsFile::Table table = localizableStrings(dodud);
    const QFileInfo info(target);
    const QString base = info.completeBaseName();
    QString language;
    // The template's name picks the language. completeBaseName drops only the last extension, so
    // "Strip.iso.x" gives "Strip.iso" and goes to fr.lproj, while "Strip.x" goes to en.lproj. The
    // comparison is case-sensitive.
    if (base.endsWith(QStringLiteral("iso"))) {
        ZV_INFO(QStringLiteral("producing a French Localizable.strings..."));
        language = QStringLiteral("fr");
    } else {
        ZV_INFO(QStringLiteral("producing an English Localizable.strings..."));
        language = QStringLiteral("en");
    }
    // Beside the template, in the folder that holds it; failures are not the save's.
    const QString folder = QDir(info.absolutePath()).filePath(language + QStringLiteral(".lproj"));
    QDir().mkpath(folder);
    // The path depends on folder and language alone, so templates of one language saved side by
    // side share this file, and the latest save replaces its content.
    const QString file = QDir(folder).filePath(QStringLiteral("Localizable.strings"));
    platform::Error error;
    std::optional<platform::SafeReplacement> replacement = platform::SafeReplacement::begin(file, platform::SafeReplacement::Kind::File, &error);
    if (!replacement)
        return;
    QFile out(replacement->path());
    const QByteArray data = utf16StringsData(table);
    // QFile buffers, so a full disk may show only at the flush; it is checked along with the byte
    // count. Returning here skips the commit, and a strings file from an earlier save is not
    // replaced.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size() || !out.flush()) {
        ZV_WARN(QStringLiteral("couldn't write %1").arg(file));
        return;
    }
    // Closed before the commit, so that the file swapped in is complete and no longer held open
    // for writing.
    out.close();
    replacement->commit(&error);
}

}  // namespace

// Answers true without asking when there is no comic or it has no style overrides; otherwise the
// user decides.
bool DodudDocument::shouldSaveTemplateWithEditedStyles() const
{
    if (!m_dodud || !m_dodud->hasStyleOverrides())
        return true;
    DocumentQuestion question;
    question.style = DocumentQuestion::Style::Critical;
    question.title = localized(QStringLiteral("Edited Styles in Dodud"));
    question.message = localized(QStringLiteral("Your template will have elements with edited styles that will not be revealed in the "
                                                "style browser.\n\nTemplates should have no edited styles."));
    question.buttons = {localized(QStringLiteral("Cancel")), localized(QStringLiteral("Save Anyway"))};
    // Button 0 is Cancel. askQuestion falls back to it when no presenter is set or the answer is
    // out of range, so a template with edited styles is saved only on an explicit 1.
    question.defaultButton = 0;
    return askQuestion(question) == 1;
}

// Asks about styles first, then makes sure the templates folder exists, and only then asks for a
// target, so the chooser can start in a folder that is there. A false result can also mean that
// the user cancelled, in which case no error is presented.
bool DodudDocument::saveAsTemplate(const TemplateTargetChooser& chooseTarget)
{
    if (!shouldSaveTemplateWithEditedStyles())
        return false;
    const QString folder = ApplicationStorage::shared()->userTemplatesFolder();
    errno = 0;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        presentError(TFFileIOError::fileIOError(ZVFileIOErrorCreateFolder, folder));
        ZV_ERROR(QStringLiteral("failed to template directory: %1").arg(folder));
        return false;
    }
    // A missing chooser gives a null string, which the empty test below treats just like a
    // cancelled choice.
    const QString target = chooseTarget ? chooseTarget(folder, localized(QStringLiteral("Untitled"))) : QString();
    if (target.isEmpty())
        return false;
    return _doSaveDodudAsTemplateToPath(target);
}

bool DodudDocument::_doSaveDodudAsTemplateToPath(const QString& target)
{
    ZV_INFO(QStringLiteral("saving template to path: %1 ...").arg(target));
    // The new template is written beside the target under a fresh name made
    // exclusively (nobody can have planted anything there) and replaces the old one only
    // once it is complete: a failed write leaves the old template as it was.
    platform::Error beginError;
    std::optional<platform::SafeReplacement> replacement =
        platform::SafeReplacement::begin(target, platform::SafeReplacement::Kind::Folder, &beginError);
    if (!replacement) {
        presentError(TFFileIOError::fileIOError(ZVFileIOErrorCreateFolder, target));
        ZV_ERROR(QStringLiteral("failed to create directory: %1").arg(target));
        return false;
    }
    const QString package = replacement->path();
    ZV_INFO(QStringLiteral("creating template package at path: %1 ...").arg(package));

    ZV_INFO(QStringLiteral("saving template package..."));
    platform::Error error;
    // Saves to the sibling, not to the target, so a failure up to here has touched only the
    // sibling, which is then discarded.
    if (!saveDocumentToURL(QUrl::fromLocalFile(package), TFTemplateUTIType, &error)) {
        replacement->discard();
        // An empty domain means the save failed without saying why; a general write error stands
        // in so that the user still gets a message.
        presentError(error.domain().isEmpty() ? platform::Error(TFFileIOError::fileIOError(ZVFileIOErrorWriteData, package)) : error);
        ZV_ERROR(QStringLiteral("failed to generate template package at final location: %1").arg(package));
        return false;
    }
    bool ok = true;
    platform::Error commitError;
    if (!replacement->commit(&commitError)) {
        presentError(TFFileIOError::fileIOError(ZVFileIOErrorMoveItem, package));
        ZV_ERROR(QStringLiteral("failed to move template package to final location: %1").arg(package));
        ok = false;
    }
    // Gets the target rather than the package path: the sibling's name ends in random hex digits
    // and ".new", so the language test on the name would not work with it.
    if (m_dodud && DocumentSettings::userDefaults().boolForKey(EmitLocalizableTemplatesKey))
        writeLocalizableStrings(*m_dodud, target);
    return ok;
}

bool DodudDocument::createNewDodudFromDefaultTemplate(platform::Error* error)
{
    QString path = DocumentSettings::userDefaults().stringForKey(NewDocumentDefaultTemplatePreferenceKey);
    // A relative setting is looked up in the application's resources: "Templates/A" with resources
    // in "/opt/x" becomes "/opt/x/Templates/A". An absolute path is used as it stands.
    if (!QDir::isAbsolutePath(path))
        path = QDir(platform::Bundle::mainBundle().resourcePath()).filePath(path);
    platform::Error readError;
    // A read that reports success but leaves no comic counts as a failure too; it has no error of
    // its own, so the access error below is filled in.
    const bool ok = readDocumentFromURL(QUrl::fromLocalFile(path), TFTemplateUTIType, &readError) && m_dodud;
    if (!ok) {
        if (readError.domain().isEmpty())
            readError = TFFileIOError::fileIOError(ZVFileIOErrorAccessFolder, path);
        presentError(readError);
        ZV_ERROR(QStringLiteral("failed to open default template: %1, error: %2").arg(path, readError.localizedFailureReason()));
        platform::setError(error, readError);
    }
    // Done after a failure as well. Without a URL the document is untitled, and a later save
    // cannot land on the template it came from.
    setFileURL(QUrl());
    setFileType(preferredSaveType());
    return ok;
}

// The document's comic and warnings stay as they were until the reader has delivered a comic; the
// early returns come before both are touched.
bool DodudDocument::readDodudFromPath(const QString& path, const QString& type, platform::Error* error)
{
    PackageReader::Options options;
    options.workingStorage = workingStorage(error);
    if (options.workingStorage.isNull())
        return false;
    // Both template types count, which decides how the reader treats the package and whether the
    // user's defaults are applied below.
    options.isTemplate = type == TFTemplateUTIType || type == TF2TemplateUTIType;
    std::optional<PackageReader::Result> result = PackageReader::readPackageFromPath(path, options, error);
    if (!result)
        return false;
    if (!result->dodud) {
        // A template of a script alone has no comic to give.
        platform::setError(error, TFFileIOError::fileIOError(ZVFileIOErrorAccessFolder, path));
        return false;
    }
    m_documentWarningsArray.append(result->warnings);
    setDodud(result->dodud);
    // Comes after setDodud, so the marks are set with the new comic in place. Each index becomes a
    // range of one page: 4 is passed as 4 and 5.
    for (const qint64 index : result->dirtyPages)
        markDirtyPagesFrom(index, index + 1);
    // A new comic starts with this user's zoom, layout and import choices instead of those stored
    // in the template; other documents keep what they were saved with.
    if (options.isTemplate) {
        const platform::UserDefaults& defaults = DocumentSettings::userDefaults();
        if (const auto& settings = m_dodud->viewSettings()) {
            settings->setZoomLevel(defaults.floatForKey(DefaultZoomKey));
            // The setting is read as a number and truncated: 1.0 gives true, 0.4 gives 0 and so
            // false.
            settings->setScriptVerticalLayout(int(defaults.floatForKey(VerticalEditorLayoutKey)) != 0);
        }
        // The setting is stored in the negative, hence the inversion: true there turns importing
        // off.
        m_dodud->setImportImages(!DocumentSettings::userDefaults().boolForKey(DontImportImagesKey));
    }
    updateChangeCount(ChangeType::Done);
    return true;
}
