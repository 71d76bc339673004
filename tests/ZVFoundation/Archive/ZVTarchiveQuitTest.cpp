// Background work in flight when the application object goes (tarchive_quit_probe):
// the program ends cleanly, the delegate hears nothing, the packing finishes whole (with
// every folder, the default answer to the question nobody answered) and the extraction
// is either whole or removed.

#include "ArchiveTestSupport.h"

#include <tests/support/Files.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace archivetest;
using namespace tftest;

namespace {

// Runs the probe with its standard output going to `output`; answers its wait status.
int runProbe(const QStringList& arguments, const QString& output)
{
    const QByteArray program(TARCHIVE_QUIT_PROBE_PATH);
    std::vector<QByteArray> bytes = {program};
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray outputPath = QFile::encodeName(output);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(outputPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            _exit(127);
        execv(program.constData(), argv.data());
        _exit(127);
    }
    int status = -1;
    if (child > 0)
        waitpid(child, &status, 0);
    return status;
}

TEST(TarchiveQuit, WorkInFlightEndsWithTheApplication)
{
    QTemporaryDir dir;
    const QString toPack = dir.filePath(QStringLiteral("package"));
    writeFile(toPack + QStringLiteral("/Info.plist"), "<plist/>");
    writeFile(toPack + QStringLiteral("/Images/a.png"), randomBytes(300000, 3));
    writeFile(toPack + QStringLiteral("/Thumbnails/Page_1.tif"), "t");

    // Something worth extracting: many entries, so the work is usually still running.
    const QString toExtractFrom = dir.filePath(QStringLiteral("source"));
    for (int i = 0; i < 400; ++i)
        writeFile(toExtractFrom + QStringLiteral("/Pages/page-%1.bin").arg(i), randomBytes(20000, quint32(i)));
    const QString archiveToExtract = dir.filePath(QStringLiteral("big.tfa"));
    ASSERT_TRUE(ZVTarchive::archivePath(toExtractFrom, archiveToExtract, nullptr, nullptr));

    const QString written = dir.filePath(QStringLiteral("written.tfa"));
    const QString filled = dir.filePath(QStringLiteral("filled"));
    QDir().mkpath(filled);

    // A plain fork and exec: QProcess starts children in the parent's memory until they
    // exec (vfork), which the thread sanitizer cannot follow; it then reports races in
    // the tests that run after this one.
    const QString output = dir.filePath(QStringLiteral("probe-output.txt"));
    const int status = runProbe({toPack, written, archiveToExtract, filled}, output);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(output), QByteArray("quitting\nquit done\n"));

    // The package was written whole, every folder in it.
    const QString check = dir.filePath(QStringLiteral("check"));
    QDir().mkpath(check);
    ASSERT_TRUE(ZVTarchive::unarchivePath(written, check, nullptr));
    EXPECT_EQ(snapshot(check), snapshot(toPack));

    // Cancelled (the empty folder it filled is gone) or finished before the quit.
    if (QFileInfo::exists(filled)) {
        EXPECT_EQ(snapshot(filled), snapshot(toExtractFrom));
    }
}

}  // namespace
