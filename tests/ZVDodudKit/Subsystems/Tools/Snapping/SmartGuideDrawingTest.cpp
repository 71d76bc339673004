#include <tests/ZVDodudKit/Subsystems/Tools/Snapping/SnapFixtures.h>

#include <tests/support/ModelTestSupport.h>
#include <tests/support/Pixels.h>

#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVDodudKit/Model/Formats/ViewSettings.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace snaptest;

namespace {

// A page-sized bitmap (y down) at `zoom` device pixels per page point, current while it
// lives; the settings' zoom level set to match.
class ZoomedBitmap {
public:
    ZoomedBitmap(SnapPage& fixture, int zoom, int height = 1000)
        : zoom(zoom), context(tftest::makeBitmap(640 * zoom, height * zoom, zoom, true)), scope(context.get())
    {
        fixture.settings->setZoomLevel(float(zoom));
    }
    // Alpha (0..255) of the device pixel holding the page point.
    int alphaAt(double x, double y) const { return tftest::pixelAt(*context, int(x * zoom), int(y * zoom)).a; }
    // The summed alpha of the device pixels of column x from page y0 to y1, in pixels.
    double inkDown(double x, double y0, double y1) const
    {
        double sum = 0;
        for (int row = int(y0 * zoom); row < int(y1 * zoom); ++row)
            sum += tftest::pixelAt(*context, int(x * zoom), row).a / 255.0;
        return sum;
    }

    int zoom;
    std::unique_ptr<BitmapContext> context;
    GraphicsContext::CurrentScope scope;
};

class SmartGuideDrawingTest : public modeltest::ModelTest, public testing::WithParamInterface<int> {
protected:
    SnapPage fixture;
};

TEST_P(SmartGuideDrawingTest, PageGuideIsHalfAScreenPointOnItsEdge)
{
    ZoomedBitmap bitmap(fixture, GetParam());
    // Onto the top margin (36).
    fixture.liner->guideDragOfRect(Rect(207, 37, 30, 20), Point());
    ASSERT_TRUE(fixture.liner->showPageVerticalGuide());
    fixture.liner->drawGuideLines();
    // Half a device pixel of ink in all, equally above and below the edge, in cyan.
    EXPECT_NEAR(bitmap.inkDown(300, 30, 42), 0.5, 0.02);
    EXPECT_NEAR(bitmap.inkDown(300, 30, 36), bitmap.inkDown(300, 36, 42), 0.02);
    const tftest::Pixel p = tftest::pixelAt(*bitmap.context, 300 * GetParam(), 36 * GetParam());
    EXPECT_EQ(p.r, 0);
    EXPECT_GT(p.g, 0);
    EXPECT_EQ(p.g, p.b);
    // Across the margin rect's width, no further.
    EXPECT_GT(bitmap.alphaAt(40, 36), 0);
    EXPECT_EQ(bitmap.alphaAt(30, 36), 0);
}

TEST_P(SmartGuideDrawingTest, ElementGuideHasFivePiecesWithGapsAtBothCentres)
{
    ZoomedBitmap bitmap(fixture, GetParam());
    // To B's bottom (953): the bar runs 112..510 with centres at 142 and 450.
    fixture.liner->guideDragOfRect(Rect(122, 923, 40, 28), Point());
    fixture.liner->drawGuideLines();
    const auto inked = [&](double x) { return bitmap.inkDown(x, 950, 956) > 0.3; };
    struct Probe {
        double x;
        bool ink;
    };
    const Probe probes[] = {{114, true},  {127, false}, {142, true}, {157, false}, {300, true},  {435, false},
                            {450, true},  {465, false}, {490, true}, {515, false}, {108, false}};
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.x);
        EXPECT_EQ(inked(probe.x), probe.ink);
    }

    // A point's guide to A (100..207, centres 140 and 207): its last piece would run
    // backwards (227 to 207) and is not drawn; nothing beyond the dash over the point.
    bitmap.context->clearRect(Rect(0, 0, 640, 1000));
    fixture.liner->guideDragOfPoint(Point(207, 558), Point());
    fixture.liner->drawGuideLines();
    EXPECT_GT(bitmap.inkDown(110, 557, 563), 0.3);
    EXPECT_GT(bitmap.inkDown(207, 557, 563), 0.3);
    EXPECT_EQ(bitmap.inkDown(222, 557, 563), 0);
    EXPECT_EQ(bitmap.inkDown(100 - 1, 557, 563), 0);
}

