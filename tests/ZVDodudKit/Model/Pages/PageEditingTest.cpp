/*
 * Changes the structure of a page through grouping, ungrouping, panel links and moves to the
 * master page, then compares the element lists with the expected back-to-front order. The fixture
 * builds the same page for each test: the shape at the back, then the panel, then the two pictures
 * it clips. Links between pictures and panel have to survive each change, and the comic's index of
 * elements has to keep up with it.
 */
#include <tests/support/ModelTestSupport.h>

#include <tests/ZVDodudKit/Model/Dodud/DodudTestSupport.h>

#include <ZVDodudKit/Model/Elements/GroupElement.h>

using namespace platform;
using dodudtest::Picture;

namespace {

// A page in a comic with a panel at (100, 100) of 100 × 100 clipping two pictures, and a
// shape behind it.
class PageEditingTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        comic = Dodud::newDodud();
        comic->setMasterPage(comic->newPage());
        page = comic->newPage();
        comic->addPage(page);
        shape = add(std::make_shared<Element>(Size(40, 40), nullptr), Point(30, 30));
        panel = std::static_pointer_cast<Panel>(add(std::make_shared<Panel>(Size(100, 100), nullptr), Point(150, 150)));
        // Both pictures stick out of the panel, which spans 100 to 200 each way: the first starts
        // at 90, the second ends at 210 across and 220 down. They are added after the panel, so
        // they lie above it.
        for (const Point p : {Point(120, 120), Point(180, 190)}) {
            auto picture = add(std::make_shared<Picture>(Size(60, 60), nullptr), p);
            picture->setShouldClip(true);
            picture->setPanel(panel);
            pictures.push_back(picture);
        }
    }

    // Adds to the front of the page, so the order of calls is the z-order the tests expect.
    std::shared_ptr<Element> add(std::shared_ptr<Element> element, Point center)
    {
        element->setCenter(center);
        comic->addElementToElement(element, page);
        return element;
    }

    std::shared_ptr<Dodud> comic;
    std::shared_ptr<Page> page;
    std::shared_ptr<Element> shape;
    std::shared_ptr<Panel> panel;
    Element::ElementList pictures;
};

}  // namespace

TEST_F(PageEditingTest, GroupingAPanelTakesThePicturesItClips)
{
    auto group = page->groupElements({panel});
    ASSERT_TRUE(group);
    EXPECT_EQ(group->elements(), (Element::ElementList{panel, pictures[0], pictures[1]}));
    EXPECT_EQ(page->elements(), (Element::ElementList{shape, group})) << "at the backmost member's place";
    // Counting the pictures in full would give an extent from (90, 90) to (210, 220) and a centre
    // of (150, 155).
    EXPECT_EQ(group->center(), Point(150, 150)) << "the centre of the panel: clipped pictures do not widen it";
    EXPECT_TRUE(comic->containsElement(*group));
    EXPECT_EQ(group->page(), page);

    // Grouping an unclipped element with the shape spans both.
    auto loose = add(std::make_shared<Element>(Size(20, 20), nullptr), Point(300, 30));
    // The members are passed front first, yet the group holds them in page order. The shape spans
    // 10 to 50 and the loose element reaches x 310, so the union is 300 wide and 40 high with its
    // centre at (160, 30).
    auto pair = page->groupElements({loose, shape});
    EXPECT_EQ(pair->elements(), (Element::ElementList{shape, loose})) << "back to front";
    EXPECT_EQ(pair->center(), Point(160, 30)) << "the union of the extents";
    EXPECT_EQ(page->elements().front(), pair);
}

