/*
 * Checks which log lines get past the level threshold and the debug filter, how a passing line is
 * laid out, and how threshold, filter and opening banner follow from the user defaults and the
 * bundle version. All of this state belongs to the process, so the fixture resets it before a test
 * and collects what reaches the system log in lines. The gate tests set level and filter directly,
 * while the others fill the defaults first and then call zvDetermineReleaseLoggingLevel, which
 * reads them again on each call.
 */
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/SystemLog.h>
#include <Platform/Core/UserDefaults.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Collects what reaches the system log, and starts every test from empty defaults.
class LogGateTest : public ::testing::Test {
protected:
    // One table test also calls this by hand between its rows, so it must undo whatever a row has
    // set. It does not empty lines.
    void SetUp() override
    {
        for (const char* key : {"ZVLoggingEnabled", "ZVLoggingLevel", "ZVDebugFilter"})
            defaults().removeObject(QString::fromLatin1(key));
        platform::Bundle::mainBundle().setInfoValue(platform::CFBundleShortVersionStringKey, QStringLiteral("3.0"));
        ZVLogSetDebugFilter(QString());
        zvSetLoggingLevel(ZVLogLevelWarn);
        // The banner is written once until this reset; without it, only the first test to
        // determine a level would see one.
        zvfoundation::resetLoggingBanner();
        platform::setSystemLogSink([this](const QString& line) { lines << line; });
    }
    // The sink holds a pointer to the fixture, so it has to go before the fixture is destroyed.
    void TearDown() override { platform::setSystemLogSink({}); }

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    QStringList lines;
};

