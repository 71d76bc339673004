/*
 * Checks the text form of a bezier path in both directions: the exact string the writer makes, the
 * elements and warnings the reader makes, and whether one undoes the other. The fixture turns
 * warnings on and gathers log lines into a list that the tests clear between cases and compare.
 * The C locale is process-wide, so tests may switch it and the fixture puts it back afterwards.
 * The last test hands the written text to an external SVG renderer and compares the painted pixels
 * with the path's own bounds.
 */
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <tests/support/Files.h>
#include <tests/support/PathTestSupport.h>
#include <tests/support/ToolRun.h>

#include <Platform/Core/SystemLog.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cmath>
#include <limits>
#include <vector>

using platform::Point;
using platform::Rect;

namespace {

using namespace pathtest;

// Collects the warnings the reader logs.
class PathTextTest : public ::testing::Test {
protected:
    // The sink captures this fixture by pointer, so it must be taken away again in TearDown before
    // the object is destroyed. Warn is the level the expected messages need; at Error they would
    // be dropped before reaching the sink.
    void SetUp() override
    {
        zvSetLoggingLevel(ZVLogLevelWarn);
        platform::setSystemLogSink([this](const QString& line) { lines << line; });
    }
    void TearDown() override
    {
        // An ASSERT can leave a test while a German locale is still set. Resetting here keeps the
        // next test from inheriting it.
        platform::setSystemLogSink({});
        std::setlocale(LC_ALL, "C");
    }

    // The messages only, without the gate's "label: function line: n | " prefix.
    QStringList messages() const
    {
        QStringList result;
        // Section 1 onwards keeps everything after the first separator, so a message that itself
        // contains " | " is not cut short.
        for (const QString& line : lines)
            result << line.section(QStringLiteral(" | "), 1);
        return result;
    }

    QStringList lines;
};

// Coordinates picked to strain the format: values that nearly vanish at six decimals, a large
// number, fractions such as 0.1 that single precision cannot hold exactly, and a second subpath
// after a close.
std::shared_ptr<ZVBezierPath> sample()
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(-1.25, 1e-7));
    path->lineToPoint(Point(1234567.5, -0.0000005));
    path->curveToPoint(Point(3.1415926, -2.7182818), Point(0.1, 0.2), Point(-100, 100.0000004));
    path->closePath();
    path->moveToPoint(Point(40, 40));
    path->lineToPoint(Point(41, 40));
    return path;
}

TEST_F(PathTextTest, WriterSpellsEveryElementWithSixDecimals)
{
    auto square = ZVBezierPath::bezierPath();
    square->moveToPoint(Point(0, 0));
    square->lineToPoint(Point(10, 0));
    square->lineToPoint(Point(10, 10));
    square->lineToPoint(Point(0, 10));
    square->closePath();
    // Each element ends with a space, the last one too, so the trailing blank belongs to the
    // expected text.
    const QString squareText = QStringLiteral(
        "M 0.000000 0.000000 L 10.000000 0.000000 L 10.000000 10.000000 L 0.000000 10.000000 Z ");
    EXPECT_EQ(NSStringFromZVBezierPath(*square), squareText);

    auto curve = ZVBezierPath::bezierPath();
    curve->moveToPoint(Point(-0.5, 2));
    // The call takes the end point first, but the text puts it last: end (5, 6) with controls (1,
    // 2) and (3.25, -4) is written as "C 1 2 3.25 -4 5 6", with six decimals each.
    curve->curveToPoint(Point(5, 6), Point(1, 2), Point(3.25, -4));
    EXPECT_EQ(NSStringFromZVBezierPath(*curve),
              QStringLiteral("M -0.500000 2.000000 C 1.000000 2.000000 3.250000 -4.000000 5.000000 6.000000 "));

    EXPECT_EQ(NSStringFromZVBezierPath(*ZVBezierPath::bezierPath()), QString());

    // The decimal point stays a point under a comma-decimal locale.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(NSStringFromZVBezierPath(*square), squareText);
    EXPECT_EQ(NSStringFromZVBezierPath(*curve),
              QStringLiteral("M -0.500000 2.000000 C 1.000000 2.000000 3.250000 -4.000000 5.000000 6.000000 "));
}

