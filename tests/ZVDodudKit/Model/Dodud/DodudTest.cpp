/*
 * Tests how a Dodud keeps its pages, its flat index of elements, its format and its stylesheet in
 * step. Elements join through a page or another owner, which must bring their whole tree into the
 * index and link it to the comic; removal has to undo both. Further tests cover page numbers,
 * margin changes that replace the format object, styles arriving with elements, localisation, and
 * a ProxyDodud that shares parts of its source. Where the cases of a table change pages,
 * selections or styles, each case builds its own comic so that none sees the changes of another.
 */
#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>

#include <tests/ZVDodudKit/Model/Dodud/DodudTestSupport.h>

#include <ZVDodudKit/Model/Dodud/DodudNotifications.h>
#include <ZVDodudKit/Model/Dodud/ProxyDodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

using namespace platform;
using dodudtest::Picture;

namespace {

class DodudTest : public modeltest::ModelTest {
protected:
    // A comic of `count` pages of its format.
    static std::shared_ptr<Dodud> comicWithPages(int count)
    {
        // newDodud() starts without pages and newPage() makes one without adding it, so the comic
        // ends up with exactly the pages added here.
        auto comic = Dodud::newDodud();
        for (int i = 0; i < count; ++i)
            comic->addPage(comic->newPage());
        return comic;
    }

    // No style is given, so the tests of the index do not depend on the stylesheet.
    static std::shared_ptr<Element> element(Size size = Size(20, 10)) { return std::make_shared<Element>(size, nullptr); }
};

}  // namespace

TEST_F(DodudTest, ANewComicStartsFromTheLetterFormatWithSevenStyleTypes)
{
    auto comic = Dodud::newDodud();
    EXPECT_EQ(comic->filterDPI(), 150.0f);
    EXPECT_TRUE(comic->importImages());
    EXPECT_EQ(comic->modelVersion(), 300u);
    EXPECT_TRUE(comic->pages().empty());
    EXPECT_EQ(comic->masterPage(), nullptr);
    EXPECT_EQ(comic->pageFormat()->name(), QStringLiteral("US Letter"));
    // Pointers are compared: the comic must hold a format object of its own, not the one found by
    // name.
    EXPECT_NE(comic->pageFormat(), PageFormat::pageFormatWithName(QStringLiteral("US Letter"))) << "a copy";
    EXPECT_EQ(comic->pageRect(), Rect(0, 0, 612, 792));
    EXPECT_EQ(comic->stylesheet()->dodud(), comic);
    EXPECT_EQ(comic->imageManager()->dodud(), comic);
    // Lists are compared, so the order of the types counts as well. "Stamp" is not among them; a
    // comic gets that style when it is read back.
    EXPECT_EQ(comic->stylesheet()->styles().keys(),
              (QStringList{"Balloon", "Caption", "Image", "Lettering", "Page", "Panel", "Shape"}));

    PageFormat square;
    square.setSize(Size(500, 500));
    // Unlike newDodud(), this way of making a comic provides a master page and one template page,
    // both in the size of the given format.
    auto formatted = Dodud::newDodudWithPageFormat(square);
    ASSERT_TRUE(formatted->masterPage());
    EXPECT_EQ(formatted->masterPage()->size(), Size(500, 500));
    EXPECT_EQ(formatted->masterPage()->dodud(), formatted);
    ASSERT_EQ(formatted->templatePages().size(), 1u);
    EXPECT_EQ(formatted->templatePages()[0]->size(), Size(500, 500));
    EXPECT_EQ(formatted->templatePages()[0]->styleDef(), nullptr);
    // Both margins come off each side length: 500 - 18 - 18 = 464.
    EXPECT_EQ(formatted->usableSize(), Size(464, 464)) << "less margins of 18";
    EXPECT_EQ(formatted->marginOffset(), Point(18, 18));
}

