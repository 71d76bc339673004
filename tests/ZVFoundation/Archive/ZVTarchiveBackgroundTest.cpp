/*
 * Drives the archiver's in-background calls from start to final message. A fixture builds a small
 * source folder, a test starts packing or extraction, and a recording delegate turns the closing
 * callbacks into lines of text. The delegate has to be set before the operation starts and wait()
 * has to follow it, because messages reach the main thread through its event loop. The tests then
 * compare outcome, progress and folder questions with what is on disk, for complete, cancelled and
 * failed runs.
 */
#include "ArchiveTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <ZVFoundation/Archive/ZVTarchive.h>

#include <Platform/Core/SystemLog.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using namespace archivetest;
using namespace tftest;

namespace {

// Records what the archiver reports, and where.
class BackgroundDelegate : public ZVTarchiveDelegate {
public:
    // Paths are compared whole, so excluding "Thumbnails" leaves "Thumbnails2" in. With
    // cancelOnQuestion the folder itself is still accepted; the cleared flag is what stops the
    // work.
    bool archiveShouldIncludeDirectoryInPackage(ZVTarchive* archiver, const QString& relativePath) override
    {
        note();
        askedFolders << relativePath;
        if (cancelOnQuestion)
            archiver->setShouldContinue(false);
        return !excludedFolders.contains(relativePath);
    }
    void archiveWasSuccessfulForPath(ZVTarchive*, const QString& path) override { finish(QStringLiteral("archived ") + path); }
    void archiveDidFailForPath(ZVTarchive*, const QString& path) override { finish(QStringLiteral("archive failed ") + path); }
    void archiveProgressForArchive(ZVTarchive*, double fraction) override
    {
        note();
        progress.push_back(fraction);
    }
    void unarchiveWasSuccessfulFromPath(ZVTarchive*, const QString& from, const QString& to) override
    {
        finish(QStringLiteral("unarchived ") + from + QStringLiteral(" to ") + to);
    }
    void unarchiveDidFailFromPath(ZVTarchive*, const QString& from, const QString& to) override
    {
        finish(QStringLiteral("unarchive failed ") + from + QStringLiteral(" to ") + to);
    }
    void unarchiveProgress(ZVTarchive*, double fraction) override
    {
        note();
        progress.push_back(fraction);
    }
    void archiverDidCancelFileAtPath(ZVTarchive*, const QString& path) override { finish(QStringLiteral("cancelled ") + path); }

    // Runs the event loop until the outcome has arrived.
    bool wait()
    {
        // A lost message fails the test after 30 seconds and does not hang it. An outcome already
        // recorded ends the loop at once, which is why a second operation needs a fresh delegate.
        QDeadlineTimer deadline(30000);
        while (outcomes.isEmpty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(1);
        }
        // One more pass runs what was queued behind the outcome, so a surplus second outcome would
        // show in the exact list comparisons.
        QCoreApplication::processEvents();
        return !outcomes.isEmpty();
    }

    // No lock guards these fields: they count on callbacks running on the thread that calls
    // wait(). A callback from another thread turns onMainThread false for good.
    QStringList outcomes;
    std::vector<double> progress;
    QStringList askedFolders;
    QStringList excludedFolders;
    bool cancelOnQuestion = false;
    bool onMainThread = true;

private:
    void note()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            onMainThread = false;
    }
    void finish(const QString& outcome)
    {
        note();
        outcomes << outcome;
    }
};

class BackgroundTarchive : public ::testing::Test {
protected:
    // Four files, three of them in folders of their own, give seven archive entries. Images/a.png
    // holds nearly all the bytes, and the test with the halved archive depends on that.
    void SetUp() override
    {
        writeFile(source() + u'/' + QStringLiteral("Info.plist"), "<plist/>");
        writeFile(source() + u'/' + QStringLiteral("Images/a.png"), randomBytes(200000, 9));
        writeFile(source() + u'/' + QStringLiteral("Thumbnails/Page_1.tif"), "t");
        writeFile(source() + u'/' + QStringLiteral("Thumbnails2/b.png"), "b");
        archiver->setDelegate(&delegate);
    }

