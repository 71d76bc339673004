/*
 * Checks how a selection is turned into the list of elements to copy: a part gives way to its
 * whole, a panel brings what belongs to it, nothing appears twice, and the result is in stacking
 * order. The fixture builds a comic and names some of its elements, so a table can state
 * selections and results as words. element() turns the names into a selection and namesOf() turns
 * the answer back for comparison. A second test works without the table and shuffles a large page
 * to check the order alone.
 */
#include <tests/support/EditingFixtures.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Logic/Copying/HVSmartCopyPaster.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVDodudKit/Model/Text/Caption.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

using namespace platform;

namespace {

class SmartCopyPasterTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The balloon needs at least two bubbles and a tail, and the group at least one member,
        // for the parts named below.
        auto balloon = world.first<Balloon>(0);
        auto group = world.first<GroupElement>(0);
        named = {
            {"panel", world.first<Panel>(0)},
            {"picture", world.first<Image>(0)},
            {"caption", world.first<Caption>(0)},
            {"balloon", balloon},
            {"primary", balloon->bubbles().at(0)},
            {"second", balloon->bubbles().at(1)},
            {"tail", balloon->tails().front()},
            {"lettering", world.first<Lettering>(0)},
            {"group", group},
            {"member", group->elements().at(0)},
            {"stamp", world.first<Stamp>(0)},
        };
    }
    std::shared_ptr<Element> element(const QString& name) const
    {
        for (const auto& [n, e] : named)
            if (n == name)
                return e;
        return nullptr;
    }
    // An element without a name comes out as "?", so an unexpected one shows up in the comparison
    // instead of vanishing from it.
    QStringList namesOf(const Element::ElementList& elements) const
    {
        QStringList out;
        for (const auto& e : elements) {
            QString found = QStringLiteral("?");
            for (const auto& [n, x] : named)
                if (x == e)
                    found = n;
            out << found;
        }
        return out;
    }

    // gtest builds a new fixture for each test, so the caption's move into the panel in one test
    // does not reach the other.
    editingtest::EditingComic world;
    std::vector<std::pair<QString, std::shared_ptr<Element>>> named;
};

TEST_F(SmartCopyPasterTest, TheSelectionIsPrunedToWholeSelfContainedElementsInStackingOrder)
{
    // The caption belongs to the panel without being clipped by it.
    element("caption")->setPanel(std::static_pointer_cast<Panel>(element("panel")));
    struct Case {
        const char* what;
        QStringList selection;
        QStringList copied;
    };
    // The copied names are listed back to front, and their order counts. A panel pulls in its
    // picture and caption, but a picture does not pull in its panel.
    const Case cases[] = {
        {"a bubble stands for its balloon", {"second"}, {"balloon"}},
        {"two bubbles and a tail, one balloon", {"primary", "tail", "second"}, {"balloon"}},
        {"a balloon and one of its bubbles", {"second", "balloon"}, {"balloon"}},
        {"a group and one of its members", {"member", "group"}, {"group"}},
        {"a panel brings what belongs to it", {"panel"}, {"panel", "picture", "caption"}},
        {"a panel, then its picture", {"panel", "picture"}, {"panel", "picture", "caption"}},
        {"a picture, then its panel", {"picture", "panel"}, {"panel", "picture", "caption"}},
        {"a member caption listed first", {"caption", "panel"}, {"panel", "picture", "caption"}},
        {"a picture whose panel stays", {"picture"}, {"picture"}},
        {"back to front whatever the order", {"stamp", "lettering", "caption"}, {"caption", "lettering", "stamp"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element::ElementList selection;
        for (const QString& n : c.selection)
            selection.push_back(element(n));
        // Kept to show that the call leaves the caller's list alone, both its elements and their
        // order.
        const Element::ElementList before = selection;
        EXPECT_EQ(namesOf(HVSmartCopyPaster::adjustArrayForCopy(selection)), c.copied);
        EXPECT_EQ(selection, before);
    }
}

TEST_F(SmartCopyPasterTest, AFiveHundredElementSelectionComesBackInStackingOrder)
{
    auto page = world.comic->newPage();
    world.comic->addPage(page);
    auto style = element("stamp")->styleDef();
    for (int i = 0; i < 500; ++i) {
        auto shape = std::make_shared<Shape>(Size(10, 10), element("member")->styleDef());
        // 50 columns and 10 rows, one unit apart: shape 0 is centred at (10, 10) and shape 499 at
        // (59, 19). At 10 x 10 each, neighbours overlap.
        shape->setCenter(Point(10 + i % 50, 10 + i / 50));
        world.comic->addElementToElement(shape, page);
    }
    Element::ElementList selection = page->elements();
    ASSERT_EQ(selection.size(), 500u);
    // A fixed seed, so that a failure comes back with the same shuffle on the next run.
    std::mt19937 random(7);
    std::shuffle(selection.begin(), selection.end(), random);
    // The page's own list is the expected stacking order, so the shuffled selection must come back
    // exactly as the page holds it.
    EXPECT_EQ(HVSmartCopyPaster::adjustArrayForCopy(selection), page->elements());
    (void)style;
}

}  // namespace