TEST_F(DodudTest, PagesAreNumberedFromTheNearestRestart)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> restarts;   // page index, new number
        std::vector<int> numbers;
    };
    // In the third case index 0 has no restart at or before it and gets 1, index 1 restarts at 10,
    // index 2 follows with 11, index 3 restarts at 1 and index 4 follows with 2. The last case
    // shows that 0 is a number like any other, so it cannot stand for "no restart".
    const Case cases[] = {
        {"no restart", {}, {1, 2, 3, 4, 5}},
        {"the second page restarts at 10", {{1, 10}}, {1, 10, 11, 12, 13}},
        {"two restarts", {{1, 10}, {3, 1}}, {1, 10, 11, 1, 2}},
        {"the first page restarts at 0", {{0, 0}}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        auto comic = comicWithPages(5);
        for (const auto& [page, number] : c.restarts) {
            // The flag and the number are separate values; the flag is what makes the number
            // count.
            comic->pages()[std::size_t(page)]->setRestartPageNumber(true);
            comic->pages()[std::size_t(page)]->setNewPageNumber(number);
        }
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(comic->pageNumberForPage(*comic->pages()[i]), c.numbers[i]) << c.what << ", page " << i;
            EXPECT_EQ(comic->pages()[i]->currentPageNumber(), c.numbers[i]) << c.what << ", page " << i;
        }
        EXPECT_EQ(comic->pageNumberForPage(*comic->newPage()), 1) << "a page outside the comic";
    }
}

TEST_F(DodudTest, PageNumberingChangesReachThePagesUpToTheNextRestart)
{
    struct CountingPage : Page {
        using Page::Page;
        // Counts without calling the base class, so the test sees just how often the comic tells
        // the page.
        void pageNumberChanged() override { ++changes; }
        int changes = 0;
    };
    auto comic = Dodud::newDodud();
    std::vector<std::shared_ptr<CountingPage>> pages;
    for (int i = 0; i < 5; ++i) {
        pages.push_back(std::make_shared<CountingPage>(Size(612, 792), nullptr));
        comic->addPage(pages.back());
    }
    // The zeros expected below also show that neither adding pages nor setting this flag tells
    // those pages anything by itself.
    pages[3]->setRestartPageNumber(true);
    comic->pageNumberingChangedFromPage(*pages[1]);
    const std::vector<int> told = {pages[0]->changes, pages[1]->changes, pages[2]->changes, pages[3]->changes, pages[4]->changes};
    // The page passed in is told too. The run stops before index 3, whose number comes from its
    // own restart and does not depend on the pages before it.
    EXPECT_EQ(told, (std::vector<int>{0, 1, 1, 0, 0}));
}

TEST_F(DodudTest, FilterSizesArePointsAtTheFilterResolutionRoundedHalfAway)
{
    struct Case {
        float dpi;
        Size points;
        Size pixels;
    };
    // A size is multiplied by dpi / 72 and then rounded: 72.5 * 150 / 72 = 151.04 gives 151, and
    // 10 * 150 / 72 = 20.83 gives 21. In the last case 300.9 is cut to 300, so 72 points give 300
    // pixels; with the fraction kept they would give 301.
    const Case cases[] = {
        {150, Size(72.5, 10), Size(151, 21)},
        {150, Size(0.24, -0.24), Size(1, -1)},   // 0.5 and -0.5: away from zero
        {72, Size(100.4, 0), Size(100, 0)},
        {300.9f, Size(72, 36), Size(300, 150)},   // the resolution is kept as a whole number
    };
    auto comic = Dodud::newDodud();
    for (const Case& c : cases) {
        comic->setFilterDPI(c.dpi);
        EXPECT_EQ(comic->convertSizeUsingFilterDPI(c.points), c.pixels) << c.dpi << " dpi";
    }
}

