/*
 * Runs the arranger's align and distribute commands on real elements of a page and compares the
 * resulting frames, centres and path nodes with worked-out positions. Elements are created through
 * the comic and its stylesheet, so panels, clipping and undo behave as in the model. The arranger
 * changes the elements in place, and later steps within a test often start from where earlier ones
 * left them, so their order matters. The last test undoes and redoes each command and compares the
 * whole scene.
 */
#include <tests/ZVDodudKit/Subsystems/Tools/Snapping/SnapFixtures.h>

#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Subsystems/Tools/ElementAlignment.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartArranger.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace snaptest;

namespace {

class ArrangerTest : public modeltest::ModelTest {
protected:
    // Builds an element of the given type on the fixture's page. Any type other than Panel or
    // Image becomes a Shape. The default style is added to the stylesheet when the type has none,
    // because the lookup by name below needs it there.
    std::shared_ptr<Element> make(const QString& type, Rect frame)
    {
        Stylesheet& styles = *fixture.comic->stylesheet();
        if (!styles.stylesForType(type))
            styles.addStyle(Stylesheet::defaultStyleForType(type), type);
        const auto style = styles.styleWithName(StyleNameDefault, type);
        std::shared_ptr<Element> element;
        if (type == QLatin1String("Panel"))
            element = std::make_shared<Panel>(frame.size, style);
        else if (type == QLatin1String("Image"))
            element = std::make_shared<Image>(frame.size, style);
        else
            element = std::make_shared<Shape>(frame.size, style);
        // The constructors take a size only, so the centre is what puts the element at the wanted
        // frame.
        element->setCenter(Point(frame.midX(), frame.midY()));
        fixture.comic->addElementToElement(element, fixture.page);
        return element;
    }
    std::shared_ptr<Element> rect(Rect frame) { return make(QStringLiteral("Shape"), frame); }
    std::shared_ptr<HVSmartArranger> arranger() { return HVSmartArranger::smartArrangerForPage(fixture.page); }