TEST_P(SmartGuideDrawingTest, DistanceMarkerHasItsArrowheads)
{
    ZoomedBitmap bitmap(fixture, GetParam());
    // Between A and C (gaps 52 and 48): markers at x 204..214 (shaft at 209) over
    // 560..612 and 652..700.
    fixture.liner->guideDragOfRect(Rect(130, 612, 40, 40), Point());
    ASSERT_TRUE(fixture.liner->showVerticalDistanceGuide());
    fixture.liner->drawGuideLines();
    struct Probe {
        const char* what;
        double x, y;
        bool ink;
    };
    const Probe probes[] = {
        {"extension line from A's edge", 195, 560.1, true},
        {"upper arrowhead, left arm", 207.5, 562.5, true},
        {"upper arrowhead, right arm", 210.5, 562.5, true},
        {"shaft", 209.1, 590, true},
        {"lower arrowhead", 207.5, 697.5, true},
        {"lower extension line from C's edge", 200, 699.9, true},
        {"beside the shaft", 212, 590, false},
        {"outside the arrowhead", 204, 563, false},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        // The four device pixels around the point: a thin line may fall on any of them.
        int ink = 0;
        for (const int dx : {-1, 0})
            for (const int dy : {-1, 0})
                ink = std::max(ink, tftest::pixelAt(*bitmap.context, int(probe.x * GetParam()) + dx, int(probe.y * GetParam()) + dy).a);
        EXPECT_EQ(ink > 20, probe.ink) << ink;
    }
}

INSTANTIATE_TEST_SUITE_P(Zoom, SmartGuideDrawingTest, testing::Values(1, 2));

class SmartGuideClearingTest : public modeltest::ModelTest {
protected:
    SnapPage fixture;
};

TEST_F(SmartGuideClearingTest, ClearingTwiceDirtiesOnce)
{
    HVSmartGuideLiner& liner = *fixture.liner;
    // A page guide on y (the top margin), an element guide on x (A's left edge).
    liner.guideDragOfRect(Rect(101.5, 690, 10, 20), Point(0, 0));
    liner.guideDragOfRect(Rect(101.5, 35, 10, 20), Point());
    ASSERT_EQ(shownGuide(liner, true), "page");
    ASSERT_EQ(shownGuide(liner, false), "element");
    const Rect page = liner.pageVerticalGuide(), element = liner.elementHorizontalGuide();
    fixture.view->dirtied.clear();
    liner.clearGuideLines();
    liner.clearGuideLines();
    ASSERT_EQ(fixture.view->dirtied.size(), 2u);
    EXPECT_TRUE(modeltest::near(fixture.view->dirtied[0], Rect(page.minX(), page.minY() - 1, page.width(), page.height() + 2)));
    EXPECT_TRUE(modeltest::near(fixture.view->dirtied[1], Rect(element.minX() - 1, element.minY(), element.width() + 2, element.height())));
    // The values stay; only the flags go.
    EXPECT_EQ(liner.pageVerticalGuide(), page);
    EXPECT_FALSE(liner.hasAnythingToDraw());
}

TEST_F(SmartGuideClearingTest, ExtentOfWhatIsShown)
{
    HVSmartGuideLiner& liner = *fixture.liner;
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<Rect()> expected;
    };
    const Case cases[] = {
        {"nothing", [&] { liner.clearGuideLines(); }, [] { return Rect::null(); }},
        // A point at (297, 200): x snaps to the page centre; y to the ruler guide (no guide).
        {"x page guide only", [&] { liner.guideDragOfPoint(Point(297, 200), Point()); },
         [&] { return liner.pageHorizontalGuide(); }},
        {"element guide: its pieces", [&] { liner.guideDragOfRect(Rect(122, 923, 40, 28), Point()); },
         [] { return Rect(112, 953, 398, 0.5); }},
        {"distance markers: grown by the line width",
         [&] { liner.guideDragOfRect(Rect(130, 614.9, 40, 40), Point()); },
         [] { return Rect(175 - 0.5, 560 - 0.5, 214 - 175 + 1, 700 - 560 + 1); }},
        {"smart guides off", [&] { fixture.settings->setSglEnabled(false); }, [] { return Rect::null(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const Rect extent = liner.extent();
        if (c.expected().isNull())
            EXPECT_TRUE(extent.isNull());
        else
            EXPECT_TRUE(modeltest::near(extent, c.expected()));
    }
}

}  // namespace
