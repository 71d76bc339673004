/*
 * Covers the page model itself: decoding and writing, copying, z-order moves with undo, reading
 * order, and geometry and hit tests. Most of the tests run a table of cases, and each failure
 * message carries the case's label. Pages that need margins, styles or undo are made by a comic
 * and added to it, while those for decoding and rect fitting stand alone.
 */
#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>

#include <tests/ZVDodudKit/Model/Dodud/DodudTestSupport.h>

#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

using namespace platform;

namespace {

class PageTest : public modeltest::ModelTest {
protected:
    // Wraps the body in a page element that declares the three namespace prefixes, so the cases
    // can give bare child elements.
    static QByteArray pageDocument(const QByteArray& body)
    {
        return document("<tf:Page zva:oid=\"1\" xmlns:tf=\"http://www.zorvane.com/xml/tf\" "
                        "xmlns:zv=\"http://www.zorvane.com/xml/zv\" xmlns:zva=\"http://www.zorvane.com/xml/zva\">"
                        + body + "</tf:Page>");
    }
};

// A text element, for the reading order.
class Text : public Element {
public:
    using Element::Element;
    // Registers under the name "TextElement", which differs from the C++ name, so that name is the
    // one to use when the class is taken out of the registry again.
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<Text, Element>("TextElement").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

}  // namespace

TEST_F(PageTest, DecodedSizesAndNumbering)
{
    // This frame has its centre at (35, 35), well away from the centre of a 400 × 600 page, so the
    // cases can tell which of the two was used.
    const QByteArray frame = "<tf:frame><zv:rect zva:x=\"10\" zva:y=\"10\" zva:w=\"50\" zva:h=\"50\"/></tf:frame>";
    const QByteArray size = "<tf:physicalSize><zv:size zva:w=\"400\" zva:h=\"600\"/></tf:physicalSize>";
    const QByteArray restart = "<tf:restartPageNumber><zv:number zva:number=\"1\" zva:type=\"c\"/></tf:restartPageNumber>";
    const QByteArray number = "<tf:newPageNumber><zv:number zva:number=\"7\" zva:type=\"i\"/></tf:newPageNumber>";
    const QByteArray noMaster = "<tf:useMasterPage><zv:number zva:number=\"0\" zva:type=\"c\"/></tf:useMasterPage>";
    struct Case {
        const char* what;
        QByteArray body;
        Size size;
        Point center;
        bool restarts;
        int newNumber;
        bool usesMaster;
    };
    // Without a physical size the frame sets the centre and the size stays zero. With one, the
    // page is centred at half its size, (200, 300), and the frame no longer counts. The number 7
    // is taken up only when the restart flag comes with it; otherwise the new number stays 1.
    const Case cases[] = {
        {"no physical size", frame, Size(0, 0), Point(35, 35), false, 1, true},
        {"a physical size centres the page", size + frame, Size(400, 600), Point(200, 300), false, 1, true},
        {"a new number without restart is not read", size + number + frame, Size(400, 600), Point(200, 300), false, 1, true},
        {"restart and number", size + restart + number + frame, Size(400, 600), Point(200, 300), true, 7, true},
        {"no master page", size + noMaster + frame, Size(400, 600), Point(200, 300), false, 1, false},
    };
    for (const Case& c : cases) {
        auto page = read(pageDocument(c.body)).objectAs<Page>();
        ASSERT_TRUE(page) << c.what;
        EXPECT_EQ(page->size(), c.size) << c.what;
        EXPECT_EQ(page->center(), c.center) << c.what;
        EXPECT_EQ(page->restartPageNumber(), c.restarts) << c.what;
        EXPECT_EQ(page->newPageNumber(), c.newNumber) << c.what;
        EXPECT_EQ(page->useMasterPage(), c.usesMaster) << c.what;
        EXPECT_EQ(page->currentPageNumber(), c.restarts ? c.newNumber : 1) << c.what << ": in no comic";
        // The page of zero size is left out of the round trip. For the others the bytes are
        // compared, which also catches values that the checks above do not look at.
        if (c.size != Size(0, 0)) {
            const QByteArray written = write(Value(page));
            EXPECT_EQ(write(read(written)), written) << c.what << ": read back, the same bytes";
        }
    }
}

TEST_F(PageTest, ADecodedPageDropsElementsThatAreNotItsOwnMainElements)
{
    dodudtest::BalloonClasses classes;
    auto page = std::make_shared<Page>(Size(100, 100), nullptr);
    auto balloon = std::make_shared<dodudtest::Balloon>(Size(10, 10), nullptr);
    auto stray = std::make_shared<dodudtest::Bubble>(Size(10, 10), nullptr);
    // Having a balloon makes the bubble part of another element, so it does not belong in the
    // page's list by itself. Adding it directly still works; it is decoding that drops it.
    stray->balloon = balloon;
    page->addElement(std::make_shared<Element>(Size(5, 5), nullptr));
    page->addElement(stray);
    tftest::LogCapture log;
    auto read = PageTest::read(write(Value(page))).objectAs<Page>();
    ASSERT_TRUE(read);
    // The plain element is the one that remains. The balloon was never put on the page.
    EXPECT_EQ(read->elements().size(), 1u);
    EXPECT_TRUE(log.contains(QStringLiteral("Element of type 'Bubble' on a page - fixing")));
}

TEST_F(PageTest, ACopyPointsItsPanelLinksAtItsOwnPanels)
{
    auto comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    auto panel = std::make_shared<Panel>(Size(100, 100), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
    comic->addElementToElement(panel, page);
    // The picture uses the same style object as the panel on purpose, so that the deep copy can be
    // checked for keeping the sharing.
    auto picture = std::make_shared<dodudtest::Picture>(Size(20, 20), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
    picture->setShouldClip(true);
    picture->setPanel(panel);
    comic->addElementToElement(picture, page);
    // A link to a panel outside the page has no counterpart in a copy, so the copy must clear it
    // and not point back at the original's panel.
    auto elsewhere = std::make_shared<Panel>(Size(10, 10), nullptr);   // on no page
    auto stray = std::make_shared<Element>(Size(5, 5), nullptr);
    stray->setPanel(elsewhere);
    comic->addElementToElement(stray, page);
    page->setUseMasterPage(false);
    page->setValueForKey(Value(0.5f), StyleFillOpacity);

    // The plain copy has new elements whose links lead to the new panel, but it goes on using the
    // original's style objects.
    auto copy = copyOf(*page);
    ASSERT_EQ(copy->elements().size(), 3u);
    EXPECT_NE(copy->elements()[0], panel);
    EXPECT_EQ(copy->elements()[1]->panel(), copy->elements()[0]);
    EXPECT_EQ(copy->elements()[1]->page(), copy);
    EXPECT_EQ(copy->elements()[2]->panel(), nullptr) << "a panel that is not on the page";
    EXPECT_FALSE(copy->useMasterPage());
    EXPECT_EQ(copy->elements()[1]->styleDef(), picture->styleDef()) << "a copy shares the styles";

    // The deep copy duplicates the styles as well, so a change to a style of the original does not
    // reach it. Each style is equal in content but a different object.
    auto deep = page->deepCopy();
    ASSERT_EQ(deep->elements().size(), 3u);
    EXPECT_EQ(deep->dodud(), nullptr) << "in no comic";
    EXPECT_FALSE(deep->useMasterPage());
    EXPECT_EQ(deep->elements()[1]->panel(), deep->elements()[0]);
    EXPECT_NE(deep->styleDef(), page->styleDef());
    EXPECT_TRUE(deep->styleDef()->isEqualToStyleDef(*page->styleDef()));
    EXPECT_NE(deep->elements()[0]->styleDef(), panel->styleDef());
    // Two elements with one style must get one duplicate between them, not one each.
    EXPECT_EQ(deep->elements()[0]->styleDef(), deep->elements()[1]->styleDef()) << "shared inside, shared in the copy";
    EXPECT_EQ(deep->valueForKey(StyleFillOpacity), Value(0.5f));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(deep->elements()[i], page->elements()[i]);
}

TEST_F(PageTest, ZOrderMovesKeepClippedElementsAbovePanelsAndUndo)
{
    struct Case {
        const char* what;
        std::uint64_t to;
        bool keepsPanel;
        std::vector<int> order;   // of the elements 0..3 after the move
    };
    // The page holds: 0 a shape, 1 the panel, 2 the picture clipped by it, 3 a shape.
    const Case cases[] = {
        {"to the panel's index", 1, false, {0, 2, 1, 3}},
        {"below the panel", 0, false, {2, 0, 1, 3}},
        {"above the panel", 3, true, {0, 1, 3, 2}},
        {"beyond the list", 9, true, {0, 1, 3, 2}},
    };
    for (const Case& c : cases) {
        auto comic = Dodud::newDodud();
        auto page = comic->newPage();
        comic->addPage(page);
        auto undo = std::make_shared<ZVCoalescingUndoManager>();
        // With grouping by event off, the explicit begin and end around the move make it one undo
        // step.
        undo->setGroupsByEvent(false);
        comic->setUndoManager(undo);
        std::vector<std::shared_ptr<Element>> e{std::make_shared<Element>(Size(5, 5), nullptr),
                                                std::make_shared<Panel>(Size(50, 50), nullptr),
                                                std::make_shared<dodudtest::Picture>(Size(5, 5), nullptr),
                                                std::make_shared<Element>(Size(5, 5), nullptr)};
        for (const auto& element : e)
            comic->addElementToElement(element, page);
        e[2]->setShouldClip(true);
        e[2]->setPanel(std::static_pointer_cast<Panel>(e[1]));
        // Tracking starts once the page is complete, so the starting order and the panel link are
        // the state that undo must return to.
        comic->beginUndoTracking();

        undo->beginUndoGrouping();
        page->moveElement(e[2], c.to);
        undo->endUndoGrouping();
        Element::ElementList expected;
        for (int i : c.order)
            expected.push_back(e[std::size_t(i)]);
        EXPECT_EQ(page->elements(), expected) << c.what;
        EXPECT_EQ(e[2]->panel() != nullptr, c.keepsPanel) << c.what;

        undo->undo();
        // A single undo has to bring back both the order and the panel link, as the move may have
        // changed both.
        EXPECT_EQ(page->elements(), (Element::ElementList{e[0], e[1], e[2], e[3]})) << c.what << ", undone";
        EXPECT_EQ(e[2]->panel(), e[1]) << c.what << ", undone";
        undo->redo();
        EXPECT_EQ(page->elements(), expected) << c.what << ", redone";
        comic->endUndoTracking();
    }
}

TEST_F(PageTest, TextElementsInReadingOrder)
{
    dodudtest::BalloonClasses classes;
    // The registry is shared by the whole process, so the class is taken out again at the end of
    // the test. The checks in between do not return early, so that line is reached even when one
    // fails.
    platform::registerClass<Text>();
    auto comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    auto first = std::make_shared<Text>(Size(10, 10), nullptr);
    comic->addElementToElement(first, page);
    // The balloon stands between the two texts, and its three bubbles are read at its place in the
    // page's order.
    const auto balloon = dodudtest::addBalloon(*comic, page, 3, 1);
    comic->addElementToElement(std::make_shared<Element>(Size(10, 10), nullptr), page);   // no text
    auto last = std::make_shared<Text>(Size(10, 10), nullptr);
    comic->addElementToElement(last, page);
    const auto& b = balloon.bubbles;

    struct Case {
        const char* what;
        std::shared_ptr<Element> from;
        bool after;
        Element::ElementList expected;
    };
    // The starting element is not part of the result. Going back gives the nearest text first, so
    // the lists run in reverse. A null start means the whole page, from its beginning or its end.
    // Starting after the balloon skips its bubbles too, since they count as part of it.
    const Case cases[] = {
        {"all", nullptr, true, {first, b[0], b[1], b[2], last}},
        {"after the second bubble", b[1], true, {b[2], last}},
        {"after the first text", first, true, {b[0], b[1], b[2], last}},
        {"after the balloon", balloon.balloon, true, {last}},
        {"before the second bubble", b[1], false, {b[0], first}},
        {"before the last text", last, false, {b[2], b[1], b[0], first}},
        {"before, from the end", nullptr, false, {last, b[2], b[1], b[0], first}},
    };
    for (const Case& c : cases) {
        const auto found = c.after ? page->textElementsAfterElement(c.from) : page->textElementsBeforeElement(c.from);
        EXPECT_EQ(found, c.expected) << c.what;
    }
    // The two texts and three bubbles make five; the plain element and the balloon itself do not
    // count.
    EXPECT_EQ(page->textElements().size(), 5u);
    EXPECT_EQ(page->bubbleAtPoint(b[0]->center()), b[0]);
    ClassRegistry::shared().unregisterClass(QStringLiteral("TextElement"));
}

TEST_F(PageTest, RectsAreKeptOnThePage)
{
    const auto page = std::make_shared<Page>(Size(600, 800), nullptr);
    struct Case {
        const char* what;
        Rect rect;
        Rect expected;
    };
    // Each axis is handled alone, and a rect moves only when its centre is off the page. For x 580
    // and width 100 the centre is 630, beyond 600, so the rect is pushed back to 500 and ends at
    // the edge. At x 540 the centre is 590, still on the page, so it may stick out by 40.
    const Case cases[] = {
        {"inside", Rect(10, 10, 100, 50), Rect(10, 10, 100, 50)},
        {"centre right of the page", Rect(580, 100, 100, 50), Rect(500, 100, 100, 50)},
        {"centre left of the page", Rect(-90, 100, 60, 50), Rect(0, 100, 60, 50)},
        {"centre below the page", Rect(100, 790, 100, 40), Rect(100, 760, 100, 40)},
        {"centre above and right", Rect(590, -50, 40, 60), Rect(560, 0, 40, 60)},
        {"sticking out, centre inside", Rect(540, 10, 100, 50), Rect(540, 10, 100, 50)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(modeltest::near(page->ensureRectFitsOnPage(c.rect), c.expected)) << c.what;
}

TEST_F(PageTest, MarginsAndHitTests)
{
    auto comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    comic->setLeftMargin(36);
    // The margins belong to the comic, so changing the left one there shows up on the page at
    // once. The page is 612 × 792, and each pair of margins is taken off its side.
    EXPECT_EQ(page->marginRect(), Rect(36, comic->topMargin(), 612 - 36 - comic->rightMargin(),
                                       792 - comic->topMargin() - comic->bottomMargin()));
    auto back = std::make_shared<Panel>(Size(200, 200), nullptr);
    back->setCenter(Point(150, 150));
    auto front = std::make_shared<Panel>(Size(100, 100), nullptr);
    front->setCenter(Point(150, 150));
    auto element = std::make_shared<Element>(Size(20, 20), nullptr);
    element->setCenter(Point(80, 80));
    // The order of adding gives the z-order: the large panel at index 0, the small one at 1, the
    // element at 2.
    for (const auto& e : Element::ElementList{back, front, element})
        comic->addElementToElement(e, page);
    // Both panels contain this point and the frontmost wins. The small one spans 100 to 200, so
    // (60, 60) falls through to the large one, which starts at 50.
    EXPECT_EQ(page->panelAtPoint(Point(150, 150)), front);
    EXPECT_EQ(page->panelAtPoint(Point(60, 60)), back);
    EXPECT_EQ(page->elementAtPoint(Point(80, 80)), element);
    EXPECT_EQ(page->elementAtPoint(Point(500, 500)), nullptr);
    EXPECT_EQ(page->bubbleAtPoint(Point(150, 150)), nullptr);
    // The index counts from zero, so three elements give 2.
    EXPECT_EQ(page->frontmostZOrderIndex(), 2u);
    EXPECT_EQ(page->styledExtent(), page->frame());
}
