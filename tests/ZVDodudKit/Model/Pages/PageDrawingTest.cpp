/*
 * Paints pages into bitmap canvases and reads back pixels and draw counts, to pin down what a page
 * adds around its elements. The first test covers the border a page draws for a panel that clips
 * others, the second the master page and white fill that the background step lays down. The stub
 * classes paint nothing themselves, so what is measured comes from the page.
 */
#include <tests/ZVDodudKit/Model/Drawing/DrawingTestSupport.h>

#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>

using namespace platform;
using drawingtest::Canvas;

namespace {

// A panel that draws nothing of its own: the border seen is the one the page draws.
class BorderOnlyPanel : public Panel {
public:
    using Panel::Panel;
    void drawWithContext(const DodudDrawingContext&) override {}
};

// An element that counts how often it is drawn.
class CountingElement : public Element {
public:
    using Element::Element;
    void drawWithContext(const DodudDrawingContext&) override { ++draws; }
    int draws = 0;
};

class PageDrawingTest : public modeltest::ModelTest {};

}  // namespace

TEST_F(PageDrawingTest, APanelBorderIsDrawnOnceRightAfterItsFrontmostClippedElement)
{
    // A half-transparent red border 10 wide on a panel at (50, 50) of 100 × 100 that clips
    // three blue squares; the frontmost lies in the lower half.
    auto page = std::make_shared<Page>(Size(200, 200), nullptr);
    // The stroke is centred on the panel's edge, so the left border covers x from 45 to 55: half
    // outside the panel, where no clipped square reaches, and half over the squares.
    auto panel = std::make_shared<BorderOnlyPanel>(
        Size(100, 100), drawingtest::plainStyle(Color::clearColor(), Color::colorWithCalibratedRed(1, 0, 0, 0.5), 10));
    panel->setCenter(Point(100, 100));
    page->addElement(panel);
    for (const Point p : {Point(75, 75), Point(125, 75), Point(75, 125)}) {
        auto square = std::make_shared<Element>(Size(50, 50), drawingtest::plainStyle(Color::blueColor(), Color::blueColor(), 0));
        square->setValueForKey(Value(false), StyleStrokeEnabled);
        square->setCenter(p);
        square->setShouldClip(true);
        square->setPanel(panel);
        page->addElement(square);
    }
    page->changePage(page);

    struct Case {
        const char* what;
        Rect rect;
        int outerAlpha;   // outside the panel, on the left edge's stroke
        bool redOverBlue; // inside, where the border lies over a square
    };
    // The frontmost square spans y from 100 to 150, so a rect that ends at y 99 leaves it out. The
    // border goes with that square, so it is missing too, even along the upper squares that are
    // drawn.
    const Case cases[] = {
        {"everything drawn", Rect(0, 0, 200, 200), 128, true},
        {"the frontmost clipped square outside the rect", Rect(0, 0, 200, 99), 0, false},
    };
    for (const Case& c : cases) {
        Canvas canvas(200, 200);
        page->drawElementsInRect(c.rect, canvas.context());
        // One pass of the half-transparent stroke gives an alpha near 128. A second pass would
        // raise it to about 191, so this value also catches a border drawn once per clipped
        // square.
        EXPECT_NEAR(canvas.alpha(47, 75), c.outerAlpha, 2) << c.what << ": drawn once, or not at all";
        const tftest::Pixel inside = canvas.pixel(52, 75);
        EXPECT_EQ(inside.r > 100, c.redOverBlue) << c.what;
        EXPECT_GT(inside.b, 100) << c.what << ": the square lies under it";
    }
}

TEST_F(PageDrawingTest, TheMasterPageIsDrawnUnderPagesThatUseIt)
{
    auto comic = Dodud::newDodud();
    comic->setMasterPage(comic->newPage());
    auto counted = std::make_shared<CountingElement>(Size(50, 50), nullptr);
    comic->addElementToElement(counted, comic->masterPage());
    auto page = comic->newPage();
    comic->addPage(page);
    struct Case {
        const char* what;
        std::shared_ptr<Page> page;
        bool useMasterPage;
        bool contextDraws;
        int draws;
    };
    // The page's own flag and the context's flag must both be set for the master page to be drawn.
    // The master page has the flag set too in the last row, yet it must not draw itself as its own
    // background.
    const Case cases[] = {
        {"a page that uses it", page, true, true, 1},
        {"a page that does not", page, false, true, 0},
        {"a context that declines", page, true, false, 0},
        {"the master page itself", comic->masterPage(), true, true, 0},
    };
    for (const Case& c : cases) {
        // The cases share one counter and one page, so each round resets the count and sets the
        // flag afresh.
        counted->draws = 0;
        c.page->setUseMasterPage(c.useMasterPage);
        Canvas canvas(612, 792);
        canvas.context().drawsMasterPage = c.contextDraws;
        c.page->drawBackgroundInRect(c.page->frame(), canvas.context());
        EXPECT_EQ(counted->draws, c.draws) << c.what;
        EXPECT_EQ(canvas.pixel(300, 700).a, 255) << c.what << ": the page's white fill";
    }
}
