/*
 * Packs small folder trees with ZVTarchive, extracts them again, and checks names, bytes, entry
 * order, progress, delegate questions and errors. The fixture supplies a source folder, a
 * destination folder and an archive path inside one temporary folder. A test fills the source and
 * calls pack(), then reads the raw tar headers behind the eight opening bytes, or extracts and
 * compares snapshots of the two trees. Damaged or foreign archives are made by cutting or patching
 * the bytes of a good one. Error objects often start out with a stale code, so that a call which
 * merely leaves them alone does not pass for one that clears them.
 */
#include "ArchiveTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Archive/ZVTarchive.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <clocale>
#include <sys/stat.h>
#include <unistd.h>

using namespace archivetest;
using namespace tftest;

namespace {

// Names a member of RecordingDelegate, so pass it only together with a delegate of that class;
// where a test has no delegate, the selector is nullptr too.
const ZVTarchive::ProgressSelector kProgress = static_cast<ZVTarchive::ProgressSelector>(&RecordingDelegate::progress);

// The snapshot the extracted copy should have: names in composed form.
QMap<QString, QString> composed(const QMap<QString, QString>& items)
{
    // Only the keys are normalised and the values are taken over as they are. "Cafe" followed by
    // U+0301 becomes "Caf" followed by U+00E9. Two names that differ only in composition would
    // fall together here, the later one replacing the earlier.
    QMap<QString, QString> result;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        result.insert(it.key().normalized(QString::NormalizationForm_C), it.value());
    return result;
}

// GoogleTest builds a new fixture object for each test, so no test sees the folders or the archive
// of another. The archive lies beside the source folder and not in it; otherwise packing would
// come across its own output.
class TarchiveTest : public ::testing::Test {
protected:
    QString source() const { return m_dir.filePath(QStringLiteral("source")); }
    QString destination() const { return m_dir.filePath(QStringLiteral("destination")); }
    QString archive() const { return m_dir.filePath(QStringLiteral("comic.tfa")); }

    // Both folders must exist before a test runs: packing a missing source and extracting into a
    // missing destination are failures of their own, tested below. The archive file is not created
    // here.
    void SetUp() override
    {
        QDir().mkpath(source());
        QDir().mkpath(destination());
    }

    // Packs source() into archive() and hands on the answer of archivePath. The selector follows
    // the delegate: with no delegate both are nullptr. A second call in the same test writes to
    // the same path again.
    bool pack(RecordingDelegate* delegate = nullptr, platform::Error* error = nullptr)
    {
        return ZVTarchive::archivePath(source(), archive(), delegate, delegate ? kProgress : nullptr, error);
    }

