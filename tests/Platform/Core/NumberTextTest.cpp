/*
 * Holds the number helpers against the C library: snprintf for formatting, strtoll and strtoull
 * for leading integers, and fixed examples for parsing. In the locale test the expected text is
 * made under "C" and the locale is switched before the helpers run, so a helper that followed it
 * would show a comma. setlocale acts on the whole process, hence the return to "C" at the end of
 * that test.
 */
#include <Platform/Core/NumberText.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace platform::numbertext;

QByteArray cFormat(const char* format, double value)
{
    // Large enough for the longest text asked for here: %f of 1e300 takes 301 digits, a point and
    // six decimals.
    char buf[512];
    std::snprintf(buf, sizeof buf, format, value);
    return QByteArray(buf);
}

// The helpers give the C formats' digits whatever the process locale says.
TEST(NumberText, SameDigitsAsTheCFormatsUnderAnyLocale)
{
    const double values[] = {0, -0.0, 1, -1.5, 0.1, 1.0 / 3, 123456789.125, 1e-7, 6.02214076e23, 1e300, 255.5, 0.000123456789};
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        const bool haveLocale = std::setlocale(LC_ALL, locale) != nullptr;
        if (!haveLocale)
            ADD_FAILURE() << "locale " << locale << " is not installed";
        for (double v : values) {
            std::setlocale(LC_ALL, "C");
            const QByteArray g = cFormat("%g", v), g9 = cFormat("%.9g", v), g17 = cFormat("%.17g", v), f = cFormat("%f", v);
            std::setlocale(LC_ALL, locale);
            EXPECT_EQ(formatGeneral(v), g);
            EXPECT_EQ(formatGeneral(v, 9), g9);
            EXPECT_EQ(formatGeneral(v, 17), g17);
            EXPECT_EQ(formatFixed(v), f);
            // 17 significant digits are enough to read back the same double. The comparison does
            // not tell -0.0 from 0.
            EXPECT_EQ(parseDouble(formatGeneral(v, 17)), v);
        }
    }
    std::setlocale(LC_ALL, "C");
}

// Whole numbers and short decimals take a shorter way to their digits; it must give the C
// format's text for every precision, at the edges of where it applies and around them.
TEST(NumberText, ShortDecimalsAsTheCFormats)
{
    // Some of these change form by rounding: 999999.5 at precision 6 rounds up to 1000000 and is
    // written as 1e+06.
    std::vector<double> values = {0.001, 0.0001, 0.0005, 0.00125, 999999, 1e6, 999999.5, 99999.95, 123456.5, 0.1 + 0.2, 1e15 - 1,
                                  1e15, 9007199254740993.0, 0.125, 2.5, 1e-3 * 7, 100, 120.5, 407.015, 406.01500000000004};
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    const auto next = [&seed] { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 11; };
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t digits = next() % (i % 2 ? 10000000 : 100000);
        const double scale[] = {1, 10, 100, 1000, 10000};
        values.push_back(double(digits) / scale[next() % 5]);
        // Going through float can make a short decimal long again: 0.1 becomes
        // 0.10000000149011612.
        values.push_back(float(double(digits) / scale[next() % 5]));
    }
    for (double v : values) {
        for (double signedValue : {v, -v}) {
            for (int precision = 1; precision <= 17; ++precision) {
                char format[16];
                std::snprintf(format, sizeof format, "%%.%dg", precision);
                ASSERT_EQ(formatGeneral(signedValue, precision), cFormat(format, signedValue)) << signedValue << " at " << precision;
            }
        }
    }
}

TEST(NumberText, Parsing)
{
    EXPECT_EQ(parseInt(QByteArrayView(" 42 ")), 42);
    EXPECT_EQ(parseInt(QByteArrayView("+7")), 7);
    // The lowest value has no positive counterpart, so its digits cannot be read as a positive
    // number and negated afterwards.
    EXPECT_EQ(parseInt(QByteArrayView("-9223372036854775808")), INT64_MIN);
    EXPECT_FALSE(parseInt(QByteArrayView("4x")).has_value());
    EXPECT_FALSE(parseInt(QByteArrayView("")).has_value());
    EXPECT_FALSE(parseInt(QByteArrayView("99999999999999999999")).has_value());
    EXPECT_EQ(parseDouble(QByteArrayView("-1.5e3")), -1500.0);
    EXPECT_EQ(parseDouble(QByteArrayView("+.5")), 0.5);
    EXPECT_FALSE(parseDouble(QByteArrayView("1,5")).has_value());
    EXPECT_FALSE(parseDouble(QByteArrayView("abc")).has_value());
    qsizetype used = 0;
    // The count includes the skipped blanks: two spaces and "12.5" make 6.
    EXPECT_EQ(scanDouble(QByteArrayView("  12.5 L 3"), &used), 12.5);
    EXPECT_EQ(used, 6);
    EXPECT_EQ(scanDouble(QByteArrayView("L"), &used), 0.0);
    // A count of 0 tells "no number" from a zero that was read.
    EXPECT_EQ(used, 0);
    EXPECT_EQ(formatInt(-12), QByteArray("-12"));
}

// Leading integers are read as strtoll and strtoull read them (saturating, with
// strtoull's negation of a minus sign).
TEST(NumberText, LeadingIntegersAsStrtollAndStrtoull)
{
    const char* const texts[] = {"42", "  -17xyz", "+8", "007", "9223372036854775807", "9223372036854775808",
                                 "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
                                 "18446744073709551616", "99999999999999999999999", "-1", "-", "x1", "", " \t\n5", "1.9"};
    for (const char* text : texts) {
        char* end = nullptr;
        const long long expectedSigned = std::strtoll(text, &end, 10);
        // Blanks and sign count as used, so "  -17xyz" gives 5. Without digits, as in "-", strtoll
        // leaves end at the start and the count is 0.
        const qsizetype expectedUsed = end == text ? 0 : end - text;
        const unsigned long long expectedUnsigned = std::strtoull(text, nullptr, 10);
        // No valid count, so a scanInt that left it unset would fail the check.
        qsizetype used = -1;
        EXPECT_EQ(scanInt(QByteArrayView(text), &used), expectedSigned) << text;
        EXPECT_EQ(used, expectedUsed) << text;
        EXPECT_EQ(scanUInt(QByteArrayView(text)), expectedUnsigned) << text;
    }
}

}  // namespace
