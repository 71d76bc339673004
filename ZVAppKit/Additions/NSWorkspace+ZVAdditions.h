#pragma once

// Whether a path lies on a local volume.

#include <QString>

namespace ZVAppKit {

// True unless the volume's file system is a network one (NFS, SMB/CIFS, AFS, 9P,
// SSHFS, WebDAV, Ceph, GlusterFS, Lustre and their FUSE forms). Logs the volume's
// information at DEBUG; when it cannot be read, logs at ERROR; without a type, logs at
// INFO and answers true.
bool isPathLocal(const QString& path);

}  // namespace ZVAppKit
