/*
 * Checks what the editors of pictures, panels, shapes and bubbles do to the model when they are
 * dragged, double-clicked, resized or nudged. A test selects elements in a SelectionWorld, takes
 * their editor from the view or the tool, drives it, and reads the result from panels, frames and
 * z-order or from the recording interface. A drag sets the tool's down and last points, starts the
 * move, steps and ends the editing, and dropping a picture needs that last call. The fixture's
 * pointers belong to the current world, so tests that loop over cases call SetUp again and must
 * fetch editors and elements afresh after it.
 */
#include <tests/ZVDodudKit/Subsystems/Tools/Selection/SelectionFixtures.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVBubbleEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVImageEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVPanelEditor.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace selectiontest;
using editingtest::affordanceTags;

namespace {

class EditorsByKindTest : public modeltest::ModelTest {
protected:
    // Also called by tests at the start of each case. The new world is built before the assignment
    // destroys the old one, and the pointers below are then replaced, so a local copy taken before
    // the call still refers to an element of the old world.
    void SetUp() override
    {
        ModelTest::SetUp();
        world = std::make_unique<SelectionWorld>();
        comic = world->comic.comic;
        page = world->page(0);
        picture = world->comic.first<Image>(0);
        panel = world->comic.first<Panel>(0);
        balloon = world->comic.first<Balloon>(0);
    }
    std::shared_ptr<Panel> newPanel(Point center)
    {
        // Borrows the style of the sample's panel. The centre is set before the panel joins the
        // page, so it arrives already in position.
        auto made = std::make_shared<Panel>(Size(100, 80), panel->styleDef());
        made->setCenter(center);
        comic->addElementToElement(made, page);
        return made;
    }
    std::shared_ptr<Image> newPicture(Point center)
    {
        auto made = std::make_shared<Image>(Size(200, 150), picture->styleDef());
        // Shares the sample picture's image handle, so no image has to be loaded for it.
        made->setImageHandle(picture->imageHandle());
        made->setShouldClip(true);
        made->setCenter(center);
        comic->addElementToElement(made, page);
        return made;
    }
    // The picture's editor drags it by the offset through the tool's move step and ends.
    void dragPicture(const std::shared_ptr<Image>& image, Point to)
    {
        world->view->select({image});
        auto editor = world->view->editorOf(image);
        const Point from = world->inView(image->center());
        // The grip is the picture's own centre, so the pointer's way equals the centre's way, and
        // "to" is the spot where the centre is dropped. The tool needs both points before the move
        // starts, because steps are measured from them.
        world->tool->setDownPoint(from);
        world->tool->setLastPoint(from);
        editor->startMove(from);
        world->stepTo(editor, world->inView(to));
        editor->endEditing();
    }

