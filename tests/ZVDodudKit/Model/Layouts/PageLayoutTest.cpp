/*
 * Tests the two ways a page gets its panels: from a grid of rows and columns, and from a layout, a
 * map whose cells lie in a 1000 x 1000 square. The layout tests save a page's panels with
 * asLayout, lay the result on a page of the same or another format with addPanelsFromLayout, and
 * compare frames, outlines and styles. Both directions go through the usable area, the page less
 * its margins, so the comics get margins that leave round numbers. A page must belong to a comic
 * before either call, since it has no usable area on its own.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <Platform/Core/GeometryText.h>

using namespace platform;
using modeltest::near;

namespace {

// The helpers are static and keep no state, so one test can hold several comics of different
// formats side by side.
class PageLayoutTest : public modeltest::ModelTest {
protected:
    // A comic whose pages are w x h with the margins (left, top, right, bottom).
    static std::shared_ptr<Dodud> comicOfFormat(Size size, double left, double top, double right, double bottom)
    {
        // The size goes in as text and the margins as floats. Portrait follows from the size: 600
        // x 780 gives true, 1100 x 780 gives false.
        ValueMap dictionary;
        dictionary.insert(QStringLiteral("Name"), Value(QStringLiteral("Test")));
        dictionary.insert(QStringLiteral("Size"), Value(NSStringFromSize(size)));
        dictionary.insert(QStringLiteral("Portrait"), Value(size.width <= size.height));
        dictionary.insert(QStringLiteral("LeftMargin"), Value(float(left)));
        dictionary.insert(QStringLiteral("TopMargin"), Value(float(top)));
        dictionary.insert(QStringLiteral("RightMargin"), Value(float(right)));
        dictionary.insert(QStringLiteral("BottomMargin"), Value(float(bottom)));
        return Dodud::newDodudWithPageFormat(PageFormat(dictionary));
    }

    static std::shared_ptr<Page> addPage(Dodud& comic)
    {
        auto page = comic.newPage();
        comic.addPage(page);
        return page;
    }

    static std::shared_ptr<Panel> addPanel(Dodud& comic, const std::shared_ptr<Page>& page, const Rect& frame)
    {
        // A panel is placed by its size and centre, so the frame is turned into those: (50, 40,
        // 250, 350) becomes 250 x 350 around (175, 215).
        auto panel = std::make_shared<Panel>(frame.size, comic.stylesheet()->styleWithName(StyleNameDefault, "Panel"));
        panel->setCenter(Point(frame.midX(), frame.midY()));
        comic.addElementToElement(panel, page);
        return panel;
    }

    static ValueList cells(const ValueMap& layout) { return layout.value(QStringLiteral("Cells")).toList(); }
    static Rect cellFrame(const Value& cell) { return NSRectFromString(cell.toMap().value(QStringLiteral("Frame")).toString()); }
};

}  // namespace

TEST_F(PageLayoutTest, AGridFillsTheRectRowByRow)
{
    auto comic = Dodud::newDodud();
    const Stylesheet& sheet = *comic->stylesheet();
    auto page = Page::pageWithPanelsInRect(Rect(36, 36, 540, 720), Size(612, 792), sheet, 2, 3, 10);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), Size(612, 792));
    EXPECT_EQ(page->styleDef(), sheet.styleWithName(StyleNameDefault, QStringLiteral("Page")));
    const auto panels = page->panels();
    ASSERT_EQ(panels.size(), 6u);
    // Two gaps of 10 leave 520 of the 540 for three panels, about 173.33 each; the height is (720
    // - 10) / 2 = 355. The last division is done in float, so the expected width carries the same
    // kind of rounding as the panels.
    const float width = float(540 - double(10.0f * 2)) / 3.0f;
    for (std::size_t k = 0; k < panels.size(); ++k) {
        const auto& panel = panels[k];
        EXPECT_TRUE(near(panel->size(), Size(double(width), 355), 1e-4)) << k << ": single precision";
        EXPECT_EQ(panel->page(), page) << k;
        EXPECT_FALSE(panel->locked()) << k;
        EXPECT_EQ(panel->styleDef(), sheet.styleWithName(StyleNameDefault, QStringLiteral("Panel"))) << k;
        // The index runs along a row first: k = 4 is row 1, column 1, centred at 36 + 183.33 +
        // 86.67 = 306 and 36 + 365 + 177.5 = 578.5. The step of 365 is one panel height plus the
        // gap.
        const int row = int(k) / 3, column = int(k) % 3;
        EXPECT_TRUE(near(panel->center(), Point(36 + column * (width + 10) + width / 2, 36 + row * 365 + 177.5), 1e-3))
            << k << ": row by row, each left to right";
    }
    EXPECT_TRUE(near(panels.front()->center(), Point(122.666666, 213.5), 1e-4));
    // The right edge is 36 + 540 = 576, and the second row starts at 36 + 365 = 401 and ends at
    // 756 = 36 + 720, so no gap is left over after the last row or column.
    EXPECT_TRUE(near(panels.back()->frame(), Rect(576 - width, 401, width, 355), 1e-3)) << "ends on the rect's corner";

    // A zero or negative count in either direction still gives a page with its size and style,
    // only without panels; callers get no null page for it.
    for (const auto& [rows, columns] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{-1, -1}}) {
        auto empty = Page::pageWithPanelsInRect(Rect(36, 36, 540, 720), Size(612, 792), sheet, rows, columns, 10);
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->elements().empty()) << rows << " x " << columns;
        EXPECT_EQ(empty->size(), Size(612, 792));
        EXPECT_EQ(empty->styleDef(), sheet.styleWithName(StyleNameDefault, QStringLiteral("Page")));
    }
}

TEST_F(PageLayoutTest, ALayoutIsRelativeToTheUsableAreaAndLeavesThePageAlone)
{
    // Usable 500 x 700, margins left 50, top 40.
    auto comic = comicOfFormat(Size(600, 780), 50, 40, 50, 40);
    ASSERT_EQ(comic->usableSize(), Size(500, 700));
    auto page = addPage(*comic);
    auto panel = addPanel(*comic, page, Rect(50, 40, 250, 350));
    // Less the margins, this corner is (250, 350), the middle of the usable area, which must come
    // out as (500, 500) in the layout.
    auto turned = addPanel(*comic, page, Rect(300, 390, 100, 70));
    turned->setAngle(30);

    const ValueMap layout = page->asLayout();
    const ValueList list = cells(layout);
    ASSERT_EQ(list.size(), 2);
    // Each axis is scaled on its own: widths by 1000 / 500 and heights by 1000 / 700, so a panel
    // of 250 x 350 becomes a square cell. The turned panel's cell is 200 x 100, its size before
    // turning; the angle is stored beside it, and a bounding box of the turned shape would be
    // larger.
    EXPECT_TRUE(near(cellFrame(list[0]), Rect(0, 0, 500, 500)));
    EXPECT_TRUE(near(cellFrame(list[1]), Rect(500, 500, 200, 100)));
    EXPECT_FLOAT_EQ(list[1].toMap().value(QStringLiteral("Angle")).toFloat(), 30) << "the angle is kept";
    EXPECT_EQ(list[0].toMap().value(QStringLiteral("Style")).toString(), StyleNameDefault);
    EXPECT_EQ(NSSizeFromString(layout.value(QStringLiteral("Normalized To")).toString()), Size(1000, 1000));
    EXPECT_EQ(NSSizeFromString(layout.value(QStringLiteral("Normalized From")).toString()), Size(500, 700));
    EXPECT_EQ(layout.value(QStringLiteral("Style")).toString(), page->styleDef()->name());

    // Checked after asLayout because a conversion that rescaled the panels in place could give a
    // correct layout and still spoil the page.
    EXPECT_EQ(panel->frame(), Rect(50, 40, 250, 350)) << "the page's panels are untouched";
    EXPECT_EQ(turned->angle(), 30.0f);
    EXPECT_EQ(page->panels().size(), 2u);
}

TEST_F(PageLayoutTest, ALayoutIsLaidOnTheUsableAreaOfAnotherFormat)
{
    auto source = comicOfFormat(Size(600, 780), 50, 40, 50, 40);
    auto sourcePage = addPage(*source);
    addPanel(*source, sourcePage, Rect(50, 40, 250, 350));
    addPanel(*source, sourcePage, Rect(310, 400, 240, 340));
    const ValueMap layout = sourcePage->asLayout();

    struct Case {
        const char* what;
        std::shared_ptr<Dodud> comic;
        Rect first, second;
    };
    // The second panel's cell starts at x = (310 - 50) * 2 = 520 and is 480 wide. With a usable
    // width of 1000 that lands at 50 + 520 = 570, and the gap of 10 between the panels grows to
    // 20. The last case keeps the usable size of 500 x 700 and only moves its corner, so the
    // panels shift by (-40, -20) and keep their sizes.
    const Case cases[] = {
        {"the same format", comicOfFormat(Size(600, 780), 50, 40, 50, 40), Rect(50, 40, 250, 350), Rect(310, 400, 240, 340)},
        {"twice the usable width", comicOfFormat(Size(1100, 780), 50, 40, 50, 40), Rect(50, 40, 500, 350),
         Rect(570, 400, 480, 340)},
        {"other margins", comicOfFormat(Size(600, 780), 10, 20, 90, 60), Rect(10, 20, 250, 350), Rect(270, 380, 240, 340)},
    };
    // One layout serves every case, so laying it on a page must depend only on the receiving
    // comic's format and stylesheet.
    for (const Case& c : cases) {
        auto page = addPage(*c.comic);
        page->addPanelsFromLayout(layout, *c.comic->stylesheet());
        const auto panels = page->panels();
        ASSERT_EQ(panels.size(), 2u) << c.what;
        EXPECT_TRUE(near(panels[0]->frame(), c.first, 1e-3)) << c.what;
        EXPECT_TRUE(near(panels[1]->frame(), c.second, 1e-3)) << c.what;
        for (const auto& panel : panels) {
            EXPECT_TRUE(c.comic->containsElement(*panel)) << c.what << ": added through the comic";
            EXPECT_EQ(panel->page(), page) << c.what;
            EXPECT_EQ(panel->styleDef(), c.comic->stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Panel")))
                << c.what << ": the style of that name in the receiving stylesheet";
        }
    }
}

TEST_F(PageLayoutTest, OnlyTheCellsOfALayoutAreRead)
{
    auto comic = comicOfFormat(Size(600, 780), 50, 40, 50, 40);
    auto page = addPage(*comic);

    ValueMap cell;
    cell.insert(QStringLiteral("Irregular"), Value(false));
    cell.insert(QStringLiteral("Frame"), Value(QStringLiteral("{{0, 0}, {500, 500}}")));
    ValueMap layout;
    layout.insert(QStringLiteral("Normalized To"), Value(QStringLiteral("{500, 700}")));
    // The same page is used again below, so the count of one panel there also relies on this call
    // adding nothing.
    page->addPanelsFromLayout(layout, *comic->stylesheet());
    EXPECT_TRUE(page->elements().empty()) << "no cells, no panels";

    layout.insert(QStringLiteral("Cells"), Value(ValueList{Value(cell)}));
    page->addPanelsFromLayout(layout, *comic->stylesheet());
    ASSERT_EQ(page->panels().size(), 1u);
    // Half of 1000 on each axis gives 250 x 350. Had the "Normalized To" of 500 x 700 been used,
    // the panel would be 500 x 500.
    EXPECT_TRUE(near(page->panels()[0]->frame(), Rect(50, 40, 250, 350), 1e-3))
        << "always taken as 1000 x 1000, whatever it says; no style means \"default\"";
}

TEST_F(PageLayoutTest, AUserShapedPanelKeepsItsOutlineThroughALayout)
{
    auto comic = comicOfFormat(Size(600, 780), 50, 40, 50, 40);
    auto page = addPage(*comic);
    auto panel = addPanel(*comic, page, Rect(50, 40, 250, 350));
    // The points reach from x 50 to 300 and from y 40 to 390, so the outline's bounds equal the
    // panel's old frame, while only the first point is a corner of that frame. A plain rectangle
    // could not pass for this shape.
    auto path = std::make_shared<Path>();
    for (const Point p : {Point(50, 40), Point(300, 60), Point(280, 390), Point(60, 380)})
        path->addNode(PathNode::nodeWithPoint(p));
    path->setClosed(true);
    panel->replacePath(path);

    const ValueMap layout = page->asLayout();
    ASSERT_EQ(cells(layout).size(), 1);
    EXPECT_TRUE(cells(layout)[0].toMap().value(QStringLiteral("Irregular")).toBool());

    auto wide = comicOfFormat(Size(1100, 780), 50, 40, 50, 40);
    auto target = addPage(*wide);
    target->addPanelsFromLayout(layout, *wide->stylesheet());
    ASSERT_EQ(target->panels().size(), 1u);
    const auto made = target->panels()[0];
    ASSERT_TRUE(made->hasUserShape());
    EXPECT_TRUE(near(made->frame(), Rect(50, 40, 500, 350), 1e-2)) << "the outline stretched with the usable width";
    ASSERT_EQ(made->path()->nodes().size(), 4u);
    // The nodes keep their order, so this is the one from (300, 60): x becomes (300 - 50) * 2 + 50
    // = 550, and y stays because the usable height is 700 in both formats.
    EXPECT_TRUE(near(made->path()->nodes()[1]->location(), Point(550, 60), 1e-2));
}

TEST_F(PageLayoutTest, APageOutsideAComicMakesAndTakesNoCells)
{
    auto comic = Dodud::newDodud();
    // Made directly and never added to a comic; the panel goes in through the page's own
    // addElement for the same reason.
    auto page = std::make_shared<Page>(Size(612, 792), nullptr);
    auto panel = std::make_shared<Panel>(Size(100, 100), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
    page->addElement(panel);
    EXPECT_TRUE(cells(page->asLayout()).isEmpty()) << "no usable area to be relative to";

    // The layout comes from a proper page and holds one cell, so an empty result below is due to
    // the receiving page alone.
    auto source = comicOfFormat(Size(600, 780), 50, 40, 50, 40);
    auto sourcePage = addPage(*source);
    addPanel(*source, sourcePage, Rect(50, 40, 250, 350));
    auto lone = std::make_shared<Page>(Size(612, 792), nullptr);
    lone->addPanelsFromLayout(sourcePage->asLayout(), *comic->stylesheet());
    EXPECT_TRUE(lone->elements().empty());
}
