/*
 * Draws paths into small cairo bitmaps and reads single pixels back, so fill, stroke and clip are
 * judged by what lands on the surface and by the state the context is left in. Further tests cover
 * containment, the cached platform path, conversion from and to cairo's path data, and a PDF whose
 * drawing operators are counted as text. Two tests send the system log to a local list through a
 * global sink, which they must reset before that list goes out of scope.
 */
#include <ZVGraphicsKit/ZVBezierPath.h>

#include "PathTestSupport.h"

#include <Platform/Core/SystemLog.h>
#include <ZVFoundation/ZVLog.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

using platform::Point;
using platform::Rect;

namespace {

using namespace pathtest;

// A 100 × 100 bitmap; coordinates are the pixel grid's (no flip needed for the tests).
class Bitmap {
public:
    // cairo clears a new image surface, so a pixel nothing has drawn on reads as alpha 0.
    Bitmap() : _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100)), _context(cairo_create(_surface)) {}
    ~Bitmap()
    {
        cairo_destroy(_context);
        cairo_surface_destroy(_surface);
    }
    // A copy would destroy the same surface and context a second time.
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    cairo_t* context() const { return _context; }

    // Alpha of the pixel whose top-left corner is (x, y).
    int alpha(int x, int y) const
    {
        // cairo may hold back drawing; it must be flushed before the pixel memory is read
        // directly.
        cairo_surface_flush(_surface);
        // The stride is in bytes and may include padding, so the row is found by byte address
        // before the cast to 32-bit pixels.
        const unsigned char* row = cairo_image_surface_get_data(_surface) + y * cairo_image_surface_get_stride(_surface);
        // ARGB32 keeps alpha in the top 8 bits of a native-endian word, so the shift works
        // whatever the byte order.
        return reinterpret_cast<const std::uint32_t*>(row)[x] >> 24;
    }

private:
    // Declared before the context because members are initialised in this order and the context is
    // created on the surface.
    cairo_surface_t* _surface;
    cairo_t* _context;
};

// Two squares of the same orientation, the inner one a hole only by the even-odd rule.
std::shared_ptr<ZVBezierPath> donut(std::int32_t windingRule)
{
    // The outer square covers 10 to 90 and the inner one 40 to 60, so (20, 20) lies in the ring
    // and (50, 50) in the possible hole.
    auto path = ZVBezierPath::bezierPathWithRect(Rect(10, 10, 80, 80));
    path->appendBezierPathWithRect(Rect(40, 40, 20, 20));
    path->setWindingRule(windingRule);
    return path;
}