TEST_F(PathTextTest, Reading)
{
    // The reader keeps numbers in single precision, so "0.1" comes back as 0.1f widened to double,
    // which is not equal to the double 0.1.
    const double tenth = double(0.1f);
    struct Case {
        const char* text;
        std::vector<E> elements;
        QStringList warnings;
    };
    // Lower case letters are relative, and all three points of a curve count from the point before
    // it: after "M 1 2", "c 1 1 2 2 3 0" gives (2, 3), (3, 4) and (4, 2). Warnings are listed in
    // the order they are logged.
    const Case cases[] = {
        {"M 10 10 L 20 10 L 20 20 Z", {M(10, 10), L(20, 10), L(20, 20), Z(10, 10)}, {}},
        {"m 5 5 l 10 0", {M(5, 5), L(15, 5)}, {}},
        {"M 1 2 c 1 1 2 2 3 0", {M(1, 2), C({2, 3}, {3, 4}, {4, 2})}, {}},
        {"M 1 2 z", {M(1, 2), Z(1, 2)}, {}},
        {"M10,10L20,10", {M(10, 10), L(20, 10)}, {}},
        {"\n\tM,1,,2\t L 3\n4 , ", {M(1, 2), L(3, 4)}, {}},
        {"M 0.1 -.5e1 L +5. 1E+2", {M(tenth, -5), L(5, 100)}, {}},
        // Letter runs: each letter takes its numbers in turn.
        {"ZM 1 2", {Z(0, 0), M(1, 2)}, {}},
        {"MM 1 2 3 4", {M(1, 2), M(3, 4)}, {}},
        {"ML 1 2", {M(1, 2)}, {"L: expected point missing"}},
        // A missing number reads as 0 without a warning, unless the text has ended.
        {"M 1", {M(1, 0)}, {}},
        {"M 1 2 C 1 2 3 4 M", {M(1, 2), C({1, 2}, {3, 4}, {0, 0})}, {"M: expected point missing"}},
        {"M", {}, {"M: expected point missing"}},
        {"l", {}, {"l: expected point missing"}},
        {"C", {}, {"C: expected tg1 point missing"}},
        {"c 1 2", {}, {"c: expected tg2 point missing"}},
        {"C 1 2 3 4", {}, {"C: expected to point missing"}},
        // No implicit repetition: extra numbers are stepped over one character at a time.
        {"L 1 2 3 4", {L(1, 2)}, {"Unexpected char '3' found", "Unexpected char '4' found"}},
        {"L 1 2 34", {L(1, 2)}, {"Unexpected char '3' found", "Unexpected char '4' found"}},
        {"M 1 2\rL 3 4", {M(1, 2), L(3, 4)}, {"Unexpected char '\r' found"}},
        {"M 1e L 2 3", {M(1, 0), L(2, 3)}, {"Unexpected char 'e' found"}},
        {"X", {}, {"Unexpected char 'X' found"}},
        {"M 1 2 \xC3\xA9", {M(1, 2)}, {QStringLiteral("Unexpected char '\u00e9' found")}},
        {"", {}, {}},
        {" ,\t\n", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The sink keeps adding to one list, so without this a case would also see the warnings of
        // the cases before it.
        lines.clear();
        // Decoding as UTF-8 turns the two bytes C3 A9 into one character, which is why that case
        // expects one warning and not two.
        auto path = ZVBezierPathFromString(QString::fromUtf8(c.text));
        ASSERT_TRUE(path);
        expectElements(*path, c.elements);
        EXPECT_EQ(messages(), c.warnings);
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith(QStringLiteral(" WARN: "))) << line.toStdString();
    }
}

TEST_F(PathTextTest, WarningsGoThroughTheGate)
{
    // At Warn level this text would log twice, for 'X' and for the left-over '3'. The Error level
    // silences both, yet the line element must still be read.
    zvSetLoggingLevel(ZVLogLevelError);
    auto path = ZVBezierPathFromString(QStringLiteral("X L 1 2 3"));
    zvSetLoggingLevel(ZVLogLevelWarn);
    EXPECT_EQ(path->elementCount(), 1u);
    EXPECT_TRUE(lines.isEmpty());
}

// What is read back is the number "%f" writes in the C locale, held in single precision.
double writtenAndRead(double v)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale changes.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "C");
    // "%f" writes out every integer digit; the largest double needs 309 of them plus sign, point,
    // six decimals and terminator, which fits in 400.
    char text[400];
    std::snprintf(text, sizeof text, "%f", v);
    const double read = double(std::strtof(text, nullptr));
    std::setlocale(LC_NUMERIC, saved.c_str());
    return read;
}

// Compares exactly, without a tolerance, because the expected value goes through the same rounding
// to six decimals and to float. The counts are asserted first so that each index is valid in both
// paths.
void expectRoundTrip(const ZVBezierPath& original, const ZVBezierPath& back)
{
    ASSERT_EQ(back.elementCount(), original.elementCount());
    for (std::uint64_t i = 0; i < original.elementCount(); ++i) {
        Point p[3], q[3];
        const auto type = original.elementAtIndex(i, p);
        EXPECT_EQ(back.elementAtIndex(i, q), type);
        // A curve fills all three points; the other element types fill just the first, and the
        // rest of the array means nothing for them.
        const int used = type == ZVCurveToBezierPathElement ? 3 : 1;
        for (int k = 0; k < used; ++k) {
            EXPECT_EQ(q[k].x, writtenAndRead(p[k].x)) << "element " << i << " point " << k;
            EXPECT_EQ(q[k].y, writtenAndRead(p[k].y)) << "element " << i << " point " << k;
        }
    }
}

