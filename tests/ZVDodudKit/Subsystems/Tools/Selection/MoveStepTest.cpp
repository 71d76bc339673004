/*
 * Checks how one step of a drag turns the pointer's offset into movement of the selected elements.
 * The offset is locked to a direction if asked, rounded to whole points, passed to the guide liner
 * and then the grid snapper, and applied, after which panels and pages are decided anew. The tool
 * holds the down and last points that a step is measured from, so begin() sets them before it
 * starts the editors and stepTo() comes after that. The last test strings such steps into whole
 * gestures and takes them back with undo.
 */
#include <tests/ZVDodudKit/Subsystems/Tools/Selection/SelectionFixtures.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/ArtPanel.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace selectiontest;

namespace {

// The liner and the snapper as they are asked: each records the rect and the offset,
// and the liner moves the offset on by (1, 0) so its answer can be told apart.
class RecordingLiner : public HVSmartGuideLiner {
public:
    // One entry for each question, so the number of entries also tells whether a step asked at
    // all.
    std::vector<std::pair<Rect, Point>> asked;
    Point guideDragOfRect(Rect r, Point delta) override
    {
        asked.emplace_back(r, delta);
        return Point(delta.x + 1, delta.y);
    }
};

class RecordingSnapper : public HVSmartGridSnapper {
public:
    std::vector<std::pair<Rect, Point>> asked;
    Point guideDragOfRect(Rect r, Point delta) override
    {
        asked.emplace_back(r, delta);
        return delta;
    }
};

class MoveStepTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        world = std::make_unique<SelectionWorld>();
        stamp = world->comic.first<Stamp>(0);
        lettering = world->comic.first<Lettering>(0);
        picture = world->comic.first<Image>(0);
        panel = world->comic.first<Panel>(0);
        // The argument picks the page: the art panel is on the second page, while the stamp, the
        // lettering, the picture and the panel come from the first.
        artPanel = world->comic.first<ArtPanel>(1);
    }
    // The selection's editors, a move begun at the view point.
    HVSelectionTool::EditorList begin(const Element::ElementList& selection, Point from)
    {
        // Selecting comes first, because the loop below starts the editors that the selection
        // gives the tool.
        world->view->select(selection);
        world->tool->setDownPoint(from);
        world->tool->setLastPoint(from);
        for (const auto& editor : world->tool->editors())
            editor->startMove(from);
        return world->tool->editors();
    }

    std::unique_ptr<SelectionWorld> world;
    std::shared_ptr<Stamp> stamp;
    std::shared_ptr<Lettering> lettering;
    std::shared_ptr<Image> picture;
    std::shared_ptr<Panel> panel;
    std::shared_ptr<ArtPanel> artPanel;
};

TEST_F(MoveStepTest, ARoundedStepOfNothingStillUpdatesPanelAndOrigin)
{
    stamp->moveToPoint(Point(150, 150));   // over the panel, in front of it, in no panel yet
    ASSERT_EQ(stamp->panel(), nullptr);
    const auto editors = begin({stamp}, world->inView(Point(150, 150)));
    // The offset of (0.3, 0.4) rounds to (0, 0), so the stamp does not move. The step must not
    // stop there: the panel under the stamp, the centre of movement and the dropping context still
    // have to be brought up to date.
    world->stepTo(editors.front(), world->inView(Point(150.3, 150.4)));
    EXPECT_EQ(stamp->center(), Point(150, 150));
    EXPECT_EQ(stamp->panel(), panel);
    EXPECT_EQ(world->tool->centerOfMovement(), stamp->extent().origin);
    ASSERT_FALSE(world->tool->droppingContexts.empty());
    EXPECT_EQ(world->tool->droppingContexts.back(), panel);
}