TEST(ZVBezierPathDrawing, FillFollowsTheWindingRuleAndLeavesAClosedMove)
{
    for (std::int32_t rule : {0, 1}) {
        SCOPED_TRACE(rule);
        Bitmap bitmap;
        cairo_move_to(bitmap.context(), 3, 3);   // a path of the caller's is replaced
        donut(rule)->fill(bitmap.context());
        EXPECT_EQ(bitmap.alpha(20, 20), 255);
        EXPECT_EQ(bitmap.alpha(5, 5), 0);
        EXPECT_EQ(bitmap.alpha(50, 50), rule == 1 ? 0 : 255);
        // Must be checked first: without a current point cairo also reports (0, 0), and the
        // comparisons below would pass for the wrong reason.
        ASSERT_TRUE(cairo_has_current_point(bitmap.context()));
        double x = -1, y = -1;
        cairo_get_current_point(bitmap.context(), &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(cairo_status(bitmap.context()), CAIRO_STATUS_SUCCESS);
    }
}

TEST(ZVBezierPathDrawing, ContainmentByBothWindingRules)
{
    const struct { Point p; bool nonZero, evenOdd; } cases[] = {
        {{20, 20}, true, true},
        {{50, 50}, true, false},   // in the hole
        {{5, 5}, false, false},
        {{95, 50}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(donut(0)->containsPoint(c.p), c.nonZero) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(donut(1)->containsPoint(c.p), c.evenOdd) << c.p.x << ", " << c.p.y;
    }
    // An open triangle counts as closed; an empty path contains nothing.
    EXPECT_TRUE(build({M(0, 0), L(10, 0), L(0, 10)})->containsPoint(Point(2, 2)));
    EXPECT_FALSE(ZVBezierPath::bezierPath()->containsPoint(Point(0, 0)));
    // A path without elements answers null here, not an empty cairo path.
    EXPECT_EQ(ZVBezierPath::bezierPath()->quartzPath(), nullptr);
}

TEST(ZVBezierPathDrawing, StrokeUsesThePathsLineAttributes)
{
    struct Case {
        std::int32_t cap;
        double width;
        bool beforeStart;   // square and round caps reach past the end points
    };
    for (const Case& c : {Case{0, 5, false}, Case{1, 5, true}, Case{2, 5, true}}) {
        SCOPED_TRACE(c.cap);
        Bitmap bitmap;
        // At y 50.5 a width of 5 covers 48 to 53 exactly, so whole pixel rows are filled and the
        // alpha can be compared with 255, free of antialiasing.
        auto line = build({M(20, 50.5), L(80, 50.5)});
        line->setLineWidth(c.width);
        line->setLineCapStyle(c.cap);
        line->stroke(bitmap.context());
        EXPECT_EQ(bitmap.alpha(50, 50), 255);
        EXPECT_EQ(bitmap.alpha(50, 48), 255);   // 5 wide: rows 48 to 52
        EXPECT_EQ(bitmap.alpha(50, 45), 0);
        // A cap adds half the width, reaching back from x 20 to 17.5 and so over pixel 18. The
        // butt cap stops at 20.
        EXPECT_EQ(bitmap.alpha(18, 50) > 128, c.beforeStart);
    }

    Bitmap bitmap;
    auto dashed = build({M(20, 50.5), L(80, 50.5)});
    const double pattern[] = {4, 4};
    // Four on, four off from x 20: ink on 20 to 24, a gap to 28, ink again to 32. The pixels at
    // 21, 25 and 29 fall one in each.
    dashed->setLineDash(pattern, 2, 0);
    dashed->stroke(bitmap.context());
    EXPECT_EQ(bitmap.alpha(21, 50), 255);
    EXPECT_EQ(bitmap.alpha(25, 50), 0);
    EXPECT_EQ(bitmap.alpha(29, 50), 255);
    // The attributes were set inside a saved state.
    EXPECT_EQ(cairo_get_line_width(bitmap.context()), 2.0);   // cairo's default
    EXPECT_EQ(cairo_get_dash_count(bitmap.context()), 0);
}

TEST(ZVBezierPathDrawing, AnUnusableDashIsDroppedWithoutBreakingTheContext)
{
    QStringList lines;
    platform::setSystemLogSink([&](const QString& line) { lines << line; });
    // A negative length, a sum of zero and a NaN. cairo answers a negative or all-zero dash with
    // an error status that sticks to the context and stops all later drawing, so such a pattern
    // must not get that far.
    for (std::vector<double> pattern : {std::vector<double>{-1, 2}, std::vector<double>{0, 0}, std::vector<double>{NAN, 2}}) {
        Bitmap bitmap;
        auto line = build({M(20, 50.5), L(80, 50.5)});
        line->setLineDash(pattern.data(), pattern.size(), 0);
        line->stroke(bitmap.context());
        EXPECT_EQ(cairo_status(bitmap.context()), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(bitmap.alpha(25, 50), 255);   // drawn solid
        // Drawn on another row of the same context, so its ink can't come from the first line.
        ZVBezierPath::strokeLineFromPoint(Point(20, 80.5), Point(80, 80.5), bitmap.context());
        EXPECT_EQ(bitmap.alpha(50, 80), 255);   // and the context still draws
    }
    // An empty sink ends the capture; the lambda refers to the local list and must not outlive it.
    platform::setSystemLogSink({});
    // One log line for each of the three patterns.
    EXPECT_EQ(lines.size(), 3);
}

TEST(ZVBezierPathDrawing, ClipUsesTheWindingRule)
{
    for (std::int32_t rule : {0, 1}) {
        SCOPED_TRACE(rule);
        Bitmap bitmap;
        donut(rule)->addClip(bitmap.context());
        // Paint covers the whole clip region, so the pixels show exactly what the clip lets
        // through.
        cairo_paint(bitmap.context());
        EXPECT_EQ(bitmap.alpha(20, 20), 255);
        EXPECT_EQ(bitmap.alpha(5, 5), 0);
        EXPECT_EQ(bitmap.alpha(50, 50), rule == 1 ? 0 : 255);
        // Restoring a saved state would undo the clip along with the fill rule, so the rule has to
        // be put back on its own.
        EXPECT_EQ(cairo_get_fill_rule(bitmap.context()), CAIRO_FILL_RULE_WINDING);   // left as it was
    }
}

TEST(ZVBezierPathDrawing, ACachedPathFollowsLaterElements)
{
    Bitmap bitmap;
    auto path = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    path->fill(bitmap.context());
    const cairo_path_t* first = path->quartzPath();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(path->quartzPath(), first);   // kept while nothing changes
    // The platform path has already been built by now; were it not rebuilt after this, the second
    // fill would miss the new square.
    path->appendBezierPath(*ZVBezierPath::bezierPathWithRect(Rect(50, 50, 10, 10)));
    path->fill(bitmap.context());
    EXPECT_EQ(bitmap.alpha(55, 55), 255);
    path->setLineWidth(7);   // attributes are no geometry: the cache stays
    EXPECT_EQ(path->quartzPath(), path->quartzPath());
}

TEST(ZVBezierPathDrawing, NonFiniteElementsAreLeftOutOfThePlatformPath)
{
    QStringList lines;
    // The skipped elements are reported as warnings, so the level has to let those through.
    zvSetLoggingLevel(ZVLogLevelWarn);
    platform::setSystemLogSink([&](const QString& line) { lines << line; });
    // Dropping the first move, the infinite line and the curve with a NaN control point leaves
    // (10, 10), (90, 10), (10, 90) and the close. (30, 30) is inside that triangle, as 30 + 30 is
    // below 100.
    auto path = build({M(NAN, 0), M(10, 10), L(INFINITY, 5), L(90, 10), C({90, 90}, {NAN, 90}, {10, 90}), L(10, 90), Z(0, 0)});
    Bitmap bitmap;
    path->fill(bitmap.context());
    platform::setSystemLogSink({});
    // Elements are left out only of the platform path; the path itself keeps all seven.
    EXPECT_EQ(path->elementCount(), 7u);
    ASSERT_EQ(lines.size(), 3);
    // Only the end is compared, since a logged line has other text in front of the message.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("| Skipping ZVBezierPath invalid moveTo")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("| Skipping ZVBezierPath invalid lineTo")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("| Skipping ZVBezierPath invalid curveTo")));
    EXPECT_EQ(bitmap.alpha(30, 30), 255);   // the finite triangle is drawn
    EXPECT_EQ(cairo_status(bitmap.context()), CAIRO_STATUS_SUCCESS);
}

TEST(ZVBezierPathDrawing, FromThePlatformPath)
{
    Bitmap bitmap;
    cairo_t* cr = bitmap.context();
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 10, 0);
    cairo_curve_to(cr, 12, 2, 12, 8, 10, 10);
    cairo_close_path(cr);   // the copy holds a move to the start after the close
    cairo_line_to(cr, 5, 5);
    cairo_path_t* platformPath = cairo_copy_path(cr);
    auto path = ZVBezierPath::bezierPathWithCGPath(platformPath);
    // Freed before the comparison, so the new path must hold its own copy of the elements.
    cairo_path_destroy(platformPath);
    expectElements(*path, {M(0, 0), L(10, 0), C({12, 2}, {12, 8}, {10, 10}), Z(0, 0), L(5, 5)});

    // And back: the same elements.
    auto again = ZVBezierPath::bezierPathWithCGPath(path->quartzPath());
    expectElements(*again, {M(0, 0), L(10, 0), C({12, 2}, {12, 8}, {10, 10}), Z(0, 0), L(5, 5)});
    // Null input gives an empty path object, which can be used without a null check.
    EXPECT_TRUE(ZVBezierPath::bezierPathWithCGPath(nullptr)->isEmpty());
}

cairo_status_t appendToByteArray(void* closure, const unsigned char* data, unsigned int length)
{
    // PDF data may hold zero bytes, so the length is passed along instead of relying on a
    // terminator.
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The path drawn into a PDF stays vector: curve and fill operators, no picture.
TEST(ZVBezierPathDrawing, InAPdfThePathStaysVector)
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    QByteArray pdf;
    // The byte array is written to through this pointer until the surface is finished, so it must
    // outlive the surface.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendToByteArray, &pdf, 100, 100);
    cairo_t* cr = cairo_create(surface);
    ZVBezierPath::bezierPathWithOvalInRect(Rect(10, 10, 80, 60))->fill(cr);
    auto outline = ZVBezierPath::bezierPathWithRoundedRect(Rect(5, 5, 90, 90), 10, 10);
    outline->setLineWidth(2);
    outline->stroke(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the document; the array is a complete PDF only after this.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf")), out = dir.filePath(QStringLiteral("out.pdf"));
    QFile file(in);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess process;
    // The qdf form unpacks the compressed streams, so that operators can be found by plain text
    // search.
    process.start(qpdf, {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), in, out});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile expanded(out);
    ASSERT_TRUE(expanded.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(expanded.readAll());
    auto count = [&](const char* pattern) { return text.count(QRegularExpression(QLatin1String(pattern))); };
    EXPECT_GE(count(R"(\sc\s)"), 8);   // four quarter curves each for the oval and the corners
    // Fill is written f, or f* for the even-odd rule; either will do.
    EXPECT_GE(count(R"(\sf\*?\s)"), 1);
    EXPECT_GE(count(R"(\sS\s)"), 1);
    // An image object here would mean that cairo had fallen back to a raster picture.
    EXPECT_EQ(count("/Image"), 0);
}

}  // namespace
