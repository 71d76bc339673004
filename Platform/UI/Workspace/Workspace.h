#pragma once

// The platform's workspace: what the desktop knows about files and volumes.

#include <QString>

namespace platform {

class Workspace {
public:
    // What the volume holding `path` is: whether it is on a removable device, writable
    // and unmountable (a mounted device other than the root volume), the device's name
    // and the file-system type ("ext4", "nfs4", ...). False when the path lies on no
    // mounted volume; each out-parameter may be null.
    static bool getFileSystemInfoForPath(const QString& path, bool* removable, bool* writable, bool* unmountable,
                                         QString* description, QString* type);
};

}  // namespace platform
