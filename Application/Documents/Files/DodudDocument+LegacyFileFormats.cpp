#include <Application/Documents/Files/DodudDocument+LegacyFileFormats.h>

#include <Application/Documents/DodudDocument.h>
#include <Application/Model/Dodud/Dodud+XMLAdditions.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVFoundation/Logging/ZVLog.h>

namespace ToonfoldDocuments {

bool readLegacyXMLArchiveFromURL(DodudDocument& document, const QUrl& url, platform::Error* error)
{
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    // The same step as the current archive's: a cut-off archive asks whether to keep
    // what came before the damage.
    const QString storage = document.unarchiveIntoWorkingStorage(path, error);
    if (storage.isNull()) {
        ZV_ERROR(QStringLiteral("Unable to unarchive legacy file: %1").arg(path));
        return false;
    }
    ZV_INFO(QStringLiteral("unarchived TF 1 tarball to: %1").arg(storage));
    QList<platform::ValueMap> warnings;
    std::shared_ptr<Dodud> dodud = ToonfoldModel::dodudFromLegacyFolder(storage, path, &warnings, error);
    bool ok = dodud != nullptr;
    if (dodud) {
        document.setDodud(dodud);
        if (!document.dodud()) {
            ZV_ERROR(QStringLiteral("dodud was not able to be unarchived"));
            ok = false;
        }
    }
    for (const platform::ValueMap& warning : warnings)
        document.documentWarnings().append(platform::Value(warning));
    // Untitled, so that saving asks for a place and writes the current format.
    document.setFileURL(QUrl());
    document.setFileType(DodudDocument::preferredSaveType());
    document.setScript(std::make_shared<Script>());
    return ok;
}

}  // namespace ToonfoldDocuments
