#include <tests/ZVDodudKit/Subsystems/Tools/Snapping/SnapFixtures.h>

#include <tests/support/ModelTestSupport.h>
#include <tests/support/Pixels.h>

#include <ZVDodudKit/Subsystems/Tools/HVSmartGridSnapper.h>

#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;
using namespace snaptest;

namespace {

class GridSnapperTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        fixture.settings->setSnapToGrid(true);
        fixture.settings->setShowGrid(true);
    }
    HVSmartGridSnapper& snapper() { return *fixture.snapper; }

    // The x positions of the vertical lines of a path (its moves, in order).
    static std::vector<double> verticalLines(const ZVBezierPath& path)
    {
        std::vector<double> xs;
        for (std::uint64_t i = 0; i + 1 < path.elementCount(); i += 2) {
            Point move[3], line[3];
            path.elementAtIndex(i, move);
            path.elementAtIndex(i + 1, line);
            if (move[0].x == line[0].x)
                xs.push_back(move[0].x);
        }
        return xs;
    }

    SnapPage fixture;
};

TEST_F(GridSnapperTest, PointsSnapToTheNearestMinorLine)
{
    // 72 in 4 steps: lines every 18 from the page origin; half an interval captures.
    struct Case {
        double x;
        double offset;
    };
    const Case cases[] = {{10, 8}, {8, -8}, {9, 0}, {-10, -8}, {-5, 5}, {36, 0}, {44.99, -8.99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Point d = snapper().guideDragOfPoint(Point(c.x, 36), Point());
        EXPECT_NEAR(d.x, c.offset, 1e-9);
        EXPECT_NEAR(d.y, 0, 1e-9);
    }
    // The offset counts: 10 dragged by 20 lands at 30, nearest 36.
    EXPECT_TRUE(modeltest::near(snapper().guideDragOfPoint(Point(10, 10), Point(20, 20)), Point(26, 26)));

    // A rect 3..40 moves by -3 (its left edge to 0) rather than -4 (its right to 36).
    EXPECT_TRUE(modeltest::near(snapper().guideDragOfRect(Rect(3, 0, 37, 18), Point()), Point(-3, 0)));
    // Equal corrections of opposite sign: the far edge decides (4..32: -4 or +4).
    EXPECT_TRUE(modeltest::near(snapper().guideDragOfRect(Rect(0, 4, 10, 28), Point()), Point(0, 4)));

    fixture.settings->setSnapToGrid(false);
    EXPECT_EQ(snapper().guideDragOfRect(Rect(3, 0, 37, 18), Point(1.5, 2.5)), Point(1.5, 2.5));
    EXPECT_EQ(snapper().guideDragOfPoint(Point(10, 10), Point(1.5, 2.5)), Point(1.5, 2.5));
}

TEST_F(GridSnapperTest, CentredGridHasALineThroughThePageCentre)
{
    fixture.view->centerGrid = true;
    // Centre (300, 450): 300 - 17 * 18 = -6 and 450 - 26 * 18 = -18.
    EXPECT_TRUE(modeltest::near(snapper()._minorSnapOffsetForPage(fixture.page), Point(-6, -18)));
    EXPECT_TRUE(modeltest::near(snapper()._majorSnapOffsetForPage(fixture.page), Point(-60, -54)));
    EXPECT_TRUE(modeltest::near(snapper().guideDragOfPoint(Point(10, 450), Point()), Point(2, 0)));
    const std::vector<double> minor = verticalLines(*snapper()._minorGridPathForPage(fixture.page));
    ASSERT_GE(minor.size(), 3u);
    // The line at -6 lies off the page: the first is 12, and 300 is one of them.
    EXPECT_DOUBLE_EQ(minor[0], 12);
    EXPECT_DOUBLE_EQ(minor[1], 30);
    EXPECT_NE(std::find(minor.begin(), minor.end(), 300.0), minor.end());
    // Every line within the page frame.
    const Rect bounds = snapper()._minorGridPathForPage(fixture.page)->bounds();
    EXPECT_GE(bounds.minX(), 0);
    EXPECT_LE(bounds.maxX(), 600);
    EXPECT_GE(bounds.minY(), 0);
    EXPECT_LE(bounds.maxY(), 900);
}

TEST_F(GridSnapperTest, SnappingAlongAVector)
{
    struct Case {
        const char* what;
        Point p, d, v, expected;
    };
    const Case cases[] = {
        // Along x only: a plain point snap.
        {"axis-parallel", Point(10, 10), Point(), Point(1, 0), Point(8, 8)},
        {"zero direction", Point(10, 10), Point(), Point(), Point(8, 8)},
        // The diagonal through (1, 0): crossing x = 18 at (18, 17) or y = 18 at (19, 18);
        // q = (17, 16) is nearer the first.
        {"nearer crossing of a vertical line", Point(1, 0), Point(16, 16), Point(1, 1), Point(17, 17)},
        // q = (19.5, 18.5): the crossing with y = 18 at (19, 18) is nearer.
        {"nearer crossing of a horizontal line", Point(1, 0), Point(18.5, 18.5), Point(1, 1), Point(18, 18)},
        // The next line up is nearer than the one at or before q: x 35 picks 36.
        {"the line after", Point(0, 0), Point(35, 70), Point(1, 2), Point(36, 72)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(modeltest::near(snapper().guideDragOfPoint(c.p, c.d, c.v), c.expected));
    }
    fixture.settings->setSnapToGrid(false);
    EXPECT_EQ(snapper().guideDragOfPoint(Point(1, 0), Point(16, 16), Point(1, 1)), Point(16, 16));
}

TEST_F(GridSnapperTest, UnusableSpacingStepsAndZoomFallBack)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(ViewSettings&)> set;
    };
    const Case cases[] = {
        {"spacing 0", [](ViewSettings& s) { s.setMajorGridSpacing(0); }},
        {"spacing -5", [](ViewSettings& s) { s.setMajorGridSpacing(-5); }},
        {"spacing NaN", [nan](ViewSettings& s) { s.setMajorGridSpacing(nan); }},
        {"steps 0", [](ViewSettings& s) { s.setMinorGridSteps(0); }},
        {"steps -1", [](ViewSettings& s) { s.setMinorGridSteps(-1); }},
        {"spacing 0 by key", [](ViewSettings& s) { s.setValueForKey(Value(0.0), u"majorGridSpacing"); }},
        {"spacing NaN by key", [nan](ViewSettings& s) { s.setValueForKey(Value(nan), u"majorGridSpacing"); }},
        {"steps 0 by key", [](ViewSettings& s) { s.setValueForKey(Value(0), u"minorGridSteps"); }},
        {"steps -1 by key", [](ViewSettings& s) { s.setValueForKey(Value(-1), u"minorGridSteps"); }},
        {"zoom 0", [](ViewSettings& s) { s.setZoomLevel(0); }},
        {"zoom -1", [](ViewSettings& s) { s.setZoomLevel(-1); }},
        {"zoom NaN", [nan](ViewSettings& s) { s.setZoomLevel(nan); }},
    };
    // What the defaults draw at zoom 1.
    auto reference = tftest::makeBitmap(600, 900, 1, true);
    {
        GraphicsContext::CurrentScope scope(reference.get());
        snapper().drawGridOnPage(fixture.page);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnapPage page;
        page.settings->setSnapToGrid(true);
        page.settings->setShowGrid(true);
        c.set(*page.settings);
        EXPECT_TRUE(modeltest::near(page.snapper->guideDragOfPoint(Point(10, 8), Point()), Point(8, -8)));
        auto bitmap = tftest::makeBitmap(600, 900, 1, true);
        GraphicsContext::CurrentScope scope(bitmap.get());
        page.snapper->drawGridOnPage(page.page);
        EXPECT_EQ(bitmap->image(), reference->image());
    }
}

