/*
 * Checks how the liner hit-tests, moves and draws the ruler guides that the view settings hold.
 * Each test starts from a new SnapPage and changes zoom, lock or guides through the settings
 * object it shares with the liner, so a change there counts from the liner's next call. Results
 * are read back from the settings' guide lists, from the returned flag and index, or from the
 * pixels of a bitmap.
 */
#include <tests/ZVDodudKit/Subsystems/Tools/Snapping/SnapFixtures.h>

#include <tests/support/ModelTestSupport.h>
#include <tests/support/Pixels.h>

#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace snaptest;

namespace {

class ManualGuidesTest : public modeltest::ModelTest {
protected:
    SnapPage fixture;
};

// The reach is 2 / zoom page units, strictly: at zoom 2 it is 1 unit, so y 200.9 hits the guide at
// 200 and y 201 misses.
TEST_F(ManualGuidesTest, HitWithinTwoScreenPoints)
{
    // The horizontal guide is at y 200, the vertical one at x 120.
    struct Case {
        float zoom;
        Point p;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {1, Point(0, 201.9), true, false},  {1, Point(0, 198.1), true, false}, {1, Point(0, 202), false, false},
        {1, Point(118.1, 0), false, true},    {2, Point(0, 200.9), true, false}, {2, Point(0, 201), false, false},
        {2, Point(121.01, 0), false, false}, {0, Point(0, 201.9), true, false},  // an unusable zoom counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at " << c.p.x << ", " << c.p.y);
        fixture.settings->setZoomLevel(c.zoom);
        std::size_t index = 99;
        EXPECT_EQ(fixture.liner->pointOnHorizontalGuide(c.p, &index), c.horizontal);
        // A miss overwrites the 99 with 1, one past the only guide, so the index names a guide
        // only when the call returned true.
        EXPECT_EQ(index, c.horizontal ? 0u : 1u);
        EXPECT_EQ(fixture.liner->pointOnVerticalGuide(c.p, &index), c.vertical);
        EXPECT_EQ(fixture.liner->pointOnGuideLine(c.p), c.horizontal || c.vertical);
    }
}

TEST_F(ManualGuidesTest, EarlierGuideWinsAndLockedGuidesAreNotGrabbed)
{
    fixture.settings->addHorizontalGuide(201);
    std::size_t index = 99;
    // 200.6 is nearer to 201 (0.4) than to 200 (0.6), yet index 0 is reported: the first guide in
    // reach wins, not the closest. 202.5 is 2.5 from the first guide, out of its reach, so the
    // second answers.
    EXPECT_TRUE(fixture.liner->pointOnHorizontalGuide(Point(0, 200.6), &index));
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(fixture.liner->pointOnHorizontalGuide(Point(0, 202.5), &index));
    EXPECT_EQ(index, 1u);

    // The lock is honoured by pointOnGuideLine alone; the two per-axis tests still report a hit,
    // so a caller of those has to check the lock itself.
    fixture.settings->setManualGuidesLocked(true);
    EXPECT_FALSE(fixture.liner->pointOnGuideLine(Point(0, 200.6)));
    EXPECT_FALSE(fixture.liner->pointOnGuideLine(Point(120, 0)));
    EXPECT_TRUE(fixture.liner->pointOnHorizontalGuide(Point(0, 200.6), &index));
    EXPECT_TRUE(fixture.liner->pointOnVerticalGuide(Point(120, 0), &index));
}

TEST_F(ManualGuidesTest, MovingAGuideKeepsItsIndexAndUndoes)
{
    // Added before the undo group opens, so the undo below leaves 600 in the list.
    fixture.settings->addHorizontalGuide(600);
    fixture.comic->beginUndoTracking();
    fixture.undo->beginUndoGrouping();
    // A drag: several steps, one gesture.
    for (const double y : {210.0, 250.5, 300.25})
        fixture.liner->setHorizontalGuide(0, Point(17, y));
    // Just the coordinate across the guide is used: x 17 above and y 3 here have no effect. The
    // positions are binary fractions, exact as floats, which lets the lists be compared for
    // equality.
    fixture.liner->setVerticalGuide(0, Point(140.125, 3));
    fixture.undo->endUndoGrouping();
    EXPECT_EQ(fixture.settings->horizontalGuides(), (ValueList{Value(300.25f), Value(600.0f)}));
    EXPECT_EQ(fixture.settings->verticalGuides(), (ValueList{Value(140.125f)}));

    // One undo reverts the whole group, three horizontal steps and the vertical move, back to 200
    // and 120 and not to 250.5.
    fixture.undo->undo();
    EXPECT_EQ(fixture.settings->horizontalGuides(), (ValueList{Value(200.0f), Value(600.0f)}));
    EXPECT_EQ(fixture.settings->verticalGuides(), (ValueList{Value(120.0f)}));
    fixture.undo->redo();
    EXPECT_EQ(fixture.settings->horizontalGuides(), (ValueList{Value(300.25f), Value(600.0f)}));

    // A guide dragged off the ruler is removed; undo puts it back at its index.
    fixture.undo->beginUndoGrouping();
    // Removal shifts 600 down to index 0, so undo must insert 300.25 before it; the same undo also
    // drops the guide added at x 500.
    fixture.settings->removeHorizontalGuideAtIndex(0);
    fixture.settings->addVerticalGuide(500);
    fixture.undo->endUndoGrouping();
    fixture.undo->undo();
    EXPECT_EQ(fixture.settings->horizontalGuides(), (ValueList{Value(300.25f), Value(600.0f)}));
    EXPECT_EQ(fixture.settings->verticalGuides(), (ValueList{Value(140.125f)}));
    fixture.comic->endUndoTracking();
}

TEST_F(ManualGuidesTest, GuidesAreDrawnFromTheirPositionAcrossThePage)
{
    for (const int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        fixture.settings->setZoomLevel(float(zoom));
        // The bitmap reaches 40 points past the page's right edge and 20 past its bottom, so a
        // guide that overran the page would show at x 605 or y 905.
        auto bitmap = tftest::makeBitmap(640 * zoom, 920 * zoom, zoom, true);
        GraphicsContext::CurrentScope scope(bitmap.get());
        fixture.liner->drawManualGuidesOnPage(fixture.page);
        // The horizontal guide fills y 200 .. 200 + 0.5 / zoom: half the first device
        // pixel row at 200, nothing above it, across the page's width only.
        const int row = 200 * zoom;
        EXPECT_TRUE(tftest::pixelNear(tftest::pixelAt(*bitmap, 10 * zoom, row), tftest::premultiplied(0.5, 0, 0.5, 0.5), 3));
        EXPECT_EQ(tftest::pixelAt(*bitmap, 10 * zoom, row - 1).a, 0);
        EXPECT_EQ(tftest::pixelAt(*bitmap, 10 * zoom, row + 1).a, 0);
        EXPECT_GT(tftest::pixelAt(*bitmap, 599 * zoom, row).a, 100);
        EXPECT_EQ(tftest::pixelAt(*bitmap, 605 * zoom, row).a, 0);
        // The vertical one at x 120, down the page's height.
        EXPECT_GT(tftest::pixelAt(*bitmap, 120 * zoom, 899 * zoom).a, 100);
        EXPECT_EQ(tftest::pixelAt(*bitmap, 120 * zoom - 1, 899 * zoom).a, 0);
        EXPECT_EQ(tftest::pixelAt(*bitmap, 120 * zoom, 905 * zoom).a, 0);
    }
}

}  // namespace