TEST_F(LogGateTest, LabelsAreFiveCharacters)
{
    // Shorter names get a leading blank to reach five characters, and numbers outside 0 to 5, such
    // as 9, are labelled DEBUG.
    const struct { ZVLogLevel level; const char* label; } cases[] = {
        {0, "TRACE"}, {1, "DEBUG"}, {2, " INFO"}, {3, " WARN"}, {4, "ERROR"}, {5, "FATAL"}, {9, "DEBUG"}, {0xFFFFFFFF, "DEBUG"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zvLoggingLevelName(c.level), QString::fromLatin1(c.label)) << c.level;
}

TEST_F(LogGateTest, GateDecisions)
{
    struct Case {
        ZVLogLevel threshold;
        const char* filter;   // nullptr: no filter
        ZVLogLevel level;
        const char* function;
        bool passes;
    };
    // A line passes when its level is at or above the threshold. The filter then concerns DEBUG
    // lines only, whose function must contain one of the comma-separated fragments: with
    // "Tarchive,XMLArchiver" a DEBUG line from ZVLRUTable is refused, while an INFO line from the
    // same function passes.
    const Case cases[] = {
        {ZVLogLevelWarn, nullptr, ZVLogLevelInfo, "f", false},
        {ZVLogLevelWarn, nullptr, ZVLogLevelWarn, "f", true},
        {ZVLogLevelWarn, nullptr, ZVLogLevelFatal, "f", true},
        {ZVLogLevelInfo, nullptr, ZVLogLevelDebug, "f", false},
        {ZVLogLevelDebug, nullptr, ZVLogLevelDebug, "f", true},
        {ZVLogLevelDebug, nullptr, ZVLogLevelTrace, "f", false},
        {ZVLogLevelDebug, "Tarchive,XMLArchiver", ZVLogLevelDebug, "-[ZVTarchive extract]", true},
        {ZVLogLevelDebug, "Tarchive,XMLArchiver", ZVLogLevelDebug, "-[ZVXMLArchiver encode]", true},
        {ZVLogLevelDebug, "Tarchive,XMLArchiver", ZVLogLevelDebug, "-[ZVLRUTable objectForKey:]", false},
        {ZVLogLevelDebug, "Tarchive,XMLArchiver", ZVLogLevelInfo, "-[ZVLRUTable objectForKey:]", true},
        {ZVLogLevelDebug, "tarchive", ZVLogLevelDebug, "-[ZVTarchive extract]", false},   // case-sensitive
        // Fragments are not trimmed: " b" needs the blank.
        {ZVLogLevelDebug, "a, b", ZVLogLevelDebug, "xbx", false},
        {ZVLogLevelDebug, "a, b", ZVLogLevelDebug, "x bx", true},
        {ZVLogLevelDebug, "a, b", ZVLogLevelDebug, "xax", true},
        // A lone comma gives two empty fragments, which match nothing.
        {ZVLogLevelDebug, ",", ZVLogLevelDebug, "anything", false},
        {ZVLogLevelDebug, "", ZVLogLevelDebug, "anything", true},
        // TRACE keeps the filter for DEBUG lines and never filters TRACE lines.
        {ZVLogLevelTrace, "Tarchive", ZVLogLevelDebug, "-[ZVLRUTable x]", false},
        {ZVLogLevelTrace, "Tarchive", ZVLogLevelTrace, "-[ZVLRUTable x]", true},
    };
    for (const Case& c : cases) {
        zvSetLoggingLevel(c.threshold);
        ZVLogSetDebugFilter(c.filter ? QString::fromLatin1(c.filter) : QString());
        EXPECT_EQ(zvShouldLog(c.level, c.function), c.passes)
            << "threshold " << c.threshold << " filter " << (c.filter ? c.filter : "(nil)") << " level " << c.level
            << " function " << c.function;
    }
}

TEST_F(LogGateTest, LineFormat)
{
    // At this threshold the DEBUG line below is refused, which is why just one line is expected.
    zvSetLoggingLevel(ZVLogLevelInfo);
    ZV_INFO(QStringLiteral("hello %1").arg(7));
    ZV_DEBUG(QStringLiteral("refused"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(" INFO: ")));
    // gtest puts the test's name into the class it generates, so finding it shows that the line
    // names the function with its class and not merely TestBody.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("LineFormat")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" line: ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" | hello 7")));
}

TEST_F(LogGateTest, RefusedLineFormatsNothing)
{
    int formatted = 0;
    // Counts its own runs. The macros must ask the gate before they evaluate their argument: at
    // the WARN threshold from SetUp the INFO call leaves the count at 0 and the WARN call raises
    // it to 1.
    auto message = [&] { ++formatted; return QStringLiteral("x"); };
    ZV_INFO(message());
    EXPECT_EQ(formatted, 0);
    ZV_WARN(message());
    EXPECT_EQ(formatted, 1);
}

// Each row starts from fresh defaults; the banner names the level in force.
TEST_F(LogGateTest, ThresholdFromDefaultsAndVersion)
{
    struct Case {
        const char* shortVersion;
        const char* enabled;   // nullptr: absent
        const char* levelName;
        ZVLogLevel expected;
    };
    // With logging enabled, debug and trace are taken and anything else gives INFO, even "WARN".
    // Otherwise the level name is ignored and the version decides: a small b, as in 3.0b2, gives
    // INFO, while 3.0 and 3.0B2 give WARN. So 3.0b1 with "false" and "debug" ends at INFO.
    const Case cases[] = {
        {"3.0", nullptr, nullptr, ZVLogLevelWarn},
        {"3.0b2", nullptr, nullptr, ZVLogLevelInfo},
        {"3.0B2", nullptr, nullptr, ZVLogLevelWarn},
        {"3.0", "true", "debug", ZVLogLevelDebug},
        {"3.0", "true", "trace", ZVLogLevelTrace},
        {"3.0", "true", "WARN", ZVLogLevelInfo},
        {"3.0", "true", nullptr, ZVLogLevelInfo},
        {"3.0b1", "false", "debug", ZVLogLevelInfo},
        {"3.0", "false", "debug", ZVLogLevelWarn},
    };
    for (const Case& c : cases) {
        // Clears the defaults left by the row before; it also sets the version to 3.0, so the
        // row's own version must come after it.
        SetUp();
        platform::Bundle::mainBundle().setInfoValue(platform::CFBundleShortVersionStringKey, QString::fromLatin1(c.shortVersion));
        // A nullptr leaves the key absent instead of storing false.
        if (c.enabled)
            defaults().setBool(QStringLiteral("ZVLoggingEnabled"), QByteArray(c.enabled) == "true");
        if (c.levelName)
            defaults().setString(QStringLiteral("ZVLoggingLevel"), QString::fromLatin1(c.levelName));
        zvDetermineReleaseLoggingLevel();
        EXPECT_EQ(zvLoggingLevel(), c.expected) << c.shortVersion << " " << (c.levelName ? c.levelName : "-");
    }
}

TEST_F(LogGateTest, BannerOnceAndDebugFilterLine)
{
    defaults().setBool(QStringLiteral("ZVLoggingEnabled"), true);
    defaults().setString(QStringLiteral("ZVLoggingLevel"), QStringLiteral("debug"));
    defaults().setString(QStringLiteral("ZVDebugFilter"), QStringLiteral("Tarchive,XMLArchiver"));
    zvDetermineReleaseLoggingLevel();
    // The banner comes first, then the filter line. The latter is an INFO line, so the filter it
    // reports does not hold it back.
    ASSERT_EQ(lines.size(), 2) << lines.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("com.zorvane.toonfold 3.0 (")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("logging at level DEBUG")));
    // Cut before the line number, so that edits to the logging source do not break the comparison.
    EXPECT_EQ(lines[1].left(lines[1].indexOf(QStringLiteral(" line: "))),
              QStringLiteral(" INFO: void zvDetermineReleaseLoggingLevel(void)"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("| Debug filter: Tarchive,XMLArchiver")));
    EXPECT_EQ(zvDebugFilter(), QStringLiteral("Tarchive,XMLArchiver"));

    lines.clear();
    // Logging is now off and the version is 3.0, so the level returns to WARN; the banner has
    // already been written, and no filter line belongs to that level.
    defaults().setBool(QStringLiteral("ZVLoggingEnabled"), false);
    zvDetermineReleaseLoggingLevel();
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(zvLoggingLevel(), ZVLogLevelWarn);
}

