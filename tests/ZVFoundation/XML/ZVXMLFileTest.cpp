/*
 * Writes and reads XML documents on disk: plain and compressed files, backups, failing
 * destinations, damaged or oversized input, compression in stretches through ZVGzipMemberCache,
 * pipes and the colour profile hooks. Each test works in its own temporary folder, and the file
 * name's ending decides whether the writer compresses. Expected results come from the same text
 * handled in memory or from the tools gzip and xmllint, which have to be installed. Input in
 * unusual forms is packed by the fixture's own gzip helper and not by the writer under test, so
 * that a mistake in the writer cannot hide one in the reader.
 */
#include "XMLTestSupport.h"

#include <tests/support/LogCapture.h>

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <Platform/Core/IndexPath.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVGzipMemberCache.h>
#include <ZVFoundation/XML/ZVXMLFile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <sys/stat.h>
#include <thread>

namespace {

using namespace xmltest;
using namespace tftest;
using platform::Value;

class ZVXMLFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestClasses();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with paths
        // built from a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Returns the data as one gzip member. Results can be joined with + to give a file of several
    // members, which gzip readers unpack as one text.
    static QByteArray gzip(const QByteArray& data)
    {
        // Room for the worst case, with 32 bytes more because a gzip header and trailer are longer
        // than zlib's own. With enough room a single deflate call with Z_FINISH can end the
        // stream.
        QByteArray out(int(compressBound(uLong(data.size()))) + 32, 0);
        z_stream zs{};
        // 15 is the largest window, 32 KB, and adding 16 asks zlib for a gzip wrapper in place of
        // its own.
        deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        zs.avail_in = uInt(data.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        deflate(&zs, Z_FINISH);
        // Cut to the bytes produced. The unused zeros would otherwise stand between members when
        // results are joined.
        out.resize(qsizetype(zs.total_out));
        deflateEnd(&zs);
        return out;
    }

    // A graph with every element kind and every kind of text the attributes carry.
    static Value richGraph()
    {
        auto sheet = std::make_shared<Sheet>();
        sheet->title = QString::fromUtf8("Tab\tquote\" amp& lt< apos' é\x01");
        sheet->origin = platform::Point(-1.5, 1e21);
        auto item = std::make_shared<Item>();
        item->name = QStringLiteral("item");
        item->owner = sheet;
        item->next = Value(platform::ValueMap{
            {QStringLiteral("key \"&<>' \t\n"), Value(platform::ValueList{Value(1), Value(0.5f), Value::null()})},
            {QStringLiteral("path"), platform::IndexPath::value({1, 2})},
            {QStringLiteral("point"), Value(platform::Point(1, 2))},
            // Characters that XML cannot carry in an attribute value, not even as references.
            {QString::fromLatin1("control \x01\x08\x0b\x1f") + QChar(0xFFFE) + QChar(0xFFFF), Value(2)},
        });
        // The same item twice, so the second place is stored as a reference. The gzip test
        // compares items[1] as read with items[0] as written, which holds only if that reference
        // was resolved to the full item.
        sheet->items = {Value(item), Value(item)};
        return Value(sheet);
    }

    // Deletes the folder with its contents when the fixture is destroyed at the end of the test.
    QTemporaryDir dir;
};

TEST_F(ZVXMLFileTest, GzipOutputPassesGzipAndHoldsThePlainText)
{
    const Value graph = richGraph();
    const QString gz = path("index.xml.gz");
    const QString plain = path("index.xml");
    platform::Error error;
    ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(graph, gz, Prefix, URL, &error)) << error.localizedFailureReason().toStdString();
    ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(graph, plain, Prefix, URL));
    // 1f 8b are the two bytes that open a gzip file.
    EXPECT_TRUE(readFile(gz).startsWith("\x1f\x8b"));
    EXPECT_TRUE(readFile(plain).startsWith("<?xml version=\"1.0\"?>\n<tf:Sheet "));

    // gzip -t checks the checksum and length in the trailer, and -dc unpacks to standard output
    // and leaves the file in place for the read below.
    EXPECT_TRUE(ranSuccessfully(runTool(QStringLiteral("gzip"), {QStringLiteral("-t"), gz})));
    const ToolResult unpacked = runTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), gz});
    EXPECT_EQ(unpacked.exitCode, 0);
    EXPECT_EQ(unpacked.output, readFile(plain));

    QList<ZVXMLUnarchiver::Warning> warnings;
    const auto back = ZVXMLUnarchiver::unarchiveObjectWithFile(gz, Prefix, URL, &warnings).objectAs<Sheet>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(back->title, graph.objectAs<Sheet>()->title);
    EXPECT_EQ(back->items[1].objectAs<Item>()->next, graph.objectAs<Sheet>()->items[0].objectAs<Item>()->next);
}