    // Owns everything the paths above point to; the folder is deleted with the fixture, so paths
    // must not be used beyond the test.
    QTemporaryDir m_dir;
};

TEST_F(TarchiveTest, RoundTripKeepsTreeNamesAndBytes)
{
    writeFile(source() + u'/' + QStringLiteral("Info.plist"), "<plist/>");
    writeFile(source() + u'/' + QStringLiteral("index.xml.gz"), randomBytes(3000, 1));
    // 24 MiB and 77 bytes is 25165901 bytes, not a multiple of tar's 512-byte block: the last
    // block holds 77 bytes of data and 435 of padding, which must not turn up in the extracted
    // file.
    writeFile(source() + u'/' + QStringLiteral("Images/large.jpg"), randomBytes(24 * 1024 * 1024 + 77, 2));
    writeFile(source() + u'/' + QStringLiteral("Images/empty.bin"), QByteArray());
    writeFile(source() + u'/' + QStringLiteral(".DS_Store"), "hidden");
    writeFile(source() + u'/' + QStringLiteral(".hidden/inner.txt"), "inner");
    writeFile(source() + u'/' + QStringLiteral("Bilder/Ärger ü.png"), randomBytes(700, 3));
    writeFile(source() + u'/' + QStringLiteral("日本語/ファイル.txt"), "kana");
    writeFile(source() + u'/' + QStringLiteral("😀 smile.txt"), "emoji");
    // Decomposed on disk; the archive stores the composed name.
    writeFile(source() + u'/' + QStringLiteral("Cafe\u0301.txt"), "accent");
    // The last part of this path has 140 + 4 = 144 characters. The ustar name field holds 100
    // bytes and a path can be split into prefix and name only at a slash, so this name needs a pax
    // record.
    writeFile(source() + u'/' + QStringLiteral("deep/") + QString(140, u'n') + QStringLiteral(".txt"), "long name");
    // Folders without files reach the copy only if folders have entries of their own in the
    // archive; the second call also covers empty folders nested in one another.
    makeFolder(source(), QStringLiteral("Thumbnails"));
    makeFolder(source(), QStringLiteral("Empty/Nested/Deeper"));
    writeFile(source() + u'/' + QStringLiteral("tool.sh"), "#!/bin/sh\n");
    QFile::setPermissions(source() + QStringLiteral("/tool.sh"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);

    // Neither the current folder nor the locale may change, and a relative current
    // folder must not matter.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // The locale has to be installed on the machine: setlocale answers null for one it does not
    // know, and the test stops here.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Taken after the folder and the locale were changed, so that the comparisons below show only
    // what packing and extracting did to the process.
    const ProcessState before = ProcessState::now();

    RecordingDelegate delegate;
    // Code 1 is there to be cleared: after a success the caller must find code 0, not what an
    // earlier call left behind.
    platform::Error error(QStringLiteral("stale"), 1);
    ASSERT_TRUE(pack(&delegate, &error));
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(before, ProcessState::now());
    ASSERT_FALSE(delegate.fractions.empty());
    EXPECT_EQ(delegate.fractions.back(), 1.0);

    error = platform::Error(QStringLiteral("stale"), 1);
    ASSERT_TRUE(ZVTarchive::unarchivePath(archive(), destination(), nullptr, &error));
    EXPECT_EQ(error.code(), 0);
    EXPECT_EQ(before, ProcessState::now());

    const QMap<QString, QString> extracted = snapshot(destination());
    // Only the source side is put in composed form. If the extraction wrote a decomposed name, the
    // two maps would differ, as the snapshot of the destination is compared untouched.
    EXPECT_EQ(extracted, composed(snapshot(source())));
    EXPECT_TRUE(extracted.contains(QStringLiteral("Caf\u00e9.txt")));
    EXPECT_TRUE(QFileInfo(destination() + QStringLiteral("/tool.sh")).permissions() & QFile::ExeOwner);
    // setlocale works on the whole process, so the tests that run later in this program would
    // otherwise inherit the German locale.
    std::setlocale(LC_ALL, "C");
}

TEST_F(TarchiveTest, EmptyFolderGivesHeaderAndEmptyStream)
{
    RecordingDelegate delegate;
    ASSERT_TRUE(pack(&delegate));
    // With no entries there is no fraction per entry to report, and the closing 1.0 is the only
    // call.
    EXPECT_EQ(delegate.fractions, std::vector<double>{1.0});
    const QByteArray bytes = readFile(archive());
    EXPECT_EQ(bytes.left(8), QByteArray("dFnT0011"));
    EXPECT_TRUE(tarHeaders(bytes.mid(8)).empty());
    // A tar stream ends with two zero blocks of 512 bytes, 1024 in all, behind the eight opening
    // bytes. More is accepted, because tar writers may pad the end to a larger record.
    EXPECT_GE(bytes.size(), 8 + 1024);

    EXPECT_TRUE(ZVTarchive::unarchivePath(archive(), destination(), nullptr));
    EXPECT_TRUE(snapshot(destination()).isEmpty());
}

// Each entry is a ustar header after a small pax header that says names are stored
// as bytes; other pax records appear only where ustar has no room.
TEST_F(TarchiveTest, StreamIsUstarWithBinaryNames)
{
    writeFile(source() + u'/' + QStringLiteral("Images/page.png"), "png");
    writeFile(source() + u'/' + QStringLiteral("Ärger.txt"), "umlaut");
    ASSERT_TRUE(pack());

    const QByteArray bytes = readFile(archive());
    ASSERT_EQ(bytes.left(8), QByteArray("dFnT0011"));
    const std::vector<TarHeader> headers = tarHeaders(bytes.mid(8));
    QList<char> types;
    for (const TarHeader& header : headers) {
        types << header.type;
        // The literal is in two pieces because "\000" would be read as a single octal escape,
        // giving one NUL and no digits. The length 8 is given since the NUL would otherwise end
        // the array: six bytes of magic, then the version "00".
        EXPECT_EQ(header.magic, QByteArray("ustar\0" "00", 8)) << header.name.constData();
    }
    // 'x' is a pax header, '0' a file and '5' a folder. The top-level file comes first, then the
    // folder Images, then the file in it, each behind its own pax header.
    EXPECT_EQ(types, (QList<char>{'x', '0', 'x', '5', 'x', '0'}));
    ASSERT_EQ(headers.size(), 6u);
    const QByteArray umlaut = QStringLiteral("Ärger.txt").toUtf8();
    EXPECT_TRUE(headers[0].data.contains("hdrcharset=BINARY\n"));
    EXPECT_TRUE(headers[0].data.contains(QByteArray("path=") + umlaut + '\n'));
    // The number that opens a pax record counts the whole record, itself included: 2 digits, a
    // space, 17 characters of text and the newline make 21. Comparing the whole data, and not just
    // looking for the text, shows that an ASCII name brings no path record with it.
    EXPECT_EQ(headers[2].data, QByteArray("21 hdrcharset=BINARY\n"));
    EXPECT_EQ(headers[3].name, QByteArray("Images/"));
    EXPECT_EQ(headers[4].data, QByteArray("21 hdrcharset=BINARY\n"));
    EXPECT_EQ(headers[5].name, QByteArray("Images/page.png"));
    EXPECT_EQ(headers[5].data, QByteArray("png"));
}

TEST_F(TarchiveTest, HeaderBytesDecideWhetherAFileIsRead)
{
    writeFile(source() + u'/' + QStringLiteral("page.txt"), "page");
    ASSERT_TRUE(pack());
    const QByteArray good = readFile(archive());

    struct Case {
        const char* name;
        QByteArray bytes;  // empty: no file at all
        bool extracted;
    };
    // Going by these cases, the first four bytes decide and the four after them may differ:
    // "dFnT9999" is read, "dFnX0011" is not. A tar stream without the opening bytes is refused,
    // and so is a file too short to hold them.
    const Case cases[] = {
        {"as written", good, true},
        {"other version", QByteArray("dFnT9999") + good.mid(8), true},
        {"other magic", QByteArray("dFnX0011") + good.mid(8), false},
        {"plain tar", good.mid(8), false},
        {"three bytes", QByteArray("dFn"), false},
        {"missing file", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath(QStringLiteral("case.tfa"));
        // The path is the same for all cases, so the file of the previous one has to go; otherwise
        // "missing file" would find the three bytes of the case before it.
        QFile::remove(path);
        if (!c.bytes.isEmpty())
            writeFile(path, c.bytes);
        QTemporaryDir out;
        platform::Error error(QStringLiteral("stale"), 1);
        RecordingDelegate delegate;
        EXPECT_EQ(ZVTarchive::unarchivePath(path, out.path(), &delegate, &error), c.extracted);
        // A file that is no archive gives no error object and asks no question.
        EXPECT_EQ(error.code(), 0);
        // The refusal shows in the return value alone, so a caller that looks only at the error
        // would take it for a success. The delegate is asked about damaged archives, not about
        // files of another kind.
        EXPECT_TRUE(delegate.questions.isEmpty());
        // The comparison with an empty array for the refused cases counts on readFile answering
        // nothing for a file that does not exist.
        EXPECT_EQ(readFile(out.filePath(QStringLiteral("page.txt"))), c.extracted ? QByteArray("page") : QByteArray());
    }
}

// Each folder's entry is followed at once by everything it holds (extractors such as
// GNU tar set a folder's mode and times at the first entry outside it); within a
// folder, its files come first, then its folders, each in literal name order, so that
// the package's top-level files still open the archive.
TEST_F(TarchiveTest, EntriesComeFolderByFolder)
{
    // The files are written in another order than the expected one, so the order of creation
    // cannot pass for the sorting.
    writeFile(source() + u'/' + QStringLiteral("Info.plist"), "i");
    writeFile(source() + u'/' + QStringLiteral("index.xml.gz"), "x");
    writeFile(source() + u'/' + QStringLiteral("Thumbnails/Page_1.tif"), "t");
    writeFile(source() + u'/' + QStringLiteral("Images/b.png"), "b");
    writeFile(source() + u'/' + QStringLiteral("Images/a.png"), "a");
    writeFile(source() + u'/' + QStringLiteral("Images/Sub/c.png"), "c");
    writeFile(source() + u'/' + QStringLiteral("Images/Sub/Deeper/d.png"), "d");
    writeFile(source() + u'/' + QStringLiteral("Images/z.png"), "z");
    writeFile(source() + u'/' + QStringLiteral("Images-old/x.png"), "o");
    ASSERT_TRUE(pack());

    QStringList paths = entryPaths(archive());
    // Folder entries end with a slash, which is cut off in place so that the expected list can
    // hold plain paths.
    for (QString& path : paths) {
        if (path.endsWith(u'/'))
            path.chop(1);
    }
    // Literal order puts "Info.plist" before "index.xml.gz", as capitals sort before small
    // letters. Sorting whole paths would go wrong at "Images-old": '-' sorts before '/', so that
    // folder would land between "Images" and "Images/a.png" and tear the folder from its contents.
    const QStringList expected = {
        QStringLiteral("Info.plist"),
        QStringLiteral("index.xml.gz"),
        QStringLiteral("Images"),
        QStringLiteral("Images/a.png"),
        QStringLiteral("Images/b.png"),
        QStringLiteral("Images/z.png"),
        QStringLiteral("Images/Sub"),
        QStringLiteral("Images/Sub/c.png"),
        QStringLiteral("Images/Sub/Deeper"),
        QStringLiteral("Images/Sub/Deeper/d.png"),
        QStringLiteral("Images-old"),
        QStringLiteral("Images-old/x.png"),
        QStringLiteral("Thumbnails"),
        QStringLiteral("Thumbnails/Page_1.tif"),
    };
    // Joined to one string each, a mismatch is printed as text with one path per line.
    EXPECT_EQ(paths.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST_F(TarchiveTest, ProgressCountsEntriesFromZero)
{
    for (const char* name : {"a", "b", "c"})
        writeFile(source() + u'/' + QString::fromLatin1(name), name);
    RecordingDelegate delegate;
    ASSERT_TRUE(pack(&delegate));
    // Three entries give 0/3, 1/3 and 2/3, then the closing 1.0. The division is done in float and
    // widened afterwards: double(1.0f / 3.0f) is about 0.33333334 and not equal to 1.0 / 3.0, and
    // the vectors are compared exactly.
    const std::vector<double> expected = {0.0, double(1.0f / 3.0f), double(2.0f / 3.0f), 1.0};
    EXPECT_EQ(delegate.fractions, expected);
}

// A link is packed as what it leads to when that lies inside the folder; what lies
// outside is never packed, and a dangling link stops packing with an error.
TEST_F(TarchiveTest, LinksArePackedAsTheirTargetsInsideTheFolderOnly)
{
    QTemporaryDir outside;
    writeFile(outside.path() + u'/' + QStringLiteral("secret.txt"), "secret");
    writeFile(source() + u'/' + QStringLiteral("real/file.txt"), "real");
    ASSERT_TRUE(QFile::link(source() + QStringLiteral("/real/file.txt"), source() + QStringLiteral("/copy.txt")));
    // A relative target counts from the folder that holds the link, so "real" means source()/real;
    // the link before this one is absolute. Both forms must be recognised as lying inside.
    ASSERT_TRUE(QFile::link(QStringLiteral("real"), source() + QStringLiteral("/folder-link")));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("secret.txt")), source() + QStringLiteral("/leak.txt")));
    ASSERT_TRUE(QFile::link(outside.path(), source() + QStringLiteral("/leak-folder")));

    // Links that lead outside are left out without an error: packing still succeeds, and only
    // their absence from the copy tells of them.
    ASSERT_TRUE(pack());
    ASSERT_TRUE(ZVTarchive::unarchivePath(archive(), destination(), nullptr));
    const QMap<QString, QString> extracted = snapshot(destination());
    EXPECT_EQ(extracted.value(QStringLiteral("copy.txt")), snapshot(source() + QStringLiteral("/real")).value(QStringLiteral("file.txt")));
    // "d" is how the snapshot marks a folder. A link to a folder inside becomes an empty folder;
    // the files behind it are packed once, under their real path.
    EXPECT_EQ(extracted.value(QStringLiteral("folder-link")), QStringLiteral("d"));
    EXPECT_FALSE(extracted.contains(QStringLiteral("folder-link/file.txt")));
    EXPECT_FALSE(extracted.contains(QStringLiteral("leak.txt")));
    EXPECT_FALSE(extracted.contains(QStringLiteral("leak-folder")));

    // Added only now, since the packing above has to succeed and this link makes the next one
    // fail.
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere"), source() + QStringLiteral("/dangling")));
    RecordingDelegate delegate;
    platform::Error error;
    EXPECT_FALSE(pack(&delegate, &error));
    EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
    EXPECT_EQ(error.code(), ZVFileIOErrorWriteData);
    ASSERT_TRUE(error.underlyingError().has_value());
    EXPECT_EQ(error.underlyingError()->code(), ENOENT);
    // The error's path is the archive being written, not the entry that failed; the name of the
    // link is found only in the texts checked below.
    EXPECT_EQ(error.filePath(), archive());
    EXPECT_TRUE(error.localizedFailureReason().contains(QStringLiteral("dangling")));
    EXPECT_TRUE(error.localizedDescription().startsWith(QStringLiteral("The archive could not be written: ")));
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("dangling")));
    // No progress for the failing entry, but 1.0 at the end all the same.
    ASSERT_GE(delegate.fractions.size(), 2u);
    EXPECT_EQ(delegate.fractions.back(), 1.0);
    EXPECT_LT(delegate.fractions[delegate.fractions.size() - 2], 1.0);
}