TEST_F(PathTextTest, RoundTripUnderAnyLocale)
{
    const auto path = sample();
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        // A null result means the locale is not installed. The test then fails instead of quietly
        // running under the previous locale.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        const QString text = NSStringFromZVBezierPath(*path);
        EXPECT_FALSE(text.contains(QLatin1Char(',')));
        const auto back = ZVBezierPathFromString(text);
        // writtenAndRead switches LC_NUMERIC to "C" and back for each number, so the second
        // writing below still runs under the locale of this loop.
        expectRoundTrip(*path, *back);
        // Written again, the text is the same.
        EXPECT_EQ(NSStringFromZVBezierPath(*back), text);
        EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    }
}

// Coordinates stay within the float range both ways: "M 0 1e39" used to read as
// infinity, which was written as "inf" and read back as 0 (with warnings for "inf").
TEST_F(PathTextTest, CoordinatesBeyondFloatRangeAreClamped)
{
    const double largest = std::numeric_limits<float>::max();
    // 3e38 + 3e38 is 6e38, above the float maximum of about 3.4e38, so the relative line stops at
    // that maximum. In the last case the offset 1 is lost beside -3e38, while the sums of -6e38
    // are clamped.
    const struct {
        const char* text;
        std::vector<E> elements;
    } cases[] = {
        {"M 0 1e39", {M(0, largest)}},
        {"M -1e300 5 L 1e39 -1e39", {M(-largest, 5), L(largest, -largest)}},
        // Relative steps that leave the range stop at its edge.
        {"M 3e38 0 l 3e38 -1", {M(3e38f, 0), L(largest, -1)}},
        {"M 0 -3e38 c 0 -3e38 1 1 2 -3e38", {M(0, -3e38f), C({0, -largest}, {1, -3e38f + 1}, {2, -largest})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        lines.clear();
        const auto path = ZVBezierPathFromString(QString::fromLatin1(c.text));
        expectElements(*path, c.elements);
        EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
        // What is written reads back as the same text.
        const QString text = NSStringFromZVBezierPath(*path);
        EXPECT_EQ(NSStringFromZVBezierPath(*ZVBezierPathFromString(text)), text);
        EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    }

    // A path made in memory may hold what no text can: the writer keeps to the range
    // and writes a NaN as 0, with a warning.
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(std::numeric_limits<double>::infinity(), -1e300));
    path->lineToPoint(Point(std::nan(""), 2));
    lines.clear();
    const QString text = NSStringFromZVBezierPath(*path);
    EXPECT_FALSE(text.contains(QLatin1String("inf")) || text.contains(QLatin1String("nan"))) << text.toStdString();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("path coordinate is not a number; written as 0")});
    lines.clear();
    // Infinity and -1e300 come back as the largest float with their sign, and the NaN as 0.
    // Reading this text must log nothing.
    expectElements(*ZVBezierPathFromString(text), {M(largest, -largest), L(0, 2)});
    EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
}

// The text is SVG path data: rsvg-convert fills it where the path's bounds say.
TEST_F(PathTextTest, TextIsSvgPathData)
{
    const QString rsvg = tftest::installedTool(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";

    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(Point(10, 10));
    path->lineToPoint(Point(90, 10));
    path->curveToPoint(Point(90, 90), Point(110, 30), Point(110, 70));
    path->lineToPoint(Point(10, 90));
    path->closePath();
    const Rect bounds = path->bounds();
    // The right side bulges to x = (90 + 3·110 + 3·110 + 90) / 8 = 105 at t = 0.5, short of the
    // control points at 110. Pixels can therefore tell true bounds from control point bounds.
    ASSERT_NEAR(bounds.maxX(), 105, 1e-9);

    QTemporaryDir dir;
    const QString svgPath = dir.filePath(QStringLiteral("path.svg")), pngPath = dir.filePath(QStringLiteral("path.png"));
    // With no viewBox, one path unit is one pixel, so pixel positions compare directly with
    // coordinates.
    ASSERT_TRUE(tftest::writeFile(svgPath, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"100\">"
                                           "<path fill=\"black\" d=\"" + NSStringFromZVBezierPath(*path).toLatin1() + "\"/></svg>"));
    ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(rsvg, {QStringLiteral("-o"), pngPath, svgPath})));

    const QImage image(pngPath);
    ASSERT_FALSE(image.isNull());
    // The limits start inside out. If nothing was painted they stay that way and the comparisons
    // below fail.
    int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Edge pixels are partly covered by antialiasing; those at least about half opaque
            // count as painted.
            if (qAlpha(image.pixel(x, y)) >= 128) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                // Adding 1 gives the pixel's far edge: a last painted column of 104 means the
                // shape reaches 105.
                maxX = std::max(maxX, x + 1);
                maxY = std::max(maxY, y + 1);
            }
        }
    }
    // SVG's y runs down; the numbers are the same.
    EXPECT_NEAR(minX, bounds.minX(), 1);
    EXPECT_NEAR(maxX, bounds.maxX(), 1);
    EXPECT_NEAR(minY, bounds.minY(), 1);
    EXPECT_NEAR(maxY, bounds.maxY(), 1);
}

}  // namespace