TEST_F(ZVXMLFileTest, CustomPrefixOutputPassesXmllint)
{
    for (const char* name : {"script.xml", "index.xml.gz"}) {
        const QString file = path(name);
        ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(richGraph(), file, Prefix, URL));
        // Error output is merged in, so that a message printed with exit code 0 still fails the
        // test through the check for empty output.
        const ToolResult xmllint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, {.mergeOutput = true});
        EXPECT_EQ(xmllint.exitCode, 0) << name << xmllint.output.toStdString();
        EXPECT_TRUE(xmllint.output.isEmpty()) << xmllint.output.toStdString();
    }
}

TEST_F(ZVXMLFileTest, SavingKeepsThePreviousFileAsBackup)
{
    for (const char* name : {"index.xml.gz", "Layers.xml"}) {
        const QString file = path(name);
        auto sheet = std::make_shared<Sheet>();
        sheet->title = QStringLiteral("first");
        ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(sheet, file, Prefix, URL));
        EXPECT_FALSE(QFile::exists(file + u'~'));
        const QByteArray first = readFile(file);
        sheet->title = QStringLiteral("second");
        ASSERT_TRUE(ZVXMLArchiver::archiveRootObject(sheet, file, Prefix, URL));
        // Compares bytes and not contents: the backup has to be the earlier file as it stood, not
        // a newly compressed copy of the same text.
        EXPECT_EQ(readFile(file + u'~'), first) << name;
        // The backup reads as its file did ("index.xml.gz~" is compressed).
        const auto backup = ZVXMLUnarchiver::unarchiveObjectWithFile(file + u'~', Prefix, URL, nullptr).objectAs<Sheet>();
        ASSERT_TRUE(backup) << name;
        EXPECT_EQ(backup->title, QStringLiteral("first"));
        EXPECT_EQ(ZVXMLUnarchiver::unarchiveObjectWithFile(file, Prefix, URL, nullptr).objectAs<Sheet>()->title, QStringLiteral("second"));
    }
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);

    // Written in place when not atomic: no backup.
    ZVXMLArchiver archiver;
    archiver.encodeRootObject(Value(1));
    // The second write meets an existing file. An atomic write would have kept that one as
    // direct.xml~.
    ASSERT_TRUE(archiver.writeToFile(path("direct.xml"), false));
    ASSERT_TRUE(archiver.writeToFile(path("direct.xml"), false));
    EXPECT_FALSE(QFile::exists(path("direct.xml~")));
    EXPECT_EQ(ZVXMLUnarchiver::unarchiveObjectWithFile(path("direct.xml"), nullptr), Value(1));
}