TEST_F(GridSnapperTest, DrawingShowsOnlyResolvableFamiliesWithinThePage)
{
    // Lines 18 apart; a major line each 72, drawn twice as wide.
    for (const int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        fixture.settings->setZoomLevel(float(zoom));
        auto bitmap = tftest::makeBitmap(640 * zoom, 940 * zoom, zoom, true);
        GraphicsContext::CurrentScope scope(bitmap.get());
        snapper().drawGridOnPage(fixture.page);
        // The two device pixels either side of page x, on the row of page y.
        const auto ink = [&](double x, double y) {
            return tftest::pixelAt(*bitmap, int(x * zoom) - 1, int(y * zoom)).a + tftest::pixelAt(*bitmap, int(x * zoom), int(y * zoom)).a;
        };
        // Row 9 lies between the horizontal lines at 0 and 18.
        EXPECT_GT(ink(72, 9), ink(18, 9));
        EXPECT_GT(ink(18, 9), 0);
        EXPECT_EQ(ink(9, 9), 0);
        // Clipped to the page: nothing right of or below it.
        EXPECT_EQ(tftest::pixelAt(*bitmap, 620 * zoom, 36 * zoom).a, 0);
        EXPECT_EQ(tftest::pixelAt(*bitmap, 72 * zoom, 920 * zoom).a, 0);
    }

    // Minor lines 0.5 apart at zoom 1 (72 in 144 steps) are under a device pixel: only
    // the major lines are drawn.
    fixture.settings->setZoomLevel(1);
    fixture.settings->setMinorGridSteps(144);
    auto bitmap = tftest::makeBitmap(600, 900, 1, true);
    GraphicsContext::CurrentScope scope(bitmap.get());
    snapper().drawGridOnPage(fixture.page);
    EXPECT_EQ(tftest::pixelAt(*bitmap, 36, 100).a, 0);
    EXPECT_GT(tftest::pixelAt(*bitmap, 72, 100).a + tftest::pixelAt(*bitmap, 71, 100).a, 0);

    // Hidden grid: nothing, whatever snapping says.
    bitmap->clearRect(Rect(0, 0, 600, 900));
    fixture.settings->setShowGrid(false);
    snapper().drawGridOnPage(fixture.page);
    EXPECT_EQ(tftest::pixelAt(*bitmap, 72, 100).a + tftest::pixelAt(*bitmap, 71, 100).a, 0);
}

}  // namespace
