/*
 * Draws paths into a bitmap that is the current context and reads single pixels back to check
 * filling, stroking, dashing, clipping and transformation. The bitmap has to exist before a path
 * draws, since fill, stroke and clip take no context and do nothing without a current one. Other
 * tests convert between ZVBezierPath and the platform path in both directions and check when the
 * cached platform path is kept or made anew. The last one draws into a PDF context and counts the
 * operators in its text.
 */
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <tests/support/PathTestSupport.h>
#include <tests/support/Pixels.h>
#include <tests/support/ToolRun.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <Platform/Core/SystemLog.h>
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/PDFContext.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

using platform::Point;
using platform::Rect;

namespace {

using namespace pathtest;

// Two squares of the same orientation, the inner one a hole only by the even-odd rule.
std::shared_ptr<ZVBezierPath> donut(std::int32_t windingRule)
{
    auto path = ZVBezierPath::bezierPathWithRect(Rect(10, 10, 80, 80));
    path->appendBezierPathWithRect(Rect(40, 40, 20, 20));
    // 0 is the non-zero rule and 1 the even-odd rule. At (50, 50) both squares wind the same way,
    // which gives a count of 2: inside by rule 0, outside by rule 1.
    path->setWindingRule(windingRule);
    return path;
}

TEST(ZVBezierPathDrawing, FillFollowsTheWindingRule)
{
    for (std::int32_t rule : {0, 1}) {
        SCOPED_TRACE(rule);
        tftest::CurrentBitmap bitmap(100, 100);
        donut(rule)->fill();
        EXPECT_EQ(bitmap.alpha(20, 20), 255);
        EXPECT_EQ(bitmap.alpha(5, 5), 0);
        EXPECT_EQ(bitmap.alpha(50, 50), rule == 1 ? 0 : 255);
        EXPECT_EQ(bitmap.context().gStateDepth(), 0);
    }
}

TEST(ZVBezierPathDrawing, ContainmentByBothWindingRules)
{
    const struct { Point p; bool nonZero, evenOdd; } cases[] = {
        {{20, 20}, true, true},
        {{50, 50}, true, false},   // in the hole
        {{5, 5}, false, false},
        {{95, 50}, false, false},
        {{89.9, 50}, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(donut(0)->containsPoint(c.p), c.nonZero) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(donut(1)->containsPoint(c.p), c.evenOdd) << c.p.x << ", " << c.p.y;
    }
    // A hole of the other orientation is a hole by both rules.
    auto ring = ZVBezierPath::bezierPathWithRect(Rect(10, 10, 80, 80));
    // The reversed inner square winds the other way, so the count in the middle is 1 - 1 = 0,
    // which is outside by either rule.
    ring->appendBezierPath(*ZVBezierPath::bezierPathWithRect(Rect(40, 40, 20, 20))->bezierPathByReversingPath());
    EXPECT_FALSE(ring->containsPoint(Point(50, 50)));
    EXPECT_TRUE(ring->containsPoint(Point(20, 50)));
    // Curves count, not their control points: the hump peaks at 7.5.
    auto hump = build({M(0, 0), C({0, 10}, {10, 10}, {10, 0}), Z(0, 0)});
    // Halfway along the curve the height is (3 · 10 + 3 · 10) / 8 = 7.5, so 7.4 is inside and 7.6
    // outside, although the control points lie at 10.
    EXPECT_TRUE(hump->containsPoint(Point(5, 7.4)));
    EXPECT_FALSE(hump->containsPoint(Point(5, 7.6)));
    // An open triangle counts as closed; an empty path contains nothing.
    EXPECT_TRUE(build({M(0, 0), L(10, 0), L(0, 10)})->containsPoint(Point(2, 2)));
    EXPECT_FALSE(ZVBezierPath::bezierPath()->containsPoint(Point(0, 0)));
    // An empty path answers null and not an empty platform path, so callers have to check.
    EXPECT_EQ(ZVBezierPath::bezierPath()->quartzPath(), nullptr);
}

TEST(ZVBezierPathDrawing, StrokeUsesThePathsLineAttributes)
{
    struct Case {
        std::int32_t cap;
        bool beforeStart;   // square and round caps reach past the end points
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        SCOPED_TRACE(c.cap);
        tftest::CurrentBitmap bitmap(100, 100);
        auto line = build({M(20, 50.5), L(80, 50.5)});
        line->setLineWidth(5);
        line->setLineCapStyle(c.cap);
        line->stroke();
        EXPECT_EQ(bitmap.alpha(50, 50), 255);
        EXPECT_EQ(bitmap.alpha(50, 48), 255);   // 5 wide: rows 48 to 52
        EXPECT_EQ(bitmap.alpha(50, 45), 0);
        // The line starts at x 20. A cap adds half the width, 2.5, and reaches back to 17.5, so
        // column 18 is covered with caps 1 and 2 and stays clear with cap 0.
        EXPECT_EQ(bitmap.alpha(18, 50) > 128, c.beforeStart);
    }

    tftest::CurrentBitmap bitmap(100, 100);
    auto dashed = build({M(20, 50.5), L(80, 50.5)});
    // Four points on and four off, counted from x 20: 20 to 24 is painted, 24 to 28 is a gap and
    // 28 to 32 is painted again, hence the columns 21, 25 and 29.
    const double pattern[] = {4, 4};
    dashed->setLineDash(pattern, 2, 0);
    dashed->stroke();
    EXPECT_EQ(bitmap.alpha(21, 50), 255);
    EXPECT_EQ(bitmap.alpha(25, 50), 0);
    EXPECT_EQ(bitmap.alpha(29, 50), 255);
    // The attributes were set inside a saved state.
    EXPECT_EQ(bitmap.context().strokeStyle(), platform::StrokeStyle());
}

TEST(ZVBezierPathDrawing, AnUnusableDashStrokesSolid)
{
    // A negative length, lengths that add up to 0, and one that is not a number: each makes the
    // whole pattern count as no dash.
    for (std::vector<double> pattern : {std::vector<double>{-1, 2}, std::vector<double>{0, 0}, std::vector<double>{NAN, 2}}) {
        tftest::CurrentBitmap bitmap(100, 100);
        auto line = build({M(20, 50.5), L(80, 50.5)});
        line->setLineDash(pattern.data(), pattern.size(), 0);
        line->stroke();
        EXPECT_EQ(bitmap.alpha(25, 50), 255);   // drawn solid
        ZVBezierPath::strokeLineFromPoint(Point(20, 80.5), Point(80, 80.5));
        EXPECT_EQ(bitmap.alpha(50, 80), 255);   // and the context still draws
    }
}

TEST(ZVBezierPathDrawing, NothingHappensWithoutACurrentContext)
{
    // Fails if an earlier test left its bitmap current. The drawing calls after it only have to
    // return.
    ASSERT_EQ(ZVGetCurrentGraphicsContext(), nullptr);
    EXPECT_FALSE(ZVCurrentContextIsDrawingToScreen());
    auto path = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    path->fill();
    path->stroke();
    path->addClip();
    ZVAffineTransform().concat();

    tftest::CurrentBitmap bitmap(100, 100);
    EXPECT_EQ(ZVGetCurrentGraphicsContext(), &bitmap.context());
    EXPECT_TRUE(ZVCurrentContextIsDrawingToScreen());
}

TEST(ZVBezierPathDrawing, ClipUsesTheWindingRule)
{
    for (std::int32_t rule : {0, 1}) {
        SCOPED_TRACE(rule);
        tftest::CurrentBitmap bitmap(100, 100);
        donut(rule)->addClip();
        // Filling the whole bitmap paints only what the clip lets through, so the pixels show the
        // shape of the clip.
        bitmap.context().fillRect(Rect(0, 0, 100, 100));
        EXPECT_EQ(bitmap.alpha(20, 20), 255);
        EXPECT_EQ(bitmap.alpha(5, 5), 0);
        EXPECT_EQ(bitmap.alpha(50, 50), rule == 1 ? 0 : 255);
        EXPECT_EQ(bitmap.context().gStateDepth(), 0);   // the clip is not inside a saved state
    }
}

TEST(ZVBezierPathDrawing, ConcatMultipliesTheContextsTransformation)
{
    tftest::CurrentBitmap bitmap(100, 100);
    ZVAffineTransform t;
    // The later call acts on the points first: the corner (10, 10) is scaled to (20, 20) and then
    // moved to (70, 70). The other way round, the move would be doubled to 100.
    t.translateXBy(50, 50);
    t.scaleBy(2);
    t.concat();
    ZVBezierPath::bezierPathWithRect(Rect(0, 0, 10, 10))->fill();   // lands on (50, 50)-(70, 70)
    EXPECT_EQ(bitmap.alpha(65, 65), 255);
    EXPECT_EQ(bitmap.alpha(45, 45), 0);
    EXPECT_EQ(bitmap.alpha(5, 5), 0);
}

TEST(ZVBezierPathDrawing, ACachedPathFollowsLaterElements)
{
    tftest::CurrentBitmap bitmap(100, 100);
    auto path = ZVBezierPath::bezierPathWithRect(Rect(0, 0, 10, 10));
    path->fill();
    const platform::Path* first = path->quartzPath();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(path->quartzPath(), first);   // kept while nothing changes
    path->setLineWidth(7);                  // attributes are no geometry
    EXPECT_EQ(path->quartzPath(), first);
    // Appending changes the geometry, so the platform path kept from the first fill() is out of
    // date; using it again would leave (55, 55) unpainted.
    path->appendBezierPath(*ZVBezierPath::bezierPathWithRect(Rect(50, 50, 10, 10)));
    path->fill();
    EXPECT_EQ(bitmap.alpha(55, 55), 255);
    // Five elements for each of the two rectangles.
    EXPECT_EQ(path->quartzPath()->elementCount(), 10u);
}

TEST(ZVBezierPathDrawing, NonFiniteElementsAreLeftOutOfThePlatformPath)
{
    QStringList lines;
    // The level has to let warnings through, or the sink would get no lines.
    zvSetLoggingLevel(ZVLogLevelWarn);
    platform::setSystemLogSink([&](const QString& line) { lines << line; });
    auto path = build({M(NAN, 0), M(10, 10), L(INFINITY, 5), L(90, 10), C({90, 90}, {NAN, 90}, {10, 90}), L(10, 90), Z(0, 0)});
    tftest::CurrentBitmap bitmap(100, 100);
    path->fill();
    // The sink writes to the local `lines`, so it is taken off before that list goes away.
    platform::setSystemLogSink({});
    // The path itself keeps all seven elements; only the platform path omits the three bad ones. A
    // single control point that is not finite drops the whole curve.
    EXPECT_EQ(path->elementCount(), 7u);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("| Skipping ZVBezierPath invalid moveTo")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("| Skipping ZVBezierPath invalid lineTo")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("| Skipping ZVBezierPath invalid curveTo")));
    EXPECT_EQ(bitmap.alpha(30, 30), 255);   // the finite triangle is drawn
}