TEST_F(ZVXMLFileTest, FailedWritesLeaveTheDestinationAsItWas)
{
    // A destination that cannot be replaced (a folder), one in a folder that does not
    // exist, a graph too deep to be read back, and no object at all (a file of the
    // declaration alone would be no document a reader accepts).
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken.xml")));
    // The file inside shows afterwards that the folder was left alone, and keeps it from being
    // replaced as an empty folder could be.
    writeFile(path("taken.xml/inside"), "kept");
    writeFile(path("deep.xml"), "kept");
    auto deep = std::make_shared<Item>();
    // Wraps the first item 100 times, giving a chain of 101. The archiver tests show that the
    // longest chain written has fewer than 70.
    for (int i = 0; i < 100; ++i) {
        auto outer = std::make_shared<Item>();
        outer->next = Value(deep);
        deep = outer;
    }
    struct Case {
        const char* name;
        Value root;
        qint64 code;
        const char* reason;   // nullptr: any
    };
    const Case cases[] = {
        {"taken.xml", Value(1), ZVFileIOErrorMoveItem, nullptr},
        {"missing/index.xml.gz", Value(1), ZVFileIOErrorWriteData, nullptr},
        {"deep.xml", Value(deep), ZVFileIOErrorWriteData, "The object graph nests too deeply to be stored."},
        {"nothing.xml", Value(), ZVFileIOErrorWriteData, "There is no object to store."},
    };
    for (const Case& c : cases) {
        platform::Error error;
        EXPECT_FALSE(ZVXMLArchiver::archiveRootObject(c.root, path(c.name), Prefix, URL, &error)) << c.name;
        EXPECT_EQ(error.domain(), ZVFileIOErrorDomain) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
        if (c.reason) {
            EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromLatin1(c.reason))) << c.name;
        }
    }
    EXPECT_EQ(readFile(path("taken.xml/inside")), QByteArray("kept"));
    EXPECT_EQ(readFile(path("deep.xml")), QByteArray("kept"));
    // The graph is refused before the existing file is touched, so that file must not have been
    // moved to its backup name either.
    EXPECT_FALSE(QFile::exists(path("deep.xml~")));
    // Hidden entries are listed too, so a temporary file left behind by the failed move would
    // show. It also shows that neither nothing.xml nor the folder "missing" was created.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("deep.xml"), QStringLiteral("taken.xml")}));
}

