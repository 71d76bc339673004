/*
 * Exercises the editors that stand between user input and the elements of a comic. The factory
 * picks an editor class for an element; the editor then watches the element, builds its handles,
 * and turns nudges, moves and hits into changes of the model. It depends on two partners: a
 * delegate, which can supply a page and refuse handle classes, and an interface, which gives the
 * nudge step and receives redisplay and text editing requests. Tests that need both use
 * makeEditor, since the factory alone attaches no interface. The sample comic, the affordance
 * registry and the delegate are shared through the fixture.
 */
#include <tests/support/EditingFixtures.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorTags.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVBubbleEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorFactory.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVGroupEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVImageEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVLetteringEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVPanelEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVShapeEditor.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVStampEditor.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/ArtPanel.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVDodudKit/Model/Text/TextElement.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace platform;
using namespace editingtest;

namespace {

class ElementEditorTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The sample comic is a member and so already exists at this point; the delegate is built
        // on its strip.
        delegate = std::make_shared<TestToolDelegate>(world.strip);
    }

    // The comic's drawn shape, bent: a straight line is edited by its end points alone.
    std::shared_ptr<Shape> drawnShape() const
    {
        // Searches the first page only and answers null when it has no drawn shape. A straight
        // path is replaced in the comic itself, so a later call finds the bent one and leaves it
        // alone.
        for (const auto& element : world.page(0)->elements())
            if (auto shape = std::dynamic_pointer_cast<Shape>(element); shape && shape->hasUserShape()) {
                if (shape->path()->isStraightLine()) {
                    auto bent = std::make_shared<::Path>();
                    for (const Point p : {Point(400, 700), Point(450, 680), Point(500, 760)})
                        bent->addNode(PathNode::nodeWithPoint(p));
                    shape->replacePath(bent);
                }
                return shape;
            }
        return nullptr;
    }
    std::shared_ptr<Shape> oval() const
    {
        // The second member of the first group on the page. The cast gives null if that member is
        // not a shape.
        auto group = world.first<GroupElement>(0);
        return std::dynamic_pointer_cast<Shape>(group->elements().at(1));
    }

    // Members are destroyed from the last to the first: the delegate is let go before the
    // registry, and the registry before the comic.
    EditingComic world;
    AffordanceRegistryScope registry;
    std::shared_ptr<TestToolDelegate> delegate;
};