TEST(ZVBezierPathDrawing, FromThePlatformPath)
{
    platform::Path platformPath;
    platformPath.moveTo(Point(0, 0));
    platformPath.lineTo(Point(10, 0));
    platformPath.curveTo(Point(12, 2), Point(12, 8), Point(10, 10));
    platformPath.closeSubpath();
    platformPath.moveTo(Point(0, 0));   // onto the current point after the close: skipped
    platformPath.lineTo(Point(5, 5));
    platformPath.lineTo(Point(5, 5));   // onto the current point: skipped
    auto path = ZVBezierPath::bezierPathWithCGPath(platformPath);
    expectElements(*path, {M(0, 0), L(10, 0), C({12, 2}, {12, 8}, {10, 10}), Z(0, 0), L(5, 5)});

    // And back: the platform path puts the move that a line after a close needs.
    const platform::Path* back = path->quartzPath();
    ASSERT_NE(back, nullptr);
    // Five elements become six, since the line after the close begins a new subpath and gets a
    // move in front of it, to the start of the closed one.
    ASSERT_EQ(back->elementCount(), 6u);
    EXPECT_EQ(back->elements()[4].type, platform::Path::ElementType::MoveTo);
    EXPECT_EQ(back->elements()[4].points[0], Point(0, 0));
    EXPECT_TRUE(ZVBezierPath::bezierPathWithCGPath(platform::Path())->isEmpty());
}

