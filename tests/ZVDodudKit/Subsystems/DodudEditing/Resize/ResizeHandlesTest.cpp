/*
 * Drives a resize handle set through hit testing, drawing, snapping, turning and read-outs, and
 * checks what reaches the shape, the editor and the recording helpers. A drag has a fixed order:
 * hitTest at a handle's centre makes it active, the first continueDrag only begins, and later ones
 * move or turn the element. The handle set's hitTest takes operator coordinates while drag points
 * are on the page, which is why positions go through pagePointOf before a drag. Cases of a test
 * share one shape and editor, so loops over drags put the shape back and remove their handle set.
 */
#include <tests/ZVDodudKit/Subsystems/DodudEditing/Resize/ResizeFixtures.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorAngleDecoration.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorSizeDecoration.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;
using namespace resizetest;

namespace {

using ResizeHandlesTest = ResizeTest;

// Where the pointer is at that bearing about the centre (0 above, 90 right), 80 away.
Point atBearing(Point center, double degrees)
{
    // The cosine is subtracted because page y grows downwards: around (300, 300), bearing 0 gives
    // (300, 220) and bearing 90 gives (380, 300).
    const double r = degrees * M_PI / 180;
    return Point(center.x + 80 * std::sin(r), center.y - 80 * std::cos(r));
}

TEST_F(ResizeHandlesTest, EdgeHandlesShowOnlyOnSidesLongerThanFiftyScreenPoints)
{
    struct Case {
        Size size;
        float zoom;
        bool topAndBottom;
        bool leftAndRight;
    };
    // A side counts by its length times the zoom and must exceed 50. A width of 40 hides the top
    // and bottom handles at zoom 1 but shows them at zoom 2 (80), while 50 at zoom 1 and 25 at
    // zoom 2 both land on exactly 50 and stay hidden.
    const Case cases[] = {
        {{40, 100}, 1, false, true},
        {{40, 100}, 2, true, true},
        {{50, 50}, 1, false, false},
        {{50.5, 50.5}, 1, true, true},
        {{100, 25}, 2, true, false},
        {{25, 25}, 2, false, false},
    };
    auto handles = add<CaseResizeAffordance>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height << " at zoom " << c.zoom);
        place(c.size);
        delegate->scale = c.zoom;
        handles->drawn.clear();
        handles->drawHandles();
        std::vector<HVResizeHandle> expected;
        // The expected list is built in ascending handle number, so the comparison fixes the
        // drawing order too. The four corners are expected at every size.
        for (HVResizeHandle h = 1; h <= 8; ++h) {
            const bool edgeTopBottom = h == HVResizeHandleTop || h == HVResizeHandleBottom;
            const bool edgeLeftRight = h == HVResizeHandleLeft || h == HVResizeHandleRight;
            if ((edgeTopBottom && !c.topAndBottom) || (edgeLeftRight && !c.leftAndRight))
                continue;
            expected.push_back(h);
        }
        EXPECT_EQ(handles->drawn, expected);
    }
}

TEST_F(ResizeHandlesTest, DuringADragOnlyTheDraggedHandleShows)
{
    auto handles = add<CaseResizeAffordance>();
    ASSERT_TRUE(handles->hitTest(handles->pointForHandle(HVResizeHandleRight)));
    // The hit has made the right handle active. Once the delegate reports user input, draw()
    // leaves out the other seven.
    delegate->respondingToUserInput = true;
    handles->draw();
    EXPECT_EQ(handles->drawn, std::vector<HVResizeHandle>{HVResizeHandleRight});
}

TEST_F(ResizeHandlesTest, OverlappingAreasAndPointsNearerTheCentreGrabNothing)
{
    auto handles = add<CaseResizeAffordance>();
    // 6 x 6: the top corners' areas overlap between them.
    place(Size(6, 6));
    const Rect small = editor->editingFrame();
    // With 8 x 8 areas centred on the corners, the left one reaches to minX + 4 and the right one
    // starts at minX + 2, so minX + 3 lies in both.
    EXPECT_FALSE(handles->hitTest(Point(small.minX() + 3, small.minY())));
    EXPECT_EQ(handles->activeHandle(), HVResizeHandleNone);

    // 10 x 10: inside the top-left area, but nearer the centre than the corner.
    place(Size(10, 10));
    const Rect frame = editor->editingFrame();
    // Three points in on each axis is about 4.2 from the corner but only 2.8 from the centre. The
    // point equally far outside the corner is in the same area and is taken.
    EXPECT_FALSE(handles->hitTest(Point(frame.minX() + 3, frame.minY() + 3)));
    EXPECT_TRUE(handles->hitTest(Point(frame.minX() - 3, frame.minY() - 3)));
    EXPECT_EQ(handles->activeHandle(), HVResizeHandleTopLeft);
    // A miss keeps the active handle.
    EXPECT_FALSE(handles->hitTest(Point(frame.minX() + 3, frame.minY() + 3)));
    EXPECT_EQ(handles->activeHandle(), HVResizeHandleTopLeft);
}

