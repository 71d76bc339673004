/*
 * Decides from the file system's type name whether a path is on a local volume. The remaining
 * volume information is only logged, and doubt counts as local.
 */
#include <ZVAppKit/Additions/NSWorkspace+ZVAdditions.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/UI/Workspace/Workspace.h>

#include <QSet>

namespace ZVAppKit {

namespace {

// File systems whose files live on another computer.
bool isNetworkFileSystem(const QString& type)
{
    // Entries must be lower case, because the name is lowered before the lookup. Whole names are
    // compared, so each FUSE form needs its own entry: "NFS4" is found as "nfs4", but a type such
    // as "fuseblk" counts as local.
    static const QSet<QString> network = {
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),         QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"),        QStringLiteral("ncpfs"),
        QStringLiteral("afs"),        QStringLiteral("9p"),           QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("davfs"),        QStringLiteral("fuse.davfs2"),
        QStringLiteral("ceph"),       QStringLiteral("fuse.ceph"),    QStringLiteral("glusterfs"),
        QStringLiteral("fuse.glusterfs"), QStringLiteral("lustre"),   QStringLiteral("fuse.smbnetfs"),
    };
    return network.contains(type.toLower());
}

QString yesNo(bool flag)
{
    return flag ? QStringLiteral("YES") : QStringLiteral("NO");
}

}  // namespace

bool isPathLocal(const QString& path)
{
    bool removable = false, writable = false, unmountable = false;
    QString description, type;
    if (platform::Workspace::getFileSystemInfoForPath(path, &removable, &writable, &unmountable, &description, &type)) {
        ZV_DEBUG(QStringLiteral("path: %1 is removable: %2, writeable: %3, unmountable: %4")
                     .arg(path, yesNo(removable), yesNo(writable), yesNo(unmountable)));
        ZV_DEBUG(QStringLiteral("\tdescription: %1 fsType: %2").arg(description, type));
    } else {
        ZV_ERROR(QStringLiteral("unable to retrieve filesystem info for path: %1").arg(path));
    }
    // A failed query that leaves the type empty arrives here too, so it logs both the error and
    // this message and still answers true.
    if (type.isEmpty()) {
        ZV_INFO(QStringLiteral("Error getting filesystem type, assuming the save is local"));
        return true;
    }
    return !isNetworkFileSystem(type);
}

}  // namespace ZVAppKit
