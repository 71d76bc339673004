/*
 * Writes small archives with ZipWriter and checks them twice, field by field through the test
 * reader and from outside with unzip and zipinfo. A writer is used in a fixed order: create, then
 * addEntry followed by its writes for each entry, then close. Adding an entry also finishes the
 * one before it, so a failure to close an entry surfaces in a later call. The failure tests rely
 * on this when they predict which call returns false and what the error holds.
 */
#include <Application/Exporters/Archive/ZipWriter.h>

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>
#include <tests/support/ZipEntries.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ToonfoldExporters;
using namespace tftest;

namespace {

// About 33 kB made of 17 different lines in rotation. It is repetitive enough to deflate to under
// a tenth, and long enough to be split over two writes.
QByteArray compressible()
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "panel " + QByteArray::number(i % 17) + " balloon\n";
    return text;
}

// Packs a date as zip headers hold it: years since 1980 from bit 9, the month from bit 5, the day
// in the low five bits. 4 March 2026 gives 46 × 512 + 3 × 32 + 4 = 23652. Years before 1980 don't
// fit.
quint16 dosDate(const QDate& d)
{
    return quint16((d.year() - 1980) << 9 | d.month() << 5 | d.day());
}

// Hours start at bit 11 and minutes at bit 5; seconds are halved to fit five bits. 05:06:08 gives
// 5 × 2048 + 6 × 32 + 4 = 10436. An odd second would lose one.
quint16 dosTime(const QTime& t)
{
    return quint16(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
}

}  // namespace

// The layout EPUB readers insist on and a seekable writer can give: the stored entry is
// method 0 with its bytes right after its name; nothing has an extra field, a data
// descriptor or a zip64 record; dates are local time; the others are deflated at level 9.
TEST(ZipWriter, WritesPlainEntriesThatPeerToolsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.zip"));
    // The second is even because zip times have a step of two seconds; zipinfo can then print
    // exactly 05:06:08.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 8), Qt::LocalTime);
    const QByteArray text = compressible();
    {
        // The block destroys the writer before the file is read back.
        platform::Error error;
        auto zip = ZipWriter::create(path, &error);
        ASSERT_TRUE(zip) << error.localizedDescription().toStdString();
        ASSERT_TRUE(zip->addEntry(QStringLiteral("mimetype"), ZipWriter::Compression::Stored, when));
        ASSERT_TRUE(zip->write("application/epub+zip"));
        // Entries are closed by the next one and by the archive's close.
        ASSERT_TRUE(zip->addEntry(QStringLiteral("META-INF/text.xml"), ZipWriter::Compression::Deflated, when));
        // Two writes to one entry must come out as one continuous text, with no seam at byte 1000.
        ASSERT_TRUE(zip->write(text.left(1000)));
        ASSERT_TRUE(zip->write(text.mid(1000)));
        // Gets no write at all: an entry without data must still be a valid one.
        ASSERT_TRUE(zip->addEntry(QStringLiteral("empty"), ZipWriter::Compression::Deflated, when));
        ASSERT_TRUE(zip->close(&error)) << error.localizedDescription().toStdString();
    }

    const ZipContents zip = readZipEntries(readFile(path));
    ASSERT_TRUE(zip.problem.isEmpty()) << zip.problem.toStdString();
    EXPECT_FALSE(zip.hasZip64Records);
    ASSERT_EQ(zip.entries.size(), 3);
    const ZipEntry& mimetype = zip.entries[0];
    EXPECT_EQ(mimetype.name, QStringLiteral("mimetype"));
    EXPECT_EQ(mimetype.method, 0);
    EXPECT_EQ(mimetype.compressedSize, 20u);
    // The local header takes 30 bytes and the name mimetype 8, so the data begins at 38 only if
    // there is no extra field between them.
    EXPECT_EQ(mimetype.dataOffset, 38);
    EXPECT_EQ(mimetype.data, QByteArray("application/epub+zip"));
    EXPECT_EQ(zip.entries[1].method, 8);
    EXPECT_EQ(zip.entries[1].data, text);
    EXPECT_LT(zip.entries[1].compressedSize, zip.entries[1].size / 10);
    EXPECT_EQ(zip.entries[2].data, QByteArray());
    for (const ZipEntry& e : zip.entries) {
        SCOPED_TRACE(e.name.toStdString());
        // Bit 3 would mean that the sizes follow the data instead of standing in the local header.
        EXPECT_EQ(e.flags & 8, 0) << "data descriptor";
        // Bits 1 and 2 tell how hard deflate tried; the value 2 stands for maximum compression.
        // They stay zero for the stored entry.
        EXPECT_EQ(e.flags & 6, e.method == 8 ? 2 : 0) << "deflate level bits";
        EXPECT_EQ(e.localExtraLength, 0);
        EXPECT_EQ(e.centralExtraLength, 0);
        EXPECT_EQ(e.dosDate, dosDate(when.date()));
        EXPECT_EQ(e.dosTime, dosTime(when.time()));
    }

    ASSERT_TRUE(ranSuccessfully(runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), path})));
    QByteArray info;
    ASSERT_TRUE(ranSuccessfully(runTool(QStringLiteral("zipinfo"), {QStringLiteral("-v"), path}), &info));
    EXPECT_TRUE(info.contains("compression method:                             none (stored)"));
    // The empty entry counts as well, since it was added as deflated.
    EXPECT_EQ(info.count("compression sub-type (deflation):               maximum"), 2);
    EXPECT_EQ(info.count("extended local header:                          no"), 3);
    EXPECT_EQ(info.count("length of extra field:                          0 bytes"), 3);
    EXPECT_TRUE(info.contains("file last modified on (DOS date/time):          2026 Mar 4 05:06:08"));
    QByteArray extracted;
    // With -p unzip sends the bare contents to standard output, so they can be compared byte for
    // byte.
    ASSERT_TRUE(ranSuccessfully(runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("META-INF/text.xml")}),
                                &extracted));
    EXPECT_EQ(extracted, text);
}

