#include "ArchiveTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <ZVFoundation/Archive/ZVTarchive.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace archivetest;
using namespace tftest;

namespace {

// The peer tools list names as they are, not escaped for an ASCII locale.
ToolOptions namesAsTheyAre(const QByteArray& input = {})
{
    return {.input = input, .environment = {QStringLiteral("LC_ALL=C.UTF-8")}};
}

// A small package with the names that stress a tar stream: non-ASCII, long, hidden,
// empty folders.
void makePackage(const QString& root, bool longNames)
{
    writeFile(root + u'/' + QStringLiteral("Info.plist"), "<plist/>");
    writeFile(root + u'/' + QStringLiteral("Images/photo.jpg"), randomBytes(1024 * 1024 + 3, 7));
    writeFile(root + u'/' + QStringLiteral("Bilder/Ärger ü.png"), randomBytes(900, 8));
    writeFile(root + u'/' + QStringLiteral("日本語.txt"), "kana");
    writeFile(root + u'/' + QStringLiteral(".hidden"), "hidden");
    makeFolder(root, QStringLiteral("Thumbnails/Empty"));
    if (longNames)
        writeFile(root + u'/' + QStringLiteral("deep/") + QString(150, u'n') + QStringLiteral(".txt"), "long");
}

// GNU tar does not know the pax keyword "hdrcharset" and says so; nothing else may
// be said.
QByteArray warnings(const QByteArray& err)
{
    QByteArrayList kept;
    for (const QByteArray& line : err.split('\n')) {
        if (!line.isEmpty() && !line.endsWith("Ignoring unknown extended header keyword 'hdrcharset'"))
            kept << line;
    }
    return kept.join('\n');
}

QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

class PeerTools : public ::testing::TestWithParam<const char*> {};

// What we write is a plain tar stream once the 8-byte header is taken off.
TEST_P(PeerTools, ListAndExtractTheStream)
{
    const QString program = tool(GetParam());
    ASSERT_FALSE(program.isEmpty()) << GetParam();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    makePackage(source, true);
    const QString archive = dir.filePath(QStringLiteral("comic.tfa"));
    ASSERT_TRUE(ZVTarchive::archivePath(source, archive, nullptr, nullptr));
    const QByteArray stream = readFile(archive).mid(8);

    const ToolResult list = runTool(program, {QStringLiteral("-tvf"), QStringLiteral("-")}, namesAsTheyAre(stream));
    EXPECT_EQ(list.exitCode, 0) << list.error.constData();
    EXPECT_EQ(warnings(list.error), QByteArray());
    const QString listing = QString::fromUtf8(list.output);
    for (const QString& path : snapshot(source).keys())
        EXPECT_TRUE(listing.contains(path)) << qPrintable(path);

    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const ToolResult extract = runTool(program, {QStringLiteral("-xf"), QStringLiteral("-"), QStringLiteral("-C"), out}, namesAsTheyAre(stream));
    EXPECT_EQ(extract.exitCode, 0) << extract.error.constData();
    EXPECT_EQ(warnings(extract.error), QByteArray());
    EXPECT_EQ(snapshot(out), snapshot(source));
}

INSTANTIATE_TEST_SUITE_P(Archive, PeerTools, ::testing::Values("tar", "bsdtar"));

// GNU tar sets a folder's final mode and times when it meets the first entry outside
// it. Run as an ordinary user, who cannot write into a read-only folder once its mode
// is set, it extracts a package with read-only folders that hold things, and it
// restores every folder's modification time. Our own tests run as root, which would
// hide both, so tar runs here as the user nobody.
TEST(PeerArchives, AnOrdinaryUsersGnuTarExtractsReadOnlyFoldersAndTheirTimes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running GNU tar as an unprivileged user needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QString setpriv = tool("setpriv");
    ASSERT_FALSE(setpriv.isEmpty());
    const QStringList asNobody = {QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--")};
    // A root folder an ordinary user cannot pass (a private chroot) leaves nothing to test.
    if (runTool(setpriv, asNobody + QStringList{tool("tar"), QStringLiteral("--version")}, {}).exitCode != 0)
        GTEST_SKIP() << "an ordinary user cannot run GNU tar on this system";

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    writeFile(source + u'/' + QStringLiteral("Info.plist"), "<plist/>");
    writeFile(source + u'/' + QStringLiteral("Images/a.png"), randomBytes(5000, 11));
    writeFile(source + u'/' + QStringLiteral("ro-dir/file.txt"), "read-only folder");
    writeFile(source + u'/' + QStringLiteral("ro-dir/sub/inner.txt"), "deeper");
    writeFile(source + u'/' + QStringLiteral("zz.txt"), "after the folders by name");
    makeFolder(source, QStringLiteral("Thumbnails/Empty"));
    const QStringList folders = {QStringLiteral("Images"), QStringLiteral("Thumbnails"), QStringLiteral("Thumbnails/Empty"),
                                 QStringLiteral("ro-dir/sub"), QStringLiteral("ro-dir")};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QByteArray path = QFile::encodeName(source + u'/' + folders[i]);
        if (folders[i].startsWith(QLatin1String("ro-dir"))) {
            ASSERT_EQ(::chmod(path.constData(), 0555), 0);
        }
        const timespec times[2] = {{1500000000, 0}, {1500000000 + 3600 * (i + 1), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    const QString archive = dir.filePath(QStringLiteral("comic.tfa"));
    ASSERT_TRUE(ZVTarchive::archivePath(source, archive, nullptr, nullptr));

    // A folder the unprivileged user can reach and write into.
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(out).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const ToolResult extract = runTool(setpriv, asNobody + QStringList{tool("tar"), QStringLiteral("-xf"), QStringLiteral("-"),
                                                                       QStringLiteral("-C"), out},
                                       namesAsTheyAre(readFile(archive).mid(8)));
    EXPECT_EQ(extract.exitCode, 0) << extract.error.constData();
    EXPECT_EQ(warnings(extract.error), QByteArray());
    EXPECT_EQ(snapshot(out), snapshot(source));

    // An ordinary user's tar takes the process mask off the stored modes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const QString& folder : folders) {
        struct stat stored, extracted;
        ASSERT_EQ(::stat(QFile::encodeName(source + u'/' + folder).constData(), &stored), 0);
        ASSERT_EQ(::stat(QFile::encodeName(out + u'/' + folder).constData(), &extracted), 0) << qPrintable(folder);
        EXPECT_EQ(extracted.st_mode & 07777, stored.st_mode & 07777 & ~mask) << qPrintable(folder);
        EXPECT_EQ(extracted.st_mtim.tv_sec, stored.st_mtim.tv_sec) << qPrintable(folder);
    }
}

// Archives whose streams the peers wrote, in each tar format, read back the same. The
// process locale is plain ASCII, so names must not depend on it.
TEST(PeerArchives, StreamsOfEveryTarFormatAreRead)
{
    struct Case {
        const char* program;
        QStringList format;
        bool longNames;
    };
    const Case cases[] = {
        {"tar", {QStringLiteral("--format=gnu")}, true},
        {"tar", {QStringLiteral("--format=posix")}, true},
        {"tar", {QStringLiteral("--format=ustar")}, false},
        {"tar", {QStringLiteral("--format=v7")}, false},
        {"bsdtar", {QStringLiteral("--format"), QStringLiteral("pax")}, true},
        {"bsdtar", {QStringLiteral("--format"), QStringLiteral("ustar")}, false},
    };
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.format.join(u' ').toStdString());
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        makePackage(source, c.longNames);
        const ToolResult pack = runTool(tool(c.program), QStringList{QStringLiteral("-cf"), QStringLiteral("-")} + c.format +
                                                             QStringList{QStringLiteral("-C"), source, QStringLiteral(".")},
                                        namesAsTheyAre());
        ASSERT_EQ(pack.exitCode, 0) << pack.error.constData();
        const QString archive = dir.filePath(QStringLiteral("peer.tfa"));
        writeFile(archive, QByteArray("dFnT0011") + pack.output);

        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        EXPECT_TRUE(ZVTarchive::unarchivePath(archive, out, nullptr));
        EXPECT_EQ(snapshot(out), snapshot(source));
    }
}

}  // namespace