TEST(ZVBezierPathDrawing, RoundedRectInAPlatformPath)
{
    platform::Path path;
    // The radii belong, in this order, to the corners (0, 0), (20, 0), (0, 10) and (20, 10).
    // Control points lie 0.5522847 of the radius along from the ends of an arc, the usual factor
    // for a quarter circle: radius 3 from (0, 7) gives y = 7 + 1.657 = 8.657.
    ZVCGAddRoundedRect(path, 1, 2, 3, 4, Rect(0, 0, 20, 10));
    auto rounded = ZVBezierPath::bezierPathWithCGPath(path);
    // Up the min-x edge, then each corner's arc ends on the next edge.
    expectElements(*rounded, {
        M(0, 1), L(0, 7), C({0, 7 + 3 * 0.5522847}, {3 - 3 * 0.5522847, 10}, {3, 10}),
        L(16, 10), C({16 + 4 * 0.5522847, 10}, {20, 6 + 4 * 0.5522847}, {20, 6}),
        L(20, 2), C({20, 2 - 2 * 0.5522847}, {18 + 2 * 0.5522847, 0}, {18, 0}),
        L(1, 0), C({1 - 0.5522847, 0}, {0, 1 - 0.5522847}, {0, 1}), Z(0, 1),
    }, 1e-6);
}

// The path drawn into a PDF stays vector: curve and fill operators, no picture.
TEST(ZVBezierPathDrawing, InAPdfThePathStaysVector)
{
    if (tftest::installedTool(QStringLiteral("qpdf")).isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    auto document = platform::PDFContext::createForData(Rect(0, 0, 100, 100));
    ASSERT_TRUE(document);
    document->beginPage();
    {
        platform::GraphicsContext::CurrentScope scope(document.get());
        EXPECT_FALSE(ZVCurrentContextIsDrawingToScreen());
        ZVBezierPath::bezierPathWithOvalInRect(Rect(10, 10, 80, 60))->fill();
        auto outline = ZVBezierPath::bezierPathWithRoundedRect(Rect(5, 5, 90, 90), 10, 10);
        outline->setLineWidth(2);
        outline->stroke();
    }
    ASSERT_TRUE(document->close());

    const QString text = QString::fromLatin1(tftest::uncompressedPDF(document->data()));
    // The patterns for operators ask for white space on both sides, which keeps single letters
    // from matching inside longer words.
    auto count = [&](const char* pattern) { return text.count(QRegularExpression(QLatin1String(pattern))); };
    EXPECT_GE(count(R"(\sc\s)"), 8);   // four quarter curves each for the oval and the corners
    EXPECT_GE(count(R"(\sf\*?\s)"), 1);
    EXPECT_GE(count(R"(\sS\s)"), 1);
    EXPECT_EQ(count("/Image"), 0);
}

}  // namespace