TEST_F(ElementEditorTest, TheFactoryPicksTheEditorClassByElementKind)
{
    auto balloon = world.first<Balloon>(0);
    struct Case {
        const char* kind;
        std::shared_ptr<Element> element;
        const ClassInfo* editorClass;
    };
    // A balloon and its bubble share one editor class, and so do both kinds of panel. Tail,
    // caption, text and page have no editor of their own and get the general one.
    const Case cases[] = {
        {"balloon", balloon, &HVBubbleEditor::staticClassInfo()},
        {"bubble", balloon->elements().front(), &HVBubbleEditor::staticClassInfo()},
        {"tail", world.first<Tail>(0), &HVElementEditor::staticClassInfo()},
        {"picture", world.first<Image>(0), &HVImageEditor::staticClassInfo()},
        {"panel", world.first<Panel>(0), &HVPanelEditor::staticClassInfo()},
        {"art panel", world.first<ArtPanel>(1), &HVPanelEditor::staticClassInfo()},
        {"shape", drawnShape(), &HVShapeEditor::staticClassInfo()},
        {"stamp", world.first<Stamp>(0), &HVStampEditor::staticClassInfo()},
        {"lettering", world.first<Lettering>(0), &HVLetteringEditor::staticClassInfo()},
        {"group", world.first<GroupElement>(0), &HVGroupEditor::staticClassInfo()},
        {"caption", world.first<Caption>(0), &HVElementEditor::staticClassInfo()},
        {"text", world.first<TextElement>(0), &HVElementEditor::staticClassInfo()},
        {"page", world.page(0), &HVElementEditor::staticClassInfo()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NE(c.element, nullptr);
        // Class descriptions are compared by address, so an editor of a derived class would not
        // pass for its base.
        EXPECT_EQ(HVElementEditorFactory::editorClassForElement(c.element), c.editorClass);
        const std::shared_ptr<HVElementEditor> editor = HVElementEditorFactory::editorForElement(c.element, delegate);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(&editor->classInfo(), c.editorClass);
        EXPECT_EQ(editor->element(), c.element);
        EXPECT_EQ(editor->delegate(), delegate);
        EXPECT_EQ(editor->platformInterface(), nullptr);
        // The editor is registered as a referrer of the delegate under the property name. The null
        // delegate seen after the delegate is freed belongs to the same link.
        EXPECT_EQ(ZVReferrerCenter::defaultCenter().referencesToObject(delegate.get()).value(editor->identity()),
                  QStringList{QStringLiteral("delegate")});
    }
    EXPECT_EQ(HVElementEditorFactory::editorForElement(nullptr, delegate), nullptr);
}

TEST_F(ElementEditorTest, LockingSwapsTheHandlesForTheMarkerAtTheNextChange)
{
    auto stamp = world.first<Stamp>(0);
    auto editor = makeEditor(stamp, delegate);
    EXPECT_EQ(affordanceTags(*editor), (QStringList{"RSZR", "ROTN"}));
    // A copy of the list, which keeps the old handles alive so that their counters can still be
    // read after the editor has dropped them.
    const auto handles = editor->affordances();

    stamp->setLocked(true);
    EXPECT_EQ(affordanceTags(*editor), QStringList{"LCKD"});
    for (const auto& handle : handles)
        EXPECT_EQ(std::static_pointer_cast<TestAffordance>(handle)->willBeRemovedCalls, 1);

    stamp->setLocked(false);
    EXPECT_EQ(affordanceTags(*editor), (QStringList{"RSZR", "ROTN"}));
    // Any other change only redraws.
    const auto rebuilt = editor->affordances();
    stamp->moveToPoint(Point(300, 300));
    // Equal lists mean the very same handle objects: a move must not rebuild them, only a change
    // that affects which handles are offered.
    EXPECT_EQ(editor->affordances(), rebuilt);
}

TEST_F(ElementEditorTest, ALockedElementTakesNoEdit)
{
    auto caption = world.first<Caption>(0);
    auto editor = makeEditor(caption, delegate);
    auto interface = std::static_pointer_cast<TestEditorInterface>(editor->platformInterface());
    caption->setLocked(true);
    const Point center = caption->center();
    const Size size = caption->size();
    const float angle = caption->angle();

    struct Case {
        const char* edit;
        std::function<bool()> run;   // whether the edit answered YES
    };
    // The first three edits return nothing, so their lambdas answer false just to fit the table.
    // For them the unchanged centre, size and angle below are the real check.
    const Case cases[] = {
        {"move", [&] { editor->moveToPoint(Point(10, 10)); return false; }},
        {"resize", [&] { editor->resizeToSize(Size(5, 5)); return false; }},
        {"rotate", [&] { editor->rotateByDegrees(45); return false; }},
        {"nudge", [&] { return editor->nudge(3); }},
        {"drag", [&] { return editor->drag(Point(10, 10)); }},
        {"double hit", [&] { return editor->doubleHit(center); }},
        {"typing", [&] { return editor->isPreparedToReceiveText(); }},
        {"pinch", [&] { return editor->pinch(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(caption->center(), center);
        EXPECT_EQ(caption->size(), size);
        EXPECT_EQ(caption->angle(), angle);
    }
    EXPECT_EQ(editor->doubleHitAffordance(center), nullptr);
    // On an unlocked caption a double hit at this point would present the text editor.
    EXPECT_TRUE(interface->presentedTextElements.empty());
    EXPECT_EQ(editor->state(), HVElementEditor::HVElementEditorStateIdle);
}

TEST_F(ElementEditorTest, NudgesMoveByTheInterfacesStep)
{
    auto stamp = world.first<Stamp>(0);
    auto editor = makeEditor(stamp, delegate, [](TestEditorInterface& i) { i.nudgeStep = 10; });
    auto interface = std::static_pointer_cast<TestEditorInterface>(editor->platformInterface());
    struct Case {
        std::int64_t direction;
        Point delta;
    };
    // Directions 0 and 1 change y by -10 and +10, 2 and 3 change x in the same way. An unknown
    // direction such as 7 moves nothing, but the nudge still answers true and still asks for a
    // redisplay.
    const Case cases[] = {{0, Point(0, -10)}, {1, Point(0, 10)}, {2, Point(-10, 0)}, {3, Point(10, 0)}, {7, Point(0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const Point before = stamp->center();
        // Emptied for each case, so that the rectangles found afterwards come from this nudge.
        interface->redisplayRects.clear();
        EXPECT_TRUE(editor->nudge(c.direction));
        EXPECT_EQ(stamp->center(), Point(before.x + c.delta.x, before.y + c.delta.y));
        EXPECT_FALSE(interface->redisplayRects.empty());
        EXPECT_EQ(stamp->page(), world.page(0));
    }
}

TEST_F(ElementEditorTest, ANudgeOntoTheNextPageTakesTheElementThereAndOneIntoTheGapDoesNot)
{
    auto stamp = world.first<Stamp>(0);
    const double width = world.strip->pageSize().width;
    struct Case {
        const char* where;
        double step;
        int page;
        Point center;
    };
    // The stamp starts at width - 0.5. A step of 1 takes it to width + 0.5, beyond the edge but on
    // no other page, so it stays with page 0. A step of 50 takes it to width + 49.5, which is 9.5
    // on the next page, as that page begins 40 further on.
    const Case cases[] = {
        {"into the gap", 1, 0, Point(width + 0.5, 300)},
        {"onto the next page", 50, 1, Point(9.5, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Brings the stamp back if an earlier case has carried it to the other page, so the order
        // of the cases does not matter.
        if (stamp->page() != world.page(0))
            stamp->moveToPage(world.page(0));
        stamp->moveToPoint(Point(width - 0.5, 300));
        auto editor = makeEditor(stamp, delegate, [&](TestEditorInterface& i) { i.nudgeStep = float(c.step); });
        EXPECT_TRUE(editor->nudge(3));
        EXPECT_EQ(stamp->page(), world.page(c.page));
        EXPECT_TRUE(modeltest::near(stamp->center(), c.center, 1e-9));
        const auto& onPage = world.page(c.page)->elements();
        // The page must also hold the stamp in its own list; the stamp's reference to the page
        // alone would not prove the transfer.
        EXPECT_NE(std::find(onPage.begin(), onPage.end(), stamp), onPage.end());
        EXPECT_EQ(editor->page(), world.page(c.page));
    }
}

TEST_F(ElementEditorTest, ReshapeHandlesComeWithADrawnOutlineOrWhenAlwaysAvailable)
{
    struct Case {
        const char* element;
        std::shared_ptr<Element> target;
        bool alwaysReshapable;
        QStringList tags;
    };
    // The setting adds a reshape handle to a library shape, which keeps its other handles, but has
    // no effect on a stamp.
    const Case cases[] = {
        {"drawn shape", drawnShape(), false, {"RSZR", "ROTN", "RSHP(off)"}},
        {"library shape", oval(), false, {"RSZR", "ROTN", "SSHP"}},
        {"library shape, always reshapable", oval(), true, {"RSZR", "ROTN", "RSHP(off)", "SSHP"}},
        {"stamp, always reshapable", world.first<Stamp>(0), true, {"RSZR", "ROTN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        auto editor = makeEditor(c.target, delegate, [&](TestEditorInterface& i) { i.alwaysReshapable = c.alwaysReshapable; });
        EXPECT_EQ(affordanceTags(*editor), c.tags);
    }

    // An outline drawn later brings the reshape handles at the next change.
    auto shape = oval();
    auto editor = makeEditor(shape, delegate);
    // No lock is involved here: giving the shape an editable outline is itself a change that makes
    // the editor rebuild its handles.
    shape->makeShapeEditable();
    EXPECT_EQ(affordanceTags(*editor), (QStringList{"RSZR", "ROTN", "RSHP(off)"}));
}

TEST_F(ElementEditorTest, AnEmptyRegistryOrARefusingDelegateGivesNoHandles)
{
    auto stamp = world.first<Stamp>(0);
    {
        // Takes the place of the fixture's filled registry until the block ends. With nothing
        // registered, even locking the stamp yields no marker.
        AffordanceRegistryScope empty(false);
        auto editor = makeEditor(stamp, delegate);
        EXPECT_TRUE(editor->affordances().empty());
        EXPECT_EQ(editor->resizeAffordance(), nullptr);
        stamp->setLocked(true);
        EXPECT_TRUE(editor->affordances().empty());
        // The stamp is used again below, where a lock left on would change which handles are asked
        // for.
        stamp->setLocked(false);
    }
    // With the registry filled again, the empty list below can only be due to the delegate's
    // refusal.
    AffordanceRegistryScope filled;
    delegate->refusedClasses.insert(&TestAffordance::staticClassInfo());
    EXPECT_TRUE(makeEditor(stamp, delegate)->affordances().empty());
    // Without an interface the generators answer nothing either.
    delegate->refusedClasses.clear();
    auto bare = HVElementEditorFactory::editorForElement(stamp, delegate);
    EXPECT_EQ(bare->rotationAffordance(), nullptr);
}

TEST_F(ElementEditorTest, AnElementWithoutAPageAnswersTheDelegatesPage)
{
    // Never added to the comic, so it has no page and the editor has to ask the delegate. The
    // stamp at the end has a page, which wins even though the delegate still offers page 1.
    auto loose = std::make_shared<Shape>(Size(20, 20), world.first<Stamp>(0)->styleDef());
    delegate->pageForEditor = world.page(1);
    auto editor = makeEditor(loose, delegate);
    EXPECT_EQ(editor->page(), world.page(1));
    auto stamp = world.first<Stamp>(0);
    EXPECT_EQ(makeEditor(stamp, delegate)->page(), world.page(0));
}

TEST_F(ElementEditorTest, ADelegateFreedFirstLeavesTheEditorWithoutOne)
{
    auto stamp = world.first<Stamp>(0);
    auto editor = makeEditor(stamp, delegate);
    std::weak_ptr<TestToolDelegate> gone = delegate;
    delegate.reset();
    // Expiry proves that the editor does not keep its delegate alive.
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(editor->delegate(), nullptr);
    EXPECT_TRUE(editor->valueForKey(u"delegate").isNil());
    // Asking the delegate now gives the zero answers.
    EXPECT_EQ(editor->page(), world.page(0));
    EXPECT_FALSE(editor->isRespondingToUserInput());
    stamp->setLocked(true);
    // Locking makes the editor rebuild its handles, and without a delegate to ask not even the
    // marker is made.
    EXPECT_TRUE(editor->affordances().empty());
}

TEST_F(ElementEditorTest, AnEditorFreedEndsItsObservationsAndItsInterfacesLink)
{
    auto stamp = world.first<Stamp>(0);
    auto editor = makeEditor(stamp, delegate);
    auto interface = std::static_pointer_cast<TestEditorInterface>(editor->platformInterface());
    const auto handles = editor->affordances();
    editor.reset();
    // Only the test's own pointer is left, so the editor has released its interface.
    EXPECT_EQ(interface.use_count(), 1);
    stamp->setLocked(true);   // reaches no editor
    // The one call comes from the end of the editor. Locking the stamp afterwards must not add a
    // second.
    for (const auto& handle : handles)
        EXPECT_EQ(std::static_pointer_cast<TestAffordance>(handle)->willBeRemovedCalls, 1);
    EXPECT_EQ(interface->operator_(), nullptr);
}

TEST_F(ElementEditorTest, AVirginCaptionOpensItsTextEditorWhenActivated)
{
    auto caption = std::make_shared<Caption>(Size(100, 30), world.first<Caption>(0)->styleDef());
    ASSERT_TRUE(caption->virgin());
    world.comic->addElementToElement(caption, world.page(0));
    auto editor = makeEditor(caption, delegate);
    auto interface = std::static_pointer_cast<TestEditorInterface>(editor->platformInterface());
    editor->wasActivated();
    // The first activation clears the virgin flag, so the second presents nothing and the list
    // still holds one caption. The double hit further down does not depend on that flag and adds
    // the second entry.
    editor->wasActivated();
    EXPECT_EQ(interface->presentedTextElements, Element::ElementList{caption});
    EXPECT_FALSE(caption->virgin());
    EXPECT_TRUE(editor->doubleHit(caption->center()));
    EXPECT_EQ(interface->presentedTextElements.size(), 2u);
}

TEST_F(ElementEditorTest, AStartMoveAndTwentyStepsUndoAsOne)
{
    auto stamp = world.first<Stamp>(0);
    auto editor = makeEditor(stamp, delegate);
    // Tracking starts after the editor is built, so only the move itself can enter the undo
    // history.
    world.comic->beginUndoTracking();
    const Point start = stamp->center();

    world.undo->beginUndoGrouping();
    EXPECT_TRUE(editor->startMove(start));
    EXPECT_EQ(editor->state(), HVElementEditor::HVElementEditorStateMoving);
    for (int step = 1; step <= 20; ++step)
        editor->moveToPoint(Point(start.x + 3.1 * step, start.y - 1.7 * step));
    editor->endEditing();
    world.undo->endUndoGrouping();
    EXPECT_EQ(editor->state(), HVElementEditor::HVElementEditorStateIdle);
    ASSERT_NE(stamp->center(), start);

    world.undo->undo();
    EXPECT_EQ(stamp->center(), start);
    // Nothing is left after a single undo, so the start, the twenty steps and the end made one
    // entry together.
    EXPECT_FALSE(world.undo->canUndo());
    world.comic->endUndoTracking();
}

}  // namespace
