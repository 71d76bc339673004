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
