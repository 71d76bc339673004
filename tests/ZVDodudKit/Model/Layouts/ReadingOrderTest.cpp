/*
 * Tests the order in which a page's panels and top-level elements are read: rows from top to
 * bottom, and each row from left to right. What counts as one row depends on a tolerance kept in
 * the user defaults, which the tests set through a scoped object before asking for the order. The
 * fixture gives each placed element a name, and the tests compare lists of names instead of
 * pointers.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pages/PanelSorter.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <Platform/Core/UserDefaults.h>

#include <optional>

using namespace platform;

namespace {

// Sets the row tolerance (or leaves it unset) while it lives.
class RowTolerance {
public:
    // Unset removes the key instead of storing 0, so the sorter meets a missing value and nothing
    // set earlier can leak in.
    explicit RowTolerance(std::optional<float> tolerance)
    {
        if (tolerance)
            UserDefaults::standard().setFloat(PanelSorter::RowToleranceKey, *tolerance);
        else
            UserDefaults::standard().removeObject(PanelSorter::RowToleranceKey);
    }
    // The defaults are shared by the whole process, so the key is cleared even when an assertion
    // leaves the test early.
    ~RowTolerance() { UserDefaults::standard().removeObject(PanelSorter::RowToleranceKey); }
};

class ReadingOrderTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        comic = Dodud::newDodud();
        page = comic->newPage();
        comic->addPage(page);
    }

    // A panel of 100 x 100 with its top-left corner at the point.
    std::shared_ptr<Panel> panelAt(Point topLeft, const QString& name)
    {
        auto panel = std::make_shared<Panel>(Size(100, 100), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
        panel->setCenter(Point(topLeft.x + 50, topLeft.y + 50));
        comic->addElementToElement(panel, page);
        names[panel.get()] = name;
        return panel;
    }

    std::shared_ptr<Element> captionAt(Point topLeft, const QString& name)
    {
        // A plain element without a style, 200 x 30, so its centre lies (100, 15) from the corner.
        // It is no panel and must show up only among the top-level elements.
        auto caption = std::make_shared<Element>(Size(200, 30), nullptr);
        caption->setCenter(Point(topLeft.x + 100, topLeft.y + 15));
        comic->addElementToElement(caption, page);
        names[caption.get()] = name;
        return caption;
    }

    template <class List>
    QStringList namesOf(const List& list) const
    {
        // An element that was never named comes out as an empty string, so an unexpected one in
        // the list makes the comparison fail.
        QStringList out;
        for (const auto& element : list)
            out << names.value(element.get());
        return out;
    }

    std::shared_ptr<Dodud> comic;
    std::shared_ptr<Page> page;
    // Keyed by address, which lets panels and other elements share one table.
    QHash<const Element*, QString> names;
};

}  // namespace

TEST_F(ReadingOrderTest, RowsFollowTheTolerance)
{
    // The right panel's top lies half a point above the left one's.
    panelAt(Point(20, 100.5), QStringLiteral("left"));
    panelAt(Point(200, 100), QStringLiteral("right"));
    // Tops at 300, 308, 316, 324, from right to left: each within 10 of the one before.
    panelAt(Point(500, 300), QStringLiteral("d"));
    panelAt(Point(350, 308), QStringLiteral("c"));
    panelAt(Point(200, 316), QStringLiteral("b"));
    panelAt(Point(50, 324), QStringLiteral("a"));

    struct Case {
        const char* what;
        std::optional<float> tolerance;
        QStringList order;
    };
    // The drifting tops are 8 apart. At 10 each joins the one before it, so 300 and 324 share a
    // row although they are 24 apart; at 7 each stands alone and the highest, "d", comes first.
    // The half point between "left" and "right" matters only when no tolerance is set.
    const Case cases[] = {
        {"unset: every top its own row", std::nullopt, {"right", "left", "d", "c", "b", "a"}},
        {"10: one row each, and a row drifting downward", 10.0f, {"left", "right", "a", "b", "c", "d"}},
        {"7: the drifting row falls apart", 7.0f, {"left", "right", "d", "c", "b", "a"}},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each case's setting is removed before the next one is
        // made.
        RowTolerance tolerance(c.tolerance);
        EXPECT_EQ(namesOf(page->panelsInReadOrder()), c.order) << c.what;
        EXPECT_EQ(namesOf(page->topLevelElementsInReadOrder()), c.order) << c.what;
    }
}

TEST_F(ReadingOrderTest, TopLevelElementsAreReadWithThePanels)
{
    RowTolerance tolerance(10.0f);
    captionAt(Point(150, 20), QStringLiteral("caption"));
    auto right = panelAt(Point(300, 100), QStringLiteral("right"));
    panelAt(Point(50, 100), QStringLiteral("left"));
    // A picture clipped by a panel is read with its panel, not on its own.
    auto picture = std::make_shared<Element>(Size(80, 80), nullptr);
    // Covers (300, 100) to (380, 180), inside the "right" panel. It gets no name, so it would
    // appear as an empty entry if it were read on its own.
    picture->setCenter(Point(340, 140));
    picture->setPanel(right);
    comic->addElementToElement(picture, page);
    // Wholly off the page: after everything on it, however high it stands.
    auto away = panelAt(Point(-500, -900), QStringLiteral("away"));

    EXPECT_EQ(namesOf(page->panelsInReadOrder()), (QStringList{"left", "right", "away"}));
    EXPECT_EQ(namesOf(page->topLevelElementsInReadOrder()), (QStringList{"caption", "left", "right", "away"}));

    // The order follows the geometry of the moment.
    right->moveToPoint(Point(100, 600));
    // The row is now far below "left", so the order stays as it was.
    EXPECT_EQ(namesOf(page->panelsInReadOrder()), (QStringList{"left", "right", "away"}));
    // The point is the panel's centre: (50, 150) puts its corner at (0, 100), level with "left"
    // and 50 to the left of it.
    right->moveToPoint(Point(0 + 50, 150));
    EXPECT_EQ(namesOf(page->panelsInReadOrder()), (QStringList{"right", "left", "away"}))
        << "moved to the left of the other, in the same row";
}
