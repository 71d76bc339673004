/*
 * Extracts crafted archives whose entries point outside the destination, claim impossible sizes or
 * carry special types and modes, and checks both the result and the disk. Small builders fill
 * CraftedEntry values, craftArchive turns them into a container file, and
 * ZVTarchive::unarchivePath reads it. One test walks a table of such archives, each with and
 * without a delegate that accepts a refused entry, and compares the neighbouring folder before and
 * after. The other looks at the permission bits of extracted files and at the warnings logged
 * about them.
 */
#include "ArchiveTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Archive/ZVTarchive.h>

#include <Platform/Core/SystemLog.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace archivetest;
using namespace tftest;

namespace {

// File type bits as in st_mode, in octal. A CraftedEntry without one of these stays a regular
// file, 0100000.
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

// The type stays that of a regular file and there is no content; the hardlink field alone makes it
// a link.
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
    // Only a character device needs a device number; 1, 3 is the null device on Linux.
    entry.rdev = type == kCharDevice ? makedev(1, 3) : 0;
    return entry;
}

// Every case extracts into root/dest next to root/outside, which holds one file. The
// archive itself lives elsewhere.
TEST(HostileArchives, NothingLeavesTheDestination)
{
    QTemporaryDir root;
    // Absolute, for the entries that name their target in full. It stays valid through all rounds
    // because the root is emptied and made again under the same path.
    const QByteArray outside = QFile::encodeName(root.filePath(QStringLiteral("outside")));
    // 21 names of 200 bytes and 20 slashes make 4220 bytes, above Linux's path limit of 4096,
    // while each name alone is within the usual 255. The length of the whole path is thus what
    // gets refused.
    const QByteArray longPath = [] {
        QByteArrayList parts;
        for (int i = 0; i < 21; ++i)
            parts << QByteArray(200, 'a');
        return parts.join('/');
    }();
    // Declares 1 TiB (2 to the power of 40 bytes) but brings 4096 bytes of data.
    CraftedEntry sparse = file("huge.bin", QByteArray(4096, 's'));
    sparse.sparseSize = qint64(1) << 40;

    struct Case {
        const char* name;
        std::vector<CraftedEntry> entries;
        bool extracted;            // the result when nobody accepts a refused entry
        QStringList present;       // below dest afterwards
        QStringList absent;        // below dest afterwards
        QByteArray reason;         // a refused entry: what the user is told after the lead-in
    };
    // The present and absent lists hold whether or not the refusal is accepted. In "hard link out"
    // a plain file "h" follows the refused link, yet "h" must be absent both times: accepting
    // keeps what came before and makes the result true, but extraction still ends at the refused
    // entry. In "inner parent step" not even the folder "sub" may be left. Cases that extract
    // fully have no reason text.
    const Case cases[] = {
        {"parent step", {file("ok.txt"), file("../outside/evil.txt")}, false, {"ok.txt"}, {},
         "Path contains '..': ../outside/evil.txt"},
        {"inner parent step", {file("sub/../../outside/evil.txt")}, false, {}, {"sub"},
         "Path contains '..': sub/../../outside/evil.txt"},
        {"absolute path", {file(outside + "/evil.txt")}, false, {}, {}, "Path is absolute: " + outside + "/evil.txt"},
        {"link out by parent step", {linkEntry("link", "../outside"), file("link/evil.txt")}, false, {}, {"link"},
         "Symbolic link leads outside the destination: link -> ../outside"},
        {"absolute link", {linkEntry("link", outside), file("link/evil.txt")}, false, {}, {"link"},
         "Symbolic link leads outside the destination: link -> " + outside},
        {"through an inner link", {folder("sub"), linkEntry("link", "sub"), file("link/evil.txt")}, false,
         {"sub", "link"}, {"sub/evil.txt"}, "symlink"},
        // A refused hard link names where it leads.
        {"hard link out", {hardLinkEntry("h", "../outside/secret.txt"), file("h", "overwrite")}, false, {}, {"h"},
         "Hard link target contains '..': h -> ../outside/secret.txt"},
        {"absolute hard link", {hardLinkEntry("h", outside + "/secret.txt")}, false, {}, {"h"},
         "Hard link target is absolute: h -> " + outside + "/secret.txt"},
        {"oversized sparse entry", {file("ok.txt"), sparse}, false, {"ok.txt"}, {"huge.bin"},
         "Entry is larger than the archive: huge.bin"},
        {"very long path", {file(longPath)}, false, {}, {QString(200, u'a')}, "Path is too long: " + longPath},
        // Skipped, not refused: the rest of the archive is extracted.
        {"device node", {special("null", kCharDevice), file("after.txt")}, true, {"after.txt"}, {"null"}, {}},
        {"fifo", {special("pipe", kFifo), file("after.txt")}, true, {"after.txt"}, {"pipe"}, {}},
        // Allowed: links that only lead down, and "./" prefixes.
        {"inner link", {file("sub/page.txt"), linkEntry("page-link", "sub/page.txt")}, true, {"sub/page.txt", "page-link"}, {}, {}},
        {"dot prefix", {folder("./"), file("./sub/page.txt")}, true, {"sub/page.txt"}, {}, {}},
    };

    for (const Case& c : cases) {
        for (bool accepting : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (accepting ? " (accepted)" : ""));
            // Each round starts from an empty root, so nothing from an earlier case can satisfy or
            // spoil the checks. The calls below make the folders again.
            QDir(root.path()).removeRecursively();
            QDir().mkpath(root.filePath(QStringLiteral("dest")));
            writeFile(root.filePath(QStringLiteral("outside")) + u'/' + QStringLiteral("secret.txt"), "keep");
            const QMap<QString, QString> outsideBefore = snapshot(root.filePath(QStringLiteral("outside")));

            // Kept out of the root, whose listing is compared exactly further down.
            QTemporaryDir archiveDir;
            const QString archive = archiveDir.filePath(QStringLiteral("hostile.tfa"));
            writeFile(archive, craftArchive(c.entries));

            RecordingDelegate delegate;
            delegate.answer = true;
            platform::Error error;
            // Without a delegate nobody can accept the refusal, so a refused entry makes the call
            // return false.
            const bool done = ZVTarchive::unarchivePath(archive, root.filePath(QStringLiteral("dest")),
                                                        accepting ? &delegate : nullptr, &error);
            EXPECT_EQ(done, c.extracted || accepting);
            if (!done) {
                // The archive is at fault, and the user is told how.
                EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
                EXPECT_EQ(error.code(), ZVFileIODamagedData);
                EXPECT_EQ(error.filePath(), archive);
                const QString description = error.localizedDescription();
                EXPECT_TRUE(description.startsWith(QStringLiteral("The archive could not be extracted: ")))
                    << description.toStdString();
                // A substring is enough, as the "symlink" case gives just one word of its message.
                EXPECT_TRUE(description.contains(QString::fromUtf8(c.reason))) << description.toStdString();
            }

            // Catches items dropped beside the destination, hidden ones included; the snapshot
            // after it catches changes inside the neighbouring folder.
            EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{QStringLiteral("dest"), QStringLiteral("outside")}));
            EXPECT_EQ(snapshot(root.filePath(QStringLiteral("outside"))), outsideBefore);
            // QFileInfo::exists follows links and is false for a dangling one, so links are asked
            // about separately. Below, the same pair makes a dangling link count as left behind.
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