TEST_F(MoveStepTest, TheLinerAndTheSnapperBothSeeTheExtentFromBeforeTheStep)
{
    auto liner = std::make_shared<RecordingLiner>();
    liner->initWithViewSettings(world->comic.comic->viewSettings());
    auto snapper = std::make_shared<RecordingSnapper>();
    snapper->initWithViewSettings(world->comic.comic->viewSettings());
    world->view->liner = liner;
    world->view->snapper = snapper;
    // Taken before the drag and over both elements, since the guides work with the extent of
    // everything that moves and not with that of the primary element.
    const Rect before = Element::extentOfElementsInArray({stamp, lettering});
    const Point from = world->inView(stamp->center());
    const auto editors = begin({stamp, lettering}, from);
    const Point stampBefore = stamp->center();
    world->stepTo(editors.front(), Point(from.x + 10.4, from.y - 3.6), editors);
    ASSERT_EQ(liner->asked.size(), 1u);
    ASSERT_EQ(snapper->asked.size(), 1u);
    EXPECT_EQ(liner->asked[0].first, before);
    // The liner gets the rounded offset, 10.4 and -3.6 becoming 10 and -4. Its answer (11, -4)
    // goes on to the snapper with the same rect, and what the snapper returns is the distance the
    // stamp moves.
    EXPECT_EQ(liner->asked[0].second, Point(10, -4));
    EXPECT_EQ(snapper->asked[0].first, before);
    EXPECT_EQ(snapper->asked[0].second, Point(11, -4));
    EXPECT_EQ(stamp->center(), Point(stampBefore.x + 11, stampBefore.y - 4));

    // Without snapping neither is asked.
    world->tool->snap = false;
    world->stepTo(editors.front(), Point(from.x + 20, from.y), editors);
    EXPECT_EQ(liner->asked.size(), 1u);
    EXPECT_EQ(snapper->asked.size(), 1u);
}

