/*
 * Feeds short SVG texts and whole files to the brush reader, checks the paths, colours and
 * warnings that come out, and then checks moving, copying and painting brushes built in code. Most
 * tests are tables: a row holds one input and its expected result, and SCOPED_TRACE names the row
 * when a check fails. Paths are compared as text through elements(), so a row shows its points
 * directly. Where warnings matter, the logging level is set and a LogCapture opened before the
 * brush is read, because the messages arise during reading. The last test draws the brush files
 * from the resource folder and compares them with rsvg-convert's pixels.
 */
#include <ZVGraphicsKit/Brush/ZVVectorBrush.h>

#include "BrushTestSupport.h"
#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ToolRun.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <Platform/Core/Bundle.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::Color;
using namespace brushtest;
using namespace tftest;

namespace {

// Wraps the body in an XML declaration and an svg root, so that a table row needs only the inner
// elements. The body goes in unescaped and must be well-formed XML itself. It is written to a file
// first because the reader is given a path.
std::shared_ptr<ZVVectorBrush> brushFromText(const QByteArray& body)
{
    return ZVVectorBrush::vectorBrushWithSVGFile(
        writeTemporaryFile("brush.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>"));
}

// Elements written as M/L/C/Z with the points each uses.
std::string elements(const ZVBezierPath& path)
{
    // Stays empty for a path without elements, which is what the row with empty path data expects.
    std::string text;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        // Three points are room enough for a curve, the element that uses the most. The cases
        // below print just the points their type has, so unused entries are not read.
        Point p[3];
        const auto type = path.elementAtIndex(i, p);
        auto pt = [](Point q) {
            char buffer[64];
            // %g drops trailing zeros, so 10.0 prints as "10", and it keeps six significant
            // digits. The expected texts must be written in the same form.
            std::snprintf(buffer, sizeof buffer, " %g,%g", q.x, q.y);
            return std::string(buffer);
        };
        if (!text.empty())
            text += ' ';
        switch (type) {
        case ZVMoveToBezierPathElement: text += "M" + pt(p[0]); break;
        case ZVLineToBezierPathElement: text += "L" + pt(p[0]); break;
        case ZVCurveToBezierPathElement: text += "C" + pt(p[0]) + pt(p[1]) + pt(p[2]); break;
        // Reached by a close, and also by an element type without a case above, so a new type
        // would show up as Z.
        default: text += "Z"; break;
        }
    }
    return text;
}

TEST(ZVVectorBrushReading, PathDataCommands)
{
    // The last column counts the "Unexpected char" messages. In "M0,0 L10,0 20,0" the strays are
    // 2, 0 and 0, which makes 3: the comma between them is a separator and gives no warning.
    const struct {
        const char* d;
        const char* expected;
        int warnings;
    } cases[] = {
        {"M 0 0 L 10 0 L 10 10 Z", "M 0,0 L 10,0 L 10,10 Z", 0},
        // A pair after a finished command is not a repetition: each character is skipped.
        {"M0,0 L10,0 20,0", "M 0,0 L 10,0", 3},
        {"M 10 10 h 5 v 5", "M 10,10 L 15,10 L 15,15", 0},
        {"M 10 10 H 30 V -5", "M 10,10 L 30,10 L 30,-5", 0},
        // S reflects the last control point (10, 10) about the position (10, 0).
        {"M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0", "M 0,0 C 0,10 10,10 10,0 C 10,-10 20,-10 20,0", 0},
        {"M 5 5 c 0 10 10 10 10 0 s 10 -10 10 0", "M 5,5 C 5,15 15,15 15,5 C 15,-5 25,-5 25,5", 0},
        {"m 1 2 l 3 4 m 10 0 l 1 1", "M 1,2 L 4,6 M 14,6 L 15,7", 0},
        // Relative moves after a close start from the subpath's start.
        {"M 10 10 l 10 0 l 0 10 z m 5 5 l 1 0", "M 10,10 L 20,10 L 20,20 Z M 15,15 L 16,15", 0},
        {"M-1.5e1,.5L+2-3", "M -15,0.5 L 2,-3", 0},
        // "1e" has no exponent: the scan stops at the e, the y is missing, e and 2 are strays.
        {"M 5. 2E+1 L 1e 2", "M 5,20 L 1,0", 2},
        {"M 5", "M 5,0", 0},                             // a missing number reads 0
        {"ML", "M 0,0 L 0,0", 0},                        // a run of letters, each executed
        {"M 0 0 X 1 1", "M 0,0", 3},                     // 'X', '1', '1'
        {"M\t0\n0,,L 3 4 z", "M 0,0 L 3,4 Z", 0},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        ZVLoggingLevelScope level(ZVLogLevelWarn);
        LogCapture log;
        auto brush = brushFromText(QByteArray("<path d=\"") + c.d + "\"/>");
        // Empty path data still yields one path without elements. A path element with no d
        // attribute at all yields none, as the table in ElementsAndColours expects.
        ASSERT_EQ(brush->paths().size(), 1u);
        EXPECT_EQ(elements(*brush->paths()[0]), c.expected);
        // Also checked when the count is 0, so a row that parses correctly but starts to warn
        // fails too.
        EXPECT_EQ(log.count(QStringLiteral("Unexpected char")), c.warnings);
    }

    // The table checks how many messages there are; this part checks that they name the character.
    // The stray pair "20,0" gives '2' once and '0' twice, hence "at least one" rather than an
    // exact count.
    ZVLoggingLevelScope level(ZVLogLevelWarn);
    LogCapture log;
    brushFromText("<path d=\"M 0 0 L 10 0 20,0\"/>");
    for (const char* ch : {"'2'", "'0'"})
        EXPECT_GE(log.count(QStringLiteral("Unexpected char %1 found").arg(ch)), 1) << ch;
}