TEST_F(DodudTest, AMarginChangeInstallsAChangedCopyAndResizesThePages)
{
    auto comic = comicWithPages(2);
    comic->setMasterPage(comic->newPage());
    comic->addDefaultTemplatePage();
    // Pages that have drifted from the format are brought back to it; templates are not.
    comic->pages()[1]->setSize(Size(300, 300));
    comic->masterPage()->setCenter(Point(5, 5));
    comic->templatePages()[0]->setSize(Size(100, 100));
    // Kept so that the old format can be looked at after the change, both for being another object
    // and for its unchanged margin.
    const std::shared_ptr<PageFormat> before = comic->pageFormat();
    const float oldLeft = comic->leftMargin();
    // Recorder and observer are attached after the preparing changes, so they see just what
    // setLeftMargin() sends.
    modeltest::NotificationRecorder recorder({DodudChangedNotification});
    auto observer = std::make_shared<modeltest::ChangeRecorder>();
    comic->addObserver(observer.get(), u"leftMargin", KeyValueObservingOptionOld | KeyValueObservingOptionNew, nullptr);

    comic->setLeftMargin(54);

    EXPECT_NE(comic->pageFormat(), before);
    EXPECT_EQ(before->floatForKey(ZVDodudModel::PageFormatLeftMarginKey), oldLeft) << "the old format is unchanged";
    EXPECT_EQ(comic->leftMargin(), 54.0f);
    EXPECT_EQ(comic->marginOffset(), Point(54, comic->topMargin()));
    EXPECT_EQ(comic->usableSize().width, 612 - 54 - comic->rightMargin());
    for (const auto& page : {comic->pages()[0], comic->pages()[1], comic->masterPage()}) {
        EXPECT_EQ(page->size(), Size(612, 792));
        EXPECT_EQ(page->center(), Point(306, 396));
    }
    EXPECT_EQ(comic->templatePages()[0]->size(), Size(100, 100));
    // One notification for the whole change, although three pages are brought back to size along
    // the way.
    EXPECT_EQ(recorder.notifications.size(), 1);
    ASSERT_EQ(observer->changes.size(), 1u);
    EXPECT_EQ(observer->changes[0].change.oldValue, Value(oldLeft));
    EXPECT_EQ(observer->changes[0].change.newValue, Value(54.0f));
    // The observer was registered by raw pointer and is taken off before its owner goes out of
    // scope.
    comic->removeObserver(observer.get(), u"leftMargin");
}

TEST_F(DodudTest, ElementsAddedUnderAnOwnerEnterTheIndexWithTheirTrees)
{
    auto comic = comicWithPages(1);
    const auto page = comic->pages()[0];
    auto outer = element(Size(100, 100));
    auto inner = element();
    auto innermost = element();
    // The tree is complete before it is attached, so one add has to find all three levels.
    inner->addElement(innermost);
    outer->addElement(inner);
    auto first = element();
    comic->addElementToElement(first, page);

    // Position 0 applies to the page's list alone. There outer comes before first, while in the
    // comic's index the new tree goes to the end, so the two orders must not be taken for each
    // other.
    comic->addElement(outer, page, 0);
    EXPECT_EQ(page->elements(), (Element::ElementList{outer, first}));
    EXPECT_EQ(comic->elements(), (Element::ElementList{first, outer, inner, innermost})) << "appended, depth first";
    for (const auto& e : {outer, inner, innermost}) {
        EXPECT_EQ(e->page(), page);
        EXPECT_EQ(e->dodud(), comic);
        EXPECT_TRUE(comic->containsElement(*e));
    }

    // One removal takes the whole tree out of the index and clears the link to the comic down to
    // the innermost element.
    comic->removeElement(outer, page);
    EXPECT_EQ(page->elements(), (Element::ElementList{first}));
    EXPECT_EQ(comic->elements(), (Element::ElementList{first}));
    EXPECT_EQ(outer->dodud(), nullptr);
    EXPECT_EQ(innermost->dodud(), nullptr);

    tftest::LogCapture log;
    // By now outer is no longer in the index, so the call has to log that and leave the one
    // remaining element alone.
    comic->deleteElement(outer);
    EXPECT_TRUE(log.contains(QStringLiteral("which has no index")));
    EXPECT_EQ(comic->countOfElements(), 1u);
}