TEST_F(ResizeHandlesTest, HitsOnATurnedElementAreTakenInOperatorCoordinates)
{
    place(Size(100, 60), 30);
    auto handles = add<CaseResizeAffordance>();
    struct Case {
        HVResizeHandle handle;
        Point offset;   // from the handle's centre, in the element's own axes
    };
    // Each offset stays within 4 points on both axes, half the handle size, and some come close to
    // that limit (3.9 and -3.5).
    const Case cases[] = {
        {HVResizeHandleTop, {2, -3}},        {HVResizeHandleLeft, {-3.5, 1}},   {HVResizeHandleRight, {3, 3}},
        {HVResizeHandleBottom, {-1, 3.9}},   {HVResizeHandleTopLeft, {-2, -2}}, {HVResizeHandleTopRight, {3, -1}},
        {HVResizeHandleBottomLeft, {0, 0}},  {HVResizeHandleBottomRight, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        const Point local = handles->pointForHandle(c.handle);
        const Point page = editor->convertPointFromOperator(Point(local.x + c.offset.x, local.y + c.offset.y));
        EXPECT_EQ(editor->hitAffordance(page), handles);
        EXPECT_EQ(handles->activeHandle(), c.handle);
    }
    // The unturned frame's corner on the page lies off every handle of the turned one.
    const Rect frame = editor->editingFrame();
    // Turned back by 30 degrees, this corner sits about 8 points to the right of the right
    // handle's centre, beyond the 4 that the handle's area reaches.
    EXPECT_EQ(editor->hitAffordance(Point(frame.maxX(), frame.maxY())), nullptr);
}

TEST_F(ResizeHandlesTest, NeutralHandlesHaveNoSizeAndCannotBeHit)
{
    // This is the base class, not the test's subclass. Its handles have zero size, so they add
    // nothing to the extent around the frame, and even a point exactly on a handle's centre
    // misses.
    auto handles = add<HVEditorResizeAffordance>();
    EXPECT_EQ(handles->sizeForHandle(HVResizeHandleTopLeft), Size(0, 0));
    EXPECT_EQ(handles->extent(), editor->editingFrame());
    for (HVResizeHandle h = 1; h <= 8; ++h)
        EXPECT_FALSE(handles->hitTest(handles->pointForHandle(h))) << h;
    EXPECT_EQ(handles->activeHandle(), HVResizeHandleNone);
}

TEST_F(ResizeHandlesTest, TheOppositeTableAndTheModeKey)
{
    // The table pairs 1 with 4, 2 with 3, 5 with 8 and 6 with 7, so looking up twice returns the
    // starting handle; 0 maps to itself.
    const std::int64_t expected[9] = {0, 4, 3, 2, 1, 8, 7, 6, 5};
    for (int h = 0; h < 9; ++h)
        EXPECT_EQ(gOppositeOperatorResizeHandle[h], expected[h]);
    auto handles = add<CaseResizeAffordance>();
    // The drag takes its mode from currentResizeMode(), so after the first step the key reads back
    // the value set here. Writing the key afterwards changes what mode() returns.
    handles->resizeMode = HVResizeModeCentered;
    ASSERT_TRUE(handles->hitTest(handles->pointForHandle(HVResizeHandleRight)));
    handles->continueDrag(pagePointOf(*handles, HVResizeHandleRight));
    EXPECT_EQ(handles->valueForKey(u"mode").toInt64(), HVResizeModeCentered);
    handles->setValueForKey(Value(std::int64_t(HVResizeModeMatch)), u"mode");
    EXPECT_EQ(handles->mode(), HVResizeModeMatch);
}

TEST_F(ResizeHandlesTest, GuidesAndGridCorrectOnlyAxisAlignedElements)
{
    delegate->liner = std::make_shared<RecordingLiner>();
    delegate->snapper = std::make_shared<RecordingSnapper>();
    struct Case {
        float angle;
        HVResizeHandle handle;
        bool asked;
        unsigned mask;
    };
    // The mask follows the page, not the element: 1 when the handle moves a horizontal page edge,
    // 2 for a vertical one, 3 for a corner that moves both. After a quarter turn the bottom handle
    // lies on a vertical edge and gets 2. At 30 degrees no edge lines up with the page, so neither
    // helper is asked.
    const Case cases[] = {
        {0, HVResizeHandleTop, true, 1},       {0, HVResizeHandleRight, true, 2},
        {0, HVResizeHandleBottomRight, true, 3}, {90, HVResizeHandleBottom, true, 2},
        {90, HVResizeHandleLeft, true, 1},     {180, HVResizeHandleTop, true, 1},
        {180, HVResizeHandleRight, true, 2},   {270, HVResizeHandleTop, true, 2},
        {270, HVResizeHandleTopLeft, true, 3}, {30, HVResizeHandleRight, false, 0},
        {30, HVResizeHandleTopLeft, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << "° handle " << c.handle);
        place(Size(100, 60), c.angle);
        auto handles = add<CaseResizeAffordance>();
        // Cleared before the hit test and both drag steps. A single question with the offset (7,
        // 5) therefore also shows that the beginning step asks nothing.
        delegate->liner->questions.clear();
        delegate->snapper->questions.clear();
        ASSERT_TRUE(handles->hitTest(handles->pointForHandle(c.handle)));
        const Point start = pagePointOf(*handles, c.handle);
        handles->continueDrag(start);
        const Point to(start.x + 7, start.y + 5);
        handles->continueDrag(to);
        if (!c.asked) {
            EXPECT_TRUE(delegate->liner->questions.empty());
            EXPECT_TRUE(delegate->snapper->questions.empty());
            EXPECT_EQ(handles->currentPoint(), to);
        } else {
            ASSERT_EQ(delegate->liner->questions.size(), 1u);
            EXPECT_EQ(delegate->liner->questions[0].point, start);
            EXPECT_EQ(delegate->liner->questions[0].delta, Point(7, 5));
            EXPECT_EQ(delegate->liner->questions[0].mask, c.mask);
            // The grid works on the guides' result.
            ASSERT_EQ(delegate->snapper->questions.size(), 1u);
            EXPECT_EQ(delegate->snapper->questions[0].delta, Point(7.5, 5.25));
            // The corrected point is compared only if the grabbed handle is still active after the
            // step. The shifts add up to 0.75 on each axis: (7, 5) becomes (7.5, 5.25) after the
            // guides and (7.75, 5.75) after the grid.
            if (handles->activeHandle() == c.handle) {
                const Point expected(to.x + 0.75, to.y + 0.75);
                EXPECT_NEAR(handles->currentPoint().x, expected.x, 1e-9);
                EXPECT_NEAR(handles->currentPoint().y, expected.y, 1e-9);
            }
        }
        handles->endDrag(to);
        // Without this the sets of earlier cases would pile up on the shared editor.
        editor->removeAffordance(handles);
    }
}

TEST_F(ResizeHandlesTest, NoSnappingWhenThePredicateSaysNo)
{
    delegate->liner = std::make_shared<RecordingLiner>();
    delegate->snapper = std::make_shared<RecordingSnapper>();
    auto handles = add<CaseResizeAffordance>();
    handles->snapResize = false;
    ASSERT_TRUE(handles->hitTest(handles->pointForHandle(HVResizeHandleRight)));
    const Point start = pagePointOf(*handles, HVResizeHandleRight);
    handles->continueDrag(start);
    // Both helpers are present and would add 0.75 to the width between them, so a width of exactly
    // 110 also shows that no correction was applied.
    handles->continueDrag(Point(start.x + 10, start.y));
    EXPECT_TRUE(delegate->liner->questions.empty());
    EXPECT_TRUE(delegate->snapper->questions.empty());
    EXPECT_EQ(shape->size(), Size(110, 60));
}

TEST_F(ResizeHandlesTest, TheRotationModeSnapsToTheNearestFifteenDegrees)
{
    struct Case {
        double bearing;
        bool snap;
        float angle;
    };
    // Snapping rounds to the nearest multiple: 22.4 / 15 is just under 1.5 and gives 15, while
    // 22.5 is the halfway point and goes up to 30. 352.5 goes up to 360, which is kept and not
    // wrapped to 0.
    const Case cases[] = {
        {22.4, true, 15}, {22.5, true, 30}, {352.5, true, 360}, {22.4, false, 22.4f}, {100, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        place(Size(100, 60));
        auto handles = add<CaseResizeAffordance>();
        handles->resizeMode = HVResizeModeRotate;
        handles->rotate = true;
        handles->snapRotation = c.snap;
        // The top handle sits at bearing 0: the angle is the pointer's bearing.
        ASSERT_TRUE(handles->hitTest(handles->pointForHandle(HVResizeHandleTop)));
        handles->continueDrag(pagePointOf(*handles, HVResizeHandleTop));
        handles->continueDrag(atBearing(Point(300, 300), c.bearing));
        EXPECT_FLOAT_EQ(shape->angle(), c.angle);
        EXPECT_EQ(shape->size(), Size(100, 60));
        handles->endDrag(Point());
        editor->removeAffordance(handles);
    }
    // A corner's own bearing is taken off: the grabbed corner follows the pointer.
    place(Size(100, 100));
    auto handles = add<CaseResizeAffordance>();
    handles->resizeMode = HVResizeModeRotate;
    handles->rotate = true;
    ASSERT_TRUE(handles->hitTest(handles->pointForHandle(HVResizeHandleTopRight)));
    handles->continueDrag(pagePointOf(*handles, HVResizeHandleTopRight));
    // On a square the top-right corner sits at bearing 45, so a pointer at 135 leaves 135 - 45 =
    // 90.
    handles->continueDrag(atBearing(Point(300, 300), 135));
    EXPECT_NEAR(shape->angle(), 90, 1e-4);
}

TEST_F(ResizeHandlesTest, TheReadOutComesOnceOnTheFirstMovingStepWhenAllowed)
{
    struct Case {
        std::int64_t mode;
        bool refused;
        const platform::ClassInfo* readout;
    };
    const Case cases[] = {
        {HVResizeModeAnchored, false, &HVOperatorSizeDecoration::staticClassInfo()},
        {HVResizeModeRotate, false, &HVOperatorAngleDecoration::staticClassInfo()},
        {HVResizeModeAnchored, true, nullptr},
        {HVResizeModeRotate, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.refused ? " refused" : ""));
        // The editor and delegate outlive a case, so read-outs and refusals left from the previous
        // one are cleared before anything is counted.
        editor->removeAllDecorations();
        delegate->refusedDecorations.clear();
        if (c.refused)
            delegate->refusedDecorations = {&HVOperatorSizeDecoration::staticClassInfo(),
                                            &HVOperatorAngleDecoration::staticClassInfo()};
        auto handles = add<CaseResizeAffordance>();
        handles->resizeMode = c.mode;
        handles->rotate = c.mode == HVResizeModeRotate;
        ASSERT_TRUE(handles->hitTest(handles->pointForHandle(HVResizeHandleRight)));
        const Point start = pagePointOf(*handles, HVResizeHandleRight);
        handles->continueDrag(start);
        EXPECT_TRUE(editor->decorations().empty()) << "the first step only begins";
        handles->continueDrag(Point(start.x + 5, start.y + 1));
        // A second moving step catches a read-out being added per step: the count below must still
        // be 1.
        handles->continueDrag(Point(start.x + 9, start.y + 2));
        if (!c.readout) {
            EXPECT_TRUE(editor->decorations().empty());
        } else {
            ASSERT_EQ(editor->decorations().size(), 1u);
            // Each class has one static ClassInfo object, so comparing addresses identifies the
            // class.
            EXPECT_EQ(&editor->decorations()[0]->classInfo(), c.readout);
            EXPECT_EQ(editor->decorations()[0]->operator_(), editor);
        }
        handles->endDrag(Point());
        editor->removeAffordance(handles);
        // The drag has changed the size or the angle, so the next case needs the starting shape
        // again.
        place(Size(100, 60));
    }
}

}  // namespace
