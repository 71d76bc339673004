// Background work in flight when the application object goes (tarchive_quit_probe):
// the program ends cleanly, the delegate hears nothing, the packing finishes whole (with
// every folder, the default answer to the question nobody answered) and the extraction
// is either whole or removed.

#include "ArchiveTestSupport.h"

#include <tests/support/Files.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace archivetest;
using namespace tftest;

namespace {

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

    QProcess probe;
    probe.start(QStringLiteral(TARCHIVE_QUIT_PROBE_PATH), {toPack, written, archiveToExtract, filled});
    ASSERT_TRUE(probe.waitForFinished(120000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(out, QStringLiteral("quitting\nquit done\n"));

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
