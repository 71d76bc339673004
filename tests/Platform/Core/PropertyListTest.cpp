#include <Platform/Core/PropertyListSerialization.h>

#include <tests/support/ToolRun.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <clocale>
#include <csignal>
#include <sys/resource.h>
#include <limits>

namespace {

using namespace platform;

// Every kind a property list holds, with the awkward cases: negative and very large
// integers, reals that need all their digits, text that XML must escape, non-ASCII
// text, binary data, dates before the platform's epoch.
Value sample()
{
    return Value(ValueMap{
        {QStringLiteral("flag"), Value(true)},
        {QStringLiteral("off"), Value(false)},
        {QStringLiteral("negative"), Value(-5LL)},
        {QStringLiteral("min"), Value(std::numeric_limits<long long>::min())},
        {QStringLiteral("huge"), Value(std::numeric_limits<unsigned long long>::max())},
        {QStringLiteral("third"), Value(1.0 / 3)},
        {QStringLiteral("tiny"), Value(-2.5e-300)},
        {QStringLiteral("text"), Value(QStringLiteral("a < b & \"c\" 'd' > e\nGr\u00fc\u00dfe \u2603"))},
        {QStringLiteral("empty"), Value(QString(""))},
        {QStringLiteral("data"), Value(QByteArray("\x00\x01\xfe\xff", 4))},
        {QStringLiteral("when"), Value(QDateTime::fromSecsSinceEpoch(1234567890, QTimeZone::utc()))},
        {QStringLiteral("early"), Value(QDateTime::fromSecsSinceEpoch(-86400 * 365, QTimeZone::utc()))},
        {QStringLiteral("list"), Value(ValueList{Value(1LL), Value(ValueList{}), Value(ValueMap{{QStringLiteral("k"), Value("v")}})})},
    });
}

// Property lists are written and read under a comma-decimal locale: the reals must not
// follow it.
class PropertyListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed"; }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // Converts a file with the peer tool.
    static bool plistutil(const QString& in, const QString& out, const char* format)
    {
        return tftest::runTool(QStringLiteral("plistutil"),
                               {QStringLiteral("-i"), in, QStringLiteral("-o"), out, QStringLiteral("-f"), QString::fromLatin1(format)},
                               {.timeoutMs = 10000})
            .succeeded();
    }

    QTemporaryDir dir;
};

TEST_F(PropertyListTest, RoundTripInBothFormats)
{
    const Value plist = sample();
    for (PropertyListFormat format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        SCOPED_TRACE(int(format));
        Error error;
        const QByteArray data = PropertyListSerialization::dataWithPropertyList(plist, format, &error);
        ASSERT_FALSE(data.isEmpty()) << error.localizedFailureReason().toStdString();
        PropertyListFormat read = format == PropertyListFormat::XML ? PropertyListFormat::Binary : PropertyListFormat::XML;
        const Value back = PropertyListSerialization::propertyListWithData(data, &read);
        EXPECT_EQ(read, format);
        EXPECT_EQ(back, plist);
        EXPECT_EQ(back.toMap().value(QStringLiteral("huge")).typeCode(), 'Q');
        EXPECT_EQ(back.toMap().value(QStringLiteral("negative")).typeCode(), 'q');
        EXPECT_TRUE(back.toMap().value(QStringLiteral("flag")).isBoolean());
    }
    const QByteArray xml = PropertyListSerialization::dataWithPropertyList(Value(0.5), PropertyListFormat::XML);
    EXPECT_TRUE(xml.contains("<real>0.5</real>")) << xml.constData();
}

