#pragma once

// What a ZVTarchive tells the object that asked for the work. Every operation is
// optional; the defaults say what the archiver does when nobody answers.

#include <QString>

class ZVTarchive;

class ZVTarchiveDelegate {
public:
    virtual ~ZVTarchiveDelegate() = default;

    // An archive stopped at a damaged entry (or one that was refused). Returning true
    // accepts what was extracted before it as the result. `sender` is null for the
    // class operations.
    virtual bool unarchiveShouldContinueWithUnexpectedlyShortFileFromPath(ZVTarchive* sender, const QString& path);

    // The background interface, always called on the main thread.
    virtual bool archiveShouldIncludeDirectoryInPackage(ZVTarchive* archiver, const QString& relativePath);
    virtual void archiveWasSuccessfulForPath(ZVTarchive* archiver, const QString& path);
    virtual void archiveDidFailForPath(ZVTarchive* archiver, const QString& path);
    virtual void archiveProgressForArchive(ZVTarchive* archiver, double fraction);
    virtual void unarchiveWasSuccessfulFromPath(ZVTarchive* archiver, const QString& fromPath, const QString& toPath);
    virtual void unarchiveDidFailFromPath(ZVTarchive* archiver, const QString& fromPath, const QString& toPath);
    virtual void unarchiveProgress(ZVTarchive* archiver, double fraction);
    virtual void archiverDidCancelFileAtPath(ZVTarchive* archiver, const QString& path);
};
