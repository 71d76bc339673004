/*
 * Removes one item of whichever kind and turns a failure into a POSIX error that carries the path.
 */
#include <ZVFoundation/Additions/NSFileManager+ZVPortability.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace ZVPortability {

bool zvRemoveItemAtPath(const QString& path, platform::Error* error)
{
    const QFileInfo info(path);
    bool removed = false;
    int failure = ENOENT;
    // Links are tested first because isDir() follows them: a link to a folder would otherwise have
    // that folder's contents deleted.
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        QFile file(path);
        removed = file.remove();
        failure = EACCES;
    } else if (info.isDir()) {
        // Qt removes links inside the folder without following them.
        removed = QDir(path).removeRecursively();
        failure = EACCES;
    }
    if (!removed)
        platform::setError(error, platform::Error(platform::NSPOSIXErrorDomain, failure, {{platform::NSFilePathErrorKey, path}}));
    return removed;
}

}  // namespace ZVPortability
