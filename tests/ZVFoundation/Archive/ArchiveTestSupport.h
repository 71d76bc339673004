#pragma once

// Helpers for the archive tests: folder trees made and compared by the test, archives
// crafted entry by entry, and a delegate that records what it hears.

#include <ZVFoundation/Archive/ZVTarchive.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <optional>
#include <vector>

namespace archivetest {

void makeFolder(const QString& root, const QString& relative);
// Incompressible bytes, the same for the same seed.
QByteArray randomBytes(qsizetype size, quint32 seed);

// Every item below a folder: "d" for a folder, "l:<target>" for a link, else a digest
// of the file's bytes and its size.
QMap<QString, QString> snapshot(const QString& root);

// Entry paths of an archive file (header included), in stored order.
QStringList entryPaths(const QString& archivePath);

// The 512-byte headers of a tar stream, up to its end marker.
struct TarHeader {
    qint64 offset = 0;
    char type = 0;
    QByteArray name;
    QByteArray magic;  // "ustar\0" then the version
    qint64 size = 0;
    QByteArray data;
};
std::vector<TarHeader> tarHeaders(const QByteArray& stream);

// One entry of a crafted archive.
struct CraftedEntry {
    QByteArray path;
    mode_t type = 0100000;  // regular file
    QByteArray content;
    mode_t perm = 0644;
    QByteArray symlink;
    QByteArray hardlink;
    dev_t rdev = 0;
    // Sparse: the declared size, and the data stands for its first bytes only.
    qint64 sparseSize = -1;
};
// A container file: the 8-byte header and a tar stream of the entries.
QByteArray craftArchive(const std::vector<CraftedEntry>& entries);

// Records progress and answers the damaged-tail question.
class RecordingDelegate : public ZVTarchiveDelegate {
public:
    void progress(ZVTarchive* sender, double fraction);
    bool unarchiveShouldContinueWithUnexpectedlyShortFileFromPath(ZVTarchive* sender, const QString& path) override;

    std::vector<double> fractions;
    QStringList questions;
    bool answer = true;
};

// The process's current folder and locale, to show that an operation left them alone.
struct ProcessState {
    static ProcessState now();
    QString currentFolder;
    QByteArray locale;
    friend bool operator==(const ProcessState&, const ProcessState&) = default;
};

}  // namespace archivetest