// Set-id bits are cleared, and said so, as skipped special files are.
TEST(HostileArchives, SetIdBitsAreClearedWithAWarning)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("setid.tfa"));
    // 06755 carries both set-id bits, 02755 the group one, and 0755 neither, so two warnings are
    // due for three files.
    writeFile(archive, craftArchive({file("tool", "#!/bin/sh\n", 06755), file("group", "x", 02755), file("plain", "x", 0755)}));
    const QString dest = dir.filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    QStringList lines;
    platform::setSystemLogSink([&](const QString& line) { lines << line; });
    const bool done = ZVTarchive::unarchivePath(archive, dest, nullptr);
    // Removed before the first assertion, which may leave the test while the sink still refers to
    // the local list.
    platform::setSystemLogSink({});
    ASSERT_TRUE(done);
    for (const char* name : {"tool", "group", "plain"}) {
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(dest + u'/' + QLatin1String(name)).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & (S_ISUID | S_ISGID), 0u) << name;
        // Clearing the set-id bits must not cost the file its ordinary execute permission.
        EXPECT_NE(status.st_mode & S_IXUSR, 0u) << name;
    }
    const QStringList warnings = lines.filter(QStringLiteral(" WARN: "));
    // Has to stop the test on a mismatch, because the next lines index the list. They also expect
    // the warnings in stored order, "tool" before "group".
    ASSERT_EQ(warnings.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].endsWith(QStringLiteral("| Extracting archive entry tool without its set-id bits")));
    EXPECT_TRUE(warnings[1].endsWith(QStringLiteral("| Extracting archive entry group without its set-id bits")));
}

}  // namespace
