#include "ArchiveTestSupport.h"

#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Archive/ZVTarchive.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace archivetest;

namespace {

constexpr mode_t kFolder = 0040000;
constexpr mode_t kLink = 0120000;
constexpr mode_t kCharDevice = 0020000;
constexpr mode_t kFifo = 0010000;

CraftedEntry file(const QByteArray& path, const QByteArray& content = "x", mode_t perm = 0644)
{
    CraftedEntry entry;
    entry.path = path;
    entry.content = content;
    entry.perm = perm;
    return entry;
}

CraftedEntry folder(const QByteArray& path)
{
    CraftedEntry entry;
    entry.path = path;
    entry.type = kFolder;
    entry.perm = 0755;
    return entry;
}

CraftedEntry linkEntry(const QByteArray& path, const QByteArray& target)
{
    CraftedEntry entry;
    entry.path = path;
    entry.type = kLink;
    entry.perm = 0777;
    entry.symlink = target;
    return entry;
}

CraftedEntry hardLinkEntry(const QByteArray& path, const QByteArray& target)
{
    CraftedEntry entry;
    entry.path = path;
    entry.hardlink = target;
    return entry;
}

CraftedEntry special(const QByteArray& path, mode_t type)
{
    CraftedEntry entry;
    entry.path = path;
    entry.type = type;
    entry.rdev = type == kCharDevice ? makedev(1, 3) : 0;
    return entry;
}

// Every case extracts into root/dest next to root/outside, which holds one file. The
// archive itself lives elsewhere.
TEST(HostileArchives, NothingLeavesTheDestination)
{
    QTemporaryDir root;
    const QByteArray outside = QFile::encodeName(root.filePath(QStringLiteral("outside")));
    const QByteArray longPath = [] {
        QByteArrayList parts;
        for (int i = 0; i < 21; ++i)
            parts << QByteArray(200, 'a');
        return parts.join('/');
    }();
    CraftedEntry sparse = file("huge.bin", QByteArray(4096, 's'));
    sparse.sparseSize = qint64(1) << 40;

    struct Case {
        const char* name;
        std::vector<CraftedEntry> entries;
        bool extracted;            // the result when nobody accepts a refused entry
        QStringList present;       // below dest afterwards
        QStringList absent;        // below dest afterwards
    };
    const Case cases[] = {
        {"parent step", {file("ok.txt"), file("../outside/evil.txt")}, false, {"ok.txt"}, {}},
        {"inner parent step", {file("sub/../../outside/evil.txt")}, false, {}, {"sub"}},
        {"absolute path", {file(outside + "/evil.txt")}, false, {}, {}},
        {"link out by parent step", {linkEntry("link", "../outside"), file("link/evil.txt")}, false, {}, {"link"}},
        {"absolute link", {linkEntry("link", outside), file("link/evil.txt")}, false, {}, {"link"}},
        {"through an inner link", {folder("sub"), linkEntry("link", "sub"), file("link/evil.txt")}, false,
         {"sub", "link"}, {"sub/evil.txt"}},
        {"hard link out", {hardLinkEntry("h", "../outside/secret.txt"), file("h", "overwrite")}, false, {}, {"h"}},
        {"absolute hard link", {hardLinkEntry("h", outside + "/secret.txt")}, false, {}, {"h"}},
        {"oversized sparse entry", {file("ok.txt"), sparse}, false, {"ok.txt"}, {"huge.bin"}},
        {"very long path", {file(longPath)}, false, {}, {QString(200, u'a')}},
        // Skipped, not refused: the rest of the archive is extracted.
        {"device node", {special("null", kCharDevice), file("after.txt")}, true, {"after.txt"}, {"null"}},
        {"fifo", {special("pipe", kFifo), file("after.txt")}, true, {"after.txt"}, {"pipe"}},
        // Allowed: links that only lead down, and "./" prefixes.
        {"inner link", {file("sub/page.txt"), linkEntry("page-link", "sub/page.txt")}, true, {"sub/page.txt", "page-link"}, {}},
        {"dot prefix", {folder("./"), file("./sub/page.txt")}, true, {"sub/page.txt"}, {}},
    };

    for (const Case& c : cases) {
        for (bool accepting : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (accepting ? " (accepted)" : ""));
            QDir(root.path()).removeRecursively();
            QDir().mkpath(root.filePath(QStringLiteral("dest")));
            writeFile(root.filePath(QStringLiteral("outside")), QStringLiteral("secret.txt"), "keep");
            const QMap<QString, QString> outsideBefore = snapshot(root.filePath(QStringLiteral("outside")));

            QTemporaryDir archiveDir;
            const QString archive = archiveDir.filePath(QStringLiteral("hostile.tfa"));
            writeBytes(archive, craftArchive(c.entries));

            RecordingDelegate delegate;
            delegate.answer = true;
            platform::Error error;
            const bool done = ZVTarchive::unarchivePath(archive, root.filePath(QStringLiteral("dest")),
                                                        accepting ? &delegate : nullptr, &error);
            EXPECT_EQ(done, c.extracted || accepting);
            if (!done) {
                EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
                EXPECT_EQ(error.filePath(), archive);
            }

            EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{QStringLiteral("dest"), QStringLiteral("outside")}));
            EXPECT_EQ(snapshot(root.filePath(QStringLiteral("outside"))), outsideBefore);
            for (const QString& path : c.present)
                EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("dest/") + path)).isSymLink() ||
                            QFileInfo::exists(root.filePath(QStringLiteral("dest/") + path)))
                    << qPrintable(path);
            for (const QString& path : c.absent)
                EXPECT_FALSE(QFileInfo(root.filePath(QStringLiteral("dest/") + path)).isSymLink() ||
                             QFileInfo::exists(root.filePath(QStringLiteral("dest/") + path)))
                    << qPrintable(path);
        }
    }
}

TEST(HostileArchives, SetIdBitsAreCleared)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("setid.tfa"));
    writeBytes(archive, craftArchive({file("tool", "#!/bin/sh\n", 06755)}));
    const QString dest = dir.filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    ASSERT_TRUE(ZVTarchive::unarchivePath(archive, dest, nullptr));
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(dest + QStringLiteral("/tool")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & (S_ISUID | S_ISGID), 0u);
    EXPECT_NE(status.st_mode & S_IXUSR, 0u);
}

}  // namespace