TEST_F(DodudTest, PagesBringTheirElementsIntoTheIndexAndTakeThemOut)
{
    auto comic = comicWithPages(1);
    auto page = std::make_shared<Page>(Size(10, 10), nullptr);
    auto a = element();
    auto b = element();
    a->addElement(b);
    // The element goes onto a page that belongs to no comic yet, so its tree can enter the index
    // only when the page itself is added.
    page->addElement(a);
    page->setCenter(Point(5, 5));

    comic->addPage(page, 0);
    EXPECT_EQ(comic->pages()[0], page);
    EXPECT_EQ(comic->elements(), (Element::ElementList{a, b}));
    EXPECT_EQ(page->dodud(), comic);
    EXPECT_EQ(b->dodud(), comic);

    comic->movePageFrom(0, 1);
    EXPECT_EQ(comic->pages()[1], page);
    // The target is an index into the existing pages. With two pages, 1 is the last valid one and
    // 2 throws instead of meaning the end.
    EXPECT_THROW(comic->movePageFrom(0, 2), std::out_of_range);

    // Deleting the page must also take out what stands on it: the count drops from two to none and
    // the links to the comic are cleared.
    comic->deletePage(page);
    EXPECT_EQ(comic->pages().size(), 1u);
    EXPECT_EQ(comic->countOfElements(), 0u);
    EXPECT_EQ(page->dodud(), nullptr);
    EXPECT_EQ(a->dodud(), nullptr);
}

