#include <Platform/Core/NumberText.h>
#include <Platform/Core/Value.h>

#include <tests/support/ToolRun.h>

#include <gtest/gtest.h>


#include <cstdio>
#include <limits>

namespace {

using namespace platform;

// Prints the text of numbers of every kind, and what reading them back gives. Run only
// as a child of the test below, whose environment picks the locale that the application
// object installs.
TEST(NumberLocale, DISABLED_PrintNumbers)
{
    const Value values[] = {
        Value(true), Value(static_cast<signed char>(-7)), Value(static_cast<short>(-300)), Value(123456), Value(-9876543210L),
        Value(std::numeric_limits<long long>::min()), Value(static_cast<unsigned char>(200)), Value(static_cast<unsigned short>(60000)),
        Value(4000000000U), Value(std::numeric_limits<unsigned long>::max()), Value(18446744073709551615ULL), Value(1.5f),
        Value(0.1f), Value(1.0 / 3), Value(-1234.5678), Value(6.02214076e23),
    };
    for (const Value& v : values) {
        const double d = v.toDouble();
        const QByteArray line = v.toString().toLatin1() + ' ' + numbertext::formatInt(v.toInt64()) + ' ' + numbertext::formatGeneral(d) + ' '
            + numbertext::formatGeneral(d, 9) + ' ' + numbertext::formatGeneral(d, 17) + ' ' + numbertext::formatFixed(d) + ' '
            + numbertext::formatGeneral(numbertext::parseDouble(numbertext::formatGeneral(d, 17)).value_or(-1), 17) + ' '
            + numbertext::formatInt(numbertext::parseInt(numbertext::formatInt(v.toInt64())).value_or(-1));
        std::printf("NUMBER %s\n", line.constData());
    }
}

QByteArray printedUnder(const char* locale)
{
    const tftest::ToolResult child = tftest::runTool(
        QStringLiteral("/proc/self/exe"),
        {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=NumberLocale.DISABLED_PrintNumbers")},
        {.timeoutMs = 30000, .environment = {QStringLiteral("LC_ALL=") + QString::fromLatin1(locale)}});
    if (!child.succeeded())
        return QByteArray();
    QByteArray lines;
    for (const QByteArray& line : child.output.split('\n')) {
        if (line.startsWith("NUMBER "))
            lines += line + '\n';
    }
    return lines;
}

// The application object sets the process locale from the environment; the text of
// numbers must not follow it.
TEST(NumberLocale, NumberTextIsTheSameUnderACommaLocale)
{
    const QByteArray c = printedUnder("C");
    const QByteArray german = printedUnder("de_DE.UTF-8");
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(german, c);
    EXPECT_TRUE(c.contains("NUMBER 0.3333333333333333 0 0.333333 0.333333333 0.33333333333333331 0.333333 "));
    EXPECT_FALSE(c.contains(','));
}

}  // namespace
