#pragma once

// The platform's workspace: what the desktop knows about files and volumes.

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

class Workspace {
public:
    // What the volume holding `path` is: whether it is on a removable device, writable
    // and unmountable (a mounted device other than the root volume), the device's name
    // and the file-system type ("ext4", "nfs4", ...). False when the path lies on no
    // mounted volume; each out-parameter may be null.
    static bool getFileSystemInfoForPath(const QString& path, bool* removable, bool* writable, bool* unmountable,
                                         QString* description, QString* type);

    // Opens the URL with the desktop's handler for its scheme (a web page in the user's
    // browser); false when there is none. The URL is not checked: callers decide which
    // schemes they open.
    static bool openURL(const QUrl& url);

    // What openURL hands the URL to: the desktop (QDesktopServices) unless a program or a
    // test installs another. An empty opener restores the desktop; the old one is returned.
    using URLOpener = std::function<bool(const QUrl&)>;
    static URLOpener setURLOpener(URLOpener opener);

    // Shows the files selected in the desktop's file manager (its D-Bus ShowItems where
    // one answers, else their folder opened); false when nothing could show them.
    static bool revealFiles(const QList<QUrl>& urls);
    // What revealFiles hands the URLs to (the desktop unless a program or a test
    // installs another); an empty one restores the desktop, the old one is returned.
    using FileRevealer = std::function<bool(const QList<QUrl>&)>;
    static FileRevealer setFileRevealer(FileRevealer revealer);
};

}  // namespace platform
