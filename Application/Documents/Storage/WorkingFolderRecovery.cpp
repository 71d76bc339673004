/*
 * Answers what recovery asks about an entry of the working folder: which types count as comics,
 * what type the contents have, and whether the name is one to leave alone. It keeps no state of
 * its own and relies on the shared document controller and the shared bundled assets manager.
 */
#include <Application/Documents/Storage/WorkingFolderRecovery.h>

#include <Application/Documents/Files/TFDocumentTypes.h>

#include <ZVDodudKit/Model/Assets/HVBundledAssetsManager.h>

#include <ZVFoundation/Services/ZVWorkingFolder.h>

#include <Platform/Core/Documents/DocumentController.h>

#include <QUrl>

namespace ToonfoldDocuments {

QStringList WorkingFolderRecovery::documentTypes() { return {TFArchiveUTIType, TFDocumentUTIType}; }

QString WorkingFolderRecovery::typeForContentsOfPath(const QString& path)
{
    platform::Error error;
    // The error is dropped: the returned type is the whole answer.
    return platform::DocumentController::sharedDocumentController()->typeForContentsOfURL(QUrl::fromLocalFile(path), &error);
}

bool WorkingFolderRecovery::shouldIgnoreTempPath(const QString& name)
{
    // Names are compared whole and case-sensitively, apart from the leading dot: "FiltersThumbs"
    // is ignored, "FiltersThumbs2" is not.
    return name.startsWith(u'.') || name == ZVImageCacheFolderName || name == QLatin1String("FiltersThumbs")
           || name == HVBundledAssetsManager::sharedBundledAssetsManager()->cacheDirectoryName();
}

}  // namespace ToonfoldDocuments