TEST_F(ZVXMLFileTest, DamagedAndOversizedFilesAreRefused)
{
    const QByteArray text = archive(Value(platform::ValueList{Value("a"), Value(2)}));
    const QByteArray compressed = gzip(text);
    writeFile(path("plain.xml.gz"), text);   // plain text where gzip is expected: read as it is
    writeFile(path("twice.xml.gz"), gzip(text.left(30)) + gzip(text.mid(30)));   // two members, as gzip appends
    // A gzip trailer is 8 bytes, checksum and length. Dropping 12 bytes removes it together with
    // the last 4 bytes before it.
    writeFile(path("cut.xml.gz"), compressed.left(compressed.size() - 12));
    QByteArray corrupt = compressed;
    // XOR with a non-zero value changes the byte whatever it held, so the damage cannot turn out
    // to be none.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    writeFile(path("corrupt.xml.gz"), corrupt);
    // More text than a reader accepts, compressed: many small members of blanks.
    const QByteArray blanks = gzip(QByteArray(1 << 20, ' '));
    QByteArray bomb = gzip(QByteArray("<?xml version=\"1.0\"?>\n<zv:array>"));
    // Each member unpacks to 1 MiB and the loop runs once more than the limit holds whole MiB, so
    // the text is over the limit while the file stays small.
    for (qint64 i = 0; i <= ZVXMLFile::MaximumDocumentSize >> 20; ++i)
        bomb += blanks;
    writeFile(path("bomb.xml.gz"), bomb + gzip("</zv:array>"));
    QFile big(path("big.xml"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Extending the file sets its length without writing the contents out. It ends one byte above
    // the limit.
    ASSERT_TRUE(big.resize(ZVXMLFile::MaximumDocumentSize + 1));
    big.close();

    const Value expected(platform::ValueList{Value("a"), Value(2)});
    EXPECT_EQ(ZVXMLUnarchiver::unarchiveObjectWithFile(path("plain.xml.gz"), nullptr), expected);
    EXPECT_EQ(ZVXMLUnarchiver::unarchiveObjectWithFile(path("twice.xml.gz"), nullptr), expected);
    for (const char* name : {"cut.xml.gz", "corrupt.xml.gz", "bomb.xml.gz", "big.xml", "absent.xml"}) {
        LogCapture log;
        QList<ZVXMLUnarchiver::Warning> warnings;
        platform::Error error;
        EXPECT_TRUE(ZVXMLUnarchiver::unarchiveObjectWithFile(path(name), Prefix, URL, &warnings, &error).isNil()) << name;
        // Warnings concern values inside a document that was read. A file that cannot be loaded is
        // reported through the error and the log instead, and a missing file gets the same code as
        // a damaged one.
        EXPECT_TRUE(warnings.isEmpty()) << name;
        EXPECT_EQ(error.code(), ZVFileIODamagedData) << name;
        EXPECT_EQ(error.filePath(), path(name)) << name;
        EXPECT_TRUE(log.contains(QStringLiteral("Failed to load ") + path(name))) << name;
    }
}

// A file gives what its text gives in memory: the same root, or the same complaint of
// the parser, in whatever form the text is stored.
TEST_F(ZVXMLFileTest, FilesReadAsTheirTextsDo)
{
    // One whole document, then four that fail in different ways: no root element, a root left
    // open, an end tag that does not match, and an element cut off after a complete root.
    const QByteArray texts[] = {
        archive(Value(platform::ValueList{Value("a"), Value(2), Value(platform::ValueMap{{QStringLiteral("k"), Value(0.5)}})})),
        QByteArray("<?xml version=\"1.0\"?>\n"),
        QByteArray("<?xml version=\"1.0\"?>\n<zv:array><zv:string zva:string=\"a\"/>"),
        QByteArray("<?xml version=\"1.0\"?>\n<zv:array><zv:string zva:string=\"a\"></zv:array></zv:array>"),
        QByteArray("<?xml version=\"1.0\"?>\n<zv:array/><zv:null"),
    };
    // The parser's complaint is the log line's end.
    auto problemIn = [](const LogCapture& log, const QString& lead) {
        // Gives what follows lead in the first line that contains it, or an empty string if none
        // does. The lead differs between memory and file, the complaint after it must not.
        for (const QString& line : log.lines()) {
            if (const qsizetype at = line.indexOf(lead); at >= 0)
                return line.mid(at + lead.size());
        }
        return QString();
    };
    int n = 0;
    for (const QByteArray& text : texts) {
        QString expectedProblem;
        Value expected;
        {
            LogCapture log;
            expected = ZVXMLUnarchiver::unarchiveObjectWithData(text, Prefix, URL, nullptr);
            expectedProblem = problemIn(log, QStringLiteral("XML text cannot be read: "));
        }
        // Exactly one of the two must hold: a root, or a complaint. Without this check a missing
        // complaint would be an empty string on both sides and compare as equal below.
        ASSERT_NE(expected.isNil(), expectedProblem.isEmpty());
        // The cut falls wherever the middle is, even inside a tag, so the reader has to join the
        // two members before the text makes sense.
        const QByteArray half = text.left(text.size() / 2);
        const struct {
            const char* suffix;
            QByteArray bytes;
        } forms[] = {
            {".xml", text},
            {".xml.gz", gzip(text)},
            {".xml.gz", text},   // plain text where gzip is expected
            {".xml.gz", gzip(half) + gzip(text.mid(half.size()))},
            {".xml.gz", gzip(text) + QByteArray("\0\0\1\0", 4)},   // bytes after the member, ignored
        };
        for (const auto& form : forms) {
            // The counter gives each form its own file, so no write meets an older one and the
            // path in the log line belongs to this form alone.
            const QString file = path(QByteArray("text-" + QByteArray::number(n++) + form.suffix).constData());
            ASSERT_TRUE(writeFile(file, form.bytes));
            LogCapture log;
            platform::Error error;
            EXPECT_EQ(ZVXMLUnarchiver::unarchiveObjectWithFile(file, Prefix, URL, nullptr, &error), expected) << file.toStdString();
            EXPECT_EQ(problemIn(log, file + QStringLiteral(": ")), expectedProblem) << file.toStdString();
            EXPECT_EQ(error.code(), expected.isNil() ? ZVFileIODamagedData : 0) << file.toStdString();
        }
    }

    // The length in the gzip trailer is checked, not trusted: here the text is damaged
    // after a complete root element, and the stated length would end it before the
    // damage (also as the length of a second member of that size).
    const QByteArray good = texts[0];
    const QByteArray damaged = good + "<zv:null";
    // The last good.size() bytes of the damaged text. Packed as the second member they leave 8
    // bytes, the length of "<zv:null", for the first, and the file's trailer then truthfully
    // states a length equal to that of the good text.
    const QByteArray tail = damaged.right(good.size());
    auto withLength = [](QByteArray compressed, qint64 length) {
        // The last four bytes of a member hold the unpacked length, lowest byte first: 300 is
        // stored as 2c 01 00 00.
        for (int i = 0; i < 4; ++i)
            compressed[compressed.size() - 4 + i] = char(quint32(length) >> (8 * i));
        return compressed;
    };
    // The last two rows hold an intact text whose stated length is off by one either way. They
    // have to be refused too, not read with the length ignored.
    const QByteArray lying[] = {
        withLength(gzip(damaged), good.size()),
        gzip(damaged.left(damaged.size() - tail.size())) + gzip(tail),
        withLength(gzip(good), good.size() - 1),
        withLength(gzip(good), good.size() + 1),
    };
    // Iterates by reference because the messages use &bytes - lying as the index of the failing
    // row.
    for (const QByteArray& bytes : lying) {
        ASSERT_TRUE(writeFile(path("lying.xml.gz"), bytes));
        platform::Error error;
        EXPECT_TRUE(ZVXMLUnarchiver::unarchiveObjectWithFile(path("lying.xml.gz"), Prefix, URL, nullptr, &error).isNil())
            << &bytes - lying;
        EXPECT_EQ(error.code(), ZVFileIODamagedData) << &bytes - lying;
    }
}

// A text written in stretches through one cache, text after text: each file inflates to
// exactly its text (our reader and gzip), and only stretches whose
// bytes are the same as in the text before take that text's members.
TEST_F(ZVXMLFileTest, StretchedGzipFilesHoldExactlyTheirText)
{
    // Each page is 6 + 1 + 2 + 60 + 4 = 73 bytes, more than the cache's distance of 40, so the
    // next page always starts a new stretch. The head has only 32 bytes, so the first marker comes
    // too early to start one.
    const auto page = [](char n, char fill) { return "<p n=\"" + QByteArray(1, n) + "\">" + QByteArray(60, fill) + "</p>"; };
    const QByteArray p1 = page('1', 'a'), p2 = page('2', 'b'), p3 = page('3', 'c'), p4 = page('4', 'd');
    const QByteArray head = "<?xml version=\"1.0\"?>\n<zv:array>", tail = "</zv:array>";
    // Stretches start before "<p " at least 40 bytes apart: the head goes with the first
    // page, the tail with the last.
    const struct {
        const char* what;
        QByteArray text;
        // The counts depend on the row before, so rows cannot be moved without new numbers. In "a
        // stretch reordered" the pages are the same, but the tail belongs to the last stretch: p3
        // with the tail has become p3 alone and p4 has become p4 with the tail, which leaves only
        // the first stretch to reuse.
        qsizetype stretches, reused;
    } steps[] = {
        {"first", head + p1 + p2 + p3 + tail, 3, 0},
        {"the same again", head + p1 + p2 + p3 + tail, 3, 3},
        {"one stretch changed, same length", head + p1 + page('2', 'B') + p3 + tail, 3, 2},
        {"a stretch left out", head + p1 + p3 + tail, 2, 2},
        {"a stretch put in", head + p1 + p4 + p3 + tail, 3, 2},
        {"the head longer", "<?xml version=\"1.0\"?>\n<zv:array >" + p1 + p4 + p3 + tail, 3, 2},
        {"a stretch reordered", "<?xml version=\"1.0\"?>\n<zv:array >" + p1 + p3 + p4 + tail, 3, 1},
        {"no marker", head + tail, 1, 0},
        {"nothing", QByteArray(), 1, 0},
    };
    // One cache for the whole loop. A new one for each step would have no earlier members to
    // offer, and reused would be 0 throughout.
    ZVGzipMemberCache cache("<p ", 40);
    int n = 0;
    for (const auto& step : steps) {
        const QString file = path(QByteArray("stretched-" + QByteArray::number(n++) + ".xml.gz").constData());
        ASSERT_TRUE(ZVXMLFile::write(file, step.text, false, nullptr, &cache)) << step.what;
        // Both counts are those of the write just made and not running totals: the second write of
        // three stretches again gives 3, not 6.
        EXPECT_EQ(cache.stretchCount(), step.stretches) << step.what;
        EXPECT_EQ(cache.reusedCount(), step.reused) << step.what;
        QByteArray read;
        ASSERT_TRUE(ZVXMLFile::read(file, &read)) << step.what;
        EXPECT_EQ(read, step.text) << step.what;
        EXPECT_EQ(tftest::gunzipped(file), step.text) << step.what;
    }
}

TEST_F(ZVXMLFileTest, ReadsFromAPipe)
{
    const QByteArray text = archive(Value(platform::ValueList{Value("piped")}));
    for (const char* name : {"pipe.xml", "pipe.xml.gz"}) {
        const QByteArray fifo = QFile::encodeName(path(name));
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        const QByteArray bytes = QByteArray(name).endsWith("gz") ? gzip(text) : text;
        // Opening a pipe for writing waits until the other end is opened for reading, so the
        // writer needs a thread of its own. A pipe has no size to ask for and cannot be rewound,
        // so a reader that relied on either would fail here.
        std::thread writer([&] {
            QFile out(QFile::decodeName(fifo));
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
        });
        EXPECT_EQ(ZVXMLUnarchiver::unarchiveObjectWithFile(QFile::decodeName(fifo), Prefix, URL, nullptr),
                  Value(platform::ValueList{Value("piped")})) << name;
        // Has to happen in every pass: the thread uses fifo and bytes by reference, and destroying
        // a thread that was not joined ends the program. That is also why the comparison above is
        // not a fatal one.
        writer.join();
    }
}

TEST_F(ZVXMLFileTest, ColourProfileHooksSeeEachFileWrittenAndRead)
{
    QStringList calls;
    ZVXMLArchiver::setColorProfileWriter([&](const platform::ValueList& profiles, const QString& file) {
        calls << QStringLiteral("write %1 %2").arg(profiles.size()).arg(file);
    });
    ZVXMLUnarchiver::setColorProfileLoader([&](const QString& file) {
        calls << QStringLiteral("load %1").arg(file);
        return QHash<QString, Value>{{QStringLiteral("color-profile-1"), Value("profile")}};
    });
    ZVXMLArchiver archiver;
    archiver.encodeRootObject(Value(1));
    // The result is the profile's index in the archiver's list. An equal profile gets its earlier
    // index back, so three calls leave two profiles, the number the hook reports.
    EXPECT_EQ(archiver.addColorProfile(Value("p")), 0);
    EXPECT_EQ(archiver.addColorProfile(Value("q")), 1);
    EXPECT_EQ(archiver.addColorProfile(Value("p")), 0);
    EXPECT_TRUE(archiver.writeToFile(path("a.xml"), true));
    // The failed write must add no entry to calls: the writer hook runs for a file that was
    // written, not for an attempt.
    EXPECT_FALSE(archiver.writeToFile(path("missing/a.xml"), true));
    const auto reader = ZVXMLUnarchiver::initWithFile(path("a.xml"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->archivedColorProfiles().value(QStringLiteral("color-profile-1")), Value("profile"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("write 2 ") + path("a.xml"), QStringLiteral("load ") + path("a.xml")}));
    // Both hooks are static and the functions refer to the local calls, so they are emptied before
    // the test ends.
    ZVXMLArchiver::setColorProfileWriter({});
    ZVXMLUnarchiver::setColorProfileLoader({});
}

}  // namespace