    // Declared before the world, so the handle registry is in place before a world is built and is
    // taken down only after the world has gone.
    editingtest::AffordanceRegistryScope registry;
    std::unique_ptr<SelectionWorld> world;
    std::shared_ptr<Dodud> comic;
    std::shared_ptr<Page> page;
    std::shared_ptr<Image> picture;
    std::shared_ptr<Panel> panel;
    std::shared_ptr<Balloon> balloon;
};

TEST_F(EditorsByKindTest, APictureDroppedIntoAnEmptyPanelCoversItJustAboveIt)
{
    auto target = newPanel(Point(480, 300));
    // The drop is expected to set this flag, so the check at the end means something only if it is
    // clear now.
    ASSERT_FALSE(picture->alreadyAutoSized());
    dragPicture(picture, Point(480, 300));
    EXPECT_EQ(picture->panel(), target);
    EXPECT_EQ(page->zOrderIndexOfElement(*picture), page->zOrderIndexOfElement(*target) + 1);
    EXPECT_TRUE(modeltest::near(ZVCenterOfRect(picture->frame()), ZVCenterOfRect(target->frame()), 1e-6));
    // Covered, proportions kept: one side matches, the other overhangs.
    EXPECT_TRUE(picture->frame().insetBy(-1e-6, -1e-6).contains(target->frame()));
    EXPECT_NEAR(picture->size().width / picture->size().height, 200.0 / 150.0, 1e-6);
    EXPECT_TRUE(picture->alreadyAutoSized());
}

TEST_F(EditorsByKindTest, APictureDroppedIntoAFilledPanelFollowsTheDelegate)
{
    struct Case {
        const char* answer;
        bool cancel;
        bool replace;
    };
    // Neither flag set stands for keeping both pictures. The flags are the tool's ready answers to
    // the question the drop raises when the panel already holds a picture.
    const Case cases[] = {{"cancel", true, false}, {"replace", false, true}, {"keep both", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        SetUp();
        world->tool->cancelImage = c.cancel;
        world->tool->replaceImage = c.replace;
        auto dropped = newPicture(Point(450, 600));
        // Starts in no panel, so that a panel found after the drag can only come from the drop,
        // and a cancelled drop can be seen to leave it without one.
        dropped->setPanel(nullptr);
        const auto index = page->zOrderIndexOfElement(*dropped);
        dragPicture(dropped, Point(200, 150));
        const Rect panelFrame = panel->frame();
        // A cancelled drop gives the picture neither a panel nor a new place in the z-order, and
        // the picture already in the panel stays on its page.
        if (c.cancel) {
            EXPECT_EQ(dropped->panel(), nullptr);
            EXPECT_EQ(page->zOrderIndexOfElement(*dropped), index);
            EXPECT_EQ(picture->page(), page);
            continue;
        }
        EXPECT_EQ(dropped->panel(), panel);
        // Replacing fills the whole panel frame. Keeping both takes 20% off every side, so a frame
        // 100 wide leaves a centred area 60 wide for the dropped picture to cover, and the older
        // picture can still show around it.
        const Rect expected = c.replace ? panelFrame : panelFrame.insetBy(panelFrame.size.width * 0.2, panelFrame.size.height * 0.2);
        EXPECT_TRUE(dropped->frame().insetBy(-1e-6, -1e-6).contains(expected));
        EXPECT_TRUE(modeltest::near(ZVCenterOfRect(dropped->frame()), ZVCenterOfRect(expected), 1e-6));
        const auto& onPage = page->elements();
        EXPECT_EQ(std::find(onPage.begin(), onPage.end(), picture) != onPage.end(), !c.replace);
        // Above every picture the panel clips.
        for (const auto& other : page->imagesClippedByPanel(panel))
            if (other != dropped)
                EXPECT_GT(page->zOrderIndexOfElement(*dropped), page->zOrderIndexOfElement(*other));
    }
}

TEST_F(EditorsByKindTest, ReplacingRemovesThePictureThatWasThereEvenWhenItLiesInFront)
{
    // Not raised during the drag, the dropped picture stays behind the one in the panel:
    // the panel's first clipped picture is then the dropped one, which must survive.
    world->tool->replaceImage = true;
    world->tool->keepTopmost = false;
    auto dropped = newPicture(Point(450, 600));
    dropped->setPanel(nullptr);
    // Takes over the index of the picture in the panel, which pushes that one a place forward. The
    // assertion below makes sure that the order really is the one this test is about.
    page->moveElement(dropped, page->zOrderIndexOfElement(*picture));
    ASSERT_LT(page->zOrderIndexOfElement(*dropped), page->zOrderIndexOfElement(*picture));
    dragPicture(dropped, Point(200, 150));
    const auto& onPage = page->elements();
    // Both searches are needed: removing the wrong picture would also leave exactly one of the two
    // on the page.
    EXPECT_NE(std::find(onPage.begin(), onPage.end(), dropped), onPage.end());
    EXPECT_EQ(std::find(onPage.begin(), onPage.end(), picture), onPage.end());
    EXPECT_EQ(dropped->panel(), panel);
}

TEST_F(EditorsByKindTest, APictureMovedWithinItsPanelReturnsToItsPlace)
{
    struct Case {
        const char* what;
        bool keepTopmost;
    };
    for (const Case& c : {Case{"raised during the drag", true}, Case{"kept in its place", false}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        world->tool->keepTopmost = c.keepTopmost;
        // A copy of the list, not a reference to it, so it keeps the order from before the drag
        // for the comparison at the end.
        const auto order = page->elements();
        const auto index = page->zOrderIndexOfElement(*picture);
        world->view->select({picture});
        auto editor = world->view->editorOf(picture);
        editor->startMove(world->inView(picture->center()));
        // The raise happens when the move starts, before any step. With keepTopmost off the
        // picture keeps its index throughout.
        EXPECT_EQ(page->zOrderIndexOfElement(*picture), c.keepTopmost ? page->frontmostZOrderIndex() : index);
        world->tool->setLastPoint(world->inView(picture->center()));
        world->stepTo(editor, world->inView(Point(picture->center().x + 5, picture->center().y + 5)));
        EXPECT_EQ(picture->panel(), panel);
        editor->endEditing();
        // Compares the whole list, so the other elements must be back in their places as well, not
        // just the picture.
        EXPECT_EQ(page->elements(), order);
    }
}

TEST_F(EditorsByKindTest, ShapeHandlesFollowTheKindOfOutline)
{
    std::shared_ptr<Shape> line;
    // No break, so the last shape on the page with a user outline is taken.
    for (const auto& e : page->elements())
        if (auto s = std::dynamic_pointer_cast<Shape>(e); s && s->hasUserShape())
            line = s;
    ASSERT_NE(line, nullptr);
    world->view->select({line});
    EXPECT_EQ(affordanceTags(*world->tool->editors().front()), QStringList{"RSHP"});

    auto oval = std::dynamic_pointer_cast<Shape>(world->comic.first<GroupElement>(0)->elements().at(1));
    world->view->select({oval});
    auto editor = world->tool->editors().front();
    EXPECT_EQ(affordanceTags(*editor), (QStringList{"RSZR", "ROTN", "SSHP"}));
    // The selection is not touched, so the same editor has to notice the change of outline and
    // swap SSHP for RSHP by itself.
    oval->makeShapeEditable();
    EXPECT_EQ(affordanceTags(*editor), (QStringList{"RSZR", "ROTN", "RSHP(off)"}));
}

TEST_F(EditorsByKindTest, HandlesMissingFromTheRegistryDoNotRebuildAtEveryChange)
{
    // Only resize handles are installed: a library shape gets no smart-shape handle and a
    // drawn one no reshape handles. A change of position must keep the handle being dragged.
    CornerHandleRegistry onlyResize;
    std::shared_ptr<Shape> drawn;
    for (const auto& e : page->elements())
        if (auto s = std::dynamic_pointer_cast<Shape>(e); s && s->hasUserShape())
            drawn = s;
    auto oval = std::dynamic_pointer_cast<Shape>(world->comic.first<GroupElement>(0)->elements().at(1));
    auto bent = std::make_shared<::Path>();
    for (const Point p : {Point(400, 700), Point(450, 680), Point(500, 760)})
        bent->addNode(PathNode::nodeWithPoint(p));
    // In the test above the drawn shape offered RSHP alone, which this registry lacks. With a bent
    // outline through three points it has a resize handle as well, so exactly one handle is left
    // to check.
    drawn->replacePath(bent);
    for (const auto& shape : {oval, drawn}) {
        SCOPED_TRACE(shape == oval ? "library shape" : "drawn shape");
        world->view->select({shape});
        auto editor = world->tool->editors().front();
        const auto handles = editor->affordances();
        ASSERT_EQ(handles.size(), 1u);
        // Hitting the corner makes that handle the active one, as at the start of a drag. The move
        // below goes through the shape itself, so the editor learns of it only as a change in the
        // model.
        ASSERT_EQ(editor->hitAffordance(shape->frame().origin), handles.front());
        shape->moveToPoint(Point(shape->center().x + 5, shape->center().y));
        EXPECT_EQ(editor->affordances(), handles);
        EXPECT_EQ(editor->activeAffordance(), handles.front());
    }
}

TEST_F(EditorsByKindTest, DoubleClickingAPictureBubbleMakesItATextBubble)
{
    auto bubble = balloon->primaryBubble();
    bubble->setImageHandle(picture->imageHandle());
    ASSERT_TRUE(bubble->isImage());
    world->view->select({bubble});
    auto editor = world->tool->editors().front();
    // The cast is unchecked and relies on the world giving its editors a RecordingInterface.
    auto interface = std::static_pointer_cast<RecordingInterface>(editor->platformInterface());
    interface->presentedTextElements.clear();   // what activating a virgin bubble opened
    EXPECT_TRUE(editor->doubleHit(bubble->center()));
    EXPECT_FALSE(bubble->isImage());
    EXPECT_EQ(interface->presentedTextElements, Element::ElementList{bubble});
}

TEST_F(EditorsByKindTest, WhatABubbleDragCarries)
{
    struct Case {
        const char* what;
        bool secondary;
        bool moveBalloon;
        bool balloonMoves;
        bool reshaping;
    };
    // Only the primary bubble with moveBalloon set carries the whole balloon. A secondary bubble
    // moves alone even with the flag set, and so does the primary without it, and both of these
    // count as reshaping the balloon.
    const Case cases[] = {
        {"the primary bubble", false, true, true, false},
        {"a secondary bubble", true, true, false, true},
        {"the primary bubble, balloon held", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        world->tool->moveBalloon = c.moveBalloon;
        auto primary = balloon->primaryBubble();
        auto second = balloon->bubbles().at(1);
        auto dragged = c.secondary ? second : primary;
        auto other = c.secondary ? primary : second;
        const Point draggedBefore = dragged->center();
        const Point otherBefore = other->center();
        const Point tailBefore = balloon->tails().front()->endPoint();
        world->view->select({dragged});
        auto editor = world->tool->editors().front();
        const Point from = world->inView(draggedBefore);
        world->tool->setDownPoint(from);
        world->tool->setLastPoint(from);
        editor->startMove(from);
        // Set by hand, because no hit on the tool has put it into the moving state. It comes
        // before the step, which asks the tool for the editors to drag.
        world->tool->setState(HVSelectionTool::HVSelectionToolStateMoving);
        world->stepTo(editor, Point(from.x + 10, from.y + 20), world->tool->editorsToDragOnPage(page));
        EXPECT_TRUE(modeltest::near(dragged->center(), Point(draggedBefore.x + 10, draggedBefore.y + 20), 1e-6));
        // The other bubble and the end of the tail share this shift: both go along by (10, 20)
        // when the balloon moves, and both stay where they were when one bubble moves alone.
        const Point otherShift = c.balloonMoves ? Point(10, 20) : Point(0, 0);
        EXPECT_TRUE(modeltest::near(other->center(), Point(otherBefore.x + otherShift.x, otherBefore.y + otherShift.y), 1e-6));
        EXPECT_TRUE(modeltest::near(balloon->tails().front()->endPoint(),
                                    Point(tailBefore.x + otherShift.x, tailBefore.y + otherShift.y), 1e-6));
        EXPECT_EQ(editor->isReshaping(), c.reshaping);
        EXPECT_EQ(world->tool->isReshaping(), c.reshaping);
        EXPECT_EQ(world->tool->isMovingBubbleForBalloon(*balloon), !c.balloonMoves);
    }
}

TEST_F(EditorsByKindTest, ResizingThePrimaryBubbleReroutesTheTails)
{
    auto primary = balloon->primaryBubble();
    auto tail = balloon->tails().front();
    world->view->select({primary});
    auto editor = world->tool->editors().front();
    // Puts the tail's start 30 points off the centre, so that the resize has something to correct.
    // Otherwise the final check would pass even if nothing had been rerouted.
    tail->setStartPoint(Point(primary->center().x + 30, primary->center().y));
    ASSERT_FALSE(modeltest::near(tail->startPoint(), primary->center(), 1e-3));
    editor->resizeToSize(Size(primary->size().width + 40, primary->size().height + 20));
    // The centre is read after the resize, so the check holds wherever the larger bubble has ended
    // up.
    EXPECT_TRUE(modeltest::near(tail->startPoint(), primary->center(), 1e-6));
}

TEST_F(EditorsByKindTest, ADoubleClickInAPanelSelectsTheFrontPictureThere)
{
    // At 200 by 150 around (220, 160) it spans 120 to 320 across and 85 to 235 down. The point
    // (200, 150) lies inside it and (70, 60) lies outside.
    auto front = newPicture(Point(220, 160));
    front->setPanel(panel);
    world->view->select({panel});
    auto editor = world->tool->editors().front();
    auto interface = std::static_pointer_cast<RecordingInterface>(editor->platformInterface());
    EXPECT_TRUE(editor->doubleHit(Point(200, 150)));   // both pictures lie there
    EXPECT_EQ(interface->selectedElements, Element::ElementList{front});
    EXPECT_TRUE(editor->doubleHit(Point(70, 60)));     // only the back one
    // The interface appends to its list, so the first answer is still in front of the second.
    EXPECT_EQ(interface->selectedElements, (Element::ElementList{front, picture}));
}

TEST_F(EditorsByKindTest, APanelNudgedWithItsSelectedPicturesMovesAlone)
{
    struct Case {
        const char* what;
        bool pictureSelected;
    };
    for (const Case& c : {Case{"panel alone", false}, Case{"panel and picture", true}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        world->view->select(c.pictureSelected ? Element::ElementList{panel, picture} : Element::ElementList{panel});
        const Point panelBefore = panel->center();
        const Point pictureBefore = picture->center();
        // Only the panel's editor is nudged. By itself the panel takes its picture along. With the
        // picture selected too it must leave it alone, because the picture's own editor would
        // nudge it and it would move twice.
        EXPECT_TRUE(world->view->editorOf(panel)->nudge(3));
        EXPECT_TRUE(modeltest::near(panel->center(), Point(panelBefore.x + 1, panelBefore.y), 1e-9));
        EXPECT_TRUE(modeltest::near(picture->center(), Point(pictureBefore.x + (c.pictureSelected ? 0 : 1), pictureBefore.y), 1e-9));
    }
}

}  // namespace