TEST_F(MoveStepTest, StepsMoveOnlyThePrimaryPageOrCarryEverythingAcross)
{
    const double width = world->comic.strip->pageSize().width;
    struct Case {
        const char* what;
        bool withArtPanel;   // an editor of the other page moves along
        double dx;           // of the pointer, in view points
        int landsOn;
    };
    const Case cases[] = {
        {"editors on two pages", true, 20, 0},
        {"onto the next page", false, width - 500 + 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_EQ(picture->panel(), panel);
        // Panel membership is decided on the centres from before the step: keep the art
        // panel away from where the picture stood.
        artPanel->moveToPoint(Point(400, 650));
        const Point artBefore = artPanel->center();
        const Point stampBefore = stamp->center();
        const Point pictureBefore = picture->center();
        const Point from = world->inView(stampBefore);
        Element::ElementList selection{stamp, picture};
        // The art panel belongs to the second page and the stamp leads the drag on the first. It
        // is selected and its editor is in the list, yet the step has to leave it in place.
        if (c.withArtPanel)
            selection.push_back(artPanel);
        const auto editors = begin(selection, from);
        world->stepTo(world->view->editorOf(stamp), Point(from.x + c.dx, from.y), editors);
        EXPECT_EQ(artPanel->center(), artBefore);
        EXPECT_EQ(artPanel->page(), world->page(1));
        EXPECT_EQ(stamp->page(), world->page(c.landsOn));
        EXPECT_EQ(picture->page(), world->page(c.landsOn));
        // Centres are kept relative to their page, so the offset of the page they land on is taken
        // off the distance the pointer travelled.
        const Point offset = world->comic.strip->offsetOfPage(world->page(c.landsOn));
        // Every moved element lands where the pointer took it, in its new page's terms.
        EXPECT_TRUE(modeltest::near(stamp->center(), Point(stampBefore.x + c.dx - offset.x, stampBefore.y), 1e-9));
        EXPECT_TRUE(modeltest::near(picture->center(), Point(pictureBefore.x + c.dx - offset.x, pictureBefore.y), 1e-9));
        // A panel that stays behind lets go of what leaves.
        EXPECT_EQ(picture->panel(), c.landsOn == 0 ? panel : nullptr);
        EXPECT_EQ(panel->page(), world->page(0));
    }
}

TEST_F(MoveStepTest, TheDirectionLockTruncatesTheAngleBeforeRounding)
{
    struct Case {
        double degrees;
        double locked;
    };
    // The angle loses its fraction and is then rounded to the nearest multiple of 45. 22.5 becomes
    // 22, and 22 / 45 = 0.49 gives 0, where the untruncated 0.5 would round up to 45. 23.5 becomes
    // 23, and 0.51 gives 45. 200 / 45 = 4.4 gives 180.
    const Case cases[] = {{22.5, 0}, {23.5, 45}, {200, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        SetUp();
        world->tool->lockDirection = true;
        const Point down = world->inView(Point(300, 300));
        // Gives the point 100 away from the down point at an angle counted from straight up. The
        // same helper makes the pointer and the expected result, so the two differ only in their
        // angle.
        const auto around = [&](double degrees) {
            return ZVAffineTransform::transformToRotateByDegrees(float(degrees), down).transformPoint(Point(down.x, down.y - 100));
        };
        const Point pointer = around(c.degrees);
        ASSERT_NEAR(ZVAngleBetweenPoints(down, pointer), c.degrees, 1e-3);
        const Point before = stamp->center();
        const auto editors = begin({stamp}, down);
        world->stepTo(editors.front(), pointer);
        // Locking keeps the pointer's distance and changes only its direction. For 22.5 degrees
        // the step is (0, -100), not the 92.4 that dropping a perpendicular onto the axis would
        // give.
        const Point projected = around(c.locked);
        const Point step = ZVRoundPoint(Point(projected.x - down.x, projected.y - down.y));
        EXPECT_EQ(stamp->center(), Point(before.x + step.x, before.y + step.y));
        // The tool's current point is the locked and rounded one, not the place where the pointer
        // really is.
        EXPECT_EQ(world->tool->currPoint(), Point(down.x + step.x, down.y + step.y));
    }
}

TEST_F(MoveStepTest, OneUndoOfABracketedGestureRestoresEverything)
{
    auto comic = world->comic.comic;
    auto undo = world->comic.undo;
    const Point stampCenter = stamp->center();
    const auto stampIndex = world->page(0)->zOrderIndexOfElement(*stamp);
    const Point pictureCenter = picture->center();
    const Size pictureSize = picture->size();
    const auto pictureIndex = world->page(0)->zOrderIndexOfElement(*picture);
    // A new panel to drop the picture into.
    auto target = std::make_shared<Panel>(Size(100, 80), panel->styleDef());
    target->setCenter(Point(480, 300));
    // Added before undo tracking begins, so undoing the gestures does not take the new panel away
    // again. The order saved next therefore includes it.
    comic->addElementToElement(target, world->page(0));
    const auto orderWithTarget = world->page(0)->elements();
    comic->beginUndoTracking();

    // The stamp: clicked, moved over the panel, then onto the next page.
    undo->beginUndoGrouping();
    const Point down = world->inView(stampCenter);
    EXPECT_TRUE(world->tool->hit(down));
    ASSERT_EQ(world->tool->state(), HVSelectionTool::HVSelectionToolStateMoving);
    auto primary = world->tool->draggableEditorAtPoint(down);
    ASSERT_NE(primary, nullptr);
    world->tool->setDownPoint(down);
    world->tool->setLastPoint(down);
    primary->startMove(down);
    world->stepTo(primary, world->inView(Point(150, 150)), world->tool->editorsToDragOnPage(world->page(0)));
    EXPECT_EQ(stamp->panel(), panel);
    // The second argument is the page index, so the point lies on the second page and this step
    // changes the stamp's page.
    world->stepTo(primary, world->inView(Point(100, 300), 1), world->tool->editorsToDragOnPage(world->page(0)));
    EXPECT_EQ(stamp->page(), world->page(1));
    for (auto it = world->tool->editors().rbegin(); it != world->tool->editors().rend(); ++it)
        (*it)->endEditing();
    undo->endUndoGrouping();

    // The picture: raised during the drag, settled into the new panel at its end.
    undo->beginUndoGrouping();
    world->view->select({picture});
    const Point at = world->inView(Point(200, 150));
    world->tool->setDownPoint(at);
    world->tool->setLastPoint(at);
    auto pictureEditor = world->view->editorOf(picture);
    pictureEditor->startMove(at);
    world->stepTo(pictureEditor, world->inView(Point(480, 300)));
    EXPECT_EQ(picture->panel(), target);
    pictureEditor->endEditing();
    EXPECT_EQ(world->page(0)->zOrderIndexOfElement(*picture), world->page(0)->zOrderIndexOfElement(*target) + 1);
    undo->endUndoGrouping();

    // Takes back the later gesture, the picture's. The stamp is still on the second page at this
    // point, so the first page should show the saved order without it.
    undo->undo();
    EXPECT_EQ(picture->center(), pictureCenter);
    EXPECT_EQ(picture->size(), pictureSize);
    EXPECT_EQ(picture->panel(), panel);
    Element::ElementList withoutStamp = orderWithTarget;
    std::erase(withoutStamp, stamp);
    EXPECT_EQ(world->page(0)->elements(), withoutStamp);

    // Now the stamp returns to its page, its index and its state of being in no panel, although it
    // had passed through a panel on the way.
    undo->undo();
    EXPECT_EQ(stamp->page(), world->page(0));
    EXPECT_EQ(stamp->center(), stampCenter);
    EXPECT_EQ(stamp->panel(), nullptr);
    EXPECT_EQ(world->page(0)->zOrderIndexOfElement(*stamp), stampIndex);
    EXPECT_EQ(world->page(0)->elements(), orderWithTarget);
    // One element is left on the second page, so the stamp is not listed on both pages after the
    // undo.
    EXPECT_EQ(world->page(1)->elements().size(), 1u);
    EXPECT_EQ(world->page(0)->zOrderIndexOfElement(*picture), pictureIndex);
    comic->endUndoTracking();
}

}  // namespace