// Written by the runtime, converted by plistutil into the other format, read back by the
// runtime: both sides understand each other in both formats.
TEST_F(PropertyListTest, PlistutilReadsAndWritesWhatTheRuntimeDoes)
{
    const Value plist = sample();
    const struct {
        PropertyListFormat written;
        const char* converted;
    } cases[] = {{PropertyListFormat::XML, "bin"}, {PropertyListFormat::Binary, "xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.converted);
        const QString ours = dir.filePath(QStringLiteral("ours.plist")), theirs = dir.filePath(QStringLiteral("theirs.plist"));
        ASSERT_TRUE(PropertyListSerialization::writePropertyList(plist, ours, c.written));
        ASSERT_TRUE(plistutil(ours, theirs, c.converted));
        PropertyListFormat read;
        Error error;
        const Value back = PropertyListSerialization::propertyListWithContentsOfFile(theirs, &read, &error);
        EXPECT_EQ(read, c.written == PropertyListFormat::XML ? PropertyListFormat::Binary : PropertyListFormat::XML);
        EXPECT_EQ(back, plist) << error.localizedFailureReason().toStdString();
    }
}

TEST_F(PropertyListTest, ReadsAPlistWrittenByHand)
{
    const QString path = dir.filePath(QStringLiteral("hand.plist"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>Page Types</key><array><dict><key>width</key><real>595.25</real><key>name</key><string>A4</string></dict></array>"
            "<key>count</key><integer>-3</integer></dict></plist>");
    f.close();
    const QString bin = dir.filePath(QStringLiteral("hand.bplist"));
    ASSERT_TRUE(plistutil(path, bin, "bin"));
    for (const QString& p : {path, bin}) {
        const Value v = PropertyListSerialization::propertyListWithContentsOfFile(p);
        const Value first = v.toMap().value(QStringLiteral("Page Types")).toList().value(0);
        EXPECT_EQ(first.toMap().value(QStringLiteral("width")), Value(595.25));
        EXPECT_EQ(first.toMap().value(QStringLiteral("name")), Value("A4"));
        EXPECT_EQ(v.toMap().value(QStringLiteral("count")), Value(-3));
    }
}

TEST_F(PropertyListTest, RefusesWhatIsNotAPropertyList)
{
    const Value notPlists[] = {
        Value(),
        Value::null(),
        Value(Point(1, 2)),
        Value(ValueList{Value(1), Value()}),
        Value(QString::fromLatin1("nul\0inside", 10)),
        Value(QDateTime::fromSecsSinceEpoch(978307200LL + 3000000000LL, QTimeZone::utc())),
    };
    for (const Value& v : notPlists) {
        SCOPED_TRACE(v.description().toStdString());
        Error error;
        EXPECT_TRUE(PropertyListSerialization::dataWithPropertyList(v, PropertyListFormat::XML, &error).isNull());
        EXPECT_EQ(error.code(), PropertyListWriteInvalidError);
        EXPECT_FALSE(PropertyListSerialization::writePropertyList(v, dir.filePath(QStringLiteral("x.plist")), PropertyListFormat::Binary));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.plist"))));

    const QByteArray bad[] = {QByteArray(), QByteArray("not a plist"), QByteArray("bplist00garbage"),
                              QByteArray("<plist version=\"1.0\"><dict><key>a</key>")};
    for (const QByteArray& data : bad) {
        Error error;
        EXPECT_TRUE(PropertyListSerialization::propertyListWithData(data, nullptr, &error).isNil()) << data.constData();
        EXPECT_EQ(error.code(), PropertyListReadCorruptError);
    }
    Error error;
    EXPECT_TRUE(PropertyListSerialization::propertyListWithContentsOfFile(dir.filePath(QStringLiteral("missing")), nullptr, &error).isNil());
    EXPECT_EQ(error.filePath(), dir.filePath(QStringLiteral("missing")));
}

// A binary property list made by hand: the objects in order (each its marker and bytes),
// one-byte offsets and references, the first object at the top.
QByteArray binaryPlist(const QList<QByteArray>& objects)
{
    QByteArray data("bplist00");
    QByteArray table;
    for (const QByteArray& object : objects) {
        table += char(data.size());
        data += object;
    }
    const qsizetype tableOffset = data.size();
    data += table;
    QByteArray trailer(32, '\0');
    trailer[6] = 1;    // offset size
    trailer[7] = 1;    // reference size
    trailer[15] = char(objects.size());
    trailer[31] = char(tableOffset);
    return data + trailer;
}

// libplist keeps a string with its stored length and then aborts the process when its
// accessors see a NUL inside (they assert that the length is strlen's). Such lists are
// refused with an error: a damaged settings or chain file must not end the application.
TEST_F(PropertyListTest, StringsAndKeysHoldingANulAreRefusedNotAnAbort)
{
    const QByteArray ascii("\x53" "a\0b", 4);                       // ASCII "a", NUL, "b"
    const QByteArray utf16("\x63\x00" "a\x00\x00\x00" "b", 7);        // UTF-16 "a", U+0000, "b"
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        // 49 bytes: <plist version="1.0"><string>a NUL b</string></plist>
        {"XML string", QByteArray("<plist version=\"1.0\"><string>a\0b</string></plist>", 49)},
        {"XML key", QByteArray("<plist version=\"1.0\"><dict><key>a\0b</key><true/></dict></plist>", 61)},
        {"binary ASCII string", binaryPlist({ascii})},
        {"binary UTF-16 string", binaryPlist({utf16})},
        {"binary key", binaryPlist({QByteArray("\xd1\x01\x02", 3), ascii, QByteArray("\x09", 1)})},
        {"binary string in a list", binaryPlist({QByteArray("\xa2\x01\x02", 3), QByteArray("\x51x", 2), ascii})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Error error;
        EXPECT_TRUE(PropertyListSerialization::propertyListWithData(c.data, nullptr, &error).isNil());
        EXPECT_EQ(error.code(), PropertyListReadCorruptError);
    }
    // The same lists without the NUL read as before.
    EXPECT_EQ(PropertyListSerialization::propertyListWithData(binaryPlist({QByteArray("\x53" "a-b", 4)})), Value("a-b"));
    const Value dict = PropertyListSerialization::propertyListWithData(
        binaryPlist({QByteArray("\xd1\x01\x02", 3), QByteArray("\x63\x00" "a\x00-\x00" "b", 7), QByteArray("\x09", 1)}));
    EXPECT_EQ(dict, Value(ValueMap{{QStringLiteral("a-b"), Value(true)}})) << dict.description().toStdString();
}

// The binary format stores a date as a double. Read back through libplist's accessor, 17
// ms came back as 16.999 and was cut to 16, and a date before 2001 with a fraction came
// back a second late: a date must not drift each time a list is read and written again.
TEST_F(PropertyListTest, BinaryDatesKeepTheirMilliseconds)
{
    for (const qint64 ms : {1LL, 17LL, 499LL, 500LL, 999LL}) {
        // After and before the platform's epoch (2001-01-01), and in the second before it.
        for (const qint64 seconds : {1234567890LL, -86400LL * 365, 978307199LL}) {
            const Value date(QDateTime::fromMSecsSinceEpoch(seconds * 1000 + ms, QTimeZone::utc()));
            Value read = date;
            for (int round = 0; round < 3; ++round)
                read = PropertyListSerialization::propertyListWithData(
                    PropertyListSerialization::dataWithPropertyList(read, PropertyListFormat::Binary));
            EXPECT_EQ(read, date) << seconds << " s " << ms << " ms: " << read.description().toStdString();
        }
    }
}

TEST_F(PropertyListTest, DeepNestingIsRefusedNotACrash)
{
    QByteArray xml = "<plist version=\"1.0\">";
    for (int i = 0; i < 2000; ++i)
        xml += "<array>";
    for (int i = 0; i < 2000; ++i)
        xml += "</array>";
    xml += "</plist>";
    EXPECT_TRUE(PropertyListSerialization::propertyListWithData(xml).isNil());
    Value deep = Value(ValueList{});
    for (int i = 0; i < 2000; ++i)
        deep = Value(ValueList{deep});
    EXPECT_TRUE(PropertyListSerialization::dataWithPropertyList(deep, PropertyListFormat::Binary).isNull());
}

// A write that runs out of room (here the process's file-size limit, which fails writes
// as a full disk does) must leave the previous file as it was: the data is flushed and
// checked before the new file is swapped in.
TEST_F(PropertyListTest, AWriteThatRunsOutOfRoomLeavesThePreviousFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("formats.plist"));
    ASSERT_TRUE(platform::PropertyListSerialization::writePropertyList(platform::Value(QStringLiteral("old")), path,
                                                                      platform::PropertyListFormat::XML));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    platform::Error error;
    const bool written = platform::PropertyListSerialization::writePropertyList(
        platform::Value(QString(500, QLatin1Char('x'))), path, platform::PropertyListFormat::XML, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);

    EXPECT_FALSE(written);
    EXPECT_EQ(error.filePath(), path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

}  // namespace
