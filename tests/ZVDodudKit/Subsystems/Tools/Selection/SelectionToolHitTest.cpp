/*
 * Drives the selection tool with mouse-down points on a small comic and checks which elements end
 * up selected, which state the tool enters and which editor becomes active. Elements go by short
 * names, so expected selections read as name lists whose order counts. Points that depend on the
 * shapes' outlines are not written down as numbers but searched for with the model's own hit
 * testing, then checked for validity before use. Further tests cover ruler guides and the choice
 * of editors that a drag carries along.
 */
#include <tests/ZVDodudKit/Subsystems/Tools/Selection/SelectionFixtures.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/ArtPanel.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>

#include <gtest/gtest.h>

#include <utility>


using namespace platform;
using namespace selectiontest;

namespace {

class SelectionToolHitTest : public modeltest::ModelTest {
protected:
    // The balloon's frame is refreshed before any test reads its extent, since both point searches
    // use the geometry it leaves behind. The table of names needs a balloon with at least two
    // bubbles and one tail on the first page, and an art panel on the second.
    void SetUp() override
    {
        ModelTest::SetUp();
        world = std::make_unique<SelectionWorld>();
        const auto& c = world->comic;
        balloon = c.first<Balloon>(0);
        // The shared comic's balloon keeps the frame it had before its second bubble came.
        balloon->updateGeometryFromSubcomponents();
        named = {
            {"panel", c.first<Panel>(0)},         {"picture", c.first<Image>(0)},
            {"caption", c.first<Caption>(0)},     {"balloon", balloon},
            {"primary", balloon->primaryBubble()}, {"second", balloon->bubbles().at(1)},
            {"tail", balloon->tails().front()},   {"lettering", c.first<Lettering>(0)},
            {"stamp", c.first<Stamp>(0)},         {"art panel", c.first<ArtPanel>(1)},
        };
    }

    // An unknown name records a failure and gives null. ADD_FAILURE is used because the ASSERT
    // macros return nothing and so cannot stand in a function that returns a value.
    std::shared_ptr<Element> element(const QString& name) const
    {
        for (const auto& [n, e] : named)
            if (n == name)
                return e;
        ADD_FAILURE() << "no element " << name.toStdString();
        return nullptr;
    }
    // Elements are matched by identity, not by content. Null gives "-" and an element outside the
    // table gives "?", so an unexpected selection shows up in the failure text instead of being
    // dropped.
    QString nameOf(const std::shared_ptr<Element>& e) const
    {
        for (const auto& [n, x] : named)
            if (x == e)
                return n;
        return e ? QStringLiteral("?") : QStringLiteral("-");
    }
    QStringList namesOf(const Element::ElementList& elements) const
    {
        QStringList out;
        for (const auto& e : elements)
            out << nameOf(e);
        return out;
    }
    Element::ElementList elementsNamed(const QStringList& list) const
    {
        Element::ElementList out;
        for (const QString& n : list)
            out.push_back(element(n));
        return out;
    }
    // A page-0 point where the page's frontmost hit is the balloon and the balloon's own
    // hits are exactly those named.
    Point balloonPoint(const QStringList& balloonHits) const
    {
        // The search covers the tail's extent only. The names are compared in hit order, back to
        // front, so {"primary", "tail"} means that the tail lies in front of the bubble. An exact
        // match is needed: a point that also touches the second bubble is refused.
        return SelectionWorld::findPoint(balloon->tails().front()->extent(), [&](Point p) {
            if (namesOf(balloon->subelementsAtPoint(p)) != balloonHits)
                return false;
            // The last hit is the frontmost one. Without this check another element could cover
            // the balloon there, and the click would test that element instead.
            const auto hits = world->page(0)->subelementsAtPoint(p);
            return !hits.empty() && hits.back() == balloon;
        });
    }