// Each step reports minizip's refusal with the archive's path; the test's planned failure
// of the n-th call stands for a full disk or a lost file system.
TEST(ZipWriter, EveryStepReportsItsFailure)
{
    // One planned failure: the given occurrence of a step is refused, and failingCall is the
    // number of the writer call that must report it, with 0 for create.
    struct Case {
        ZipWriter::Step step;
        int occurrence;
        int failingCall;   // which of the calls below answers false
    };
    // Closing an entry has no call of its own. The first CloseEntry fails inside call 3, which
    // adds the second entry, and the second one inside call 5, the archive's close.
    const Case cases[] = {
        {ZipWriter::Step::Create, 1, 0},     {ZipWriter::Step::AddEntry, 1, 1},   {ZipWriter::Step::AddEntry, 2, 3},
        {ZipWriter::Step::Write, 1, 2},      {ZipWriter::Step::Write, 2, 4},      {ZipWriter::Step::CloseEntry, 1, 3},
        {ZipWriter::Step::CloseEntry, 2, 5}, {ZipWriter::Step::Close, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << " occurrence " << c.occurrence);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.cbz"));
        // Declared before the writer, so it outlives it and ends with this round of the loop.
        ZipWriter::InjectedFailure failure(c.step, c.occurrence);
        platform::Error error;
        int call = 0;
        auto zip = ZipWriter::create(path, &error);
        bool ok = bool(zip);
        // 1 add, 2 write, 3 add (closing the first entry), 4 write, 5 close (closing the second entry).
        if (ok) {
            // The && chain stops at the first false, so call keeps the number of the step that
            // failed.
            ok = (++call, zip->addEntry(QStringLiteral("Page-001.jpg"), ZipWriter::Compression::Deflated, QDateTime::currentDateTime(), &error))
              && (++call, zip->write("first", &error))
              && (++call, zip->addEntry(QStringLiteral("Page-002.jpg"), ZipWriter::Compression::Deflated, QDateTime::currentDateTime(), &error))
              && (++call, zip->write("second", &error))
              && (++call, zip->close(&error));
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(call, c.failingCall);
        EXPECT_EQ(error.domain(), ZipWriterErrorDomain);
        EXPECT_EQ(error.filePath(), path);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        // Except when create fails, the unfinished file is still there while the writer lives;
        // getting rid of it is up to the caller.
        EXPECT_EQ(QFile::exists(path), c.step != ZipWriter::Step::Create);
    }
}

// The writer doesn't make parent folders. Besides the path, the error must carry a failure reason,
// which the planned failures above don't check.
TEST(ZipWriter, CreatingInAMissingFolderFailsWithTheSystemsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/book.epub"));
    platform::Error error;
    EXPECT_FALSE(ZipWriter::create(path, &error));
    EXPECT_EQ(error.domain(), ZipWriterErrorDomain);
    EXPECT_EQ(error.filePath(), path);
    EXPECT_FALSE(error.localizedFailureReason().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}