TEST_F(PageEditingTest, UngroupingPutsTheMembersWhereTheGroupStood)
{
    auto front = add(std::make_shared<Element>(Size(10, 10), nullptr), Point(400, 400));
    // The pictures are not named here but come along with the panel, which is why four members
    // come out again below.
    auto group = page->groupElements({shape, panel});
    ASSERT_EQ(page->elements(), (Element::ElementList{group, front}));
    const auto members = page->ungroup(group);
    EXPECT_EQ(members, (Element::ElementList{shape, panel, pictures[0], pictures[1]}));
    // The members go in at the group's own index, so the element that was in front of the group
    // stays in front of them all.
    EXPECT_EQ(page->elements(), (Element::ElementList{shape, panel, pictures[0], pictures[1], front}));
    EXPECT_FALSE(comic->containsElement(*group));
    EXPECT_TRUE(group->elements().empty());
}

TEST_F(PageEditingTest, PanelMembershipFollowsThePointAndTheZOrder)
{
    auto above = add(std::make_shared<Element>(Size(10, 10), nullptr), Point(150, 150));
    // The point passed in decides, not where the element stands: the element stays centred on the
    // panel while the second call, with a point outside, takes the link away.
    page->updatePanelMembershipOfElement(above, Point(150, 150));
    EXPECT_EQ(above->panel(), panel);
    page->updatePanelMembershipOfElement(above, Point(400, 400));
    EXPECT_EQ(above->panel(), nullptr);
    page->updatePanelMembershipOfElement(shape, Point(150, 150));
    EXPECT_EQ(shape->panel(), nullptr) << "below the panel";
    // The other panel is above the first one and the point lies inside it, so nothing but its
    // being a panel keeps it from being linked.
    auto other = std::make_shared<Panel>(Size(10, 10), nullptr);
    comic->addElementToElement(other, page);
    page->updatePanelMembershipOfElement(other, Point(150, 150));
    EXPECT_EQ(other->panel(), nullptr) << "a panel is left alone";
}

TEST_F(PageEditingTest, APanelMovesToTheMasterPageWithWhatItClips)
{
    const auto master = comic->masterPage();
    // Naming the panel alone is enough. The pictures follow in their old order and keep their
    // link, so they are still clipped on the new page.
    page->moveElementToMasterPage(panel);
    EXPECT_EQ(page->elements(), (Element::ElementList{shape}));
    EXPECT_EQ(master->elements(), (Element::ElementList{panel, pictures[0], pictures[1]}));
    for (const auto& picture : pictures) {
        EXPECT_EQ(picture->panel(), panel);
        EXPECT_EQ(picture->page(), master);
    }
    EXPECT_EQ(panel->page(), master);
    EXPECT_TRUE(comic->containsElement(*panel)) << "master page elements stay in the index";
}

TEST_F(PageEditingTest, QueriesOverPanelsAndGroups)
{
    auto referring = add(std::make_shared<Element>(Size(10, 10), nullptr), Point(150, 150));
    referring->setPanel(panel);   // linked, not clipped
    EXPECT_EQ(page->elementsReferencingPanel(panel), (Element::ElementList{pictures[0], pictures[1], referring}));
    EXPECT_EQ(page->elementsClippedByPanel(panel), pictures);
    EXPECT_EQ(page->imagesClippedByPanel(panel), pictures);
    EXPECT_TRUE(page->elementsReferencingPanel(nullptr).empty());
    // The panel is listed twice, but each picture is reported once.
    EXPECT_EQ(page->elementsClippedByElements({shape, panel, panel}), pictures);
    // Elements linked to a panel are left out, even the one that is not clipped, and the rest come
    // front to back.
    EXPECT_EQ(page->topLevelElements(), (Element::ElementList{panel, shape}));

    auto group = page->groupElements({shape, referring});
    // The page list now has four entries: the group, the panel and two pictures. Drawing replaces
    // the group by its two members, which makes five.
    const Element::ElementList drawn = page->elementsToDraw();
    EXPECT_EQ(drawn.size(), 5u) << "members in place of the group";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), group), 0);
    EXPECT_FALSE(page->hasFilteredImage());
    EXPECT_FALSE(page->pageContainsLowDPIImages(300));
}
