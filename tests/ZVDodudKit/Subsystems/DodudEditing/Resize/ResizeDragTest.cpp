/*
 * Checks resize drags from the first click to the end: the resulting size, the point that stays
 * fixed, the handle in use and the undo steps. A drag is a hit that picks a handle, a first
 * continueDrag that only records the start, further steps that change the element, and endDrag.
 * Pointer positions are written in the element's own axes and converted to the page before
 * anything moves, so turned elements use the same plain numbers. Elements without width or height
 * get special handling, because their handles coincide and they have no ratio.
 */
#include <tests/ZVDodudKit/Subsystems/DodudEditing/Resize/ResizeFixtures.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorFactory.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace platform;
using namespace resizetest;

namespace {

using ResizeDragTest = ResizeTest;

bool isFinite(Rect r)
{
    // Fails for infinity as well as for not-a-number, the two results that a division by a zero
    // side could leave in a frame.
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) && std::isfinite(r.size.height);
}

void expectNear(Point actual, Point expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
}

TEST_F(ResizeDragTest, DragCases)
{
    struct Case {
        const char* name;
        Size size;
        float angle;
        HVResizeHandle handle;
        Point grab;                 // the click, from the handle's centre (element axes)
        std::vector<Point> steps;   // the pointer, from the handle's start (element axes)
        bool keepRatio;
        bool refuse;
        Size expected;
        HVResizeHandle endHandle;
        bool handleUnderPointer;
    };
    // Steps are measured from the start and not summed: 10, 30, 20 on the bottom edge turns 50
    // into 70. Dragging the right edge of a width of 100 by -150 passes the anchor by 50; that
    // step leaves width 1 and switches to the left handle, and the next step at the same place
    // gives 1 + 50 = 51. With the ratio kept, 100 by 200 dragged by (20, 100) becomes 120 by 240,
    // led by the width. A zero side switches the ratio off, so 100 by 0 may become 120 by 10.
    const Case cases[] = {
        {"off-centre click", {100, 50}, 0, HVResizeHandleBottomRight, {3, 2}, {{20, 10}}, false, false, {120, 60},
         HVResizeHandleBottomRight, true},
        {"edge of a turned element", {100, 60}, 30, HVResizeHandleRight, {-2, 3}, {{30, 0}}, false, false, {130, 60},
         HVResizeHandleRight, true},
        {"corner of a turned element", {100, 50}, 30, HVResizeHandleTopLeft, {0, 0}, {{-10, -20}, {-12, -24}}, false,
         false, {112, 74}, HVResizeHandleTopLeft, true},
        {"each step from the drag's start", {100, 50}, 0, HVResizeHandleBottom, {0, 0},
         {{0, 10}, {0, 30}, {0, 20}}, false, false, {100, 70}, HVResizeHandleBottom, true},
        {"right past left: width 1, flipped", {100, 60}, 0, HVResizeHandleRight, {0, 0}, {{-150, 0}}, false, false,
         {1, 60}, HVResizeHandleLeft, false},
        {"right past left, next step", {100, 60}, 0, HVResizeHandleRight, {0, 0}, {{-150, 0}, {-150, 0}}, false,
         false, {51, 60}, HVResizeHandleLeft, false},
        {"corner past the left edge", {100, 50}, 0, HVResizeHandleBottomRight, {0, 0}, {{-150, 15}}, false, false,
         {1, 65}, HVResizeHandleBottomLeft, false},
        {"corner past the left edge, next step", {100, 50}, 0, HVResizeHandleBottomRight, {0, 0},
         {{-150, 15}, {-150, 15}}, false, false, {51, 65}, HVResizeHandleBottomLeft, false},
        {"corner past the top edge", {100, 50}, 0, HVResizeHandleBottomRight, {0, 0}, {{10, -150}}, false, false,
         {110, 1}, HVResizeHandleTopRight, false},
        {"ratio kept on the bottom edge", {200, 100}, 0, HVResizeHandleBottom, {0, 0}, {{0, 50}}, true, false,
         {300, 150}, HVResizeHandleBottom, false},
        {"ratio below 1 on a corner", {100, 200}, 0, HVResizeHandleBottomRight, {0, 0}, {{20, 100}}, true, false,
         {120, 240}, HVResizeHandleBottomRight, false},
        {"ratio on the right edge", {200, 100}, 0, HVResizeHandleRight, {0, 0}, {{40, 0}}, true, false, {240, 120},
         HVResizeHandleRight, false},
        {"below 1 becomes 1", {100, 50}, 0, HVResizeHandleBottom, {0, 0}, {{0, -49.5}}, false, false, {100, 1},
         HVResizeHandleBottom, false},
        {"refused size", {100, 50}, 0, HVResizeHandleBottomRight, {0, 0}, {{20, 10}}, false, true, {100, 50},
         HVResizeHandleBottomRight, false},
        {"zero height, ratio kept", {100, 0}, 0, HVResizeHandleBottomRight, {0, 0}, {{20, 10}}, true, false,
         {120, 10}, HVResizeHandleBottomRight, true},
        {"zero height, ratio kept, edge", {100, 0}, 0, HVResizeHandleRight, {0, 0}, {{20, 0}}, true, false,
         {120, 1}, HVResizeHandleRight, false},
        {"zero width, ratio kept", {0, 100}, 0, HVResizeHandleRight, {0, 0}, {{30, 0}}, true, false, {30, 100},
         HVResizeHandleRight, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handles of an element without width or height lie on each other and
        // cannot be told apart: such a drag is grabbed before the element degenerates.
        const bool degenerate = c.size.width == 0 || c.size.height == 0;
        place(degenerate ? Size(100, 60) : c.size, c.angle);
        auto handles = add<CaseResizeAffordance>();
        handles->keepRatio = c.keepRatio;
        if (c.refuse)
            handles->accepts = [](Size) { return false; };
        if (degenerate) {
            // hitTest takes operator coordinates and picks the handle while the frame still has
            // two real sides; the element is then placed at its degenerate size with that handle
            // active.
            ASSERT_TRUE(handles->hitTest(handles->pointForHandle(c.handle)));
            place(c.size, c.angle);
        }
        // Read after any second placement, so that the start fits the size the drag really begins
        // with.
        const Point local = handles->pointForHandle(c.handle);
        // Every pointer position is fixed on the page before the element changes.
        auto onPage = [&](Point offset) { return editor->convertPointFromOperator(Point(local.x + offset.x, local.y + offset.y)); };
        const Point click = onPage(c.grab);
        std::vector<Point> pointer;
        for (const Point step : c.steps)
            pointer.push_back(onPage(step));
        // The handle opposite the one being dragged is the fixed point; its page position is kept
        // from before the drag as the yardstick.
        const Point anchor = pagePointOf(*handles, gOppositeOperatorResizeHandle[c.handle]);
        const Point centre = shape->center();

        if (!degenerate) {
            // Here the click goes through the editor in page coordinates, which covers the
            // conversion and the choice of affordance as well as the handle.
            ASSERT_EQ(editor->hitAffordance(click), handles);
        }
        ASSERT_EQ(handles->activeHandle(), c.handle);
        handles->continueDrag(click);
        EXPECT_EQ(shape->size(), c.size) << "the first step only begins";
        for (const Point p : pointer)
            handles->continueDrag(p);

        EXPECT_NEAR(shape->size().width, c.expected.width, 1e-6);
        EXPECT_NEAR(shape->size().height, c.expected.height, 1e-6);
        // Resizing must leave the angle alone, also when a flip changes the handle.
        EXPECT_FLOAT_EQ(shape->angle(), c.angle);
        EXPECT_EQ(handles->activeHandle(), c.endHandle);
        if (c.refuse) {
            // A refused size must not shift the element either; resizing about the anchor would
            // otherwise move its centre.
            EXPECT_EQ(shape->center(), centre);
        } else {
            // The opposite handle of the handle being worked stays on the first anchor.
            expectNear(pagePointOf(*handles, gOppositeOperatorResizeHandle[handles->activeHandle()]), anchor, "anchor");
            expectNear(handles->anchorPoint(), anchor, "recorded anchor");
        }
        // The flag is off in rows with a flip, a refusal, a side held at 1 or a ratio in force,
        // where the size does not simply follow the pointer.
        if (c.handleUnderPointer)
            expectNear(pagePointOf(*handles, handles->activeHandle()), pointer.back(), "handle under the pointer");
        EXPECT_TRUE(isFinite(shape->frame()));

        handles->endDrag(pointer.back());
        EXPECT_EQ(handles->activeHandle(), HVResizeHandleNone);
        EXPECT_EQ(handles->aspectRatio(), 0);
        // Each row adds its own affordance, so the old one has to go before the next row's hit
        // test.
        editor->removeAffordance(handles);
    }
}

TEST_F(ResizeDragTest, TheCentredModeKeepsTheCentreAndCountsTheOffsetTwice)
{
    place(Size(100, 60), 30);
    auto handles = add<CaseResizeAffordance>();
    handles->resizeMode = HVResizeModeCentered;
    const Point local = handles->pointForHandle(HVResizeHandleRight);
    const Point to = editor->convertPointFromOperator(Point(local.x + 10, local.y));
    ASSERT_TRUE(handles->hitTest(local));
    handles->continueDrag(pagePointOf(*handles, HVResizeHandleRight));
    // Moving the right handle out by 10 moves the left edge out by 10 too: 100 + 2 * 10 = 120. The
    // height stays, as an edge handle works on one axis.
    handles->continueDrag(to);
    EXPECT_NEAR(shape->size().width, 120, 1e-6);
    EXPECT_NEAR(shape->size().height, 60, 1e-6);
    expectNear(shape->center(), Point(300, 300), "centre");
}

// An element of no height or width (a group of one horizontal line, a degenerate element
// from a document) has no ratio to keep, also when its editor always keeps it.
TEST_F(ResizeDragTest, ADegenerateElementWhoseEditorKeepsTheRatioStaysFiniteAndSavesFinite)
{
    auto stamp = world.first<Stamp>(0);
    ASSERT_NE(stamp, nullptr);
    auto stampEditor = editingtest::makeEditor(stamp, delegate);
    // The ratio is wanted by the editor itself here, not just by the flag on the affordance, so
    // the zero side has to win over both.
    ASSERT_TRUE(stampEditor->maintainAspectRatio());
    for (const Size degenerate : {Size(80, 0), Size(0, 80)}) {
        SCOPED_TRACE(testing::Message() << degenerate.width << " x " << degenerate.height);
        // The previous round leaves the stamp at another size, and the grab below needs a square
        // with distinct handles.
        stamp->setSize(Size(80, 80));
        stamp->setCenter(Point(500, 500));
        auto handles = std::static_pointer_cast<CaseResizeAffordance>(
            stampEditor->newAffordanceOfClass(&CaseResizeAffordance::staticClassInfo()));
        stampEditor->addAffordance(handles);
        handles->keepRatio = true;
        // Grabbed first: the handles of the degenerate frame lie on each other.
        ASSERT_TRUE(handles->hitTest(Point(stamp->frame().maxX() + 3, stamp->frame().maxY() + 3)));
        stamp->setSize(degenerate);
        const Point start = stampEditor->convertPointFromOperator(handles->pointForHandle(HVResizeHandleBottomRight));
        handles->continueDrag(start);
        handles->continueDrag(Point(start.x + 20, start.y + 10));
        EXPECT_TRUE(isFinite(stamp->frame()));
        // Both axes grow on their own: 80 by 0 becomes 100 by 10, and 0 by 80 becomes 20 by 90.
        EXPECT_NEAR(stamp->size().width, degenerate.width + 20, 1e-6);
        EXPECT_NEAR(stamp->size().height, degenerate.height + 10, 1e-6);
        handles->endDrag(Point());
        stampEditor->removeAffordance(handles);

        // A round trip through the written form shows that the stored numbers are finite and come
        // back equal.
        auto back = read(write(Value(world.page(0)))).objectAs<Page>();
        ASSERT_NE(back, nullptr);
        auto saved = editingtest::EditingComic::firstOfClass(*back, Stamp::staticClassInfo());
        ASSERT_NE(saved, nullptr);
        EXPECT_TRUE(isFinite(saved->frame()));
        EXPECT_EQ(saved->size(), stamp->size());
    }
}

TEST_F(ResizeDragTest, OneUndoPutsSizeCentreAndAngleBackAlsoAfterAFlip)
{
    place(Size(100, 60), 30);
    const Size size = shape->size();
    const Point centre = shape->center();
    const float angle = shape->angle();
    // Tracking begins before the first change, and each drag is wrapped in its own group, so the
    // two drags make two undo steps.
    world.comic->beginUndoTracking();
    world.undo->beginUndoGrouping();
    auto handles = add<CaseResizeAffordance>();
    const Point local = handles->pointForHandle(HVResizeHandleRight);
    ASSERT_TRUE(handles->hitTest(local));
    handles->continueDrag(editor->convertPointFromOperator(local));
    // The width goes through 70 and 20 before -150 passes the anchor and flips the handle. The 7
    // points sideways must not matter to an edge handle. All these steps have to fall into a
    // single undo.
    for (const double dx : {-30.0, -80.0, -150.0, -170.0})
        handles->continueDrag(editor->convertPointFromOperator(Point(local.x + dx, local.y + 7)));
    ASSERT_EQ(handles->activeHandle(), HVResizeHandleLeft);
    handles->endDrag(Point());
    world.undo->endUndoGrouping();

    // The rotation mode changes the angle alone.
    world.undo->beginUndoGrouping();
    handles->resizeMode = HVResizeModeRotate;
    handles->rotate = true;
    ASSERT_TRUE(handles->hitTest(handles->pointForHandle(HVResizeHandleTopLeft)));
    handles->continueDrag(Point(0, 0));
    handles->continueDrag(Point(400, 250));
    handles->endDrag(Point());
    world.undo->endUndoGrouping();
    // Taken after the rotation, which leaves size and centre as the resize made them; the first
    // undo must not disturb either.
    const Size resized = shape->size();
    const Point moved = shape->center();

    world.undo->undo();
    EXPECT_EQ(shape->size(), resized);
    EXPECT_EQ(shape->center(), moved);
    EXPECT_EQ(shape->angle(), angle);
    // The second undo takes back the whole resize, flip included. Comparison is exact because the
    // old values are to be restored, not worked out again from the steps.
    world.undo->undo();
    EXPECT_EQ(shape->size(), size);
    EXPECT_EQ(shape->center(), centre);
    EXPECT_EQ(shape->angle(), angle);
    world.comic->endUndoTracking();
}

}  // namespace