TEST_F(TarchiveTest, UnreachableFoldersAndFilesFailWithFileErrors)
{
    writeFile(source() + u'/' + QStringLiteral("page.txt"), "page");
    const QString missing = m_dir.filePath(QStringLiteral("missing"));
    const QString plainFile = source() + QStringLiteral("/page.txt");
    struct Case {
        const char* name;
        bool packing;
        QString from;
        QString to;
        qint64 code;
        QString errorPath;
        const char* fileName;   // in parentheses at the end of the failure reason
        const char* description;   // the start of what the user is told; nullptr: the generic text
    };
    const Case cases[] = {
        {"missing source", true, missing, archive(), ZVFileIOErrorAccessFolder, missing, "missing", nullptr},
        {"missing source with a trailing slash", true, missing + u'/', archive(), ZVFileIOErrorAccessFolder,
         missing + u'/', "missing", nullptr},
        {"source is a file", true, plainFile, archive(), ZVFileIOErrorAccessFolder, plainFile, "page.txt", nullptr},
        {"destination in a missing folder", true, source(), missing + QStringLiteral("/a.tfa"), ZVFileIOErrorWriteData,
         missing + QStringLiteral("/a.tfa"), "a.tfa", "The archive could not be written: "},
        {"missing destination folder", false, archive(), missing + u'/', ZVFileIOErrorAccessFolder, missing + u'/',
         "missing", nullptr},
    };
    // The last case reads this archive. Without it the extraction would be refused because of the
    // file, which gives no error object, and the check on the folder would prove nothing.
    ASSERT_TRUE(pack());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Error error;
        RecordingDelegate delegate;
        const bool done = c.packing ? ZVTarchive::archivePath(c.from, c.to, &delegate, kProgress, &error)
                                    : ZVTarchive::unarchivePath(c.from, c.to, &delegate, &error);
        EXPECT_FALSE(done);
        EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
        EXPECT_EQ(error.code(), c.code);
        // The path comes back just as the caller gave it, trailing slash included, while the name
        // in the failure reason is still "missing" and not empty.
        EXPECT_EQ(error.filePath(), c.errorPath);
        // Every one of them is a system error of the moment.
        ASSERT_TRUE(error.underlyingError().has_value());
        EXPECT_EQ(error.underlyingError()->domain(), platform::NSPOSIXErrorDomain);
        EXPECT_TRUE(error.localizedFailureReason().endsWith(QStringLiteral(" (%1)").arg(QLatin1String(c.fileName))))
            << error.localizedFailureReason().toStdString();
        if (c.description) {
            EXPECT_TRUE(error.localizedDescription().startsWith(QLatin1String(c.description)))
                << error.localizedDescription().toStdString();
        }
        // These calls fail before any progress is reported, without even the closing 1.0 that a
        // failure in the middle of packing sends.
        EXPECT_TRUE(delegate.fractions.empty());
        // Neither packing nor extracting may create the missing folder on its way to the error.
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

// An archive cut short: what came before the damage is kept when the delegate says so.
TEST_F(TarchiveTest, DamagedTailIsPutToTheDelegate)
{
    writeFile(source() + u'/' + QStringLiteral("a.bin"), randomBytes(5000, 4));
    writeFile(source() + u'/' + QStringLiteral("b.bin"), randomBytes(5000, 5));
    writeFile(source() + u'/' + QStringLiteral("c.bin"), randomBytes(5000, 6));
    ASSERT_TRUE(pack());
    const QByteArray whole = readFile(archive());
    std::vector<TarHeader> headers = tarHeaders(whole.mid(8));
    // Drops the pax headers and keeps the files, so that index 2 is c.bin, the last of the three.
    std::erase_if(headers, [](const TarHeader& header) { return header.type != '0'; });
    ASSERT_EQ(headers.size(), 3u);
    // Header offsets count from the start of the tar stream; the eight opening bytes are added to
    // get a position in the file.
    const qint64 lastHeader = 8 + headers[2].offset;

    struct Case {
        const char* name;
        qint64 length;
        bool hasDelegate;
        bool answer;
        bool result;
    };
    // A header takes 512 bytes, so lastHeader + 512 + 2000 keeps 2000 of the 5000 bytes of c.bin,
    // and lastHeader + 300 ends inside its header. In both cases a.bin and b.bin are complete.
    // Having no delegate counts as a refusal.
    const Case cases[] = {
        {"data cut, accepted", lastHeader + 512 + 2000, true, true, true},
        {"data cut, declined", lastHeader + 512 + 2000, true, false, false},
        {"data cut, nobody asked", lastHeader + 512 + 2000, false, false, false},
        {"header cut, accepted", lastHeader + 300, true, true, true},
        {"header cut, declined", lastHeader + 300, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath(QStringLiteral("short.tfa"));
        writeFile(path, whole.left(c.length));
        QTemporaryDir out;
        RecordingDelegate delegate;
        delegate.answer = c.answer;
        platform::Error error(QStringLiteral("stale"), 1);
        EXPECT_EQ(ZVTarchive::unarchivePath(path, out.path(), c.hasDelegate ? &delegate : nullptr, &error), c.result);
        // The question is put exactly once for an archive and names the archive, not the damaged
        // entry.
        EXPECT_EQ(delegate.questions, c.hasDelegate ? QStringList{path} : QStringList{});
        if (c.result) {
            EXPECT_EQ(error.code(), 0);
        } else {
            EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
            EXPECT_EQ(error.code(), ZVFileIODamagedData);
            EXPECT_EQ(error.filePath(), path);
            // What went wrong is said where the user looks, not as a system error.
            EXPECT_TRUE(error.localizedDescription().startsWith(QStringLiteral("The archive could not be extracted: ")))
                << error.localizedDescription().toStdString();
            EXPECT_FALSE(error.underlyingError().has_value());
        }
        // The two whole files stay in the folder even when the answer was no: the answer decides
        // the return value and the error, and nothing is rolled back. Callers that want an empty
        // folder after a failure must clear it themselves.
        EXPECT_EQ(readFile(out.filePath(QStringLiteral("a.bin"))), randomBytes(5000, 4));
        EXPECT_EQ(readFile(out.filePath(QStringLiteral("b.bin"))), randomBytes(5000, 5));
        // The damaged entry leaves nothing that could pass for the whole file.
        EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("c.bin"))));
    }
}