    SnapPage fixture;
};

TEST_F(ArrangerTest, AlignsByFrames)
{
    struct Case {
        const char* what;
        std::vector<Rect> frames;
        std::int64_t mode;
        std::vector<Rect> expected;
    };
    // The reference is the span of all the frames. For the centre column that is x 10..130 with
    // its middle at 70, so the 40 wide element starts at 50 and the 30 wide one at 55. For the
    // bottom it is y 90, so the 20 high element moves to 70. A single element is centred at 300 on
    // the page and starts at 280; one at -20 stays there, as it is already further left than the
    // page's edge at 0.
    const Case cases[] = {
        {"left", {Rect(10, 0, 40, 20), Rect(100, 50, 30, 20)}, HVSmartArranger::AlignLeft, {Rect(10, 0, 40, 20), Rect(10, 50, 30, 20)}},
        {"right", {Rect(10, 0, 40, 20), Rect(100, 50, 30, 20)}, HVSmartArranger::AlignRight, {Rect(90, 0, 40, 20), Rect(100, 50, 30, 20)}},
        {"centre column", {Rect(10, 0, 40, 20), Rect(100, 50, 30, 20)}, HVSmartArranger::AlignCenterColumn,
         {Rect(50, 0, 40, 20), Rect(55, 50, 30, 20)}},
        {"top", {Rect(10, 30, 40, 20), Rect(100, 50, 30, 40)}, HVSmartArranger::AlignTop, {Rect(10, 30, 40, 20), Rect(100, 30, 30, 40)}},
        {"centre row", {Rect(10, 30, 40, 20), Rect(100, 50, 30, 40)}, HVSmartArranger::AlignCenterRow,
         {Rect(10, 50, 40, 20), Rect(100, 40, 30, 40)}},
        {"bottom", {Rect(10, 30, 40, 20), Rect(100, 50, 30, 40)}, HVSmartArranger::AlignBottom, {Rect(10, 70, 40, 20), Rect(100, 50, 30, 40)}},
        // One element aligns with its page (0..600), which does not move.
        {"one, centred on the page", {Rect(10, 30, 40, 20)}, HVSmartArranger::AlignCenterColumn, {Rect(280, 30, 40, 20)}},
        {"one, sticking out on the left", {Rect(-20, 30, 40, 20)}, HVSmartArranger::AlignLeft, {Rect(-20, 30, 40, 20)}},
        {"unknown mode", {Rect(10, 0, 40, 20), Rect(100, 50, 30, 20)}, 6, {Rect(10, 0, 40, 20), Rect(100, 50, 30, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element::ElementList elements;
        for (const Rect& frame : c.frames)
            elements.push_back(rect(frame));
        // Elements from earlier rows are still on the page, but only the ones in this list are
        // arranged.
        arranger()->alignElements(elements, c.mode);
        for (std::size_t i = 0; i < elements.size(); ++i)
            EXPECT_TRUE(modeltest::near(elements[i]->frame(), c.expected[i]));
        // The page serves as the reference for a single element, so it must come out unmoved.
        EXPECT_TRUE(modeltest::near(fixture.page->frame(), Rect(0, 0, 600, 900)));
    }

    // A rotated element aligns by its frame, not by the larger extent it draws.
    auto turned = rect(Rect(200, 100, 80, 60));
    // Turned by 45 degrees, the 80 by 60 rect draws about 99 wide, while its frame stays 80 wide.
    // Aligning by the extent would leave the frame's left edge to the right of 50.
    turned->rotateByDegrees(45);
    auto plain = rect(Rect(50, 300, 20, 20));
    arranger()->alignElements({turned, plain}, HVSmartArranger::AlignLeft);
    EXPECT_NEAR(turned->frame().minX(), 50, 1e-4);
    EXPECT_GT(turned->extent().width(), 80);
}

TEST_F(ArrangerTest, ClippedPictureMovesItsPanelByAnEdgeAndItselfByACentre)
{
    // The picture lies wholly inside the panel, 20 below its top, so a move of the panel can be
    // told from a move of the picture alone.
    auto panel = std::static_pointer_cast<Panel>(make(QStringLiteral("Panel"), Rect(100, 100, 200, 150)));
    auto picture = make(QStringLiteral("Image"), Rect(150, 120, 100, 80));
    picture->setShouldClip(true);
    picture->setPanel(panel);
    auto other = rect(Rect(500, 60, 50, 50));

    // Top: the panel's top goes to 60 and carries the picture.
    arranger()->alignElements({picture, other}, HVSmartArranger::AlignTop);
    // The panel's top at 100 stands in for the picture's own top at 120. Both move by -40, so the
    // picture goes to 80 and keeps its distance of 20 from the panel's top.
    EXPECT_TRUE(modeltest::near(panel->frame(), Rect(100, 60, 200, 150)));
    EXPECT_TRUE(modeltest::near(picture->frame(), Rect(150, 80, 100, 80)));
    EXPECT_EQ(picture->panel(), panel);

    // Centre row (60..160): the picture moves inside the panel, the panel stays.
    arranger()->alignElements({picture, other}, HVSmartArranger::AlignCenterRow);
    // For a centre the picture's own frame counts: 80..160 together with the other's 60..110 gives
    // 60..160 and a middle of 110. With the panel's frame the middle would be 135.
    EXPECT_TRUE(modeltest::near(panel->frame(), Rect(100, 60, 200, 150)));
    EXPECT_NEAR(picture->center().y, 110, 1e-4);
    EXPECT_EQ(picture->panel(), panel);

    // Centre column (150..550): to x 350, out of its panel, which it leaves.
    arranger()->alignElements({picture, other}, HVSmartArranger::AlignCenterColumn);
    // Centred on 350, the 100 wide picture covers x 300..400, while the panel ends at 300. Nothing
    // of it is left inside, so it gives up its panel.
    EXPECT_TRUE(modeltest::near(panel->frame(), Rect(100, 60, 200, 150)));
    EXPECT_NEAR(picture->center().x, 350, 1e-4);
    EXPECT_EQ(picture->panel(), nullptr);
}

TEST_F(ArrangerTest, DistributesCentres)
{
    auto e0 = rect(Rect(10, -10, 20, 20));   // centre y 0
    auto e50 = rect(Rect(40, 40, 20, 20));   // 50
    auto e90 = rect(Rect(70, 80, 20, 20));   // 90
    auto e10 = rect(Rect(100, 0, 20, 20));   // 10
    // The list is not in order of position; the arranger sorts by centre. The outermost centres, 0
    // and 90, stay, and the two between are spread in steps of 90 / 3 = 30, so 10 becomes 30 and
    // 50 becomes 60. The x positions stay as they are.
    arranger()->distributeElements({e0, e50, e90, e10}, HVSmartArranger::DistributeVerticalCenters);
    EXPECT_TRUE(modeltest::near(e0->center(), Point(20, 0)));
    EXPECT_TRUE(modeltest::near(e10->center(), Point(110, 30)));
    EXPECT_TRUE(modeltest::near(e50->center(), Point(50, 60)));
    EXPECT_TRUE(modeltest::near(e90->center(), Point(80, 90)));

    // Horizontally: x centres 20, 50, 80, 110 are already even.
    arranger()->distributeElements({e0, e50, e90, e10}, HVSmartArranger::DistributeHorizontalCenters);
    EXPECT_TRUE(modeltest::near(e50->center(), Point(50, 60)));

    // Two elements, or an unknown mode: nothing moves.
    arranger()->distributeElements({e0, e50}, HVSmartArranger::DistributeVerticalCenters);
    // Three elements would be enough to distribute, and their y centres 0, 60 and 90 are uneven,
    // so a mode wrongly taken as vertical would move the middle one to 45.
    arranger()->distributeElements({e0, e50, e90}, 2);
    EXPECT_TRUE(modeltest::near(e0->center(), Point(20, 0)));
    EXPECT_TRUE(modeltest::near(e50->center(), Point(50, 60)));
}

TEST_F(ArrangerTest, AlignsPathNodes)
{
    // Makes new nodes on each call, because aligning changes them in place and every row starts
    // from the same three points.
    const auto nodes = [] {
        return std::vector<std::shared_ptr<PathNode>>{PathNode::nodeWithPoint(Point(0, 0)), PathNode::nodeWithPoint(Point(10, 5)),
                                                      PathNode::nodeWithPoint(Point(20, 9))};
    };
    struct Case {
        std::int64_t mode;
        std::vector<Point> expected;
    };
    // The nodes span x 0..20 and y 0..9, so the centre modes give x 10 and y 4.5. Only one
    // coordinate changes in each mode.
    const Case cases[] = {
        {HVSmartArranger::AlignTop, {Point(0, 0), Point(10, 0), Point(20, 0)}},
        {HVSmartArranger::AlignCenterRow, {Point(0, 4.5), Point(10, 4.5), Point(20, 4.5)}},
        {HVSmartArranger::AlignBottom, {Point(0, 9), Point(10, 9), Point(20, 9)}},
        {HVSmartArranger::AlignLeft, {Point(0, 0), Point(0, 5), Point(0, 9)}},
        {HVSmartArranger::AlignCenterColumn, {Point(10, 0), Point(10, 5), Point(10, 9)}},
        {HVSmartArranger::AlignRight, {Point(20, 0), Point(20, 5), Point(20, 9)}},
        {7, {Point(0, 0), Point(10, 5), Point(20, 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto list = nodes();
        arranger()->alignPathNodes(list, c.mode);
        // These nodes start with their first control point on the location itself, so one expected
        // point serves for both checks.
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_TRUE(modeltest::near(list[i]->location(), c.expected[i]));
            // The control points move with the location.
            EXPECT_TRUE(modeltest::near(list[i]->controlPoint1(), c.expected[i]));
        }
    }
    // One node: nothing.
    const auto one = nodes();
    // Unlike a single element, a single node does not fall back on the page: its y stays 5 and
    // does not go to 0.
    arranger()->alignPathNodes({one[1]}, HVSmartArranger::AlignTop);
    EXPECT_TRUE(modeltest::near(one[1]->location(), Point(10, 5)));
}

TEST_F(ArrangerTest, EachCommandUndoesInOneStep)
{
    auto panel = std::static_pointer_cast<Panel>(make(QStringLiteral("Panel"), Rect(100, 100, 200, 150)));
    auto picture = make(QStringLiteral("Image"), Rect(150, 120, 100, 80));
    picture->setShouldClip(true);
    picture->setPanel(panel);
    auto a = rect(Rect(400, 60, 50, 50));
    auto b = rect(Rect(600, 700, 30, 30));
    auto c = rect(Rect(500, 400, 40, 40));
    // The panel is listed although no command names it, because aligning the clipped picture by
    // its top moves the panel.
    const Element::ElementList all = {picture, a, b, c, panel};
    // What an undo has to bring back: the centres of all the elements and the panel the picture
    // belongs to, which a centre alignment can change.
    struct State {
        std::vector<Point> centers;
        std::shared_ptr<Panel> pictureLeftIn;
    };
    const auto state = [&] {
        State s;
        for (const auto& e : all)
            s.centers.push_back(e->center());
        s.pictureLeftIn = picture->panel();
        return s;
    };
    fixture.comic->beginUndoTracking();
    // Each command starts from the result of the one before. The second centres on x 390, the
    // middle of 150..630, which takes the picture out of its panel. The third then finds a and b
    // both at 390 and c at 520, so it also covers equal centres: one of the two moves to 455.
    const std::vector<std::function<void()>> commands = {
        [&] { arranger()->alignElements({picture, a, b}, HVSmartArranger::AlignTop); },
        [&] { arranger()->alignElements({picture, a, b}, HVSmartArranger::AlignCenterColumn); },  // leaves the panel
        [&] { arranger()->distributeElements({a, b, c}, HVSmartArranger::DistributeHorizontalCenters); },
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        const State before = state();
        // A command moves several elements and may detach the picture. The group ties these
        // changes together, so that the single undo below has to revert all of them.
        fixture.undo->beginUndoGrouping();
        commands[i]();
        fixture.undo->endUndoGrouping();
        const State after = state();
        fixture.undo->undo();
        const State undone = state();
        for (std::size_t k = 0; k < all.size(); ++k)
            EXPECT_TRUE(modeltest::near(undone.centers[k], before.centers[k], 1e-9));
        EXPECT_EQ(undone.pictureLeftIn, before.pictureLeftIn);
        // Redo is checked against the state after the command, and also leaves the scene ready for
        // the next command.
        fixture.undo->redo();
        for (std::size_t k = 0; k < all.size(); ++k)
            EXPECT_TRUE(modeltest::near(state().centers[k], after.centers[k], 1e-9));
        EXPECT_EQ(state().pictureLeftIn, after.pictureLeftIn);
    }
    fixture.comic->endUndoTracking();
}

}  // namespace