    CornerHandleRegistry registry;
    std::unique_ptr<SelectionWorld> world;
    std::shared_ptr<Balloon> balloon;
    std::vector<std::pair<QString, std::shared_ptr<Element>>> named;
};

TEST_F(SelectionToolHitTest, AMouseDownIsClassifiedByWhatLiesUnderIt)
{
    const Point stampCenter = element("stamp")->center();
    const Point secondCenter = element("second")->center();
    const Point tailWithPrimary = balloonPoint({"primary", "tail"});
    const Point tailAlone = balloonPoint({"tail"});
    // On the balloon's body but in no bubble's outline: in a bubble's extension.
    const Point body = SelectionWorld::findPoint(balloon->extent(), [&](Point p) {
        // No part of the balloon reports a hit here, yet the balloon still assigns the point to a
        // bubble. That pair of answers is what tells an extension from an outline.
        if (!balloon->subelementsAtPoint(p).empty() || !balloon->bubbleUnderPoint(p))
            return false;
        const auto hits = world->page(0)->subelementsAtPoint(p);
        return !hits.empty() && hits.back() == balloon;
    }, 4);
    // The validity checks come before the table, so a failed search stops the test here and not as
    // a puzzling mismatch in some row.
    ASSERT_TRUE(ZVPointIsValid(body));
    // The search decides which bubble the point falls to, so the expected name is read from the
    // balloon and not fixed in the table.
    const QString bodyBubble = nameOf(balloon->bubbleUnderPoint(body));
    ASSERT_TRUE(ZVPointIsValid(tailWithPrimary));
    ASSERT_TRUE(ZVPointIsValid(tailAlone));
    const Point empty = SelectionWorld::findPoint(Rect(520, 200, 60, 60),
                                                  [&](Point p) { return world->page(0)->subelementsAtPoint(p).empty(); });
    ASSERT_TRUE(ZVPointIsValid(empty));
    // The panel and the caption share their top-left corner (40, 40), where both handles lie;
    // the picture's corner (60, 45) lies under the caption, which is in front of it.
    ASSERT_EQ(element("panel")->frame().origin, Point(40, 40));
    ASSERT_EQ(element("caption")->frame().origin, Point(40, 40));
    ASSERT_EQ(element("picture")->frame().origin, Point(60, 45));
    ASSERT_EQ(world->page(0)->subelementsAtPoint(Point(60, 45)).back(), element("caption"));
    // The art panel's handle sits at (50, 100) of the second page; the same numbers on the
    // first page are inside the first page's panel.
    ASSERT_EQ(element("art panel")->frame().origin, Point(50, 100));

    // One mouse-down: the selection before it, the click, and the state, selection and active
    // editor expected after it. The order of the names in before matters, because where two
    // handles overlap the editor of the later element wins.
    struct Case {
        const char* what;
        QStringList before;
        Point point;   // on the first page
        bool shift;
        bool locked;
        std::int64_t state;
        QStringList after;
        QString activeEditor;
    };
    // Some results are less obvious. A click on the second bubble selects the whole balloon when
    // two elements were selected, but the bubble itself when one was. A tail gives its primary
    // bubble, and a clipped picture gives its panel. Shift on the selected stamp takes it out and
    // leaves the lettering. A locked stamp can still be selected, but ends in state 3, where the
    // selected unlocked one gives 4. State 5 goes with the rows in which a handle becomes active.
    const Case cases[] = {
        {"empty area", {"stamp"}, empty, false, false, 1, {}, "-"},
        {"empty area with Shift", {"stamp"}, empty, true, false, 1, {"stamp"}, "-"},
        {"a handle under an unselected element in front", {"picture"}, Point(60, 45), false, false, 5, {"picture"}, "picture"},
        {"two handles: the later editor's wins", {"panel", "caption"}, Point(41, 41), false, false, 5, {"panel", "caption"}, "caption"},
        {"two handles, the other order", {"caption", "panel"}, Point(41, 41), false, false, 5, {"caption", "panel"}, "panel"},
        {"an unselected bubble into two selected", {"stamp", "lettering"}, secondCenter, false, false, 4, {"balloon"}, "-"},
        {"an unselected bubble into one selected", {"stamp"}, secondCenter, false, false, 4, {"second"}, "-"},
        {"the balloon's body, in a bubble's extension", {}, body, false, false, 3, {bodyBubble}, "-"},
        {"a tail with its primary bubble", {}, tailWithPrimary, false, false, 4, {"primary"}, "-"},
        {"a tail alone", {}, tailAlone, false, false, 3, {"primary"}, "-"},
        {"a clipped picture", {}, Point(200, 150), false, false, 4, {"panel"}, "-"},
        {"a locked unselected element", {}, stampCenter, false, true, 3, {"stamp"}, "-"},
        {"a selected element", {"stamp", "lettering"}, stampCenter, false, false, 4, {"stamp", "lettering"}, "-"},
        {"Shift on a selected element", {"stamp", "lettering"}, stampCenter, true, false, 3, {"lettering"}, "-"},
        {"a handle of the other page", {"art panel"}, Point(51, 101), false, false, 4, {"panel"}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one world, so lock, selection, active editor and Shift are set afresh on
        // each pass. Otherwise the locked row, for example, would change the stamp rows after it.
        element("stamp")->setLocked(c.locked);
        world->view->select(elementsNamed(c.before));
        world->tool->setActiveEditor(nullptr);
        world->tool->modifying = c.shift;
        // A hit is reported for empty page area too, not just for elements.
        EXPECT_TRUE(world->tool->hit(world->inView(c.point)));
        EXPECT_EQ(world->tool->state(), c.state);
        EXPECT_EQ(namesOf(world->view->selection), c.after);
        const std::shared_ptr<HVElementEditor> active = world->tool->activeEditor();
        EXPECT_EQ(nameOf(active ? active->element() : nullptr), c.activeEditor);
        // There is one editor for each selected element, so the editors must have followed the
        // change of selection made by the click.
        EXPECT_EQ(world->tool->editors().size(), std::size_t(c.after.size()));
    }
    element("stamp")->setLocked(false);
}

TEST_F(SelectionToolHitTest, AClickOnARulerGuideDragsTheGuide)
{
    auto settings = world->comic.comic->viewSettings();
    settings->addHorizontalGuide(300);
    // The liner gets the same settings object that holds the guide, and must be on the view before
    // the click for the tool to find the guide.
    world->view->liner = std::make_shared<HVSmartGuideLiner>();
    world->view->liner->initWithViewSettings(settings);
    world->view->select({element("stamp")});
    // The click is half a unit off the guide at 300 and still catches it. The stamp stays
    // selected, whereas a plain click on empty page area would clear the selection.
    EXPECT_TRUE(world->tool->hit(world->inView(Point(20, 300.5))));
    EXPECT_EQ(world->tool->state(), HVSelectionTool::HVSelectionToolStateDraggingGuide);
    EXPECT_EQ(namesOf(world->view->selection), QStringList{"stamp"});
}

TEST_F(SelectionToolHitTest, TheDraggableEditorAndTheEditorsThatMoveTogether)
{
    world->view->select(elementsNamed({"stamp", "second", "balloon", "art panel"}));
    // The bubble's balloon is selected too: the balloon's editor carries it.
    EXPECT_EQ(namesOf([&] {
                  // Of the four selected elements two drop out: the second bubble, which would
                  // otherwise move twice, and the art panel, which is on the other page.
                  Element::ElementList out;
                  for (const auto& e : world->tool->editorsToDragOnPage(world->page(0)))
                      out.push_back(e->element());
                  return out;
              }()),
              (QStringList{"stamp", "balloon"}));
    // Centres are in page coordinates, so the page index is needed to place them on the view.
    const auto onView = [&](const QString& name, int pageIndex) { return world->inView(element(name)->center(), pageIndex); };
    auto found = world->tool->draggableEditorAtPoint(onView("stamp", 0));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->element(), element("stamp"));
    found = world->tool->draggableEditorAtPoint(onView("art panel", 1));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->element(), element("art panel"));
    // The selection is not renewed after locking, so the lock has to be read at the time of the
    // question and not when the editor was made.
    element("stamp")->setLocked(true);
    EXPECT_EQ(world->tool->draggableEditorAtPoint(onView("stamp", 0)), nullptr);
    element("stamp")->setLocked(false);
}

}  // namespace
