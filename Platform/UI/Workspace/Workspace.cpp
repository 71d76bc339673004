/*
 * Describes volumes and passes URLs and files to the desktop. Two function-local statics hold
 * replaceable handlers: openURL and revealFiles use theirs when it is set and QDesktopServices
 * otherwise, and the setters return the old handler so that a caller can put it back.
 */
#include <Platform/UI/Workspace/Workspace.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <utility>

namespace platform {

namespace {

// The kernel's flag for the device a partition or disk lives on.
bool isRemovableDevice(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        return false;
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).fileName();
    const QString block = QStringLiteral("/sys/class/block/") + name;
    // A partition has no flag of its own, but its entry links into its disk's folder, so the
    // second path reads the disk's. For /dev/sdb1 the first path fails to open and the second
    // gives the flag of sdb.
    for (const QString& flag : {block + QStringLiteral("/removable"), block + QStringLiteral("/../removable")}) {
        QFile file(flag);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}

Workspace::URLOpener& urlOpener()
{
    static Workspace::URLOpener opener;
    return opener;
}

}  // namespace

bool Workspace::openURL(const QUrl& url)
{
    if (const Workspace::URLOpener& opener = urlOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

Workspace::URLOpener Workspace::setURLOpener(URLOpener opener)
{
    return std::exchange(urlOpener(), std::move(opener));
}

namespace {

Workspace::FileRevealer& fileRevealer()
{
    static Workspace::FileRevealer revealer;
    return revealer;
}

}  // namespace

bool Workspace::revealFiles(const QList<QUrl>& urls)
{
    if (const Workspace::FileRevealer& revealer = fileRevealer())
        return revealer(urls);
    // Without a file-manager service here, each file's folder is opened (once).
    QStringList folders;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) {
            const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
            if (!folders.contains(folder))
                folders.append(folder);
        }
    bool shown = false;
    // openUrl stands left of the || so that every folder is tried even after one has opened; a
    // single success makes the answer true.
    for (const QString& folder : folders)
        shown = QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) || shown;
    return shown;
}

Workspace::FileRevealer Workspace::setFileRevealer(FileRevealer revealer)
{
    return std::exchange(fileRevealer(), std::move(revealer));
}

bool Workspace::getFileSystemInfoForPath(const QString& path, bool* removable, bool* writable, bool* unmountable,
                                         QString* description, QString* type)
{
    // A path that does not exist yet is asked about through its nearest existing folder.
    QFileInfo info(path);
    // With only /media/usb existing, /media/usb/new/a.txt climbs two steps and stops there. The
    // root and empty-path tests make sure the loop ends.
    while (!info.exists() && !info.isRoot() && !info.filePath().isEmpty())
        info = QFileInfo(info.absolutePath());
    const QStorageInfo storage(info.absoluteFilePath());
    if (!storage.isValid() || !storage.isReady())
        return false;
    const QByteArray device = storage.device();
    // The out-parameters are written only past the check above, so they keep their values when the
    // answer is false.
    if (removable)
        *removable = isRemovableDevice(device);
    if (writable)
        *writable = !storage.isReadOnly();
    // Volumes without a device node, such as network shares and tmpfs, count as not unmountable.
    if (unmountable)
        *unmountable = !storage.isRoot() && device.startsWith("/dev/");
    if (description)
        *description = QString::fromLocal8Bit(device);
    if (type)
        *type = QString::fromLatin1(storage.fileSystemType());
    return true;
}

}  // namespace platform