    QString source() const { return m_dir.filePath(QStringLiteral("source")); }
    QString archive() const { return m_dir.filePath(QStringLiteral("comic.tfa")); }

    QTemporaryDir m_dir;
    std::shared_ptr<ZVTarchive> archiver = std::make_shared<ZVTarchive>();
    BackgroundDelegate delegate;
};

TEST_F(BackgroundTarchive, RoundTripReportsProgressOnTheMainThread)
{
    archiver->archiveInBackground(true, source(), archive());
    ASSERT_TRUE(delegate.wait());
    EXPECT_EQ(delegate.outcomes, QStringList{QStringLiteral("archived ") + archive()});
    ASSERT_FALSE(delegate.progress.empty());
    // Equal neighbours pass; a step backwards does not.
    EXPECT_TRUE(std::is_sorted(delegate.progress.begin(), delegate.progress.end()));
    EXPECT_EQ(delegate.progress.back(), 1.0);

    const QString dest = m_dir.filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    // The fixture's delegate already holds an outcome, so waiting on it again would return before
    // the extraction has ended.
    BackgroundDelegate reader;
    archiver->setDelegate(&reader);
    archiver->unarchiveInBackground(true, archive(), dest, true);
    ASSERT_TRUE(reader.wait());
    EXPECT_EQ(reader.outcomes, QStringList{QStringLiteral("unarchived ") + archive() + QStringLiteral(" to ") + dest});
    // One fraction after each entry, the last one whole.
    EXPECT_EQ(reader.progress.size(), size_t(entryPaths(archive()).size()));
    // Compared exactly: after the last of the seven entries the fraction must be 1.0, not merely
    // close to it.
    EXPECT_EQ(reader.progress.back(), 1.0);
    EXPECT_EQ(snapshot(dest), snapshot(source()));
    EXPECT_TRUE(delegate.onMainThread);
    EXPECT_TRUE(reader.onMainThread);
}

TEST_F(BackgroundTarchive, ExcludedFoldersAreLeftOutWithTheirContents)
{
    delegate.excludedFolders = {QStringLiteral("Thumbnails")};
    // On the calling thread: the archive is there when the call returns.
    archiver->archiveInBackground(false, source(), archive());
    EXPECT_TRUE(QFileInfo::exists(archive()));
    ASSERT_TRUE(delegate.wait());
    EXPECT_EQ(delegate.outcomes, QStringList{QStringLiteral("archived ") + archive()});
    EXPECT_TRUE(delegate.askedFolders.contains(QStringLiteral("Images")));

    QStringList paths = entryPaths(archive());
    // Sorted because the stored order is not under test here. The list has neither the excluded
    // folder's own entry nor the file in it.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("Images/"), QStringLiteral("Images/a.png"), QStringLiteral("Info.plist"),
                                  QStringLiteral("Thumbnails2/"), QStringLiteral("Thumbnails2/b.png")}));
}

TEST_F(BackgroundTarchive, CancellingRemovesTheArchive)
{
    delegate.cancelOnQuestion = true;
    archiver->archiveInBackground(true, source(), archive());
    ASSERT_TRUE(delegate.wait());
    // A cancelled run ends in this single outcome, with no success or failure message beside it.
    EXPECT_EQ(delegate.outcomes, QStringList{QStringLiteral("cancelled ") + archive()});
    EXPECT_FALSE(QFileInfo::exists(archive()));
    // The flag stays cleared after the run; the archiver does not set it back when it stops.
    EXPECT_FALSE(archiver->shouldContinue());
}

