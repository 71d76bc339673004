#include <ZVFoundation/Archive/ZVTarchiveDelegate.h>

// A delegate that answers nothing: damaged archives fail, every folder is packed, and
// the notices of the background interface go nowhere.

bool ZVTarchiveDelegate::unarchiveShouldContinueWithUnexpectedlyShortFileFromPath(ZVTarchive*, const QString&)
{
    return false;
}

bool ZVTarchiveDelegate::archiveShouldIncludeDirectoryInPackage(ZVTarchive*, const QString&)
{
    return true;
}

void ZVTarchiveDelegate::archiveWasSuccessfulForPath(ZVTarchive*, const QString&) {}
void ZVTarchiveDelegate::archiveDidFailForPath(ZVTarchive*, const QString&) {}
void ZVTarchiveDelegate::archiveProgressForArchive(ZVTarchive*, double) {}
void ZVTarchiveDelegate::unarchiveWasSuccessfulFromPath(ZVTarchive*, const QString&, const QString&) {}
void ZVTarchiveDelegate::unarchiveDidFailFromPath(ZVTarchive*, const QString&, const QString&) {}
void ZVTarchiveDelegate::unarchiveProgress(ZVTarchive*, double) {}
void ZVTarchiveDelegate::archiverDidCancelFileAtPath(ZVTarchive*, const QString&) {}