TEST_F(TarchiveTest, ExtractionReplacesItemsOfTheSameName)
{
    writeFile(source() + u'/' + QStringLiteral("page.txt"), "new");
    writeFile(source() + u'/' + QStringLiteral("Images/a.png"), "png");
    ASSERT_TRUE(pack());
    writeFile(destination() + u'/' + QStringLiteral("page.txt"), "old and longer");
    writeFile(destination() + u'/' + QStringLiteral("Images/keep.png"), "keep");
    // A link of the same name is replaced, not written through.
    QTemporaryDir outside;
    writeFile(outside.path() + u'/' + QStringLiteral("target.txt"), "outside");
    QFile::remove(destination() + QStringLiteral("/page.txt"));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("target.txt")), destination() + QStringLiteral("/page.txt")));

    ASSERT_TRUE(ZVTarchive::unarchivePath(archive(), destination(), nullptr));
    EXPECT_FALSE(QFileInfo(destination() + QStringLiteral("/page.txt")).isSymLink());
    EXPECT_EQ(readFile(destination() + QStringLiteral("/page.txt")), QByteArray("new"));
    // A folder that is there already is merged with the one in the archive: Images/a.png is added
    // and files the archive does not know stay.
    EXPECT_EQ(readFile(destination() + QStringLiteral("/Images/keep.png")), QByteArray("keep"));
    // Opening page.txt for writing would have followed the link and put "new" into this file
    // outside the destination. The link itself has to go first.
    EXPECT_EQ(readFile(outside.filePath(QStringLiteral("target.txt"))), QByteArray("outside"));
}

}  // namespace
