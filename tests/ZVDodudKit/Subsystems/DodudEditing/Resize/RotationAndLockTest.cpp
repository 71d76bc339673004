/*
 * Checks turning an element by its rotation handle, and the marker that replaces the handles while
 * the element is locked. The rotation tests feed page points straight to continueDrag: a first
 * step begins, later ones turn the shape. The marker tests register the affordance classes, let
 * the shape's lock state decide which of them the editor holds, and read bitmap pixels to see
 * where the crosses fall. Mark places are computed on the unturned frame and need
 * convertPointFromOperator to give their page position on a turned element.
 */
#include <tests/ZVDodudKit/Subsystems/DodudEditing/Resize/ResizeFixtures.h>
#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Affordances/HVEditorLockedAffordance.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorTags.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorInterface.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorAngleDecoration.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace resizetest;

namespace {

using RotationHandleTest = ResizeTest;
using LockedMarkerTest = ResizeTest;

// Bearings run clockwise from straight up, with page y growing downwards: 180 about (300, 300)
// gives (300, 380).
Point atBearing(Point center, double degrees)
{
    const double r = degrees * M_PI / 180;
    return Point(center.x + 80 * std::sin(r), center.y - 80 * std::cos(r));
}

TEST_F(RotationHandleTest, TheAngleIsThePointersBearingAboutTheCentre)
{
    struct Case {
        double bearing;
        bool snap;
        float angle;
    };
    // Snapping here goes down to the multiple of 15 below, unlike turning by a resize handle,
    // which takes the nearest: 44 gives 30 rather than 45, and 359 gives 345 rather than 360.
    const Case cases[] = {
        {0, false, 0},  {90, false, 90}, {180, false, 180}, {270, false, 270}, {44, true, 30},
        {359, true, 345}, {14.9, true, 0}, {123.4, false, 123.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        // Starting at 10 degrees tells an absolute angle from an added one: a pointer at bearing
        // 90 must give 90, not 100.
        place(Size(100, 50), 10);
        auto handle = add<CaseRotationAffordance>();
        handle->snap = c.snap;
        handle->continueDrag(Point(300, 200));
        EXPECT_FLOAT_EQ(shape->angle(), 10) << "the first step only begins";
        handle->continueDrag(atBearing(Point(300, 300), c.bearing));
        EXPECT_NEAR(shape->angle(), c.angle, 1e-4);
        handle->endDrag(Point());
        // Ending the drag sets the start point back to an invalid value.
        EXPECT_FALSE(ZVPointIsValid(handle->initialPoint()));
        editor->removeAffordance(handle);
    }
}

TEST_F(RotationHandleTest, ALockedElementDoesNotTurnAndTheNeutralHandleIsNotThere)
{
    auto handle = add<CaseRotationAffordance>();
    EXPECT_EQ(handle->extent(), RectZero);
    EXPECT_FALSE(handle->hitTest(Point(0, 0)));
    EXPECT_FALSE(handle->hitTest(Point(300, 275)));

    shape->setLocked(true);
    // The drag is fed straight to the handle and needs no hit to start, so it is the lock that
    // holds the angle at 0. The same steps turn an unlocked shape to 90.
    handle->continueDrag(Point(300, 200));
    handle->continueDrag(atBearing(Point(300, 300), 90));
    EXPECT_EQ(shape->angle(), 0);
}

TEST_F(RotationHandleTest, TheAngleReadOutComesAtTheBeginWhenAllowed)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        editor->removeAllDecorations();
        delegate->refusedDecorations.clear();
        if (refused)
            delegate->refusedDecorations.insert(&HVOperatorAngleDecoration::staticClassInfo());
        auto handle = add<CaseRotationAffordance>();
        handle->continueDrag(Point(300, 200));
        handle->continueDrag(atBearing(Point(300, 300), 20));
        handle->continueDrag(atBearing(Point(300, 300), 40));
        // Counted after two moving steps, so a read-out added on each of them would show up as 2.
        ASSERT_EQ(editor->decorations().size(), refused ? 0u : 1u);
        if (!refused) {
            EXPECT_EQ(&editor->decorations()[0]->classInfo(), &HVOperatorAngleDecoration::staticClassInfo());
        }
        handle->endDrag(Point());
        editor->removeAffordance(handle);
    }
}