TEST_F(BackgroundTarchive, AFailureLeavesFilesItDidNotWrite)
{
    // The source is missing, so the run fails while a file already stands at the destination.
    // Opening that file for writing too early, or deleting it by path during cleanup, would break
    // the last check.
    writeFile(archive(), "an older archive");
    archiver->archiveInBackground(true, m_dir.filePath(QStringLiteral("missing")), archive());
    ASSERT_TRUE(delegate.wait());
    EXPECT_EQ(delegate.outcomes, QStringList{QStringLiteral("archive failed ") + archive()});
    EXPECT_EQ(readFile(archive()), QByteArray("an older archive"));
}

// A destination that cannot be created is logged like every failure and also said on
// standard error, as the bare text.
TEST_F(BackgroundTarchive, AnOpenFailureIsAlsoSaidOnStandardError)
{
    // The parent folder does not exist, so the archive cannot be opened for writing. The last
    // check shows that the folder is not created on the way.
    const QString unreachable = m_dir.filePath(QStringLiteral("missing/comic.tfa"));
    QStringList logged;
    platform::setSystemLogSink([&](const QString& line) { logged << line; });
    ::testing::internal::CaptureStderr();
    // Run on the calling thread, so that the failure falls between the start and the end of the
    // capture.
    archiver->archiveInBackground(false, source(), unreachable);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The sink refers to a local list and has to be removed before that list goes out of scope.
    platform::setSystemLogSink({});
    ASSERT_TRUE(delegate.wait());
    EXPECT_EQ(delegate.outcomes, QStringList{QStringLiteral("archive failed ") + unreachable});
    // The whole captured text must match, so a log line that also went to standard error would
    // fail this.
    EXPECT_EQ(said, "archive_write_open failed\n");
    EXPECT_EQ(logged.filter(QStringLiteral("Archive write open failed")).size(), 1) << logged.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("missing"))));
}

// A failed extraction removes what it added: the whole destination when it was empty
// before, else only the new items.
TEST_F(BackgroundTarchive, FailedExtractionRemovesOnlyWhatItAdded)
{
    ASSERT_TRUE(ZVTarchive::archivePath(source(), archive(), nullptr, nullptr));
    const QByteArray whole = readFile(archive());
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.tfa"));
    // Half of the archive ends inside Images/a.png: the file's 200000 random bytes outweigh
    // everything else, so the middle falls in its data wherever the entry is stored.
    writeFile(damaged, whole.left(whole.size() / 2));

    for (bool withProgress : {false, true}) {
        SCOPED_TRACE(withProgress ? "counted" : "not counted");
        const QString filled = m_dir.filePath(QStringLiteral("filled"));
        // The folder is rebuilt in both rounds, so that leftovers of the first cannot pass for
        // items of the second. The file keep.txt is there before the extraction and must outlive
        // its cleanup.
        QDir(filled).removeRecursively();
        writeFile(filled + u'/' + QStringLiteral("keep.txt"), "keep");
        BackgroundDelegate first;
        archiver->setDelegate(&first);
        archiver->unarchiveInBackground(true, damaged, filled, withProgress);
        ASSERT_TRUE(first.wait());
        EXPECT_EQ(first.outcomes, QStringList{QStringLiteral("unarchive failed ") + damaged + QStringLiteral(" to ") + filled});
        EXPECT_EQ(QDir(filled).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("keep.txt")});

        const QString empty = m_dir.filePath(QStringLiteral("empty"));
        // Has to be made again in the second round, since a failed extraction into an empty folder
        // takes the folder away too.
        QDir().mkpath(empty);
        BackgroundDelegate second;
        archiver->setDelegate(&second);
        archiver->unarchiveInBackground(true, damaged, empty, withProgress);
        ASSERT_TRUE(second.wait());
        EXPECT_FALSE(QFileInfo::exists(empty));
    }
    // The loop's delegates are gone by now, so the archiver must not keep the address of the last
    // one.
    archiver->setDelegate(nullptr);
}

}  // namespace