TEST(ZVVectorBrushReading, PolylinesAndPolygons)
{
    // Polygons end in a close and polylines do not. In the third row the numbers are 0, 0, 10, 0
    // and 5: two pairs make two points and the 5 has no partner. Blanks, tabs and line breaks
    // around the comma do not matter.
    const struct {
        const char* element;
        const char* expected;
    } cases[] = {
        {"<polygon points=\"0,0 10,0 10,10\"/>", "M 0,0 L 10,0 L 10,10 Z"},
        {"<polyline points=\"0,0 10,0 10,10\"/>", "M 0,0 L 10,0 L 10,10"},
        {"<polyline points=\"  0,0\n\t\t10 , 0\n  5\"/>", "M 0,0 L 10,0"},   // an unpaired number is left out
        {"<polygon points=\"1.5,-2\"/>", "M 1.5,-2 Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto brush = brushFromText(c.element);
        ASSERT_EQ(brush->paths().size(), 1u);
        EXPECT_EQ(elements(*brush->paths()[0]), c.expected);
    }
}

TEST(ZVVectorBrushReading, ElementsAndColours)
{
    // The colours are listed in document order, one for each path that is kept. An element that is
    // skipped therefore leaves no entry, and the last row, with several skipped elements, expects
    // just the green of its final path.
    const Color black = rgb(0, 0, 0), red = rgb(1, 0, 0), blue = rgb(0, 0, 1), green = rgb(0, 1, 0);
    const struct {
        const char* name;
        const char* body;
        std::vector<Color> colors;
    } cases[] = {
        // "none" is no colour text: the path keeps its group's colour.
        {"group colour and opacity", "<g fill=\"#FF0000\" opacity=\"0.5\"><path fill=\"none\" d=\"M0 0 L1 1\"/></g>",
         {red.colorWithAlphaComponent(0.5)}},
        {"nested group starts black",
         "<g fill=\"#FF0000\"><path d=\"M0 0 L1 1\"/><g><path d=\"M0 0 L1 1\"/></g></g>", {red, black}},
        {"stroke wins over fill, color over both",
         "<path fill=\"#FF0000\" stroke=\"#0000FF\" d=\"M0 0 L1 1\"/>"
         "<path fill=\"#FF0000\" stroke=\"#0000FF\" color=\"#00FF00\" d=\"M0 0 L1 1\"/>",
         {blue, green}},
        {"fill-opacity after opacity in a group", "<g opacity=\"0.2\" fill-opacity=\"0.7\"><path d=\"M0 0 L1 1\"/></g>",
         {black.colorWithAlphaComponent(0.7f)}},
        {"a path's own opacity, not its fill-opacity",
         "<path opacity=\"0.25\" d=\"M0 0 L1 1\"/><path fill-opacity=\"0.25\" d=\"M0 0 L1 1\"/>", {black.colorWithAlphaComponent(0.25), black}},
        {"a path's opacity replaces its group's", "<g fill=\"#0000FF\" fill-opacity=\"0.5\"><path opacity=\"0.8\" d=\"M0 0 L1 1\"/></g>",
         {blue.colorWithAlphaComponent(0.8f)}},
        {"a colour of its own drops the group's alpha",
         "<g fill-opacity=\"0.5\"><polygon fill=\"#FF0000\" points=\"0,0 1,1\"/></g>", {red}},
        {"other elements and their contents are skipped",
         "<rect width=\"5\" height=\"5\"/><defs><path d=\"M0 0 L1 1\"/></defs><G><path d=\"M0 0 L1 1\"/></G>"
         "<path/><polygon/><path fill=\"#00FF00\" d=\"M0 0 L1 1\"/>",
         {green}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto brush = brushFromText(c.body);
        // Colours and paths are parallel lists: the colour at index i belongs to the path at index
        // i. Both sizes are asserted first, since the loop below indexes by the expected count.
        ASSERT_EQ(brush->colors().size(), c.colors.size());
        ASSERT_EQ(brush->paths().size(), c.colors.size());
        for (std::size_t i = 0; i < c.colors.size(); ++i)
            EXPECT_TRUE(colorNear(brush->colors()[i], c.colors[i], 1e-6)) << i;
    }
}

TEST(ZVVectorBrushReading, ColourText)
{
    // Components are divided by 255, so 51 gives 0.2, and #ff8000 splits into 255, 128 and 0.
    // Blanks are accepted before a number inside rgb() but not between a number and its comma, and
    // not before the #.
    const struct {
        const char* text;
        std::optional<Color> color;
    } cases[] = {
        {"rgb(255,128,0)", rgb(1, 128 / 255.0, 0, 1)},
        {"rgb( 0, 51,255)", rgb(0, 0.2, 1, 1)},
        {"rgb(300,-255,0)", rgb(300 / 255.0, -1, 0, 1)},   // not clamped
        {"#00FF00", rgb(0, 1, 0, 1)},
        {"#ff8000", rgb(1, 128 / 255.0, 0, 1)},
        // The short form is one small number: 0x0F0 is blue 0xF0.
        {"#0F0", rgb(0, 0, 240 / 255.0, 1)},
        {"#1", rgb(0, 0, 1 / 255.0, 1)},
        {"rgb(1 ,2,3)", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"red", std::nullopt},
        {"none", std::nullopt},
        {"#", std::nullopt},
        {"#zz", std::nullopt},
        {"", std::nullopt},
        {" #FF0000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Color> color = ZVVectorBrush::deSerializeColor(c.text);
        // Both sides must agree on whether there is a colour before either optional is
        // dereferenced.
        ASSERT_EQ(color.has_value(), c.color.has_value());
        if (color) {
            EXPECT_TRUE(colorNear(*color, *c.color, 1e-6));
        }
    }
    // A null text gives no colour, just like text that cannot be read.
    EXPECT_FALSE(ZVVectorBrush::deSerializeColor(nullptr));
}

TEST(ZVVectorBrushReading, UnreadableFilesGiveAnEmptyBrush)
{
    QTemporaryDir dir;
    // The logged column separates files that cannot be opened or parsed from a well-formed
    // document without an svg root. The latter gives an empty brush too, but no message.
    const struct {
        const char* name;
        QString path;
        bool logged;
    } cases[] = {
        {"no path", QString(), true},
        {"missing file", dir.filePath("missing.svg"), true},
        {"not XML", writeTemporaryFile("bad.svg", "<svg><path d=\"M0 0 L1 1\"></svg>"), true},
        {"empty file", writeTemporaryFile("empty.svg", ""), true},
        {"no svg element", writeTemporaryFile("html.svg", "<html><path d=\"M0 0 L1 1\"/></html>"), false},
        {"a folder", dir.path(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVLoggingLevelScope level(ZVLogLevelWarn);
        LogCapture log;
        auto brush = ZVVectorBrush::vectorBrushWithSVGFile(c.path);
        // Failure is reported as an empty brush, not as a null pointer, so callers can go on to
        // use the result.
        ASSERT_TRUE(brush);
        EXPECT_TRUE(brush->paths().empty());
        EXPECT_TRUE(brush->bounds().isNull());
        EXPECT_EQ(log.count(QStringLiteral("XML document can't be opened")), c.logged ? 1 : 0);
        // Created before the painting calls because they name no target. The pixel at (5, 5) lies
        // inside the rectangle given to fillPath, so it would show colour if an empty brush fell
        // back to an ordinary fill.
        CurrentBitmap bitmap(10, 10);
        brush->fill();
        brush->fillPath(*ZVBezierPath::bezierPathWithRect(Rect(1, 1, 8, 8)), rgb(1, 0, 0, 1));
        EXPECT_EQ(bitmap.alpha(5, 5), 0);
    }
}

TEST(ZVVectorBrush, CentreMovesTheBoundsOntoTheXAxis)
{
    ZVVectorBrush brush;
    EXPECT_TRUE(brush.bounds().isNull());
    brush.center();   // nothing to move
    brush.addPath(ZVBezierPath::bezierPathWithRect(Rect(5, 5, 10, 10)), Color::blackColor());
    brush.addPath(ZVBezierPath::bezierPathWithOvalInRect(Rect(15, 7, 10, 8)), Color::blackColor());
    // The rectangle spans x 5 to 15 and y 5 to 15, the oval x 15 to 25 and y 7 to 15. Their union
    // is 20 wide and 10 high.
    EXPECT_EQ(brush.bounds(), Rect(5, 5, 20, 10));
    brush.center();
    // The union's left edge goes from 5 to 0 and its middle from y = 10 to y = 0, a move of (-5,
    // -10). Every path gets this same move, so the paths keep their places relative to each other.
    EXPECT_EQ(brush.bounds(), Rect(0, -5, 20, 10));
    EXPECT_EQ(brush.paths()[0]->bounds(), Rect(0, -5, 10, 10));

    // The scaling is about the origin: x, y, width and height all double, and the brush stays
    // centred on the x axis.
    ZVAffineTransform twice;
    twice.scaleBy(2);
    brush.transformUsingAffineTransform(twice);
    EXPECT_EQ(brush.bounds(), Rect(0, -10, 40, 20));
}

TEST(ZVVectorBrush, CopiesAreIndependentAndNew)
{
    ZVVectorBrush brush;
    brush.addPath(ZVBezierPath::bezierPathWithRect(Rect(0, 0, 10, 10)), rgb(1, 0, 0, 0.5));
    brush.addPath(ZVBezierPath::bezierPathWithRect(Rect(20, 0, 10, 10)), rgb(0, 0, 1, 1));
    brush.setWidth(3);
    brush.setStartOffset(0.5f);
    auto copy = std::static_pointer_cast<ZVVectorBrush>(brush.copy());
    // Width and start offset are not carried over: the source has 3 and 0.5, while the copy has 10
    // and 0. Just the paths and their colours are copied.
    EXPECT_EQ(copy->width(), 10);
    EXPECT_EQ(copy->startOffset(), 0);
    EXPECT_EQ(copy->colors(), brush.colors());
    ASSERT_EQ(copy->paths().size(), 2u);
    // Compares pointers, so the copy must own a path object of its own. The next check shows that
    // the contents are nevertheless equal.
    EXPECT_NE(copy->paths()[0], brush.paths()[0]);
    EXPECT_EQ(elements(*copy->paths()[1]), elements(*brush.paths()[1]));
    copy->center();
    // Centring the copy moves its paths in place, so a path shared between the two would have
    // moved this brush as well.
    EXPECT_EQ(brush.bounds(), Rect(0, 0, 30, 10));
}

TEST(ZVVectorBrush, UnwarpedPaintingUsesOwnColoursOrTheGivenOne)
{
    // A black square and a half-transparent blue one, their outlines 4 wide.
    ZVVectorBrush brush;
    for (double x : {10, 50}) {
        auto square = ZVBezierPath::bezierPathWithRect(Rect(x, 10, 20, 20));
        square->setLineWidth(4);
        brush.addPath(square, x == 10 ? rgb(0, 0, 0, 1) : rgb(0, 0, 1, 0.5));
    }
    const Color red = rgb(1, 0, 0);
    // A fill with a given colour keeps each path's own alpha, so red becomes half-transparent on
    // the second square. Strokes ignore the path colours and are opaque: the blue square gets a
    // black outline, and red given with alpha 0.2 is still expected as full red.
    const struct {
        const char* name;
        std::function<void()> paint;
        Color first, second;
        bool filled;
    } cases[] = {
        {"fill", [&] { brush.fill(); }, rgb(0, 0, 0, 1), rgb(0, 0, 1, 0.5), true},
        {"fill with a colour", [&] { brush.fillWithColor(red); }, red, red.colorWithAlphaComponent(0.5), true},
        {"stroke", [&] { brush.stroke(); }, rgb(0, 0, 0, 1), rgb(0, 0, 0, 1), false},
        {"stroke with a colour", [&] { brush.strokeWithColor(red.colorWithAlphaComponent(0.2)); }, red, red, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentBitmap bitmap(80, 40);
        c.paint();
        // The fill is sampled at the middle of the first square, which covers x 10 to 30, and the
        // stroke on its left edge. The second square lies 40 further right, hence the + 40 below.
        const int inside = c.filled ? 20 : 10;   // the strokes run along x = 10 and x = 50
        EXPECT_TRUE(colorNear(bitmap.color(inside, 20), c.first, 1.0 / 255)) << bitmap.color(inside, 20).a;
        EXPECT_TRUE(colorNear(bitmap.color(inside + 40, 20), c.second, 1.0 / 255));
        // With outlines 4 wide the squares reach to x = 32 and start again at x = 48, so x = 40
        // must stay clear in every row.
        EXPECT_EQ(bitmap.alpha(40, 20), 0);
        if (!c.filled) {
            EXPECT_EQ(bitmap.alpha(20, 20), 0);
        }
    }
}

// The shipped brushes, drawn as they are, cover what rsvg-convert renders of their files.
TEST(ZVVectorBrushResources, ShippedBrushesRenderLikeRsvg)
{
    const QString rsvg = installedTool("rsvg-convert");
    // A missing tool fails the test instead of skipping it.
    ASSERT_FALSE(rsvg.isEmpty()) << "rsvg-convert (librsvg2-bin) is needed";
    const QDir folder(platform::Bundle::mainBundle().resourcePath() + "/Brushes");
    // Sorted by name, so that the file at index i can be compared with the number i + 1 below.
    const QStringList files = folder.entryList({"Brush*.svg"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    QTemporaryDir dir;
    for (int i = 0; i < files.size(); ++i) {
        // Brush001, Brush002, … without gaps: the stroke types count them.
        EXPECT_EQ(files[i], QString::asprintf("Brush%03d.svg", i + 1));
        SCOPED_TRACE(files[i].toStdString());
        const QString svg = folder.filePath(files[i]);
        const QString png = dir.filePath(files[i] + ".png");
        ASSERT_TRUE(ranSuccessfully(runTool(rsvg, {"--format=png", "-o", png, svg})));
        const QImage reference = QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(reference.isNull());

        ZVLoggingLevelScope level(ZVLogLevelWarn);
        LogCapture log;
        auto brush = ZVVectorBrush::vectorBrushWithSVGFile(svg);
        EXPECT_TRUE(log.lines().isEmpty());   // nothing the reader skips
        ASSERT_FALSE(brush->paths().empty());
        // SVG runs y down from the top-left, as a flipped context does.
        auto context = platform::BitmapContext::create(reference.width(), reference.height(), 1, true);
        {
            // Makes the context current for this block alone; fill() is called without a target.
            platform::GraphicsContext::CurrentScope scope(context.get());
            brush->fill();
        }
        const QImage ours = context->image();
        double coverage = 0, referenceCoverage = 0, difference = 0;
        int badPixels = 0;
        for (int y = 0; y < reference.height(); ++y) {
            for (int x = 0; x < reference.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
                coverage += qAlpha(a);
                referenceCoverage += qAlpha(b);
                // The pixel's difference is that of its worst channel, so errors in several
                // channels are not added up.
                const int d = std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                        std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                difference += d;
                badPixels += d > 48;
            }
        }
        // The sum is the divisor of the two ratios below.
        ASSERT_GT(referenceCoverage, 0);
        // Total alpha may differ by one per cent. A shifted shape would pass this alone, which is
        // why the summed pixel differences and the number of clearly wrong pixels are limited as
        // well.
        EXPECT_NEAR(coverage / referenceCoverage, 1, 0.01);
        EXPECT_LT(difference / referenceCoverage, 0.02);
        EXPECT_LT(badPixels, 4) << "of " << reference.width() * reference.height();

        // Ready to be laid along an outline: x from 0, centred on y = 0.
        brush->center();
        EXPECT_NEAR(brush->bounds().minX(), 0, 1e-9);
        EXPECT_NEAR(brush->bounds().midY(), 0, 1e-9);
    }
}

}  // namespace