// The marks at the eight handle places of the frame, clockwise from the top-left.
std::vector<Point> markPlaces(Rect f)
{
    return {{f.minX(), f.minY()}, {f.midX(), f.minY()}, {f.maxX(), f.minY()}, {f.maxX(), f.midY()},
            {f.maxX(), f.maxY()}, {f.midX(), f.maxY()}, {f.minX(), f.maxY()}, {f.minX(), f.midY()}};
}

class LockedMarkerSwapTest : public ResizeTest {
protected:
    void SetUp() override
    {
        ResizeTest::SetUp();
        // The base set-up has already made the editor, before these classes are registered. They
        // must be in place before the update call below, which gives the editor its handles.
        HVElementEditorInterface::setResizeAffordanceClass(&CaseResizeAffordance::staticClassInfo());
        HVElementEditorInterface::setRotationAffordanceClass(&CaseRotationAffordance::staticClassInfo());
        HVElementEditorInterface::setLockedAffordanceClass(&HVEditorLockedAffordance::staticClassInfo());
        place(Size(40, 20));
        editor->updateEditorForUnlockedElement();
    }
};

TEST_F(LockedMarkerSwapTest, LockingSwapsTheHandlesForTheMarkerAndBack)
{
    EXPECT_EQ(editingtest::affordanceTags(*editor), QStringList({"RSZR", "ROTN"}));
    // Changing the lock is enough: the editor swaps its affordances without an update call from
    // the test.
    shape->setLocked(true);
    EXPECT_EQ(editingtest::affordanceTags(*editor), QStringList({"LCKD"}));
    auto marker = editor->affordanceWithTag(HVEditorLockedAffordanceTag);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->drawsHandlesDuringInteraction());
    // Seven points on each side turn the 40 x 20 frame at (280, 290) into a 54 x 34 extent at
    // (273, 283), which leaves room for crosses that stick out 3.5 points.
    EXPECT_EQ(marker->extent(), editor->editingFrame().insetBy(-7, -7));
    // Nothing on it can be grabbed, the crosses least of all.
    for (const Point p : markPlaces(editor->editingFrame())) {
        EXPECT_FALSE(marker->hitTest(p));
        EXPECT_EQ(editor->hitAffordance(p), nullptr);
    }
    shape->setLocked(false);
    EXPECT_EQ(editingtest::affordanceTags(*editor), QStringList({"RSZR", "ROTN"}));
}

TEST_F(LockedMarkerSwapTest, EightCrossesSevenPagePointsAcrossAtEveryZoom)
{
    shape->setLocked(true);
    for (const int zoom : {1, 3}) {
        SCOPED_TRACE(zoom);
        // The frame (280, 290, 40, 20) lands at (10, 10) * zoom.
        tftest::CurrentBitmap bitmap(60 * zoom, 40 * zoom);
        // Scaling comes first so that the translation is in page points. The other way round, at
        // zoom 3, x = 280 would land at 3 * 280 - 270 = 570, outside the 180-pixel bitmap.
        bitmap.context().scaleCTM(zoom, zoom);
        bitmap.context().translateCTM(-270, -280);
        editor->draw();
        struct Probe {
            int dx, dy;
            bool painted;
        };
        // Pixel cells from the mark's centre: on the arms, just past their ends, and
        // between the arms.
        const int r = 3 * zoom;
        // A cell extends right and down from its coordinate, so the mirror of cell r is -r - 1. At
        // zoom 3 the arms end at 10.5 pixels: cell 9 is painted and cell 12 is clear. The size
        // grows with the zoom because it is fixed in page points.
        const Probe probes[] = {
            {0, 0, true},    {r, r, true},    {-r - 1, -r - 1, true}, {r, -r - 1, true},
            {4 * zoom, 4 * zoom, false}, {-4 * zoom - 1, -4 * zoom - 1, false}, {r, 0, false},
        };
        for (const Point p : markPlaces(editor->editingFrame())) {
            const int cx = int(std::lround((p.x - 270) * zoom));
            const int cy = int(std::lround((p.y - 280) * zoom));
            for (const Probe& probe : probes)
                EXPECT_EQ(bitmap.alpha(cx + probe.dx, cy + probe.dy) > 0, probe.painted)
                    << "mark at " << p.x << ", " << p.y << " probe " << probe.dx << ", " << probe.dy;
        }
        // A depth of 0 means that drawing restored each graphics state it saved.
        EXPECT_EQ(bitmap.context().gStateDepth(), 0);
    }
}