// Values missing from the bundle and the defaults show as the platform's "%@" shows nil.
TEST_F(LogGateTest, MissingBannerFieldsAndFilterShowNull)
{
    platform::Bundle& bundle = platform::Bundle::mainBundle();
    // Saved because SetUp puts back the short version only; the other two entries would stay
    // missing for later tests in the same process.
    const platform::Value identifier = bundle.objectForInfoDictionaryKey(platform::CFBundleIdentifierKey);
    const platform::Value version = bundle.objectForInfoDictionaryKey(platform::CFBundleVersionKey);
    for (const QString& key : {platform::CFBundleIdentifierKey, platform::CFBundleShortVersionStringKey, platform::CFBundleVersionKey})
        bundle.setInfoValue(key, platform::Value());
    defaults().setBool(QStringLiteral("ZVLoggingEnabled"), true);
    defaults().setString(QStringLiteral("ZVLoggingLevel"), QStringLiteral("DEBUG"));

    // The row without a filter must stay first, as the checks below expect the banner together
    // with it and a single line from the later rows.
    const struct {
        const char* filter;   // nullptr: absent from the defaults
        const char* shown;
    } cases[] = {
        {nullptr, "| Debug filter: (null)"},
        {"", "| Debug filter: "},
        {"Tarchive", "| Debug filter: Tarchive"},
    };
    for (const auto& c : cases) {
        lines.clear();
        if (c.filter)
            defaults().setString(QStringLiteral("ZVDebugFilter"), QString::fromLatin1(c.filter));
        else
            defaults().removeObject(QStringLiteral("ZVDebugFilter"));
        zvDetermineReleaseLoggingLevel();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().endsWith(QString::fromLatin1(c.shown))) << lines.last().toStdString();
        // The banner comes with the first determination only.
        if (!c.filter) {
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("(null) (null) ((null)) [OS: "))) << lines[0].toStdString();
        } else {
            EXPECT_EQ(lines.size(), 1);
        }
    }
    // Written back to the process-wide bundle; the short version is set again by the next SetUp.
    bundle.setInfoValue(platform::CFBundleIdentifierKey, identifier);
    bundle.setInfoValue(platform::CFBundleVersionKey, version);
}

TEST_F(LogGateTest, TraceLeavesTheFilter)
{
    ZVLogSetDebugFilter(QStringLiteral("Earlier"));
    defaults().setBool(QStringLiteral("ZVLoggingEnabled"), true);
    defaults().setString(QStringLiteral("ZVLoggingLevel"), QStringLiteral("TRACE"));
    // At TRACE the filter stored in the defaults is not taken over, so the one set by hand above
    // stays in force.
    defaults().setString(QStringLiteral("ZVDebugFilter"), QStringLiteral("Ignored"));
    zvDetermineReleaseLoggingLevel();
    EXPECT_EQ(zvLoggingLevel(), ZVLogLevelTrace);
    EXPECT_EQ(zvDebugFilter(), QStringLiteral("Earlier"));
}

TEST_F(LogGateTest, EnvironmentQueries)
{
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_FALSE(zvQueryOS(i));
    const QString model = ZVQueryModelID();
    EXPECT_FALSE(model.isEmpty());
    // Asking again must give the same answer.
    EXPECT_EQ(ZVQueryModelID(), model);
}

}  // namespace