TEST_F(DodudTest, RemovingASelectionTakesWholeBalloonsAndThePicturesOfPanels)
{
    dodudtest::BalloonClasses classes;
    struct Case {
        const char* what;
        // Which of the parts below is selected.
        bool onlyTail, oneOfTwoTails, primaryBubble, secondBubble, panel;
        bool balloonGone, panelGone, clippedGone, referringKeepsLink;
    };
    // In each row the first five flags say what is selected and the last four what must follow. A
    // balloon goes as a whole when its only tail or its primary bubble is selected, while one of
    // two tails or a second bubble goes alone. A panel takes the picture clipped by it along,
    // whereas an element that is merely linked to it stays and loses the link.
    const Case cases[] = {
        {"a balloon's only tail", true, false, false, false, false, true, false, false, true},
        {"one of two tails", false, true, false, false, false, false, false, false, true},
        {"the primary bubble", false, false, true, false, false, true, false, false, true},
        {"a second bubble", false, false, false, true, false, false, false, false, true},
        {"a panel", false, false, false, false, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        auto comic = comicWithPages(1);
        const auto page = comic->pages()[0];
        auto panel = std::make_shared<Panel>(Size(200, 200), nullptr);
        comic->addElementToElement(panel, page);
        auto clipped = std::make_shared<Picture>(Size(50, 50), nullptr);
        clipped->setShouldClip(true);
        clipped->setPanel(panel);
        comic->addElementToElement(clipped, page);
        auto referring = element();   // linked to the panel, not clipped
        referring->setPanel(panel);
        comic->addElementToElement(referring, page);
        // The two balloons differ in what they can spare: single has two bubbles and one tail,
        // pair has one bubble and two tails.
        const auto single = dodudtest::addBalloon(*comic, page, 2, 1);
        const auto pair = dodudtest::addBalloon(*comic, page, 1, 2);

        Element::ElementList selection;
        if (c.onlyTail)
            selection.push_back(single.tails[0]);
        if (c.oneOfTwoTails)
            selection.push_back(pair.tails[1]);
        if (c.primaryBubble)
            selection.push_back(single.bubbles[0]);
        if (c.secondBubble)
            selection.push_back(single.bubbles[1]);
        if (c.panel)
            selection.push_back(panel);
        comic->removeElementsFromOwners(selection);

        // Looks at the page's own list, so parts of a balloon, which are children of the balloon,
        // are not found by it.
        const auto onPage = [&](const std::shared_ptr<Element>& e) {
            return std::find(page->elements().begin(), page->elements().end(), e) != page->elements().end();
        };
        // One balloon gone is enough for true, so the rows that expect false require both balloons
        // to be still on the page.
        const bool balloonGone = !onPage(single.balloon) || !onPage(pair.balloon);
        EXPECT_EQ(balloonGone, c.balloonGone) << c.what;
        EXPECT_EQ(!onPage(panel), c.panelGone) << c.what;
        EXPECT_EQ(!onPage(clipped), c.clippedGone) << c.what;
        EXPECT_EQ(referring->panel() == panel, c.referringKeepsLink) << c.what;
        EXPECT_TRUE(onPage(referring)) << c.what;
        if (c.oneOfTwoTails) {
            EXPECT_EQ(pair.balloon->elements().size(), 2u) << "the tail alone goes";
            EXPECT_FALSE(comic->containsElement(*pair.tails[1]));
        }
        if (c.secondBubble)
            EXPECT_EQ(single.balloon->elements().size(), 2u) << c.what;
        // The removed balloon may still hold its parts as children, but they have to be out of the
        // comic's index along with it.
        if (c.balloonGone)
            for (const auto& part : single.balloon->elements())
                EXPECT_FALSE(comic->containsElement(*part)) << c.what;
    }
}

TEST_F(DodudTest, IncomingStylesAreMergedByName)
{
    struct Case {
        const char* what;
        const char* name;
        bool equalToOurs;
        // A style of ours already named "New Style": none, equal or different.
        enum { None, Equal, Different } newStyle;
        const char* resultName;
        bool added;
    };
    // The name is looked up first. An equal style under it is used as it is; a different one comes
    // in as "New Style", shares an equal style already there, or moves on to "New Style 2". In the
    // third case our default, the incoming opacity 0.5 and the taken 0.25 all differ, so a second
    // name is needed. An unknown name is added unchanged.
    const Case cases[] = {
        {"an equal default", "default", true, Case::None, "default", false},
        {"a different default", "default", false, Case::None, "New Style", true},
        {"a different default, the new name taken", "default", false, Case::Different, "New Style 2", true},
        {"a different default, an equal style under the new name", "default", false, Case::Equal, "New Style", false},
        {"an unknown name", "Ink", false, Case::None, "Ink", true},
    };
    for (const Case& c : cases) {
        auto comic = Dodud::newDodud();
        Stylesheet& stylesheet = *comic->stylesheet();
        const QString type = QStringLiteral("Panel");
        const std::shared_ptr<StyleDef> ours = stylesheet.styleWithName(StyleNameDefault, type);
        // A copy of our own style starts out equal to it in value, so the cases differ by what is
        // changed on it afterwards.
        auto incoming = platform::copyOf(*ours);
        incoming->setName(QString::fromLatin1(c.name));
        if (!c.equalToOurs)
            incoming->setValueForKey(Value(0.5f), StyleFillOpacity);
        if (c.newStyle != Case::None) {
            // Copied after incoming got its opacity, so apart from the name the two are equal
            // until the 0.25 below sets them apart.
            auto taken = platform::copyOf(*incoming);
            taken->setName(QStringLiteral("New Style"));
            if (c.newStyle == Case::Different)
                taken->setValueForKey(Value(0.25f), StyleFillOpacity);
            stylesheet.addStyle(taken, type);
        }
        // Counted after the prepared style is in, so that a difference later comes from the merge
        // alone.
        const std::size_t before = stylesheet.stylesForType(type)->size();
        auto panel = std::make_shared<Panel>(Size(10, 10), incoming);

        comic->updateStylesForElements({panel});

        EXPECT_EQ(panel->styleDef()->name(), QString::fromLatin1(c.resultName)) << c.what;
        EXPECT_EQ(stylesheet.stylesForType(type)->size(), before + (c.added ? 1 : 0)) << c.what;
        EXPECT_EQ(stylesheet.styleWithName(panel->styleDef()->name(), type), panel->styleDef())
            << c.what << ": the element uses the stylesheet's style";
    }
}

TEST_F(DodudTest, StylesAndOverridesAcrossTheComic)
{
    auto comic = comicWithPages(1);
    const auto page = comic->pages()[0];
    auto panel = std::make_shared<Panel>(Size(10, 10), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
    comic->addElementToElement(panel, page);
    EXPECT_FALSE(comic->hasStyleOverrides());
    panel->setValueForKey(Value(0.5f), StyleFillOpacity);
    EXPECT_TRUE(comic->hasStyleOverrides());
    // The override must move into the element's style and not be dropped: none is reported any
    // more, and the style itself now answers 0.5.
    comic->updateAllStyles();
    EXPECT_FALSE(comic->hasStyleOverrides());
    EXPECT_EQ(panel->styleDef()->valueForKey(StyleFillOpacity), Value(0.5f));
}

TEST_F(DodudTest, TextsAreLocalisedOverTheIndexAndTheTemplatePages)
{
    struct Text : Element {
        using Element::Element;
        // Does not pass the call on to its children, so the two visits of the nested element come
        // from the comic's own walk.
        void localizeText(const QHash<QString, QString>& table) override
        {
            ++visits;
            // A text without an entry in the table stays as it is. That also makes the second
            // visit harmless: "Title" has become "Titre", which is not a key.
            text = table.value(text, text);
        }
        QString text = QStringLiteral("Title");
        int visits = 0;
    };
    auto comic = comicWithPages(1);
    auto onPage = std::make_shared<Text>(Size(10, 10), nullptr);
    auto below = std::make_shared<Text>(Size(5, 5), nullptr);
    onPage->addElement(below);
    comic->addElementToElement(onPage, comic->pages()[0]);
    comic->addDefaultTemplatePage();
    auto onTemplate = std::make_shared<Text>(Size(10, 10), nullptr);
    // Added straight to the template page and not through the comic, so this element is reached by
    // way of the template pages and not by the index.
    comic->templatePages()[0]->addElement(onTemplate);

    // A real Lettering beside the test's own class, to see that its string is replaced as well.
    auto lettering = std::make_shared<Lettering>(Size(100, 40), nullptr, QStringLiteral("BOOM"));
    comic->addElementToElement(lettering, comic->pages()[0]);

    comic->applyLocalizations({{QStringLiteral("Title"), QStringLiteral("Titre")}, {QStringLiteral("BOOM"), QStringLiteral("BAM")}});
    EXPECT_EQ(lettering->string(), QStringLiteral("BAM"));
    EXPECT_EQ(onPage->text, QStringLiteral("Titre"));
    EXPECT_EQ(below->text, QStringLiteral("Titre"));
    EXPECT_EQ(onTemplate->text, QStringLiteral("Titre"));
    EXPECT_EQ(below->visits, 2) << "an element below the top level is worked twice";
}

TEST_F(DodudTest, AProxyBorrowsTheStylesheetAndPictureStoreOfItsSource)
{
    auto source = comicWithPages(1);
    auto proxy = ProxyDodud::proxyWithPageSize(Size(80, 100), source);
    EXPECT_EQ(proxy->stylesheet(), source->stylesheet());
    // The stylesheet is shared as the same object and has one link to a comic, so borrowing it
    // must leave that link on the source.
    EXPECT_EQ(source->stylesheet()->dodud(), source) << "still linked to its source";
    EXPECT_EQ(proxy->imageManager(), source->imageManager());
    EXPECT_EQ(proxy->pageFormat()->size(), Size(80, 100));
    // The proxy's format says 80 x 100 while its page rectangle and master page keep 612 x 792, so
    // one must not be taken for the other.
    EXPECT_EQ(proxy->pageRect().size, Size(612, 792)) << "the format is not applied again";
    EXPECT_EQ(proxy->masterPage()->size(), Size(612, 792));
    EXPECT_EQ(proxy->undoManager(), nullptr);
    // The small size belongs to a format of the proxy's own. Were the format shared like the
    // stylesheet, the source would now answer 80 x 100 too.
    EXPECT_EQ(source->pageFormat()->size(), Size(612, 792));
}