TEST_F(LockedMarkerSwapTest, TheCrossesOfATurnedElementLieOnItsTurnedFrame)
{
    shape->setAngle(30);
    shape->setLocked(true);
    tftest::CurrentBitmap bitmap(120, 100);
    bitmap.context().translateCTM(-240, -250);
    editor->draw();
    const Rect frame = editor->editingFrame();
    for (const Point p : markPlaces(frame)) {
        // The bitmap shows the page from (240, 250), so the element's centre falls at (60, 50).
        // Flooring picks the pixel cell that holds the mark's centre.
        const Point turned = editor->convertPointFromOperator(p);
        EXPECT_GT(bitmap.alpha(int(std::floor(turned.x - 240)), int(std::floor(turned.y - 250))), 0)
            << p.x << ", " << p.y;
    }
    // The unturned places stay clear where no turned cross reaches them.
    int clear = 0;
    for (const Point p : markPlaces(frame)) {
        bool nearATurnedMark = false;
        // A cross reaches 3.5 points along each axis, about 5 along its diagonal, so a place 8 or
        // more away from every turned mark must be unpainted.
        for (const Point q : markPlaces(frame))
            nearATurnedMark |= ZVDistanceBetweenPoints(p, editor->convertPointFromOperator(q)) < 8;
        if (nearATurnedMark)
            continue;
        ++clear;
        EXPECT_EQ(bitmap.alpha(int(std::floor(p.x - 240)), int(std::floor(p.y - 250))), 0) << p.x << ", " << p.y;
    }
    // Keeps the loop from passing with nothing checked. At 30 degrees just the top-right and
    // bottom-left corners qualify; the other six places have a turned mark within 8 points.
    EXPECT_GE(clear, 2);

    // For the eye: the turned marker at zoom 4 over mid grey, upright.
    tftest::CurrentBitmap sheet(480, 400);
    sheet.context().setFillColor(RGBAColor(0.5, 0.5, 0.5, 1));
    sheet.context().fillRect(Rect(0, 0, 480, 400));
    sheet.context().scaleCTM(4, 4);
    sheet.context().translateCTM(-240, -250);
    editor->draw();
    const QString path = tftest::testOutputPath(QStringLiteral("editing/resize/locked-marker.png"));
    ASSERT_TRUE(sheet.context().image().mirrored().save(path)) << path.toStdString();
}

TEST_F(LockedMarkerSwapTest, TheEditorReportsTheResizeHandlesModeDuringTheirDrag)
{
    // This set comes from the class registered in SetUp, not from add(), and the cast gives access
    // to the answers the test sets on it.
    auto handles = std::dynamic_pointer_cast<CaseResizeAffordance>(editor->affordanceWithTag(HVOperatorResizeAffordanceTag));
    ASSERT_NE(handles, nullptr);
    handles->resizeMode = HVResizeModeRotate;
    handles->rotate = true;
    const Point corner = pagePointOf(*handles, HVResizeHandleTopLeft);
    ASSERT_EQ(editor->hitAffordance(corner), handles);
    editor->drag(corner);
    editor->drag(atBearing(Point(300, 300), 30));
    EXPECT_EQ(editor->resizingMode(), HVResizeModeRotate);
    editor->endEditing();
    // Ending the edit resets the reported mode to 0 and clears the active handle, whereas a missed
    // hit test would leave that handle active.
    EXPECT_EQ(editor->resizingMode(), 0);
    EXPECT_EQ(handles->activeHandle(), HVResizeHandleNone);
}

}  // namespace
